// The views over the bill lines and the stock documents group their dates by
// the stored text, so that a month's condition reaches the date index before
// any grouping. Their rows, and the rows of the month reports read through
// them, must be those the views gave when they grouped through the date
// collation: the same shop is read both ways.
#include <sqlite3.h>

#include <algorithm>
#include <map>

#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/DepartmentShop.h"
#include "fixtures/Rows.h"
#include "rules/DailySaleReports.h"
#include "rules/DepartmentReports.h"

namespace {

using rules::reports::DepartmentBoxes;

// Every field of every record, "|"-joined, in the order they come.
std::vector<std::string> AllFields(const sql::Recordset& rows) {
    return fixtures::RecordTexts(rows);
}

std::vector<std::string> RawRows(sqlite3* db, const std::string& sql, int column = -1) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << "\n" << sql;
        return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string line;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            if (column >= 0 && i != column) continue;
            if (!line.empty()) line += "|";
            const unsigned char* t = sqlite3_column_text(st, i);
            line += t ? reinterpret_cast<const char*>(t) : "NULL";
        }
        out.push_back(line);
    }
    sqlite3_finalize(st);
    return out;
}

class MonthViews : public rulestest::DepartmentShop {
  protected:
    void SetUp() override {
        DepartmentShop::SetUp();
        Dept(1, "Grocery", 1, "Food-");
        Dept(2, "Dairy", 1, "Food-");
        Dept(3, "Kid's Toys", 2, "Home-");
        // Stock documents of every kind, on days of 12 or less that differ
        // from the month, and one before and one after the month.
        Grn(1, 1, QDate(2011, 3, 2), 1, 400);
        Grn(2, 1, QDate(2011, 3, 2), 1, 600);
        Grn(3, 1, QDate(2011, 3, 7), 2, 500);
        Grn(4, 4, QDate(2011, 3, 1), 1, 200);
        Grn(5, 5, QDate(2011, 3, 10), 2, -50);
        Grn(6, 1, QDate(2011, 2, 12), 3, 999);
        Grn(7, 1, QDate(2011, 4, 3), 3, 77);
        // Bill lines of every type; two lines of equal profit in one
        // department, day and type (the view keeps them as one row of that
        // profit), and lines outside the month on both sides.
        const int types[] = {0, 1, 2, 3, 4, 5, 6};
        int n = 0;
        for (int t : types)
            for (int day : {1, 5, 7, 11}) {
                ++n;
                Sale(QDate(2011, 3, day), 1 + n % 3, 1 + n % 4, 10 + n, 8, t);
            }
        Sale(QDate(2011, 3, 8), 2, 2, 50, 40);
        Sale(QDate(2011, 3, 8), 2, 2, 50, 40);
        Sale(QDate(2011, 3, 8), 2, 1, 70, 50);  // the same profit from another line
        Sale(QDate(2011, 2, 12), 1, 1, 99, 1);
        Sale(QDate(2011, 4, 2), 1, 1, 98, 1);
        Closing("022011", 1, "Grocery", 250);
        Closing("032011", 1, "Grocery", 300);
    }

    sqlite3* Handle() { return db->Handle(); }

    // The views that group a date column by its bytes, with their texts.
    std::map<std::string, std::string> BinaryGroupedViews() {
        std::map<std::string, std::string> views;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(Handle(),
                           "SELECT name, sql FROM sqlite_master WHERE type = 'view' AND sql LIKE "
                           "'%COLLATE BINARY%'",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            views[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
        return views;
    }

    // Re-creates those views grouping through the date collation again.
    void GroupThroughTheDateCollation(const std::map<std::string, std::string>& views) {
        for (const auto& [name, text] : views) {
            std::string old = text;
            for (std::size_t at; (at = old.find(" COLLATE BINARY")) != std::string::npos;)
                old.erase(at, 15);
            fixtures::Raw(*db, "DROP VIEW \"" + name + "\"");
            fixtures::Raw(*db, old);
        }
    }

    std::vector<std::string> Plan(const std::string& sql) {
        return RawRows(Handle(), "EXPLAIN QUERY PLAN " + sql, 3);
    }

    DepartmentBoxes Boxes() const {
        DepartmentBoxes b;
        b.from = rulestest::kFrom;
        b.to = rulestest::kTo;
        b.allSuppliers = true;
        b.allDepartments = true;
        b.dashDepartments = false;
        return b;
    }

    // The month reports over this shop, each as its rows.
    std::map<std::string, std::vector<std::string>> Reports() {
        std::map<std::string, std::vector<std::string>> out;
        rules::reports::DepartmentFilters f;
        const auto sheet = rules::reports::PurchaseSaleSheet(*db, Boxes(), f);
        EXPECT_FALSE(sheet.Refused()) << sheet.refusal;
        out["purchase-sale sheet"] = AllFields(sheet.rows);
        const auto profit = rules::reports::ProfitSheet(*db, Boxes(), f);
        EXPECT_FALSE(profit.Refused()) << profit.refusal;
        out["profit sheet"] = AllFields(profit.rows);
        rules::day_closing::SaleReportBoxes days;
        days.from = rulestest::kFrom;
        days.to = rulestest::kTo;
        const auto cross = rules::day_closing::BuildDayWiseSaleCross(*db, days);
        EXPECT_FALSE(cross.Refused()) << cross.refusal;
        out["day-wise sale cross"] = AllFields(cross.rows);
        const char* const queries[] = {
            "select * from DepartmentView where BillDate between '03/01/2011' and '03/10/2011' "
            "order by BillDate, TYPES, DepartmentID, Profit",
            "select DepartmentName, sum(Total), sum(Discount) from DepartmentView where "
            "BillDate between '03/01/2011' and '03/10/2011' group by DepartmentName order by 1",
            "select * from DepartmentView2 where BillDate >= '03/05/2011' and BillDate < "
            "'03/11/2011' order by BillDate, Types, DepartmentID",
            "select * from DepartmentPurChase where GrnDate between '03/01/2011' and "
            "'03/10/2011' order by GrnNo, DepartmentID",
        };
        for (const char* q : queries) out[q] = Rows(q);
        return out;
    }
};

TEST_F(MonthViews, TheViewsAndMonthReportsGiveTheRowsOfTheDateCollation) {
    const auto views = BinaryGroupedViews();
    for (const char* name : {"DepartmentView", "DepartmentView2", "DepartmentPurChase"})
        EXPECT_EQ(views.count(name), 1u) << name << " does not group its date by the text";

    std::map<std::string, std::vector<std::string>> whole;
    for (const auto& [name, text] : views) {
        std::vector<std::string> rows = RawRows(Handle(), "SELECT * FROM \"" + name + "\"");
        std::sort(rows.begin(), rows.end());
        whole[name] = rows;
    }
    const auto reports = Reports();
    for (const auto& [what, rows] : reports) EXPECT_FALSE(rows.empty()) << what;
    // three lines of one department, day and type with equal profits are
    // one view row, as the view has always grouped them
    EXPECT_EQ(Rows("select Total, Profit from DepartmentView where BillDate = '03/08/2011'"),
              std::vector<std::string>{"270|20"});

    GroupThroughTheDateCollation(views);
    ASSERT_TRUE(BinaryGroupedViews().empty());
    for (const auto& [name, rows] : whole) {
        std::vector<std::string> before = RawRows(Handle(), "SELECT * FROM \"" + name + "\"");
        std::sort(before.begin(), before.end());
        EXPECT_EQ(rows, before) << name;
    }
    const auto before = Reports();
    for (const auto& [what, rows] : reports) EXPECT_EQ(rows, before.at(what)) << what;
}

TEST_F(MonthViews, AMonthOnDepartmentViewReachesTheLinesThroughTheDateIndex) {
    const std::string month =
        "SELECT DepartmentName, SUM(Total) FROM DepartmentView WHERE BillDate BETWEEN "
        "'2011-03-01 00:00:00' AND '2011-03-10 00:00:00' GROUP BY DepartmentName";
    std::string plan;
    for (const std::string& step : Plan(month)) plan += step + ";";
    EXPECT_NE(plan.find("SEARCH BillDetail USING INDEX IX_BillDetail_Date (BillDate>? AND "
                        "BillDate<?)"),
              std::string::npos)
        << plan;
    EXPECT_EQ(plan.find("SCAN BillDetail"), std::string::npos) << plan;

    // the same through DepartmentView2, with the bounds as the reports write them
    std::string plan2;
    for (const std::string& step :
         Plan("SELECT * FROM DepartmentView2 WHERE BillDate >= '2011-03-01 00:00:00' AND "
              "BillDate < '2011-03-11 00:00:00'"))
        plan2 += step + ";";
    EXPECT_NE(plan2.find("USING INDEX IX_BillDetail_Date (BillDate>? AND BillDate<?)"),
              std::string::npos)
        << plan2;
}

}  // namespace
