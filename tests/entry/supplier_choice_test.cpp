// The supplier a document is saved for is the one the clerk chose, in the
// order, floor and goods-received windows:
//  - a supplier deleted on another computer after it was chosen, or deleted
//    and its number given to a new supplier, takes no document: the save is
//    refused naming the supplier the box shows, whether the other computer
//    acts before Save is pressed or just as the save's transaction begins;
//  - a supplier's name typed into the Supplier box in any case, with blanks
//    around it, is a choice exactly as a pick from the list: the supplier's
//    next number is proposed (with a number shown already, and on an opened
//    order too), and the save stores the document for that supplier under
//    that number.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/DataCombo.h"
#include "fixtures/BeforeBegin.h"
#include "fixtures/EntryShop.h"
#include "fixtures/GridOperator.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "fixtures/Waits.h"
#include "floor/frmFloorSale.h"
#include "goods_received/frmPurchase.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "rules/FloorSave.h"

namespace {

using Strings = std::vector<std::string>;

// One document window as the suite drives it.
struct Doc {
    std::unique_ptr<QWidget> window;
    ui::DataCombo* supplier = nullptr;  // the box the clerk types the supplier into
    ui::DataCombo* number = nullptr;    // the box that shows the proposed number
    QWidget* elsewhere = nullptr;       // a box the clerk clicks to leave the supplier
    QWidget* save = nullptr;
    ui::DataGrid* grid = nullptr;
};

class SupplierChoiceTest : public entryshop::EntryShopTest {
  public:
    void SetUp() override {
        EntryShopTest::SetUp();
        session.UserAdmin = 1;
        AddItem(100, "Basmati Rice", 40, 60, "-", "12");
        AddItem(200, "\xd8\xaa\xd9\x85\xd8\xb1", 5, 8, "-", "24");  // dates, in Arabic
    }

  public:
    static QWidget* TextOf(ui::DataCombo& c) {
        return c.lineEdit() ? static_cast<QWidget*>(c.lineEdit()) : &c;
    }

    Doc OpenOrder() {
        session.OrderFormMode = purchase_orders::kPurchaseOrder;
        auto w = std::make_unique<purchase_orders::frmPurchaseOrder>(session);
        w->Load();
        w->resize(1280, 760);
        EXPECT_TRUE(fixtures::ShowActive(*w));
        QTest::mouseClick(&w->BtnNew, Qt::LeftButton);
        fixtures::Settle();
        // No document check: its questions are not what this is about.
        w->chkAuto.SetValue(0);
        Doc d;
        d.supplier = &w->SupplierID;
        d.number = &w->PoNo;
        d.elsewhere = &w->Remarks;
        d.save = &w->btnSave;
        d.grid = &w->GrdDetails;
        d.window = std::move(w);
        return d;
    }

    Doc OpenFloor() {
        session.OrderFormMode = rules::floor::kSaleToFloor;
        auto w = std::make_unique<floor_transfers::frmFloorSale>(session);
        w->Load();
        w->resize(1280, 760);
        EXPECT_TRUE(fixtures::ShowActive(*w));
        QTest::mouseClick(&w->BtnNew, Qt::LeftButton);
        fixtures::Settle();
        Doc d;
        d.supplier = &w->SupplierId;
        d.number = &w->PoNo;
        d.elsewhere = &w->Remarks;
        d.save = &w->btnSave;
        d.grid = &w->GrdDetails;
        d.window = std::move(w);
        return d;
    }

    Doc OpenGoodsReceived() {
        session.PurchaseFormMode = goods_received::kGoodsReceived;
        auto w = std::make_unique<goods_received::frmPurchase>(session);
        w->Load();
        w->resize(1280, 760);
        EXPECT_TRUE(fixtures::ShowActive(*w));
        Doc d;
        d.supplier = &w->Supplier;
        d.number = &w->PoNo;
        d.elsewhere = &w->Remarks;
        d.save = &w->btnSave;
        d.grid = &w->GrdDetails;
        d.window = std::move(w);
        return d;
    }

    // A pick from the Supplier box's list.
    static void Pick(Doc& d, const std::string& name) {
        ASSERT_TRUE(d.supplier->ChooseRowWhere("SupplierName", name)) << name;
        fixtures::Settle();
    }

    // Clicks into the Supplier box, selects what it shows and types a text.
    static void TypeSupplier(Doc& d, const std::string& text) {
        QTest::mouseClick(TextOf(*d.supplier), Qt::LeftButton);
        fixtures::Settle();
        QTest::keyClick(fixtures::FocusOr(*d.supplier), Qt::Key_A, Qt::ControlModifier);
        fixtures::TypeKeys(*d.supplier, text);
    }

    // A line typed as the clerk types it: item 100, 5 units.
    static void TypeLine(Doc& d) {
        fixtures::ClickCell(*d.grid, 0, "BarCode");
        fixtures::TypeKeys(*d.grid, "100");
        fixtures::PressKey(*d.grid, Qt::Key_Return);
        fixtures::ClickCell(*d.grid, 0, "Unit");
        fixtures::TypeKeys(*d.grid, "5");
        fixtures::PressKey(*d.grid, Qt::Key_Return);
    }

    void ClickSave(Doc& d) {
        prompt.Clear();
        QTest::mouseClick(d.save, Qt::LeftButton);
        fixtures::Settle();
    }

    void AddOrder(long long poNo, long long supplier) {
        fixtures::Shop(*session.MainConnection)
            .AddOrder(poNo, supplier, 400, 0, {{100, 10, 0, 0, 40, 0}}, "03/04/2026");
    }

    bool Shown(const std::string& part) const {
        for (const ui::Shown& s : prompt.shown)
            if (s.text.find(part) != std::string::npos) return true;
        return false;
    }
};

// ---- The supplier deleted, or its number given to a new one ----

struct RaceWindow {
    const char* name;
    // Builds the window and fills a document for Zenith (supplier 7).
    std::function<Doc(SupplierChoiceTest&)> fill;
    const char* written;  // the document rows a save would write
};

TEST_F(SupplierChoiceTest, ADocumentForASupplierDeletedOrRenumberedMeanwhileIsRefused) {
    const RaceWindow windows[] = {
        {"order",
         [](SupplierChoiceTest& t) {
             Doc d = t.OpenOrder();
             Pick(d, "Zenith");
             EXPECT_EQ(d.number->Text(), "7000001");
             TypeLine(d);
             return d;
         },
         "select PoNo, SupplierID from PoMaster union all select PoNo, BarCode from PODetail"},
        {"floor",
         [](SupplierChoiceTest& t) {
             Doc d = t.OpenFloor();
             Pick(d, "Zenith");
             EXPECT_EQ(d.number->Text(), "7000001");
             TypeLine(d);
             return d;
         },
         "select PoNo, SupplierID from PoMaster union all select PoNo, BarCode from PODetail "
         "union all select SrNo, BarCode from StockDetail"},
        {"goods received",
         [](SupplierChoiceTest& t) {
             t.AddOrder(7000001, 7);
             Doc d = t.OpenGoodsReceived();
             Pick(d, "Zenith");
             auto& w = static_cast<goods_received::frmPurchase&>(*d.window);
             EXPECT_TRUE(w.PoNo.ChooseRowWhere("PoNo", "7000001"));
             EXPECT_EQ(w.SupplierID.Text(), "Zenith");
             w.Billno.SetText("B-12");
             return d;
         },
         "select GrnNo, SupplierId from Purchase union all select GrnNo, BarCode from "
         "PurchaseDetail union all select SrNo, BarCode from StockDetail"},
    };
    struct There {
        const char* name;
        const char* sql;
        const char* refusal;
    };
    const There theres[] = {
        {"deleted", "delete from Supplier where SupplierID=7",
         "Supplier 7 \"Zenith\" was deleted in another window or on another computer after it "
         "was chosen here: nothing was saved under it. Choose the supplier again."},
        {"renumbered",
         "delete from Supplier where SupplierID=7; insert into Supplier (SupplierID, "
         "SupplierName) values (7, 'Nine Star')",
         "Supplier 7 \"Zenith\" was deleted or changed in another window or on another computer "
         "after it was chosen here (its number now names \"Nine Star\"): nothing was saved under "
         "it. Choose the supplier again."},
    };
    for (const RaceWindow& win : windows)
        for (const There& there : theres)
            for (const bool atBegin : {false, true}) {
                SCOPED_TRACE(std::string(win.name) + ", supplier " + there.name +
                             (atBegin ? " as the save begins" : " before Save"));
                SetUp();
                fixtures::BeforeBegin& gate = fixtures::GateBeforeBegin(session);
                Doc d = win.fill(*this);
                if (HasFatalFailure()) return;
                const Strings before = Rows(win.written);
                std::shared_ptr<sql::Connection> other = fixtures::OpenAgain(*db);
                if (atBegin)
                    gate.AtNextBegin(
                        [other, sql = std::string(there.sql)] { other->Execute(sql); });
                else
                    other->Execute(there.sql);
                ClickSave(d);
                EXPECT_EQ(gate.Ran(), atBegin ? 1 : 0);
                EXPECT_TRUE(Shown(there.refusal)) << prompt.Last().text;
                EXPECT_EQ(Rows(win.written), before);
                EXPECT_EQ(d.supplier->Text(), "Zenith");
            }
}

// ---- A supplier typed ----

// The names as a clerk may type Zenith's.
const char* const kTypedZenith[] = {"zenith", "ZENITH", "zEnItH", " Zenith  ", "  zenith"};

struct TypingWindow {
    const char* name;
    std::function<Doc(SupplierChoiceTest&)> open;
    const char* stored;  // the documents' headers, "number|supplier"
};

const TypingWindow kTypingWindows[] = {
    {"order", [](SupplierChoiceTest& t) { return t.OpenOrder(); },
     "select PoNo, SupplierID from PoMaster where Types=1 order by PoNo"},
    {"floor", [](SupplierChoiceTest& t) { return t.OpenFloor(); },
     "select PoNo, SupplierID from PoMaster where Types=5 order by PoNo"},
};

// Typed into a new document, with no number shown yet or with another
// supplier's number shown, and left by Tab or by a click on another box (or
// not left at all: Save pressed by Alt+S): the supplier's next number is
// proposed as a pick proposes it, and Save stores the document for the
// supplier under it.
TEST_F(SupplierChoiceTest, ASupplierTypedInAnyCaseIsChosenAsAPickIs) {
    enum class Leave { Tab, Click, AltS };
    for (const TypingWindow& win : kTypingWindows)
        for (const char* typed : kTypedZenith)
            for (const bool numberShown : {false, true})
                for (const Leave leave : {Leave::Tab, Leave::Click, Leave::AltS}) {
                    SCOPED_TRACE(std::string(win.name) + ", \"" + typed + "\"" +
                                 (numberShown ? ", Acme's number shown" : "") + ", left by " +
                                 (leave == Leave::Tab     ? "Tab"
                                  : leave == Leave::Click ? "a click"
                                                          : "none (Alt+S)"));
                    SetUp();
                    Doc d = win.open(*this);
                    if (numberShown) {
                        Pick(d, "Acme");
                        ASSERT_EQ(d.number->Text(), "4000001");
                    }
                    TypeLine(d);
                    TypeSupplier(d, typed);
                    if (leave == Leave::Tab) {
                        fixtures::PressKey(*d.supplier, Qt::Key_Tab);
                        EXPECT_EQ(d.number->Text(), "7000001");
                        EXPECT_EQ(d.supplier->Text(), "Zenith");
                    } else if (leave == Leave::Click) {
                        QTest::mouseClick(d.elsewhere, Qt::LeftButton);
                        fixtures::Settle();
                        EXPECT_EQ(d.number->Text(), "7000001");
                        EXPECT_EQ(d.supplier->Text(), "Zenith");
                    }
                    prompt.Clear();
                    if (leave == Leave::AltS) {
                        // The access key presses Save as a click does, a moment
                        // later.
                        QTest::keyClick(fixtures::FocusOr(*d.window), Qt::Key_S, Qt::AltModifier);
                        EXPECT_TRUE(fixtures::WaitUntil([&] { return prompt.Count() > 0; }));
                        fixtures::Settle();
                    } else {
                        ClickSave(d);
                    }
                    EXPECT_TRUE(Shown("Record is saved")) << prompt.Last().text;
                    EXPECT_EQ(d.number->Text(), "7000001");
                    EXPECT_EQ(Rows(win.stored), Strings{"7000001|7"});
                }
}

// On an opened document of Acme's, the same typing proposes Zenith's next
// number: the save stores a new document of Zenith's, and Acme's stays
// Acme's.
TEST_F(SupplierChoiceTest, ASupplierTypedOverAnOpenedDocumentTakesItsOwnNumber) {
    for (const TypingWindow& win : kTypingWindows)
        for (const char* typed : {"zenith", " ZENITH "}) {
            SCOPED_TRACE(std::string(win.name) + ", \"" + typed + "\"");
            SetUp();
            Doc d = win.open(*this);
            Pick(d, "Acme");
            TypeLine(d);
            ClickSave(d);
            ASSERT_TRUE(Shown("Record is saved")) << prompt.Last().text;
            ASSERT_EQ(Rows(win.stored), Strings{"4000001|4"});
            ASSERT_EQ(d.number->Text(), "4000001");
            TypeSupplier(d, typed);
            QTest::mouseClick(d.elsewhere, Qt::LeftButton);
            fixtures::Settle();
            EXPECT_EQ(d.number->Text(), "7000001");
            ClickSave(d);
            EXPECT_TRUE(Shown("Record is saved")) << prompt.Last().text;
            EXPECT_EQ(Rows(win.stored), (Strings{"4000001|4", "7000001|7"}));
        }
}

// The goods-received window's Supplier box lists the supplier's orders: a
// name typed in any case offers the supplier's latest order as a pick does,
// also over another supplier's.
TEST_F(SupplierChoiceTest, ASupplierTypedIntoTheNoteWindowOffersItsOrders) {
    for (const char* typed : kTypedZenith)
        for (const bool numberShown : {false, true}) {
            SCOPED_TRACE(std::string("\"") + typed + "\"" + (numberShown ? ", Acme's shown" : ""));
            SetUp();
            fixtures::Shop(*session.MainConnection)
                .AddOrder(4000001, 4, 400, 0, {{100, 10, 0, 0, 40, 0}}, "03/04/2026")
                .AddOrder(7000001, 7, 400, 0, {{100, 10, 0, 0, 40, 0}}, "03/04/2026");
            Doc d = OpenGoodsReceived();
            if (numberShown) {
                Pick(d, "Acme");
                ASSERT_EQ(d.number->Text(), "4000001");
            }
            TypeSupplier(d, typed);
            fixtures::PressKey(*d.supplier, Qt::Key_Tab);
            EXPECT_EQ(d.supplier->Text(), "Zenith");
            EXPECT_EQ(d.number->Text(), "7000001");
        }
}

}  // namespace
