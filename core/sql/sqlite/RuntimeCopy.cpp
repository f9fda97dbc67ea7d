// BACKUP DATABASE / RESTORE DATABASE on SQLite: a copy made with SQLite's
// online backup API into a new file beside the destination, made durable,
// then renamed over the destination in one step.
//
// The destination must not be open in any connection while it is replaced
// (RESTORE closes the shop's connection first): an open connection would keep
// reading the old file, and its WAL would no longer belong to the new one.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqlServerRuntime.h"

namespace sql {

namespace {

namespace fs = std::filesystem;

std::string ErrnoText() {
    return std::strerror(errno);
}

bool Exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

void SyncPath(const std::string& p, bool directory) {
    int fd = ::open(p.c_str(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) {
        if (directory) return;  // some file systems do not open directories
        throw DbError("Cannot write the database copy \"" + p + "\": " + ErrnoText());
    }
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (rc != 0 && !directory) {
        errno = err;
        throw DbError("Cannot write the database copy \"" + p + "\": " + ErrnoText());
    }
}

std::string Directory(const std::string& path) {
    fs::path p = fs::path(path).parent_path();
    return p.empty() ? std::string(".") : p.string();
}

// A new empty file beside the destination, the owner's alone from its first
// byte: a copy holds the whole database (the users' passwords too). SQLite
// gives the copy's journal the file's mode.
std::string MakeTempBeside(const std::string& dest) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tmp =
            dest + ".copy-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(tmp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return tmp;
        }
        if (errno != EEXIST) {
            throw DbError("Cannot create the database copy beside \"" + dest +
                          "\": " + ErrnoText());
        }
    }
    throw DbError("Cannot create the database copy beside \"" + dest + "\".");
}

// A destination the owner made stricter than 0600 (read-only) stays so; a
// wider one is not copied. Applied once the copy is written, so that the
// copy itself could be written.
void KeepStricterMode(const std::string& tmp, const std::string& dest) {
    struct stat st;
    if (::stat(dest.c_str(), &st) == 0 && (st.st_mode & 0600) != 0600)
        ::chmod(tmp.c_str(), st.st_mode & 0600);
}

void RemoveQuietly(const std::string& p) {
    ::unlink(p.c_str());
}

// Copies every page of source's main database into the file tmp.
void BackupInto(sqlite3* source, const std::string& tmp) {
    sqlite3* out = nullptr;
    int rc = sqlite3_open_v2(tmp.c_str(), &out, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = out ? sqlite3_errmsg(out) : sqlite3_errstr(rc);
        sqlite3_close(out);
        throw DbError("Cannot write the database copy: " + msg);
    }
    sqlite3_backup* b = sqlite3_backup_init(out, "main", source, "main");
    if (!b) {
        std::string msg = sqlite3_errmsg(out);
        sqlite3_close(out);
        throw DbError("Cannot copy the database: " + msg);
    }
    int waited = 0;
    for (;;) {
        rc = sqlite3_backup_step(b, 1024);
        if (rc == SQLITE_DONE) break;
        if (rc == SQLITE_OK) continue;
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < 300) {
            sqlite3_sleep(100);
            ++waited;
            continue;
        }
        break;
    }
    int finish = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || finish != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(out);
        if (rc != SQLITE_DONE) msg = sqlite3_errstr(rc);
        // A full disk is named, with what to do, before SQLite's words.
        const int why = sqlite3_system_errno(out);
        if ((rc & 0xff) == SQLITE_FULL || (finish & 0xff) == SQLITE_FULL ||
            sqlite3_errcode(out) == SQLITE_FULL ||
            (sqlite3_errcode(out) == SQLITE_IOERR && (why == ENOSPC || why == EDQUOT)))
            msg = FullDiskText(Directory(tmp)) + " (" + msg + ")";
        sqlite3_close(out);
        throw DbError("Cannot copy the database: " + msg);
    }
    // The copy is a self-contained file: no WAL beside it.
    sqlite3_exec(out, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    rc = sqlite3_close(out);
    if (rc != SQLITE_OK)
        throw DbError("Cannot close the database copy: " + std::string(sqlite3_errstr(rc)));
}

// Puts tmp in the place of dest. A WAL or rollback journal left beside the old
// destination would be applied to the new file when it is next opened, so
// they are moved aside first and put back if the swap fails.
void SwapInto(const std::string& tmp, const std::string& dest) {
    struct Aside {
        std::string from, to;
    };
    Aside aside[2];
    int n = 0;
    for (const char* suffix : {"-wal", "-journal"}) {
        std::string side = dest + suffix;
        if (!Exists(side)) continue;
        std::string moved = tmp + suffix + "-old";
        if (::rename(side.c_str(), moved.c_str()) != 0) {
            std::string msg = ErrnoText();
            for (int k = 0; k < n; ++k) ::rename(aside[k].to.c_str(), aside[k].from.c_str());
            throw DbError("Cannot replace the database \"" + dest + "\": " + msg);
        }
        aside[n++] = {side, moved};
    }
    if (::rename(tmp.c_str(), dest.c_str()) != 0) {
        std::string msg = ErrnoText();
        for (int k = 0; k < n; ++k) ::rename(aside[k].to.c_str(), aside[k].from.c_str());
        throw DbError("Cannot replace the database \"" + dest + "\": " + msg);
    }
    for (int k = 0; k < n; ++k) RemoveQuietly(aside[k].to);
    // The shared-memory index belongs to the old file's WAL.
    RemoveQuietly(dest + "-shm");
    SyncPath(Directory(dest), true);
}

std::string Canonical(const std::string& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(fs::path(p), ec);
    return ec ? p : c.string();
}

}  // namespace

std::string FullDiskText(const std::string& path) {
    return "the disk that holds " + path +
           " is full: make room on it (move or delete files it does not need) and try again";
}

void CopyDatabase(sqlite3* source, const std::string& destinationPath) {
    if (!source) throw DbError("Cannot copy the database: no connection.");
    if (destinationPath.empty()) throw DbError("Cannot copy the database: no destination file.");
    const char* own = sqlite3_db_filename(source, "main");
    if (own && *own && Canonical(own) == Canonical(destinationPath)) {
        throw DbError("Cannot copy the database \"" + destinationPath +
                      "\" onto itself while it is open.");
    }
    std::string tmp = MakeTempBeside(destinationPath);
    try {
        BackupInto(source, tmp);
        SyncPath(tmp, false);
        KeepStricterMode(tmp, destinationPath);
        SwapInto(tmp, destinationPath);
    } catch (...) {
        RemoveQuietly(tmp);
        RemoveQuietly(tmp + "-journal");
        RemoveQuietly(tmp + "-wal");
        RemoveQuietly(tmp + "-shm");
        throw;
    }
}

namespace {

// Opens a backup file read-only after checking that it is an SQLite database:
// a file of another kind must never replace a shop's database.
sqlite3* OpenSource(const std::string& sourcePath) {
    std::FILE* f = std::fopen(sourcePath.c_str(), "rb");
    if (!f) throw DbError("Cannot open the backup file \"" + sourcePath + "\": " + ErrnoText());
    char header[16] = {};
    size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
        throw DbError("The file \"" + sourcePath + "\" is not a database backup.");
    }
    sqlite3* src = nullptr;
    int rc = sqlite3_open_v2(sourcePath.c_str(), &src, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(src, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        std::string msg = src ? sqlite3_errmsg(src) : sqlite3_errstr(rc);
        sqlite3_close(src);
        throw DbError("The file \"" + sourcePath + "\" is not a readable database: " + msg);
    }
    return src;
}

}  // namespace

void CopyDatabaseFile(const std::string& sourcePath, const std::string& destinationPath) {
    sqlite3* src = OpenSource(sourcePath);
    try {
        std::string tmp = MakeTempBeside(destinationPath);
        try {
            BackupInto(src, tmp);
            SyncPath(tmp, false);
            KeepStricterMode(tmp, destinationPath);
        } catch (...) {
            RemoveQuietly(tmp);
            RemoveQuietly(tmp + "-journal");
            throw;
        }
        sqlite3_close(src);
        src = nullptr;
        try {
            SwapInto(tmp, destinationPath);
        } catch (...) {
            RemoveQuietly(tmp);
            throw;
        }
    } catch (...) {
        if (src) sqlite3_close(src);
        throw;
    }
}

void CopyDatabaseInto(const std::string& sourcePath, sqlite3* destination) {
    if (!destination) throw DbError("Cannot restore the database: no connection.");
    if (!sqlite3_get_autocommit(destination)) {
        throw DbError("Cannot restore the database within a transaction.");
    }
    sqlite3* src = OpenSource(sourcePath);
    auto copy = [&]() -> int {
        sqlite3_backup* b = sqlite3_backup_init(destination, "main", src, "main");
        if (!b) return sqlite3_errcode(destination);
        // All pages in one step: one transaction on the destination.
        int rc;
        int waited = 0;
        while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++waited > 300) break;
            sqlite3_sleep(100);
        }
        int finish = sqlite3_backup_finish(b);
        return rc == SQLITE_DONE ? finish : rc;
    };
    int rc = copy();
    if (rc == SQLITE_READONLY) {
        // A WAL database takes no pages of another size: leave WAL for the copy
        // (possible when no other connection has the database open).
        sqlite3_stmt* st = nullptr;
        std::string mode;
        if (sqlite3_prepare_v2(destination, "PRAGMA main.journal_mode", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        if (mode == "wal" && sqlite3_exec(destination, "PRAGMA main.journal_mode=DELETE", nullptr,
                                          nullptr, nullptr) == SQLITE_OK) {
            rc = copy();
            sqlite3_exec(destination, "PRAGMA main.journal_mode=WAL", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(src);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        throw DbError("Cannot restore the database: " + std::string(sqlite3_errstr(rc)));
    }
}

}  // namespace sql
