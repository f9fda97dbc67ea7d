#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/Connection.h"

namespace core {

// Schema scripts are files of SQL Server text whose batches are separated by
// lines holding only GO. These routines are the one way the command-line tool,
// the demo shop and the tests build a database from them. Every failure throws
// sql::DbError naming the file.

// The batches of a script: a line whose only word is GO (any letter case) ends
// a batch; blank batches are dropped.
std::vector<std::string> SplitBatches(std::string_view text);

// The text of a script file, without a byte-order mark.
std::string ReadScriptFile(const std::string& path);

// The .sql files of a folder in name order; a missing folder or one without
// scripts is an error.
std::vector<std::string> ScriptsIn(const std::string& folder);

// Runs each file's batches in order.
void RunScripts(sql::Connection& c, const std::vector<std::string>& files);
void RunScriptFolder(sql::Connection& c, const std::string& folder);

// A new shop database's schema: the base tables and views, the program's set-up
// scripts (run by `setUp`, which the caller gives: the scripts live above this
// layer), then the views that rest on what the scripts add (the folders "base"
// and "post_setup" under schemaRoot). Without `setUp` it stops after the base.
using SetUpScripts = std::function<void(sql::Connection&)>;
void BuildShopSchema(sql::Connection& c, const std::string& schemaRoot, const SetUpScripts& setUp);

// The accounts program's year database as the back office reads it: the year
// database's user table (the folder "year"), then the vouchers and their view
// VoucherGrns (the folder "accounts").
void BuildAccountsSchema(sql::Connection& c, const std::string& schemaRoot);

// Builds a database file by `build` in a new file beside its place and puts it
// there only when the build has finished and the new database is
// self-contained, so that a failure leaves nothing half made and a re-creation
// replaces the old database only by a complete one. The new file must pass
// SQLite's quick check and have no log or journal left. An old database is
// replaced in place (SqliteConnection::ReplaceWithDatabaseFile): one that
// program has open (or that cannot be opened) is kept and the build fails,
// and a program that starts meanwhile waits for the new database.
//
// `beforeReplacing` (tests) runs when an old database has passed the check,
// held, and is about to be replaced.
void BuildDatabaseFile(const std::string& file, const sql::ConnectionProperties& props,
                       const std::function<void(sql::Connection&)>& build,
                       const std::function<void()>& beforeReplacing = {});

}  // namespace core
