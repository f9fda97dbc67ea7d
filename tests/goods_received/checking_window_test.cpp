// The checking window: its three lists, the note pick and the text search.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/main/OnScreen.h"
#include "app/main/frmMain.h"
#include "core/WindowRegistry.h"
#include "core/report/Reports.h"
#include "core/ui/Clock.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "fixtures/ShownReport.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/GrnPrint.h"
#include "goods_received/TestPrint.h"
#include "goods_received/frmPurchase.h"

namespace {

using goods_received::TestPrint;

// Three suppliers' notes: Acme's 11 (book 7) with an over-cost line of its
// own, Zenith's 21 (book 3) whose only over-cost line is in a department with
// a "." in its name, Acme's 12 (book 5) without one, and Nova's 31 (book 9)
// whose over-cost item's description ends with "."; an opening-stock document
// 11 of Acme and a deleted note 13.
class CheckingWindow : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        session.reports = std::make_unique<report::Reports>();
        goods_received::DeclareGoodsReceivedDesigns(*session.reports);
        fixtures::Shop(*db)
            .AddDepartment(1, "Grocery", 1)
            .AddDepartment(2, "Bak.ery", 2)
            .AddSupplier(1, "Acme")
            .AddSupplier(2, "Zenith")
            .AddSupplier(3, "Nova");
        Item(101, "Basmati Rice", 1);
        Item(102, "Green Tea", 1);
        Item(103, "Rye Bread", 2);
        Item(104, "Old Stock.", 1);
        const std::string jul4 = "2011-07-04 00:00:00", jul5 = "2011-07-05 00:00:00";
        Note(11, 1, 1, 7, jul4, {{101, 10, 12}, {102, 15, 13}});  // line 2 over cost
        Note(12, 1, 1, 5, jul5, {{101, 10, 12}});
        Note(21, 1, 2, 3, jul4, {{103, 9, 8}, {101, 10, 11}});  // over cost only in "Bak.ery"
        Note(31, 1, 3, 9, jul5, {{104, 6, 5}});                 // "Old Stock." is left out
        Note(11, 4, 1, 1, jul4, {{102, 15, 13}});
        Note(13, 13, 1, 2, jul4, {{102, 15, 13}});
        session.PurchaseFormMode = 1;
        w = std::make_unique<TestPrint>(session);
        w->Load();
    }

    void Item(long long barcode, const std::string& description, int department) {
        fixtures::ItemRow item = fixtures::BareItem(barcode, description, department);
        item.itemCode = "--";
        item.category = item.section = 1;
        item.cost = item.price = 1;
        item.packing = "1";
        fixtures::Shop(*db).AddItem(item);
    }

    struct Line {
        long long barcode;
        double cost, price;
    };
    void Note(long long grnNo, int types, int supplier, int book, const std::string& date,
              const std::vector<Line>& lines) {
        session.MainConnection->Execute(
            "insert into Purchase (Fileno, G, GrnNo, GrnDate, PoDate, SupplierId, Types, Total, "
            "Discount, Gst, Less, NetTotal) values ('0', ?, ?, ?, ?, ?, ?, 100, 0, 0, 0, 100)",
            {book, static_cast<std::int64_t>(grnNo), sql::Value::Date(date), sql::Value::Date(date),
             supplier, types});
        int r = 0;
        for (const Line& l : lines)
            session.MainConnection->Execute(
                "insert into PurchaseDetail (R, GrnNo, BarCode, Qty, FreeQty, AcceptQty, Cost, "
                "Price, Total, Discount, ItemCode, types) values (?, ?, ?, 1, 0, 1, ?, ?, ?, 0, "
                "'--', ?)",
                {++r, static_cast<std::int64_t>(grnNo), static_cast<std::int64_t>(l.barcode),
                 l.cost, l.price, l.cost, types});
    }

    // The list as "Grnno|BookNo|R#|SupplierName" rows.
    std::vector<std::string> List() const {
        std::vector<std::string> out;
        const auto& g = w->CheckedGrid;
        for (int r = 0; r < g.Rows(); ++r)
            out.push_back(g.CellText(r, 0) + "|" + g.CellText(r, 1) + "|" + g.CellText(r, 2) + "|" +
                          g.CellText(r, 3));
        return out;
    }
    void Choose(const std::string& report) {
        ASSERT_TRUE(w->CheckingReport.ChooseRowWhere("Report", report)) << report;
    }
    // The shown note's lines, as "R BarCode" (the printed note's first two
    // columns).
    std::vector<std::string> ShownLines() const {
        std::vector<std::string> out;
        for (const std::string& line : fixtures::ShownLinesOf(*w->CRV))
            for (const char* code : {"101", "102", "103", "104"}) {
                const std::string mark = std::string(" | ") + code + " | ";
                const auto at = line.find(mark);
                if (at != std::string::npos && at < 6)
                    out.push_back(line.substr(0, at) + " " + code);
            }
        return out;
    }

    std::unique_ptr<TestPrint> w;
};

TEST_F(CheckingWindow, TheThreeListsOfTheWindowsType) {
    EXPECT_EQ(w->CheckingType(), 1);
    ASSERT_EQ(w->CheckingReport.Rows(), 5);
    Choose("Show All");
    EXPECT_EQ(List(), (std::vector<std::string>{"12|5|1|Acme", "11|7|2|Acme", "31|9|3|Nova",
                                                "21|3|4|Zenith"}));
    Choose("Errors");
    EXPECT_EQ(List(), (std::vector<std::string>{"11|7|1|Acme"}));
    EXPECT_EQ(w->ErrorsListShown(), 1);
    Choose("Party Wise");
    EXPECT_EQ(List(), (std::vector<std::string>{"11|7|1|Acme", "12|5|2|Acme", "31|9|3|Nova",
                                                "21|3|4|Zenith"}));
    EXPECT_EQ(w->ErrorsListShown(), 0);

    // The date range, both days included.
    w->chkDate.SetValue(1);
    w->FDate.SetValue(QDate(2011, 7, 5));
    w->TDate.SetValue(QDate(2011, 7, 5));
    Choose("Show All");
    EXPECT_EQ(List(), (std::vector<std::string>{"12|5|1|Acme", "31|9|2|Nova"}));
    w->FDate.SetValue(QDate(2011, 7, 4));
    Choose("Party Wise");
    EXPECT_EQ(List().size(), 4u);
}

// The window lists the type of the goods-received window that opened it, also
// when it was open already with another type.
TEST_F(CheckingWindow, ListsTheCallersType) {
    w->SetCheckingType(4);
    Choose("Show All");
    EXPECT_EQ(List(), (std::vector<std::string>{"11|1|1|Acme"}));
    w->SetCheckingType(1);
    EXPECT_TRUE(List().empty());  // the other type's list goes
    Choose("Show All");
    EXPECT_EQ(List().size(), 4u);
}

TEST_F(CheckingWindow, APickShowsTheNoteAndErrorsShowOnlyTheOverCostLines) {
    Choose("Party Wise");
    w->CheckedGrid.ChooseCell(0, 0);
    EXPECT_EQ(ShownLines(), (std::vector<std::string>{"1 101", "2 102"}));
    session.ShopName = "Corner Mart";
    w->CheckedGrid.ChooseCell(1, 0);
    w->CheckedGrid.ChooseCell(0, 0);
    const auto& lines = fixtures::ShownLinesOf(*w->CRV);
    EXPECT_NE(std::find_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("Corner Mart") != std::string::npos; }),
              lines.end());
    EXPECT_EQ(w->CRV->Zoom(), 95);
    Choose("Errors");
    w->CheckedGrid.ChooseCell(0, 0);
    EXPECT_EQ(ShownLines(), (std::vector<std::string>{"2 102"}));
    // Enter in the list picks the current row too.
    Choose("Show All");
    w->CheckedGrid.SetCurrentCell(3, 0);
    int enter = 13;
    w->CheckedGrid_KeyPress(enter);
    EXPECT_EQ(ShownLines(), (std::vector<std::string>{"1 103", "2 101"}));
    // A note deleted meanwhile is not shown; the last one stays.
    Exec("update Purchase set Types = 13 where GrnNo = 12");
    w->CheckedGrid.ChooseCell(0, 0);
    EXPECT_EQ(ShownLines(), (std::vector<std::string>{"1 103", "2 101"}));
    EXPECT_TRUE(w->CheckedGrid.isEnabled());
}

TEST_F(CheckingWindow, FourFindsTheTextInTheShownNote) {
    Choose("Show All");
    w->CheckedGrid.ChooseCell(1, 0);  // note 11
    // F4 looks in what the note shows, once it is in
    ASSERT_EQ(ShownLines(), (std::vector<std::string>{"1 101", "2 102"}));
    w->txtSearch.SetText("tea");
    int f4 = 115, other = 116;
    w->txtSearch_KeyStroke(other, 0);
    EXPECT_TRUE(w->CRV->FoundLine().isEmpty());
    w->txtSearch_KeyStroke(f4, 0);
    EXPECT_NE(w->CRV->FoundLine().indexOf("Green Tea"), -1);
    EXPECT_EQ(w->CRV->FoundPage(), 1);
    // the next F4 goes on past it, then from the top again
    w->txtSearch.SetText("1");
    w->txtSearch_KeyStroke(f4, 0);
    const QString first = w->CRV->FoundLine();
    EXPECT_FALSE(first.isEmpty());
    w->txtSearch.SetText("no such text");
    w->txtSearch_KeyStroke(f4, 0);
    EXPECT_TRUE(w->CRV->FoundLine().isEmpty());
}

TEST_F(CheckingWindow, TheBlankRowDoesNothingAndExitOrCloseUnloads) {
    Choose("Show All");
    w->CheckingReport.ChooseRow(0);
    EXPECT_EQ(List().size(), 4u);
    EXPECT_TRUE(w->IsLoaded());
    Choose("Exit");
    EXPECT_FALSE(w->IsLoaded());
    w->Load();
    EXPECT_EQ(w->CheckingReport.Rows(), 5);
    EXPECT_EQ(w->FDate.Value(), ui::Today());
    w->btnClose.click();
    EXPECT_FALSE(w->IsLoaded());
}

// The checking window lists the type of the goods-received window it was
// opened from, not the type of the one the menu opened last, and follows
// the caller when it is open already: the one shared window of the
// program's main window.
TEST_F(CheckingWindow, TakesTheTypeOfTheWindowThatOpensIt) {
    core::WindowRegistry registry;
    goods_received::RegisterWindows(registry);
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen{prompt};
    fixtures::EndProgramRecorder ending;
    auto main = std::make_unique<core::frmMain>(session, registry);
    main->show();
    session.PurchaseFormMode = 1;
    goods_received::frmPurchase received(session, main.get());
    received.Load();
    session.PurchaseFormMode = 4;
    goods_received::frmPurchase opening(session, main.get());
    opening.Load();
    received.TotalItems.DblClick();
    auto* checking = qobject_cast<TestPrint*>(main->SharedWindow("TestPrint"));
    ASSERT_NE(checking, nullptr);
    EXPECT_TRUE(main->ChildWindows().contains(checking));
    EXPECT_EQ(checking->CheckingType(), 1);
    opening.TotalItems.DblClick();
    EXPECT_EQ(main->SharedWindow("TestPrint"), checking);
    EXPECT_EQ(checking->CheckingType(), 4);
    checking->CheckingReport.ChooseRowWhere("Report", "Show All");
    EXPECT_EQ(checking->CheckedGrid.Rows(), 1);
    EXPECT_EQ(checking->CheckedGrid.CellText(0, 0), "11");
}

}  // namespace
