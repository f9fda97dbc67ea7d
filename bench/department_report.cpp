// The month's department purchase-versus-sale sheet over the shop of
// bench_shop_scale (300,000 items, 2,000,000 bill lines over a year), with
// twelve departments in four groups, a year of goods-received documents
// (opening and closing documents among them) and the month closing values.
// Measured in alternating rounds against its raw queries on the same file:
// bare SQLite (the layer's runtime installed, nothing else) stepping the
// sheet's reading queries in SQLite's own form: the purchases, opening and
// closing documents per department, the two month closing values and the
// month's sale per department. The sheet does all of that through the layer
// and besides empties, fills, renames and reads its two work tables in one
// transaction.
//
// The shop is found and built by bench_shop_scale (--paths, --build) beside
// this program; the sheet's rows go into a copy of it kept in the same cache
// folder.
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "bench/PlainShop.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/startup/Main.h"
#include "rules/DepartmentReports.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kGenerator = "department_report v1";
constexpr int kDepartments = 12;   // the shop_scale items' departments, 1 to 12
constexpr int kDocuments = 24000;  // goods-received documents over the year

sql::ConnectionProperties Props() {
    sql::ConnectionProperties p;
    p.InitialCatalog = "Shop";
    return p;
}

std::vector<std::string> ShopScale(const std::string& self, const char* mode) {
    const std::string program = (fs::path(self).parent_path() / "bench_shop_scale").string();
    std::vector<std::string> lines;
    if (FILE* p = popen(("'" + program + "' " + mode).c_str(), "r")) {
        char buf[1024];
        while (std::fgets(buf, sizeof buf, p)) {
            std::string l(buf);
            while (!l.empty() && l.back() == '\n') l.pop_back();
            lines.push_back(l);
        }
        if (pclose(p) != 0) lines.clear();
    }
    return lines;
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
    for (int month = 1; month <= 12; ++month)
        for (int d = 1; d <= kDepartments; ++d)
            db.Execute(
                "INSERT INTO ClosingTable (MonthClosing, Departmentid, DepartmentName, Amount) "
                "VALUES (?, ?, ?, ?)",
                {QDate(2024, month, 1).toString("MMyyyy").toStdString(), d,
                 "Department " + std::to_string(d), 5000.0 + d * 10 + month});
    t.Commit();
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

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ShopScale(argv[0], "--build");
    const std::vector<std::string> paths = ShopScale(argv[0], "--paths");
    if (paths.empty() || !fs::exists(paths[0])) {
        std::fprintf(stderr, "bench_shop_scale did not give its shop\n");
        return 1;
    }
    const std::string file = Prepared(paths[0]);

    sql::SqliteConnection db(Props(), file);
    db.Open();
    bench::Bare bare(file);
    sql::RuntimeOptions options;
    options.catalog = "Shop";
    sql::InstallSqlServerRuntime(bare.db, options);

    reports::DepartmentBoxes b;
    b.from = QDate(2024, 3, 1);
    b.to = QDate(2024, 3, 31);
    b.allSuppliers = true;
    b.allDepartments = true;
    b.dashDepartments = false;

    const std::string from = "'2024-03-01 00:00:00'", to = "'2024-03-31 00:00:00'";
    std::vector<std::string> raw;
    for (const char* types : {"1", "4", "5"})
        raw.push_back(std::string("SELECT DepartmentName, ROUND(SUM(NetTotal), 0) AS TotalAmount "
                                  "FROM DepartmentPurChase WHERE Types=") +
                      types + " AND GrnDate BETWEEN " + from + " AND " + to +
                      " GROUP BY DepartmentName");
    raw.push_back(
        "SELECT MonthClosing, Departmentid, DepartmentName, Amount FROM ClosingTable WHERE "
        "MonthClosing='022024' AND Departmentid IN (SELECT DepartmentID FROM Department WHERE "
        "DepartmentName NOT LIKE '%.') ORDER BY Departmentid");
    raw.push_back(
        "SELECT MonthClosing, Departmentid, DepartmentName, Amount FROM ClosingTable WHERE "
        "MonthClosing='032024' AND Departmentid IN (SELECT DepartmentID FROM Department WHERE "
        "DepartmentName NOT LIKE '%.')");
    raw.push_back(
        "SELECT DepartmentName, SUM(Total) AS TotalAmount, SUM(Discount) AS Discount FROM "
        "DepartmentView WHERE NOT DepartmentName='-' AND BillDate BETWEEN " +
        from + " AND " + to + " GROUP BY DepartmentName ORDER BY DepartmentName");

    reports::DepartmentFilters f;
    const reports::DepartmentReport check = reports::PurchaseSaleSheet(db, b, f);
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

    bench::PrintHeader();
    const bench::Paired r = bench::Pair(
        bench::Rounds(5), [&] { reports::PurchaseSaleSheet(db, b, f); },
        [&] {
            for (const std::string& q : raw) bare.Read(q);
        });
    bench::PrintRow("department_report",
                    "month purchase-versus-sale sheet (March, 12 departments, " +
                        std::to_string(kDocuments) + " documents)",
                    2000000, "its raw queries, bare SQLite, same file", r);
    return 0;
}
