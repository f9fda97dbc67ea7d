// The month reports over the bill tables that read one month's lines whole,
// over the shop of bench_shop_scale (300,000 items, 2,000,000 bill lines in
// 2024), once as it stands (one year of history) and once with two more
// years of bill lines, bill headers and sale rows before it (three years):
//   - the bill listing (code 1 of the bill report window, BillReport: every
//     posted line of the month with its header, item and department);
//   - the bill profit report (BillDetailProfit: the month's sold lines with
//     their item);
//   - the department profit report (ProfitReport: the month's sale rows of
//     the stock ledger whose item was ever received).
// Each is the program's whole read of the report's rows through the layer
// (the report built from the boxes as its window builds it, its text
// translated, run and every row read) against the best plain query for the
// same rows on bare SQLite (the layer's runtime installed for its collations
// and functions, nothing else) on the same file: the tables read directly,
// in the LEFT JOIN form where the view keeps lines without a header, with
// the joins that decide which rows come out. The bill profit query keeps the
// view's order (by item and day: the report's subreport lists the lines so);
// the department profit query is left to the planner, which reaches the
// month's sale rows through the stock lines' type-and-date index.
// Each pair is first checked to give the same rows. A second row times the
// plain query keeping every row as text, since the report keeps its rows:
// the difference between the two rows is what keeping them costs.
//
// The shop is found and built by bench_shop_scale (--paths, --build) beside
// this program; the extended copies are kept in the same cache folder. The
// extension adds what the set-up scripts and the day closing would have
// written: departments (one named in Arabic script) with a category and
// section each, the items' long descriptions (every 50th item deleted), a
// header per bill, the stock ledger's sale rows (type 7, one per item and
// day, with the columns AvgSale and AvgPurchase of the set-up script),
// goods-received lines of type 1 for two items in three, and the views
// ItemView, BillDetailProfit and ProfitReport. No statistics are gathered
// (ANALYZE): the program never gathers them, so a shop's planner has none.
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "bench/BenchRounds.h"
#include "bench/PlainShop.h"
#include "bench/ShopCache.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "rules/BillReports.h"
#include "rules/OrderAnalysis.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMonthGenerator = "month_listings v2";
constexpr int kMonthDepartments = 12;  // the shop_scale items' departments, 1 to 12

sql::ConnectionProperties MonthProps() {
    sql::ConnectionProperties p;
    p.InitialCatalog = "Shop";
    return p;
}

// Runs the set-up scripts' statements that `pick` chooses, passing over the
// ones that fail as the skipping scripts do (a column already there).
void RunSetupStatements(sql::Connection& db, const std::function<bool(const std::string&)>& pick) {
    for (const core::setup::Script& script : core::setup::AllScripts())
        for (const core::setup::Statement& st : script.statements)
            if (pick(st.text)) {
                try {
                    db.Execute(st.text);
                } catch (const std::exception&) {
                }
            }
}

// The one-year shop with what the month reports read.
void ExtendForMonthReports(const std::string& path) {
    sql::SqliteConnection db(MonthProps(), path);
    db.Open();
    RunSetupStatements(db, [](const std::string& t) {
        return t.rfind("ALTER TABLE Items ADD", 0) == 0 ||
               t.rfind("ALTER TABLE StockDetail ADD", 0) == 0;
    });
    sql::Transaction t(db);
    for (int d = 1; d <= kMonthDepartments; ++d) {
        const std::string name =
            d == 7 ? std::string("خضروات وفواكه") : "Department " + std::to_string(d);
        db.Execute(
            "INSERT INTO Department (DepartmentID, DepartmentName, Types, BranchID, Margin) "
            "VALUES (?, ?, ?, 1, 10)",
            {d, name, 1 + d % 4});
        db.Execute("INSERT INTO Category (CategoryID, CategoryName, DepartmentID) VALUES (1, ?, ?)",
                   {"Category " + std::to_string(d), d});
        db.Execute(
            "INSERT INTO Sections (DepartmentID, CategoryID, SectionID, SectionName) VALUES (?, 1, "
            "1, ?)",
            {d, "Section " + std::to_string(d)});
    }
    db.Execute(
        "UPDATE ITEMS SET CategoryID = 1, SectionID = 1, LongDescription = CASE WHEN BARCODE % 50 "
        "= 7 THEN '-' ELSE Description END");
    db.Execute(
        "INSERT INTO BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, Types, Total) "
        "SELECT BillNo, BillDate, BillDate, 'Counter user', CounterID, Types, SUM(gTotal) FROM "
        "BillDetail GROUP BY CounterID, BillDate, BillNo, Types");
    // The day closing's sale rows: one per item and day, the quantity out
    // (negative), the day's average sale and purchase price.
    db.Execute(
        "INSERT INTO StockDetail (sDate, SrNo, BarCode, fQty, Post, Types, AvgSale, AvgPurchase, "
        "sQty) SELECT BillDate, MIN(BillNo), BarCode, -SUM(Qty), 1, 7, ROUND(AVG(Price), 2), "
        "ROUND(AVG(Cost), 2), SUM(Qty) FROM BillDetail GROUP BY BillDate, BarCode");
    // Goods received of two items in three, 100 lines a note.
    db.Execute("INSERT INTO Supplier (SupplierID, SupplierName) VALUES (4, 'Acme')");
    for (int n = 1; n <= 2000; ++n)
        db.Execute(
            "INSERT INTO Purchase (GrnNo, GrnDate, PoDate, EntryDate, SupplierId, Types, G, PoNO) "
            "VALUES (?, '01/05/2024', '01/05/2024', '01/05/2024', 4, 1, ?, 1)",
            {n, n});
    db.Execute(
        "INSERT INTO PurchaseDetail (GrnNo, BarCode, DNetTotal, Qty, AcceptQty, Cost, types, R) "
        "SELECT 1 + (BARCODE - 1000000) / 150, BARCODE, COST * 12, 12, 12, COST, 1, 1 FROM ITEMS "
        "WHERE BARCODE % 3 <> 0");
    t.Commit();
    RunSetupStatements(db, [](const std::string& text) {
        return text.find("CREATE VIEW dbo.ItemView") != std::string::npos ||
               text.find("CREATE VIEW [dbo].[BillDetailProfit]") != std::string::npos ||
               text.find("CREATE VIEW [dbo].[ProfitReport]") != std::string::npos;
    });
}

// Two more years before the shop's year: the same bills, headers and sale
// rows a year and two years earlier (bare SQLite with the layer's runtime,
// the stored date form kept).
void AddEarlierYears(const std::string& path) {
    bench::Bare bare(path);
    sql::RuntimeOptions options;
    options.catalog = "Shop";
    sql::InstallSqlServerRuntime(bare.db, options);
    bare.Exec("BEGIN");
    for (const char* back : {"-1 years", "-2 years"}) {
        const std::string shift = std::string("datetime(BillDate, '") + back + "')";
        bare.Exec(
            "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
            "CounterID, DepartmentID) SELECT " +
            shift +
            ", BillNo, BarCode, Qty, Price, Cost, Types, CounterID, DepartmentID FROM BillDetail "
            "WHERE BillDate >= '2024-01-01 00:00:00'");
        bare.Exec(
            "INSERT OR IGNORE INTO BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, "
            "Types, Total) SELECT BillNo, " +
            shift + ", " + shift +
            ", UserName, CounterID, Types, Total FROM BillMaster WHERE BillDate >= '2024-01-01 "
            "00:00:00'");
        bare.Exec(
            "INSERT INTO StockDetail (sDate, SrNo, BarCode, fQty, Post, Types, AvgSale, "
            "AvgPurchase, sQty) SELECT datetime(sDate, '" +
            std::string(back) +
            "'), SrNo, BarCode, fQty, Post, Types, AvgSale, AvgPurchase, sQty FROM StockDetail "
            "WHERE sDate >= '2024-01-01 00:00:00'");
    }
    bare.Exec("COMMIT");
}

std::string MonthShop(const std::string& shop, int years) {
    const fs::path file =
        fs::path(shop).parent_path() /
        ("monthlistings-" + std::to_string(std::hash<std::string>{}(shop + kMonthGenerator)) + "-" +
         std::to_string(years) + "y.sqlite");
    if (fs::exists(file)) return file.string();
    std::fprintf(stderr, "building %s (once)\n", file.c_str());
    const std::string next = file.string() + ".new";
    fs::remove(next);
    if (years == 1) {
        fs::copy_file(shop, next);
        ExtendForMonthReports(next);
    } else {
        fs::copy_file(MonthShop(shop, 1), next);
        AddEarlierYears(next);
    }
    {
        sql::SqliteConnection db(MonthProps(), next);
        db.Open();
        db.MakeSelfContained();
    }
    fs::rename(next, file);
    return file.string();
}

// A value as the rows are compared: numbers to a cent, dates and texts as
// stored, null empty.
std::string MonthCell(const sql::Value& v) {
    if (v.IsNull()) return "";
    if (v.IsNumber()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f", v.Number());
        return buf;
    }
    if (v.IsDate()) return v.DateText();
    return v.Text();
}

// Every row the program reads, sorted (the reports' orders leave ties).
std::vector<std::string> ProgramRows(sql::Connection& db, const std::string& query) {
    std::vector<std::string> rows;
    for (sql::Recordset rs = db.Execute(query); !rs.Eof(); rs.MoveNext()) {
        std::string row;
        for (int c = 0; c < rs.FieldCount(); ++c) row += MonthCell(rs.Field(c)) + "|";
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The program's read of a report's rows: the text run through the layer,
// every value of every row taken.
long long ReadThroughLayer(sql::Connection& db, const std::string& query) {
    long long rows = 0;
    volatile size_t sink = 0;
    for (sql::Recordset rs = db.Execute(query); !rs.Eof(); rs.MoveNext()) {
        for (int c = 0; c < rs.FieldCount(); ++c) sink = sink + (rs.Field(c).IsNull() ? 0 : 1);
        ++rows;
    }
    return rows;
}

struct MonthCase {
    std::string what;
    std::function<std::string()> build;  // the report's text, as its window builds it
    std::string plain;
};

// The month's range as the plain queries write it (the stored form).
const char* const kMonthFrom = "'2024-03-01 00:00:00'";
const char* const kMonthTo = "'2024-03-31 00:00:00'";

std::vector<MonthCase> MonthCases() {
    const std::string month = std::string(" BETWEEN ") + kMonthFrom + " AND " + kMonthTo;
    // The item view's rows: live items whose department, category and
    // section exist.
    const std::string itemJoins =
        " JOIN Department ON ITEMS.DepartmentID = Department.DepartmentID JOIN Category ON "
        "ITEMS.DepartmentID = Category.DepartmentID AND ITEMS.CategoryID = Category.CategoryID "
        "JOIN Sections ON ITEMS.DepartmentID = Sections.DepartmentID AND ITEMS.CategoryID = "
        "Sections.CategoryID AND ITEMS.SectionID = Sections.SectionID";
    const std::string liveItem = " AND NOT (ITEMS.LongDescription = '-')";
    std::vector<MonthCase> cases;
    cases.push_back(
        {"bill listing (code 1, BillReport)",
         [] {
             rules::reports::BillReportBoxes b;
             b.from = QDate(2024, 3, 1);
             b.to = QDate(2024, 3, 31);
             return rules::reports::BillListing(rules::reports::kAllBillReport, b).run.query;
         },
         "SELECT BillMaster.BillNo AS BILLNo, BillDetail.BillDate, BillMaster.BillTime, "
         "BillDetail.CounterID, BillMaster.UserID, BillMaster.UserName, BillDetail.shiftid AS "
         "ShiftID, BillMaster.ShiftName, ITEMS.DepartmentID AS Departmentid, "
         "Department.DepartmentName, BillDetail.BarCode, ITEMS.Description, ITEMS.[Row], "
         "BillDetail.ItemCode, BillDetail.Qty, BillDetail.Price, BillDetail.Cost, "
         "BillDetail.iDiscount, BillDetail.Total, BillDetail.gTotal, BillDetail.Total - "
         "BillDetail.gTotal AS Discount, BillDetail.Profit, BillDetail.Types, BillMaster.Total AS "
         "BillTotal, BillMaster.Less AS BillLess, BillMaster.CardNo FROM BillDetail LEFT JOIN "
         "BillMaster ON BillDetail.CounterID = BillMaster.CounterID AND BillDetail.BillDate = "
         "BillMaster.BillDate AND BillDetail.BillNo = BillMaster.BillNo AND BillDetail.Types = "
         "BillMaster.Types LEFT JOIN ITEMS ON BillDetail.BarCode = ITEMS.BARCODE LEFT JOIN "
         "Department ON ITEMS.DepartmentID = Department.DepartmentID WHERE BillMaster.BillNo IS "
         "NOT NULL AND BillDetail.BillDate" +
             month +
             " AND BillDetail.Types IN (1, 2, 3, 0, 4, 6) ORDER BY BillMaster.BillTime, "
             "BillDetail.CounterID, BillDetail.BillDate, BillMaster.BillNo, BillMaster.UserName"});
    cases.push_back({"bill profit report (codes 4 and 5, BillDetailProfit)",
                     [] {
                         rules::orders::SaleStockBoxes b;
                         b.from = QDate(2024, 3, 1);
                         b.to = QDate(2024, 3, 31);
                         return rules::orders::BillProfitReport(b).run.query;
                     },
                     "SELECT BillDetail.BarCode, BillDetail.BillDate, BillDetail.Qty, "
                     "BillDetail.Qty * BillDetail.Cost AS Cost, BillDetail.gTotal / BillDetail.Qty "
                     "AS Price, BillDetail.gTotal AS Total, BillDetail.Profit, ITEMS.Description, "
                     "ITEMS.DepartmentID, Department.DepartmentName FROM BillDetail JOIN ITEMS ON "
                     "BillDetail.BarCode = ITEMS.BARCODE" +
                         itemJoins + " WHERE BillDetail.BillDate" + month +
                         " AND BillDetail.Types >= 0 AND BillDetail.Qty <> 0" + liveItem +
                         " ORDER BY BillDetail.BarCode, BillDetail.BillDate"});
    cases.push_back(
        {"department profit report (ProfitReport)",
         [] {
             rules::orders::SaleStockBoxes b;
             b.from = QDate(2024, 3, 1);
             b.to = QDate(2024, 3, 31);
             return rules::orders::DepartmentProfitReport(b).run.query;
         },
         "SELECT StockDetail.sDate, StockDetail.SrNo, StockDetail.BarCode, -StockDetail.fQty AS "
         "Qty, StockDetail.avgSale * -StockDetail.fQty AS avgSale, StockDetail.avgPurchase * "
         "-StockDetail.fQty AS avgPurchase, (StockDetail.avgSale - StockDetail.avgPurchase) * "
         "-StockDetail.fQty AS Profit, ITEMS.Description, ITEMS.DepartmentID, Department.Types, "
         "Department.DepartmentName FROM StockDetail JOIN ITEMS ON "
         "StockDetail.BarCode = ITEMS.BARCODE" +
             itemJoins + " WHERE StockDetail.sDate" + month +
             " AND StockDetail.Types = 7 AND StockDetail.avgPurchase > 1" + liveItem +
             " AND EXISTS (SELECT 1 FROM PurchaseDetail WHERE PurchaseDetail.BarCode = "
             "StockDetail.BarCode AND PurchaseDetail.Types = 1) ORDER BY Department.Types, "
             "Department.DepartmentName, ITEMS.Description"});
    return cases;
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<std::string> paths = bench::ShopScalePaths(argv[0]);
    if (paths.empty()) return 1;
    // --plans: each report's text as the layer runs it and both query plans
    // (stderr). BENCH_MONTH_ONLY: only the cases whose name holds that text;
    // BENCH_MONTH_YEARS: only that history (1 or 3).
    const bool plans = argc > 1 && std::string(argv[1]) == "--plans";
    const char* only = std::getenv("BENCH_MONTH_ONLY");
    const char* onlyYears = std::getenv("BENCH_MONTH_YEARS");
    bench::PrintHeader();
    bool same = true;
    for (const int years : {1, 3}) {
        if (onlyYears && std::atoi(onlyYears) != years) continue;
        const std::string file = MonthShop(paths[0], years);
        sql::SqliteConnection db(MonthProps(), file);
        db.Open();
        bench::Bare bare(file);
        sql::RuntimeOptions options;
        options.catalog = "Shop";
        sql::InstallSqlServerRuntime(bare.db, options);
        for (const MonthCase& c : MonthCases()) {
            if (only && c.what.find(only) == std::string::npos) continue;
            const std::string query = c.build();
            if (plans) {
                // The text SQLite runs for the program: the layer's translation.
                std::string translated;
                sqlite3_trace_v2(
                    db.Handle(), SQLITE_TRACE_STMT,
                    [](unsigned, void* into, void* st, void*) {
                        if (const char* t = sqlite3_sql(static_cast<sqlite3_stmt*>(st)))
                            *static_cast<std::string*>(into) = t;
                        return 0;
                    },
                    &translated);
                ReadThroughLayer(db, query);
                sqlite3_trace_v2(db.Handle(), 0, nullptr, nullptr);
                std::fprintf(stderr, "%s\n  program: %s\n  runs as: %s\n", c.what.c_str(),
                             query.c_str(), translated.c_str());
                for (const std::string& row :
                     bench::SortedRowsAsText(db.Handle(), "EXPLAIN QUERY PLAN " + translated))
                    std::fprintf(stderr, "    %s\n", row.c_str());
                for (const std::string& row :
                     bench::SortedRowsAsText(bare.db, "EXPLAIN QUERY PLAN " + c.plain))
                    std::fprintf(stderr, "  plain %s\n", row.c_str());
            }
            const std::vector<std::string> program = ProgramRows(db, query);
            const std::vector<std::string> plain = bench::SortedRowsAsText(bare.db, c.plain);
            if (program != plain || program.empty()) {
                std::fprintf(stderr,
                             "%s: the program reads %zu rows, the plain query %zu; "
                             "they differ\n",
                             c.what.c_str(), program.size(), plain.size());
                for (size_t i = 0; i < std::min<size_t>(3, std::min(program.size(), plain.size()));
                     ++i)
                    std::fprintf(stderr, "  %s\n  %s\n", program[i].c_str(), plain[i].c_str());
                same = false;
                continue;
            }
            const std::string what = c.what + ", March, " + std::to_string(years) +
                                     (years == 1 ? " year" : " years") + " of bill lines";
            const bench::Paired r = bench::Pair(
                bench::Rounds(5), [&] { ReadThroughLayer(db, c.build()); },
                [&] { bare.Read(c.plain); });
            bench::PrintRow("month_listings", what, static_cast<long long>(program.size()),
                            "best plain query (tables read directly), bare SQLite, same file", r);
            // The report keeps its rows (the design groups them and hands
            // them to its subreport): the same query on bare SQLite keeping
            // each row, as text, shows what of the gap is the keeping.
            const bench::Paired kept = bench::Pair(
                bench::Rounds(5), [&] { ReadThroughLayer(db, c.build()); },
                [&] { bare.KeepAsText(c.plain); });
            bench::PrintRow("month_listings", what, static_cast<long long>(program.size()),
                            "the same plain query keeping each row as text, bare SQLite", kept);
        }
    }
    return same ? 0 : 1;
}
