#pragma once

#include <QDate>
#include <QDateTime>
#include <stdexcept>
#include <string>

#include "core/ui/Clock.h"

namespace core {
struct Session;
}
namespace sql {
class Connection;
}

namespace core::startup {

// The name of a backup file (no extension), from the database's name and a
// date: "Brivalto-5-Mar-2011" for a full backup (day without a leading zero,
// the month's English abbreviation, four-digit year), and for the safety copy
// a restore makes first "Brivalto-5-03-2011-143005-R" (two-digit month, then
// the time: a second restore of the day must not overwrite the first one's
// safety copy, nor the safety copy that is being restored).
std::string BackupFileName(const std::string& database, const QDate& date);
std::string SafetyBackupFileName(const std::string& database, const QDateTime& when);
// A safety copy's path in `folder` that names no file yet ("-2", "-3", ...
// before the "-R" when the name of the second is taken).
std::string NewSafetyBackupPath(const std::string& folder, const std::string& database,
                                const QDateTime& when);

// A folder and a file name joined into one path.
std::string JoinPath(const std::string& folder, const std::string& file);

// The statements the backup and the restore send. Every name and path goes
// in quoted: a database name between brackets (a "]" doubled), a path as a
// Unicode literal (a quote doubled), so that no text changes what the
// statement does.
std::string FullBackupStatement(const std::string& database, const std::string& folder,
                                const QDate& date);
// A full backup of `database` into the file `path`.
std::string BackupStatement(const std::string& database, const std::string& path);
std::string RestoreStatement(const std::string& database, const std::string& folder,
                             const std::string& file);
std::string UseStatement(const std::string& database);

// What went wrong with a backup or a restore, in words for the operator.
class BackupError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The tables every shop database holds, and which a counter's till database
// or an empty master database lacks.
extern const char* const kShopTables[];

// Checks that the database open on `c` is a sound shop database: SQLite's
// quick check finds nothing wrong and every table of kShopTables is there.
// Throws BackupError naming `what` ("The database \"Brivalto\"", ...) and
// the fault.
void CheckShopDatabase(sql::Connection& c, const std::string& what);
// The same for a database file that no connection has open (a backup to
// restore): it is checked on a copy in `workFolder`, so that the file itself
// is only read.
void CheckShopDatabaseFile(const std::string& file, const std::string& workFolder);

// Removes what an interrupted copy left in `folder`: files named
// "<name>.copy-<process>-<n>" (and their journals) whose process has ended.
// Returns how many files went.
int RemoveLeftoverCopies(const std::string& folder);

// Writes a backup or safety file the owner's alone (see sql::KeepPrivate).
void KeepBackupPrivate(const std::string& file);

// Where a new full backup of `database` made at `when` goes in `folder`: the
// day's name (BackupFileName) while no file has it, else the day's name with
// the time ("Brivalto-14-Dec-2026-133605", then "-2", "-3", ...): a backup
// never replaces an earlier one, so the copy from before the day's work stays.
// Files on a database server's own computer cannot be looked for here: their
// name always carries the time.
std::string NewBackupPath(const std::string& folder, const std::string& database,
                          const QDateTime& when, bool filesOnServer = false);

// The working database's full backup into a new file of `folder`
// (NewBackupPath), on the session's back-office connection; returns the file
// written. The folder must exist: a missing one is a BackupError naming it.
// A damaged database is a BackupError, and nothing is written. Errors of the
// database reach the caller as sql::DbError.
std::string RunFullBackup(Session& session, const std::string& folder,
                          const QDateTime& when = sql::Now());
// The same for another database of the data folder on the back-office
// server, named as typed: a name that is no plain database name, or a
// database that is not there, is a BackupError before anything is sent.
std::string RunFullBackup(Session& session, const std::string& database, const std::string& folder,
                          const QDateTime& when);

// The steps of a restore before the database is replaced, shared by the
// backup window and the command-line tool.
struct RestorePreparation {
    std::string safetyFile;  // what the safety step wrote ("" when there was no database)
    std::string statement;   // the safety backup statement sent ("" for a plain copy)
    bool plainCopy = false;  // the database could not be read: its file was copied as it stood
    std::string damage;      // then: why it could not be read
};

// Before a restore of `database` (its file `databaseFile`, open on `current`
// when that is not null and open) from `backupFile`:
// 1. leftovers of interrupted copies go from the restore folder and the
//    database's folder;
// 2. a backup file that is the database itself, or that is no sound shop
//    database, is refused (BackupError) before anything is written;
// 3. the safety copy: a backup through `current` into a new file of the
//    restore folder when the database is sound; when it cannot be read (no
//    connection, a damaged file) a plain copy of its file under a new name,
//    reported in the result.
// A safety backup that fails is a BackupError or sql::DbError: nothing may be
// restored then.
RestorePreparation PrepareRestore(sql::Connection* current, const std::string& database,
                                  const std::string& databaseFile, const std::string& backupFile,
                                  const std::string& restoreFolder, const QDateTime& now);

}  // namespace core::startup
