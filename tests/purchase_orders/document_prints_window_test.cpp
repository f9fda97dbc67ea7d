// The one-document prints of the order, floor and goods-received windows,
// pressed as the operator does: the document's lines and its saved header
// are read by a worker, off the window's thread, with the report window's
// bar; the sheet carries the lines and totals summed by hand, and a
// document with nothing printable is said with no report window left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/DocumentReport.h"
#include "core/ShowReport.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Recordset.h"
#include "fixtures/BusyReport.h"
#include "fixtures/EntryShop.h"
#include "fixtures/ShownReport.h"
#include "fixtures/Waits.h"
#include "fixtures/WorkerGate.h"
#include "fixtures/WorkerThreads.h"
#include "floor/frmFloorSale.h"
#include "goods_received/GrnPrint.h"
#include "goods_received/GrnShop.h"
#include "goods_received/frmPurchase.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "rules/FloorSave.h"
#include "rules/GrnSave.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kOil = "\u0632\u064a\u062a \u0632\u064a\u062a\u0648\u0646";  // olive oil

class DocumentPrintsTest : public entryshop::EntryShopTest {
  protected:
    void SetUp() override {
        EntryShopTest::SetUp();
        session.UserAdmin = 1;
        session.ShopName = "Brivalto Test";
        session.ShopAddress = "12 Market Road";
        session.ShopPhone = "Ph 555-0100";
        session.reports = std::make_unique<report::Reports>();
        core::DeclareDocumentDesigns(*session.reports);
        goods_received::DeclareGoodsReceivedDesigns(*session.reports);
        AddItem(100, "Basmati Rice", 40, 60, "-", "12");
        AddItem(200, "Brown Rice", 30, 45, "-", "6");
        AddItem(300, kOil, 50, 55, "-", "4");
        AddItem(400, "Sugar", 20, 20, "-", "1");  // sells at its cost

        // Order 4000017 of Acme, 3 May 2026: 10 x 40 = 400.00, the oil
        // 3 x 50 less 10 % = 135.00, the rice again 2 x 40 = 80.00, sugar
        // at cost 5 x 20 = 100.00; brown rice without a quantity is not
        // printed. Lines 715.00; saved less 35.75 (5 %), net 679.25.
        fixtures::Shop(*session.MainConnection)
            .AddOrder(4000017, 4, 715, 35.75,
                      {{100, 10, 0, 0, 40, 0, 60},
                       {300, 3, 0, 0, 50, 10, 55},
                       {100, 2, 0, 0, 40, 0, 60},
                       {400, 5, 0, 0, 20, 0, 20},
                       {200, 0, 0, 0, 30, 0, 45}},
                      "05/03/2026");
        // Order 4000018: its one line has no cost.
        fixtures::Shop(*session.MainConnection)
            .AddOrder(4000018, 4, 0, 0, {{100, 5, 0, 0, 0, 0, 60}}, "05/03/2026");

        // Sale to floor 7000003 of Zenith, 9 May 2026 (the header keeps no
        // total): 6 x 30 = 180.00, the oil 2 x 50 = 100.00, sugar at cost
        // 4 x 20 = 80.00, brown rice again 1 x 30 = 30.00; rice without a
        // cost is not printed. Lines 390.00; less 20.00 (5.13 %), net 370.00.
        Exec(
            "insert into PoMaster (PoNo, Types, SupplierID, GrnNo, PoDate, Remarks, Discount) "
            "values (7000003, 5, 7, 0, '05/09/2026', '', 20), "
            "(7000004, 5, 7, 0, '05/09/2026', '', 0)");
        FloorLine(7000003, 1, 200, 6, 30, 45);
        FloorLine(7000003, 2, 300, 2, 50, 55);
        FloorLine(7000003, 3, 400, 4, 20, 20);
        FloorLine(7000003, 4, 200, 1, 30, 45);
        FloorLine(7000003, 5, 100, 3, 0, 60);
        FloorLine(7000004, 1, 200, 0, 30, 45);  // no quantity: nothing printable

        // Goods-received note 4000003 of Acme, 3 May 2026, without an order:
        // 10 x 40 = 400.00, the oil 4 x 50 = 200.00, sugar at cost 5 x 20 =
        // 100.00, the rice again 2 x 40 = 80.00. Lines 780.00; less 40.00
        // (5.13 %), net 740.00.
        rules::goods_received::GrnDocument d;
        auto& h = d.header;
        h.grnNo = "4000003";
        h.book = "58";
        h.grnDate = QDate(2026, 5, 3);
        h.poNo = "0";
        h.supplierId = 4;
        h.supplierName = "Acme";
        h.fileNo = "0";
        h.discount = "40";
        h.userName = "Manager";
        d.lines = {grntest::Line(0, "100", "10", "0", "10", "0", "40", "60", "400"),
                   grntest::Line(1, "300", "4", "0", "4", "0", "50", "55", "200"),
                   grntest::Line(2, "400", "5", "0", "5", "0", "20", "20", "100"),
                   grntest::Line(3, "100", "2", "0", "2", "0", "40", "60", "80")};
        const rules::goods_received::GrnSaveResult saved =
            rules::goods_received::Save(*session.MainConnection, d, QDate(2026, 5, 3));
        ASSERT_EQ(saved.number, "4000003");

        // Every statement from here on is logged with its connection and
        // thread; the windows are made over the logged connection.
        log = fixtures::LogStatements(session.MainConnection);
        session.OrderFormMode = 1;
        order = std::make_unique<purchase_orders::frmPurchaseOrder>(session);
        order->Load();
        order->BtnNew_Click();
        order->chkAuto.SetValue(0);
        ASSERT_TRUE(order->SupplierID.ChooseRowWhere("SupplierName", "Acme"));
        session.OrderFormMode = rules::floor::kSaleToFloor;
        floor = std::make_unique<floor_transfers::frmFloorSale>(session);
        floor->Load();
        floor->BtnNew_Click();
        session.PurchaseFormMode = goods_received::kGoodsReceived;
        note = std::make_unique<goods_received::frmPurchase>(session);
        note->Load();
    }
    void TearDown() override {
        order.reset();
        floor.reset();
        note.reset();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void FloorLine(long long no, int r, long long barcode, double qty, double cost, double price) {
        auto n = [](double v) { return sql::FormatNumber(v); };
        Exec(
            "insert into PODetail (PoNo, Types, R, BarCode, P, Ctn, Unit, Qty, FreeQty, Cost, "
            "Price, OldCost, Discount, ItemCode, Bar, wQty, PoDate) values (" +
            std::to_string(no) + ", 5, " + std::to_string(r) + ", " + std::to_string(barcode) +
            ", '(1x0+" + n(qty) + ")+0', 0, " + n(qty) + ", " + n(qty) + ", 0, " + n(cost) + ", " +
            n(price) + ", " + n(cost) + ", 0, '--', 0, 0, '05/09/2026')");
    }

    enum class Window { Order, Floor, Note };
    struct Print {
        Window window;
        std::string number;
        bool belowCost = false, duplicates = false;
    };
    // Presses the window's Print for the document.
    void Press(const Print& p) {
        switch (p.window) {
            case Window::Order:
                order->PoNo.SetText(p.number);
                order->BtnPrint_Click();
                break;
            case Window::Floor:
                floor->PoNo.SetText(p.number);
                floor->BtnPrint_Click();
                break;
            case Window::Note:
                note->GrnNo.SetText(p.number);
                note->chkPrice.SetValue(p.belowCost ? 1 : 0);
                note->chkName.SetValue(p.duplicates ? 1 : 0);
                note->BtnPrint_Click();
                break;
        }
    }

    std::shared_ptr<fixtures::StatementLog> log;
    std::unique_ptr<purchase_orders::frmPurchaseOrder> order;
    std::unique_ptr<floor_transfers::frmFloorSale> floor;
    std::unique_ptr<goods_received::frmPurchase> note;
};

// A printed line: the cells between " | ", trimmed.
Strings CellsOf(const std::string& line) {
    Strings cells;
    size_t from = 0;
    for (;;) {
        const size_t bar = line.find(" | ", from);
        std::string cell = line.substr(from, bar == std::string::npos ? bar : bar - from);
        const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
        cells.push_back(a == std::string::npos ? std::string() : cell.substr(a, b - a + 1));
        if (bar == std::string::npos) return cells;
        from = bar + 3;
    }
}

TEST_F(DocumentPrintsTest, EachDocumentIsReadOffTheWindowsThreadWithItsLinesAndTotals) {
    report::RowsRead::ShortRead background(0, 0);
    struct Case {
        const char* name;
        Print print;
        const char* statement;  // the printed lines' read
        const char* sumLabel;   // the line that sums the amounts
        // Each printed line: its description and its amount, in print order.
        std::vector<std::pair<std::string, std::string>> lines;
        Strings texts;  // what else the sheet says: number, totals, date
    };
    const std::vector<Case> cases = {
        {"order",
         {Window::Order, "4000017"},
         "Select * from PoReport Where not  Cost*Qty=0",
         "Total",
         {{"Basmati Rice", "400.00"},
          {kOil, "135.00"},
          {"Basmati Rice", "80.00"},
          {"Sugar", "100.00"}},
         {"Order No. 17", "Date: 03/05/2026", "Total: 715.00", "Less 5 %: 35.75", "Net: 679.25"}},
        {"floor",
         {Window::Floor, "7000003"},
         "Select * from PoReport Where Cost*Qty>0",
         "Total",
         {{"Brown Rice", "180.00"}, {kOil, "100.00"}, {"Sugar", "80.00"}, {"Brown Rice", "30.00"}},
         {"Document No. 7000003", "Date: 09/05/2026", "Total: 390.00", "Less 5.13 %: 20.00",
          "Net: 370.00"}},
        {"goods received",
         {Window::Note, "4000003"},
         "Select * from  PurchaseReport Where GrnNo=4000003",
         "Lines",
         {{"Basmati Rice", "400.00"},
          {kOil, "200.00"},
          {"Sugar", "100.00"},
          {"Basmati Rice", "80.00"}},
         {"GRN No: 3", "Date: 03/05/2026", "Total: 780.00", "Less 5.13 %: 40.00", "Net: 740.00"}},
        {"goods received, at or below cost",
         {Window::Note, "4000003", true},
         "Select * from  PurchaseReport Where BarCode in",
         "Lines",
         {{"Sugar", "100.00"}},
         {"GRN No: 3", "Total: 780.00", "Less 5.13 %: 40.00", "Net: 740.00"}},
        {"goods received, items on two lines",
         {Window::Note, "4000003", false, true},
         "Select * from  PurchaseReport Where BarCode in",
         "Lines",
         {{"Basmati Rice", "400.00"}, {"Basmati Rice", "80.00"}},
         {"GRN No: 3", "Total: 780.00", "Net: 740.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        log->Forget();
        Press(c.print);
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
        EXPECT_EQ(prompt.Count(), 0);
        EXPECT_EQ(v->CRV->Zoom(), 95);

        // The lines were read by a worker on a thread of its own, and so was
        // the document's saved header.
        const std::vector<fixtures::StatementLog::Ran> read = log->Naming(c.statement);
        ASSERT_FALSE(read.empty());
        for (const fixtures::StatementLog::Ran& r : read) {
            EXPECT_TRUE(r.onWorker) << r.text;
            EXPECT_NE(r.thread, std::this_thread::get_id()) << r.text;
        }
        const std::vector<fixtures::StatementLog::Ran> header = log->Naming(
            c.print.window == Window::Note ? "from Purchase Where" : "from PoMaster where PoNo=");
        EXPECT_TRUE(std::any_of(header.begin(), header.end(), [](const auto& r) {
            return r.onWorker && r.thread != std::this_thread::get_id();
        }));

        // The sheet's lines with their amounts in order, then the sum of
        // the amounts and the saved totals.
        const Strings shown = fixtures::ShownLinesOf(*v->CRV);
        std::vector<std::pair<std::string, std::string>> printed;
        for (const std::string& line : shown) {
            const Strings cells = CellsOf(line);
            for (const auto& [description, amount] : c.lines)
                if (std::find(cells.begin(), cells.end(), description) != cells.end() &&
                    std::find(cells.begin(), cells.end(), amount) != cells.end()) {
                    printed.push_back({description, amount});
                    break;
                }
        }
        EXPECT_EQ(printed, c.lines) << ::testing::PrintToString(shown);
        double sum = 0;
        for (const auto& l : c.lines) sum += std::stod(l.second);
        const std::string total = sql::FormatNumber(sum) + ".00";
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                [&](const std::string& l) {
                                    const Strings cells = CellsOf(l);
                                    return std::find(cells.begin(), cells.end(), total) !=
                                               cells.end() &&
                                           l.find(c.sumLabel) != std::string::npos;
                                }))
            << c.sumLabel << " " << total << "\n"
            << ::testing::PrintToString(shown);
        for (const std::string& text : c.texts)
            EXPECT_TRUE(std::any_of(
                shown.begin(), shown.end(),
                [&](const std::string& l) { return l.find(text) != std::string::npos; }))
                << text << "\n"
                << ::testing::PrintToString(shown);
        // SharedRs ends holding the printed lines.
        EXPECT_EQ(session.SharedRs.RecordCount(), static_cast<long long>(c.lines.size()));
        v->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DocumentPrintsTest, NothingPrintableIsSaidAndLeavesNoReportWindow) {
    report::RowsRead::ShortRead background(0, 0);
    struct Case {
        const char* name;
        Print print;
        const char* said;
    };
    const Case cases[] = {
        {"an order whose line has no cost",
         {Window::Order, "4000018"},
         "Order 4000018 has nothing to print: it has no line with both a cost and a quantity."},
        {"no such order",
         {Window::Order, "4000099"},
         "Order 4000099 has nothing to print: it has no line with both a cost and a quantity."},
        {"a floor document without a quantity",
         {Window::Floor, "7000004"},
         "Document 7000004 has nothing to print: it has no line with both a cost and a "
         "quantity."},
        {"no such note",
         {Window::Note, "4000009"},
         "There is no saved note 4000009: nothing was printed."},
        {"a note with no line at or below cost",
         {Window::Note, "4000003", true},
         "No line of note 4000003 is at or below cost: nothing was printed."},
    };
    // The note's sugar now sells above its cost.
    Exec("update PurchaseDetail set Price=25 where GrnNo=4000003 and BarCode=400");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        Press(c.print);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return prompt.Count() > 0; }));
        EXPECT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text, c.said);
        // The report window that showed the bar is gone once it was said.
        EXPECT_TRUE(fixtures::NoReportWindowLeft(*session.reports));
    }
}

// Cancel while the worker is held at its first statement: the report
// window goes, nothing is said, SqlText and SharedRs stay as they were; the
// same print pressed again with the worker let through shows its sheet.
TEST_F(DocumentPrintsTest, CancelWhileTheLinesAreReadLeavesNothing) {
    report::RowsRead::ShortRead background(0, 0);
    auto gate = std::make_shared<fixtures::WorkerGate>();
    session.MainConnection =
        std::make_unique<fixtures::GatedMain>(std::move(session.MainConnection), gate);
    const Print prints[] = {
        {Window::Order, "4000017"}, {Window::Floor, "7000003"}, {Window::Note, "4000003"}};
    for (const Print& p : prints) {
        SCOPED_TRACE(p.number);
        gate->Close();
        prompt.Clear();
        session.SqlText = "what the last report left";
        session.SharedRs = sql::Recordset();
        Press(p);
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() > 0; }, 60000));
        QToolButton* cancel = fixtures::BusyReportCancel(*v);
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v.isNull(); }, 60000));
        EXPECT_EQ(gate->Waiting(), 0);
        EXPECT_EQ(prompt.Count(), 0);
        EXPECT_EQ(session.SqlText, "what the last report left");
        EXPECT_EQ(session.SharedRs.RecordCount(), 0);

        gate->Open();
        Press(p);
        v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }, 60000));
        EXPECT_EQ(prompt.Count(), 0);
        EXPECT_EQ(session.SharedRs.RecordCount(), 4);
        EXPECT_NE(gate->RanOn(), std::this_thread::get_id());
        v->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
