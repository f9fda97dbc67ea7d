/*
 * Test helpers over SQLite shop databases: new and copied databases and raw statements are passed
 * on to the shared fixtures, while Dump, Objects and HasObject read the schema and rows through
 * the private Query reader. Query returns every value as text tagged with its storage class. Dump
 * and Objects strip that tag from names before using them, so the tag format and the stripping
 * must change together.
 */
#include "SetupDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/sql/DbError.h"
#include "fixtures/ShopDb.h"

namespace setuptest {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Rows of a raw query as text.
std::vector<std::vector<std::string>> Query(sqlite3* db, const std::string& q) {
    // Integers get an "i" prefix, reals get "r", text and blobs get t'…', and NULL stays bare.
    // Integer 1, real 1.0 and text '1' therefore dump as i1, r1 and t'1', and a change of type
    // shows up in a dump.
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* st = nullptr;
    // A failed prepare throws and names the query. Stepping stops at the first result that is not
    // a row.
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw sql::DbError(std::string("dump: ") + sqlite3_errmsg(db) + " in " + q);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
                case SQLITE_NULL:
                    row.push_back("NULL");
                    break;
                case SQLITE_INTEGER:
                    row.push_back("i" + std::to_string(sqlite3_column_int64(st, i)));
                    break;
                case SQLITE_FLOAT: {
                    std::ostringstream os;
                    // Seventeen significant digits let two doubles that differ in the last bit
                    // print differently, for example 0.1 prints as r0.10000000000000001.
                    os.precision(17);
                    os << "r" << sqlite3_column_double(st, i);
                    row.push_back(os.str());
                    break;
                }
                default: {
                    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                    row.push_back(std::string("t'") + (t ? t : "") + "'");
                }
            }
        }
        out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return out;
}

}  // namespace

std::unique_ptr<sql::SqliteConnection> NewBaseDatabase(const std::string& name) {
    return fixtures::NewBaseDatabase(name);
}

std::string Dump(sql::SqliteConnection& c) {
    std::ostringstream out;
    auto objects =
        Query(c.Handle(),
              "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
              "ORDER BY type, name");
    for (const auto& o : objects) {
        out << o[0] << ' ' << o[1] << " on " << o[2] << ": " << o[3] << '\n';
        // Only tables get their rows dumped. The type is still tagged, so it is compared with
        // t'table' rather than with table.
        if (o[0] != "t'table'") continue;
        // The t' prefix and the closing quote are dropped: t'Items' (8 characters) becomes
        // substr(2, 5), which is Items.
        std::string table = o[1].substr(2, o[1].size() - 3);
        // Ordering by rowid keeps two dumps of equal data identical line for line.
        std::string q = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
        for (const auto& row : Query(c.Handle(), q)) {
            out << "  ";
            for (const auto& v : row) out << v << " | ";
            out << '\n';
        }
    }
    // The counters of identity columns.
    if (!Query(c.Handle(), "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'").empty())
        for (const auto& row :
             Query(c.Handle(), "SELECT name, seq FROM sqlite_sequence ORDER BY name"))
            out << "seq " << row[0] << ' ' << row[1] << '\n';
    return out.str();
}

std::vector<std::string> Objects(sql::SqliteConnection& c, const char* type) {
    std::vector<std::string> names;
    for (const auto& row :
         Query(c.Handle(), std::string("SELECT name FROM sqlite_master WHERE type = '") + type +
                               "' ORDER BY name"))
        names.push_back(Lower(row[0].substr(2, row[0].size() - 3)));
    return names;
}

bool HasObject(sql::SqliteConnection& c, const char* type, const std::string& name) {
    auto v = Objects(c, type);
    // Both sides are lowered, so the lookup ignores case.
    return std::find(v.begin(), v.end(), Lower(name)) != v.end();
}

void Raw(sql::SqliteConnection& c, const std::string& sqliteText) {
    fixtures::Raw(c, sqliteText);
}

}  // namespace setuptest

namespace setuptest {

std::unique_ptr<sql::SqliteConnection> CopyDatabase(sql::SqliteConnection& from,
                                                    const std::string& name) {
    return fixtures::CopyDatabase(from, name);
}

}  // namespace setuptest
