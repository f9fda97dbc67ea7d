#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/sql/sqlite/SqliteConnection.h"

namespace setuptest {

// A new shop database made by the base schema alone, in a file of its own in
// a temporary folder. The base schema runs once per test program; each call
// gets a fresh copy of the result.
std::unique_ptr<sql::SqliteConnection> NewBaseDatabase(const std::string& name);

// The whole state of a database as text: every table, view, index and
// trigger with its definition, and every row of every table (views are
// described by their text, not by their rows).
std::string Dump(sql::SqliteConnection& c);

// The names of the tables and views, in lower case.
std::vector<std::string> Objects(sql::SqliteConnection& c, const char* type);
bool HasObject(sql::SqliteConnection& c, const char* type, const std::string& name);

// Runs a statement straight on SQLite, past the dialect (fixture set-up).
void Raw(sql::SqliteConnection& c, const std::string& sqliteText);

}  // namespace setuptest

namespace setuptest {
// A copy of a database in a new file, opened.
std::unique_ptr<sql::SqliteConnection> CopyDatabase(sql::SqliteConnection& from,
                                                    const std::string& name);
}  // namespace setuptest
