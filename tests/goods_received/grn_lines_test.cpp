// Loading an order into the goods-received window, the line arithmetic, the
// keys of the entry grid and the totals panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>

#include "core/ui/Clock.h"
#include "goods_received/GrnTestShop.h"

namespace {

using goods_received::frmPurchase;
using grntest::GrnWindowTest;

// Joins the texts of the named columns of one grid row with "|", in the order the names are given,
// so a whole line is checked against one string. An empty cell still keeps its place between
// separators, so "3|2.555|7.665||7.665" shows an empty Discount.
std::string Cells(const frmPurchase& w, int row, std::initializer_list<const char*> cols) {
    std::string out;
    for (const char* c : cols) {
        if (!out.empty()) out += "|";
        out += w.GrdDetails.CellText(row, c);
    }
    return out;
}

// The seven boxes of the totals panel joined with "|" in the order items, quantity, free, total,
// discount, percent discount, net, which is the order of every expected panel string below.
std::string Panel(const frmPurchase& w) {
    return w.TotalItems.Text() + "|" + w.TotalQty.Text() + "|" + w.FreeQty.Text() + "|" +
           w.Total.Text() + "|" + w.Discount.Text() + "|" + w.Pdisc.Text() + "|" +
           w.NetTotal.Text();
}

// ---- Loading an order ----

// One order in each kind of window: closing stock negates the quantities and
// the amounts that follow from them, but a line's net amount (GTotal) stays
// what the order line is worth; the order's discount percent becomes the
// amount the note's line keeps.
TEST_F(GrnWindowTest, LoadingAnOrderFillsTheLinesWithTheKindsSign) {
    // The first order line works out as follows: 10 percent of its 45 total is the 4.5 discount
    // and 40.5 net. Its floor quantity is 10 accepted + 2 free − 3 warehouse = 9. The order's 50
    // comes back as the panel discount against the 93 total (45 + 48), giving 50 / 93 = 53.76
    // percent and a net of 93 − 50 = 43.
    AddOrder(7000001, 7, 1000, 50,
             {{100, 10, 2, 3, 4.5, 10, 60, "03/09/2012"}, {101, 4, 0, 0, 12, 0, 15}});
    struct Case {
        int mode;
        const char* line1;  // Qty|FreeQty|AcceptQty|wQty|FQty|Cost|Total|Discount|GTotal
        const char* line2;
        const char* panel;  // items|qty|free|total|discount|pdisc|net
    };
    // For closing stock only the quantity and amount columns are negated, while GTotal keeps 40.5
    // and 48. The panel then reads −93 total and −53.76 percent, and its net is −93 − 50 = −143
    // because the discount stays positive.
    const Case cases[] = {
        {goods_received::kGoodsReceived, "10|2|10|3|9|4.5|45|4.5|40.5", "4|0|4|0|4|12|48|0|48",
         "2|14|2|93|50|53.76|43"},
        {goods_received::kOpeningStock, "10|2|10|3|9|4.5|45|4.5|40.5", "4|0|4|0|4|12|48|0|48",
         "2|14|2|93|50|53.76|43"},
        {goods_received::kShortExcess, "10|2|10|3|9|4.5|45|4.5|40.5", "4|0|4|0|4|12|48|0|48",
         "2|14|2|93|50|53.76|43"},
        {goods_received::kClosingStock, "-10|-2|-10|-3|-9|4.5|-45|-4.5|40.5",
         "-4|0|-4|0|-4|12|-48|0|48", "2|-14|-2|-93|50|-53.76|-143"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Cleared for each kind, so the zero count below covers only this window's load.
        prompt.Clear();
        auto w = NewWindow(c.mode);
        ChooseOrder(*w, 7000001);
        EXPECT_EQ(prompt.Count(), 0);
        ASSERT_EQ(w->GrdDetails.Rows(), 2);
        const auto cols = {"Qty",  "FreeQty", "AcceptQty", "wQty",  "FQty",
                           "Cost", "Total",   "Discount",  "GTotal"};
        EXPECT_EQ(Cells(*w, 0, cols), c.line1);
        EXPECT_EQ(Cells(*w, 1, cols), c.line2);
        // The order's expiry "03/09/2012" is read month first (the calendar test opens it as 9
        // March 2012) and is shown day first as "09/03/2012". The last three columns are left
        // empty by the load.
        EXPECT_EQ(Cells(*w, 0,
                        {"BarCode", "Description", "P", "Sale", "ItemCode", "Expirey", "Row",
                         "RejectQty", "dNetProfit", "Department"}),
                  "100|Basmati Rice 5kg|(12x1+0)+0|60|--|09/03/2012|1|||");
        // Rows are numbered from 1 in the Row column, so the second line carries "2".
        EXPECT_EQ(w->GrdDetails.CellText(1, "Row"), "2");
        // The panel is counted from the lines at once: the free quantity is
        // the free column, the total the lines' totals.
        EXPECT_EQ(Panel(*w), c.panel);
        EXPECT_EQ(w->LoadedOrderNo(), 7000001);
        EXPECT_EQ(w->LineCount(), 2);
    }
}

TEST_F(GrnWindowTest, LoadingAnOrderCopiesItsHeader) {
    AddOrder(7000001, 7, 45, 0, {{100, 10, 0, 0, 4.5, 0}}, "03/05/2011");
    // The padded value comes back trimmed in FileNo as "F-12".
    Exec("update Supplier set WebSite = ' F-12 ' where SupplierID = 7");
    auto w = NewWindow();
    // Today is pinned so that the note's date typed below, 5 January 2012, can be checked as kept
    // rather than reset.
    ui::FixedToday today(QDate(2012, 1, 2));
    w->GrnDate.SetValue(QDate(2012, 1, 5));
    // Boxes filled before the load. Gst and Less come back empty, Delivery is kept, and G is
    // overwritten with the order's 55.
    w->Gst.SetText("5");
    w->Less.SetText("7");
    w->Delivery.SetText("by van");
    w->G.SetText("99");
    ChooseOrder(*w, 7000001);
    // The SupplierID box shows the supplier's name, while its id 7 is read through NoteSupplierId.
    EXPECT_EQ(w->SupplierID.Text(), "Zenith");
    EXPECT_EQ(w->NoteSupplierId(), 7);
    EXPECT_EQ(w->Supplier.Text(), "Zenith");
    EXPECT_EQ(w->FileNo.Text(), "F-12");
    EXPECT_EQ(w->G.Text(), "55");
    EXPECT_EQ(w->Billno.Text(), "B-17");
    EXPECT_EQ(w->BillPages.Text(), "3");
    EXPECT_EQ(w->Remarks.Text(), "urgent");
    // The order date given month first is shown day first.
    EXPECT_EQ(w->PoDate.Text(), "05/03/2011");
    EXPECT_EQ(w->Gst.Text(), "");
    EXPECT_EQ(w->Less.Text(), "");
    // Kept: the note's date and the hidden terms.
    EXPECT_EQ(w->GrnDate.Text(), "05/01/2012");
    EXPECT_EQ(w->Delivery.Text(), "by van");
    EXPECT_EQ(w->GrnNo.Text(), "7000001");
    // A note filled from an order has no own-note value.
    EXPECT_FALSE(w->OwnNote().has_value());
}

// An order with no lines still sets the header and the note number, and the panel counts to all
// zeros.
TEST_F(GrnWindowTest, AnOrderWithoutLinesStillFillsTheHeaderAndNumber) {
    AddOrder(7000001, 7, 0, 0, {});
    auto w = NewWindow();
    ChooseOrder(*w, 7000001);
    EXPECT_EQ(w->GrdDetails.Rows(), 0);
    EXPECT_EQ(w->SupplierID.Text(), "Zenith");
    EXPECT_EQ(w->GrnNo.Text(), "7000001");
    EXPECT_EQ(Panel(*w), "0|0|0|0|0|0|0");
}

// The second order replaces the first one's two lines and supplier. Its single line gives 1 item,
// quantity 10 and total 30 with no discount.
TEST_F(GrnWindowTest, ChoosingAnotherOrderStartsOver) {
    AddOrder(7000001, 7, 45, 0, {{100, 10, 0, 0, 4.5, 0}, {101, 1, 0, 0, 12, 0}});
    AddOrder(4000001, 4, 30, 0, {{102, 10, 0, 0, 3, 0}});
    auto w = NewWindow();
    ChooseOrder(*w, 7000001);
    ChooseOrder(*w, 4000001);
    ASSERT_EQ(w->GrdDetails.Rows(), 1);
    EXPECT_EQ(w->GrdDetails.CellText(0, "BarCode"), "102");
    EXPECT_EQ(w->GrnNo.Text(), "4000001");
    EXPECT_EQ(w->NoteSupplierId(), 4);
    EXPECT_EQ(Panel(*w), "1|10|0|30|0|0|30");
}

// An order that a live goods-received note already names is received again
// only when the operator says so; other kinds of window do not ask.
TEST_F(GrnWindowTest, AnOrderAlreadyReceivedIsLoadedOnlyAfterAsking) {
    AddOrder(7000001, 7, 45, 0, {{100, 10, 0, 0, 4.5, 0}}, "03/05/2011", 1);
    // Only this type-1 note counts as a live receipt of the order. The question names 7000004,
    // never the type-13 note 7000002 added next.
    Exec("insert into Purchase (GrnNo, Types, SupplierId, PoNO) values (7000004, 1, 7, 7000001)");
    Exec("insert into Purchase (GrnNo, Types, SupplierId, PoNO) values (7000002, 13, 7, 7000001)");
    struct Case {
        const char* name;
        int mode;
        ui::Answer answer;
        bool asked;
        bool loaded;
    };
    const Case cases[] = {
        {"refused", goods_received::kGoodsReceived, ui::Answer::No, true, false},
        {"confirmed", goods_received::kGoodsReceived, ui::Answer::Yes, true, true},
        {"opening does not ask", goods_received::kOpeningStock, ui::Answer::No, false, true},
        {"closing does not ask", goods_received::kClosingStock, ui::Answer::No, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = NewWindow(c.mode);
        prompt.Clear();
        // One queued answer, used by the question if it is asked.
        prompt.answers = {c.answer};
        // Reached from the list of all orders, as the operator would.
        w->PoRefresh_Click();
        ChooseOrder(*w, 7000001);
        EXPECT_EQ(prompt.Count(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_NE(prompt.Last().text.find("7000004"), std::string::npos);
            // The question defaults to No, so a bare Enter does not receive the order twice.
            EXPECT_TRUE(prompt.Last().defaultNo);
        }
        EXPECT_EQ(w->GrdDetails.Rows(), c.loaded ? 1 : 0);
        // A refused load leaves the note number empty as well as the grid.
        EXPECT_EQ(w->GrnNo.Text().empty(), !c.loaded);
        EXPECT_EQ(w->LoadedOrderNo(), c.loaded ? 7000001 : 0);
        EXPECT_EQ(w->PoNo.Text(), c.loaded ? "7000001" : "");
        // Leftover answers are dropped so they cannot answer a question in the next case.
        prompt.answers.clear();
    }
    // Refused while another order is in the window: that order stays, and
    // the box names it again.
    {
        AddOrder(4000001, 4, 30, 0, {{102, 10, 0, 0, 3, 0}});
        auto w = NewWindow();
        ChooseOrder(*w, 4000001);
        prompt.answers = {ui::Answer::No};
        // Refusing here leaves the earlier order 4000001 in place: its line, note number, order
        // box and the supplier id kept in that box.
        ChooseOrder(*w, 7000001);
        EXPECT_EQ(w->PoNo.Text(), "4000001");
        EXPECT_EQ(w->LoadedOrderNo(), 4000001);
        EXPECT_EQ(w->GrdDetails.CellText(0, "BarCode"), "102");
        EXPECT_EQ(w->GrnNo.Text(), "4000001");
        EXPECT_EQ(w->PoNo.Value("SupplierId"), "4");
        prompt.answers.clear();
    }
    // A deleted or superseded note does not count.
    Exec("delete from Purchase where Types = 1");
    auto w = NewWindow();
    prompt.Clear();
    ChooseOrder(*w, 7000001);
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(w->GrdDetails.Rows(), 1);
}

// ---- Line arithmetic ----

TEST_F(GrnWindowTest, EditsRecomputeTheLine) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> start;
        const char* col;
        const char* typed;
        const char* expected;  // AcceptQty|Cost|Total|Discount|GTotal
    };
    // Traced cases: 12 × 2.5 = 30, less 3 gives 27. Typing Total 100 over quantity 8 sets Cost
    // 12.5 and leaves GTotal at 7. With no quantity or a zero one, the quantity becomes 1 and the
    // cost takes the whole 100. Ten over 3 gives 3.33, 0.25 over 2 gives 0.12 (half to even), and
    // "12kg" counts as 12.
    const Case cases[] = {
        {"accepted quantity",
         {{"Cost", "2.5"}, {"Discount", "3"}},
         "AcceptQty",
         "12",
         "12|2.5|30|3|27"},
        {"cost", {{"AcceptQty", "4"}, {"Discount", "1"}}, "Cost", "2.55", "4|2.55|10.2|1|9.2"},
        {"cost, not rounded", {{"AcceptQty", "3"}}, "Cost", "2.555", "3|2.555|7.665||7.665"},
        {"discount amount",
         {{"AcceptQty", "10"}, {"Cost", "4.5"}},
         "Discount",
         "4.5",
         "10|4.5|45|4.5|40.5"},
        {"negative quantity", {{"Cost", "4.5"}}, "AcceptQty", "-10", "-10|4.5|-45||-45"},
        // The quantity as its column keeps it, before the line is worked out.
        {"a quantity to three places",
         {{"Cost", "2"}},
         "AcceptQty",
         "1.23456",
         "1.235|2|2.47||2.47"},
        {"total over a quantity",
         {{"AcceptQty", "8"}, {"GTotal", "7"}},
         "Total",
         "100",
         "8|12.5|100||7"},
        {"total without a quantity", {}, "Total", "100", "1|100|100||"},
        {"total over a zero quantity", {{"AcceptQty", "0"}}, "Total", "100", "1|100|100||"},
        {"cost to two places", {{"AcceptQty", "3"}}, "Total", "10", "3|3.33|10||"},
        {"a half goes to the even digit", {{"AcceptQty", "2"}}, "Total", "0.25", "2|0.12|0.25||"},
        {"a cell read by its number", {{"Cost", "2.5"}}, "AcceptQty", "12kg", "12kg|2.5|30||30"},
        {"quantity changes nothing else",
         {{"AcceptQty", "2"}, {"Cost", "3"}, {"Total", "9"}},
         "Qty",
         "5",
         "2|3|9||"},
        {"free quantity changes nothing else",
         {{"AcceptQty", "2"}, {"Cost", "3"}, {"Total", "9"}},
         "FreeQty",
         "5",
         "2|3|9||"},
        {"warehouse quantity changes nothing else",
         {{"AcceptQty", "2"}, {"Cost", "3"}, {"Total", "9"}},
         "wQty",
         "1",
         "2|3|9||"},
        {"sale changes nothing else",
         {{"AcceptQty", "2"}, {"Cost", "3"}, {"Total", "9"}},
         "Sale",
         "7",
         "2|3|9||"},
    };
    // One window serves every case, and its grid is emptied at the start of each case.
    auto w = NewWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->GrdDetails.RemoveAll();
        // Every start row also gets barcode 100 so it is a real line.
        std::vector<std::pair<const char*, const char*>> cells(c.start);
        cells.push_back({"BarCode", "100"});
        auto& g = w->GrdDetails;
        // The row has one empty text per grid column, and only the case's cells are filled.
        std::vector<std::string> row(static_cast<size_t>(g.Cols()));
        for (const auto& [col, text] : cells) row[static_cast<size_t>(g.ColumnAt(col))] = text;
        g.AddRow(std::move(row));
        // Types the case's text into that cell as the operator would.
        Edit(*w, 0, c.col, c.typed);
        EXPECT_EQ(Cells(*w, 0, {"AcceptQty", "Cost", "Total", "Discount", "GTotal"}), c.expected);
        // The floor quantity follows the quantities it is made of: the
        // accepted and free less the warehouse's, as the save splits them.
        const std::string col = c.col;
        // FQty is worked out only after a quantity edit, as accepted + free − warehouse. After any
        // other edit it stays empty, since no start row sets it.
        if (col == "AcceptQty" || col == "FreeQty" || col == "wQty")
            EXPECT_EQ(g.CellText(0, "FQty"),
                      sql::FormatNumber(g.CellNumber(0, "AcceptQty") + g.CellNumber(0, "FreeQty") -
                                        g.CellNumber(0, "wQty")));
        else
            EXPECT_EQ(g.CellText(0, "FQty"), "");
    }
}

TEST_F(GrnWindowTest, AnEditRecountsThePanel) {
    auto w = NewWindow();
    // The two rows total 45 + 10 before the edit.
    AddRow(*w, {{"BarCode", "100"}, {"AcceptQty", "10"}, {"Cost", "4.5"}, {"Total", "45"}});
    AddRow(*w, {{"BarCode", "101"}, {"AcceptQty", "2"}, {"Cost", "5"}, {"Total", "10"}});
    w->Discount.SetText("11");
    // Raising row 2 to 4 makes its total 4 × 5 = 20. The panel then reads quantity 10 + 4 = 14,
    // total 45 + 20 = 65, and percent 11 / 65 = 16.92 with a net of 65 − 11 = 54.
    Edit(*w, 1, "AcceptQty", "4");
    EXPECT_EQ(Panel(*w), "2|14|0|65|11|16.92|54");
}

// ---- Totals ----

TEST_F(GrnWindowTest, TheTotalsCountTheRowsWithABarcode) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<const char*, const char*>>> rows;
        const char* discount;
        const char* before;    // NetTotal before the recount
        const char* expected;  // items|qty|free|total|discount|pdisc|net
        double returned;
    };
    // In the first case the unbarcoded middle row's 99, 9 and 999 are left out: quantity 2 + 3 =
    // 5, free 1 (FQty is not free) and total 10.5 + 4.25 = 14.75. In the third case the lines
    // total 0.625, which the panel shows as 0.62 while ComputeTotals returns the unrounded sum.
    const Case cases[] = {
        {"rows 1 and 3 with barcodes",
         {{{"BarCode", "100"}, {"AcceptQty", "2"}, {"FreeQty", "1"}, {"Total", "10.5"}},
          {{"AcceptQty", "99"}, {"FreeQty", "9"}, {"Total", "999"}},
          {{"BarCode", "101"}, {"AcceptQty", "3"}, {"FQty", "7"}, {"Total", "4.25"}}},
         "",
         "",
         "3|5|1|14.75||0|14.75",
         14.75},
        {"a discount against the total",
         {{{"BarCode", "100"}, {"AcceptQty", "10"}, {"Total", "1000"}}},
         "50",
         "",
         "1|10|0|1000|50|5|950",
         1000},
        {"the total rounded to two places",
         {{{"BarCode", "100"}, {"Total", "0.125"}}, {{"BarCode", "101"}, {"Total", "0.5"}}},
         "",
         "",
         "2|0|0|0.62||0|0.62",
         0.625},
        {"no lines and a discount: no percent, the net from the lines",
         {},
         "50",
         "950",
         "0|0|0|0|50|0|-50",
         0},
        {"closing stock",
         {{{"BarCode", "100"}, {"AcceptQty", "-10"}, {"Total", "-45"}}},
         "",
         "",
         "1|-10|0|-45||0|-45",
         -45},
    };
    auto w = NewWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& g = w->GrdDetails;
        g.RemoveAll();
        for (const auto& cells : c.rows) {
            std::vector<std::string> row(static_cast<size_t>(g.Cols()));
            for (const auto& [col, text] : cells) row[static_cast<size_t>(g.ColumnAt(col))] = text;
            g.AddRow(std::move(row));
        }
        w->Discount.SetText(c.discount);
        // The net box is preset to show that the recount overwrites it.
        w->NetTotal.SetText(c.before);
        // ComputeTotals returns the lines' unrounded total, and UpdateTotal then fills the panel.
        EXPECT_DOUBLE_EQ(w->ComputeTotals(), c.returned);
        w->UpdateTotal();
        EXPECT_EQ(Panel(*w), c.expected);
    }
}

// On entering the box 20 of 200 gives 10 percent and 180 net. Leaving it with 30 gives 15 percent
// and 170.
TEST_F(GrnWindowTest, TheDiscountBoxRecountsOnEnteringAndLeaving) {
    auto w = NewWindow();
    AddRow(*w, {{"BarCode", "100"}, {"AcceptQty", "10"}, {"Total", "200"}});
    w->Discount.SetText("20");
    w->Discount_GotFocus();
    EXPECT_EQ(Panel(*w), "1|10|0|200|20|10|180");
    w->Discount.SetText("30");
    w->Discount_LostFocus();
    EXPECT_EQ(Panel(*w), "1|10|0|200|30|15|170");
}

// ---- Keys ----

TEST_F(GrnWindowTest, EnterWalksTheQuantitiesOfALine) {
    AddOrder(7000001, 7, 45, 0, {{100, 10, 0, 0, 4.5, 0}, {101, 1, 0, 0, 12, 0}});
    auto w = NewWindow();
    ChooseOrder(*w, 7000001);
    auto& g = w->GrdDetails;
    struct Case {
        int col;
        int row, nextRow;
        const char* nextCol;
    };
    // Enter on any of the first three columns jumps to Qty. It then walks Qty, FreeQty, AcceptQty,
    // wQty and FQty. From FQty it wraps to the next row's Qty, or stays on the last row.
    const Case cases[] = {
        {goods_received::colBarCode, 0, 0, "Qty"},
        {goods_received::colDescription, 0, 0, "Qty"},
        {goods_received::colP, 0, 0, "Qty"},
        {goods_received::colQty, 0, 0, "FreeQty"},
        {goods_received::colFreeQty, 0, 0, "AcceptQty"},
        {goods_received::colAcceptQty, 0, 0, "wQty"},
        {goods_received::colwQty, 0, 0, "FQty"},
        {goods_received::colFQty, 0, 1, "Qty"},
        {goods_received::colFQty, 1, 1, "Qty"},  // the last row stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + " row " + std::to_string(c.row));
        g.SetCurrentCell(c.row, c.col);
        int key = ui::kKeyEnter;
        w->GrdDetails_KeyStroke(key, 0);
        // The key reset to 0 shows the window handled Enter itself.
        EXPECT_EQ(key, 0);
        EXPECT_EQ(g.Row(), c.nextRow);
        EXPECT_EQ(g.ColumnName(g.Col()), c.nextCol);
        EXPECT_TRUE(g.ColumnVisible(g.Col()));
    }
    // Elsewhere Enter is left to the grid.
    for (int col : {goods_received::colCost, goods_received::colSale, goods_received::colTotal,
                    goods_received::colExpirey}) {
        g.SetCurrentCell(0, col);
        int key = ui::kKeyEnter;
        w->GrdDetails_KeyStroke(key, 0);
        // The key left unchanged passes Enter on to the grid's own handling.
        EXPECT_EQ(key, ui::kKeyEnter) << col;
        EXPECT_EQ(g.Col(), col);
    }
}

TEST_F(GrnWindowTest, F4OnTheExpiryOpensTheCalendarWhoseDateGoesIntoTheLine) {
    AddOrder(7000001, 7, 45, 0, {{100, 10, 0, 0, 4.5, 0, 0, "03/09/2012"}, {101, 1, 0, 0, 12, 0}});
    auto w = NewWindow();
    // The window is shown so that the calendar's visibility can be true at all.
    w->resize(1200, 700);
    w->show();
    ChooseOrder(*w, 7000001);
    auto& g = w->GrdDetails;
    // Not on another column, the hidden ItemCode among them.
    for (int col : {goods_received::colItemCode, goods_received::colCost}) {
        g.SetCurrentCell(0, col);
        int key = ui::kKeyF4;
        w->GrdDetails_KeyStroke(key, 0);
        EXPECT_FALSE(w->ddDate.isVisible()) << col;
    }
    g.SetCurrentCell(0, goods_received::colExpirey);
    int key = ui::kKeyF4;
    w->GrdDetails_KeyStroke(key, 0);
    EXPECT_TRUE(w->ddDate.isVisible());
    // The calendar opens on the line's own expiry, read month first as 9 March 2012.
    EXPECT_EQ(w->ddDate.Value(), QDate(2012, 3, 9));
    // Clicked in the calendar.
    emit w->ddDate.calendarWidget()->clicked(QDate(2013, 7, 4));
    EXPECT_EQ(g.CellText(0, "Expirey"), "04/07/2013");
    EXPECT_EQ(g.CellText(1, "Expirey"), "");
    // After a date is picked, the cursor moves on to Total and the calendar closes.
    EXPECT_EQ(g.ColumnName(g.Col()), "Total");
    EXPECT_FALSE(w->ddDate.isVisible());
    // Typed and confirmed with Enter, on the second line.
    g.SetCurrentCell(1, goods_received::colExpirey);
    key = ui::kKeyF4;
    w->GrdDetails_KeyStroke(key, 0);
    ASSERT_TRUE(w->ddDate.isVisible());
    w->ddDate.SetValue(QDate(2014, 12, 7));
    int enter = ui::kKeyEnter;
    // Enter takes the date set in the box into the current line, the second one.
    w->ddDate.KeyPress(enter);
    EXPECT_EQ(g.CellText(1, "Expirey"), "07/12/2014");
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.ColumnName(g.Col()), "Total");
    EXPECT_FALSE(w->ddDate.isVisible());
    // Esc leaves the line as it was.
    g.SetCurrentCell(1, goods_received::colExpirey);
    key = ui::kKeyF4;
    w->GrdDetails_KeyStroke(key, 0);
    w->ddDate.SetValue(QDate(2015, 1, 1));
    int esc = ui::kKeyEscape;
    // Esc closes the calendar without writing 1 January 2015.
    w->ddDate.KeyPress(esc);
    EXPECT_EQ(g.CellText(1, "Expirey"), "07/12/2014");
    EXPECT_FALSE(w->ddDate.isVisible());
}

}  // namespace
