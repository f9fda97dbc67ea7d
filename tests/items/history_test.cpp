// Item history and item reports: the sale and purchase histories as
// reports, the item reports, the change-log and sale grids, the views the
// histories read, and what a failure shows.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "ItemTestShop.h"
#include "core/ItemHistory.h"
#include "core/ItemTools.h"
#include "core/report/Render.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/RowsRead.h"
#include "core/report/frmPrint.h"
#include "core/ui/Keys.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "fixtures/ShownReport.h"
#include "items/ItemReports.h"
#include "tests/fixtures/Waits.h"

namespace {

using itemtest::ItemWindowTest;
using reftest::Column;
using Strings = std::vector<std::string>;

bool AnyContains(const Strings& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class ItemHistoryTest : public ItemWindowTest {
  protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        session.ShopName = "Brivalto Test";
        session.reports = std::make_unique<report::Reports>();
        items::DeclareItemDesigns(*session.reports);
        AddItem(101, "Basmati rice", 20, 25);
        AddItem(102, "Brown rice", 11, 14.5);
        AddItem(103, "Rice flour", 30, 40);
        // Bills of counter 1: a sale, a return of each kind, a deleted bill,
        // a type-6 bill, and a line whose header is missing.
        const char* bills[][3] = {{"11", "1", "'Asif'"},
                                  {"12", "0", "'Asif'"},
                                  {"13", "4", "'Bilal'"},
                                  {"14", "-1", "'Asif'"},
                                  {"15", "6", "'Asif'"}};
        for (const auto& b : bills) {
            Exec(std::string("insert into BillMaster (BillNo, BillDate, BillTime, UserName, "
                             "CounterID, Types, UserID) values (") +
                 b[0] + ", '03/05/2024', '03/05/2024', " + b[2] + ", 1, " + b[1] + ", 1)");
            Exec(std::string("insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, "
                             "Cost, Types, CounterID, iDiscount) values ('03/05/2024', ") +
                 b[0] + ", 101, " + (b[1][0] == '0' || b[1][0] == '4' ? "-1" : "2") + ", 25, 20, " +
                 b[1] + ", 1, 10)");
        }
        Exec(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
            "CounterID) values ('03/05/2024', 99, 101, 7, 25, 20, 1, 1)");
        // Goods received of item 101 (type 1) and a note of another type.
        fixtures::Shop(*db).AddSupplier(5, "Punjab Mills");
        Exec(
            "insert into Purchase (GrnNo, GrnDate, SupplierId, Types, G, BillNo) values (7, "
            "'02/01/2024', 5, 1, 31, 'B-77')");
        Exec(
            "insert into PurchaseDetail (GrnNo, BarCode, Qty, FreeQty, AcceptQty, Cost, Price, "
            "Total, Discount, DNetTotal, types) values (7, 101, 40, 0, 40, 19.5, 25, 780, 0, "
            "780, 1)");
        Exec(
            "insert into Purchase (GrnNo, GrnDate, SupplierId, Types) values (8, '02/02/2024', 5, "
            "4)");
        Exec(
            "insert into PurchaseDetail (GrnNo, BarCode, Qty, AcceptQty, Cost, Total, types) "
            "values (8, 102, 3, 3, 11, 33, 4)");
    }
    Strings Shown() {
        report::frmPrint* v = session.reports->OpenViewer();
        return v ? fixtures::ShownLinesOf(*v->CRV) : Strings{};
    }
};

TEST_F(ItemHistoryTest, TheBillViewsGiveEveryColumnTheReportsRead) {
    for (const char* view : {"BillReport", "BillReportClear"})
        EXPECT_NO_THROW(session.MainConnection->Execute(
            std::string("select BILLNo, BillDate, BillTime, CounterID, UserID, UserName, ShiftID, "
                        "Departmentid, DepartmentName, BarCode, Description, Row, Qty, Price, "
                        "Cost, Total, Types from ") +
            view))
            << view;
    // One row per bill line; the header's number is null without a header.
    EXPECT_EQ(Rows("select BILLNo, Types, Description, DepartmentName from BillReport where "
                   "Types = 1 order by BILLNo"),
              (Strings{"NULL|1|Basmati rice|Grocery", "11|1|Basmati rice|Grocery"}));
}

TEST_F(ItemHistoryTest, SaleHistoryListsTheItemsBillsOfTypesZeroToFive) {
    ASSERT_TRUE(core::ShowItemSaleHistory(session, 2, 101));
    const Strings lines = Shown();
    EXPECT_TRUE(AnyContains(lines, "Bill Detail Report")) << lines.size();
    EXPECT_TRUE(AnyContains(lines, "Brivalto Test"));
    for (const char* bill : {"| 11 |", "| 12 |", "| 13 |"})
        EXPECT_TRUE(AnyContains(lines, bill)) << bill;
    for (const char* bill : {"| 14 |", "| 15 |", "| 99 |"})
        EXPECT_FALSE(AnyContains(lines, bill)) << bill;
    EXPECT_TRUE(AnyContains(lines, "Discount"));  // the discount band is shown
    EXPECT_TRUE(AnyContains(lines, "Counter: 1"));
    // the rows the sheet was made of (SharedRs holds them only when they
    // came in before the call returned)
    const report::frmPrint* viewer = session.reports->OpenViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->CRV->ReportSource()->Data(), nullptr);
    EXPECT_EQ(viewer->CRV->ReportSource()->Data()->RecordCount(), 3);
    // Kind 1 is the other listing design over the same posted lines, which
    // are no cleared bills.
    ASSERT_TRUE(core::ShowItemSaleHistory(session, 1, 101));
    EXPECT_TRUE(AnyContains(Shown(), "Bill Detail Report"));
    EXPECT_FALSE(AnyContains(Shown(), "Cleared"));
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(ItemHistoryTest, PurchaseHistoryListsTheItemsGoodsReceived) {
    ASSERT_TRUE(core::ShowItemPurchaseHistory(session, 101));
    const Strings lines = Shown();
    EXPECT_TRUE(AnyContains(lines, "Item Purchase History"));
    EXPECT_TRUE(AnyContains(lines, "Item: Basmati rice"));
    EXPECT_TRUE(AnyContains(lines, "Punjab Mills"));
    EXPECT_TRUE(AnyContains(lines, "780.00"));
    EXPECT_EQ(session.reports->OpenViewer()->CRV->Zoom(), 125);
    EXPECT_TRUE(prompt.shown.empty());
    // An item without goods received: no sheet of headings, the operator is
    // told why, and the report window keeps what it showed. That holds for a
    // read done within the window's short wait (one that comes later has
    // cleared the sheet for its bar, and is told after the call returned):
    // held to it, however busy the machine.
    {
        fixtures::ReadAtOnce atOnce;
        EXPECT_FALSE(core::ShowItemPurchaseHistory(session, 103));
    }
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.Last().text,
              "Item 103 is on no goods-received note: its purchase history has nothing to list.");
    EXPECT_EQ(Shown(), lines);
}

TEST_F(ItemHistoryTest, AFailureSaysWhatFailed) {
    Exec("drop view PurchaseReport");
    {
        // A read that fails within the window's short wait is told before
        // the call returns, which says nothing was shown: held to that path,
        // however busy the machine.
        fixtures::ReadAtOnce atOnce;
        EXPECT_FALSE(core::ShowItemPurchaseHistory(session, 101));
    }
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.Last().text.find("its query failed"), std::string::npos) << prompt.Last().text;
    prompt.Clear();
    {
        // One that fails after the short wait is told in the same words once
        // it has failed, and its report window's bar goes.
        report::RowsRead::ShortRead late(0, 0);
        core::ShowItemPurchaseHistory(session, 101);
    }
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !prompt.shown.empty(); })) << "nothing was said";
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.Last().text.find("The goods received of item 101 cannot be shown: its query "
                                      "failed"),
              std::string::npos)
        << prompt.Last().text;
    EXPECT_TRUE(fixtures::NoReportWindowLeft(*session.reports));
    prompt.Clear();
    session.reports = std::make_unique<report::Reports>();  // no item designs declared
    EXPECT_FALSE(core::ShowItemSaleHistory(session, 1, 101));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.Last().text.find("report design AllBillReportClear"), std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(prompt.Last().text.find("Printer Erorr"), std::string::npos);
}

TEST_F(ItemHistoryTest, TheLabelsShowTheHistoriesOfTheItemInTheBox) {
    w->lblSale_Click();  // an empty box: nothing
    EXPECT_EQ(session.reports->OpenViewer(), nullptr);
    w->BarCode.SetText("101");
    w->lblCost_Click();
    EXPECT_TRUE(AnyContains(Shown(), "Punjab Mills"));
    w->lblSale_Click();
    EXPECT_TRUE(AnyContains(Shown(), "Bill Detail Report"));
    EXPECT_TRUE(AnyContains(Shown(), "Basmati rice"));
}

TEST_F(ItemHistoryTest, TheItemReportsListTheirItemsUnderTheirHeadings) {
    Exec("insert into PODetail (PoNo, Types, BarCode) values (1, 1, 102)");
    w->Cost_DblClick();  // never ordered
    Strings lines = Shown();
    EXPECT_TRUE(AnyContains(lines, "BarCode | Description | Cost | Sale"));
    EXPECT_TRUE(AnyContains(lines, "101 | Basmati rice | 20.00 | 25.00"));
    EXPECT_FALSE(AnyContains(lines, "Brown rice"));
    EXPECT_EQ(session.reports->OpenViewer()->CRV->Zoom(), 95);
    w->NetCost_DblClick();  // never received
    lines = Shown();
    EXPECT_FALSE(AnyContains(lines, "Basmati rice"));
    EXPECT_TRUE(AnyContains(lines, "Brown rice"));
    w->UAN_DblClick();  // all items
    lines = Shown();
    EXPECT_TRUE(AnyContains(lines, "Items 3"));
}

TEST_F(ItemHistoryTest, AnItemReportWithoutItemsShowsNothing) {
    Exec("insert into PODetail (PoNo, Types, BarCode) select 1, 1, BARCODE from ITEMS");
    w->Cost_DblClick();
    // the rows are read off the window's thread: on a busy machine it is
    // said once they are in, and the bar's window goes
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !prompt.shown.empty(); })) << "nothing was said";
    EXPECT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.Last().text,
              "Every item is on some purchase-order line: the list of items never ordered has "
              "nothing to list.");
    EXPECT_TRUE(fixtures::NoReportWindowLeft(*session.reports));
}

// A shop's whole item list is read in the background: the double-click
// returns with the report window standing and the rows still coming (no
// copy of them kept beside the report's own), and once they are in the
// list holds every item.
TEST_F(ItemHistoryTest, TheWholeItemListOfABigShopIsReadInTheBackground) {
    const std::string columns =
        "Description, DepartmentID, CategoryID, SectionID, COST, Price, LongDescription, NetCost";
    for (int i = 0; i < 14; ++i)  // the three items, 49,152 of them
        Exec("insert into ITEMS (BARCODE, " + columns +
             ") select BARCODE + (select max(BARCODE) from ITEMS), " + columns + " from ITEMS");
    report::RowsRead::ShortRead background(0, 0);
    w->UAN_DblClick();
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(session.SharedRs.RecordCount(), 0) << "the rows were read before the click returned";
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }, 120000));
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(v->CRV->ReportSource()->Data()->RecordCount(), 49152);
    EXPECT_TRUE(AnyContains(fixtures::ShownLinesOf(*v->CRV), "Items 49,152"));
    EXPECT_EQ(v->CRV->Zoom(), 95);
}

TEST_F(ItemHistoryTest, TheItemListExportsToPdf) {
    w->UAN_DblClick();
    const QString path = QString::fromStdString(fixtures::Folder() + "/item_reports.pdf");
    ASSERT_TRUE(session.reports->OpenViewer()->CRV->ExportPdf(path));
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* part : {"Brivalto Test", "Item List", "BarCode", "Description", "Sale",
                             "Basmati rice", "103", "40.00", "Items 3"})
        EXPECT_TRUE(text.contains(part)) << part << "\n" << text.toStdString();
}

TEST_F(ItemHistoryTest, TheGridsOfTheHistoryTabs) {
    Exec(
        "insert into ChangeRate (Name, OldDescription, NewDescription, BarCode, Cost, Price, "
        "ItemDate, Deleted, OldCost, OldPrice) values ('Asif', 'Tea', 'Tea', 102, 11, 14.5, "
        "'03/05/2024', 0, 11, 13)");
    Exec(
        "insert into ChangeRate (Name, OldDescription, NewDescription, BarCode, Cost, Price, "
        "ItemDate, Deleted, OldCost, OldPrice) values ('Asif', 'Tea', 'Tea', 103, 30, 40, "
        "'03/05/2024', 0, 30, 40)");
    w->HisDate.SetValue(QDate(2024, 3, 5));
    w->HisDate_DateChosen();  // the price changes of that day
    EXPECT_EQ(Column(w->ItemHistroy, "BarCode"), (Strings{"102"}));
    w->ItemHistroy.SetCurrentCell(0, 0);
    w->ItemHistroy_DblClick();
    EXPECT_EQ(w->UAN.Text(), "102");

    w->BarCode.SetText("101");
    w->btnSale_Click();
    EXPECT_EQ(w->SaleGrid.Rows(), 6);
    w->BillQuery.SetText("101, 102");
    int k = ui::kKeyF4;
    w->BillQuery_KeyUp(k, 0);
    EXPECT_EQ(w->SaleGrid.Rows(), 6);
    // A user who is not an administrator types barcodes only.
    w->BillQuery.SetText("1) delete from BillDetail where (1=1");
    w->BillQuery_KeyUp(k, 0);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.Last().text, core::kNotABarcodeList);
    EXPECT_EQ(One("select count(*) from BillDetail"), "6");
    EXPECT_EQ(w->SaleGrid.Rows(), 6);
    // An administrator's text, once confirmed, runs read-only, and an error
    // is shown, not fatal.
    session.UserAdmin = 1;
    prompt.Clear();
    w->BillQuery_KeyUp(k, 0);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_NE(prompt.Last().text.find("Only a query that reads"), std::string::npos);
    EXPECT_EQ(One("select count(*) from BillDetail"), "6");
    w->BillQuery.SetText("no such thing");
    w->BillQuery_KeyUp(k, 0);
    EXPECT_EQ(prompt.shown.size(), 4u);
    EXPECT_EQ(w->SaleGrid.Rows(), 6);
}

}  // namespace
