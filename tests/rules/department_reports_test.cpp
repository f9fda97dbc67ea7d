// The department analysis of the purchase report window, called directly:
// the purchase-versus-sale sheet with the margins it writes back, the profit
// sheet, the margin report, and the percentage what-if.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/DepartmentShop.h"
#include "fixtures/WorkerGate.h"
#include "rules/DepartmentReports.h"

namespace {

using rules::reports::DepartmentBoxes;
using rules::reports::DepartmentFilters;
using rules::reports::DepartmentReport;

// The rows of a report as text: the named fields joined by "|".
std::vector<std::string> Lines(const sql::Recordset& rows, const std::vector<std::string>& fields) {
    std::vector<std::string> out;
    sql::Recordset rs = rows;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        std::string line;
        for (const std::string& f : fields) {
            if (&f != &fields.front()) line += "|";
            if (rs.IsNull(f))
                line += "NULL";
            else
                line += f == "DepartmentName" ? rs.Text(f) : sql::FormatNumber(rs.Number(f));
        }
        out.push_back(line);
    }
    return out;
}

const std::vector<std::string> kSheet = {"DepartmentName", "Types",      "CashSale",
                                         "CreditSale",     "ReturnSale", "TNetSale",
                                         "CrBiills",       "NetSale",    "PerDay"};

TEST(MonthKeys, TheOpeningIsTheClosingOfTheMonthBeforeThePeriod) {
    struct Case {
        QDate from;
        const char* key;
    };
    const Case cases[] = {
        {QDate(2010, 3, 1), "022010"},  {QDate(2010, 10, 1), "092010"},
        {QDate(2010, 11, 1), "102010"}, {QDate(2011, 1, 1), "122010"},
        {QDate(2010, 3, 5), "032010"},  {QDate(2012, 3, 1), "022012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString().toStdString());
        EXPECT_EQ(rules::reports::OpeningMonthKey(c.from), c.key);
    }
    EXPECT_EQ(rules::reports::MonthKey(QDate(2011, 1, 10)), "012011");
}

TEST(MarginRounding, TwoDecimalsHalvesToEvenAndNoDivisionByANonPositiveCost) {
    struct Case {
        double sale, cost, margin;
    };
    const Case cases[] = {
        {1100, 950, 15.79},  // 15.789...
        {660, 550, 20},      {300 - 300, 300, -100},
        {400.5, 400, 0.12},  // 0.125: 2 is even
        {401.5, 400, 0.38},  // 0.375: 7 is odd
        {1760, 1500, 17.33}, {50, 0, 0},
        {50, -50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sale) + " on " + std::to_string(c.cost));
        EXPECT_DOUBLE_EQ(rules::reports::MarginPercent(c.sale, c.cost), c.margin);
    }
}

TEST(Calculate, TheCostBehindASaleAndItsProfit) {
    struct Case {
        const char* what;
        double sale, margin;
        std::optional<double> cost;
        double profit;
    };
    const Case cases[] = {
        {"115 at 15", 115, 15, 100, 15},
        {"100 at 0", 100, 0, 100, 0},
        {"1 at 0", 1, 0, 2, -1},
        {"empty boxes", 0, 0, 2, -2},
        {"-100 never reaches a sale", 50, -100, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rules::reports::CostAndProfit r = rules::reports::CalculateCost(c.sale, c.margin);
        EXPECT_EQ(r.cost, c.cost);
        if (c.cost) {
            EXPECT_DOUBLE_EQ(r.profit, c.profit);
        }
    }
    EXPECT_DOUBLE_EQ(rules::reports::Raised(1800, 10), 1980);
    EXPECT_DOUBLE_EQ(rules::reports::Raised(1800, 0), 1800);
    EXPECT_DOUBLE_EQ(rules::reports::Raised(1980, 10), 2178);
}

class DepartmentReports : public rulestest::DepartmentShop {
  protected:
    void SetUp() override {
        DepartmentShop::SetUp();
        // Two departments of the group "Food-" at position 1, a toy
        // department (a quote in its name) with purchases only, one without
        // a group with only a month closing value, one with nothing.
        Dept(1, "Grocery", 1, "Food-", 10);
        Dept(2, "Dairy", 1, "Food-", 20);
        Dept(3, "Kid's Toys", 2, "Play", 12);
        Dept(4, "Tools", 2, "", 5);
        Dept(5, "Empty", 3, "Other-", 7);
        using rulestest::kFrom;
        Grn(1, 1, QDate(2011, 3, 2), 1, 600.4);
        Grn(2, 1, QDate(2011, 3, 4), 1, 400);  // 1000.4: the database rounds to 1000
        Grn(3, 1, QDate(2011, 3, 3), 2, 500, 7);
        Grn(4, 1, QDate(2011, 3, 5), 3, 300);
        Grn(5, 4, QDate(2011, 3, 1), 1, 200);  // opening documents
        Grn(6, 4, QDate(2011, 3, 1), 2, 100);
        Grn(7, 5, QDate(2011, 3, 10), 2, -50);    // closing documents
        Grn(8, 1, QDate(2011, 2, 25), 1, 999);    // before the period
        Grn(9, 1, QDate(2011, 3, 20), 2, 77);     // after today
        Sale(QDate(2011, 3, 6), 1, 11, 100, 80);  // 1100, profit 220
        Sale(QDate(2011, 3, 7), 2, 6, 110, 100);  // 660, profit 60
        Sale(QDate(2011, 2, 27), 2, 1, 999, 1);   // before the period
        Closing("022011", 1, "Grocery", 250);     // the opening of March
        Closing("032011", 1, "Grocery", 300);     // the closing of March
        Closing("032011", 2, "Dairy", 40);        // Dairy has closing documents
        Closing("032011", 4, "Tools", 50);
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

    std::vector<std::string> Table() {
        return Rows(
            "select DepartmentName, Types, CashSale, CreditSale, ReturnSale, TNetSale, CrBiills, "
            "NetSale, PerDay from DepartmentNetPurchaseSale order by DepartmentID");
    }

    // The departments the percentage report lists with the filters the last
    // run left, from a work table that also holds rows of departments that
    // run did not list (a wider run of another station): only the department
    // list left in the filters narrows them.
    std::vector<std::string> LeftForThePercentageReport() {
        Exec("delete from DepartmentNetPurchaseSale where DepartmentID in (3, 6)");
        Exec(
            "insert into DepartmentNetPurchaseSale values (6, N'مخبز', 40, 0, 0, 50, 25, 40, 3, "
            "0)");
        Exec(
            "insert into DepartmentNetPurchaseSale values (3, N'Kid''s Toys', 300, 0, 0, 0, 0, 0, "
            "2, 0)");
        const DepartmentReport r = rules::reports::PercentageReport(*db, Boxes(), filters, 0, 0);
        std::vector<std::string> ids;
        sql::Recordset rs = r.rows;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) ids.push_back(rs.Text("DepartmentID"));
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    }

    DepartmentFilters filters;
};

TEST_F(DepartmentReports, PurchaseSaleSheetGroupsDepartmentsAndWritesTheirMargins) {
    // An earlier report of the window listed Dairy only; this sheet lists
    // every department and must not keep that list for the next report.
    DepartmentBoxes dairy = Boxes();
    dairy.allDepartments = false;
    dairy.departments = "2";
    ASSERT_FALSE(rules::reports::ProfitSheet(*db, dairy, filters).Refused());
    const DepartmentReport r = rules::reports::PurchaseSaleSheet(*db, Boxes(), filters);
    ASSERT_FALSE(r.Refused()) << r.refusal;
    // Grocery: 1000 bought, opening 250 from February's closing (not its 200
    // of documents), closing -300 from March's; Dairy: opening and closing
    // documents (its closing value is not taken); the toys: purchases only,
    // -100; Tools: a closing value only, a cost of -50, margin 0.
    EXPECT_EQ(Table(), (std::vector<std::string>{
                           "Food-|1|1000|250|-300|950|1100|150|15.79",
                           "Food-|1|500|100|-50|550|660|110|20",
                           "Play|2|300|0|0|300|0|-300|-100",
                           "|2|0|0|-50|-50|0|50|0",
                       }));
    // One line per group name and position; a line's margin is that of its
    // summed sale on its summed cost: 260 on 1500, not 15.79 + 20.
    EXPECT_EQ(Lines(r.rows, kSheet), (std::vector<std::string>{
                                         "Food-|1|1500|350|-350|1500|1760|260|17.33",
                                         "|2|0|0|-50|-50|0|50|0",
                                         "Play|2|300|0|0|300|0|-300|-100",
                                     }));
    // The plain table keeps every department under its own name.
    EXPECT_EQ(Rows("select DepartmentName, Purchase, Opening, Sales, Closing, TPurchase, Percents, "
                   "Types from DeptPurchaseSale order by DepartmentID"),
              (std::vector<std::string>{
                  "Grocery|1000|250|1100|-300|950|15.79|1",
                  "Dairy|500|100|660|-50|550|20|1",
                  "Kid's Toys|300|0|0|0|300|-100|2",
                  "Tools|0|0|0|-50|-50|0|2",
                  "Empty|0|0|0|0|0|0|3",
              }));
    EXPECT_EQ(r.run.design, "DepartmentNetPurchaseRpt");
    EXPECT_TRUE(r.run.hidden.empty());
    ASSERT_EQ(r.run.texts.size(), 3u);
    EXPECT_EQ(r.run.texts[0].second, "Department Wise Purchase - Sale Report 1");
    EXPECT_EQ(r.run.texts[1].second, "From: Tuesday/01/March/2011 To: Thursday/10/March/2011");
    // Only Grocery's opening is February's closing; Dairy's is its documents.
    // The note names the line the paper prints (the group "Food-") and, as
    // the line's departments differ, the department it is true of.
    EXPECT_EQ(r.run.texts[2], (std::pair<std::string, std::string>{
                                  "StockHeading",
                                  "Opening is last month's closing stock for Food- (its "
                                  "department Grocery), the period's opening stock documents "
                                  "for the others; closing stock counts negative."}));
    // The margins are written only when the window says the sheet is shown.
    EXPECT_EQ(Scalar("select Margin from Department where DepartmentID=1"), "10");
    rules::reports::WriteBackMargins(*db, r.margins);
    EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by DepartmentID"),
              (std::vector<std::string>{"1|15.79", "2|20", "3|12", "4|5", "5|7"}));
    // What the run leaves for the next report: no department list, so the
    // percentage report lists every row of its table.
    EXPECT_EQ(LeftForThePercentageReport(), (std::vector<std::string>{"1", "2", "3", "4", "6"}));
}

// The sheet says its opening is last month's closing stock only where it
// is: for every department listed, for none, or naming the ones it is for.
TEST_F(DepartmentReports, TheOpeningNoteIsTrueOfTheDepartmentsListed) {
    auto note = [&]() -> std::string {
        const DepartmentReport r = rules::reports::PurchaseSaleSheet(*db, Boxes(), filters);
        EXPECT_FALSE(r.Refused()) << r.refusal;
        for (const auto& [object, text] : r.run.texts)
            if (object == "StockHeading") return text;
        return "(the design's own)";
    };
    // Every listed department's opening from February's closing.
    Closing("022011", 2, "Dairy", 90);
    Closing("022011", 3, "Kid's Toys", 0);
    Closing("022011", 4, "Tools", 10);
    EXPECT_EQ(note(), "(the design's own)");
    // Both departments of the group "Food-" from February's closing: the
    // note names the line alone.
    Exec("delete from ClosingTable where MonthClosing='022011' and DepartmentID <> 2");
    Closing("022011", 1, "Grocery", 250);
    EXPECT_EQ(note(),
              "Opening is last month's closing stock for Food-, the period's opening stock "
              "documents for the others; closing stock counts negative.");
    // None: the opening documents only.
    Exec("delete from ClosingTable where MonthClosing='022011'");
    EXPECT_EQ(note(),
              "Opening is the period's opening stock documents; closing stock counts negative.");
}

// The untitled tick with no department whose name starts with "-": no sheet
// of zeros, but what the tick does and how to list every department; a
// "-" department of its own makes the tick list it.
TEST_F(DepartmentReports, TheDashTickWithoutADashDepartmentSaysWhatToUntick) {
    DepartmentBoxes b = Boxes();
    b.dashDepartments = true;
    const DepartmentReport none = rules::reports::PurchaseSaleSheet(*db, b, filters);
    EXPECT_EQ(none.refusal, rules::reports::kNoDashDepartment);
    EXPECT_EQ(none.rows.RecordCount(), 0);
    Exec("update Department set DepartmentName='-Misc' where DepartmentID=5");
    const DepartmentReport dash = rules::reports::PurchaseSaleSheet(*db, b, filters);
    EXPECT_FALSE(dash.Refused()) << dash.refusal;
    // "-Misc" had nothing in March: the sheet would have no line, and says so
    EXPECT_EQ(dash.rows.RecordCount(), 0);
    EXPECT_EQ(dash.run.empty,
              "No department whose name starts with \"-\" had goods received, opening or "
              "closing stock or sales from 01/03/2011 to 10/03/2011: the department wise "
              "purchase and sale report has no line.");
}

TEST_F(DepartmentReports, AllDatesDeleteBillShortFormAndLists) {
    DepartmentBoxes b = Boxes();
    b.allDates = true;  // everything up to today, no date range printed
    b.allItems = false;
    DepartmentReport r = rules::reports::PurchaseSaleSheet(*db, b, filters);
    ASSERT_FALSE(r.Refused());
    EXPECT_EQ(Rows("select DepartmentName, Purchase, Sales from DeptPurchaseSale where "
                   "DepartmentID<3 order by DepartmentID"),
              (std::vector<std::string>{"Grocery|1999|1100", "Dairy|500|1659"}));
    // No date range printed.
    for (const auto& [object, text] : r.run.texts) EXPECT_NE(object, "DateRange") << text;
    EXPECT_EQ(r.run.hidden, rules::reports::ShortFormObjects());

    // "Delete Bill": only documents dated after today; the sales keep the period.
    b = Boxes();
    b.afterToday = true;
    r = rules::reports::PurchaseSaleSheet(*db, b, filters);
    EXPECT_EQ(Rows("select DepartmentName, Purchase, Opening, Sales from DeptPurchaseSale where "
                   "DepartmentID<3 order by DepartmentID"),
              (std::vector<std::string>{"Grocery|0|250|1100", "Dairy|77|0|660"}));

    // The sheet takes the goods-received range as it stands: a To date past
    // today (03/12) also takes Dairy's note of 03/20.
    b = Boxes();
    b.to = QDate(2011, 3, 25);
    r = rules::reports::PurchaseSaleSheet(*db, b, filters);
    ASSERT_FALSE(r.Refused()) << r.refusal;
    EXPECT_EQ(Rows("select DepartmentName, Purchase from DeptPurchaseSale where "
                   "DepartmentID<3 order by DepartmentID"),
              (std::vector<std::string>{"Grocery|1000", "Dairy|577"}));

    // Supplier 7 and departments 1 and 2 only.
    b = Boxes();
    b.allSuppliers = false;
    b.suppliers = " 7 ";
    b.allDepartments = false;
    b.departments = "1, 2";
    r = rules::reports::PurchaseSaleSheet(*db, b, filters);
    EXPECT_EQ(Rows("select DepartmentName, Purchase from DeptPurchaseSale order by DepartmentID"),
              (std::vector<std::string>{"Grocery|0", "Dairy|500"}));
    // the department list stays for the percentage report
    EXPECT_EQ(LeftForThePercentageReport(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(DepartmentReports, ABadListIsRefusedNamingItsBoxAndTheTablesStay) {
    rules::reports::PurchaseSaleSheet(*db, Boxes(), filters);
    const std::vector<std::string> before = Table();
    struct Case {
        const char* suppliers;
        const char* departments;
        const char* box;
    };
    const Case cases[] = {
        {"", "1", "Sup ID"},
        {"4", "", "Dept ID"},
        {"4) or (1=1", "1", "Sup ID"},
        {"4", "1;delete from Department", "Dept ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        DepartmentBoxes b = Boxes();
        b.allSuppliers = false;
        b.suppliers = c.suppliers;
        b.allDepartments = false;
        b.departments = c.departments;
        for (int report = 0; report < 3; ++report) {
            const DepartmentReport r = report == 0
                                           ? rules::reports::PurchaseSaleSheet(*db, b, filters)
                                       : report == 1 ? rules::reports::ProfitSheet(*db, b, filters)
                                                     : rules::reports::MarginSheet(*db, b, filters);
            EXPECT_NE(r.refusal.find(c.box), std::string::npos) << r.refusal;
        }
        EXPECT_NE(rules::reports::CalculatePercentage(*db, b, filters).refusal.find(c.box),
                  std::string::npos);
    }
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(Scalar("select count(*) from Department"), "5");
}

TEST_F(DepartmentReports, TheDashTickListsDashDepartmentsWhateverTheDepartmentList) {
    Dept(6, "-Fruit-", 4, "Fresh-", 3);
    Dept(7, "-Veg-", 4, "Fresh-", 4);
    Grn(20, 1, QDate(2011, 3, 2), 6, 100);
    Grn(21, 1, QDate(2011, 3, 2), 7, 100);
    Sale(QDate(2011, 3, 3), 6, 1, 150, 1);
    Sale(QDate(2011, 3, 3), 7, 1, 120, 1);
    Closing("022011", 7, "-Veg-", 30);
    DepartmentBoxes b = Boxes();
    b.dashDepartments = true;
    b.allDepartments = false;
    b.departments = "6";
    const DepartmentReport r = rules::reports::PurchaseSaleSheet(*db, b, filters);
    ASSERT_FALSE(r.Refused());
    // Both are listed; -Veg- is outside the list: only its month closing
    // value reaches it, the filtered steps pass it over, so it keeps its own
    // name and the percentage 0, and its stored margin is left alone.
    EXPECT_EQ(Rows("select DepartmentName, CashSale, CreditSale, CrBiills, PerDay from "
                   "DepartmentNetPurchaseSale order by DepartmentID"),
              (std::vector<std::string>{"Fresh-|100|0|150|50", "-Veg-|0|30|0|0"}));
    rules::reports::WriteBackMargins(*db, r.margins);
    EXPECT_EQ(Rows("select DepartmentID, Margin from Department where DepartmentID>5 order by 1"),
              (std::vector<std::string>{"6|50", "7|4"}));
}

TEST_F(DepartmentReports, ProfitSheetTakesTheCostFromTheBills) {
    DepartmentBoxes b = Boxes();
    const DepartmentReport r = rules::reports::ProfitSheet(*db, b, filters);
    ASSERT_FALSE(r.Refused());
    // Own names, ordered by name; the documents of the period only (no
    // closing value); Tools has nothing in the period and leaves the sheet.
    EXPECT_EQ(Lines(r.rows, kSheet), (std::vector<std::string>{
                                         "Dairy|1|500|100|-50|600|660|60|10",
                                         "Grocery|1|1000|200|0|880|1100|220|25",
                                         "Kid's Toys|2|300|0|0|0|0|0|0",
                                     }));
    EXPECT_EQ(r.run.texts[0].second, "Department Wise Purchase - Sale Report");
    // Its opening and closing are the period's documents, and its note says so.
    const std::pair<std::string, std::string> note = {
        "StockHeading",
        "Opening and closing stock are the period's stock documents; closing stock counts "
        "negative."};
    EXPECT_NE(std::find(r.run.texts.begin(), r.run.texts.end(), note), r.run.texts.end());
    EXPECT_TRUE(r.rows.HasField("DepartmentID"));
    EXPECT_EQ(Rows("select count(*) from DeptPurchaseSale"), std::vector<std::string>{"0"});
    EXPECT_EQ(Scalar("select Margin from Department where DepartmentID=1"), "10");
}

TEST_F(DepartmentReports, ProfitSheetCountsEveryBillLinesProfit) {
    // Lines of one department, day and type with equal profits: Grocery's
    // three cash lines of 5 March (two of 2 x 50 at cost 40, one of 1 x 20
    // at no cost) each make 20, its cash bill of type 6 too; a return takes
    // 10 back. Dairy has two equal lines on 8 March.
    Sale(QDate(2011, 3, 5), 1, 2, 50, 40);
    Sale(QDate(2011, 3, 5), 1, 2, 50, 40);
    Sale(QDate(2011, 3, 5), 1, 1, 20, 0);
    Sale(QDate(2011, 3, 5), 1, 1, 50, 30, 6);
    Sale(QDate(2011, 3, 5), 1, -1, 50, 40, 4);
    Sale(QDate(2011, 3, 8), 2, 3, 10, 5);
    Sale(QDate(2011, 3, 8), 2, 3, 10, 5);
    Sale(QDate(2011, 3, 11), 2, 3, 10, 5);  // after the period
    const std::string lineProfit =
        "select sum(BillDetail.Profit) from BillDetail join ITEMS on BillDetail.BarCode = "
        "ITEMS.BARCODE where BillDetail.BillDate between '03/01/2011' and '03/10/2011' and "
        "ITEMS.DepartmentID=";
    EXPECT_EQ(Rows(lineProfit + "1"), std::vector<std::string>{"290"});
    EXPECT_EQ(Rows(lineProfit + "2"), std::vector<std::string>{"90"});

    const DepartmentReport r = rules::reports::ProfitSheet(*db, Boxes(), filters);
    ASSERT_FALSE(r.Refused()) << r.refusal;
    // Grocery: sale 1320, profit 290, cost 1030; Dairy: 720, 90, 630.
    EXPECT_EQ(Lines(r.rows, kSheet), (std::vector<std::string>{
                                         "Dairy|1|500|100|-50|630|720|90|14.29",
                                         "Grocery|1|1000|200|0|1030|1320|290|28.16",
                                         "Kid's Toys|2|300|0|0|0|0|0|0",
                                     }));

    // The department list narrows the profit as it narrows the sale.
    DepartmentBoxes dairy = Boxes();
    dairy.allDepartments = false;
    dairy.departments = "2";
    const DepartmentReport d = rules::reports::ProfitSheet(*db, dairy, filters);
    ASSERT_FALSE(d.Refused()) << d.refusal;
    EXPECT_EQ(Lines(d.rows, kSheet),
              std::vector<std::string>{"Dairy|1|500|100|-50|630|720|90|14.29"});

    // "All ": every line up to today, the 11 March line included.
    DepartmentBoxes all = Boxes();
    all.allDates = true;
    const DepartmentReport a = rules::reports::ProfitSheet(*db, all, filters);
    ASSERT_FALSE(a.Refused()) << a.refusal;
    EXPECT_EQ(Rows("select DepartmentName, TNetSale, CrBiills from DepartmentNetPurchaseSale "
                   "where DepartmentID=2"),
              std::vector<std::string>{"Dairy|646|1749"});
}

TEST_F(DepartmentReports, MarginReportSetsEachDepartmentsTargetCost) {
    Dept(42, "Fruit", 1, "Food-", 10);
    Grn(30, 1, QDate(2011, 3, 2), 42, 80);
    Sale(QDate(2011, 3, 3), 1, 1, 50, 1, 1, 10);  // gross 50, net 45: the gross counts
    DepartmentBoxes b = Boxes();
    const DepartmentReport r = rules::reports::MarginSheet(*db, b, filters);
    ASSERT_FALSE(r.Refused()) << r.refusal;
    // Grocery sells 1150 at a target of 10 %: cost 1046 (1045 x 1.1 falls
    // short); Dairy 660 at 20 %: 550; the toys sell nothing: 2. Department 42
    // never reaches the report.
    EXPECT_EQ(Rows("select DepartmentID, TNetSale, PerDay from DepartmentNetPurchaseSale order by "
                   "DepartmentID"),
              (std::vector<std::string>{"1|1046|10", "2|550|20", "3|2|12"}));
    EXPECT_EQ(Lines(r.rows, kSheet), (std::vector<std::string>{
                                         "Food-|1|1500|300|-50|1596|1810|214|13.41",
                                         "Play|2|300|0|0|2|0|-2|-100",
                                     }));
    EXPECT_EQ(r.run.design, "MarginReport");
    EXPECT_EQ(r.run.texts[0].second, "Department Wise Purchase - Sale Margin Report ");
}

TEST_F(DepartmentReports, MarginReportStopsAtAMarginThatNoCostReaches) {
    rules::reports::ProfitSheet(*db, Boxes(), filters);
    const std::vector<std::string> before = Table();
    Exec("update Department set Margin=-100 where DepartmentID=2");
    const DepartmentReport r = rules::reports::MarginSheet(*db, Boxes(), filters);
    EXPECT_NE(r.refusal.find("Dairy"), std::string::npos) << r.refusal;
    EXPECT_EQ(Table(), before);
    // An empty margin or position counts as 0.
    Exec("update Department set Margin=NULL, Types=NULL where DepartmentID=2");
    const DepartmentReport again = rules::reports::MarginSheet(*db, Boxes(), filters);
    ASSERT_FALSE(again.Refused()) << again.refusal;
    EXPECT_EQ(Rows("select Types, TNetSale from DepartmentNetPurchaseSale where DepartmentID=2"),
              std::vector<std::string>{"0|660"});
}

TEST_F(DepartmentReports, MarginReportReusesTheTableWithProfitTableFilled) {
    // The profit sheet leaves a cost of 0 for the toys; reused, the group
    // step still runs and a group whose cost sums to 0 shows margin 0.
    rules::reports::ProfitSheet(*db, Boxes(), filters);
    DepartmentBoxes b = Boxes();
    b.profitTable = "x";
    b.allSuppliers = false;  // not read on this path
    const DepartmentReport r = rules::reports::MarginSheet(*db, b, filters);
    ASSERT_FALSE(r.Refused()) << r.refusal;
    EXPECT_EQ(Lines(r.rows, {"DepartmentName", "Types", "TNetSale", "CrBiills", "PerDay"}),
              (std::vector<std::string>{"Food-|1|1480|1760|18.92", "Play|2|0|0|0"}));
    EXPECT_TRUE(r.run.query.empty());
}

TEST_F(DepartmentReports, PercentageWhatIfRaisesOnEveryPress) {
    DepartmentBoxes b = Boxes();
    b.invoice = true;  // plays no part here
    const rules::reports::PercentTotals t = rules::reports::CalculatePercentage(*db, b, filters);
    ASSERT_FALSE(t.Refused()) << t.refusal;
    EXPECT_DOUBLE_EQ(t.purchases, 1800);
    EXPECT_DOUBLE_EQ(t.sales, 1760);
    EXPECT_EQ(Rows("select DepartmentName, CashSale, CreditSale, ReturnSale, TNetSale, CrBiills, "
                   "PerDay from DepartmentNetPurchaseSale order by DepartmentID"),
              (std::vector<std::string>{"Grocery|1000|200|0|1200|1100|-8.33",
                                        "Dairy|500|100|-50|550|660|20",
                                        "Kid's Toys|300|0|0|300|0|-100"}));
    rules::reports::PercentageReport(*db, b, filters, 10, 0);
    const DepartmentReport r = rules::reports::PercentageReport(*db, b, filters, 10, 0);
    // 21 % in all; the sales, the cost and the margin stay.
    EXPECT_EQ(Lines(r.rows, {"DepartmentName", "CashSale", "CrBiills", "TNetSale", "PerDay"}),
              (std::vector<std::string>{"Dairy|605|660|550|20", "Grocery|1210|1100|1200|-8.33",
                                        "Kid's Toys|363|0|300|-100"}));
    EXPECT_TRUE(r.run.hidden.empty());
    // A whole press again starts from the rebuilt table.
    EXPECT_DOUBLE_EQ(rules::reports::CalculatePercentage(*db, b, filters).purchases, 1800);
}

TEST_F(DepartmentReports, PercentageWithNothingInThePeriodHasNoTotals) {
    DepartmentBoxes b = Boxes();
    b.from = QDate(2010, 1, 5);
    b.to = QDate(2010, 1, 6);
    EXPECT_TRUE(rules::reports::CalculatePercentage(*db, b, filters).Refused());
    EXPECT_EQ(Table(), std::vector<std::string>{});
}

// Two stations run the sheet at once, each over its own period: each gets a
// whole run's rows, never a mix.
TEST_F(DepartmentReports, TwoStationsAtOnceEachGetAWholeRun) {
    DepartmentBoxes whole = Boxes();
    DepartmentBoxes early = Boxes();
    early.to = QDate(2011, 3, 3);
    DepartmentFilters f1, f2;
    const auto wholeRows = Lines(rules::reports::PurchaseSaleSheet(*db, whole, f1).rows, kSheet);
    const auto earlyRows = Lines(rules::reports::PurchaseSaleSheet(*db, early, f2).rows, kSheet);
    ASSERT_NE(wholeRows, earlyRows);
    const std::string file = db->FilePath();
    auto station = [&](const DepartmentBoxes& b, const std::vector<std::string>& expected,
                       int* wrong) {
        sql::SqliteConnection c(sql::ConnectionProperties{}, file, false);
        c.Open();
        DepartmentFilters f;
        for (int i = 0; i < 20; ++i) {
            try {
                if (Lines(rules::reports::PurchaseSaleSheet(c, b, f).rows, kSheet) != expected)
                    ++*wrong;
            } catch (const std::exception&) {
                ++*wrong;
            }
        }
    };
    int wrongA = 0, wrongB = 0;
    std::thread a(station, whole, wholeRows, &wrongA);
    std::thread b(station, early, earlyRows, &wrongB);
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

// ---- Made off the window's thread ----

class DepartmentSheetsOnAWorker : public DepartmentReports {
  protected:
    // Both work tables, every column, as the shop holds them.
    std::vector<std::string> Tables() {
        std::vector<std::string> out = Rows(
            "select 'sheet', DepartmentID, DepartmentName, CashSale, CreditSale, CrBiills, "
            "ReturnSale, PerDay, TNetSale, Types, Discount, NetSale from "
            "DepartmentNetPurchaseSale order by DepartmentID, DepartmentName");
        for (const std::string& row :
             Rows("select 'plain', DepartmentID, DepartmentName, Purchase, Opening, Sales, "
                  "Closing, NetSale, Percents, TPurchase, Types, Discount from DeptPurchaseSale "
                  "order by DepartmentID"))
            out.push_back(row);
        return out;
    }
    // What another station's run left in both tables.
    void LeftByAnotherStation() {
        Exec("delete from DepartmentNetPurchaseSale");
        Exec("delete from DeptPurchaseSale");
        Exec(
            "insert into DepartmentNetPurchaseSale values (2, N'حليب', 12.5, 0, 40, 0, 0, 30, 1, "
            "0)");
        Exec(
            "insert into DeptPurchaseSale (DepartmentID, DepartmentName, Purchase) values (9, "
            "'Last run', 1)");
    }
};

// Each sheet made on a connection of its own (which may write only tables of
// its own) gives the rows, texts, query, margins and filter texts of the
// sheet made on the program's connection, leaves the shop's tables as
// another station left them until the window writes the run's, and then
// they hold what the sheet made here leaves. Report 3's lines are the sums
// done by hand (see PurchaseSaleSheetGroupsDepartmentsAndWritesTheirMargins).
TEST_F(DepartmentSheetsOnAWorker, GiveTheFiguresAndTablesOfTheSheetMadeHere) {
    using rules::reports::DepartmentSheet;
    struct Case {
        const char* what;
        DepartmentSheet which;
        std::string profitTable;
    };
    const Case cases[] = {
        {"report 3", DepartmentSheet::PurchaseSale, ""},
        {"report 10", DepartmentSheet::Profit, ""},
        {"report 9, rebuilt", DepartmentSheet::Margin, ""},
        {"report 9, the table as it stands", DepartmentSheet::Margin, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DepartmentBoxes b = Boxes();
        b.profitTable = c.profitTable;
        LeftByAnotherStation();
        Exec("drop table if exists SavedSheet");
        Exec("drop table if exists SavedPlain");
        Exec("select * into SavedSheet from DepartmentNetPurchaseSale");
        Exec("select * into SavedPlain from DeptPurchaseSale");
        const std::vector<std::string> before = Tables();
        DepartmentFilters hereFilters;
        DepartmentReport here;
        switch (c.which) {
            case DepartmentSheet::PurchaseSale:
                here = rules::reports::PurchaseSaleSheet(*db, b, hereFilters);
                break;
            case DepartmentSheet::Profit:
                here = rules::reports::ProfitSheet(*db, b, hereFilters);
                break;
            case DepartmentSheet::Margin:
                here = rules::reports::MarginSheet(*db, b, hereFilters);
                break;
        }
        ASSERT_FALSE(here.Refused()) << here.refusal;
        ASSERT_GT(here.rows.RecordCount(), 0);
        const std::vector<std::string> leftHere = Tables();
        // back to what the other station left
        Exec("delete from DepartmentNetPurchaseSale");
        Exec("delete from DeptPurchaseSale");
        Exec(
            "insert into DepartmentNetPurchaseSale (DepartmentID, DepartmentName, CashSale, "
            "CreditSale, CrBiills, ReturnSale, PerDay, TNetSale, Types, Discount) select "
            "DepartmentID, DepartmentName, CashSale, CreditSale, CrBiills, ReturnSale, PerDay, "
            "TNetSale, Types, Discount from SavedSheet");
        Exec("insert into DeptPurchaseSale select * from SavedPlain");
        ASSERT_EQ(Tables(), before);

        DepartmentFilters planned;
        const DepartmentReport plan = rules::reports::PlanSheet(c.which, *db, b, planned);
        ASSERT_FALSE(plan.Refused()) << plan.refusal;
        std::unique_ptr<sql::Connection> worker = db->NewWorker();
        ASSERT_NE(worker, nullptr);
        DepartmentFilters f = planned;
        std::atomic<bool> stop{false};
        std::atomic<long long> statements{0};
        sql::RunWatch watch;
        watch.stop = &stop;
        watch.rows = &statements;
        const DepartmentReport made =
            rules::reports::MakeSheet(c.which, *worker, b, f, watch, true);
        ASSERT_FALSE(made.Refused()) << made.refusal;
        EXPECT_GT(statements.load(), 0);
        EXPECT_EQ(Lines(made.rows, kSheet), Lines(here.rows, kSheet));
        if (c.which == DepartmentSheet::PurchaseSale) {
            EXPECT_EQ(Lines(made.rows, kSheet), (std::vector<std::string>{
                                                    "Food-|1|1500|350|-350|1500|1760|260|17.33",
                                                    "|2|0|0|-50|-50|0|50|0",
                                                    "Play|2|300|0|0|300|0|-300|-100",
                                                }));
        }
        EXPECT_EQ(made.run.texts, here.run.texts);
        EXPECT_EQ(plan.run.query, here.run.query);
        EXPECT_EQ(made.run.query, here.run.query);
        EXPECT_EQ(plan.run.design, here.run.design);
        EXPECT_EQ(plan.run.hidden, here.run.hidden);
        EXPECT_EQ(plan.run.empty, here.run.empty);
        ASSERT_EQ(made.margins.size(), here.margins.size());
        for (size_t i = 0; i < made.margins.size(); ++i) {
            EXPECT_EQ(made.margins[i].departmentId, here.margins[i].departmentId);
            EXPECT_DOUBLE_EQ(made.margins[i].margin, here.margins[i].margin);
        }
        EXPECT_EQ(f.DateFilter, hereFilters.DateFilter);
        EXPECT_EQ(f.DepartmentFilter, hereFilters.DepartmentFilter);
        EXPECT_EQ(f.SupplierFilter, hereFilters.SupplierFilter);
        // the worker wrote nothing of the shop's
        EXPECT_EQ(Tables(), before);
        rules::reports::KeepTables(*db, made.tables);
        EXPECT_EQ(Tables(), leftHere);
    }
}

// Cancel at any statement of a run: it ends with ReadStopped, the shop's
// tables are as another station left them, and the worker keeps no copy of
// its own (its next run starts from the shop's rows).
TEST_F(DepartmentSheetsOnAWorker, AStopAtAnyStatementLeavesNothing) {
    using rules::reports::DepartmentSheet;
    LeftByAnotherStation();
    const std::vector<std::string> before = Tables();
    std::unique_ptr<sql::Connection> worker = db->NewWorker();
    ASSERT_NE(worker, nullptr);
    const DepartmentBoxes b = Boxes();
    for (const DepartmentSheet which :
         {DepartmentSheet::PurchaseSale, DepartmentSheet::Profit, DepartmentSheet::Margin}) {
        // the statements of a whole run (which then writes nothing either)
        long long whole = 0;
        {
            std::atomic<bool> stop{false};
            fixtures::StopAtStatement count(*worker, stop, -1);
            DepartmentFilters f;
            const DepartmentReport r =
                rules::reports::MakeSheet(which, count, b, f, sql::RunWatch{}, true);
            ASSERT_FALSE(r.Refused()) << r.refusal;
            whole = count.Statements();
        }
        ASSERT_GT(whole, 10);
        EXPECT_EQ(Tables(), before);
        for (const long long at : {1LL, 2LL, 3LL, 7LL, whole / 2, whole - 1}) {
            SCOPED_TRACE("sheet " + std::to_string(static_cast<int>(which)) + ", statement " +
                         std::to_string(at) + " of " + std::to_string(whole));
            std::atomic<bool> stop{false};
            fixtures::StopAtStatement stopping(*worker, stop, at);
            sql::RunWatch watch;
            watch.stop = &stop;
            DepartmentFilters f;
            EXPECT_THROW(rules::reports::MakeSheet(which, stopping, b, f, watch, true),
                         sql::ReadStopped);
            EXPECT_EQ(Tables(), before);
            // no copy left on the worker: it reads the shop's rows
            EXPECT_EQ(fixtures::RowsOf(*worker,
                                       "select DepartmentID, DepartmentName, CrBiills from "
                                       "DepartmentNetPurchaseSale"),
                      (std::vector<std::string>{"2|حليب|40"}));
            EXPECT_EQ(fixtures::RowsOf(*worker, "select DepartmentName from DeptPurchaseSale"),
                      (std::vector<std::string>{"Last run"}));
        }
    }
}

}  // namespace
