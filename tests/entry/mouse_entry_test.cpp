// The document windows' lines typed as the operator types them, one suite
// over a table of the windows (order, floor, goods received): mouse clicks on
// cells, key presses into the cell editors, the save's refusal of typed
// cells it cannot store, closing with unsaved lines and the header boxes'
// lengths. What differs between the windows is a row of the table.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/EntryShop.h"
#include "fixtures/GridOperator.h"
#include "fixtures/ListsIn.h"
#include "fixtures/Shop.h"
#include "floor/frmFloorSale.h"
#include "goods_received/frmPurchase.h"
#include "purchase_orders/frmPurchaseOrder.h"

namespace {

class MouseEntryTest;

// What the suite needs of a window, whichever it is.
class WindowUnderTest {
  public:
    virtual ~WindowUnderTest() = default;
    virtual QWidget& Window() = 0;
    virtual ui::DataGrid& Grid() = 0;
    virtual ui::CommandButton& SaveButton() = 0;
    virtual ui::CommandButton& CloseButton() = 0;
    virtual ui::CommandButton& NewButton() = 0;
    virtual bool Loaded() const = 0;
    // The header's text boxes and the length each takes.
    virtual std::vector<std::pair<QLineEdit*, int>> HeaderBoxes() = 0;
};

template <class W>
class HeldWindow : public WindowUnderTest {
  public:
    explicit HeldWindow(std::unique_ptr<W> w) : w_(std::move(w)) {}
    QWidget& Window() override { return *w_; }
    ui::DataGrid& Grid() override { return w_->GrdDetails; }
    ui::CommandButton& SaveButton() override { return w_->btnSave; }
    ui::CommandButton& CloseButton() override { return w_->btnClose; }
    ui::CommandButton& NewButton() override { return w_->BtnNew; }
    bool Loaded() const override { return w_->IsLoaded(); }
    std::vector<std::pair<QLineEdit*, int>> HeaderBoxes() override;
    W& Held() { return *w_; }

  private:
    std::unique_ptr<W> w_;
};

template <>
std::vector<std::pair<QLineEdit*, int>>
HeldWindow<purchase_orders::frmPurchaseOrder>::HeaderBoxes() {
    auto& w = *w_;
    return {{&w.Remarks, 250},
            {w.TermName.lineEdit(), 50},
            {w.PayMode.lineEdit(), 50},
            {w.Status.lineEdit(), 50},
            {w.BranchName.lineEdit(), 50}};
}

template <>
std::vector<std::pair<QLineEdit*, int>> HeldWindow<floor_transfers::frmFloorSale>::HeaderBoxes() {
    auto& w = *w_;
    return {{&w.Remarks, 250},
            {&w.TermName, 50},
            {&w.PayMode, 50},
            {&w.Status, 50},
            {&w.BranchName, 50}};
}

template <>
std::vector<std::pair<QLineEdit*, int>> HeldWindow<goods_received::frmPurchase>::HeaderBoxes() {
    auto& w = *w_;
    return {{&w.Billno, 50},       {&w.FileNo, 50},     {&w.Delivery, 50},
            {&w.DeliveryMode, 50}, {&w.BranchName, 50}, {&w.Status, 50},
            {&w.TermName, 50},     {&w.PayMode, 50},    {&w.Remarks, 250}};
}

// One line typed with the mouse: a click on its first cell, the text and
// Enter, a double click on its second cell, the text and Enter.
struct ClickedLine {
    int row;
    const char* first;
    const char* second;  // nullptr: the second cell is left alone
};

// A cell typed on its own: clicked (or double-clicked), the text and Enter.
struct TypedCell {
    int row;
    const char* col;
    const char* text;
    bool doubleClick;
    bool holdsText;  // the cell shows the text afterwards
};

struct ExpectedCell {
    int row;
    const char* col;
    const char* text;
};

struct RefusedCell {
    int row;
    const char* col;
    const char* typed;
    const char* refusal;  // how the save's message starts
    const char* retyped;  // nullptr: the case ends with the refusal
};

// A query and the rows it gives; nullptr rows: as before the save was clicked.
struct UnchangedRows {
    const char* query;
    std::vector<std::string> rows;
};

// What a test opens the window for: where a window needs it, each test
// starts from the document its own checks were written against.
enum class OpenedFor { Lines, Closing, Header };

// One document window as the suite drives it.
struct EntryWindowTraits {
    const char* name;
    // A window shown, active and ready for lines (items in the shop, the
    // supplier or the order chosen).
    std::function<std::unique_ptr<WindowUnderTest>(MouseEntryTest&, OpenedFor)> open;
    const char* firstColumn;   // the cell a line's click starts in
    const char* afterFirst;    // where Enter in it goes
    const char* secondColumn;  // the cell double-clicked next
    const char* afterSecond;   // where Enter in that goes
    // The lines typed, then the cells they leave and the grid's rows.
    std::vector<ClickedLine> clicked;
    std::vector<ExpectedCell> expected;
    int rows;
    bool onlyThoseRows;  // no further row in the grid
    // The lines the refusal cases start from, the cases, and what the save
    // must leave as it was.
    std::vector<TypedCell> refusalLines;
    std::vector<RefusedCell> refused;
    bool newWindowPerRefusal;
    std::vector<UnchangedRows> unchanged;
    // Once typed right: the save's last message (empty: not checked) and the
    // saved lines' barcodes.
    const char* savedMessage;
    std::vector<std::string> savedBarcodes;
    // Closing: the lines typed, the question asked and a cell it keeps.
    std::vector<ClickedLine> unsaved;
    const char* closeQuestion;
    ExpectedCell kept;
    // The lines typed before the window makes them its own.
    std::vector<ClickedLine> keptLines;
    // Makes the typed lines the window's own (a save, or the order chosen
    // again) and what shows it did.
    std::function<void(MouseEntryTest&, WindowUnderTest&)> keep;
    // A header box typed past its length.
    std::function<QLineEdit*(WindowUnderTest&)> longBox;
    char longChar;
};

class MouseEntryTest : public entryshop::EntryShopTest,
                       public ::testing::WithParamInterface<const EntryWindowTraits*> {
  protected:
    const EntryWindowTraits& T() const { return *GetParam(); }

    // Types the lines into the window's grid with the mouse and keys.
    void TypeLines(WindowUnderTest& w, const std::vector<ClickedLine>& lines) {
        auto& g = w.Grid();
        for (const ClickedLine& l : lines) {
            SCOPED_TRACE(l.first);
            fixtures::ClickCell(g, l.row, T().firstColumn);
            fixtures::TypeKeys(g, l.first);
            fixtures::PressKey(g, Qt::Key_Return);
            ASSERT_EQ(g.ColumnName(g.Col()), T().afterFirst);
            ASSERT_EQ(g.Row(), l.row);
            if (!l.second) continue;
            fixtures::DoubleClickCell(g, l.row, T().secondColumn);
            fixtures::TypeKeys(g, l.second);
            fixtures::PressKey(g, Qt::Key_Return);
            ASSERT_EQ(g.ColumnName(g.Col()), T().afterSecond);
        }
    }

    void TypeCells(WindowUnderTest& w, const std::vector<TypedCell>& cells) {
        auto& g = w.Grid();
        for (const TypedCell& c : cells) {
            if (c.doubleClick)
                fixtures::DoubleClickCell(g, c.row, c.col);
            else
                fixtures::ClickCell(g, c.row, c.col);
            fixtures::TypeKeys(g, c.text);
            fixtures::PressKey(g, Qt::Key_Return);
            if (c.holdsText) {
                ASSERT_EQ(g.CellText(c.row, c.col), c.text);
            }
        }
    }

    void ClickButton(QWidget& b) {
        QTest::mouseClick(&b, Qt::LeftButton);
        fixtures::Settle();
    }

  public:
    // ---- Opening each window as its tests did ----

    std::unique_ptr<WindowUnderTest> OpenOrderWindow() {
        AddItem(101, "Tea", 20, 25, "-", "12");
        AddItem(124, "Bread", 10, 12, "-", "6");
        AddItem(7, "Salt", 5, 8, "-", "24");
        session.OrderFormMode = purchase_orders::kPurchaseOrder;
        auto w = std::make_unique<purchase_orders::frmPurchaseOrder>(session);
        w->Load();
        w->BtnNew_Click();
        w->resize(1280, 760);
        EXPECT_TRUE(fixtures::ShowActive(*w));
        EXPECT_TRUE(w->SupplierID.ChooseRowWhere("SupplierName", "Acme"));
        return std::make_unique<HeldWindow<purchase_orders::frmPurchaseOrder>>(std::move(w));
    }

    std::unique_ptr<WindowUnderTest> OpenFloorWindow() {
        session.UserAdmin = 1;
        AddItem(101, "Tea", 20, 25, "-", "12");
        AddItem(124, "Bread", 10, 12, "-", "6");
        AddItem(7, "Salt", 5, 8, "-", "24");
        session.OrderFormMode = rules::floor::kSaleToFloor;
        auto w = std::make_unique<floor_transfers::frmFloorSale>(session);
        w->Load();
        w->BtnNew_Click();
        w->resize(1280, 760);
        EXPECT_TRUE(fixtures::ShowActive(*w));
        EXPECT_TRUE(w->SupplierId.ChooseRowWhere("SupplierName", "Acme"));
        return std::make_unique<HeldWindow<floor_transfers::frmFloorSale>>(std::move(w));
    }

    // The goods-received window receiving an order: of three lines, or of
    // two for closing; none chosen for the header boxes.
    std::unique_ptr<WindowUnderTest> OpenGoodsReceivedWindow(OpenedFor what) {
        auto& c = *session.MainConnection;
        if (Rows("select count(*) from ITEMS where BARCODE=100") == std::vector<std::string>{"0"}) {
            fixtures::Shop(c)
                .AddItem(100, "Basmati Rice 5kg", 40, 60)
                .AddItem(101, "Brown Rice 1kg", 12, 15)
                .AddItem(102, "Red Lentils 1kg", 3, 5);
        }
        Exec("delete from PoMaster");
        Exec("delete from PODetail");
        std::vector<fixtures::OrderLine> lines = {
            {100, 10, 0, 0, 4.5, 0}, {101, 4, 0, 0, 12, 0}, {102, 6, 0, 0, 3, 0}};
        if (what == OpenedFor::Closing) lines.pop_back();
        fixtures::Shop(c).AddOrder(7000001, 7, 0, 0, lines);
        session.PurchaseFormMode = goods_received::kGoodsReceived;
        auto w = std::make_unique<goods_received::frmPurchase>(session);
        w->Load();
        w->resize(1280, 760);
        EXPECT_TRUE(fixtures::ShowActive(*w));
        EXPECT_TRUE(fixtures::ListsIn(*w));
        if (what != OpenedFor::Header) {
            EXPECT_TRUE(w->PoNo.ChooseRowWhere("PoNo", "7000001"));
            w->G.SetText("57");
        }
        return std::make_unique<HeldWindow<goods_received::frmPurchase>>(std::move(w));
    }

    void SaveKeepsLines(WindowUnderTest& w, const char* savedCount) {
        ClickButton(w.SaveButton());
        ASSERT_EQ(Rows(savedCount), std::vector<std::string>{"1"});
    }
};

TEST_P(MouseEntryTest, ClickedCellsTakeEachLineInItsOwnRow) {
    auto w = T().open(*this, OpenedFor::Lines);
    auto& g = w->Grid();
    TypeLines(*w, T().clicked);
    ASSERT_GE(g.Rows(), T().rows);
    if (T().onlyThoseRows) {
        EXPECT_EQ(g.Rows(), T().rows);
    }
    for (const ExpectedCell& e : T().expected)
        EXPECT_EQ(g.CellText(e.row, e.col), e.text) << e.row << " " << e.col;
    for (int r = T().rows; r < g.Rows(); ++r) EXPECT_EQ(g.CellText(r, "BarCode"), "") << r;
    EXPECT_EQ(prompt.Count(), 0);
}

// A typed cell the save cannot read, or a quantity above what its column
// holds, stops the save before anything is written, naming the row and the
// column (and the largest value the column holds); typed right, the same
// lines save whole.
TEST_P(MouseEntryTest, TypedCellsTheSaveCannotStoreAreRefusedBeforeAnythingIsWritten) {
    std::unique_ptr<WindowUnderTest> w;
    for (const RefusedCell& c : T().refused) {
        SCOPED_TRACE(c.typed);
        if (!w || T().newWindowPerRefusal) {
            if (w) w->Window().hide();
            w = T().open(*this, OpenedFor::Lines);
            TypeCells(*w, T().refusalLines);
        }
        auto& g = w->Grid();
        std::vector<std::vector<std::string>> before;
        for (const UnchangedRows& u : T().unchanged) before.push_back(Rows(u.query));
        fixtures::DoubleClickCell(g, c.row, c.col);
        fixtures::TypeKeys(g, c.typed);
        fixtures::PressKey(g, Qt::Key_Return);
        ASSERT_EQ(g.CellText(c.row, c.col), c.typed);
        prompt.Clear();
        ClickButton(w->SaveButton());
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text.rfind(c.refusal, 0), 0u) << prompt.Last().text;
        for (size_t i = 0; i < T().unchanged.size(); ++i) {
            const UnchangedRows& u = T().unchanged[i];
            EXPECT_EQ(Rows(u.query), u.rows.empty() ? before[i] : u.rows) << u.query;
        }
        if (!c.retyped) continue;
        fixtures::DoubleClickCell(g, c.row, c.col);
        fixtures::TypeKeys(g, c.retyped);
        fixtures::PressKey(g, Qt::Key_Return);
    }
    if (T().savedBarcodes.empty()) return;
    prompt.Clear();
    ClickButton(w->SaveButton());
    if (*T().savedMessage) {
        ASSERT_GE(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text, T().savedMessage);
    }
    EXPECT_EQ(Rows("select BarCode from PODetail order by R"), T().savedBarcodes);
}

// Close with typed lines asks first: No keeps the window and its lines, Yes
// closes it. The question names the lines.
TEST_P(MouseEntryTest, ClosingWithUnsavedLinesAsksFirst) {
    auto w = T().open(*this, OpenedFor::Closing);
    TypeLines(*w, T().unsaved);
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    ClickButton(w->CloseButton());
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, T().closeQuestion);
    EXPECT_TRUE(w->Loaded());
    EXPECT_TRUE(w->Window().isVisible());
    EXPECT_EQ(w->Grid().CellText(T().kept.row, T().kept.col), T().kept.text);
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    ClickButton(w->CloseButton());
    EXPECT_EQ(prompt.Count(), 1);
    EXPECT_FALSE(w->Loaded());
}

// New empties the grid: with typed lines it asks the same question as
// closing (No the default, keeping the lines); Yes empties it.
TEST_P(MouseEntryTest, NewWithUnsavedLinesAsksFirst) {
    auto w = T().open(*this, OpenedFor::Closing);
    TypeLines(*w, T().unsaved);
    std::string question = T().closeQuestion;
    const std::string close = "Close the window";
    question.replace(question.find(close), close.size(), "Clear the grid");
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    ClickButton(w->NewButton());
    ASSERT_GE(prompt.Count(), 1);
    EXPECT_EQ(prompt.shown.front().text, question);
    EXPECT_TRUE(prompt.shown.front().defaultNo);
    EXPECT_EQ(prompt.Count(), 1);
    EXPECT_EQ(w->Grid().CellText(T().kept.row, T().kept.col), T().kept.text);
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    ClickButton(w->NewButton());
    ASSERT_GE(prompt.Count(), 1);
    EXPECT_EQ(prompt.shown.front().text, question);
    auto& g = w->Grid();
    EXPECT_TRUE(g.Rows() <= T().kept.row || g.CellText(T().kept.row, T().kept.col).empty());
}

// Lines as last saved, opened or listed close without a word.
TEST_P(MouseEntryTest, LinesAsLastKeptCloseWithoutAQuestion) {
    auto w = T().open(*this, OpenedFor::Closing);
    TypeLines(*w, T().keptLines);
    T().keep(*this, *w);
    prompt.Clear();
    ClickButton(w->CloseButton());
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_FALSE(w->Loaded());
}

// The header's text boxes take what their columns hold: a longer typed text
// stops at the column's length instead of failing the save.
TEST_P(MouseEntryTest, HeaderTextsTakeTheirColumnsLengths) {
    auto w = T().open(*this, OpenedFor::Header);
    for (const auto& [box, length] : w->HeaderBoxes()) {
        SCOPED_TRACE(box->parentWidget()->objectName().toStdString() + "/" +
                     box->objectName().toStdString());
        EXPECT_EQ(box->maxLength(), length);
    }
    QLineEdit* box = T().longBox(*w);
    QTest::mouseClick(box, Qt::LeftButton);
    int length = 0;
    for (const auto& [b, l] : w->HeaderBoxes())
        if (b == box) length = l;
    ASSERT_GT(length, 0);
    fixtures::TypeKeys(*box, std::string(static_cast<size_t>(length) + 10, T().longChar));
    EXPECT_EQ(box->text().toStdString(), std::string(static_cast<size_t>(length), T().longChar));
}

// ---- The windows ----

const EntryWindowTraits kOrderWindow{
    "order",
    [](MouseEntryTest& t, OpenedFor) { return t.OpenOrderWindow(); },
    "BarCode",
    "Packing",
    "Unit",
    "Total",
    {{0, "101", "3"}, {1, "124", "5"}, {2, "7", "2"}},
    // a carton count of 0: the units alone are the quantity
    {{0, "BarCode", "101"},
     {0, "Description", "Tea"},
     {0, "Unit", "3"},
     {0, "Qty", "3"},
     {1, "BarCode", "124"},
     {1, "Description", "Bread"},
     {1, "Unit", "5"},
     {1, "Qty", "5"},
     {2, "BarCode", "7"},
     {2, "Description", "Salt"},
     {2, "Unit", "2"},
     {2, "Qty", "2"}},
    3,
    false,
    {{0, "BarCode", "101", false, true}, {1, "BarCode", "124", false, true}},
    {
        {1, "Unit", "abc", "Row 2, Unit: \"abc\" is not a number this box can take.", "2"},
        {0, "Cost", "1,500.50", "Row 1, Cost: \"1,500.50\" is not a number this box can take.",
         "20"},
        {1, "Unit", "99999999999999999999",
         "Row 2, Unit: 99999999999999999999 is more than this field can hold. The largest is "
         "999999999999999.999.",
         "2"},
    },
    false,
    {{"select count(*) from PoMaster", {"0"}}, {"select count(*) from PODetail", {"0"}}},
    "Record is saved",
    {"101", "124"},
    {{0, "101", "3"}},
    "The grid holds 1 line that is not saved. Close the window and lose them?",
    {0, "BarCode", "101"},
    {{0, "101", "3"}},
    [](MouseEntryTest& t, WindowUnderTest& w) {
        static_cast<HeldWindow<purchase_orders::frmPurchaseOrder>&>(w).Held().chkAuto.SetValue(0);
        t.SaveKeepsLines(w, "select count(*) from PODetail where Types=1");
    },
    [](WindowUnderTest& w) -> QLineEdit* {
        return &static_cast<HeldWindow<purchase_orders::frmPurchaseOrder>&>(w).Held().Remarks;
    },
    'r',
};

const EntryWindowTraits kFloorWindow{
    "floor",
    [](MouseEntryTest& t, OpenedFor) { return t.OpenFloorWindow(); },
    "BarCode",
    "Unit",
    "Unit",
    "BarQty",
    {{0, "101", "3"}, {1, "124", "5"}, {2, "7", "2"}},
    {{0, "BarCode", "101"},
     {0, "Description", "Tea"},
     {0, "Unit", "3"},
     {1, "BarCode", "124"},
     {1, "Description", "Bread"},
     {1, "Unit", "5"},
     {2, "BarCode", "7"},
     {2, "Description", "Salt"},
     {2, "Unit", "2"}},
    3,
    true,
    {{0, "BarCode", "101", false, true},
     {0, "Unit", "2", true, false},
     {1, "BarCode", "124", false, true},
     {1, "Unit", "2", true, false}},
    {
        {1, "Unit", "ten", "Row 2, Unit: \"ten\" is not a number this box can take.", "2"},
        {0, "Unit", "x3", "Row 1, Unit: \"x3\" is not a number this box can take.", "2"},
        {1, "Unit", "99999999999999999999",
         "Row 2, Unit: 99999999999999999999 is more than this field can hold. The largest is "
         "999999999999999.999.",
         "2"},
    },
    false,
    {{"select count(*) from PoMaster", {}},
     {"select count(*) from PODetail", {"0"}},
     {"select count(*) from StockDetail", {"0"}}},
    "",
    {"101", "124"},
    {{0, "101", nullptr}, {1, "124", nullptr}},
    "The grid holds 2 lines that are not saved. Close the window and lose them?",
    {1, "BarCode", "124"},
    {{0, "101", "3"}},
    [](MouseEntryTest& t, WindowUnderTest& w) {
        t.SaveKeepsLines(w, "select count(*) from PODetail where Types=5");
    },
    [](WindowUnderTest& w) -> QLineEdit* {
        return &static_cast<HeldWindow<floor_transfers::frmFloorSale>&>(w).Held().Remarks;
    },
    'r',
};

const EntryWindowTraits kGoodsReceivedWindow{
    "goods_received",
    [](MouseEntryTest& t, OpenedFor what) { return t.OpenGoodsReceivedWindow(what); },
    "Qty",
    "FreeQty",
    "FreeQty",
    "AcceptQty",
    // each line's received quantity, then its free quantity, clicked in from
    // the line before
    {{0, "8", "1"}, {2, "5", "2"}, {1, "3", "0"}},
    {{0, "BarCode", "100"},
     {0, "Qty", "8"},
     {0, "FreeQty", "1"},
     {1, "BarCode", "101"},
     {1, "Qty", "3"},
     {1, "FreeQty", "0"},
     {2, "BarCode", "102"},
     {2, "Qty", "5"},
     {2, "FreeQty", "2"}},
    3,
    true,
    // every line received in full, then the one cell typed over
    {{0, "AcceptQty", "2", false, false},
     {1, "AcceptQty", "2", false, false},
     {2, "AcceptQty", "2", false, false}},
    {
        {1, "AcceptQty", "ten", "Row 2, A.Qty: \"ten\" is not a number this box can take.",
         nullptr},
        {2, "FreeQty", "2 3", "Row 3, Free Qty: \"2 3\" is not a number this box can take.",
         nullptr},
        {0, "AcceptQty", "99999999999999999999",
         "Row 1, A.Qty: 99999999999999999999 is more than this field can hold. The largest is "
         "999999999999999.999.",
         nullptr},
    },
    true,
    {{"select count(*) from Purchase", {"0"}},
     {"select count(*) from PurchaseDetail", {"0"}},
     {"select count(*) from StockDetail", {"0"}},
     {"select GrnNo from PoMaster", {"0"}}},
    "",
    {},
    {{1, "3", nullptr}},
    // of the order's two lines as listed, one was typed over
    "The grid holds 1 line that is not saved. Close the window and lose them?",
    {1, "Qty", "3"},
    {{1, "3", nullptr}},
    [](MouseEntryTest&, WindowUnderTest& w) {
        // the order's lines again, as listed
        ASSERT_TRUE(
            static_cast<HeldWindow<goods_received::frmPurchase>&>(w).Held().PoNo.ChooseRowWhere(
                "PoNo", "7000001"));
    },
    [](WindowUnderTest& w) -> QLineEdit* {
        return &static_cast<HeldWindow<goods_received::frmPurchase>&>(w).Held().Billno;
    },
    '7',
};

INSTANTIATE_TEST_SUITE_P(DocumentWindows, MouseEntryTest,
                         ::testing::Values(&kOrderWindow, &kFloorWindow, &kGoodsReceivedWindow),
                         [](const ::testing::TestParamInfo<const EntryWindowTraits*>& i) {
                             return std::string(i.param->name);
                         });

}  // namespace
