// The department purchase-versus-sale sheet as it prints: every column, and
// the short form without the stock, cost and profit columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/report/Render.h"
#include "core/report/Reports.h"
#include "reports/DepartmentDesigns.h"
#include "rules/DepartmentReports.h"

namespace {

using Lines = std::vector<std::string>;

// Sheet's fields print under other headings, as the expected lines show: CashSale as Purchase,
// CreditSale as Opening, ReturnSale as Closing, TNetSale as Goods Cost, CrBiills as Sale, NetSale
// as Profit and PerDay as Margin %. Discount never prints.
sql::Recordset Sheet() {
    sql::Recordset rs({"DepartmentName", "CashSale", "CreditSale", "CrBiills", "ReturnSale",
                       "NetSale", "PerDay", "TNetSale", "Discount", "Types"});
    // Types splits the rows into groups. Each group here holds one row and is closed by its own
    // "Total 1" or "Total 2" line, and Margin % is never totalled.
    rs.AddRow({"Food-", 1500.0, 350.0, 1760.0, -350.0, 260.0, 17.33, 1500.0, 0.0, 1});
    // Play sold nothing, so its profit is minus its cost of 300 and its margin is -100. The grand
    // total profit is 260 + (-300) = -40.
    rs.AddRow({"Play", 300.0, 0.0, 0.0, 0.0, -300.0, -100.0, 300.0, 0.0, 2});
    return rs;
}

TEST(DepartmentSheet, PrintsEveryColumnWithTotalsPerPosition) {
    report::Reports reports;
    reports::DeclareDepartmentDesigns(reports);
    auto d = reports.New(rules::reports::kDepartmentSheetDesign);
    d->SetText("Title", rules::reports::kPurchaseSaleTitle);
    d->SetText("DateRange", "From: Tuesday/01/March/2011 To: Thursday/10/March/2011");
    d->SetDataSource(Sheet());
    // The second heading line qualifies the words below it, so "Stock" stands over Opening and
    // Closing, and "Gross" over Profit.
    const Lines expected = {
        "Department Wise Purchase - Sale Report 1",
        "From: Tuesday/01/March/2011 To: Thursday/10/March/2011",
        "Opening is last month's closing stock; closing stock counts negative.",
        " |  | Stock | Stock | Goods |  | Gross",
        "Department | Purchase | Opening | Closing | Cost | Sale | Profit | Margin %",
        "Food- | 1,500.00 | 350.00 | -350.00 | 1,500.00 | 1,760.00 | 260.00 | 17.33",
        "Total 1 | 1,500.00 | 350.00 | -350.00 | 1,500.00 | 1,760.00 | 260.00",
        "Play | 300.00 | 0.00 | 0.00 | 300.00 | 0.00 | -300.00 | -100.00",
        "Total 2 | 300.00 | 0.00 | 0.00 | 300.00 | 0.00 | -300.00",
        "Grand Total | 1,800.00 | 350.00 | -350.00 | 1,800.00 | 1,760.00 | -40.00",
    };
    EXPECT_EQ(report::RenderLines(*d), expected);
}

TEST(DepartmentSheet, TheShortFormHidesTheStockCostAndProfit) {
    report::Reports reports;
    reports::DeclareDepartmentDesigns(reports);
    auto d = reports.New(rules::reports::kDepartmentSheetDesign);
    d->SetText("Title", rules::reports::kProfitTitle);
    // Suppressing each object ShortFormObjects names drops Opening, Closing, Goods Cost and
    // Profit, both from the rows and from the totals. It also drops the upper heading line and the
    // stock note. DateRange is never set here, and no date line prints.
    for (const std::string& object : rules::reports::ShortFormObjects()) d->Suppress(object);
    d->SetDataSource(Sheet());
    const Lines expected = {
        "Department Wise Purchase - Sale Report", "Department | Purchase | Sale | Margin %",
        "Food- | 1,500.00 | 1,760.00 | 17.33",    "Total 1 | 1,500.00 | 1,760.00",
        "Play | 300.00 | 0.00 | -100.00",         "Total 2 | 300.00 | 0.00",
        "Grand Total | 1,800.00 | 1,760.00",
    };
    EXPECT_EQ(report::RenderLines(*d), expected);
}

}  // namespace
