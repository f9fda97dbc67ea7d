#pragma once

#include <QDate>
#include <stdexcept>
#include <string>

namespace core {
struct Session;
}

namespace core::startup {

// The name of a backup file (no extension), from the database's name and a
// date: "Brivalto-5-Mar-2011" for a full backup (day without a leading zero,
// the month's English abbreviation, four-digit year), "Brivalto-5-03-2011-R"
// for the safety copy a restore makes first (two-digit month).
std::string BackupFileName(const std::string& database, const QDate& date);
std::string SafetyBackupFileName(const std::string& database, const QDate& date);

// A folder and a file name joined into one path.
std::string JoinPath(const std::string& folder, const std::string& file);

// The statements the backup and the restore send. Every name and path goes
// in quoted: a database name between brackets (a "]" doubled), a path as a
// Unicode literal (a quote doubled), so that no text changes what the
// statement does.
std::string FullBackupStatement(const std::string& database, const std::string& folder, const QDate& date);
std::string SafetyBackupStatement(const std::string& database, const std::string& folder, const QDate& date);
std::string RestoreStatement(const std::string& database, const std::string& folder, const std::string& file);
std::string UseStatement(const std::string& database);

// What went wrong with a backup or a restore, in words for the operator.
class BackupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The working database's full backup of today into `folder`, on the session's
// back-office connection; returns the file written. The folder must exist:
// a missing one is a BackupError naming it. Errors of the database reach the
// caller as sql::DbError.
std::string RunFullBackup(Session& session, const std::string& folder, const QDate& date = QDate::currentDate());
// The same for another database of the data folder on the back-office
// server, named as typed: a name that is no plain database name, or a
// database that is not there, is a BackupError before anything is sent.
std::string RunFullBackup(Session& session, const std::string& database, const std::string& folder,
                          const QDate& date);

}  // namespace core::startup
