#pragma once

// A raw SQLite connection with the SQL Server runtime installed, for the
// runtime's tests: SQL in, values out.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "core/sql/sqlite/SqlServerRuntime.h"

namespace runtime_test {

class RuntimeDb {
  public:
    explicit RuntimeDb(const std::string& path = ":memory:",
                       const std::string& catalog = "Brivalto") {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        sql::InstallSqlServerRuntime(db_, {catalog});
    }
    ~RuntimeDb() { sqlite3_close(db_); }
    RuntimeDb(const RuntimeDb&) = delete;
    RuntimeDb& operator=(const RuntimeDb&) = delete;

    sqlite3* db() const { return db_; }

    // Runs statements; throws with SQLite's message on failure.
    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "error";
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    }

    // The rows of a query, each row's columns joined by '|', rows by ';'.
    // NULL reads "NULL"; an error reads "ERR: <message>".
    std::string Rows(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return "ERR: " + std::string(sqlite3_errmsg(db_));
        std::string out;
        int rc;
        bool first = true;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!first) out += ";";
            first = false;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                if (i) out += "|";
                if (sqlite3_column_type(st, i) == SQLITE_NULL)
                    out += "NULL";
                else
                    out += reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            }
        }
        std::string result = rc == SQLITE_DONE ? out : "ERR: " + std::string(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        return result;
    }

    // One expression as SQLite's quote() shows it: 12 (integer), 12.5 or 8.0
    // (real), 'text', NULL; or "ERR: <message>".
    std::string Q(const std::string& expr) { return Rows("SELECT quote(" + expr + ")"); }

  private:
    sqlite3* db_ = nullptr;
};

// One expression and what quote() shows for it (see RuntimeDb::Q).
struct ExprCase {
    std::string expr;
    std::string quoted;
};

// Checks a table of expressions, naming the expression of each mismatch.
inline void ExpectQuoted(RuntimeDb& db, std::initializer_list<ExprCase> cases) {
    for (const ExprCase& c : cases) EXPECT_EQ(db.Q(c.expr), c.quoted) << c.expr;
}

}  // namespace runtime_test
