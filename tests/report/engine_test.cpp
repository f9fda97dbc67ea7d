/*
 * Tests of the report engine, mostly through RenderLines, whose expected lines join a row's cells
 * with " | " and drop empty cells at the end of a row. Each test builds a Design from columns,
 * group levels with their summaries, totals, texts, bands, a cross-tab or a subreport, and gives
 * it an in-memory sql::Recordset as its data source. Texts and suppressions are then changed
 * between renders to check what each one hides or shows. Other tests check the blocks Lay returns,
 * the HTML and document renderers, FormatDate and FormatNumber, and the Reports registry.
 * SaleLines, SaleDesign and Has are the shared fixture and helper.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/report/Design.h"
#include "core/report/Format.h"
#include "core/report/Render.h"
#include "core/report/Reports.h"

using namespace report;
using Lines = std::vector<std::string>;

namespace {

// Sales lines out of order, with a department spelled in two cases and a
// line whose amount is missing.
sql::Recordset SaleLines() {
    // Rows are built from the column names and then added one by one. A default sql::Value() in a
    // row is a missing value.
    sql::Recordset rs({"Department", "Category", "Item", "Qty", "Amount"});
    rs.AddRow({"Grocery", "Rice", "Basmati 5kg", 2, 1500.5});
    rs.AddRow({"Bakery", "Bread", "Brown loaf", 3, 7.5});
    rs.AddRow({"Grocery", "Oil", "Olive oil", 1, 12.25});
    // The lower-case spelling lands in the same Grocery group as the other Grocery rows, so the
    // Rice subtotal below is 1500.50 + 8.00 = 1,508.50.
    rs.AddRow({"grocery", "Rice", "Sella 1kg", 4, 8.0});
    rs.AddRow({"Bakery", "Cake", "Plum cake", 1, sql::Value()});
    rs.AddRow({"Bakery", "Bread", "White loaf", 2, 5.0});
    return rs;
}

// The design has two group levels. Department footers sum Amount and count rows; Category headers
// are indented by "  " and their footers are captioned "Subtotal". The grand total sums Qty and
// Amount. Qty prints with no decimals.
std::shared_ptr<Design> SaleDesign() {
    auto d = std::make_shared<Design>("SaleTest");
    d->Text("Title", Place::ReportHeader, "Sale Report", Style::Title)
        .Text("ShopName", Place::ReportHeader)
        .Text("DateRange", Place::PageHeader)
        .Columns(
            {Txt("Item", "Item", 20), Num("Qty", "Qty", 6, 0, false), Num("Amount", "Amount", 12)})
        .GroupBy(By("Department", "", {Sum("Amount", "DeptAmount"), Count("DeptLines", "Lines")}))
        .GroupBy(By("Category", "  ", {Sum("Amount", "CatAmount")}, "Subtotal"))
        .Totals({Sum("Qty"), Sum("Amount", "GrandAmount")});
    // The data source is set last, after the layout is declared; every test that renders does the
    // same.
    d->SetDataSource(SaleLines());
    return d;
}

bool Has(const Lines& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

}  // namespace

// Trace: Bakery has Bread 7.50 + 5.00 = 12.50 and Cake 0.00, so its total is 12.50. Grocery has
// Oil 12.25 and Rice 1,508.50, so its total is 1,520.75. The grand total is 1,533.25, and Qty is 2
// + 3 + 1 + 4 + 1 + 2 = 13.
TEST(ReportEngine, TwoGroupLevelsWithTotals) {
    auto d = SaleDesign();
    // ShopName has no default text. Left unset, it prints no line, as the next test shows.
    d->SetText("ShopName", "Brivalto");
    d->SetText("DateRange", "From: 1 December 2026 To: 12 December 2026");
    // Groups sort ascending, while rows inside a group keep their input order, so Brown loaf comes
    // before White loaf. An empty Qty cell stays in a footer when a later cell has a figure.
    const Lines expected = {
        "Sale Report",
        "Brivalto",
        "From: 1 December 2026 To: 12 December 2026",
        "Item | Qty | Amount",
        "Bakery",
        "  Bread",
        "Brown loaf | 3 | 7.50",
        "White loaf | 2 | 5.00",
        "Subtotal Bread |  | 12.50",
        "  Cake",
        "Plum cake | 1",
        "Subtotal Cake |  | 0.00",
        "Total Bakery | Lines 3 | 12.50",
        "Grocery",
        "  Oil",
        "Olive oil | 1 | 12.25",
        "Subtotal Oil |  | 12.25",
        "  Rice",
        "Basmati 5kg | 2 | 1,500.50",
        "Sella 1kg | 4 | 8.00",
        "Subtotal Rice |  | 1,508.50",
        "Total Grocery | Lines 3 | 1,520.75",
        "Grand Total | 13 | 1,533.25",
    };
    EXPECT_EQ(RenderLines(*d), expected);
}

TEST(ReportEngine, SuppressedDetailsPrintOnlyTheTotals) {
    auto d = SaleDesign();
    // This hides the detail rows, the category headers and the department line count. Category
    // footers still print, and the count's cell stays as an empty place.
    d->SuppressSection("Details");
    d->SuppressSection("GroupHeader2");
    d->Suppress("DeptLines");
    const Lines expected = {
        "Sale Report",
        "Item | Qty | Amount",
        "Bakery",
        "Subtotal Bread |  | 12.50",
        "Subtotal Cake |  | 0.00",
        "Total Bakery |  | 12.50",
        "Grocery",
        "Subtotal Oil |  | 12.25",
        "Subtotal Rice |  | 1,508.50",
        "Total Grocery |  | 1,520.75",
        "Grand Total | 13 | 1,533.25",
    };
    EXPECT_EQ(RenderLines(*d), expected);

    // Shown again, the sections come back.
    d->SuppressSection("Details", false);
    // Passing false shows the section again; nothing else needs to be rebuilt before the next
    // render.
    EXPECT_TRUE(Has(RenderLines(*d), "Sella 1kg | 4 | 8.00"));
}

// Suppressing a column removes its caption, its values and every sum over it. The loop at the end
// checks that no figure starting "1,5" (1,500.50, 1,508.50, 1,520.75, 1,533.25) remains.
TEST(ReportEngine, SuppressedColumnTakesItsCaptionValuesAndSums) {
    auto d = SaleDesign();
    d->Suppress("Amount");
    d->Suppress("Title");
    d->SuppressSection("PageHeader");
    Lines lines = RenderLines(*d);
    // The caption line goes with the suppressed page header, and ShopName is empty, so the first
    // line is the first group header.
    EXPECT_EQ(lines.front(), "Bakery");  // no title, no captions
    EXPECT_TRUE(Has(lines, "Brown loaf | 3"));
    EXPECT_TRUE(Has(lines, "Total Bakery | Lines 3"));
    EXPECT_TRUE(Has(lines, "Grand Total | 13"));
    for (const auto& l : lines) EXPECT_EQ(l.find("1,5"), std::string::npos) << l;
}

// Trace: Average skips the missing amount, giving (10 + 2.5) / 2 = 6.25. Count("Lines") counts all
// 3 rows, while Count over Amount counts only the 2 rows with a value. Max prints 10.00.
TEST(ReportEngine, SummariesOfEveryKind) {
    sql::Recordset rs({"Shop", "Amount", "Day"});
    rs.AddRow({"A", 10.0, sql::Value::Date("2026-12-05 00:00:00")});
    rs.AddRow({"A", 2.5, sql::Value::Date("2026-12-12 00:00:00")});
    rs.AddRow({"A", sql::Value(), sql::Value::Date("2026-12-01 00:00:00")});
    Design d("Kinds");
    d.Columns(
        {Txt("Shop", "Shop", 8), Num("Amount", "Amount", 10), Day("Day", "Day", "d mmm yyyy")});
    d.Totals({Average("Amount"), Min("Day", "FirstDay"), Count("Lines", "Lines"),
              Count("Priced", "Priced", "Amount"), Max("Amount", "Top")},
             "All");
    d.SetDataSource(rs);
    // Average over the rows that have an amount; Min/Max print as their column does.
    EXPECT_EQ(RenderLines(d).back(),
              "All | 6.25 | 1 Dec 2026 | Lines 3 | Priced 2 | Highest Amount 10.00");
}

TEST(ReportEngine, OriginalAndDescendingGroupOrder) {
    struct Case {
        Order order;
        Lines headers;
    };
    // Original order follows the first appearance of each group in the rows. SaleLines starts with
    // Grocery, so Grocery comes first, as it does in descending order.
    const Case cases[] = {
        {Order::Ascending, {"Bakery", "Grocery"}},
        {Order::Descending, {"Grocery", "Bakery"}},
        {Order::Original, {"Grocery", "Bakery"}},  // as the rows first bring them
    };
    for (const auto& c : cases) {
        Design d("Order");
        d.Columns({Txt("Item", "Item")}).GroupBy(By("Department", "", {}, "Total", c.order));
        // With the footer, the page header and the details hidden, only the group headers print.
        d.SuppressSection("GroupFooter1");
        d.SuppressSection("PageHeader");
        d.SuppressSection("Details");
        d.SetDataSource(SaleLines());
        EXPECT_EQ(RenderLines(d), c.headers) << static_cast<int>(c.order);
    }
}

// Two levels, the outer one descending: the rows of equal groups keep the
// order they came in, a value spelled in another case or with trailing
// blanks is the same group wherever it comes (after a row of the same
// spelling or not), and a missing value sorts first.
TEST(ReportEngine, NestedGroupsKeepTheRowsOrderWithinAGroup) {
    // The inner Day level sorts ascending in every case. Only the outer order changes between
    // cases.
    sql::Recordset rs({"Department", "Day", "Line"});
    rs.AddRow({"Grocery", sql::Value::Date("2026-03-12 00:00:00"), "g1"});
    rs.AddRow({"Grocery", sql::Value::Date("2026-03-05 00:00:00"), "g2"});
    rs.AddRow(
        {"\u062e\u0636\u0631\u0648\u0627\u062a", sql::Value::Date("2026-03-05 00:00:00"), "v1"});
    // A trailing blank and a different case still join the Grocery group, even though g3 comes
    // after rows of other groups.
    rs.AddRow({"grocery ", sql::Value::Date("2026-03-12 00:00:00"), "g3"});
    rs.AddRow({"Dairy", sql::Value::Date("2026-03-05 00:00:00"), "d1"});
    rs.AddRow({"GROCERY", sql::Value::Date("2026-03-05 00:00:00"), "g4"});
    // The missing department prints as an empty header line. It sorts first ascending and last
    // descending.
    rs.AddRow({sql::Value(), sql::Value::Date("2026-03-05 00:00:00"), "n1"});
    rs.AddRow({"Dairy", sql::Value::Date("2026-03-05 00:00:00"), "d2"});
    rs.AddRow({"Dairy", sql::Value::Date("2026-03-03 00:00:00"), "d3"});
    rs.AddRow(
        {"\u062e\u0636\u0631\u0648\u0627\u062a", sql::Value::Date("2026-03-03 00:00:00"), "v2"});
    rs.AddRow({"Grocery", sql::Value::Date("2026-03-05 00:00:00"), "g5"});
    struct Case {
        Order outer;
        Lines lines;
    };
    const std::string veg = "\u062e\u0636\u0631\u0648\u0627\u062a";
    const Case cases[] = {
        {Order::Descending,
         {veg,          "03/03/2026", "v2",         "05/03/2026", "v1",         "Grocery",
          "05/03/2026", "g2",         "g4",         "g5",         "12/03/2026", "g1",
          "g3",         "Dairy",      "03/03/2026", "d3",         "05/03/2026", "d1",
          "d2",         "",           "05/03/2026", "n1"}},
        {Order::Ascending,
         {"",   "05/03/2026", "n1",         "Dairy", "03/03/2026", "d3", "05/03/2026", "d1",
          "d2", "Grocery",    "05/03/2026", "g2",    "g4",         "g5", "12/03/2026", "g1",
          "g3", veg,          "03/03/2026", "v2",    "05/03/2026", "v1"}},
        {Order::Original,
         {"Grocery", "05/03/2026", "g2",         "g4",         "g5",         "12/03/2026",
          "g1",      "g3",         veg,          "03/03/2026", "v2",         "05/03/2026",
          "v1",      "Dairy",      "03/03/2026", "d3",         "05/03/2026", "d1",
          "d2",      "",           "05/03/2026", "n1"}},
    };
    for (const auto& c : cases) {
        // datePattern formats the day headers. The time part is midnight in every row here.
        Group byDay = By("Day", "", {}, "Total");
        byDay.datePattern = "dd/mm/yyyy";
        Design d("Nested");
        d.Columns({Txt("Line", "Line")})
            .GroupBy(By("Department", "", {}, "Total", c.outer))
            .GroupBy(byDay);
        // Hiding both footers and the page header leaves only the headers and the Line cells to
        // compare.
        d.SuppressSection("GroupFooter1");
        d.SuppressSection("GroupFooter2");
        d.SuppressSection("PageHeader");
        d.SetDataSource(rs);
        EXPECT_EQ(RenderLines(d), c.lines) << static_cast<int>(c.outer);
    }
}

// Trace: the two Grocery rows on one day at different hours fall into one column, 100 + 50 = 150.
// The -5 return lowers Bakery's total to 20 - 5 = 15. The column totals are 1,020, 145 and 7, and
// the grand total is 1,172. The Types field is not used by the cross-tab.
TEST(ReportEngine, CrossTabWithRowAndColumnTotals) {
    sql::Recordset rs({"DepartmentName", "BillDate", "Total", "Types"});
    rs.AddRow({"Grocery", sql::Value::Date("2026-12-12 09:30:00"), 100.0, 1});
    rs.AddRow({"Bakery", sql::Value::Date("2026-12-11 00:00:00"), 20.0, 1});
    rs.AddRow({"Grocery", sql::Value::Date("2026-12-12 18:00:00"), 50.0, 1});  // same day
    rs.AddRow({"Grocery", sql::Value::Date("2026-12-11 00:00:00"), 1000.0, 1});
    rs.AddRow({"Bakery", sql::Value::Date("2026-12-12 00:00:00"), -5.0, 2});  // a return
    rs.AddRow({"Dairy", sql::Value::Date("2026-12-13 00:00:00"), 7.0, 1});

    Design d("CrossTest");
    d.Text("Title", Place::ReportHeader, "Day Wise Cross");
    d.Text("Period", Place::PageHeader, "2026-December");
    CrossTab x;
    x.rowField = "departmentname";  // fields bind ignoring case
    x.columnField = "BILLDATE";
    x.valueField = "Total";
    x.rowCaption = "Department";
    // The column headings are the distinct days formatted with this pattern, in ascending order. A
    // department with no row on a day gets an empty cell.
    x.columnDatePattern = "dd ddd";
    d.Cross(x);
    d.SetDataSource(rs);
    const Lines expected = {
        "Day Wise Cross",
        "2026-December",  // the page header rides in the cross-tab's head
        "Department | 11 Fri | 12 Sat | 13 Sun | Total",
        "Bakery | 20.00 | -5.00 |  | 15.00",
        "Dairy |  |  | 7.00 | 7.00",
        "Grocery | 1,000.00 | 150.00 |  | 1,150.00",
        "Total | 1,020.00 | 145.00 | 7.00 | 1,172.00",
    };
    EXPECT_EQ(RenderLines(d), expected);

    // Lay splits the design into blocks. Here the cross-tab is the second block.
    Layout laid = Lay(d);
    ASSERT_EQ(laid.blocks.size(), 2u);
    EXPECT_EQ(laid.blocks[1].head.size(), 2u);  // repeated on each page with the captions

    // The cross-tab is suppressed by its object name, which leaves only the two texts.
    d.Suppress("CrossTab");
    EXPECT_EQ(RenderLines(d), (Lines{"Day Wise Cross", "2026-December"}));
}

TEST(ReportEngine, MissingFieldOrObjectIsADesignError) {
    sql::Recordset rs({"Item"});
    rs.AddRow({"x"});
    Design d("Missing");
    d.Columns({Txt("Item", "Item"), Num("Amount", "Amount")});
    d.SetDataSource(rs);
    // The Amount column names a field the recordset lacks. That is reported when rendering, not
    // when the column is added.
    EXPECT_THROW(RenderLines(d), DesignError);
    EXPECT_THROW(d.SetText("NoSuchText", "x"), DesignError);
    EXPECT_THROW(d.Suppress("NoSuchObject"), DesignError);
    EXPECT_THROW(d.SuppressSection("GroupHeader1"), DesignError);  // the design has no groups
    // A second column on an existing field is rejected even though its caption differs.
    EXPECT_THROW(d.AddColumn(Txt("Item", "Again")), DesignError);
}

TEST(ReportEngine, NoDataPrintsHeadingsAndZeroTotals) {
    auto d = SaleDesign();
    // With the rows discarded, the title and captions still print, and the totals print as zeros.
    // The empty ShopName and DateRange texts give no lines.
    d->DiscardSavedData();
    EXPECT_EQ(RenderLines(*d),
              (Lines{"Sale Report", "Item | Qty | Amount", "Grand Total | 0 | 0.00"}));
}

// The subreport's group footer has an empty caption, so each footer shows only the department and
// its sum.
TEST(ReportEngine, SubreportPrintsItsOwnLayout) {
    auto sub = std::make_shared<Design>("Sub");
    sub->Text("SubTitle", Place::ReportHeader, "By department")
        .Columns({Txt("Department", "Department"), Num("Amount", "Amount")})
        .GroupBy(By("Department", "", {Sum("Amount")}, ""))
        .SuppressSection("Details");
    auto d = SaleDesign();
    d->AddSubreport("SubSales", sub);
    // The data source is given after AddSubreport. The main design holds the same shared instance,
    // so the rows still reach it.
    sub->SetDataSource(SaleLines());
    Lines lines = RenderLines(*d);
    // The subreport's lines follow all of the main report's lines and run to the end.
    auto at = std::find(lines.begin(), lines.end(), "By department");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(Lines(at, lines.end()), (Lines{"By department", "Department | Amount", "Bakery",
                                             "Bakery | 12.50", "Grocery", "Grocery | 1,520.75"}));
    d->Suppress("SubSales");
    EXPECT_FALSE(Has(RenderLines(*d), "By department"));
}

TEST(ReportEngine, HtmlCarriesRowsAndRepeatsTheHead) {
    auto d = SaleDesign();
    // The characters &, < and > in a text are escaped in the HTML output.
    d->SetText("ShopName", "A & B <Stores>");
    std::string html = RenderHtml(*d);
    EXPECT_NE(html.find("<thead>"), std::string::npos);
    EXPECT_NE(html.find("A &amp; B &lt;Stores&gt;"), std::string::npos);
    EXPECT_NE(html.find("1,533.25"), std::string::npos);
    // RenderDocument returns a pointer to a document whose plain text must hold the same rows.
    auto doc = RenderDocument(*d);
    QString text = doc->toPlainText();
    EXPECT_TRUE(text.contains("Basmati 5kg"));
    EXPECT_TRUE(text.contains("1,520.75"));
}

TEST(ReportFormat, EnglishDateTexts) {
    // Checks the patterns shown: D, M and Y letters work in either case; mm right after hh means
    // minutes, as nn does; a single h drops the leading zero.
    const QDateTime when(QDate(2026, 12, 12), QTime(9, 5, 7));
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"d mmmm yyyy", "12 December 2026"},
        {"dddd", "Saturday"},
        {"DDDD/DD/MMMM/YYYY", "Saturday/12/December/2026"},
        {"MMMM/yyyy", "December/2026"},
        {"YYYY-MMMM", "2026-December"},
        {"dd/mm/yy", "12/12/26"},
        {"ddd d mmm", "Sat 12 Dec"},
        {"hh:mm:ss", "09:05:07"},
        {"h:nn", "9:05"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDate(when, c.pattern), c.text) << c.pattern;
    // FormatDate also takes a date without a time.
    EXPECT_EQ(FormatDate(QDate(2027, 1, 3), "dddd d mmmm"), "Sunday 3 January");
}

// NumberFormat holds the decimals and whether to group thousands. With -1 decimals, no fixed
// number of decimals is printed.
TEST(ReportFormat, NumbersWithDecimalsAndGrouping) {
    struct Case {
        double v;
        NumberFormat f;
        const char* text;
    };
    // 2.675, 1.005 and 0.285 are held in binary just below the half, yet they round up here.
    // Halves go away from zero, so -2.5 gives -3. A negative value that rounds to zero, such as
    // -0.001, prints without a sign.
    const Case cases[] = {
        {1234567.891, {2, true}, "1,234,567.89"},
        {2.675, {2, false}, "2.68"},  // halves away from zero, as on paper
        {-2.5, {0, false}, "-3"},
        {0.125, {2, false}, "0.13"},
        {-0.001, {2, true}, "0.00"},
        {-1234.5, {2, true}, "-1,234.50"},
        {999.995, {2, true}, "1,000.00"},
        {7.5, {-1, false}, "7.5"},
        {1234567, {-1, true}, "1,234,567"},
        {0, {3, false}, "0.000"},
        {1.005, {2, false}, "1.01"},
        {0.285, {2, false}, "0.29"},
        {123456789012.5, {2, true}, "123,456,789,012.50"},
        {1533.2499999999998, {2, true}, "1,533.25"},  // a sum a hair off
        {0.1 + 0.2, {2, false}, "0.30"},
        {123456789.125, {2, true}, "123,456,789.13"},
        {-0.005, {2, false}, "-0.01"},
        {0.0049999, {2, false}, "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.v, c.f), c.text) << c.v;
}

TEST(ReportRegistry, SharedKeepsItsTextsNewStartsFresh) {
    // The factory fills a Design. Shared and New both build from it.
    const DesignFactory declare = [](Design& d) {
        d.Text("Title", Place::ReportHeader, "Default title").Columns({Txt("Item", "Item")});
    };
    Reports reports;
    reports.Declare("RegistryTest", declare);
    auto shared = reports.Shared("RegistryTest");
    shared->SetText("Title", "Set once");
    // Shared hands back the same instance on each call, so a text set on it stays set.
    EXPECT_EQ(reports.Shared("RegistryTest"), shared);
    EXPECT_EQ(reports.Shared("RegistryTest")->GetText("Title"), "Set once");

    // New builds a fresh design from the factory on each call, with the default texts.
    auto fresh = reports.New("RegistryTest");
    EXPECT_NE(fresh, shared);
    EXPECT_EQ(fresh->GetText("Title"), "Default title");
    EXPECT_NE(reports.New("RegistryTest"), fresh);

    // Another program run (another Reports) has its own declarations and its
    // own shared instance.
    Reports other;
    EXPECT_FALSE(other.IsDeclared("RegistryTest"));
    // Shared and New both throw for a name that this Reports has not declared.
    EXPECT_THROW(other.Shared("RegistryTest"), DesignError);
    other.Declare("RegistryTest", declare);
    EXPECT_EQ(other.Shared("RegistryTest")->GetText("Title"), "Default title");
    EXPECT_THROW(reports.New("NoSuchDesign"), DesignError);
    // A new Reports already holds core designs, such as BarCodeReport.
    EXPECT_TRUE(reports.IsDeclared("BarCodeReport"));

    // A later declaration of a core design's name takes its place.
    reports.Declare("BarCodeReport", declare);
    EXPECT_EQ(reports.New("BarCodeReport")->GetText("Title"), "Default title");
}

TEST(ReportEngine, SectionNamesInEitherFormAndHiddenTexts) {
    auto d = SaleDesign();
    TextObject label;
    label.name = "FromLabel";
    label.text = "From";
    label.hidden = true;
    // The hidden text counts as suppressed: it does not print until Suppress(name, false) shows
    // it.
    d->Text(label);
    // Long section names, in any case, map to the short ones: DetailSection1 to Details, and
    // GroupHeaderSection1 to GroupHeader1.
    d->SuppressSection("DetailSection1");
    d->SuppressSection("GroupHeaderSection1");
    d->SuppressSection("groupfootersection2");
    EXPECT_TRUE(d->IsSectionSuppressed("Details"));
    EXPECT_TRUE(d->IsSectionSuppressed("GroupHeader1"));
    EXPECT_TRUE(d->IsSectionSuppressed("GroupFooter2"));
    EXPECT_FALSE(d->IsSectionSuppressed("GroupHeader2"));
    Lines lines = RenderLines(*d);
    EXPECT_FALSE(Has(lines, "From"));
    // Hiding the department headers does not hide the department footers.
    EXPECT_FALSE(Has(lines, "Bakery"));
    EXPECT_TRUE(Has(lines, "  Bread"));
    EXPECT_FALSE(Has(lines, "Subtotal Bread |  | 12.50"));
    EXPECT_TRUE(Has(lines, "Total Bakery | Lines 3 | 12.50"));

    d->Suppress("FromLabel", false);
    EXPECT_TRUE(Has(RenderLines(*d), "From"));
    // The design has only two group levels, so a third group's section is an error.
    EXPECT_THROW(d->SuppressSection("GroupHeaderSection3"), DesignError);
    d->SuppressSection("PageFooterSection1");
    // With the page footer suppressed, Lay reports no page numbers.
    EXPECT_FALSE(Lay(*d).pageNumbers);
}

TEST(ReportDesigns, MarginReportTotalsPerPositionAndOverAll) {
    sql::Recordset rs({"DepartmentName", "CashSale", "CreditSale", "CrBiills", "ReturnSale",
                       "NetSale", "PerDay", "TNetSale", "Discount", "Types"});
    rs.AddRow({"Grocery", 1000.0, 200.0, 1500.0, -300.0, 0.0, 25.0, 1200.0, 0.0, 1});
    rs.AddRow({"Dairy", 500.0, 0.0, 600.0, -50.0, 0.0, 20.0, 500.0, 0.0, 1});
    rs.AddRow({"Bakery", 100.0, 10.0, 150.0, 0.0, 0.0, 36.36, 110.0, 0.0, 2});
    // MarginReport is a core design, taken from a temporary Reports; the returned pointer is used
    // after that Reports is gone.
    auto d = Reports().New("MarginReport");
    d->SetText("DateRange", "From: December/2026 To: December/2026");
    d->SetDataSource(rs);
    // The Purchase, Opening, Closing, Sale, Target Cost and Margin % columns come from CashSale,
    // CreditSale, ReturnSale, CrBiills, TNetSale and PerDay. Rows are totalled per Types, in row
    // order. Margin % has no sum in the footers.
    const Lines expected = {
        "Department Wise Purchase - Sale Margin Report",
        "From: December/2026 To: December/2026",
        "Department | Purchase | Opening | Closing | Sale | Target Cost | Margin %",
        "Grocery | 1,000.00 | 200.00 | -300.00 | 1,500.00 | 1,200.00 | 25.00",
        "Dairy | 500.00 | 0.00 | -50.00 | 600.00 | 500.00 | 20.00",
        "Total 1 | 1,500.00 | 200.00 | -350.00 | 2,100.00 | 1,700.00",
        "Bakery | 100.00 | 10.00 | 0.00 | 150.00 | 110.00 | 36.36",
        "Total 2 | 100.00 | 10.00 | 0.00 | 150.00 | 110.00",
        "Grand Total | 1,600.00 | 210.00 | -350.00 | 2,250.00 | 1,810.00",
    };
    EXPECT_EQ(RenderLines(*d), expected);
}

TEST(ReportEngine, BandHeadingsAndTheirSuppression) {
    sql::Recordset rs({"Dept", "CashQty", "CashAmount", "CardQty", "CardAmount"});
    rs.AddRow({"Grocery", 2, 10.0, 1, 4.5});
    Design d("Bands");
    // The first Qty column prints with no decimals, and so does the second.
    d.Columns({Txt("Dept", "Department"), Num("CashQty", "Qty", 6, 0), Num("CashAmount", "Amount"),
               Num("CardQty", "Qty", 6, 0, false), Num("CardAmount", "Amount")})
        .AddBand({"CashBand", "Cash", {"CashQty", "CashAmount"}})
        .AddBand({"CardBand", "Card", {"CardQty", "CardAmount"}})
        .Totals({Sum("CardAmount")});
    d.SetDataSource(rs);
    EXPECT_EQ(RenderLines(d),
              (Lines{" | Cash | Card", "Department | Qty | Amount | Qty | Amount",
                     "Grocery | 2 | 10.00 | 1 | 4.50", "Grand Total |  |  |  | 4.50"}));
    // Suppressing a band also hides its columns and the CardAmount sum, so the grand total line
    // keeps only its caption.
    d.Suppress("CardBand");
    EXPECT_EQ(RenderLines(d), (Lines{" | Cash", "Department | Qty | Amount", "Grocery | 2 | 10.00",
                                     "Grand Total"}));
    std::string html = RenderHtml(d);
    // In HTML, a band heading spans its two columns.
    EXPECT_NE(html.find("colspan=\"2\""), std::string::npos);
    EXPECT_THROW(d.AddBand({"Bad", "Bad", {"NoSuchColumn"}}), DesignError);
}

TEST(ReportEngine, BlankZerosAndRepeatsWithinAGroup) {
    sql::Recordset rs({"Bill", "Day", "Item", "Discount"});
    rs.AddRow({1, "Mon", "Rice", 0.0});
    rs.AddRow({1, "Mon", "Tea", 2.0});
    rs.AddRow({2, "Mon", "Milk", 0.0});
    rs.AddRow({2, "Tue", "Eggs", 0.0});
    Design d("Repeats");
    Column day = Txt("Day", "Day", 6);
    // A value equal to the one above prints blank, except on the first row after a group header.
    day.suppressRepeats = true;
    Column discount = Num("Discount", "Discount", 8);
    // A zero prints blank, so "Mon | Rice" ends where the 0.00 would be.
    discount.blankZero = true;
    d.Columns({day, Txt("Item", "Item"), discount})
        .GroupBy(By("Bill", "Bill ", {}, "", Order::Original));
    d.SuppressSection("GroupFooter1");
    d.SuppressSection("PageHeader");
    d.SetDataSource(rs);
    // the day prints again at the head of each bill, and when it changes
    EXPECT_EQ(RenderLines(d), (Lines{"Bill 1", "Mon | Rice", " | Tea | 2.00", "Bill 2",
                                     "Mon | Milk", "Tue | Eggs"}));
}

// Only group starts after the first are marked newPage. Departments sort ascending (Bakery, then
// Grocery), so only Grocery starts a page.
TEST(ReportEngine, GroupsOnNewPagesBreakBeforeAllButTheFirst) {
    Design d("Pages");
    Group g = By("Department");
    g.newPage = true;
    d.Columns({Txt("Item", "Item")}).GroupBy(g);
    d.SetDataSource(SaleLines());
    Layout laid = Lay(d);
    ASSERT_EQ(laid.blocks.size(), 1u);
    std::vector<std::string> breaks;
    for (const auto& l : laid.blocks[0].body)
        if (l.newPage) breaks.push_back(l.cells.front().text);
    EXPECT_EQ(breaks, Lines{"Grocery"});
}
