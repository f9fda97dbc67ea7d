/*
 * Builds the backup and restore statements with every name bracketed or quoted, picks backup file
 * names that never replace an existing file, and checks that a database, open or on disk, is an
 * intact shop database. RunFullBackup validates the folder and connection, picks a path with
 * NewBackupPath, sends the backup statement and, for local files, makes the result private.
 * PrepareRestore works in a fixed order: clear leftover check copies, refuse a backup file that is
 * the database itself or not sound, then write a safety backup or, when the database cannot be
 * read, a plain copy of its file.
 */
#include "app/startup/Backup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cerrno>
#include <filesystem>
#include <set>

#include "core/Connections.h"
#include "core/Errors.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/Connection.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/sqlite/SqliteConnection.h"

namespace core::startup {

namespace {

// A name between brackets, a closing bracket inside it doubled.
std::string Bracketed(const std::string& name) {
    std::string s = "[";
    // Each "]" is doubled, so "a]b" becomes "[a]]b]" and the name cannot close the bracket early.
    for (char ch : name) {
        s += ch;
        if (ch == ']') s += ']';
    }
    return s + "]";
}

std::string BackupSet(const std::string& database) {
    return database + "-Full Database Backup";
}

namespace fs = std::filesystem;

// The same file, whatever way its path is written.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    // equivalent fails when either path does not exist; the canonical comparison still matches two
    // spellings of one path, and only when both conversions succeed.
    if (fs::equivalent(a, b, ec1)) return true;
    return fs::weakly_canonical(a, ec1) == fs::weakly_canonical(b, ec2) && !ec1 && !ec2;
}

bool ProcessRuns(long pid) {
    if (pid <= 0) return false;
    // Signal 0 sends nothing and only tests the pid; EPERM means the process exists but belongs to
    // another user, so it counts as running.
    if (pid == static_cast<long>(::getpid())) return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A plain copy of a file, the owner's alone from its first byte (a copy of
// the file would take the file's mode until it was changed); never over an
// existing file or link. False when it failed.
bool CopyPrivately(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // O_EXCL with O_CREAT fails when anything already exists at `to`, so an existing file is never
    // written over, and mode 0600 applies from creation.
    const int out = ::open(to.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            // A read interrupted by a signal is retried; any other error abandons the copy.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            // write may take fewer bytes than asked, so the loop continues from `done`; a
            // zero-byte write counts as failure so the loop cannot spin forever.
            const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                ok = false;
            else
                done += w;
        }
        if (!ok) break;
    }
    // fsync makes the data reach the disk before success is reported; a failing close also counts
    // as failure.
    if (ok && ::fsync(out) != 0) ok = false;
    ::close(in);
    if (::close(out) != 0) ok = false;
    // A failed copy is removed, so only a complete copy is left at `to`.
    if (!ok) ::unlink(to.c_str());
    return ok;
}

}  // namespace

std::string BackupStatement(const std::string& database, const std::string& path) {
    return "BACKUP DATABASE " + Bracketed(database) + " TO  DISK = " + sql::QuoteN(path) +
           " WITH NOFORMAT, INIT,  NAME = " + sql::QuoteN(BackupSet(database)) +
           ", SKIP, NOREWIND, NOUNLOAD,  STATS = 10";
}

std::string BackupFileName(const std::string& database, const QDate& date) {
    // The month's name does not follow the desktop's language: a file made on
    // one computer must be found by the same name on another.
    const QString month = QLocale::c().toString(date, QStringLiteral("MMM"));
    return database + "-" + std::to_string(date.day()) + "-" + month.toStdString() + "-" +
           std::to_string(date.year());
}

std::string SafetyBackupFileName(const std::string& database, const QDateTime& when) {
    const QDate date = when.date();
    // For D at 14:30:05 on 5 March 2011 this yields "D-5-03-2011-143005-R".
    return database + "-" + std::to_string(date.day()) + "-" +
           date.toString(QStringLiteral("MM")).toStdString() + "-" + std::to_string(date.year()) +
           "-" + when.time().toString(QStringLiteral("HHmmss")).toStdString() + "-R";
}

std::string NewSafetyBackupPath(const std::string& folder, const std::string& database,
                                const QDateTime& when) {
    std::string name = SafetyBackupFileName(database, when);
    // Dropping the two characters of "-R" lets the counter go before it: "...-143005-2-R", then
    // "-3-R".
    const std::string stem = name.substr(0, name.size() - 2);  // without "-R"
    for (int n = 2;; ++n) {
        const std::string path = JoinPath(folder, name);
        std::error_code ec;
        // symlink_status sees a dangling link as taken, where following it would report nothing
        // there.
        if (!fs::exists(fs::symlink_status(path, ec))) return path;
        name = stem + "-" + std::to_string(n) + "-R";
    }
}

std::string NewBackupPath(const std::string& folder, const std::string& database,
                          const QDateTime& when, bool filesOnServer) {
    const std::string day = BackupFileName(database, when.date());
    std::error_code ec;
    // Locally the day's plain name is used while nothing holds it; a second backup that day at
    // 13:36:05 gets "D-14-Dec-2026-133605", a third in the same second "...-133605-2".
    if (!filesOnServer && !fs::exists(fs::symlink_status(JoinPath(folder, day), ec)))
        return JoinPath(folder, day);
    const std::string timed =
        day + "-" + when.time().toString(QStringLiteral("HHmmss")).toStdString();
    // For server-side files the timed name is returned without checking what exists.
    if (filesOnServer) return JoinPath(folder, timed);
    std::string name = timed;
    for (int n = 2; fs::exists(fs::symlink_status(JoinPath(folder, name), ec)); ++n)
        name = timed + "-" + std::to_string(n);
    return JoinPath(folder, name);
}

std::string JoinPath(const std::string& folder, const std::string& file) {
    return folder + "/" + file;
}

std::string FullBackupStatement(const std::string& database, const std::string& folder,
                                const QDate& date) {
    return BackupStatement(database, JoinPath(folder, BackupFileName(database, date)));
}

std::string RestoreStatement(const std::string& database, const std::string& folder,
                             const std::string& file) {
    return " RESTORE DATABASE " + Bracketed(database) +
           " FILE = N'NewBrivalto_Data' FROM  DISK = " + sql::QuoteN(JoinPath(folder, file)) +
           " WITH  FILE = 1,  NOUNLOAD,  STATS = 10";
}

std::string UseStatement(const std::string& database) {
    return "Use " + Bracketed(database);
}

std::string RunFullBackup(Session& session, const std::string& database, const std::string& folder,
                          const QDateTime& when) {
    // A name equal to the working database goes to the other overload, which also checks the
    // database first; this path sends no CheckShopDatabase.
    if (database == session.DbName) return RunFullBackup(session, folder, when);
    if (database.empty()) throw BackupError("Type the name of the database to back up.");
    // The name is checked as a database of the back-office server's folder:
    // no path, no database outside it.
    if (!session.settings) throw BackupError("The database \"" + database + "\" cannot be found.");
    // Only the catalog differs from the main connection's properties; a name DataSources cannot
    // map to a file is refused before anything is sent.
    sql::ConnectionProperties props = MainProperties(session);
    props.InitialCatalog = database;
    std::string file;
    try {
        file = sql::DataSources(session.settings->DataSourceConfig()).DatabaseFile(props);
    } catch (const sql::DbError&) {
        throw BackupError("\"" + database + "\" is not the name of a database.");
    }
    // isFile is false for a missing path and for a folder alike.
    if (!QFileInfo(QString::fromStdString(file)).isFile())
        throw BackupError("The database \"" + database + "\" does not exist.");
    if (folder.empty()) throw BackupError("No backup folder is set.");
    const QFileInfo dir(QString::fromStdString(folder));
    if (!dir.exists()) throw BackupError("The backup folder \"" + folder + "\" does not exist.");
    if (!dir.isDir()) throw BackupError("The backup folder \"" + folder + "\" is not a folder.");
    if (!session.MainConnection || !session.MainConnection->IsOpen())
        throw BackupError("There is no connection to the database \"" + session.DbName + "\".");
    const bool onServer = session.MainConnection->BackupFilesOnServer();
    // The statement runs over the main connection while naming the other database, which is why
    // that connection must be open.
    const std::string written = NewBackupPath(folder, database, when, onServer);
    session.MainConnection->Execute(BackupStatement(database, written));
    // Only a file written on this computer can be made private here.
    if (!onServer) KeepBackupPrivate(written);
    return written;
}

// The nullptr entry ends the list for the loop in CheckShopDatabase.
const char* const kShopTables[] = {"ITEMS",        "Department",     "UserMaster",  "Supplier",
                                   "PODetail",     "PurchaseDetail", "StockDetail", "BillDetail",
                                   "FormPosition", nullptr};

void CheckShopDatabase(sql::Connection& c, const std::string& what) {
    std::string fault;
    try {
        sql::Recordset check = c.Execute("PRAGMA quick_check");
        std::string found;
        // Rows other than "ok" are faults, joined with "; "; gathering stops once the text passes
        // 300 characters.
        for (; !check.Eof(); check.MoveNext()) {
            const std::string line = check.Field(0).Text();
            if (line == "ok") continue;
            if (!found.empty()) found += "; ";
            found += line;
            if (found.size() > 300) break;
        }
        // A check with no rows at all counts as a fault, not as a clean result.
        if (check.RecordCount() == 0) found = "the check gave no answer";
        if (!found.empty()) fault = "it is damaged (" + found + ")";
    } catch (const std::exception& e) {
        fault = "it is damaged or cannot be read (" + DescribeError(e) + ")";
    }
    // Tables are looked at only after quick_check passed, so one fault is reported at a time.
    if (fault.empty()) {
        try {
            std::set<std::string> tables;
            sql::Recordset rs = c.Execute("select name from sysobjects where xtype = 'U'");
            for (; !rs.Eof(); rs.MoveNext())
                tables.insert(QString::fromStdString(rs.Field(0).Text()).toUpper().toStdString());
            std::string missing;
            for (const char* const* t = kShopTables; *t; ++t) {
                if (tables.count(QString::fromLatin1(*t).toUpper().toStdString())) continue;
                missing += (missing.empty() ? "" : ", ") + std::string(*t);
            }
            if (!missing.empty())
                fault = "it is no shop database (it has no table " + missing + ")";
        } catch (const std::exception& e) {
            fault = "it cannot be read (" + DescribeError(e) + ")";
        }
    }
    if (!fault.empty()) throw BackupError(what + " cannot be used: " + fault + ".");
}

void CheckShopDatabaseFile(const std::string& file, const std::string& workFolder) {
    const std::string what = "The backup file \"" + file + "\"";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw BackupError(what + " does not exist.");
    // A copy, so that opening it cannot change the file (SQLite may switch
    // its journal) and a file in a folder without write access can be read.
    const std::string copy = JoinPath(workFolder, fs::path(file).filename().string() + ".copy-" +
                                                      std::to_string(::getpid()) + "-check");
    auto removeCopy = [&] {
        // SQLite may create -wal, -shm or -journal files beside the copy, so all four names are
        // removed; errors are ignored.
        for (const char* ext : {"", "-wal", "-shm", "-journal"}) fs::remove(copy + ext, ec);
    };
    // CopyPrivately refuses an existing target, so a stale file at this name is removed first.
    removeCopy();
    if (!CopyPrivately(file, copy))
        throw BackupError(what + " cannot be read, or the folder \"" + workFolder +
                          "\" cannot take a copy of it.");
    // What is said of the copy is said of the file the operator named: the
    // copy is the program's own, gone when this returns.
    auto ofTheFile = [&](std::string text) {
        // Every occurrence of the copy's path in an error text is replaced by the file's path.
        for (size_t at = text.find(copy); at != std::string::npos; at = text.find(copy, at))
            text.replace(at, copy.size(), file);
        return text;
    };
    try {
        sql::ConnectionProperties props;
        props.InitialCatalog = fs::path(file).filename().string();
        sql::SqliteConnection c(props, copy, false);
        try {
            c.Open();
        } catch (const std::exception& e) {
            throw BackupError(what + " cannot be used: it is no readable database (" +
                              ofTheFile(DescribeError(e)) + ").");
        }
        CheckShopDatabase(c, what);
        c.Close();
    } catch (const BackupError& e) {
        removeCopy();
        throw BackupError(ofTheFile(e.what()));
    } catch (...) {
        removeCopy();
        throw;
    }
    removeCopy();
}

int RemoveLeftoverCopies(const std::string& folder) {
    static const QRegularExpression copyName(
        QStringLiteral("\\.copy-(\\d+)-(\\d+|check)(-journal|-wal|-shm)?(-old)?$"));
    int removed = 0;
    std::error_code ec;
    // A folder that cannot be listed, or an error part way, ends the loop quietly.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const auto m = copyName.match(QString::fromStdString(it->path().filename().string()));
        // A file whose process still runs is kept as it may be in use; a pid of 0 or less never
        // counts as running, so its file goes.
        if (!m.hasMatch() || ProcessRuns(m.captured(1).toLong())) continue;
        std::error_code rm;
        if (fs::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

void KeepBackupPrivate(const std::string& file) {
    sql::KeepPrivate(file);
}

std::string RunFullBackup(Session& session, const std::string& folder, const QDateTime& when) {
    if (folder.empty()) throw BackupError("No backup folder is set.");
    const QFileInfo dir(QString::fromStdString(folder));
    if (!dir.exists()) throw BackupError("The backup folder \"" + folder + "\" does not exist.");
    if (!dir.isDir()) throw BackupError("The backup folder \"" + folder + "\" is not a folder.");
    if (!session.MainConnection || !session.MainConnection->IsOpen())
        throw BackupError("There is no connection to the database \"" + session.DbName + "\".");
    // A damaged database must not replace the day's good backup.
    CheckShopDatabase(*session.MainConnection, "The database \"" + session.DbName + "\"");
    const bool onServer = session.MainConnection->BackupFilesOnServer();
    const std::string file = NewBackupPath(folder, session.DbName, when, onServer);
    session.MainConnection->Execute(BackupStatement(session.DbName, file));
    if (!onServer) KeepBackupPrivate(file);
    return file;
}

RestorePreparation PrepareRestore(sql::Connection* current, const std::string& database,
                                  const std::string& databaseFile, const std::string& backupFile,
                                  const std::string& restoreFolder, const QDateTime& now) {
    if (databaseFile.empty())
        throw BackupError("The file of the database \"" + database + "\" is not known.");
    // Copies of processes that still run stay; only leftovers of ended processes go.
    RemoveLeftoverCopies(restoreFolder);
    RemoveLeftoverCopies(fs::path(databaseFile).parent_path().string());

    std::error_code ec;
    const bool haveDatabase = fs::exists(databaseFile, ec);
    // Checked before anything is copied or written: a restore of a file over itself would destroy
    // it.
    if (haveDatabase && SameFile(backupFile, databaseFile))
        throw BackupError("The file \"" + backupFile + "\" is the database \"" + database +
                          "\" itself: it cannot be restored over itself.");
    // The backup file is checked before the safety step, so a bad backup file fails with nothing
    // written.
    CheckShopDatabaseFile(backupFile, restoreFolder);

    RestorePreparation r;
    // With no database file there is nothing to keep, and every field of the result stays empty or
    // false.
    if (!haveDatabase) return r;
    r.safetyFile = NewSafetyBackupPath(restoreFolder, database, now);
    // The safety path names no file yet, which is why SameFile's canonical comparison is needed
    // here.
    if (SameFile(backupFile, r.safetyFile))
        throw BackupError("The file \"" + backupFile +
                          "\" would be overwritten by the safety backup.");
    try {
        // No connection and a failed check are handled alike: both switch to a plain copy, with
        // the message kept in damage.
        if (!current || !current->IsOpen()) throw BackupError("There is no connection to it.");
        CheckShopDatabase(*current, "The database \"" + database + "\"");
    } catch (const BackupError& e) {
        // It cannot be read: kept as it stands, so that nothing is lost, and
        // the restore goes on.
        r.plainCopy = true;
        r.damage = e.what();
    }
    if (r.plainCopy) {
        if (!CopyPrivately(databaseFile, r.safetyFile))
            throw BackupError("The database \"" + database + "\" cannot be read, and its file \"" +
                              databaseFile + "\" could not be copied to \"" + r.safetyFile +
                              "\", so nothing was restored.");
        // Committed data may still sit in the -wal file, so it is copied beside the safety file;
        // if that fails, the main copy goes too.
        if (fs::exists(databaseFile + "-wal", ec) &&
            !CopyPrivately(databaseFile + "-wal", r.safetyFile + "-wal")) {
            fs::remove(r.safetyFile, ec);
            throw BackupError("The database's journal \"" + databaseFile +
                              "-wal\" could not be copied, so nothing was restored.");
        }
        return r;
    }
    r.statement = BackupStatement(database, r.safetyFile);
    // A failing backup statement propagates, so the caller restores nothing; the file is made
    // private only after it returns.
    current->Execute(r.statement);
    KeepBackupPrivate(r.safetyFile);
    return r;
}

}  // namespace core::startup
