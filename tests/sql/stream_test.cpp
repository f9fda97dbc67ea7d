#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/sql/DbError.h"
#include "core/sql/Value.h"
#include "core/sql/sqlite/SqliteConnection.h"

namespace {

// Values of every kind, around the size a text is held in place.
TEST(CompactValue, KeepsEveryKindThroughCopiesAndMoves) {
    const std::vector<sql::Value> cases = {
        sql::Value(),
        sql::Value(std::int64_t{-9007199254740993}),
        sql::Value(7.5),
        sql::Value(""),
        sql::Value("fourteen chars"),   // 14: in place
        sql::Value("fifteen chars!!"),  // 15: on the heap
        sql::Value(std::string(300, 'x') + "end"),
        sql::Value::Date("2024-03-05 00:00:00"),
        sql::Value(std::string("a\0b", 3), sql::Value::Kind::Blob)};
    for (const auto& v : cases) {
        sql::Value copy = v;
        EXPECT_EQ(copy, v) << v.Text();
        EXPECT_EQ(copy.kind(), v.kind());
        EXPECT_EQ(copy.Text(), v.Text());
        sql::Value moved = std::move(copy);
        EXPECT_EQ(moved, v) << v.Text();
        EXPECT_TRUE(copy.IsNull());  // NOLINT: a moved-from value is null
        sql::Value assigned(1);
        assigned = moved;
        assigned = assigned;  // self-assignment keeps the value
        EXPECT_EQ(assigned, v) << v.Text();
    }
    EXPECT_EQ(sql::Value(std::string(300, 'x') + "end").AsString().size(), 303u);
    EXPECT_EQ(sql::Value::Date("2024-03-05 00:00:00").Text(), "2024-03-05");
    EXPECT_NE(sql::Value("fifteen chars!!"), sql::Value("fifteen chars!?"));
    EXPECT_NE(sql::Value(1), sql::Value(1.0));
    EXPECT_THROW(sql::Value(1).AsReal(), std::bad_variant_access);
    EXPECT_THROW(sql::Value(1.5).StringView(), std::bad_variant_access);
}

class StreamTest : public ::testing::Test {
  protected:
    StreamTest() {
        auto dir = std::filesystem::temp_directory_path() /
                   ("bo_sql_stream_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path_ =
            (dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    ".sqlite"))
                .string();
        std::filesystem::remove(path_);
        sql::ConnectionProperties p;
        p.InitialCatalog = "stream";
        db_ = std::make_unique<sql::SqliteConnection>(p, path_, true);
        db_->Open();
        db_->Execute(
            "CREATE TABLE T (Id int, Name varchar(40), Price money, Made datetime, Note "
            "varchar(10))");
        db_->Execute("INSERT INTO T VALUES (1, 'Soap', 7.5, '03/05/2024', NULL)");
        db_->Execute(
            "INSERT INTO T VALUES (2, 'A rather long item description', 12, '2024-03-06 10:30:00', "
            "'x')");
        db_->Execute("INSERT INTO T VALUES (3, 'Tea', NULL, NULL, '12/31/2024')");
    }
    ~StreamTest() override { db_.reset(); }

    // Every row of a stream, each field as kind and text.
    static std::vector<std::string> Walk(sql::RowStream& rs) {
        std::vector<std::string> out;
        while (rs.Next()) {
            std::string row;
            for (int f = 0; f < rs.FieldCount(); ++f)
                row += std::to_string(static_cast<int>(rs.Field(f).kind())) + ":" +
                       rs.Field(f).Text() + "|";
            out.push_back(row);
        }
        EXPECT_FALSE(rs.Next());  // and stays at the end
        return out;
    }
    static std::vector<std::string> Walk(const sql::Recordset& rs) {
        std::vector<std::string> out;
        for (const auto& rec : rs.Rows()) {
            std::string row;
            for (const auto& v : rec)
                row += std::to_string(static_cast<int>(v.kind())) + ":" + v.Text() + "|";
            out.push_back(row);
        }
        return out;
    }

    std::string path_;
    std::unique_ptr<sql::SqliteConnection> db_;
};

TEST_F(StreamTest, StreamedRowsAreTheRowsExecuteReads) {
    const char* texts[] = {
        "SELECT * FROM T ORDER BY Id",
        "SELECT Id, Name + ' (' + CONVERT(varchar(10), Id) + ')' AS Label, DATEADD(day, 1, Made) "
        "AS Next FROM T",
        "select top 2 Name from dbo.T where Name like 's%' or Id > 1 order by Id desc",
        "SELECT count(*) AS n, sum(Price) AS total, max(Made) AS last FROM T",
        "SELECT Id FROM T WHERE 1 = 2",
        "UPDATE T SET Note = 'y' WHERE Id = 3; SELECT Note FROM T WHERE Id = 3",
    };
    for (const char* text : texts) {
        const auto expected = Walk(db_->Execute(text));
        auto rs = db_->Stream(text);
        ASSERT_TRUE(rs->HasColumns()) << text;
        EXPECT_EQ(Walk(*rs), expected) << text;
    }
    auto rs = db_->Stream("SELECT Id, Name FROM T WHERE Id >= ? ORDER BY Id", {sql::Value(2)});
    EXPECT_EQ(rs->FieldName(1), "Name");
    EXPECT_EQ(Walk(*rs),
              (std::vector<std::string>{"1:2|3:A rather long item description|", "1:3|3:Tea|"}));
}

// A stream reads on after the values given for its parameters are gone: it
// holds its own copy of a text value (a long one is on the heap, where a
// freed copy would show).
TEST_F(StreamTest, AStreamKeepsItsTextParameterAfterTheCallersValuesAreGone) {
    std::unique_ptr<sql::RowStream> rs;
    {
        std::vector<sql::Value> params{sql::Value(std::string("A rather long item description"))};
        rs = db_->Stream("SELECT Id FROM T WHERE Name = ? OR Name = 'Tea' ORDER BY Id", params);
        params[0] = sql::Value(std::string(40, 'x'));  // the caller's characters change, then go
    }
    std::vector<std::string> noise;
    for (int i = 0; i < 100; ++i) noise.emplace_back(30, 'y');  // and their memory is reused
    EXPECT_EQ(Walk(*rs), (std::vector<std::string>{"1:2|", "1:3|"}));
}

// A streamed row's long texts are SQLite's own characters until the next
// step; a value copied out of the row keeps its text after the row is gone.
TEST_F(StreamTest, ValuesCopiedFromARowOutliveIt) {
    std::string longText(100, 'q');
    sql::Value view = sql::Value::View(longText);
    sql::Value copy = view;
    sql::Value assigned;
    assigned = view;
    longText.assign(100, 'z');
    EXPECT_EQ(view.StringView(), std::string(100, 'z'));  // a view follows its characters
    EXPECT_EQ(copy.StringView(), std::string(100, 'q'));
    EXPECT_EQ(assigned.StringView(), std::string(100, 'q'));
    EXPECT_EQ(sql::Value::View("short", sql::Value::Kind::Date).kind(), sql::Value::Kind::Date);

    auto rs = db_->Stream("SELECT Name, Made, Id FROM T ORDER BY Id");
    std::vector<sql::Value> kept;
    while (rs->Next())
        for (int f = 0; f < rs->FieldCount(); ++f) kept.push_back(rs->Field(f));
    rs.reset();
    db_->Execute("UPDATE T SET Name = 'changed since it was read, at length'");
    ASSERT_EQ(kept.size(), 9u);
    EXPECT_EQ(kept[3].Text(), "A rather long item description");
    EXPECT_EQ(kept[4].kind(), sql::Value::Kind::Date);
    EXPECT_EQ(kept[4].Text(), "2024-03-06 10:30:00");
    EXPECT_EQ(kept[6].Text(), "Tea");
}

// The connection keeps one page cache for its life: a transaction neither
// builds a cache of its own at its start nor throws it away at its end, so
// the next one starts warm.
TEST_F(StreamTest, OneCacheSizeForTheConnectionsLife) {
    auto cache = [this] { return db_->Execute("PRAGMA cache_size").Field(0).Int(); };
    EXPECT_EQ(cache(), -sql::SqliteConnection::kDefaultCacheKiB);
    db_->BeginTrans();
    EXPECT_EQ(cache(), -sql::SqliteConnection::kDefaultCacheKiB);
    db_->BeginTrans();
    db_->RollbackTrans();
    db_->CommitTrans();
    EXPECT_EQ(cache(), -sql::SqliteConnection::kDefaultCacheKiB);
    db_->BeginTrans();
    db_->Execute("UPDATE T SET Note = 'r'");
    db_->RollbackTrans();
    EXPECT_EQ(cache(), -sql::SqliteConnection::kDefaultCacheKiB);
}

TEST_F(StreamTest, AChangeStreamsItsCountAndNoRows) {
    auto rs = db_->Stream("UPDATE T SET Note = 'z' WHERE Id < 3");
    EXPECT_FALSE(rs->HasColumns());
    EXPECT_EQ(rs->RecordsAffected(), 2);
    EXPECT_FALSE(rs->Next());
    EXPECT_EQ(db_->Execute("SELECT count(*) FROM T WHERE Note = 'z'").Field(0).Int(), 2);
}

TEST_F(StreamTest, TheConnectionRunsOtherTextsWhileAStreamIsOpen) {
    const char* text = "SELECT Id, Name FROM T ORDER BY Id";
    auto outer = db_->Stream(text);
    ASSERT_TRUE(outer->Next());
    EXPECT_EQ(outer->Field(0).Int(), 1);
    // the same text again, streamed and executed, while the first is half read
    auto inner = db_->Stream(text);
    EXPECT_EQ(Walk(*inner).size(), 3u);
    EXPECT_EQ(db_->Execute(text).RecordCount(), 3);
    db_->Execute("INSERT INTO T (Id, Name) VALUES (4, 'Salt')");
    ASSERT_TRUE(outer->Next());
    EXPECT_EQ(outer->Field(1).Text(), "A rather long item description");
    outer.reset();
    inner.reset();
    // the kept statement serves the text again afterwards
    EXPECT_EQ(Walk(*db_->Stream(text)).size(), 4u);
    EXPECT_EQ(db_->Execute(text).RecordCount(), 4);
}

TEST_F(StreamTest, FailuresComeAsDbErrors) {
    EXPECT_THROW(db_->Stream("SELECT nothing FROM NoSuchTable"), sql::DbError);
    // a row that fails on the way throws from Next, after the rows before it
    db_->Execute("UPDATE T SET Note = '01/02/2024' WHERE Id = 1");
    auto rs = db_->Stream("SELECT Id, CONVERT(datetime, Note) FROM T WHERE Note IS NOT NULL");
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->Field(0).Int(), 1);
    EXPECT_THROW(rs->Next(), sql::DbError);
    EXPECT_FALSE(rs->Next());
    EXPECT_THROW(rs->Field(0), sql::DbError);
    rs.reset();
    EXPECT_EQ(db_->Execute("SELECT count(*) FROM T").Field(0).Int(), 3);
}

}  // namespace

namespace {

// A reader is a connection of its own that sees what the program's
// connection sees and writes nothing; where it would see something else (a
// transaction not yet committed, a table of the connection's own, another
// database attached) there is none, and the caller reads through its own.
TEST_F(StreamTest, AReaderSeesWhatTheConnectionSeesOrThereIsNone) {
    {
        auto reader = db_->NewReader();
        ASSERT_NE(reader, nullptr);
        sql::Recordset mine = db_->Execute("SELECT Id, Name, Price, Made FROM T ORDER BY Id");
        sql::Recordset its = reader->Execute("SELECT Id, Name, Price, Made FROM T ORDER BY Id");
        ASSERT_EQ(its.RecordCount(), 3);
        for (int r = 0; r < 3; ++r)
            for (int f = 0; f < 4; ++f) EXPECT_EQ(its.At(r, f), mine.At(r, f)) << r << "," << f;
        EXPECT_THROW(reader->Execute("DELETE FROM T"), sql::DbError);
        EXPECT_EQ(db_->Execute("SELECT count(*) AS n FROM T").Number("n"), 3);
    }
    struct Case {
        const char* what;
        std::function<void()> begin, end;
    };
    const std::vector<Case> cases = {
        {"a transaction", [&] { db_->BeginTrans(); }, [&] { db_->RollbackTrans(); }},
        {"a private table", [&] { db_->BeginPrivateTable("T"); },
         [&] { db_->EndPrivateTable("T"); }},
        {"a temporary table", [&] { db_->Execute("CREATE TABLE #Work (x int)"); },
         [&] { db_->Execute("DROP TABLE #Work"); }},
        // (the program's own text cannot attach one: only a tool could)
        {"an attached database",
         [&] {
             sqlite3_exec(db_->Handle(), ("ATTACH DATABASE '" + path_ + ".other' AS other").c_str(),
                          nullptr, nullptr, nullptr);
         },
         [&] { sqlite3_exec(db_->Handle(), "DETACH DATABASE other", nullptr, nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.begin();
        EXPECT_EQ(db_->NewReader(), nullptr);
        c.end();
        EXPECT_NE(db_->NewReader(), nullptr);
    }
}

// A worker fills and reads a private table of its own, which neither the
// connection it came from nor the database sees; any change to the
// database itself is refused. Like a reader, none is given while the
// connection holds a transaction. The same for a worker of a long run that
// reads much of the database (NewBulkWorker), which reads with the
// connection's own page cache instead of a reader's.
TEST_F(StreamTest, AWorkerWritesOnlyItsOwnPrivateTables) {
    struct Kind {
        const char* what;
        std::function<std::unique_ptr<sql::Connection>()> make;
        int cacheKiB;
    } kinds[] = {
        {"worker", [&] { return db_->NewWorker(); }, 2 * 1024},
        {"bulk worker", [&] { return db_->NewBulkWorker(); }, db_->CacheKiB()},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        auto worker = k.make();
        ASSERT_NE(worker, nullptr);
        EXPECT_EQ(static_cast<sql::SqliteConnection&>(*worker).CacheKiB(), k.cacheKiB);
        worker->BeginPrivateTable("T");
        worker->Execute("INSERT INTO T (Id, Name, Price) SELECT 7, N'خبز', 1.25");
        EXPECT_EQ(worker->Execute("SELECT count(*) AS n FROM T").Number("n"), 1);
        EXPECT_EQ(db_->Execute("SELECT count(*) AS n FROM T").Number("n"), 3);
        worker->EndPrivateTable("T");
        EXPECT_EQ(worker->Execute("SELECT count(*) AS n FROM T").Number("n"), 3);
        for (const char* change :
             {"DELETE FROM T", "UPDATE T SET Price = 0", "INSERT INTO T (Id) VALUES (99)",
              "CREATE TABLE U (x int)", "DROP TABLE T", "CREATE INDEX T_Price ON T (Price)"}) {
            SCOPED_TRACE(change);
            EXPECT_THROW(worker->Execute(change), sql::DbError);
        }
        EXPECT_EQ(db_->Execute("SELECT count(*) AS n FROM T").Number("n"), 3);
        worker.reset();
        db_->BeginTrans();
        EXPECT_EQ(k.make(), nullptr);
        db_->RollbackTrans();
    }
}

// A writer writes the database's own tables, as the connection it came
// from does: its committed changes are seen there, its rolled-back ones are
// not, and it takes the write lock as any connection does (refused once
// another holds it past the time-out). None is given while the connection
// holds a transaction or a private table the writer would not see.
TEST_F(StreamTest, AWriterWritesTheDatabasesOwnTables) {
    auto writer = db_->NewWriter();
    ASSERT_NE(writer, nullptr);
    writer->BeginTrans();
    writer->Execute("UPDATE T SET Price = 9.25 WHERE Id = 1");
    writer->Execute("INSERT INTO T (Id, Name) VALUES (4, N'خبز')");
    EXPECT_EQ(db_->Execute("SELECT count(*) AS n FROM T").Number("n"), 3);
    writer->CommitTrans();
    EXPECT_EQ(db_->Execute("SELECT Price FROM T WHERE Id = 1").Number("Price"), 9.25);
    EXPECT_EQ(db_->Execute("SELECT Name FROM T WHERE Id = 4").Text("Name"), "خبز");
    writer->BeginTrans();
    writer->Execute("DELETE FROM T");
    writer->RollbackTrans();
    EXPECT_EQ(db_->Execute("SELECT count(*) AS n FROM T").Number("n"), 4);

    db_->BeginTrans();
    EXPECT_EQ(db_->NewWriter(), nullptr);
    db_->RollbackTrans();
    db_->BeginPrivateTable("T");
    EXPECT_EQ(db_->NewWriter(), nullptr);
    db_->EndPrivateTable("T");

    // another connection's write holds the lock: the writer waits its
    // time-out for it, then is refused
    sql::ConnectionProperties p;
    p.InitialCatalog = "stream";
    p.ConnectionTimeout = 1;
    sql::SqliteConnection quick(p, path_, false);
    quick.Open();
    auto waiting = quick.NewWriter();
    ASSERT_NE(waiting, nullptr);
    db_->BeginTrans();
    db_->Execute("UPDATE T SET Price = 1 WHERE Id = 2");
    EXPECT_THROW(waiting->BeginTrans(), sql::DbError);
    db_->RollbackTrans();
    waiting->BeginTrans();
    waiting->Execute("UPDATE T SET Price = 2 WHERE Id = 2");
    waiting->CommitTrans();
    EXPECT_EQ(db_->Execute("SELECT Price FROM T WHERE Id = 2").Number("Price"), 2);
}

// A writer reads with a reader's page cache, so that a run's long reading
// and the report rows it reads (SQLite sorts in memory up to the cache's
// size) hold no more memory than a reader's, and writes with the page cache
// of the connection it came from, so that its changed pages stay in memory
// until the commit. Back to the small cache after a commit, a rollback, and
// a commit that fails; a nested transaction changes nothing.
TEST_F(StreamTest, AWriterKeepsTheLargePageCacheOnlyWhileItWrites) {
    db_->Execute("INSERT INTO T (Id, Name, Price) VALUES (10, N'كعك', 2.5)");
    auto writer = db_->NewWriter();
    ASSERT_NE(writer, nullptr);
    auto* w = dynamic_cast<sql::SqliteConnection*>(writer.get());
    ASSERT_NE(w, nullptr);
    auto cacheKiB = [&] {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(w->Handle(), "PRAGMA main.cache_size", -1, &st, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
        const long long n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return -n;
    };
    const long long reading = 2 * 1024, writing = db_->CacheKiB();
    ASSERT_GT(writing, reading);
    EXPECT_EQ(cacheKiB(), reading);
    EXPECT_EQ(writer->Execute("SELECT count(*) AS n FROM T").Number("n"), 4);
    EXPECT_EQ(cacheKiB(), reading);
    writer->BeginTrans();
    EXPECT_EQ(cacheKiB(), writing);
    writer->BeginTrans();
    writer->Execute("UPDATE T SET Price = 3 WHERE Id = 10");
    writer->CommitTrans();
    EXPECT_EQ(cacheKiB(), writing);
    writer->CommitTrans();
    EXPECT_EQ(cacheKiB(), reading);
    EXPECT_EQ(db_->Execute("SELECT Price FROM T WHERE Id = 10").Number("Price"), 3);
    writer->BeginTrans();
    writer->Execute("DELETE FROM T");
    writer->RollbackTrans();
    EXPECT_EQ(cacheKiB(), reading);
    EXPECT_EQ(db_->Execute("SELECT count(*) AS n FROM T").Number("n"), 4);
    // a commit that fails (a full disk) leaves the transaction for the
    // caller to roll back: still writing until then
    writer->BeginTrans();
    writer->Execute("UPDATE T SET Price = 4 WHERE Id = 10");
    sql::SqliteConnection::SetFaultHook(
        [](std::string_view step) { return step == "commit" ? SQLITE_FULL : 0; });
    EXPECT_THROW(writer->CommitTrans(), sql::DbError);
    sql::SqliteConnection::SetFaultHook({});
    EXPECT_EQ(cacheKiB(), writing);
    writer->RollbackTrans();
    EXPECT_EQ(cacheKiB(), reading);
    EXPECT_EQ(db_->Execute("SELECT Price FROM T WHERE Id = 10").Number("Price"), 3);
    // the program's own connection and a reader keep theirs
    EXPECT_EQ(db_->CacheKiB(), writing);
    auto reader = db_->NewReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(dynamic_cast<sql::SqliteConnection*>(reader.get())->CacheKiB(), reading);
}

// Interrupt stops a statement running on another thread.
TEST_F(StreamTest, InterruptStopsAReadOnAnotherThread) {
    auto reader = db_->NewReader();
    ASSERT_NE(reader, nullptr);
    std::atomic<bool> started{false}, failed{false};
    std::thread t([&] {
        started = true;
        try {
            reader->Execute(
                "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
                "SELECT count(*) FROM n");
        } catch (const sql::DbError&) {
            failed = true;
        }
    });
    while (!started) std::this_thread::yield();
    // until the statement has begun: an interrupt before it is forgotten
    while (t.joinable() && !failed) {
        reader->Interrupt();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (failed) break;
    }
    t.join();
    EXPECT_TRUE(failed);
}

}  // namespace
