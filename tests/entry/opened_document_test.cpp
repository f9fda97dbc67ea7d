// A document opened from its window's number list stays that document: the
// clerk clicks through the header boxes and into the grid (real mouse clicks)
// between saves, and every save writes the same document under the same
// number, with its stock posted once. One suite over a table of the document
// windows (order, floor sale, floor damage, goods received).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/DataCombo.h"
#include "fixtures/EntryShop.h"
#include "fixtures/GridOperator.h"
#include "fixtures/ListsIn.h"
#include "fixtures/Shop.h"
#include "floor/frmFloorSale.h"
#include "goods_received/GrnShop.h"
#include "goods_received/frmPurchase.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "rules/GrnSave.h"
#include "rules/StockLedger.h"

namespace {

using Strings = std::vector<std::string>;

// A window with an opened document, as the suite drives it.
struct OpenedWindow {
    std::unique_ptr<QWidget> window;
    ui::DataGrid* grid = nullptr;
    QWidget* save = nullptr;
    // The header's boxes, in the order the clerk passes through them.
    std::vector<QWidget*> boxes;
    // The number box.
    ui::DataCombo* number = nullptr;
};

class OpenedDocumentTest;

struct DocumentWindow {
    const char* name;
    // Stores the document, number 7000001 of Zenith.
    std::function<void(OpenedDocumentTest&)> store;
    // Opens it in a new window after the clerk chose the other supplier,
    // Acme; the window may change it.
    std::function<OpenedWindow(OpenedDocumentTest&)> open;
    // The document's header rows, line rows and stock postings.
    const char* headers;
    const char* lines;
    const char* postings;
    // What a save says.
    const char* saved;
};

class OpenedDocumentTest : public entryshop::EntryShopTest,
                           public ::testing::WithParamInterface<const DocumentWindow*> {
  protected:
    void SetUp() override {
        EntryShopTest::SetUp();
        session.UserAdmin = 1;
        AddItem(100, "Basmati Rice", 40, 60, "-", "12");
        AddItem(200, "Brown Rice", 30, 45, "-", "6");
        AddItem(300, "\xd8\xaa\xd9\x85\xd8\xb1", 5, 8, "-", "24");  // dates, in Arabic
    }

    // Where the clerk clicks a box: a drop-down box in its text.
    static QWidget* ClickTarget(QWidget* box) {
        if (auto* c = qobject_cast<ui::DataCombo*>(box); c && c->lineEdit()) return c->lineEdit();
        return box;
    }

    void Save(OpenedWindow& w) {
        QTest::mouseClick(w.save, Qt::LeftButton);
        fixtures::Settle();
    }

  public:
    // A floor document of `type` stored and posted as a save leaves it.
    void AddFloorDocument(int type) {
        Exec(
            "insert into PoMaster (PoNo, Types, SupplierID, GrnNo, PoDate, Remarks, Discount, "
            "PayDays, Status, TermName, PayMode, BranchName) values (7000001, " +
            std::to_string(type) + ", 7, 0, '11/04/2024', '', 0, 0, '', '', '', '')");
        int r = 0;
        for (const auto& [barcode, qty] : {std::pair{100, 12}, {200, 6}, {300, 24}}) {
            ++r;
            Exec(
                "insert into PODetail (PoNo, Types, R, BarCode, P, Ctn, Unit, Qty, FreeQty, "
                "Cost, Price, OldCost, Discount, ItemCode, Bar, wQty, expirey, PoDate) values "
                "(7000001, " +
                std::to_string(type) + ", " + std::to_string(r) + ", " + std::to_string(barcode) +
                ", '(1x0+" + std::to_string(qty) + ")+0', 0, " + std::to_string(qty) + ", " +
                std::to_string(qty) +
                ", 0, 10, 15, 10, 0, '--', 0, 0, '01/01/1900', '11/04/2024')");
        }
        rules::stock::PostFloorDocument(*session.MainConnection, type, 7000001);
    }

    void StoreOrder() {
        fixtures::Shop(*session.MainConnection)
            .AddOrder(7000001, 7, 0, 0,
                      {{100, 12, 0, 0, 40, 0}, {200, 6, 1, 0, 30, 0}, {300, 24, 0, 0, 5, 0}},
                      "11/04/2024");
    }

    OpenedWindow OpenOrder() {
        session.OrderFormMode = purchase_orders::kPurchaseOrder;
        auto w = std::make_unique<purchase_orders::frmPurchaseOrder>(session);
        w->Load();
        w->BtnNew_Click();
        w->resize(1280, 760);
        EXPECT_TRUE(fixtures::ShowActive(*w));
        // No document check: its questions are not what this is about.
        w->chkAuto.SetValue(0);
        EXPECT_TRUE(w->SupplierID.ChooseRowWhere("SupplierName", "Acme"));
        EXPECT_EQ(w->PoNo.Text(), "4000001");
        EXPECT_TRUE(w->PoNo.ChooseRowWhere("PoNo", "7000001"));
        OpenedWindow o;
        o.grid = &w->GrdDetails;
        o.save = &w->btnSave;
        o.boxes = {&w->SupplierID, &w->PoNo, &w->PoDate, &w->Remarks};
        o.number = &w->PoNo;
        o.window = std::move(w);
        return o;
    }

    OpenedWindow OpenFloor(int type) {
        session.OrderFormMode = type;
        auto w = std::make_unique<floor_transfers::frmFloorSale>(session);
        w->Load();
        w->BtnNew_Click();
        w->resize(1280, 760);
        EXPECT_TRUE(fixtures::ShowActive(*w));
        EXPECT_TRUE(w->SupplierId.ChooseRowWhere("SupplierName", "Acme"));
        EXPECT_EQ(w->PoNo.Text(), "4000001");
        EXPECT_TRUE(w->PoNo.ChooseRowWhere("PoNo", "7000001"));
        OpenedWindow o;
        o.grid = &w->GrdDetails;
        o.save = &w->btnSave;
        o.boxes = {&w->SupplierId, &w->PoNo, &w->PriceList, &w->PoDate, &w->Remarks};
        o.number = &w->PoNo;
        o.window = std::move(w);
        return o;
    }

    void StoreNote() {
        Exec(
            "insert into PoMaster (PoNo, Types, PoDate, SupplierID, GrnNo) values (4000001, 1, "
            "'03/01/2026', 4, 0)");
        rules::goods_received::GrnDocument d = grntest::SampleNote();
        d.header.grnNo = "7000001";
        d.header.supplierId = 7;
        d.header.supplierName = "Zenith";
        d.lines.pop_back();
        rules::goods_received::Save(*session.MainConnection, d, QDate(2026, 3, 5));
    }

    OpenedWindow OpenGoodsReceived() {
        session.PurchaseFormMode = goods_received::kGoodsReceived;
        auto w = std::make_unique<goods_received::frmPurchase>(session);
        w->Load();
        w->resize(1280, 760);
        EXPECT_TRUE(fixtures::ShowActive(*w));
        EXPECT_TRUE(fixtures::ListsIn(*w));
        EXPECT_TRUE(w->Supplier.ChooseRowWhere("SupplierName", "Acme"));
        EXPECT_TRUE(fixtures::ListsIn(*w));
        EXPECT_TRUE(w->GrnNo.ChooseRowWhere("GrnNo", "7000001"));
        // A saved note is changed after Edit takes it back.
        QTest::mouseClick(&w->btnEdit, Qt::LeftButton);
        fixtures::Settle();
        OpenedWindow o;
        o.grid = &w->GrdDetails;
        o.save = &w->btnSave;
        o.boxes = {&w->Supplier, &w->SupplierID, &w->PoNo, &w->GrnNo, &w->PoDate, &w->GrnDate};
        o.number = &w->GrnNo;
        o.window = std::move(w);
        return o;
    }

    const DocumentWindow& T() const { return *GetParam(); }
};

// Opened, then saved, then passed through: each header box clicked and a
// grid cell clicked after it, twice over, with a save between. The number
// box keeps the opened number throughout, and the shop holds the one
// document, its lines once and its stock posted once.
TEST_P(OpenedDocumentTest, PassingThroughTheBoxesNeverRenumbersTheOpenedDocument) {
    T().store(*this);
    const Strings headers = Rows(T().headers);
    const Strings lines = Rows(T().lines);
    const Strings postings = Rows(T().postings);
    ASSERT_EQ(headers, Strings{"7000001|1"});
    ASSERT_EQ(lines.size(), 3u);
    OpenedWindow w = T().open(*this);
    ASSERT_EQ(w.number->Text(), "7000001");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (QWidget* box : w.boxes) {
            SCOPED_TRACE(box->objectName().toStdString());
            QTest::mouseClick(ClickTarget(box), Qt::LeftButton);
            fixtures::Settle();
            fixtures::ClickCell(*w.grid, 1, "BarCode");
            EXPECT_EQ(w.number->Text(), "7000001");
            // The wheel turned over a box on the way scrolls past it.
            const QPoint at = box->rect().center();
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
            fixtures::Settle();
            EXPECT_EQ(w.number->Text(), "7000001");
        }
        prompt.Clear();
        Save(w);
        ASSERT_GE(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text, T().saved);
        EXPECT_EQ(w.number->Text(), "7000001");
        EXPECT_EQ(Rows(T().headers), headers);
        EXPECT_EQ(Rows(T().lines), lines);
        EXPECT_EQ(Rows(T().postings), postings);
    }
}

// ---- Lines opened for typing ----

// The keys that would type into a cell, as the clerk presses them on a cell
// clicked first: a digit, a letter of Arabic script, F2 and a double click.
void PressTypingKeys(ui::DataGrid& g, int row, const char* col, fixtures::ScriptedPrompt& prompt,
                     const std::string& told) {
    const std::string before = g.CellText(row, col);
    struct Way {
        const char* name;
        std::function<void()> press;
    };
    const Way ways[] = {
        {"digit", [&] { fixtures::TypeKeys(g, "5"); }},
        {"arabic",
         [&] {
             QKeyEvent key(QEvent::KeyPress, 0x062A, Qt::NoModifier, QString::fromUtf8("\xd8\xaa"));
             QApplication::sendEvent(fixtures::FocusOr(g), &key);
             fixtures::Settle();
         }},
        {"F2", [&] { fixtures::PressKey(g, Qt::Key_F2); }},
        {"double click", [&] { fixtures::DoubleClickCell(g, row, col); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        fixtures::ClickCell(g, row, col);
        prompt.Clear();
        way.press();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text, told);
        EXPECT_EQ(g.CellText(row, col), before);
        // No cell editor opened: the grid keeps the keyboard.
        EXPECT_EQ(QApplication::focusWidget(), &g);
    }
}

// An order opened from the list before New shows its lines; a key, F2 or a
// double click in them says that New opens them, and after New the same
// order takes the typing and stores it.
TEST_F(OpenedDocumentTest, AnOrderOpenedBeforeNewSaysNewOpensItsLines) {
    StoreOrder();
    session.OrderFormMode = purchase_orders::kPurchaseOrder;
    purchase_orders::frmPurchaseOrder w(session);
    w.Load();
    w.resize(1280, 760);
    ASSERT_TRUE(fixtures::ShowActive(w));
    w.chkAuto.SetValue(0);
    QTest::mouseClick(&w.PoRefresh, Qt::LeftButton);
    ASSERT_TRUE(fixtures::ListsIn(w));
    ASSERT_TRUE(w.PoNo.ChooseRowWhere("PoNo", "7000001"));
    ASSERT_EQ(w.GrdDetails.CellText(1, "BarCode"), "200");
    PressTypingKeys(w.GrdDetails, 1, "Unit", prompt,
                    "The lines take typing after New: press New, then choose the order from the "
                    "Po No list again to change its lines.");

    prompt.Clear();
    QTest::mouseClick(&w.BtnNew, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    ASSERT_TRUE(w.PoNo.ChooseRowWhere("PoNo", "7000001"));
    auto& g = w.GrdDetails;
    fixtures::ClickCell(g, 1, "Unit");
    fixtures::TypeKeys(g, "5");
    fixtures::PressKey(g, Qt::Key_Return);
    EXPECT_EQ(g.CellText(1, "Unit"), "5");
    QTest::mouseClick(&w.btnSave, Qt::LeftButton);
    fixtures::Settle();
    ASSERT_GE(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "Record is saved");
    EXPECT_EQ(Rows("select PoNo, R, BarCode, Unit from PODetail where Types=1 order by R"),
              (Strings{"7000001|1|100|0", "7000001|2|200|5", "7000001|3|300|0"}));
}

// The floor window takes typing in a document however it was opened: here
// from the day's list, before New. Before any document, a key says what
// opens the lines.
TEST_F(OpenedDocumentTest, AFloorDocumentOpenedBeforeNewTakesTyping) {
    AddFloorDocument(rules::floor::kSaleToFloor);
    const Strings posted =
        Rows("select SrNo, BarCode, wQty, fQty from StockDetail order by BarCode");
    session.OrderFormMode = rules::floor::kSaleToFloor;
    floor_transfers::frmFloorSale w(session);
    w.Load();
    w.resize(1280, 760);
    ASSERT_TRUE(fixtures::ShowActive(w));
    auto& g = w.GrdDetails;
    if (g.Rows() == 0) g.AddItem("");
    PressTypingKeys(g, 0, "Unit", prompt,
                    "Press New to start a document, or choose a saved one from the Po No list: "
                    "either opens the lines for typing.");

    w.PoDate.SetValue(QDate(2024, 11, 4));
    w.PoDate_DateChosen();
    ASSERT_TRUE(w.PoNo.ChooseRowWhere("PoNo", "7000001"));
    ASSERT_EQ(g.CellText(0, "BarCode"), "100");
    prompt.Clear();
    fixtures::ClickCell(g, 0, "Unit");
    fixtures::TypeKeys(g, "7");
    fixtures::PressKey(g, Qt::Key_Return);
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_EQ(g.CellText(0, "Unit"), "7");
    QTest::mouseClick(&w.btnSave, Qt::LeftButton);
    fixtures::Settle();
    ASSERT_GE(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "Record is saved");
    EXPECT_EQ(Rows("select PoNo, R, BarCode, Unit from PODetail where Types=5 order by R"),
              (Strings{"7000001|1|100|7", "7000001|2|200|6", "7000001|3|300|24"}));
    // The stock moved once, by the line as typed.
    EXPECT_EQ(Rows("select SrNo, BarCode, wQty, fQty from StockDetail order by BarCode"),
              (Strings{"7000001|100|-7|7", posted[1], posted[2]}));
}

const DocumentWindow kOrder{
    "order",
    [](OpenedDocumentTest& t) { t.StoreOrder(); },
    [](OpenedDocumentTest& t) { return t.OpenOrder(); },
    "select PoNo, count(*) from PoMaster where Types=1 and PoNo<>4000001 group by PoNo",
    "select PoNo, R, BarCode, Qty from PODetail where Types=1 order by PoNo, R",
    "select count(*) from StockDetail",
    "Record is saved",
};

const DocumentWindow kFloorSale{
    "floor_sale",
    [](OpenedDocumentTest& t) { t.AddFloorDocument(rules::floor::kSaleToFloor); },
    [](OpenedDocumentTest& t) { return t.OpenFloor(rules::floor::kSaleToFloor); },
    "select PoNo, count(*) from PoMaster where Types=5 group by PoNo",
    "select PoNo, R, BarCode, Qty from PODetail where Types=5 order by PoNo, R",
    "select SrNo, BarCode, wQty, fQty from StockDetail order by SrNo, BarCode",
    "Record is saved",
};

const DocumentWindow kFloorDamage{
    "floor_damage",
    [](OpenedDocumentTest& t) { t.AddFloorDocument(rules::floor::kDamageOnFloor); },
    [](OpenedDocumentTest& t) { return t.OpenFloor(rules::floor::kDamageOnFloor); },
    "select PoNo, count(*) from PoMaster where Types=6 group by PoNo",
    "select PoNo, R, BarCode, Qty from PODetail where Types=6 order by PoNo, R",
    "select SrNo, BarCode, wQty, fQty, dQty from StockDetail order by SrNo, BarCode",
    "Record is saved",
};

const DocumentWindow kGoodsReceived{
    "goods_received",
    [](OpenedDocumentTest& t) { t.StoreNote(); },
    [](OpenedDocumentTest& t) { return t.OpenGoodsReceived(); },
    "select GrnNo, count(*) from Purchase where Types=1 group by GrnNo",
    "select GrnNo, R, BarCode, Qty from PurchaseDetail where Types=1 order by GrnNo, R",
    "select SrNo, BarCode, wQty, fQty from StockDetail order by SrNo, BarCode",
    " Record Saved Successfully ",
};

INSTANTIATE_TEST_SUITE_P(DocumentWindows, OpenedDocumentTest,
                         ::testing::Values(&kOrder, &kFloorSale, &kFloorDamage, &kGoodsReceived),
                         [](const ::testing::TestParamInfo<const DocumentWindow*>& i) {
                             return std::string(i.param->name);
                         });

}  // namespace
