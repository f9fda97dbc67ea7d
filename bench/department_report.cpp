// The month's department purchase-versus-sale sheet over the shop of
// bench_shop_scale (300,000 items, 2,000,000 bill lines over a year), with
// twelve departments in four groups, a year of goods-received documents
// (opening and closing documents among them) and the month closing values.
// Measured in alternating rounds against the best plain queries for the
// same rows on the same file: bare SQLite (the layer's runtime installed,
// nothing else) summing the month's document lines and bill lines directly
// per department (not through the per-document and per-day views the sheet
// reads), and reading the two month closing values; the bench checks first
// that each plain query gives the rows of the view query it stands for. The
// sheet does its reading through the layer
// and besides empties, fills, renames and reads its two work tables in one
// transaction.
//
// Then the day-closing window's month reports over the same shop (a bill
// header per bill added): the department sale sheet as a whole run (its
// department list, its read of the month's bill lines, its work table and
// its bill counts)
// and the day-wise sale cross, each against the best plain queries for the
// same figures (the month's bill lines summed directly per department and
// bill type, the latest day, the bill counts), checked first for the same
// rows.
//
// Each runs twice: over the shop's one year of bill lines, and over a copy
// with two more years of history before it (every line, bill and document of
// the year again a year and two years back), so that a month's report shows
// whether it costs the month or the shop's history.
//
// The shop is found and built by bench_shop_scale (--paths, --build) beside
// this program; the sheet's rows go into copies of it kept in the same cache
// folder.
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "app/startup/Main.h"
#include "bench/BenchRounds.h"
#include "bench/PlainShop.h"
#include "bench/ShopCache.h"
#include "core/Session.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "rules/DailySaleReports.h"
#include "rules/DepartmentReports.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kGenerator = "department_report v2";
constexpr int kDepartments = 12;   // the shop_scale items' departments, 1 to 12
constexpr int kDocuments = 24000;  // goods-received documents over the year

sql::ConnectionProperties Props() {
    sql::ConnectionProperties p;
    p.InitialCatalog = "Shop";
    return p;
}

std::string Day(const QDate& d) {
    return d.toString("yyyy-MM-dd").toStdString() + " 00:00:00";
}

// The shop with the departments, the documents and the closing values.
void AddDepartments(const std::string& path) {
    sql::SqliteConnection db(Props(), path);
    db.Open();
    try {
        db.Execute("ALTER TABLE Department ADD Departments nvarchar(50)");
    } catch (const std::exception&) {
    }
    // DepartmentView, as every start makes it (the other start-up repairs
    // need the set-up scripts' columns, which this shop lacks).
    for (const std::string& s : core::startup::StartUpStatements())
        if (s.find("DepartmentView") != std::string::npos) db.Execute(s);
    sql::Transaction t(db);
    static const char* groups[] = {"Food-", "Home-", "Fresh", "Other"};
    for (int d = 1; d <= kDepartments; ++d)
        db.Execute(
            "INSERT INTO Department (DepartmentID, DepartmentName, Types, BranchID, Margin, "
            "Departments) VALUES (?, ?, ?, 1, 10, ?)",
            {d, "Department " + std::to_string(d), 1 + d % 4, groups[d % 4]});
    db.Execute("INSERT INTO Supplier (SupplierID, SupplierName) VALUES (4, 'Acme')");
    const QDate first(2024, 1, 1);
    for (int n = 1; n <= kDocuments; ++n) {
        const QDate day = first.addDays((n * 7) % 364);
        // every 40th an opening document, every 40th after it a closing one
        const int types = n % 40 == 0 ? 4 : n % 40 == 1 ? 5 : 1;
        db.Execute(
            "INSERT INTO Purchase (GrnNo, GrnDate, PoDate, EntryDate, SupplierId, Types, G, PoNO) "
            "VALUES (?, ?, ?, ?, 4, ?, ?, 1)",
            {n, sql::Value::Date(Day(day)), sql::Value::Date(Day(day)), sql::Value::Date(Day(day)),
             types, n});
        for (int line = 0; line < 5; ++line) {
            const long long barcode = 1000000 + (n * 37 + line * 101) % 300000;
            const double net = (types == 5 ? -1 : 1) * (100.5 + (n + line) % 250);
            db.Execute(
                "INSERT INTO PurchaseDetail (GrnNo, BarCode, DNetTotal, Qty, AcceptQty, Cost, "
                "types, R) VALUES (?, ?, ?, 1, 1, ?, ?, ?)",
                {n, sql::Value(static_cast<std::int64_t>(barcode)), net, net, types, line + 1});
        }
    }
    // One category and section per department, so that every item is in the
    // item view (and in the bill profit view over it); one bill header per
    // bill, its time its day, for the bill listings.
    for (int d = 1; d <= kDepartments; ++d) {
        db.Execute("INSERT INTO Category (CategoryID, CategoryName, DepartmentID) VALUES (1, ?, ?)",
                   {"Category " + std::to_string(d), d});
        db.Execute(
            "INSERT INTO Sections (DepartmentID, CategoryID, SectionID, SectionName) VALUES (?, 1, "
            "1, ?)",
            {d, "Section " + std::to_string(d)});
    }
    db.Execute("UPDATE ITEMS SET CategoryID = 1, SectionID = 1");
    db.Execute(
        "INSERT INTO BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, Types, Total) "
        "SELECT BillNo, BillDate, BillDate, 'Counter user', CounterID, Types, SUM(gTotal) FROM "
        "BillDetail GROUP BY CounterID, BillDate, BillNo, Types");
    for (int month = 1; month <= 12; ++month)
        for (int d = 1; d <= kDepartments; ++d)
            db.Execute(
                "INSERT INTO ClosingTable (MonthClosing, Departmentid, DepartmentName, Amount) "
                "VALUES (?, ?, ?, ?)",
                {QDate(2024, month, 1).toString("MMyyyy").toStdString(), d,
                 "Department " + std::to_string(d), 5000.0 + d * 10 + month});
    t.Commit();
    // The item view and the bill profit view, as the set-up scripts make them
    // (with the item columns those scripts add).
    for (const core::setup::Script& script : core::setup::AllScripts())
        for (const core::setup::Statement& st : script.statements)
            if (st.text.rfind("ALTER TABLE Items ADD", 0) == 0) {
                try {
                    db.Execute(st.text);
                } catch (const std::exception&) {
                }
            } else if (st.text.find("CREATE VIEW dbo.ItemView") != std::string::npos ||
                       st.text.find("CREATE VIEW [dbo].[BillDetailProfit]") != std::string::npos)
                db.Execute(st.text);
}

std::string Prepared(const std::string& shop) {
    const fs::path file =
        fs::path(shop).parent_path() /
        ("department-" + std::to_string(std::hash<std::string>{}(shop + kGenerator)) + ".sqlite");
    if (!fs::exists(file)) {
        std::fprintf(stderr, "building %s (once)\n", file.c_str());
        const std::string next = file.string() + ".new";
        fs::remove(next);
        fs::copy_file(shop, next);
        AddDepartments(next);
        {
            sql::SqliteConnection db(Props(), next);
            db.Open();
            db.MakeSelfContained();
        }
        fs::rename(next, file);
    }
    return file.string();
}

// The stored (not computed) columns of a table, comma-separated, each as
// `shift` gives it for the copy (the column itself where it gives nothing);
// a row number of its own (INTEGER PRIMARY KEY) is left to the table.
std::string CopiedColumns(sqlite3* db, const std::string& table,
                          const std::function<std::string(const std::string&)>& shift) {
    std::string names, values;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       ("SELECT name FROM pragma_table_xinfo('" + table +
                        "') WHERE hidden = 0 AND NOT (pk = 1 AND upper(type) = 'INTEGER')")
                           .c_str(),
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string c = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string v = shift(c);
        names += (names.empty() ? "" : ", ") + ("[" + c + "]");
        values += (values.empty() ? "" : ", ") + (v.empty() ? "[" + c + "]" : v);
    }
    sqlite3_finalize(st);
    return "(" + names + ") SELECT " + values;
}

// The same shop with two more years of history before its year: every bill
// line, bill and goods-received document of 2024 again in 2023 and in 2022
// (documents under new numbers), so a month's report reads the same month
// out of three times the lines.
std::string PreparedWithHistory(const std::string& oneYear) {
    const fs::path file =
        fs::path(oneYear).parent_path() / ("history3-" + fs::path(oneYear).filename().string());
    if (!fs::exists(file)) {
        std::fprintf(stderr, "building %s (once)\n", file.c_str());
        const std::string next = file.string() + ".new";
        fs::remove(next);
        fs::copy_file(oneYear, next);
        {
            sql::SqliteConnection db(Props(), next);
            db.Open();
            sqlite3* h = db.Handle();
            auto exec = [&](const std::string& text) {
                char* err = nullptr;
                if (sqlite3_exec(h, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
                    std::fprintf(stderr, "%s: %s\n", text.c_str(), err ? err : "");
                    std::exit(1);
                }
            };
            exec("BEGIN");
            for (int back = 1; back <= 2; ++back) {
                const std::string years = "'-" + std::to_string(back) + " year'";
                const std::string offset = std::to_string(back * 1000000);
                // The copy's value of a column: dates a year or two back,
                // document numbers past the year's.
                auto shifted = [&](const std::string& c) -> std::string {
                    for (const char* d : {"BillDate", "BillTime", "GrnDate", "PoDate", "EntryDate"})
                        if (c == d) return "datetime([" + c + "], " + years + ")";
                    if (c == "GrnNo" || c == "G") return "[" + c + "] + " + offset;
                    return "";
                };
                const std::string thisYear = " >= '2024-01-01 00:00:00'";
                exec("INSERT INTO BillDetail " + CopiedColumns(h, "BillDetail", shifted) +
                     " FROM BillDetail WHERE BillDate" + thisYear);
                exec("INSERT INTO BillMaster " + CopiedColumns(h, "BillMaster", shifted) +
                     " FROM BillMaster WHERE BillDate" + thisYear);
                exec("INSERT INTO Purchase " + CopiedColumns(h, "Purchase", shifted) +
                     " FROM Purchase WHERE GrnDate" + thisYear);
                exec("INSERT INTO PurchaseDetail " + CopiedColumns(h, "PurchaseDetail", shifted) +
                     " FROM PurchaseDetail WHERE GrnNo < 1000000");
            }
            exec("COMMIT");
            db.MakeSelfContained();
        }
        fs::rename(next, file);
    }
    return file.string();
}

// The named columns of a program's rows as the bare side writes them (numbers
// to a cent, a null empty), sorted.
std::vector<std::string> RecordsetRows(sql::Recordset rs, const std::vector<std::string>& columns) {
    std::vector<std::string> rows;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        std::string row;
        for (const std::string& c : columns) {
            const sql::Value& v = rs.Field(c);
            if (v.IsNumber()) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.2f", v.Number());
                row += buf;
            } else if (!v.IsNull()) {
                row += v.Text();
            }
            row += '|';
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// One month report: the program's whole run against the best plain queries
// for its rows on bare SQLite; each plain query is first checked to give the
// rows of the view query it stands for.
struct MonthReportCase {
    std::string what;
    std::function<void()> run;
    std::vector<std::string> plain;
    std::vector<std::pair<std::string, std::string>> sameRows;  // plain, view form
};

bool TimeMonthReport(bench::Bare& bare, const MonthReportCase& c, const std::string& history) {
    for (const auto& [plain, view] : c.sameRows)
        if (bench::SortedRowsAsText(bare.db, plain) != bench::SortedRowsAsText(bare.db, view)) {
            std::fprintf(stderr, "%s: the plain query gives other rows than the view: %s\n",
                         c.what.c_str(), plain.c_str());
            return false;
        }
    long long rows = 0;
    for (const std::string& q : c.plain) rows += bare.Read(q);
    const bench::Paired r = bench::Pair(bench::Rounds(5), c.run, [&] {
        for (const std::string& q : c.plain) bare.Read(q);
    });
    bench::PrintRow("department_report", c.what + " (March, " + history + ")", rows,
                    "best plain queries (month's lines by department key), bare SQLite, same file",
                    r);
    return true;
}

// Every month report over one shop file, against its plain queries.
int RunReports(const std::string& file, int years) {
    const std::string history =
        years == 1 ? "1 year of history" : std::to_string(years) + " years of history";
    sql::SqliteConnection db(Props(), file);
    db.Open();
    bench::Bare bare(file);
    sql::RuntimeOptions options;
    options.catalog = "Shop";
    sql::InstallSqlServerRuntime(bare.db, options);

    rules::reports::DepartmentBoxes b;
    b.from = QDate(2024, 3, 1);
    b.to = QDate(2024, 3, 31);
    b.allSuppliers = true;
    b.allDepartments = true;
    b.dashDepartments = false;

    const std::string from = "'2024-03-01 00:00:00'", to = "'2024-03-31 00:00:00'";
    // The best plain queries for the sheet's rows: each sums the month's lines
    // directly (the documents' lines of one type, the month's bill lines)
    // instead of grouping the per-document or per-day views first.
    std::vector<std::string> raw, viewForm;
    for (const char* types : {"1", "4", "5"}) {
        raw.push_back(
            std::string("SELECT Department.DepartmentName, ROUND(SUM(PurchaseDetail."
                        "DNetTotal), 0) AS TotalAmount FROM Purchase JOIN PurchaseDetail "
                        "ON PurchaseDetail.GrnNo = Purchase.GrnNo AND PurchaseDetail.types "
                        "= Purchase.Types JOIN ITEMS ON PurchaseDetail.BarCode = "
                        "ITEMS.BARCODE JOIN Department ON ITEMS.DepartmentID = "
                        "Department.DepartmentID WHERE Purchase.Types=") +
            types + " AND Purchase.GrnDate BETWEEN " + from + " AND " + to +
            " GROUP BY Department.DepartmentName ORDER BY Department.DepartmentName");
        viewForm.push_back(std::string("SELECT DepartmentName, ROUND(SUM(NetTotal), 0) AS "
                                       "TotalAmount FROM DepartmentPurChase WHERE Types=") +
                           types + " AND GrnDate BETWEEN " + from + " AND " + to +
                           " GROUP BY DepartmentName ORDER BY DepartmentName");
    }
    raw.push_back(
        "SELECT MonthClosing, Departmentid, DepartmentName, Amount FROM ClosingTable WHERE "
        "MonthClosing='022024' AND Departmentid IN (SELECT DepartmentID FROM Department WHERE "
        "DepartmentName NOT LIKE '%.') ORDER BY Departmentid");
    raw.push_back(
        "SELECT MonthClosing, Departmentid, DepartmentName, Amount FROM ClosingTable WHERE "
        "MonthClosing='032024' AND Departmentid IN (SELECT DepartmentID FROM Department WHERE "
        "DepartmentName NOT LIKE '%.')");
    // the month's bill lines by department key first, then by name
    raw.push_back(
        "SELECT Department.DepartmentName, SUM(k.Total) AS TotalAmount, SUM(k.Discount) AS "
        "Discount FROM (SELECT ITEMS.DepartmentID, SUM(BillDetail.gTotal) AS Total, "
        "SUM(BillDetail.Total - BillDetail.gTotal) AS Discount FROM BillDetail JOIN ITEMS ON "
        "BillDetail.BarCode = ITEMS.BARCODE WHERE BillDetail.Types IN (0, 1, 2, 3, 4, 6) AND "
        "BillDetail.BillDate BETWEEN " +
        from + " AND " + to +
        " GROUP BY ITEMS.DepartmentID) AS k JOIN Department ON k.DepartmentID = "
        "Department.DepartmentID WHERE NOT Department.DepartmentName='-' GROUP BY "
        "Department.DepartmentName ORDER BY Department.DepartmentName");
    viewForm.push_back(
        "SELECT DepartmentName, SUM(Total) AS TotalAmount, SUM(Discount) AS Discount FROM "
        "DepartmentView WHERE NOT DepartmentName='-' AND BillDate BETWEEN " +
        from + " AND " + to + " GROUP BY DepartmentName ORDER BY DepartmentName");
    // Each plain query gives the rows of the view query the sheet reads
    // (the sums rounded to a cent: the two add the same values in another
    // order).
    for (size_t q = 0; q < viewForm.size(); ++q) {
        const size_t plainAt = q < 3 ? q : raw.size() - 1;
        if (bench::RowsAsText(bare.db, raw[plainAt]) != bench::RowsAsText(bare.db, viewForm[q])) {
            std::fprintf(stderr, "the plain query gives other rows than the view: %s\n",
                         raw[plainAt].c_str());
            return 1;
        }
    }

    rules::reports::DepartmentFilters f;
    const rules::reports::DepartmentReport check = rules::reports::PurchaseSaleSheet(db, b, f);
    if (check.Refused() || check.rows.RecordCount() == 0) {
        std::fprintf(stderr, "the sheet has no rows: %s\n", check.refusal.c_str());
        return 1;
    }
    long long rawRows = 0;
    for (const std::string& q : raw) rawRows += bare.Read(q);
    if (rawRows == 0) {
        std::fprintf(stderr, "the raw queries read nothing\n");
        return 1;
    }

    const bench::Paired r = bench::Pair(
        bench::Rounds(5), [&] { rules::reports::PurchaseSaleSheet(db, b, f); },
        [&] {
            for (const std::string& q : raw) bare.Read(q);
        });
    bench::PrintRow("department_report",
                    "month purchase-versus-sale sheet (March, 12 departments, " +
                        std::to_string(kDocuments) + " documents a year, " + history + ")",
                    2000000LL * years,
                    "best plain queries (month's lines summed directly, by department key), "
                    "bare SQLite, same file",
                    r);

    // The other month reports over the bill lines.
    const std::string month = " BETWEEN " + from + " AND " + to;
    const std::string lines =
        " FROM BillDetail JOIN ITEMS ON BillDetail.BarCode = ITEMS.BARCODE JOIN Department ON "
        "ITEMS.DepartmentID = Department.DepartmentID WHERE BillDetail.TYPES IN (0, 1, 2, 3, 4, 6) "
        "AND BillDetail.BillDate" +
        month;
    const rules::day_closing::SaleReportBoxes saleBoxes{QDate(2024, 3, 1), QDate(2024, 3, 31),
                                                        false};
    core::Session session;
    {
        auto main = std::make_unique<sql::SqliteConnection>(Props(), file);
        main->Open();
        session.MainConnection = std::move(main);
    }
    // The best plain queries group the month's lines by the department key
    // first and join the few groups to Department after: grouping every line
    // by its department's name sorts the month's lines by a text.
    const std::string keyLines =
        " FROM BillDetail JOIN ITEMS ON BillDetail.BarCode = ITEMS.BARCODE WHERE BillDetail.TYPES "
        "IN (0, 1, 2, 3, 4, 6) AND BillDetail.BillDate" +
        month;
    const std::string perDepartmentAndType =
        "SELECT Department.DepartmentName, k.TYPES, SUM(k.Total), SUM(k.Discount) FROM (SELECT "
        "ITEMS.DepartmentID, BillDetail.TYPES, SUM(BillDetail.gTotal) AS Total, "
        "SUM(BillDetail.Total - BillDetail.gTotal) AS Discount" +
        keyLines +
        " GROUP BY ITEMS.DepartmentID, BillDetail.TYPES) AS k JOIN Department ON k.DepartmentID = "
        "Department.DepartmentID GROUP BY Department.DepartmentName, k.TYPES";
    const std::string dayWisePlain =
        "SELECT k.BillDate, k.TYPES, Department.DepartmentID, Department.DepartmentName, "
        "Department.Types AS dTypes, SUM(k.Total) AS Total, SUM(k.gTotal) AS gTotal, "
        "SUM(k.Discount) AS Discount, k.Profit FROM (SELECT BillDetail.BillDate, "
        "BillDetail.TYPES, ITEMS.DepartmentID, BillDetail.Profit, SUM(BillDetail.gTotal) AS "
        "Total, SUM(BillDetail.Total) AS gTotal, SUM(BillDetail.Total - BillDetail.gTotal) AS "
        "Discount" +
        keyLines +
        " GROUP BY BillDetail.BillDate, BillDetail.TYPES, ITEMS.DepartmentID, BillDetail.Profit) "
        "AS k JOIN Department ON k.DepartmentID = Department.DepartmentID GROUP BY k.BillDate, "
        "k.TYPES, Department.DepartmentID, Department.DepartmentName, Department.Types, k.Profit "
        "ORDER BY k.BillDate, dTypes, Total DESC, Department.DepartmentName";
    // The program's own rows against the same figures read from the
    // department view, both through the layer, each value as the bare
    // side's text, sorted: the per-department sheet's figures, and the
    // cross's rows.
    const rules::day_closing::SaleSheet byDepartment = rules::day_closing::BuildSaleSheet(
        core::MainConnectionOf(session), rules::day_closing::SaleSheetKind::ByDepartment,
        saleBoxes);
    const std::vector<std::string> sheetColumns = {"DepartmentName", "CashSale",   "CreditSale",
                                                   "CrBiills",       "ReturnSale", "TNetSale"};
    const std::vector<std::string> sheetFromView = RecordsetRows(
        db.Execute(
            "SELECT Department.DepartmentName AS DepartmentName, COALESCE(SUM(CASE WHEN v.TYPES "
            "IN (1, 6) THEN v.Total END), 0) AS CashSale, COALESCE(SUM(CASE WHEN v.TYPES = 2 THEN "
            "v.Total END), 0) AS CreditSale, COALESCE(SUM(CASE WHEN v.TYPES = 3 THEN v.Total "
            "END), 0) AS CrBiills, COALESCE(SUM(CASE WHEN v.TYPES IN (0, 4) THEN v.Total END), 0) "
            "AS ReturnSale, COALESCE(SUM(v.Total), 0) AS TNetSale FROM Department LEFT JOIN "
            "DepartmentView v ON v.DepartmentID = Department.DepartmentID AND v.BillDate" +
            month +
            " WHERE Department.BranchID = 1 AND NOT Department.DepartmentName = '-' GROUP BY "
            "Department.DepartmentID, Department.DepartmentName"),
        sheetColumns);
    if (RecordsetRows(byDepartment.rows, sheetColumns) != sheetFromView) {
        std::fprintf(stderr, "the department sale sheet gives other figures than the view\n");
        return 1;
    }
    const std::vector<std::string> crossColumns = {"BillDate",       "TYPES",    "DepartmentID",
                                                   "DepartmentName", "dTypes",   "Total",
                                                   "gTotal",         "Discount", "Profit"};
    const rules::day_closing::DayWiseSaleCross cross =
        rules::day_closing::BuildDayWiseSaleCross(db, saleBoxes);
    if (RecordsetRows(cross.rows, crossColumns) !=
        RecordsetRows(db.Execute("SELECT * FROM DepartmentView WHERE BillDate" + month),
                      crossColumns)) {
        std::fprintf(stderr, "the day-wise sale cross gives other rows than the view\n");
        return 1;
    }
    const std::vector<MonthReportCase> cases = {
        {"department sale sheet",
         [&] {
             rules::day_closing::BuildSaleSheet(core::MainConnectionOf(session),
                                                rules::day_closing::SaleSheetKind::Sale, saleBoxes);
         },
         {"SELECT * FROM Department WHERE BranchID = 1 AND NOT DepartmentName = '-'",
          perDepartmentAndType, "SELECT MAX(BillDetail.BillDate)" + lines,
          "SELECT COUNT(BillNo), TYPES FROM BillMaster WHERE TYPES IN (1,2,3,0,4,6) AND "
          "BillDate" +
              month + " GROUP BY TYPES"},
         {{perDepartmentAndType,
           "SELECT DepartmentName, TYPES, SUM(Total), SUM(Discount) FROM DepartmentView WHERE "
           "BillDate" +
               month + " GROUP BY DepartmentName, TYPES"}}},
        {"day-wise sale cross",
         [&] { rules::day_closing::BuildDayWiseSaleCross(db, saleBoxes); },
         {dayWisePlain},
         {{dayWisePlain, "SELECT * FROM DepartmentView WHERE BillDate" + month}}},
    };
    bool same = true;
    for (const MonthReportCase& c : cases) same = TimeMonthReport(bare, c, history) && same;
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<std::string> paths = bench::ShopScalePaths(argv[0]);
    if (paths.empty()) return 1;
    const std::string oneYear = Prepared(paths[0]);
    bench::PrintHeader();
    int failed = RunReports(oneYear, 1);
    failed |= RunReports(PreparedWithHistory(oneYear), 3);
    return failed;
}
