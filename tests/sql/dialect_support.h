/*
 * Gives the dialect tests a fixture and two helpers that turn a statement's result into one string
 * that can be compared. DialectDb's SetUp makes a fresh database file for each test, named after
 * the suite and the test, and TearDown drops the connection before it deletes the files. Rows
 * turns either a Recordset or a DbError into text. RunCases feeds each Case through Rows and
 * compares the result, either exactly or by a substring of the error.
 */
#pragma once

// A small shop database opened through the SQLite backend, for the dialect
// tests: SQL Server text in, rows out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/TempFolder.h"

namespace dialect_test {

// The static folder is made on the first call and shared by every test in the process; each test
// keeps its own file name inside it.
inline std::filesystem::path TempFolder() {
    static fixtures::TempFolder dir("dialect");
    return dir.Path();
}

// The rows of a result: fields by '|', rows by ';', NULL as "NULL". An error
// reads "ERR: <message>".
inline std::string Rows(sql::Connection& c, const std::string& text) {
    try {
        sql::Recordset rs = c.Execute(text);
        std::string out;
        for (std::size_t r = 0; r < rs.Rows().size(); ++r) {
            if (r) out += ";";
            const auto& row = rs.Rows()[r];
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i) out += "|";
                out += row[i].IsNull() ? "NULL" : row[i].Text();
            }
        }
        return out;
    } catch (const sql::DbError& e) {
        return std::string("ERR: ") + e.what();
    }
}

class DialectDb : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ =
            TempFolder() / (std::string(info->test_suite_name()) + "_" + info->name() + ".sqlite");
        // Files from an earlier run, with their WAL and shared-memory side files, are removed so
        // the database starts empty; the third constructor argument is passed as true, as the
        // create flag.
        std::filesystem::remove(path_);
        std::filesystem::remove(path_.string() + "-wal");
        std::filesystem::remove(path_.string() + "-shm");
        sql::ConnectionProperties p;
        p.DataSource = "SERVER";
        p.InitialCatalog = "Shop";
        db_ = std::make_unique<sql::SqliteConnection>(p, path_.string(), true);
        db_->Open();
    }
    void TearDown() override {
        // The connection is reset first so the files are no longer in use when they are removed.
        db_.reset();
        std::filesystem::remove(path_);
        std::filesystem::remove(path_.string() + "-wal");
        std::filesystem::remove(path_.string() + "-shm");
    }
    void Exec(const std::string& text) { db_->Execute(text); }
    std::string Rows(const std::string& text) { return dialect_test::Rows(*db_, text); }

    std::filesystem::path path_;
    std::unique_ptr<sql::SqliteConnection> db_;
};

struct Case {
    const char* sql;
    const char*
        rows;  // expected, as Rows() gives them; "ERR:" prefix: an error containing the rest
};

inline void RunCases(sql::Connection& c, std::initializer_list<Case> cases) {
    for (const auto& k : cases) {
        std::string got = Rows(c, k.sql);
        std::string want = k.rows;
        // rfind at position 0 only tests for the prefix. For the case "ERR: Nope", the leading
        // space is stripped to leave "Nope", and the case passes when the output starts with
        // "ERR:" and contains "Nope" anywhere.
        if (want.rfind("ERR:", 0) == 0) {
            EXPECT_EQ(got.rfind("ERR:", 0), 0u) << k.sql << "\n  gave: " << got;
            std::string part = want.substr(4);
            while (!part.empty() && part[0] == ' ') part.erase(0, 1);
            EXPECT_NE(got.find(part), std::string::npos) << k.sql << "\n  gave: " << got;
        } else {
            EXPECT_EQ(got, want) << k.sql;
        }
    }
}

}  // namespace dialect_test
