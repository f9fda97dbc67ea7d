#pragma once

// The yardstick of the benchmarks: bare SQLite doing the same work on a plain
// copy of the program's tables. The copy has every column of each table (the
// computed ones as SQLite's generated columns), the same indexes and rows,
// NOCASE for text and plain text dates, and no triggers; the bare connection
// keeps the same page cache and journal mode as the program's connection.
// Rows are read by stepping a kept prepared statement and reading each
// column's value, nothing more.

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/sql/sqlite/SqliteConnection.h"

namespace bench {

// Every row of a query on the bare connection, each value as text with
// numbers to a cent (a null is empty): what a benchmark compares before it
// times anything.
inline std::vector<std::string> RowsAsText(sqlite3* db, const std::string& text) {
    std::vector<std::string> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", text.c_str(), sqlite3_errmsg(db));
        std::exit(1);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            char buf[64];
            if (sqlite3_column_type(st, c) == SQLITE_FLOAT ||
                sqlite3_column_type(st, c) == SQLITE_INTEGER) {
                std::snprintf(buf, sizeof buf, "%.2f", sqlite3_column_double(st, c));
                row += buf;
            } else if (const unsigned char* t = sqlite3_column_text(st, c)) {
                row += reinterpret_cast<const char*>(t);
            }
            row += '|';
        }
        rows.push_back(row);
    }
    sqlite3_finalize(st);
    return rows;
}

// The same rows in sorted order: for reports whose ORDER BY leaves ties, the
// two sides may give tied rows in another order.
inline std::vector<std::string> SortedRowsAsText(sqlite3* db, const std::string& text) {
    std::vector<std::string> rows = RowsAsText(db, text);
    std::sort(rows.begin(), rows.end());
    return rows;
}

inline void BareExec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), err ? err : "");
        std::exit(1);
    }
}

// The program's CREATE text of a table or index, made plain: NOCASE for the
// program's text collation, no date collation.
inline std::string PlainText(std::string sql) {
    auto replaceAll = [&](const std::string& from, const std::string& to) {
        for (size_t at = 0; (at = sql.find(from, at)) != std::string::npos; at += to.size())
            sql.replace(at, from.size(), to);
    };
    replaceAll("COLLATE SQL_Latin1_General_CP1_CI_AS", "COLLATE NOCASE");
    replaceAll("COLLATE BO_DATE", "");
    return sql;
}

// A bare connection with the program's page cache and journal mode.
inline sqlite3* OpenBare(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        std::exit(1);
    }
    BareExec(db, "PRAGMA journal_mode=WAL");
    BareExec(db, "PRAGMA cache_size=" + std::to_string(-sql::SqliteConnection::kDefaultCacheKiB));
    sqlite3_busy_timeout(db, 15000);
    return db;
}

// Writes `plainFile` anew: the named tables of the program's database file,
// their indexes and their rows, made plain.
inline void CopyPlain(const std::string& programFile, const std::string& plainFile,
                      const std::vector<std::string>& tables) {
    std::remove(plainFile.c_str());
    for (const char* ext : {"-wal", "-shm"}) std::remove((plainFile + ext).c_str());
    sqlite3* src = nullptr;
    sqlite3_open_v2(programFile.c_str(), &src, SQLITE_OPEN_READONLY, nullptr);
    sqlite3* db = OpenBare(plainFile);
    std::vector<std::string> creates, indexes;
    for (const auto& t : tables) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(src,
                           "SELECT type, sql FROM sqlite_master WHERE tbl_name = ?1 COLLATE "
                           "NOCASE AND type IN ('table', 'index') AND sql IS NOT NULL",
                           -1, &st, nullptr);
        sqlite3_bind_text(st, 1, t.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const std::string text =
                PlainText(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            (type == "table" ? creates : indexes).push_back(text);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(src);
    for (const auto& c : creates) BareExec(db, c);
    BareExec(db, "ATTACH DATABASE '" + programFile + "' AS program");
    BareExec(db, "BEGIN");
    for (const auto& t : tables) {
        // the stored columns only: SQLite computes the generated ones
        std::string cols;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_xinfo(?1, 'main') WHERE hidden = 0",
                           -1, &st, nullptr);
        sqlite3_bind_text(st, 1, t.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            cols += std::string(cols.empty() ? "" : ", ") + "[" +
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) + "]";
        sqlite3_finalize(st);
        BareExec(db, "INSERT INTO main.[" + t + "] (" + cols + ") SELECT " + cols +
                         " FROM program.[" + t + "]");
    }
    BareExec(db, "COMMIT");
    BareExec(db, "DETACH DATABASE program");
    for (const auto& i : indexes) BareExec(db, i);
    sqlite3_close(db);
}

// Kept prepared statements of a bare connection.
struct Bare {
    sqlite3* db = nullptr;
    std::vector<std::pair<std::string, sqlite3_stmt*>> kept;

    explicit Bare(const std::string& file) : db(OpenBare(file)) {}
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;
    ~Bare() {
        for (auto& [t, st] : kept) sqlite3_finalize(st);
        sqlite3_close_v2(db);
    }

    sqlite3_stmt* Statement(const std::string& text) {
        for (auto& [t, st] : kept)
            if (t == text) return st;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, text.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", text.c_str(), sqlite3_errmsg(db));
            std::exit(1);
        }
        kept.emplace_back(text, st);
        return st;
    }
    void Exec(const std::string& text) { BareExec(db, text); }

    // Steps a kept statement (bound values from `bind`) and reads every
    // column of every row; the number of rows.
    template <class Bind>
    long long Read(const std::string& text, Bind&& bind) {
        sqlite3_stmt* st = Statement(text);
        bind(st);
        const int n = sqlite3_column_count(st);
        long long rows = 0;
        volatile size_t sink = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        sink = sink + static_cast<size_t>(sqlite3_column_int64(st, c));
                        break;
                    case SQLITE_FLOAT:
                        sink = sink + static_cast<size_t>(sqlite3_column_double(st, c));
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        sink = sink + static_cast<size_t>(sqlite3_column_bytes(st, c)) +
                               (sqlite3_column_text(st, c) != nullptr);
                }
            ++rows;
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return rows;
    }
    long long Read(const std::string& text) {
        return Read(text, [](sqlite3_stmt*) {});
    }
    // Steps a kept statement and keeps every row, each value as its text
    // (NULL as an empty text), as a grid that holds the rows does; the rows.
    std::vector<std::vector<std::string>> KeepAsText(const std::string& text) {
        sqlite3_stmt* st = Statement(text);
        const int n = sqlite3_column_count(st);
        std::vector<std::vector<std::string>> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string>& row = rows.emplace_back();
            row.reserve(n);
            for (int c = 0; c < n; ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                row.emplace_back(t ? reinterpret_cast<const char*>(t) : "",
                                 static_cast<size_t>(sqlite3_column_bytes(st, c)));
            }
        }
        sqlite3_reset(st);
        return rows;
    }
    // Runs a kept statement that returns no rows, with bound values.
    template <class Bind>
    void Run(const std::string& text, Bind&& bind) {
        sqlite3_stmt* st = Statement(text);
        bind(st);
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "%s: %s\n", text.c_str(), sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

// The columns of the item view and the joins behind it, for the bare side's
// queries of the same rows.
inline const char* ItemViewColumns() {
    return "ITEMS.BARCODE, ITEMS.UAN, ITEMS.Description, ITEMS.COST, ITEMS.Price, "
           "ITEMS.CurrentQty, ITEMS.OpeningQty, ITEMS.LongDescription, ITEMS.DepartmentID, "
           "ITEMS.CategoryID, ITEMS.SectionID, ITEMS.ReOrderQty, ITEMS.MaxQty, ITEMS.MinQty, "
           "ITEMS.ItemCode, ITEMS.Stocked, ITEMS.StockDate, ITEMS.Packing, ITEMS.ItemDate, "
           "ITEMS.CRate, ITEMS.wOpeningQty, ITEMS.wCurrentQty, ITEMS.wDamage, ITEMS.wBalance, "
           "ITEMS.Ctn, ITEMS.wCtn, ITEMS.NetCost, ITEMS.iDiscount, ITEMS.Percents, ITEMS.SaleQty, "
           "ITEMS.PurchaseQty, ITEMS.Less, ITEMS.GPrice, ITEMS.OpenCost, ITEMS.Closing, "
           "Department.DepartmentName, Category.CategoryName, Sections.SectionName, ITEMS.Row";
}
inline const char* ItemViewJoins() {
    return " FROM ITEMS JOIN Department ON ITEMS.DepartmentID = Department.DepartmentID JOIN "
           "Category ON ITEMS.DepartmentID = Category.DepartmentID AND ITEMS.CategoryID = "
           "Category.CategoryID JOIN Sections ON ITEMS.DepartmentID = Sections.DepartmentID AND "
           "ITEMS.CategoryID = Sections.CategoryID AND ITEMS.SectionID = Sections.SectionID "
           "WHERE NOT ITEMS.LongDescription = '-' ";
}

}  // namespace bench
