/*
 * Builds, lays out and wires the floor document window, then keeps its entry grid's quantities
 * current. The constructor sets captions, creates the entry grid's columns from kDetailColumns,
 * places every control in group boxes and tabs, binds the combos and grids to their data controls
 * and attaches the event handlers. Form_Load reads the document type from the session once into
 * docType_. BtnNew_Click and SupplierId_RowChosen both branch on docType_, and both show any
 * database failure as a message instead of stopping. ComputeTotals recomputes each barcode line's
 * Qty from Packing, Ctn and Unit; the grid's lost focus and edits of the Less box both run it
 * through UpdateTotal.
 */
#include "floor/frmFloorSale.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cctype>

#include "core/ItemRules.h"
#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/Names.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Keys.h"
#include "core/ui/WindowRoutines.h"
#include "floor/FloorOpen.h"
#include "labels/SettingsGrid.h"
#include "windows/EntryGrid.h"
#include "windows/EntryLines.h"

namespace floor_transfers {

namespace {

// The entry grid's columns: name, caption, shown, typed in by the operator.
struct GridColumn {
    const char* name;
    const char* caption;
    bool shown;
    bool typed;
};
// The table's order is the grid's column order, because BuildGridColumns empties the grid and adds
// the columns in sequence. Hidden columns still exist and are read and written by name. A column
// marked not typed is locked, so, for example, Qty shows the recount's result but cannot be
// edited.
constexpr GridColumn kDetailColumns[] = {
    {"R", "RNo", true, true},
    {"BarCode", "Bar Code", true, true},
    {"Description", "Description", true, true},
    {"Packing", "Pack", true, false},
    {"Ctn", "Ctn", true, true},
    {"Unit", "Unit", true, true},
    {"FreeQty", "Free", false, false},
    {"Qty", "Total Qty", true, false},
    {"wQty", "w Qty", false, false},
    {"BarQty", "Bar Code Qty", true, true},
    {"FQty", "Floor Qty Stock", true, false},
    {"wStock", "Where House Stock", true, false},
    {"Discount", "Disc %", false, false},
    {"OldCost", "OldCost", false, false},
    {"Total", "Total", false, false},
    {"ItemCode", "ItemCode", false, false},
    {"Expirey", "Expiry", false, false},
    {"Margin", "%", false, false},
    {"DStock", "Damage Stock", true, false},
    {"Theft", "Theft", true, false},
    {"tStock", "tStock", true, false},
    {"Sale", "Sale", true, false},
    {"Cost", "Cost", true, false},
    {"OldSale", "OldSale", false, false},
    {"B", "BarCodes", false, false},
    {"Change", "Change", false, false},
    {"Margins", "Margins", false, false},
    {"Department", "Department", true, false},
    {"FloorQty", "Floor Qty", false, false},
    {"Row", "Row", false, false},
    {"Less", "Less", false, false},
    {"Divide", "Divide", false, false},
    {"Multiply", "Multiply", false, false},
};

// Turns computed numbers into cell text in the form that sql::FormatNumber gives, so quantities
// written back into the grid are formatted one way.
std::string Num(double v) {
    return sql::FormatNumber(v);
}

// Every supplier, sorted by name, for adoSupplier; New refreshes it, which fills SupplierId.
const char* kSupplierList = " Select * from Supplier Order by SupplierName ";

}  // namespace

namespace {

// The floor window's own ways: Enter goes from the barcode to the units and
// from the units to the bar code quantity; pack prices go to the nearest
// whole unit; an edit gives quantity and total only; its lists replace the
// lines without asking.
core::EntryWindowTraits FloorEntryTraits() {
    // These traits are passed by value to the DocumentEntryWindow constructor before any of this
    // window's own setup runs.
    core::EntryWindowTraits t;
    t.afterBarCode = "Unit";
    t.afterUnit = "BarQty";
    t.lastColumns = {"BarQty"};
    t.packPrice = core::PackPriceRounding::NearestWholeUnit;
    t.warehouseSums = false;
    t.marginsEdited = false;
    t.packOfLineText = false;
    t.askBeforeReplacingLines = false;
    t.documentWord = "document";
    t.linesClosed =
        "Press New to start a document, or choose a saved one from the Po No list: either opens "
        "the lines for typing.";
    // These are the functions that produce the saved-document lists, all documents and the
    // documents of one day; they come from floor/FloorOpen.h.
    t.allDocumentsList = &FloorDocumentList;
    t.documentsOfDayList = &FloorDocumentsOfDay;
    return t;
}

}  // namespace

// The order of the steps matters. Columns are built before the data sources and handlers are
// attached, and FireInitColumns comes last, so the column set it reports is the finished one from
// kDetailColumns.
frmFloorSale::frmFloorSale(core::Session& session, QWidget* parent)
    : core::DocumentEntryWindow(session, parent, FloorEntryTraits()) {
    SetCaption("Sale To Floor");
    btnDelete.SetCaption("&Delete");
    btnClose.SetCaption("&Close");
    BtnNew.SetCaption("&New");
    BtnPrint.SetCaption("&Print");
    btnSave.SetCaption("&Save");
    cmdCheck.SetCaption("Check");
    lblSupplier.SetCaption("Supplier:");
    lblPo.SetCaption("Po .NO.");
    PoRefresh.SetCaption("::");
    lblDate.SetCaption("Po.Date");
    btnBarCoe.SetCaption("&BarCode");
    chkAll.setText("All");
    ChkP.setText("P");
    ChkPu.setText("Pu");
    Ch5.setText("Rs.5");
    lblRemarks.SetCaption("Remarks");
    lblLess.SetCaption("Less:");
    lblBook.SetCaption("Book No");
    lblSearch.SetCaption("Search");
    lblChange.SetCaption("Change");
    lblPriceList.SetCaption("Price List");
    chkAllPo.setText("All");
    NewCodes.setText("New Items");
    GridTotal.SetCaption("Check");
    cmdPriceDup.SetCaption("Price-Duplicates");
    Command3.SetCaption("Command3");
    btnCost.SetCaption("Cost Wise");
    // The user label gets its own large, bold, red font; no other control's font is changed here.
    QFont f("Times New Roman");
    f.setPointSizeF(15.75);
    f.setBold(true);
    lblUser.setFont(f);
    lblUser.setStyleSheet("color: red");
    // "Less:" takes an amount: digits and the decimal point only.
    Discount.setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), &Discount));

    // The entry grid's columns have to exist before anything below looks a column up by name.
    BuildGridColumns();
    BuildLayout();

    SupplierId.SetDataSource(&adoSupplier);
    PoNo.SetDataSource(&adoPoNo);
    PriceList.SetDataSource(&adoPriceList);
    dditem.SetDataSource(&adoItem);
    SupplierGrid.SetDataSource(&adosupplieritem);
    BarCode3.SetDataSource(&adobar3);
    labels::EditSettingsIn(BarCode3, Session());
    ItemGrid.SetDataSource(&adoItems);

    // Each handler captures this; the controls holding them are members of this window.
    btnClose.Click = [this] { btnClose_Click(); };
    BtnNew.Click = [this] { BtnNew_Click(); };
    btnSave.Click = [this] { btnSave_Click(); };
    cmdCheck.Click = [this] { cmdCheck_Click(); };
    cmdPriceDup.Click = [this] { cmdPriceDup_Click(); };
    WireStockMovement();
    btnBarCoe.Click = [this] { btnBarCoe_Click(); };
    SupplierId.RowChosen = [this] { SupplierId_RowChosen(); };
    SupplierId.KeyPress = [this](int& k) { SupplierId_KeyPress(k); };
    PoDate.KeyPress = [this](int& k) { PoDate_KeyPress(k); };
    Remarks.KeyPress = [this](int& k) { Remarks_KeyPress(k); };
    Discount.Change = [this] { Discount_Touched(); };
    // The shared entry controls are built around SupplierId and moved into the base window by
    // AttachEntry.
    core::EntryControls entry = core::SharedEntryControls(*this, SupplierId);
    AttachEntry(std::move(entry));
    GrdDetails.LostFocus = [this] { GrdDetails_LostFocus(); };
    BarNo.DblClick = [this] { BarNo_DblClick(); };
    WireOpening();
    WireItemTools();
    // This runs only after every wiring call above, so any handler that reacts to column setup is
    // already attached.
    GrdDetails.FireInitColumns();
}

// Empties the grid, then adds one column per kDetailColumns row. Shown sets visibility and typed
// unlocks the cell. For example, "Packing" is visible and locked, and "FreeQty" is hidden and
// locked. The widths below are then set by column name.
void frmFloorSale::BuildGridColumns() {
    auto& g = GrdDetails;
    g.SetColumnCount(0);
    for (const GridColumn& c : kDetailColumns) {
        const int i = g.AddColumn(c.name, c.caption);
        g.SetColumnVisible(i, c.shown);
        g.SetColumnLocked(i, !c.typed);
    }
    // Only the BarCode column gets a cell button.
    g.SetColumnButton(g.ColumnAt("BarCode"), true);
    g.SetColumnWidth(g.ColumnAt("R"), 44);
    g.SetColumnWidth(g.ColumnAt("BarCode"), 130);
    g.SetColumnWidth(g.ColumnAt("Description"), 290);
    for (const char* c : {"Packing", "Ctn", "Unit", "Qty", "Sale", "Cost", "Theft", "tStock"})
        g.SetColumnWidth(g.ColumnAt(c), 58);
    // The stock columns as wide as their captions.
    for (const auto& [c, width] : std::initializer_list<std::pair<const char*, int>>{
             {"BarQty", 100}, {"FQty", 118}, {"wStock", 140}, {"DStock", 112}})
        g.SetColumnWidth(g.ColumnAt(c), width);
    g.SetColumnWidth(g.ColumnAt("Department"), 110);
    // One row of typed price and cost bounds for the supplier-item search.
    RateGrid.SetColumns({"FSale", "TSale", "FCost", "TCost"});
    RateGrid.SetAllowUpdate(true);
    RateGrid.SetAllowAddNew(false);
    // The bounds grid does not add rows itself, so one empty row is added for typing; New clears
    // it and adds the row again.
    RateGrid.AddItem("");
    // The page check's ranges, one typed row per printed page; the check
    // writes Total.
    Grid.SetColumns({"Page", "From", "To", "Total"});
    Grid.SetAllowUpdate(true);
    Grid.SetAllowAddNew(true);
    // Total is locked so the page check's result cannot be typed over.
    Grid.SetColumnLocked(Grid.ColumnAt("Total"), true);
    const std::vector<std::string> checkColumns = {
        "BarCode", "Description", "Qty",        "FreeQty",    "AcceptQty",
        "R",       "Cost",        "Sale",       "Total",      "Discount",
        "GTotal",  "ItemCode",    "ExpireDate", "dNetProfit", "Department"};
    // The price grid takes the check columns plus four GRN columns at the end, so the first
    // fifteen column positions are the same in all three grids.
    std::vector<std::string> price = checkColumns;
    for (const char* c : {"Grnno", "Party", "GrnDate", "UserName"}) price.push_back(c);
    PriceGrid.SetColumns(price);
    DuplicateGrid.SetColumns(checkColumns);
    UanDuplicate.SetColumns(checkColumns);
    for (ui::DataGrid* g2 : {&PriceGrid, &DuplicateGrid, &UanDuplicate}) {
        // Position 5 is the "R" column in each of the three grids (BarCode 0 through AcceptQty 4,
        // then R), so its caption becomes "Row"; all three grids are read-only.
        g2->SetColumnCaption(5, "Row");
        g2->SetAllowUpdate(false);
        g2->SetAllowAddNew(false);
    }
    DepartmentId.SetColumns({"DepartmentID", "DepartmentName"});
    dbChange.SetColumns({"Code", "Text"});
    // The combo shows Text, while Code is kept as the row's other value.
    dbChange.SetDisplayColumn("Text");
    NetGrid.SetColumns({"T.Items", "TQty", "TFQty", "Total", "Discount", "GTotal"});
}

void frmFloorSale::BuildLayout() {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    auto* head = new QHBoxLayout;
    // Three frames side by side; buttons and label options in two rows each,
    // so that the window fits a 1280-pixel screen.
    {
        auto* box = new QGroupBox;
        auto* l = new QGridLayout(box);
        int i = 0;
        // Places the six buttons three to a row: position i goes to row i/3 and column i%3. For
        // example, btnSave, at i=4, lands in row 1, column 1. The comma operator advances i after
        // each add.
        for (QWidget* w : std::initializer_list<QWidget*>{&btnDelete, &btnClose, &BtnNew, &BtnPrint,
                                                          &btnSave, &cmdCheck})
            l->addWidget(w, i / 3, i % 3), ++i;
        head->addWidget(box);
    }
    {
        auto* box = new QGroupBox("Purchase Order Information");
        auto* l = new QHBoxLayout(box);
        for (QWidget* w : std::initializer_list<QWidget*>{&lblSupplier, &SupplierId, &lblPo, &PoNo,
                                                          &PoRefresh, &lblDate, &PoDate, &SupItems})
            l->addWidget(w);
        SupplierId.setMinimumWidth(220);
        PoNo.setMinimumWidth(120);
        PoRefresh.setFixedWidth(30);
        // The purchase order frame alone gets stretch 1, so any extra width goes to it and not to
        // the two button frames.
        head->addWidget(box, 1);
    }
    {
        auto* box = new QGroupBox;
        auto* l = new QGridLayout(box);
        // The barcode button spans both rows, with the four check boxes in a 2x2 block beside it.
        l->addWidget(&btnBarCoe, 0, 0, 2, 1);
        l->addWidget(&chkAll, 0, 1);
        l->addWidget(&ChkP, 0, 2);
        l->addWidget(&ChkPu, 1, 1);
        l->addWidget(&Ch5, 1, 2);
        head->addWidget(box);
    }
    top->addLayout(head);
    top->addWidget(&PurchaseTab, 1);
    // The group boxes above hold these controls instead, so the two frame members are hidden.
    InfoFrame.hide();
    LabelFrame.hide();

    {
        // This page is tab 0, the one that Form_Load selects.
        QWidget* p = PurchaseTab.AddPage("P&urchase Tab");
        auto* l = new QVBoxLayout(p);
        l->addWidget(&GrdDetails, 1);
        auto* rows = new QGridLayout;
        rows->addWidget(&lblRemarks, 0, 0);
        rows->addWidget(&Remarks, 0, 1, 1, 3);
        rows->addWidget(&lblLess, 0, 4);
        rows->addWidget(&Discount, 0, 5);
        rows->addWidget(&lblBook, 0, 6);
        rows->addWidget(&G, 0, 7);
        rows->addWidget(&lblUser, 0, 8, 1, 2);
        rows->addWidget(&lblSearch, 1, 0);
        rows->addWidget(&SearchH, 1, 1);
        rows->addWidget(&SearchV, 1, 2);
        rows->addWidget(&lblChange, 1, 3, Qt::AlignRight);
        rows->addWidget(&dbChange, 1, 4, 1, 2);
        rows->addWidget(&lblPriceList, 1, 6);
        rows->addWidget(&PriceList, 1, 7);
        rows->addWidget(&chkAllPo, 1, 8);
        // The search boxes and the All check box take the row's extra width, while Remarks and the
        // combos keep their minimum widths.
        rows->setColumnStretch(1, 1);
        rows->setColumnStretch(2, 1);
        rows->setColumnStretch(8, 1);
        Remarks.setMinimumWidth(300);
        PriceList.setMinimumWidth(150);
        dbChange.setMinimumWidth(140);
        lblUser.setMinimumWidth(150);
        l->addLayout(rows);
    }
    // Each simple page gets its own tab, with its widgets stacked top to bottom in the order
    // given.
    auto page = [this](const char* caption, std::initializer_list<QWidget*> widgets) {
        QWidget* p = PurchaseTab.AddPage(caption);
        auto* l = new QVBoxLayout(p);
        for (QWidget* w : widgets) l->addWidget(w);
    };
    page("Duplicate", {&DuplicateGrid, &UanDuplicate});
    page("Supplier&Items", {&RateGrid, &SupplierGrid, &Description});
    page("Price", {&PriceGrid});
    {
        // Each tool's boxes on one row behind a label saying what they take.
        QWidget* p = PurchaseTab.AddPage("Edit Rows");
        auto* l = new QVBoxLayout(p);
        auto* tools = new QGridLayout;
        tools->addWidget(new QLabel("Word"), 0, 0);
        tools->addWidget(&Items, 0, 1);
        tools->addWidget(&NewCodes, 0, 2);
        tools->addWidget(new QLabel("Repeat"), 1, 0);
        tools->addWidget(&BarNo, 1, 1);
        tools->addWidget(&txtBarCode, 1, 2);
        tools->addWidget(new QLabel("Bar Code"), 1, 3);
        tools->addWidget(&Barcode2, 1, 4);
        tools->addWidget(new QLabel("Barcodes"), 2, 0);
        tools->addWidget(&qText, 2, 1, 1, 4);
        tools->setColumnStretch(1, 1);
        tools->setColumnStretch(4, 1);
        Items.setMaximumHeight(48);
        BarNo.setMaximumWidth(90);
        qText.setMaximumHeight(60);
        BarNo.setToolTip("Double Click or Ctrl+Enter: the Bar Code this many times");
        txtBarCode.setToolTip("Bar Code");
        Barcode2.setToolTip("The bar code chosen in the supplier items, for the entry grid");
        l->addLayout(tools);
        l->addWidget(&Grid);
        l->addWidget(&GridTotal);
        l->addWidget(&BarCode3);
    }
    {
        QWidget* p = PurchaseTab.AddPage("Sale Stock");
        auto* l = new QVBoxLayout(p);
        for (QWidget* w : std::initializer_list<QWidget*>{&cmdPriceDup, &txtuser, &Command3})
            l->addWidget(w);
        // The department loader's button stands beside its department list.
        auto* dept = new QHBoxLayout;
        dept->addWidget(&DepartmentId, 1);
        dept->addWidget(&d);
        d.setToolTip("List the department's items");
        l->addLayout(dept);
        // StockMovementTools supplies the single widget that holds the stock movement controls,
        // placed above the stock grid.
        l->addWidget(StockMovementTools());
        l->addWidget(&StockGrid, 1);
        l->addWidget(&txtZebra);
        txtZebra.setMaximumHeight(60);
    }
    page("Change Items", {&ItemGrid, &btnCost});
    // Never shown: the kept header values, the totals, the pop-ups.
    for (QWidget* w : std::initializer_list<QWidget*>{
             &TermName, &PayMode, &PayDays, &Status, &BranchName, &Total, &GrandTotal, &TotalQty,
             &TotalItems, &FreeQty, &NetGrid, &txtError, &ddDate, &dditem})
        w->hide();
    // The header's tab stops, then the entry grid: Enter or Tab after the date
    // reaches the lines; the "::" button, the check boxes and the tabs come
    // after the grid.
    {
        QWidget* order[] = {&SupplierId, &PoNo, &PoDate, &GrdDetails};
        // Chains neighbouring pairs, giving SupplierId, then PoNo, then PoDate, then GrdDetails;
        // with four entries this makes three setTabOrder calls.
        for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    }
}

// ---- Opening ----

void frmFloorSale::Form_Load() {
    // The operator starts with the supplier, never on a button.
    SetFirstFocus(&SupplierId);
    auto& s = Session();
    PurchaseTab.SetTab(0);
    ui::MoveFormToOrigin(*this);
    // The document type is read once here; New's PoNo filter, the price list controls and the
    // supplier pick all depend on it.
    docType_ = s.OrderFormMode;
    // The connections are set before any Refresh below, so each data control queries through the
    // session's connection.
    core::SetAdodcConnections(*this, s);
    adoItem.SetRecordSource(
        " SELECT  BARCODE,UAN,Description,DepartmentName,CategoryName,SectionName,COST,Price,"
        "ItemCode  FROM ItemView   ORDER BY Description ");
    // A failed item load is shown and loading goes on, so the window still opens with an empty
    // item list.
    try {
        adoItem.Refresh();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
    dditem.SetDisplayColumn("Description");
    // Columns are hidden only if the query returned them, so a view without one of them does not
    // cause an error here.
    for (const char* hidden : {"CategoryName", "SectionName", "ItemCode"})
        if (dditem.FindColumn(hidden) >= 0) dditem.SetColumnVisible(dditem.ColumnAt(hidden), false);
    adoSupplier.SetRecordSource(kSupplierList);
    // The label settings for the BarCode3 grid.
    adobar3.SetRecordSource("SELECT     *     FROM         TscSetting ");
    try {
        adobar3.Refresh();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
    // The header's texts take what their columns hold.
    core::LimitToColumns(core::MainConnectionOf(Session()), "PoMaster",
                         {{&Remarks, "Remarks"},
                          {&TermName, "TermName"},
                          {&PayMode, "PayMode"},
                          {&Status, "Status"},
                          {&BranchName, "BranchName"}});
    // Both timers tick every 500 ms, as set in their declarations, and only start once loading is
    // done.
    Timer1.SetEnabled(true);
    Timer2.SetEnabled(true);
}

// Every activation moves the window back to the screen's origin, not only the first one.
void frmFloorSale::Form_Activate() {
    ui::MoveFormToOrigin(*this);
}

void frmFloorSale::BtnNew_Click() {
    // New empties the grid: typed lines that are not saved go only when the
    // operator says so.
    if (!MayClearEntry()) return;
    // The busy cursor stays until the method returns, on either path.
    ui::BusyCursor busy;
    auto& s = Session();
    ui::ClearForm(*this);
    // Only documents of this window's type are listed; with docType_ 5, the query ends in
    // "Types=5".
    adoPoNo.SetRecordSource("Select * from PoMasterView where Types=" + std::to_string(docType_));
    // The price list and its All box apply only to sale-to-floor documents; for any other type
    // they are hidden.
    if (docType_ != rules::floor::kSaleToFloor) {
        PriceList.hide();
        lblPriceList.hide();
        chkAllPo.hide();
    }
    // A single try covers all the refills: if one throws, for example the supplier refresh, then
    // the number list, bounds row, departments and search fields below it are skipped. The message
    // is shown, and the change list, stock sets and clearing still run.
    try {
        adoSupplier.Refresh();
        SupplierId.SetDisplayColumn("SupplierName");
        adoPoNo.Refresh();
        if (PoNo.FindColumn("PoNo") >= 0) PoNo.SetDisplayColumn("PoNo");
        RateGrid.RemoveAll();
        RateGrid.AddItem("");
        ui::FillCombo(DepartmentId, core::MainConnectionOf(s),
                      "Select DepartmentID,DepartmentName from Department Order by "
                      "DepartmentName ");
        // The "where 1=2" condition returns no rows but still gives the view's column names, which
        // become the choices of the search field list.
        ui::FillComboWithFieldNames(SearchH, core::MainConnectionOf(s),
                                    "Select * from PoDetailView   where 1=2 ");
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
    FillChangeCombo();
    FillStockSets();
    ClearEntry();
    // The next document's typing starts in the header, wherever New was pressed.
    FocusFirstBox();
}

// Close unloads the window without any check; unsaved lines are not guarded here, as they are in
// New.
void frmFloorSale::btnClose_Click() {
    Unload();
}

// ---- Supplier and number ----

void frmFloorSale::SupplierId_RowChosen() {
    // Both numbers are cleared first, so a new supplier never keeps the previous supplier's
    // document or price list.
    PoNo.SetText("");
    PriceList.SetText("");
    if (!SupplierId.Text().empty()) {
        try {
            // NextPoNo gives the document its number only when a supplier is chosen; an empty
            // supplier text skips both the numbering and the price list.
            NextPoNo();
            if (docType_ == rules::floor::kSaleToFloor) {
                adoPriceList.SetRecordSource(SupplierOrdersList(ChosenSupplierId()));
                adoPriceList.Refresh();
                PriceList.SetDisplayColumn("PoNo");
            }
        } catch (const std::exception& e) {
            Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        }
    }
    // The number box is enabled even when the supplier is empty or the lookups failed.
    PoNo.setEnabled(true);
}

void frmFloorSale::SupplierId_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    // Enter is consumed here, so the combo never acts on it itself.
    keyAscii = 0;
    // A typed name numbers the document as a pick does, or the operator is
    // told what to do; the box keeps the focus then.
    if (const std::string why = ui::ConfirmTypedText(
            SupplierId, "Supplier",
            "The suppliers are listed by New: press New, then choose or type the supplier.");
        !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    ui::FocusNext(SupplierId);
}

void frmFloorSale::PoDate_KeyPress(int& keyAscii) {
    // Any key other than Enter passes through unchanged.
    if (keyAscii != ui::kKeyEnter) return;
    // The first row's first typed column: the barcode (the row number before
    // it is the program's own).
    GrdDetails.SetCurrentCell(0, GrdDetails.ColumnAt("BarCode"));
    keyAscii = 0;
    ui::FocusNext(PoDate);
}

void frmFloorSale::Remarks_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;
    ui::FocusNext(Remarks);
}

// ---- Entry grid ----

void frmFloorSale::GrdDetails_LostFocus() {
    UpdateTotal();
}

void frmFloorSale::BarNo_DblClick() {
    // The floor window's lists replace the grid's lines without asking, and
    // so does the bulk fill.
    if (const std::string why = core::RepeatBoxesRefusal(BarNo.Text(), txtBarCode.Text());
        !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    const long long count = core::RepeatCountOf(BarNo.Text());
    // Counts above kMaxRepeatCount are refused with an information message, not cut down to the
    // limit.
    if (count > core::kMaxRepeatCount) {
        Prompt().Message(core::RepeatRefusedMessage(count), ui::Buttons::Ok, ui::Icon::Information,
                         Caption());
        return;
    }
    // Only the barcode's leading number is used to fill the rows.
    core::FillRepeatedBarcode(GrdDetails, count, sql::LeadingNumber(txtBarCode.Text()));
    // The filled lines are kept as the window's lines.
    KeepLines();
}

void frmFloorSale::Discount_Touched() {
    // Every change to the Less box reruns the recount.
    UpdateTotal();
}

// The recount: a line with a unit count takes its quantity from its cartons
// and units; lines without a barcode are passed over.
void frmFloorSale::ComputeTotals() {
    auto& g = GrdDetails;
    // Redrawing is turned off while cells are written, so the grid repaints once at the end and
    // not once per changed cell.
    g.SetRedraw(false);
    for (int i = 0; i < g.Rows(); ++i) {
        if (sql::TrimBlanksAndTabs(g.CellText(i, "BarCode")).empty()) continue;
        // A line with Unit 0 keeps the Qty it already has; only lines with a nonzero unit count
        // are recomputed.
        if (g.CellNumber(i, "Unit") != 0)
            g.SetCellText(
                i, "Qty",
                Num(rules::documents::LineQty(g.CellNumber(i, "Packing"), g.CellNumber(i, "Ctn"),
                                              g.CellNumber(i, "Unit"))));
    }
    g.SetRedraw(true);
    g.Refresh();
    // The current row moves to the last line; an empty grid is left as it is.
    if (g.Rows() > 0) g.SetRow(g.Rows() - 1);
}

void frmFloorSale::UpdateTotal() {
    // UpdateTotal is the single recount entry used by the grid and the Less box, and it runs
    // ComputeTotals.
    ComputeTotals();
}

}  // namespace floor_transfers

#include "moc_frmFloorSale.cpp"
