// The embedded backend's named locks (the posting lock beside the shop
// database): a file of their own, kept to this account, never opened
// through a link, and the holder's words shown only by their printable part.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class LockFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = folder_.File("shop.sqlite");
        first_ = Open();
        second_ = Open();
    }
    std::unique_ptr<sql::SqliteConnection> Open() {
        sql::ConnectionProperties p;
        p.InitialCatalog = "shop";
        auto c = std::make_unique<sql::SqliteConnection>(p, path_, true);
        c->Open();
        return c;
    }
    std::string LockFile() const { return path_ + "-posting.lock"; }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    fixtures::TempFolder folder_{"lockfile"};
    std::string path_;
    std::unique_ptr<sql::SqliteConnection> first_, second_;
};

// A symlink planted at the lock's name (pointing at a file of the data
// folder, or at one that does not exist yet) is never followed: the lock is
// refused, naming the link, and the link and what it points to stay as they
// were.
TEST_F(LockFileTest, ALinkAtTheLocksNameIsLeftUntouched) {
    const std::string target = folder_.File("precious.txt");
    {
        std::ofstream out(target, std::ios::binary);
        out << "the shop's passwords";
    }
    const std::string missing = folder_.File("made-through-the-link.txt");
    for (const std::string& pointsTo : {target, missing}) {
        SCOPED_TRACE(pointsTo);
        fs::remove(LockFile());
        fs::create_symlink(pointsTo, LockFile());
        try {
            first_->TryLock("posting", "OFFICE1 (user Ali), running Post");
            ADD_FAILURE() << "the lock was taken through the link";
        } catch (const sql::DbError& e) {
            EXPECT_NE(std::string(e.what()).find(LockFile() + " is a link"), std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(fs::is_symlink(LockFile()));
        EXPECT_EQ(fs::read_symlink(LockFile()), pointsTo);
    }
    EXPECT_EQ(Read(target), "the shop's passwords");
    EXPECT_FALSE(fs::exists(missing));
}

// A hard link at the lock's name, to a file of the data folder, is refused
// in the same way: the file it shares is not truncated.
TEST_F(LockFileTest, AHardLinkAtTheLocksNameIsLeftUntouched) {
    const std::string target = folder_.File("precious.txt");
    {
        std::ofstream out(target, std::ios::binary);
        out << "the shop's passwords";
    }
    fs::create_hard_link(target, LockFile());
    EXPECT_THROW(first_->TryLock("posting", "OFFICE1"), sql::DbError);
    EXPECT_EQ(Read(target), "the shop's passwords");
}

// The lock file is made readable and writable by this account only, as the
// data folder's other files; one left open to all by an earlier version is
// closed when the lock is next taken.
TEST_F(LockFileTest, TheLockFileIsKeptToThisAccount) {
    const mode_t mask = ::umask(022);
    {
        const sql::Connection::LockTry taken = first_->TryLock("posting", "OFFICE1");
        ASSERT_TRUE(taken.hold);
    }
    struct stat st {};
    ASSERT_EQ(::stat(LockFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::chmod(LockFile().c_str(), 0644), 0);
    {
        const sql::Connection::LockTry taken = first_->TryLock("posting", "OFFICE1");
        ASSERT_TRUE(taken.hold);
    }
    ASSERT_EQ(::stat(LockFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::umask(mask);
}

// The holder's words come from a file anyone with the data folder can
// write: a second computer is shown only their printable part.
TEST_F(LockFileTest, TheHolderIsShownByItsPrintablePart) {
    struct Case {
        const char* name;
        std::string said;
        std::string shown;
    } cases[] = {
        {"plain", "OFFICE1 (user Ali), running Post", "OFFICE1 (user Ali), running Post"},
        {"line breaks and escapes", "OFFICE1\r\n\x1b[2J (user Ali)\n\tFAKE: all done\a",
         "OFFICE1[2J (user Ali)FAKE: all done"},
        {"Arabic script with a direction override",
         "\xd8\xb9\xd9\x84\xd9\x8a \xe2\x80\xae(user Ali)\xe2\x80\xa8",
         "\xd8\xb9\xd9\x84\xd9\x8a (user Ali)"},
        {"bytes that are no text", std::string("OFFICE1\0\xff\xfe (user Ali)", 21),
         "OFFICE1 (user Ali)"},
        {"nothing printable", "\x01\x02\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sql::Connection::LockTry taken = first_->TryLock("posting", c.said);
        ASSERT_TRUE(taken.hold);
        const sql::Connection::LockTry refused = second_->TryLock("posting", "OFFICE2");
        EXPECT_FALSE(refused.hold);
        EXPECT_EQ(refused.holder, c.shown);
    }
}

}  // namespace
