/*
 * Runs the item catalogue window. The constructor builds the layout and then wires the handlers.
 * Form_Load points the data controls at the session, resets the boxes and starts the flashing user
 * label. The item grid's lists come from ShowItems, which every search (combo choices, the UAN,
 * description, cost and price keys) goes through. A chosen row passes through LoadCurrentItem,
 * which rereads the stored item before filling the editor boxes and keeping loaded_, bookShown_
 * and the editor snapshot that closing compares against. The counter panel sends items or
 * discounts to the counters, with a progress bar and a Stop button that BeginSend and EndSend
 * bracket.
 */
#include "items/frmItemManager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "core/CounterWalk.h"
#include "core/Errors.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/Clock.h"
#include "core/ui/Keys.h"
#include "core/ui/Program.h"
#include "core/ui/WindowRoutines.h"
#include "items/ItemSearch.h"
#include "reference/LookupKeys.h"
#include "rules/CatalogueRepairs.h"
#include "rules/CounterSend.h"
#include "rules/DepartmentDiscount.h"
#include "rules/ItemRecord.h"
#include "windows/EditorCommon.h"

namespace items {

using reference::ComboKey;
using reference::SetComboRow;

namespace {

// "where 1=2" matches no row, so the list gets its columns and no rows; ShowItems compares a query
// with this exact text to decide whether to bring the list's page forward.
const char* const kEmptyList =
    "Select * from Itemview where 1=2 Order by DepartmentName,Description ";
const char* const kDepartments =
    "Select DepartmentID,DepartmentName from Department Order by DepartmentName ";
// Fills the Names combo, whose columns are set as Userid and users in BuildLayout.
const char* const kNames = "Select * from    BARCODEUSER order by users";
const char* const kCategoriesNew =
    "SELECT CategoryID, CategoryName  FROM Category    ORDER BY CategoryName ";
const char* const kSectionsNew =
    "select SectionId   ,SectionName from sections      Order by SectionName";

// The number a box reads as, as SQL text.
std::string Num(const ui::TextBox& box) {
    // The box's number becomes a numeric SQL literal, so the typed text itself is not pasted into
    // a query.
    return sql::NumberLiteral(box.Number());
}
std::string Num(double v) {
    return sql::NumberLiteral(v);
}

// The columns of the item list: name, caption ("" = the name), width, shown.
struct GridColumn {
    const char* name;
    const char* caption;
    int width;
    bool visible;
};
// The order here is the order DesignItemGrid adds the columns. Hidden columns still carry their
// values, which LoadCurrentItem reads by name (for example LongDescription, DepartmentID and
// StockDate).
const GridColumn kItemColumns[] = {
    {"BARCODE", "", 110, true},
    {"UAN", "", 90, true},
    {"DepartmentName", "Department", 110, true},
    {"Description", "", 240, true},
    {"COST", "Cost", 60, true},
    {"NetCost", "", 60, true},
    {"Percents", "", 55, false},
    {"Price", "", 60, true},
    {"CurrentQty", "Qty", 50, true},
    {"OpeningQty", "O-Qty", 50, true},
    {"LongDescription", "", 200, false},
    {"DepartmentID", "", 40, false},
    {"CategoryName", "Category", 110, true},
    {"SectionName", "Section", 110, true},
    {"CategoryID", "", 40, false},
    {"SectionID", "", 40, false},
    {"ReOrderQty", "", 50, false},
    {"MaxQty", "", 50, false},
    {"MinQty", "", 50, false},
    {"ItemCode", "", 50, false},
    {"StockDate", "", 80, false},
    {"Stocked", "", 40, false},
    {"ItemDate", "Date", 80, true},
    {"CRate", "Fix", 35, true},
    {"Packing", "Pack", 45, true},
    {"wOpeningQty", "", 50, false},
    {"wCurrentQty", "", 50, false},
    {"wDamage", "", 50, false},
    {"wBalance", "", 50, false},
    {"Ctn", "", 40, false},
    {"wCtn", "", 40, false},
    {"DDiscount", "DeptDisc", 55, false},
    {"iDiscount", "IDisccount", 65, true},
    {"PurchaseQty", "", 60, false},
    {"PurchaseQty1", "PurchaseQty", 60, false},
    {"SaleQty", "", 60, false},
    {"Less", "", 45, true},
    {"GPrice", "", 60, true},
    {"OpenCost", "", 60, false},
    {"Closing", "", 50, false},
};

}  // namespace

QWidget* frmItemManager::NewFrame(QWidget* parent, const char* name) {
    // The new frame is a plain widget given its object name; the parent owns it as a Qt child.
    auto* f = new QWidget(parent);
    f->setObjectName(name);
    return f;
}

frmItemManager::frmItemManager(core::Session& session, QWidget* parent)
    : core::SessionWindow(session, parent) {
    // The layout is built before the handlers are wired, so every widget a handler touches is
    // already placed; data is read only in Form_Load.
    SetCaption("ITEMS INFORMATION");
    BuildLayout();
    WireEvents();
}

sql::Connection& frmItemManager::Main() const {
    // Every query of the window goes to the session's main connection.
    return core::MainConnectionOf(Session());
}

// ---------------------------------------------------------------------------
// Layout

void frmItemManager::DesignItemGrid() {
    ItemGrid.SetFixedLayout(true);
    for (const GridColumn& c : kItemColumns) {
        // An empty caption means the header repeats the name: "BARCODE" keeps "BARCODE" as its
        // header, while "COST" shows "Cost".
        const int i = ItemGrid.AddColumn(c.name, *c.caption ? c.caption : c.name, c.width);
        ItemGrid.SetColumnVisible(i, c.visible);
    }
    // The column named PurchaseQty1 is bound to the PurchaseQty field, so two columns carry that
    // field, both hidden.
    ItemGrid.SetColumnField("PurchaseQty1", "PurchaseQty");
    adoItem.SetKeepRows(false);  // the list holds the rows, once
    ItemGrid.SetDataSource(&adoItem);
    ItemGrid.setToolTip("Double Click to Select Product information for Edit");
}

void frmItemManager::BuildLayout() {
    // The editor frame: the item's boxes in rows, labels above their boxes.
    auto* ed = new QGridLayout(Frame1);
    ed->setContentsMargins(6, 6, 6, 6);
    ed->setHorizontalSpacing(6);
    ed->setVerticalSpacing(2);
    // Each editor row takes two grid rows, the label above the box. For example row 3 puts its
    // label on grid row 6 and its box on grid row 7; a null label leaves the upper cell empty.
    auto put = [&](ui::Label* label, QWidget& box, int row, int col, int span = 1) {
        if (label) ed->addWidget(label, row * 2, col, 1, span);
        ed->addWidget(&box, row * 2 + 1, col, 1, span);
    };
    put(&lblBarCode, BarCode, 0, 0, 2);
    put(&lblUAN, UAN, 0, 2, 2);
    put(&lblNames, Names, 0, 4, 2);
    put(&lblDescription, Description, 1, 0, 4);
    put(&lblCRate, CRate, 1, 4);
    put(&lblPackingUnit, PackingUnit, 1, 5);
    put(&lblDepartment, DepartmentId, 2, 0, 2);
    put(&lblCategory, CategoryId, 2, 2, 2);
    put(&lblSection, SectionId, 2, 4, 2);
    // Grid row 5 is the box row of editor row 2 (2*2+1), and column 6 lies just past the section
    // combo, which spans columns 4 and 5, so "All" sits to the right of Section.
    ed->addWidget(&AllD, 5, 6);
    put(&lblCost, Cost, 3, 0);
    put(&lblNetCost, NetCost, 3, 1);
    put(&lblMinMarkUp, MinMarkUp, 3, 2);
    put(nullptr, MinMarkUp2, 3, 3);
    put(&lblMarkPrice, MarkPrice, 3, 4);
    put(&lblSale, Price, 3, 5);
    put(&lblNetPrice, NetPrice, 3, 6);
    put(&lblDDiscount, DDiscount, 4, 0);
    put(&lblPercents, txtPercents, 4, 1);
    put(nullptr, txtImported, 4, 2);
    put(&lblLess, Less, 4, 3);
    put(&lblGPrice, GPrice, 4, 4);
    put(&lblIDiscount, IDiscount, 4, 5);
    lblPercents.setText("%");
    // DisRange stays hidden; LoadCurrentItem still writes "0" into it.
    DisRange.hide();
    for (QWidget* w : {static_cast<QWidget*>(&Cost), static_cast<QWidget*>(&NetCost),
                       static_cast<QWidget*>(&MinMarkUp), static_cast<QWidget*>(&MinMarkUp2),
                       static_cast<QWidget*>(&MarkPrice), static_cast<QWidget*>(&Price),
                       static_cast<QWidget*>(&NetPrice), static_cast<QWidget*>(&DDiscount),
                       static_cast<QWidget*>(&txtPercents), static_cast<QWidget*>(&txtImported),
                       static_cast<QWidget*>(&Less), static_cast<QWidget*>(&GPrice),
                       static_cast<QWidget*>(&IDiscount), static_cast<QWidget*>(&CRate)})
        w->setMinimumWidth(70);
    Description.setMinimumWidth(260);
    // The five combos accept typed text; PackingUnit is narrower (70) than the others (150).
    for (ui::DataCombo* c : {&Names, &PackingUnit, &DepartmentId, &CategoryId, &SectionId}) {
        c->setEditable(true);
        c->setMinimumWidth(c == &PackingUnit ? 70 : 150);
    }
    // The editor stays disabled until New enables it. Form_Unload asks about unsaved changes only
    // while it is enabled.
    Frame1->setEnabled(false);

    // Hidden frames.
    auto* f3 = new QHBoxLayout(Frame3);
    // These boxes hold values that New and LoadCurrentItem write (item code, long description,
    // stock date and the quantities) without showing them.
    for (QWidget* w :
         std::initializer_list<QWidget*>{&ItemCode, &LongDescription, &StockDate, &Stocked,
                                         &CurrentQty, &ReOrderQty, &MaxQty, &MinQty, &BarCodes})
        f3->addWidget(w);
    Frame3->hide();
    auto* f4 = new QHBoxLayout(Frame4);
    // The carton and piece calculator (Cotton_Change, btnCalculate_Click) lives in this hidden
    // frame.
    for (QWidget* w :
         std::initializer_list<QWidget*>{&Closing, &OpenCost, &Cotton, &Pices, &Pices2, &PQty,
                                         &TotalCost, &PieceCost, &btnCalculate, &P})
        f4->addWidget(w);
    Frame4->hide();

    // Buttons and the user's name.
    auto* f2 = new QVBoxLayout(Frame2);
    f2->setContentsMargins(4, 4, 4, 4);
    for (ui::CommandButton* b : {&btnNew, &btnSave, &btnClose}) {
        b->setMinimumSize(90, 30);
        f2->addWidget(b);
    }
    f2->addWidget(&lblUser);
    f2->addStretch();
    lblUser.setAlignment(Qt::AlignCenter);
    // The user's name is drawn bold and 4 points larger; the two timers repaint its colours.
    QFont big = lblUser.font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    lblUser.setFont(big);
    lblUser.setAutoFillBackground(true);
    lblUser.setMinimumWidth(120);
    DItems.hide();  // outside the frame's visible area

    // The counter panel.
    auto* fc = new QGridLayout(FrameCounters);
    fc->setContentsMargins(4, 4, 4, 4);
    // Counter panel: refresh button, till check and department discounts on top, then the counter
    // list and the refresh-mode choice.
    fc->addWidget(&cmdCurrentItem, 0, 0);
    fc->addWidget(&Tills, 0, 1);
    fc->addWidget(&DeptDiscunts, 0, 2);
    fc->addWidget(&CounterList, 1, 0, 1, 3);
    fc->addWidget(&dbChange, 2, 0, 1, 3);
    fc->addWidget(&btnStock, 3, 0);
    // btnStock is hidden, though its click is still wired to btnStock_Click.
    btnStock.hide();
    cmdCurrentItem.setToolTip("Refresh Items  in Pos");
    CounterList.setToolTip("Write Counter Numbers");
    dbChange.setToolTip("Chose Refresh");
    DeptDiscunts.setToolTip("Set Department Discount");
    Tills.setMaximumWidth(40);
    DeptDiscunts.setMaximumWidth(48);
    // dbChange gets a single column; FillRefreshModes supplies its rows.
    dbChange.SetColumnCount(1);
    Bar->setObjectName("Bar");
    // The bar shows only when a run reaches its first counter (BarProgress's CounterStarted).
    Bar->hide();
    // Stop shows only during a run; BeginSend shows it and EndSend hides it again.
    cmdStop.hide();

    // Tabs.
    auto fill = [](QWidget* page, QWidget& w) {
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(&w);
    };
    fill(pageItems, ItemGrid);
    fill(pageHistory, ItemHistroy);
    fill(pagePurchase, PurchaseItemList);
    new QVBoxLayout(pageSupplierItems);
    auto* nb = new QGridLayout(pageNewBar);
    nb->addWidget(&lblTBar, 0, 0);
    nb->addWidget(&txtTBar, 0, 1);
    nb->addWidget(&txtFBar, 0, 2);
    nb->addWidget(&lblOpeningQty, 1, 0);
    nb->addWidget(&OpeningQty, 1, 1);
    nb->addWidget(&lblPurchaseQty, 2, 0);
    nb->addWidget(&PurchaseQty, 2, 1);
    nb->addWidget(&lblSaleQty, 3, 0);
    nb->addWidget(&SaleQty, 3, 1);
    nb->addWidget(&btnRateList, 0, 3);
    nb->addWidget(&btnLessItems, 1, 3);
    nb->addWidget(&cFbarcode, 2, 3);
    nb->addWidget(&cTBarcode, 2, 4);
    nb->addWidget(&btnChangeBarcode, 2, 5);
    nb->addWidget(&cPono, 3, 3, 1, 3);
    nb->addWidget(&qText, 0, 6, 5, 1);
    nb->setRowStretch(4, 1);
    // txtFBar stays hidden; New still sets it to "1".
    txtFBar.hide();
    cPono.setToolTip("An order number, then Double Click or Ctrl+Enter: its items in Change Items");
    auto* cc = new QGridLayout(pageChangeCost);
    cc->addWidget(&BillQuery, 0, 0);
    cc->addWidget(&btnSale, 0, 1);
    cc->addWidget(&SaleGrid, 1, 0, 1, 2);
    BillQuery.setMaximumHeight(60);
    fill(pageChangeItems, ChangeItem);
    ItemHistroy.SetDataSource(&adoHistory);
    SaleGrid.SetDataSource(&adoSale);
    ChangeItem.SetDataSource(&adoItems);
    SupplierGrid.SetDataSource(&adoSupplier);
    // The item grid is designed after the tab pages have their layouts, so its columns and data
    // source are set once it sits in its page.
    DesignItemGrid();

    // The range grid has one row of four cells, which ResetRateGrid provides; Description's F4
    // search reads row 0.
    RateGrid.SetColumns({"FSale", "TSale", "FCost", "TCost"});
    RateGrid.SetAllowUpdate(true);
    RateGrid.setToolTip("Search Price or Cost Range wise items");
    RateGrid.setMaximumHeight(60);
    for (int c = 0; c < 4; ++c) RateGrid.SetColumnWidth(c, 60);
    // The tooltip is a single blank, so nothing explains the label.
    lblPassword.setToolTip(" ");
    lblOldNew.setWordWrap(true);

    // Placing: editor, buttons and counter panel on top; the tabs below
    // with the supplier and range grids beside them.
    auto* top = new QHBoxLayout;
    // The editor frame takes the spare width of the top row.
    top->addWidget(Frame1, 1);
    top->addWidget(Frame2);
    auto* side = new QVBoxLayout;
    side->addWidget(FrameCounters);
    side->addWidget(&lblOldNew);
    side->addStretch();
    auto* pw = new QHBoxLayout;
    pw->addStretch();
    pw->addWidget(&lblPassword);
    side->addLayout(pw);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    // The tabs and the right-hand column split the bottom row's width 3 to 1.
    bottom->addWidget(&TabList, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(&RateGrid);
    right->addWidget(&HisDate);
    right->addWidget(&SupplierGrid, 1);
    right->addWidget(&lblBar);
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(Bar, 1);
    barRow->addWidget(&cmdStop);
    right->addLayout(barRow);
    bottom->addLayout(right, 1);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(4, 4, 4, 4);
    all->addLayout(top);
    all->addLayout(bottom, 1);
    // Inside the window area of a 1280-pixel screen, with the frame around it.
    resize(1264, 644);

    // Tooltips the operator reads.
    UAN.setToolTip("Save the Uan Number of items    Press F6 To Duplicate Uan");
    Names.setToolTip("Write Person Name");
    Description.setToolTip("1-Write Item Name,2-To Find Press F3 or F4");
    CRate.setToolTip("Write 1 to Fix Item Price In Pos,0 for UnFix");
    PackingUnit.setToolTip("Write Ctn Packing of Item, 6,12,24,72 etc");
    DepartmentId.setToolTip(
        "Choose  Item Department,Make New Department Press F2,To Refresh  Press F3,to Open Press "
        "F4");
    Cost.setToolTip("Write Item Cost");
    NetCost.setToolTip("Net Cost of Item After Discount and Sale Tax");
    Price.setToolTip("Double Click or Ctrl+Enter to Add items in  Rate List");
    NetPrice.setToolTip("Sale Price after Discount");
    DDiscount.setToolTip("Write Department Discount");
    Less.setToolTip("Double Click or Ctrl+Enter to List Less Items");
    IDiscount.setToolTip("Write Discount in %");
    // "All" starts ticked, so Description's F4 search does not narrow to the department until it
    // is unticked.
    AllD.SetValue(1);

    // Combos: key column first, the name shown.
    DepartmentId.SetColumns({"DepartmentID", "DepartmentName"});
    CategoryId.SetColumns({"CategoryID", "CategoryName"});
    SectionId.SetColumns({"SectionId", "SectionName"});
    Names.SetColumns({"Userid", "users"});
    // Each combo shows its name column and hides its key column; ComboKey and SetComboRow still
    // work through the key.
    for (ui::DataCombo* c : {&DepartmentId, &CategoryId, &SectionId, &Names}) {
        c->SetDisplayColumn(1);
        c->SetColumnVisible(0, false);
    }

    // The tab order Enter and Tab follow. The barcode box takes the focus
    // only by the mouse.
    BarCode.setFocusPolicy(Qt::ClickFocus);
    QWidget* order[] = {&btnNew,      &UAN,          &Names,       &Description,  &CRate,
                        &PackingUnit, &DepartmentId, &CategoryId,  &SectionId,    &Cost,
                        &NetCost,     &MinMarkUp,    &MinMarkUp2,  &MarkPrice,    &Price,
                        &NetPrice,    &DDiscount,    &txtPercents, &txtImported,  &Less,
                        &GPrice,      &IDiscount,    &btnSave,     &BarCode,      &btnClose,
                        &TabList,     &ItemGrid,     &txtTBar,     &OpeningQty,   &PurchaseQty,
                        &SaleQty,     &RateGrid,     &HisDate,     &SupplierGrid, &cmdCurrentItem,
                        &Tills,       &DeptDiscunts, &CounterList, &dbChange};
    // Chains each widget to the next: the 39 widgets of the array give 38 setTabOrder calls,
    // starting at index 1 so that every call has a predecessor.
    for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmItemManager::WireEvents() {
    // Close is the cancel button.
    SetCancelButton(&btnClose);
    btnNew.Click = [this] { btnNew_Click(); };
    btnSave.Click = [this] { btnSave_Click(); };
    btnClose.Click = [this] { btnClose_Click(); };
    lblPassword.DblClick = [this] { lblPassword_DblClick(); };
    // The user editor has no menu item: F12 opens it too, for the keyboard.
    // The label stays unexplained (no tool tip): an administrator's door.
    AddLabelKey(lblPassword, QKeySequence(Qt::Key_F12), "");
    Timer1.OnTimer = [this] { Timer1_Timer(); };
    Timer2.OnTimer = [this] { Timer2_Timer(); };
    txtPercents.DblClick = [this] { txtPercents_DblClick(); };

    DepartmentId.RowChosen = [this] { DepartmentId_RowChosen(); };
    // Key handlers receive the key code by reference and may change it; the Enter handlers set it
    // to 0 to swallow the key.
    DepartmentId.KeyStroke = [this](int& k, int s) { DepartmentId_KeyStroke(k, s); };
    CategoryId.RowChosen = [this] { CategoryId_RowChosen(); };
    CategoryId.KeyStroke = [this](int& k, int s) { CategoryId_KeyStroke(k, s); };
    SectionId.RowChosen = [this] { SectionId_RowChosen(); };
    SectionId.KeyStroke = [this](int& k, int s) { SectionId_KeyStroke(k, s); };
    BarCode.KeyPress = [this](int& k) { BarCode_KeyPress(k); };
    UAN.KeyPress = [this](int& k) { UAN_KeyPress(k); };
    UAN.KeyStroke = [this](int& k, int s) { UAN_KeyStroke(k, s); };
    Names.KeyPress = [this](int& k) { Names_KeyPress(k); };
    Description.KeyPress = [this](int& k) { Description_KeyPress(k); };
    Description.KeyStroke = [this](int& k, int s) { Description_KeyStroke(k, s); };
    CRate.KeyPress = [this](int& k) { CRate_KeyPress(k); };
    Cost.KeyPress = [this](int& k) { Cost_KeyPress(k); };
    Cost.KeyStroke = [this](int& k, int s) { Cost_KeyStroke(k, s); };
    // Typed changes only: a load or New writes its own figures.
    connect(&Cost, &QLineEdit::textEdited, this, [this] { Cost_Change(); });
    Price.KeyStroke = [this](int& k, int s) { Price_KeyStroke(k, s); };
    MinMarkUp.GotFocus = [this] { MinMarkUp_GotFocus(); };
    MinMarkUp.LostFocus = [this] { MinMarkUp_LostFocus(); };
    Price.GotFocus = [this] { Price_GotFocus(); };
    Price.LostFocus = [this] { Price_LostFocus(); };
    BarCode.DblClick = [this] { BarCode_DblClick(); };
    Description.DblClick = [this] { Description_DblClick(); };
    OpeningQty.Change = [this] { OpeningQty_Change(); };
    Cotton.Change = [this] { Cotton_Change(); };
    Pices.Change = [this] { Pices_Change(); };
    btnCalculate.Click = [this] { btnCalculate_Click(); };
    ItemGrid.CellChosen = [this](int r, int c) { ItemGrid_CellChosen(r, c); };
    cmdCurrentItem.Click = [this] { cmdCurrentItem_Click(); };
    Tills.Click = [this] { Tills_Click(); };
    DeptDiscunts.Click = [this] { DeptDiscunts_Click(); };
    btnStock.Click = [this] { btnStock_Click(); };
    cmdStop.Click = [this] { cmdStop_Click(); };
    // The remaining handlers are wired by WireToolEvents.
    WireToolEvents();
}

// ---------------------------------------------------------------------------
// Opening, reset, New, tidy-up

void frmItemManager::Form_Load() {
    // The order matters: the data controls get the session's connections before ResetForm
    // refreshes the item list and fills the combos.
    Frame1->setEnabled(false);
    // No provisional state carries over from an earlier use of the window.
    provisional_.reset();
    lblUser.SetCaption(Session().LoggedUserName);
    TabList.SetTab(0);
    ui::MoveFormToOrigin(*this);
    core::SetAdodcConnections(*this, Session());
    ResetForm();
    ResetRateGrid();
    CategoryId.setEnabled(true);
    SectionId.setEnabled(true);
    // Timer1 and Timer2 alternate the user label's colours while the window is open; Form_Unload
    // stops them.
    Timer1.SetEnabled(true);
    Timer2.SetEnabled(true);
    // The text boxes take what their columns hold.
    core::LimitToColumns(
        Main(), "ITEMS",
        {{&Description, "Description"}, {&LongDescription, "LongDescription"}, {&UAN, "UAN"}});
}

std::string frmItemManager::EditorSnapshot() const {
    // Joins the texts of 14 boxes and 4 combos, each followed by a tab. The tab keeps neighbours
    // apart: "12" then "3" gives "12\t3\t", which differs from "1\t23\t". Form_Unload compares the
    // result with keptEditor_.
    std::string out;
    for (const ui::TextBox* b :
         {&BarCode, &UAN, &Description, &Cost, &Price, &Less, &txtPercents, &IDiscount, &NetCost,
          &CRate, &OpeningQty, &PurchaseQty, &SaleQty, &txtTBar})
        out += b->Text() + '\t';
    for (const ui::DataCombo* c : {&DepartmentId, &CategoryId, &SectionId, &PackingUnit})
        out += c->Text() + '\t';
    return out;
}

void frmItemManager::Form_Unload(int& cancel) {
    // The && chain asks the question only when the editor is enabled and its snapshot differs from
    // the kept one; a clean or disabled editor closes without asking.
    if (Frame1->isEnabled() && EditorSnapshot() != keptEditor_ &&
        Prompt().AskDestructive("The item's boxes hold changes that are not saved. Close the "
                                "window and lose them?",
                                ui::Icon::Question, Caption()) != ui::Answer::Yes) {
        // Setting cancel keeps the window open, with its timers still running.
        cancel = 1;
        return;
    }
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
}

void frmItemManager::ResetForm() {
    // The boxes are cleared and the list emptied. Only the department and name combos are refilled
    // here; New refills category and section too.
    ui::ClearForm(*this);
    ShowItems(kEmptyList);
    ui::FillCombo(DepartmentId, Main(), kDepartments);
    ui::FillCombo(Names, Main(), kNames);
    FillRefreshModes();
}

void frmItemManager::FillRefreshModes() {
    dbChange.RemoveAll();
    // The blank first row leaves the mode unchosen, and cmdCurrentItem_Click does nothing while
    // the mode text is blank.
    dbChange.AddItem("");
    dbChange.AddItem("1 Day Wise Refresh ");
    dbChange.AddItem("2 Month Wise Refresh");
    dbChange.AddItem("3 All Items Refresh");
    dbChange.ClearValues();
    dbChange.SetText("");
}

void frmItemManager::ResetRateGrid() {
    // Leaves one blank row: with empty From cells, Description's F4 adds no price or cost range.
    RateGrid.RemoveAll();
    RateGrid.AddRow({"", "", "", ""});
}

void frmItemManager::btnNew_Click() {
    // New enables the editor, clears it and writes the starting figures: Fix 1, the quantities,
    // cost, price and discounts 0, NetCost 1 and today's stock date.
    Frame1->setEnabled(true);
    provisional_.reset();
    ResetForm();
    CRate.SetText("1");
    for (ui::TextBox* b : {&Cost, &Price, &Less, &PurchaseQty, &SaleQty, &OpeningQty, &CurrentQty,
                           &ReOrderQty, &IDiscount, &DDiscount, &MaxQty, &MinQty, &Stocked})
        b->SetText("0");
    NetCost.SetText("1");
    StockDate.SetToday();
    DItems.SetValue(0);
    ResetRateGrid();
    // New asks nothing: the clerk types straight after it, and a question
    // would take those keys. The catalogue repairs are the administrator's
    // tidy-up's.
    sql::Connection& c = Main();
    // The department combo is filled again after ResetForm's fill, and the category and section
    // combos are filled for the new item.
    ui::FillCombo(DepartmentId, c, kDepartments);
    ui::FillCombo(CategoryId, c, kCategoriesNew);
    ui::FillCombo(SectionId, c, kSectionsNew);
    txtFBar.SetText("1");
    txtTBar.SetText("1");
    // No stored item stands behind the boxes after New, and no book values are shown.
    loaded_ = {};
    bookShown_.clear();
    newDefaults_.clear();
    // Records each New box's text right after the defaults are written.
    for (const NewBox& b : NewBoxes()) newDefaults_.push_back(b.text());
    // KeepEditor runs after every default is in place, so what it keeps includes those defaults.
    KeepEditor();
    UAN.setFocus();
}

void frmItemManager::lblPassword_DblClick() {
    // Only UserAdmin 1 opens the user editor.
    if (Session().UserAdmin != 1) {
        Prompt().Message("Only an administrator may open the user editor.", ui::Buttons::Ok,
                         ui::Icon::Information);
        return;
    }
    // Both callbacks are checked before either is called; calling an empty std::function throws
    // std::bad_function_call. RegisterWindows sets them from the window host.
    if (!WindowAvailable || !ShowWindow || !WindowAvailable("frmUser")) {
        Prompt().Message("The user editor is not available in this version of the program.",
                         ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    ShowWindow("frmUser");
}

void frmItemManager::Timer1_Timer() {
    // The name is refreshed and drawn red on the button colour; Timer2 paints the reverse, so the
    // label alternates between the two looks.
    lblUser.SetCaption(Session().LoggedUserName);
    lblUser.setStyleSheet("color: red; background-color: palette(button);");
}

void frmItemManager::Timer2_Timer() {
    lblUser.setStyleSheet("color: palette(button); background-color: red;");
}

void frmItemManager::RepairCatalogue() {
    sql::Connection& c = Main();
    // The plan counts the items first; with none to repair, nothing is asked.
    const rules::items::CatalogueRepairPlan plan = rules::items::PlanCatalogueRepairs(c);
    if (plan.items == 0) return;
    if (Prompt().AskDestructive("The tidy-up repairs " + std::to_string(plan.items) +
                                    " item(s) of the catalogue:\n\n" + plan.Text() +
                                    "\nRepair them?",
                                ui::Icon::Question, Caption()) != ui::Answer::Yes)
        return;
    try {
        // busy is a local of the try block, so it is destroyed before the catch shows its message.
        ui::BusyCursor busy;
        rules::items::RepairCatalogue(c);
    } catch (const std::exception& e) {
        Prompt().Message("The catalogue was not repaired: " + core::DescribeError(e),
                         ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

void frmItemManager::txtPercents_DblClick() {
    // An empty refusal lets the tidy-up go on; otherwise the refusal text is shown and nothing is
    // planned.
    const std::string refusal = rules::items::LineTidyUpRefusal(Session().UserAdmin);
    if (!refusal.empty()) {
        Prompt().Message(refusal, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    sql::Connection& c = Main();
    rules::items::LineTidyUpPlan plan;
    {
        ui::BusyCursor busy;
        // Only the planning runs under the busy cursor; the block ends before any question is
        // asked.
        plan = rules::items::PlanLineTidyUp(c);
    }
    // The catalogue plan is consulted only when there are no lines (short-circuit). When lines are
    // 0 but catalogue repairs exist, the line question is skipped and RepairCatalogue asks its
    // own.
    if (plan.Lines() == 0 && rules::items::PlanCatalogueRepairs(c).items == 0) {
        Prompt().Message("The tidy-up finds nothing to change.", ui::Buttons::Ok,
                         ui::Icon::Information, Caption());
        return;
    }
    if (plan.Lines() > 0 &&
        Prompt().AskDestructive("The tidy-up changes " + std::to_string(plan.Lines()) +
                                    " row(s) across the shop:\n\n" + plan.Text() +
                                    "\nTidy them up?",
                                ui::Icon::Question, Caption()) == ui::Answer::Yes) {
        // A failure of the line tidy-up is reported, and the catalogue repairs below are still
        // offered.
        try {
            ui::BusyCursor busy;
            rules::items::TidyUpLines(c);
        } catch (const std::exception& e) {
            Prompt().Message("Nothing was tidied up: " + core::DescribeError(e), ui::Buttons::Ok,
                             ui::Icon::Critical, Caption());
        }
    }
    // The catalogue's repairs, asked for here rather than on New.
    RepairCatalogue();
}

// ---------------------------------------------------------------------------
// The counter panel

namespace {

// The bar and label of a run: the bar shows from the first counter reached.
rules::items::SendProgress BarProgress(QProgressBar* bar, ui::Label& label) {
    rules::items::SendProgress p;
    p.CounterStarted = [bar](long long maximum) {
        // QProgressBar ranges are int, so a larger maximum is clamped: 5,000,000,000 rows give a
        // range of 0 to 2,147,483,647.
        bar->setRange(0, static_cast<int>(std::min<long long>(maximum, INT_MAX)));
        bar->setValue(0);
        bar->show();
    };
    p.RowSent = [bar, &label](long long value, long long barcode) {
        // Only every 64th row and the last row repaint. A counter of 130 rows updates at 64, 128
        // and 130.
        if (value % 64 != 0 && value != bar->maximum()) return;
        // The value is clamped to the bar's maximum, which matches the clamping of the range.
        bar->setValue(static_cast<int>(std::min<long long>(value, bar->maximum())));
        label.SetCaption(std::to_string(barcode));
        // Repaints at once, because the run does not return to the event loop between rows.
        bar->repaint();
        label.repaint();
    };
    // The label is captured by reference, so the returned progress must not outlive it; here it is
    // the window's lblBar.
    p.CounterEnded = [bar, &label] {
        bar->setValue(0);
        label.SetCaption("");
    };
    return p;
}

}  // namespace

rules::items::SendProgress frmItemManager::BeginSend() {
    // Each run starts with no stop asked and Stop enabled, since cmdStop_Click disables it.
    stopAsked_ = false;
    cmdStop.setEnabled(true);
    cmdStop.show();
    // While the run goes on, StopOnlyInput holds the window's input apart from Stop.
    heldInput_ = std::make_unique<ui::StopOnlyInput>(&cmdStop);
    rules::items::SendProgress p = BarProgress(Bar, lblBar);
    // Between two items the window's events run: the bar moves and Stop is
    // taken, asked before the next item.
    p.RowSent = [this, shown = p.RowSent](long long value, long long barcode) {
        shown(value, barcode);
        // heldInput_ is checked because EndSend resets it; Between lets the events run that reach
        // cmdStop_Click.
        if (heldInput_) heldInput_->Between();
    };
    p.StopAsked = [this] { return stopAsked_; };
    return p;
}

void frmItemManager::EndSend() {
    cmdStop.hide();
    heldInput_.reset();  // what was held goes on
}

void frmItemManager::cmdStop_Click() {
    // The flag is read through StopAsked before the next item; disabling the button keeps a second
    // click from changing anything.
    stopAsked_ = true;
    cmdStop.setEnabled(false);
}

void frmItemManager::cmdCurrentItem_Click() {
    lblBar.SetCaption("");
    // A blank refresh mode sends nothing.
    if (sql::TrimBlanksAndTabs(dbChange.Text()).empty()) return;
    // Whether a counter list was typed is taken before the run; without one the run still goes
    // ahead, but no report follows.
    const bool listed = !sql::TrimBlanksAndTabs(CounterList.Text()).empty();
    rules::items::CounterReport report;
    try {
        ui::BusyCursor busy;
        core::CounterAccess counters(Session());
        // ends is constructed before BeginSend runs as an argument of the call, and as a local of
        // the try block it goes out of scope on return and on throw alike.
        const SendEnds ends{*this};  // also when the run throws
        report = rules::items::SendItemList(core::MainConnectionOf(Session()), counters,
                                            sql::TrimBlanksAndTabs(CounterList.Text()),
                                            dbChange.Text(), ui::Today(), BeginSend());
    } catch (const std::exception& e) {
        // On failure the bar and its label are cleared and hidden before the error is shown.
        lblBar.SetCaption("");
        Bar->hide();
        Prompt().Message(core::DescribeError(e), ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    lblBar.SetCaption("");
    if (!listed) return;
    // The report's icon says whether every counter succeeded.
    Prompt().Message(report.Text(), ui::Buttons::Ok,
                     report.FullSuccess() ? ui::Icon::Information : ui::Icon::Exclamation);
    // The mode choice goes back to blank, so the next send needs a fresh choice.
    FillRefreshModes();
    Bar->hide();
}

void frmItemManager::DeptDiscunts_Click() {
    // Department discounts go only to the listed counters; with an empty list nothing happens.
    if (sql::TrimBlanksAndTabs(CounterList.Text()).empty()) return;
    rules::items::CounterReport report;
    try {
        ui::BusyCursor busy;
        core::CounterAccess counters(Session());
        report = rules::items::ApplyDepartmentDiscounts(core::MainConnectionOf(Session()), counters,
                                                        sql::TrimBlanksAndTabs(CounterList.Text()));
    } catch (const std::exception& e) {
        Prompt().Message(
            "The department discounts were not changed anywhere: " + core::DescribeError(e),
            ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    Prompt().Message(report.Text(), ui::Buttons::Ok,
                     report.FullSuccess() ? ui::Icon::Information : ui::Icon::Exclamation);
}

void frmItemManager::Tills_Click() {
    // A blank list, or one reading as 0, checks every counter of the
    // settings; otherwise the counters listed.
    const std::string list = sql::TrimBlanksAndTabs(CounterList.Text());
    // For example, "0" checks every configured counter, while "3" checks only counter 3.
    const bool all = list.empty() || sql::LeadingNumber(list) == 0;
    std::vector<core::TillCheck> checks;
    {
        ui::BusyCursor busy;
        core::CounterAccess counters(Session());
        checks = core::CheckTills(counters, all ? core::ConfiguredCounters(Session()) : list);
    }
    Prompt().Message(core::TillCheckText(checks), ui::Buttons::Ok, ui::Icon::Information);
}

void frmItemManager::btnStock_Click() {
    // Unlike Tills, a list whose leading number is 0 copies nothing here, and neither does a blank
    // refresh mode.
    if (sql::TrimBlanksAndTabs(dbChange.Text()).empty() ||
        sql::LeadingNumber(sql::TrimBlanksAndTabs(CounterList.Text())) == 0)
        return;
    rules::items::CounterReport report;
    try {
        ui::BusyCursor busy;
        core::CounterAccess counters(Session());
        const SendEnds ends{*this};  // also when the run throws
        report = rules::items::CopyToStock(core::MainConnectionOf(Session()), counters,
                                           sql::TrimBlanksAndTabs(CounterList.Text()),
                                           dbChange.Text(), ui::Today(), BeginSend());
    } catch (const std::exception& e) {
        Prompt().Message(core::DescribeError(e), ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    // The bar is hidden only after a successful copy; on failure the message is shown and the
    // handler returns.
    Bar->hide();
    Prompt().Message(report.Text(), ui::Buttons::Ok,
                     report.FullSuccess() ? ui::Icon::Information : ui::Icon::Exclamation);
}

// ---------------------------------------------------------------------------
// The item list and loading an item

void frmItemManager::ShowItems(const std::string& sqlText) {
    // Every list comes through here. The query becomes the session's SqlText, the last list's
    // query, and the typed-list flag is cleared.
    listTyped_ = false;
    Session().SqlText = sqlText;
    adoItem.SetRecordSource(sqlText);
    adoItem.Refresh();
    // The list holds what it shows; the data control's copy of the rows is
    // not needed any more and would double the memory of a long list.
    adoItem.Recordset() = sql::Recordset();
    // No cell is current in a new list, so the operator's first click on any
    // row, the first one too, loads that item.
    ItemGrid.SetCurrentCell(0, -1);
    // A search's list comes forward from a page behind; the empty list of a
    // reset does not.
    if (sqlText != kEmptyList) BringPageForward(ItemGrid);
}

void frmItemManager::ItemGrid_CellChosen(int, int) {
    // Any chosen cell loads the item of the grid's current row; the row and column passed in are
    // not used.
    LoadCurrentItem();
}

void frmItemManager::RunIgnoringErrors(const std::function<void()>& step) {
    // Only std::exception is swallowed; any other throw passes on.
    try {
        step();
    } catch (const std::exception&) {
    }
}

void frmItemManager::LoadCurrentItem() {
    // Without a current row inside the list there is nothing to load.
    if (ItemGrid.Rows() == 0 || ItemGrid.Row() < 0 || ItemGrid.Row() >= ItemGrid.Rows()) return;
    // Cell text is trimmed of blanks and tabs; number reads the raw cell text as a number.
    auto text = [&](const char* col) { return sql::TrimBlanksAndTabs(ItemGrid.Text(col)); };
    auto number = [&](const char* col) { return ui::NumberOf(ItemGrid.Text(col)); };
    // The stored item, read as it is loaded: its save compares with it. A
    // list read before another computer changed the item is read again
    // rather than shown.
    rules::records::Snapshot loaded =
        rules::items::StoredItem(static_cast<long long>(sql::LeadingNumber(text("BarCode"))));
    try {
        // A read failure shows its message and leaves the boxes as they were.
        loaded.Take(Main());
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    // Deleted on another computer after the list was read: said, and the
    // list read again; the boxes keep what they showed.
    if (!loaded.Existed()) {
        Prompt().Message(loaded.ListGoneText(), ui::Buttons::Ok, ui::Icon::Information, Caption());
        RunIgnoringErrors([&] { RefreshList(); });
        return;
    }
    // Only columns the grid has are compared; the callback's nullopt skips the others. Any
    // difference means the list is older than the stored item.
    if (!loaded
             .ColumnsNotAsShown([&](const std::string& col) -> std::optional<std::string> {
                 if (ItemGrid.FindColumn(col) < 0) return std::nullopt;
                 return ItemGrid.Text(col);
             })
             .empty()) {
        Prompt().Message(loaded.ListOlderText(), ui::Buttons::Ok, ui::Icon::Information, Caption());
        // The picked barcode and column are taken before RefreshList replaces the rows.
        const std::string picked = text("BarCode");
        const int col = ItemGrid.Col();
        RunIgnoringErrors([&] { RefreshList(); });
        // The list read again leaves no row current, and the grid would make
        // its first row current (loading that item) as the keyboard comes
        // back from the message: the picked item is shown instead, as the
        // list now has it, its row current.
        if (rereading_) return;
        // The rollback puts rereading_ back to false on every way out of this block, the early
        // return included.
        const QScopedValueRollback<bool> again(rereading_, true);
        for (int r = 0; r < ItemGrid.Rows(); ++r)
            if (sql::TrimBlanksAndTabs(ItemGrid.CellText(r, "BarCode")) == picked) {
                // Without a current column, column 0 is used.
                ItemGrid.SetCurrentCell(r, col >= 0 ? col : 0);
                LoadCurrentItem();
                return;
            }
        // When the item is no longer in the reread list, the boxes keep what they showed.
        return;
    }
    // Kept for the save to compare against; newDefaults_ is cleared because a loaded item is not a
    // New one.
    loaded_ = std::move(loaded);
    newDefaults_.clear();
    IDiscount.SetNumber(number("iDiscount"));
    DDiscount.SetNumber(number("dDiscount"));
    txtPercents.SetNumber(number("Percents"));
    BarCode.SetText(text("BarCode"));
    // provisional_ is reset once the barcode box names the loaded item.
    provisional_.reset();
    PurchaseQty.SetNumber(number("PurchaseQty"));
    SaleQty.SetNumber(number("SaleQty"));
    UAN.SetText(text("UAN"));
    ItemCode.SetText(text("ItemCode"));
    Description.SetText(text("Description"));
    LongDescription.SetText(text("LongDescription"));
    // Each combo is set by its key as a number literal, with the row's name to show.
    SetComboRow(DepartmentId, "DepartmentID", sql::NumberLiteral(number("DepartmentID")),
                text("DepartmentName"));
    SetComboRow(CategoryId, "CategoryID", sql::NumberLiteral(number("CategoryID")),
                text("CategoryName"));
    SetComboRow(SectionId, "SectionID", sql::NumberLiteral(number("SectionID")),
                text("SectionName"));
    OpenCost.SetNumber(number("OpenCost"));
    Closing.SetNumber(number("Closing"));
    CRate.SetNumber(number("cRate"));
    PackingUnit.SetText(text("Packing"));
    Cost.SetNumber(number("Cost"));
    Price.SetNumber(number("Price"));
    // For example, price 120 and cost 100 give a mark of 20.00, rounded half to even at 2 places.
    MarkPrice.SetNumber(core::RoundHalfEven(number("Price") - number("Cost"), 2));
    NetCost.SetNumber(number("NetCost"));
    // NetPrice stays 0 unless the price exceeds 1 and there is a discount. For example, price 200
    // with 10 % gives 200 - 20 = 180.
    NetPrice.SetText("0");
    if (Price.Number() > 1 && IDiscount.Number() > 0)
        NetPrice.SetNumber(Price.Number() - Price.Number() * IDiscount.Number() / 100.0);
    // A markup over no cost has no value: the boxes are cleared rather than
    // left showing the previous item's figures.
    if (Cost.Number() != 0) {
        // With cost 100 and a mark of 20, the markup is 20.00 %. MinMarkUp2 uses price less net
        // cost instead: a net cost of 95 gives 25.00 %.
        MinMarkUp.SetNumber(core::RoundHalfEven(MarkPrice.Number() * 100.0 / Cost.Number(), 2));
        MinMarkUp2.SetNumber(core::RoundHalfEven(
            core::RoundHalfEven(number("Price") - number("NetCost"), 2) * 100.0 / Cost.Number(),
            2));
    } else {
        MinMarkUp.SetText("");
        MinMarkUp2.SetText("");
    }
    OpeningQty.SetNumber(number("OpeningQty"));
    CurrentQty.SetNumber(number("CurrentQty"));
    ReOrderQty.SetNumber(number("ReOrderQty"));
    MaxQty.SetNumber(number("MaxQty"));
    MinQty.SetNumber(number("MinQty"));
    // The hidden range box is set to 0 on each load.
    DisRange.SetText("0");
    Less.SetNumber(number("Less"));
    // For example, price 120 less 5 gives a GPrice of 115.
    GPrice.SetNumber(Price.Number() - Less.Number());
    RunIgnoringErrors([&] {
        // The grid holds the date as the database returned it.
        const QDate d = core::StoredDate(sql::Value(ItemGrid.Text("StockDate")));
        // An unreadable date leaves the stock date box as it was.
        if (d.isValid()) StockDate.SetValue(d);
    });
    Stocked.SetNumber(number("Stocked"));
    // bookShown_ holds the book boxes as this load showed them.
    bookShown_ = BookBoxes();

    // The side grids use the barcode now in the box, as a numeric literal.
    const std::string barcode = Num(BarCode);
    RunIgnoringErrors([&] {
        adoHistory.SetRecordSource("Select * from Changerate where barcode=" + barcode +
                                   " order by ItemDate desc");
        adoHistory.Refresh();
    });
    RunIgnoringErrors([&] {
        // The supplier grid shows this item's purchases of type 1, ordered by GRN date and number.
        adoSupplier.SetRecordSource(
            " SELECT     LEFT(CAST(GrnDate AS char), 12) AS GrnDate , SupplierName, Packing, Cost, "
            "cast(NetCost as "
            "int) as NetCast, R, Price, G as Bookno   FROM         PurchaseReport  WHERE   BarCode "
            "= " +
            barcode + " AND  Types = 1   ORDER BY GrnDate, GrnNo ");
        adoSupplier.Refresh();
    });
    // KeepEditor comes last, after every box is written.
    KeepEditor();
}

// ---------------------------------------------------------------------------
// Editor fields

void frmItemManager::ComposeLongDescription() {
    // For example, department "Food", category "Rice", section "Bags" and description "Basmati"
    // give "Food-Rice-Bags-Basmati"; a blank combo leaves an empty piece, as in "Food---Basmati".
    LongDescription.SetText(sql::TrimBlanksAndTabs(DepartmentId.Text()) + "-" +
                            sql::TrimBlanksAndTabs(CategoryId.Text()) + "-" +
                            sql::TrimBlanksAndTabs(SectionId.Text()) + "-" +
                            sql::TrimBlanksAndTabs(Description.Text()));
}

void frmItemManager::DepartmentId_RowChosen() {
    // Choosing a department composes the long description and lists that department's items; an
    // empty choice does neither.
    if (DepartmentId.Text().empty()) return;
    ComposeLongDescription();
    ShowItems("Select * from ItemView Where Departmentid=" +
              ComboKey(DepartmentId, "Departmentid") + " Order by Description ");
}

void frmItemManager::DepartmentId_KeyStroke(int& keyCode, int) {
    // F5 lists every item; any other key goes to the shared lookup handling of the department
    // combo.
    if (keyCode == ui::kKeyF5) {
        ShowItems("Select * from ItemView Order by DepartmentName,Description ");
        return;
    }
    reference::LookupComboKeyStroke(reference::LookupCombo::ItemDepartment, DepartmentId, *this,
                                    keyCode);
}

void frmItemManager::CategoryId_RowChosen() {
    // The category list needs both a department and a category.
    if (sql::TrimBlanksAndTabs(DepartmentId.Text()).empty() ||
        sql::TrimBlanksAndTabs(CategoryId.Text()).empty())
        return;
    ComposeLongDescription();
    ShowItems(
        "Select * from ItemView Where Departmentid= " + ComboKey(DepartmentId, "Departmentid") +
        " and Categoryid=" + ComboKey(CategoryId, "Categoryid") +
        " Order by DepartmentName,Description ");
}

void frmItemManager::CategoryId_KeyStroke(int& keyCode, int) {
    reference::LookupComboKeyStroke(reference::LookupCombo::ItemCategory, CategoryId, *this,
                                    keyCode);
}

void frmItemManager::SectionId_RowChosen() {
    // No emptiness check here: the keys of all three combos go straight into the query.
    ComposeLongDescription();
    ShowItems(
        "Select * from ItemView Where Departmentid=" + ComboKey(DepartmentId, "Departmentid") +
        " and    Categoryid=" + ComboKey(CategoryId, "Categoryid") + " and  SectionId=" +
        ComboKey(SectionId, "Sectionid") + " Order by DepartmentName,Description ");
}

void frmItemManager::SectionId_KeyStroke(int& keyCode, int) {
    reference::LookupComboKeyStroke(reference::LookupCombo::ItemSection, SectionId, *this, keyCode);
}

void frmItemManager::EnterThen(QWidget& then) {
    // A failure while moving the focus is swallowed, so Enter never ends in an error box.
    RunIgnoringErrors([&] {
        then.setFocus();
        ui::FocusNext(then);
    });
}

void frmItemManager::BarCode_KeyPress(int&) {}  // Enter moves on like Tab

void frmItemManager::UAN_KeyPress(int& keyAscii) {
    // Enter is swallowed (set to 0), the UAN is looked up with the side grids, and the name box
    // takes the focus.
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;
    RunIgnoringErrors([&] { UanLookUp(true); });
    RunIgnoringErrors([&] { Names.setFocus(); });
}

void frmItemManager::UAN_KeyStroke(int& keyCode, int) {
    // The busy cursor covers each key, including keys that do nothing.
    ui::BusyCursor busy;
    if (keyCode == ui::kKeyF4) {
        UanLookUp(false);
    } else if (keyCode == ui::kKeyF5) {
        ShowItems("Select * from ItemView Where not uan='-' Order by DepartmentName,Description ");
    } else if (keyCode == ui::kKeyF6) {
        DuplicateUanList();
    }
}

void frmItemManager::UanLookUp(bool withSideGrids) {
    const std::string uan = sql::TrimBlanksAndTabs(UAN.Text());
    core::Session& s = Session();
    // Matches the UAN text or a barcode equal to the box's number. For example, "8964" finds uan
    // '8964' or barcode 8964.
    s.SqlText = "Select * from itemview where Uan=" + sql::Quote(uan) + " or barcode = " + Num(UAN);
    s.SharedRs = Main().Execute(s.SqlText);
    const bool found = !s.SharedRs.Eof();
    std::string firstBarcode = found ? s.SharedRs.Text("BarCode") : std::string();
    // The rows were only needed for the found check and the first barcode, so the recordset is
    // released.
    s.SharedRs = sql::Recordset();  // the rows were only looked at
    // When nothing matched, the list is queried by UAN alone, excluding '-'.
    if (!found)
        s.SqlText = "Select * from ItemView Where Uan=" + sql::Quote(uan) +
                    " and not uan='-' Order by DepartmentName,Description ";
    ShowItems(s.SqlText);
    // The side grids use the editor's barcode box, not the barcode just found.
    const std::string barcode = Num(BarCode);
    if (withSideGrids) {
        RunIgnoringErrors([&] {
            adoHistory.SetRecordSource("Select * from Changerate where barcode=" + barcode +
                                       " order by ItemDate desc");
            adoHistory.Refresh();
        });
        RunIgnoringErrors([&] {
            // Unlike LoadCurrentItem's purchase report, this fills the supplier grid from
            // SupplierItems.
            adoSupplier.SetRecordSource(
                " SELECT  SDate AS SupplierID, SupplierName, BarCode, Description, Qty, Price, "
                "LEFT(CAST(SDate AS "
                "char), 12) AS Sdate From SupplierItems where barcode=" +
                barcode + " order by Supplierid desc");
            adoSupplier.Refresh();
        });
    } else if (found) {
        RunIgnoringErrors([&] {
            adoHistory.SetRecordSource("Select * from Changerate where barcode=" +
                                       sql::NumberLiteral(ui::NumberOf(firstBarcode)));
            adoHistory.Refresh();
        });
    }
}

// Enter in the name and the description stops on the next box, so that what
// the clerk types next lands in the description and then in "Fix".
void frmItemManager::Names_KeyPress(int& keyAscii) {
    // Enter is swallowed, and the description box takes the focus with a tab focus reason.
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;
    RunIgnoringErrors([&] { Description.setFocus(Qt::TabFocusReason); });
}

void frmItemManager::Description_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;
    RunIgnoringErrors([&] { CRate.setFocus(Qt::TabFocusReason); });
}

void frmItemManager::Description_KeyStroke(int& keyCode, int) {
    const std::string typed = sql::TrimBlanksAndTabs(Description.Text());
    if (keyCode == ui::kKeyF3) {
        // F3 lists descriptions beginning with the typed text in both grids: "Soap" becomes LIKE
        // N'Soap%'.
        ShowItems("Select * from ItemView where Description LIKE " + sql::QuoteN(typed + "%") +
                  " Order by Description,Price,Cost ");
        ShowBulk(std::string(kBulkSelection) + " where Description LIKE " +
                 sql::QuoteN(typed + "%") + " Order by Description,Price,Cost ");
    } else if (keyCode == ui::kKeyF4) {
        // The words typed, each anywhere in the description, narrowed to the
        // chosen department unless "All" is ticked and to the price or cost
        // range of the range grid.
        std::string department;
        // Only when "All" is unticked is the department's key added, as a quoted value.
        if (AllD.Value() == 0)
            department = " and Departmentid=" +
                         sql::Quote(sql::TrimBlanksAndTabs(DepartmentId.Value("DepartmentID")));
        std::string range;
        const std::string col =
            RateGrid.Col() >= 0 ? RateGrid.ColumnName(RateGrid.Col()) : std::string();
        const std::string fSale = sql::TrimBlanksAndTabs(RateGrid.CellText(0, "FSale"));
        const std::string fCost = sql::TrimBlanksAndTabs(RateGrid.CellText(0, "FCost"));
        // A range is added only when the current range-grid column belongs to that pair and its
        // From cell holds text. For example, FSale 100, TSale 200 with TSale current adds " and
        // Price between 100 and 200".
        if ((ui::SameName(col, "FSale") || ui::SameName(col, "TSale")) && !fSale.empty())
            range = " and Price between " + Num(ui::NumberOf(fSale)) + " and " +
                    Num(RateGrid.CellNumber(0, "TSale"));
        else if ((ui::SameName(col, "FCost") || ui::SameName(col, "TCost")) && !fCost.empty())
            range = " and Cost between  " + Num(ui::NumberOf(fCost)) + " and " +
                    Num(RateGrid.CellNumber(0, "TCost"));
        std::string words;
        const std::string text = Description.Text();
        if (!text.empty()) {
            // Splits on single blanks: "red soap" adds LIKE N'%red%' and LIKE N'%soap%'. Two
            // blanks in a row give an empty word whose N'%%' matches any non-null description.
            size_t start = 0;
            for (;;) {
                const size_t blank = text.find(' ', start);
                const std::string piece = text.substr(
                    start, blank == std::string::npos ? std::string::npos : blank - start);
                words += " and description LIKE " + sql::QuoteN("%" + piece + "%");
                if (blank == std::string::npos) break;
                start = blank + 1;
            }
        }
        // With no words, no range and no department filter, nothing is listed.
        if (sql::TrimBlanksAndTabs(text + range + department).empty()) return;
        std::string order = "  Order by DepartmentName,Description";
        std::string bulkOrder;
        // The order follows which From cell holds text, whichever column is current. When both
        // hold text, the cost order wins because it is set last.
        if (!fSale.empty()) {
            order = "  Order by Price,DepartmentName,Description";
            bulkOrder = "  Order by Price,Description";
        }
        if (!fCost.empty()) {
            order = "  Order by Cost,DepartmentName,Description ";
            bulkOrder = "  Order by Cost,Description ";
        }
        // "1=1" lets every filter start with " and".
        ShowItems("Select * from ItemView Where 1=1 " + words + range + department + order);
        // A price or cost range lists the same items in the bulk-change grid.
        if (!bulkOrder.empty())
            ShowBulk(std::string(kBulkSelection) + " Where 1=1 " + words + range + department +
                     bulkOrder);
    } else if (keyCode == ui::kKeyF5) {
        ShowItems("Select * from ItemView Order by Description ");
    } else if (keyCode == ui::kKeyF8) {
        // F8 shows today's changes whose description differs.
        adoHistory.SetRecordSource(
            "Select * from Changerate where not olddescription=newdescription and ItemDate=" +
            core::SqlDateLiteral(ui::Today()) + " order by BarCode desc");
        adoHistory.Refresh();
    } else if (keyCode == ui::kKeyF9) {
        // F9 lists descriptions that are the typed text followed by a blank, at price 1: "Soap"
        // matches N'Soap %'.
        ShowItems("Select * from ItemView where Description like " + sql::QuoteN(typed + " %") +
                  " and Price=1 Order by BarCode ");
    }
}

std::string frmItemManager::FixBoxRefusal() const {
    const std::string typed = sql::TrimBlanksAndTabs(CRate.Text());
    // Only the exact trimmed text "0" or "1" passes; "01" and "1.0" are refused.
    if (typed == "0" || typed == "1") return {};
    return "Fix takes only 0 or 1: 1 fixes the item's price at the counters, 0 leaves it free.";
}

void frmItemManager::CRate_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;
    const std::string why = FixBoxRefusal();
    // A refusal keeps the focus in Fix with its text selected for retyping.
    if (!why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        CRate.setFocus();
        CRate.selectAll();
        return;
    }
    EnterThen(PackingUnit);
}

void frmItemManager::Cost_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;
    EnterThen(MinMarkUp);
}

void frmItemManager::Cost_Change() {
    // The mark follows the typed cost: price 120 and cost 95 give 25.00.
    RunIgnoringErrors(
        [&] { MarkPrice.SetNumber(core::RoundHalfEven(Price.Number() - Cost.Number(), 2)); });
}

void frmItemManager::Cost_KeyStroke(int& keyCode, int) {
    // F4 lists the items whose cost equals the box's number.
    if (keyCode == ui::kKeyF4)
        ShowItems("Select * from ItemView Where Cost=" + Num(Cost) +
                  " Order by DepartmentName,Description ");
}

void frmItemManager::Price_KeyStroke(int& keyCode, int) {
    if (keyCode == ui::kKeyF4)
        ShowItems("Select * from ItemView Where Price=" + Num(Price) +
                  " Order by DepartmentName,Description ");
}

void frmItemManager::MinMarkUp_GotFocus() {
    // The mark is cost times markup over 100, and the price is cost plus mark rounded to a whole
    // number, half to even. Cost 100 at 25 % gives 25 and 125; cost 45 at 10 % gives 4.5 and 49.5,
    // which rounds to 50.
    RunIgnoringErrors([&] { MarkPrice.SetNumber(Cost.Number() * MinMarkUp.Number() / 100.0); });
    RunIgnoringErrors(
        [&] { Price.SetNumber(core::RoundHalfEven(Cost.Number() + MarkPrice.Number(), 0)); });
}

void frmItemManager::MinMarkUp_LostFocus() {
    // Leaving the markup box computes the same as entering it.
    MinMarkUp_GotFocus();
}

void frmItemManager::Price_GotFocus() {
    // The mark is recomputed unrounded from price and cost on entering and on leaving the price
    // box.
    MarkPrice.SetNumber(Price.Number() - Cost.Number());
}

void frmItemManager::Price_LostFocus() {
    Price_GotFocus();
}

void frmItemManager::BarCode_DblClick() {
    // Double-clicking moves the barcode text into the description and clears the barcode, UAN and
    // provisional state, with "-" as the name, so the boxes no longer name the loaded item.
    if (BarCode.Text().empty()) return;
    Description.SetText(BarCode.Text());
    BarCode.SetText("");
    provisional_.reset();
    UAN.SetText("");
    Names.SetText("-");
}

void frmItemManager::Description_DblClick() {
    // The UAN becomes the description read as a number.
    UAN.SetNumber(ui::NumberOf(Description.Text()));
}

void frmItemManager::OpeningQty_Change() {
    // Only a new item (no barcode) copies its opening quantity into the current quantity.
    if (BarCode.Text().empty()) CurrentQty.SetText(OpeningQty.Text());
}

void frmItemManager::Cotton_Change() {
    // Cartons times pieces plus loose pieces: 3 x 12 + 4 = 40. A total cost of 500 then gives a
    // piece cost of 12.50.
    if (Cotton.Number() > 0 && Pices.Number() > 0)
        PQty.SetNumber(Cotton.Number() * Pices.Number() + Pices2.Number());
    if (TotalCost.Number() > 0 && PQty.Number() > 0)
        PieceCost.SetNumber(core::RoundHalfEven(TotalCost.Number() / PQty.Number(), 2));
}

void frmItemManager::Pices_Change() {
    // A change of pieces recomputes the same as a change of cartons.
    Cotton_Change();
}

std::optional<double> frmItemManager::Percent(double salePrice, double marginPercent) const {
    // The cost is left to rules::items::Percent; an empty result means no cost reaches the sale
    // price.
    return rules::items::Percent(salePrice, marginPercent);
}

void frmItemManager::btnCalculate_Click() {
    const std::optional<double> cost = Percent(Price.Number(), P.Number());
    // Without a cost, the message explains why and the cost box is left unchanged.
    if (!cost) {
        Prompt().Message(
            "No cost can be found: a margin of -100 % or less never reaches the sale price.",
            ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    Cost.SetNumber(*cost);
}

}  // namespace items

#include "moc_frmItemManager.cpp"
