#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/sql/DbError.h"

namespace sql {

// One diagnostic record of an ODBC call, as SQLGetDiagRec gives it.
struct OdbcDiagnostic {
    std::string sqlState;  // five characters: "23000", "28000", "08001" ...
    long nativeError = 0;  // the server's own error number (SQL Server's 2627 ...)
    std::string message;   // the text as the driver manager hands it over
};

// The server's own words: the driver manager and the driver put their names in
// brackets before the server's text ("[unixODBC][FreeTDS][SQL Server]Login
// failed for user 'sa'."); the operator sees only the text.
std::string ServerText(std::string_view message);

// The error the program sees for the diagnostics of a failed call:
// a duplicate key (SQL Server's 2627 and 2601, the SQLite driver's unique
// constraint) keeps the number the program tests for it (kDuplicateKeyError),
// anything else is kGeneralError. The description is the first error's server
// text; for a failed log-on (connecting) every distinct text is kept, one per
// line, since the drivers put the reason in a later record. Warnings (class
// "01") are left out unless nothing else was reported.
DbError MapOdbcError(const std::vector<OdbcDiagnostic>& diagnostics, bool connecting = false);

// True for diagnostics that report a duplicate key.
bool IsDuplicateKey(const OdbcDiagnostic& d);

}  // namespace sql
