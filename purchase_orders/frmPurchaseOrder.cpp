/*
 * Builds and drives the purchase-order entry window on top of DocumentEntryWindow. The constructor
 * sets the captions, grid columns, layout, data sources and event hookups. Form_Load then points
 * the data sources at their tables, and BtnNew_Click resets everything for the next order.
 * Choosing a supplier proposes the next order number, and Enter in the date moves into the entry
 * grid. Line totals are summed into NetGrid's one row, which the save reads. docType_ is set at
 * load from the session and limits every order query here to one document type.
 */
#include "purchase_orders/frmPurchaseOrder.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <cctype>
#include <cmath>

#include "core/ItemHistory.h"
#include "core/ItemRules.h"
#include "core/ItemTools.h"
#include "core/ListFill.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/Names.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Keys.h"
#include "core/ui/WindowHost.h"
#include "core/ui/WindowRoutines.h"
#include "labels/SettingsGrid.h"
#include "reference/LookupKeys.h"
#include "windows/EntryGrid.h"
#include "windows/EntryLines.h"

namespace purchase_orders {

namespace {

// The entry grid's columns: name, caption, shown, locked.
struct GridColumn {
    const char* name;
    const char* caption;
    // A hidden column stays in the grid under its name; only its display is turned off.
    bool shown;
    // Locked columns are filled by the program and cannot be typed into.
    bool locked;
};
// The order is the grid's column order. SupplierID_DblClick fills R, BarCode, Description and
// Packing by position 0 to 3, so those four must stay first.
constexpr GridColumn kDetailColumns[] = {
    {"R", "RNo", true, true},  // the row number: shown, never typed into
    {"BarCode", "Bar Code", true, false},
    {"Description", "Description", true, false},
    {"Packing", "Pack", true, false},
    {"Ctn", "Ctn", true, false},
    {"Unit", "Unit", true, false},
    {"FreeQty", "Free", true, false},
    {"Qty", "T.Qty", true, true},
    {"BarQty", "Bar Code Qty", true, false},
    {"wQty", "w Qty", true, false},
    {"FloorQty", "Floor Qty", true, true},
    {"Cost", "Cost", true, false},
    {"Discount", "Disc %", false, false},
    {"OldCost", "OldCost", true, true},
    {"Total", "Total", true, false},
    {"ItemCode", "ItemCode", false, false},
    {"Margin", "%", true, false},
    {"Sale", "Sale", true, false},
    {"OldSale", "OldSale", true, true},
    {"Change", "Change", true, false},
    {"B", "BarCodes", false, false},
    {"Row", "Row", false, true},
    {"Less", "Less", false, false},
    {"Divide", "Divide", false, false},
    {"Multiply", "Multiply", false, false},
    {"wStock", "W Stock", true, true},
    {"Expirey", "Expiry", true, false},
    {"FQty", "F Stock", true, true},
    {"Margins", "Margins", true, false},
    {"Department", "Department", true, false},
    {"dStock", "dStock", true, true},
    {"Theft", "Theft", true, true},
    {"tStock", "tStock", true, true},
};

// NetGrid's columns: the sums are locked, while Diffrence and the book and bill fields take
// typing.
constexpr GridColumn kNetColumns[] = {
    {"T.Items", "T.Items", true, true},      {"TQty", "T.Qty", true, true},
    {"TFQty", "T.F.Qty", true, true},        {"Total", "Total", true, true},
    {"Diffrence", "Diffrence", true, false}, {"Discount", "Discount", true, true},
    {"GTotal", "GTotal", true, true},        {"Gst", "Gst", false, false},
    {"GDiscount", "GDiscount", false, true}, {"NetTotal", "NetTotal", false, true},
    {"BookNo", "BookNo", true, false},       {"Billno", "Billno", true, false},
    {"BillPages", "BillPages", true, false},
};

// Drops every column first, so a second call rebuilds the grid rather than adding to it.
template <size_t N>
void SetUpColumns(ui::DataGrid& g, const GridColumn (&cols)[N]) {
    g.SetColumnCount(0);
    for (const GridColumn& c : cols) {
        const int i = g.AddColumn(c.name, c.caption);
        g.SetColumnVisible(i, c.shown);
        g.SetColumnLocked(i, c.locked);
    }
}

std::string Num(double v) {
    return sql::FormatNumber(v);
}

// The supplier list's source, set in Form_Load; the F2 and F3 refreshes reread it through
// adoSupplier.
const char* kSupplierList = " Select * from Supplier Order by SupplierName ";

}  // namespace

namespace {

// The order window's own ways: Enter goes from the barcode to the pack and
// from the units to the line's total; pack prices go up to the next whole
// unit; the buyer sees the warehouse sums and edits margins.
core::EntryWindowTraits OrderEntryTraits() {
    core::EntryWindowTraits t;
    t.afterBarCode = "Packing";
    t.afterUnit = "Total";
    t.lastColumns = {"Total", "Expirey"};
    t.packPrice = core::PackPriceRounding::UpToWholeUnit;
    t.warehouseSums = true;
    t.marginsEdited = true;
    t.packOfLineText = true;
    t.askBeforeReplacingLines = true;
    t.documentWord = "order";
    t.linesClosed =
        "The lines take typing after New: press New, then choose the order from the Po No list "
        "again to change its lines.";
    // The base window calls these to fill the Po No list with all orders or with the orders of one
    // day.
    t.allDocumentsList = &AllOrdersList;
    t.documentsOfDayList = &OrdersOfDayList;
    return t;
}

}  // namespace

// The order of steps matters: the columns exist before the layout and item tools are built, and
// the data sources are bound before any handler that reads them is wired. FireInitColumns runs
// last, after every handler is attached.
frmPurchaseOrder::frmPurchaseOrder(core::Session& session, QWidget* parent)
    : core::DocumentEntryWindow(session, parent, OrderEntryTraits()) {
    SetCaption("Purchase Order Information");
    BtnDelete.SetCaption("&Delete");
    btnClose.SetCaption("&Close");
    BtnNew.SetCaption("&New");
    BtnPrint.SetCaption("&Print");
    chkRow.setText("Row");
    chkRow.setToolTip("Row Wise");
    btnSave.SetCaption("&Save");
    lblPo.SetCaption("Po No");
    SupItems.setText("SupItems");
    // All five list buttons read "::"; only their tool tips tell them apart.
    for (auto* b : {&PoRefresh, &btnUnPost, &btnNotZero, &UpPostedItems, &btnPartyPurchase})
        b->SetCaption("::");
    PoRefresh.setToolTip("All Po");
    btnUnPost.setToolTip("Un Posted");
    btnNotZero.setToolTip("Un Posted >0");
    UpPostedItems.setToolTip("Un Posted Items PO");
    btnPartyPurchase.setToolTip("Party Bills");
    SupplierID.setToolTip("F2 (Add New Supplier) F3 (Refresh New Supplier in List) F4 (Open List)");
    cmdCheck.SetCaption("Check");
    chkRowwise.setText("Rowwise");
    chkAuto.setText("Auto Check");
    chkOldCost.setText("Old Cost");
    btnPriceSs.SetCaption("&R");
    btnBarCoe.SetCaption("&BarCode");
    chkAll.setText("All");
    ChkP.setText("P");
    ChkPu.setText("Pu");
    Ch5.setText("Rs.5");
    GridTotal.SetCaption("Check");
    // Alt+T: Alt+A is the (hidden) Accounts menu's, which still holds it.
    btnArt.SetCaption("Ar&t Code");
    cmdPriceDup.SetCaption("Price-Duplicates");
    chkDate.setText("Datewise");
    Command3.SetCaption("Command3");
    HideFrameItems.setObjectName("HideFrameItems");
    // HideFrameItems and BarSize stay in the window but are never shown.
    HideFrameItems.hide();
    BarSize.hide();
    QFont f("Times New Roman");
    f.setPointSizeF(15.75);
    f.setBold(true);
    // The user label is drawn large, bold and red next to the totals row.
    lblUser.setFont(f);
    lblUser.setStyleSheet("color: red");
    GrdDetails.setToolTip("Double Click (Cost) (Sale) (Old Sale) to view");

    BuildGridColumns();
    BuildLayout();
    WireItemTools();
    // Laid out for a 1280 x 800 screen: the whole width of the window area.
    resize(1260, 700);

    // Each list and grid reads from its own data source. ColorGrid and ddColor share adoColor, so
    // refreshing it updates both.
    SupplierID.SetDataSource(&adoSupplier);
    PoNo.SetDataSource(&adoPoNo);
    dditem.SetDataSource(&adoItem);
    SupplierGrid.SetDataSource(&adosupplieritem);
    BarCode3.SetDataSource(&adobar3);
    ArtGrid.SetDataSource(&adoArt);
    ColorGrid.SetDataSource(&adoColor);
    ddColor.SetDataSource(&adoColor);
    DepartGrid.SetDataSource(&adoDepart);
    // Edits in the article and colour grids are written back to tblArt and tblColor by their ID
    // columns.
    ArtGrid.SetWriteBack("tblArt", "ID");
    ColorGrid.SetWriteBack("tblColor", "ID");
    labels::EditSettingsIn(BarCode3, Session());

    btnClose.Click = [this] { btnClose_Click(); };
    BtnNew.Click = [this] { BtnNew_Click(); };
    SupplierID.RowChosen = [this] { SupplierID_RowChosen(); };
    SupplierID.KeyStroke = [this](int& k, int s) { SupplierID_KeyStroke(k, s); };
    SupplierID.KeyPress = [this](int& k) { SupplierID_KeyPress(k); };
    SupplierID.DblClick = [this] { SupplierID_DblClick(); };
    PoDate.KeyPress = [this](int& k) { PoDate_KeyPress(k); };
    SupplierGrid.CellChosen = [this](int, int) { SupplierGrid_CellChosen(); };
    // The controls shared by every entry window, with Rowwise added, are handed to the base window
    // to drive line entry.
    core::EntryControls entry = core::SharedEntryControls(*this, SupplierID);
    entry.rowwise = &chkRowwise;
    AttachEntry(std::move(entry));
    GrdDetails.DblClick = [this] { GrdDetails_DblClick(); };
    Description.KeyStroke = [this](int& k, int s) { Description_KeyStroke(k, s); };
    // RateGrid's keys go to Description's handler, so F4 to F7 search from either box.
    RateGrid.KeyStroke = [this](int& k, int s) { Description_KeyStroke(k, s); };
    NetGrid.CellChosen = [this](int, int) { NetGrid_CellChosen(); };
    NetGrid.DblClick = [this] { NetGrid_DblClick(); };
    GridTotal.Click = [this] { GridTotal_Click(); };
    btnSave.Click = [this] { btnSave_Click(); };
    BtnDelete.Click = [this] { BtnDelete_Click(); };
    cmdCheck.Click = [this] { cmdCheck_Click(); };
    btnPartyPurchase.Click = [this] { btnPartyPurchase_Click(); };
    cmdPriceDup.Click = [this] { cmdPriceDup_Click(); };
    txtuser.setPlaceholderText("User name (blank: every user)");
    PoRefresh.Click = [this] { PoRefresh_Click(); };
    btnUnPost.Click = [this] { btnUnPost_Click(); };
    btnNotZero.Click = [this] { btnNotZero_Click(); };
    UpPostedItems.Click = [this] { UpPostedItems_Click(); };
    PoDate.DateChosen = [this] { PoDate_DateChosen(); };
    SearchV.KeyStroke = [this](int& k, int s) { SearchV_KeyStroke(k, s); };
    PoNo.RowChosen = [this] { PoNo_RowChosen(); };
    PoNo.KeyStroke = [this](int& k, int s) { PoNo_KeyStroke(k, s); };
    BtnPrint.Click = [this] { BtnPrint_Click(); };
    // ItemGrid keeps column widths fitted to what adoItems returns.
    KeepFittedWidths(adoItems, ItemGrid);
    WireLabelRuns();
    WireSaleStock();
    GrdDetails.FireInitColumns();
}

void frmPurchaseOrder::BuildGridColumns() {
    SetUpColumns(GrdDetails, kDetailColumns);
    // BarCode cells get a button.
    GrdDetails.SetColumnButton(GrdDetails.ColumnAt("BarCode"), true);
    // A 13-digit barcode and a long description readable beside their buttons.
    GrdDetails.SetColumnWidth(GrdDetails.ColumnAt("BarCode"), 140);
    GrdDetails.SetColumnWidth(GrdDetails.ColumnAt("Description"), 280);
    // Every other column as wide as its caption or a number needs: a grid
    // sized to its contents measures all its rows at every added line.
    {
        const QFontMetrics fm(GrdDetails.horizontalHeader()->font());
        // Only columns still without a width (negative) are sized: the caption's width plus 20,
        // but at least 64. For example, a caption 90 pixels wide gives 110.
        for (int c = 0; c < GrdDetails.Cols(); ++c)
            if (GrdDetails.Model().Column(c).width < 0)
                GrdDetails.SetColumnWidth(
                    c, std::max(64, fm.horizontalAdvance(
                                        QString::fromStdString(GrdDetails.ColumnCaption(c))) +
                                        20));
    }
    // The totals row takes the net amount, the book, the bill number and its
    // pages as typed; the sums stay locked.
    SetUpColumns(NetGrid, kNetColumns);
    NetGrid.SetAllowUpdate(true);
    NetGrid.SetAllowAddNew(false);
    // NetGrid holds exactly one row, row 0, which ComputeTotals, the save and the checks all
    // address; adding rows is turned off.
    NetGrid.AddItem("");
    for (const char* c : {"Total", "GTotal", "Diffrence", "Discount"})
        NetGrid.SetColumnWidth(NetGrid.ColumnAt(c), 100);
    // One row of typed cost bounds for the supplier-item search.
    RateGrid.SetColumns({"FSale", "TSale", "FCost", "TCost"});
    // Only the cost bounds FCost and TCost are shown; FSale and TSale are hidden.
    RateGrid.SetColumnVisible(0, false);
    RateGrid.SetColumnVisible(1, false);
    RateGrid.SetAllowUpdate(true);
    RateGrid.SetAllowAddNew(false);
    RateGrid.AddItem("");
    Grid.SetColumns({"Page", "From", "To", "Total"});
    Grid.SetAllowUpdate(true);
    Grid.SetAllowAddNew(true);
    PriceGrid.SetColumns({"BarCode", "Description", "Qty", "FreeQty", "AcceptQty", "RejectQty",
                          "Cost", "Sale", "Total", "Discount", "GTotal", "ItemCode", "Expirey",
                          "dNetProfit", "Department", "Grnno", "Party", "GrnDate", "UserName"});
    // Captions are set by position: column 5 (RejectQty) shows as Row, and column 12 (Expirey) as
    // ExpireDate.
    PriceGrid.SetColumnCaption(5, "Row");
    PriceGrid.SetColumnCaption(12, "ExpireDate");
    DepartmentId.SetColumns({"DepartmentId", "DepartmentName"});
    // dbChange lists the price-change codes; its Code column is what the save and DocumentOnWindow
    // read.
    for (auto* c : {&dbChange}) c->SetColumns({"Code", "Text"});
    for (auto* c : {&dbStock, &dbPurchaseHistory, &dbSaleReport})
        c->SetColumns({"Stock", "StockCon"});
}

void frmPurchaseOrder::BuildLayout() {
    auto* top = new QVBoxLayout(this);
    // Two rows, so that the window fits a 1280-pixel screen: the buttons
    // (the day-closing label in the corner), then the header fields with the
    // list buttons.
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{&BtnDelete, &btnClose, &BtnNew, &BtnPrint,
                                                      &chkRow, &btnSave})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(&lblSaleReport);
    top->addLayout(buttons);
    auto* head = new QHBoxLayout;
    auto* supplierCaption = new QLabel(QStringLiteral("Supplier:"), this);
    auto* dateCaption = new QLabel(QStringLiteral("Po.Date"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{
             supplierCaption, &SupplierID, &lblPo, &PoNo, dateCaption, &PoDate, &SupItems,
             &PoRefresh, &btnUnPost, &btnNotZero, &UpPostedItems, &btnPartyPurchase})
        head->addWidget(w);
    // Wide enough for the longest supplier names; the "::" list buttons small.
    SupplierID.setMinimumWidth(240);
    PoNo.setMinimumWidth(120);
    for (auto* b : {&PoRefresh, &btnUnPost, &btnNotZero, &UpPostedItems, &btnPartyPurchase})
        b->setFixedWidth(32);
    head->addStretch();
    top->addLayout(head);
    top->addWidget(&PurchaseTab);
    // Helper for simple pages: it adds a tab page with the given widgets stacked in order.
    auto page = [this](const char* caption, std::initializer_list<QWidget*> widgets) {
        QWidget* p = PurchaseTab.AddPage(caption);
        auto* l = new QVBoxLayout(p);
        for (QWidget* w : widgets) l->addWidget(w);
    };
    {
        // The entry grid takes the page; the totals, the check and the small
        // controls sit in rows under it.
        QWidget* p = PurchaseTab.AddPage("P&urchase Tab");
        auto* l = new QVBoxLayout(p);
        // Stretch factor 1 gives the entry grid all the spare height of the page.
        l->addWidget(&GrdDetails, 1);
        // NetGrid's single row needs little height, so it is capped to leave the room to the
        // lines.
        NetGrid.setMaximumHeight(64);
        auto row = [l](std::initializer_list<QWidget*> widgets) {
            auto* h = new QHBoxLayout;
            for (QWidget* w : widgets) h->addWidget(w);
            h->addStretch();
            l->addLayout(h);
        };
        auto* totals = new QHBoxLayout;
        totals->addWidget(&NetGrid, 1);
        totals->addWidget(&lblUser);
        l->addLayout(totals);
        // Remarks and the change selector sit on the check's row under the totals.
        row({&txtError, &cmdCheck, &chkRowwise, &chkAuto, &Remarks, &dbChange});
        row({&SearchH, &SearchV, &chkOldCost, &btnPriceSs, &btnBarCoe, &chkAll, &ChkP, &ChkPu,
             &Ch5});
        Remarks.setMinimumWidth(260);
        lblUser.setMinimumWidth(160);
    }
    page("Duplicate", {&DuplicateGrid, &UanDuplicate});
    page("Supplier&Items", {&Description, &SupplierGrid, &RateGrid});
    page("Price", {&PriceGrid});
    {
        // The tools across the top, the grids side by side under them: the
        // page check with its buttons, the label settings, the articles over
        // their colours. One above the other they made the window taller
        // than a 1280 x 800 screen.
        QWidget* p = PurchaseTab.AddPage("Edit Rows");
        auto* l = new QVBoxLayout(p);
        l->addWidget(EditRowsTools());
        auto* grids = new QHBoxLayout;
        auto* pages = new QVBoxLayout;
        pages->addWidget(&Grid, 1);
        for (QWidget* w : std::initializer_list<QWidget*>{&GridTotal, &Barcode2, &btnArt})
            pages->addWidget(w);
        grids->addLayout(pages, 1);
        grids->addWidget(&BarCode3, 1);
        auto* articles = new QVBoxLayout;
        articles->addWidget(&ArtGrid, 1);
        articles->addWidget(&ColorGrid, 1);
        grids->addLayout(articles, 1);
        l->addLayout(grids, 1);
    }
    {
        QWidget* p = PurchaseTab.AddPage("Sale Stock");
        auto* l = new QVBoxLayout(p);
        // The sale-stock page fills its tab edge to edge.
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(SaleStockPage());
    }
    page("Change Items", {ChangeItemsTools(), &ItemGrid});
    // Never shown: the order terms, the total boxes, the pop-ups.
    for (QWidget* w : std::initializer_list<QWidget*>{
             &TermName, &PayMode, &Status, &BranchName, &PayDays, &G, &Billno, &GrnDate, &Discount,
             &TotalItems, &TotalQty, &FreeQty, &Total, &ddDate, &dditem, &ddColor, &DepartmentId})
        w->hide();
    // The header's tab stops, then the entry grid: Enter or Tab after the date
    // reaches the lines; the list buttons and the tabs come after the grid.
    {
        QWidget* order[] = {&SupplierID, &PoNo, &PoDate, &GrdDetails};
        // Chains the tab order pairwise: SupplierID, then PoNo, then PoDate, then GrdDetails.
        for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    }
}

// ---- Opening ----

void frmPurchaseOrder::Form_Load() {
    // The operator starts with the supplier, never on a button.
    SetFirstFocus(&SupplierID);
    // The window opens on the purchase tab.
    PurchaseTab.SetTab(0);
    ui::MoveFormToOrigin(*this);
    // docType_ is read once here, so every later order query, delete and page check uses the mode
    // the window was opened in.
    docType_ = Session().OrderFormMode;
    // Saves and prints run the document check unless the operator unticks
    // it, so a save leaves no previous version behind.
    chkAuto.SetValue(1);
    // Connections are set before any of the SetRecordSource and Refresh calls below use them.
    core::SetAdodcConnections(*this, Session());
    adoItem.SetRecordSource(
        " SELECT  BARCODE,UAN,Description,DepartmentName,CategoryName,SectionName,COST,Price,"
        "ItemCode  FROM ItemView   ORDER BY Description ");
    // Every item of the shop: read off the window's thread, the drop-down
    // of the Description column waiting until the list is whole. Its
    // description goes into the cell.
    core::RefreshOffThread(adoItem, {}, [this] { dditem.SetDisplayColumn("Description"); });
    adoSupplier.SetRecordSource(kSupplierList);
    // The supplier list is read on the window's thread, so it is complete before the operator
    // starts typing the supplier.
    adoSupplier.Refresh();
    SupplierID.SetDisplayColumn("SupplierName");
    adobar3.SetRecordSource("SELECT     *     FROM         TscSetting ");
    adobar3.Refresh();
    adoArt.SetRecordSource("Select * from tblArt order by id");
    adoArt.Refresh();
    adoColor.SetRecordSource("select * from tblColor ");
    adoColor.Refresh();
    for (ui::DataGrid* g :
         {static_cast<ui::DataGrid*>(&ArtGrid), static_cast<ui::DataGrid*>(&ColorGrid)})
        if (g->Cols() > 0) g->SetColumnVisible(0, false);
    if (ddColor.Cols() > 0) ddColor.SetColumnVisible(0, false);
    // The header's texts take what their columns hold.
    core::LimitToColumns(core::MainConnectionOf(Session()), "PoMaster",
                         {{&Remarks, "Remarks"},
                          {TermName.lineEdit(), "TermName"},
                          {PayMode.lineEdit(), "PayMode"},
                          {Status.lineEdit(), "Status"},
                          {BranchName.lineEdit(), "BranchName"}});
    // Both timers start only once every data source is set.
    Timer1.SetEnabled(true);
    Timer2.SetEnabled(true);
}

void frmPurchaseOrder::Form_Activate() {
    ui::MoveFormToOrigin(*this);
}

void frmPurchaseOrder::BtnNew_Click() {
    // New empties the grid: typed lines that are not saved go only when the
    // operator says so.
    if (!MayClearEntry()) return;
    ui::BusyCursor busy;
    auto& s = Session();
    // Empties the boxes before the lists are refilled below.
    ui::ClearForm(*this);
    // The Po No list is limited to this window's document type; the text is also left in the
    // session's SqlText.
    s.SqlText = "Select * from PoMasterView where Types=" + std::to_string(docType_);
    adoPoNo.SetRecordSource(s.SqlText);
    if (docType_ == kPurchaseOrder) lblPo.SetCaption("Po No");
    // NetGrid goes back to a single empty row with adding off, as BuildGridColumns left it, and
    // RateGrid to one empty row.
    NetGrid.RemoveAll();
    NetGrid.AddItem("");
    NetGrid.SetAllowAddNew(false);
    adoSupplier.Refresh();
    adoPoNo.Refresh();
    RateGrid.RemoveAll();
    RateGrid.AddItem("");
    // Each selector row becomes a caption and code pair in the combo, replacing what it held.
    auto fill = [](ui::DataCombo& c, const std::vector<rules::orders::SelectorRow>& rows) {
        c.RemoveAll();
        for (const rules::orders::SelectorRow& r : rows) c.AddRow({r.caption, r.code});
    };
    fill(dbStock, rules::orders::StockListRows());
    fill(dbPurchaseHistory, rules::orders::PurchaseHistoryRows());
    // "where 1=2" returns no rows, only PoDetailView's field names, which become the search-column
    // choices; BookNo is added by hand after them.
    ui::FillComboWithFieldNames(SearchH, core::MainConnectionOf(s),
                                "Select * from PoDetailView   where 1=2 ");
    SearchH.AddItem("BookNo\tBookNo");
    fill(dbSaleReport, rules::orders::SaleReportRows());
    // The change list is refilled before ClearEntry empties the lines.
    FillChangeCombo();
    ClearEntry();
    adoDepart.SetRecordSource(
        "Select Margin,Departmentid as ID,DepartmentName,Types as Position from Department  "
        "Order by Types,DepartmentName ");
    adoDepart.Refresh();
    // The next order's typing starts in the header, wherever New was pressed.
    FocusFirstBox();
}

void frmPurchaseOrder::btnClose_Click() {
    Unload();
}

// ---- Supplier and number ----

void frmPurchaseOrder::SupplierID_RowChosen() {
    // A number is proposed only when a supplier name shows; the box is enabled again, since a save
    // leaves it locked.
    PoNo.SetText("");
    if (!SupplierID.Text().empty()) NextPoNo();
    PoNo.setEnabled(true);
}

void frmPurchaseOrder::SupplierID_KeyStroke(int& keyCode, int /*shift*/) {
    if (keyCode == ui::kKeyF2) {
        // The supplier list reads itself again when the editor closes.
        reference::WhenEditorCloses(reference::OpenSupplierEditor(*this), SupplierID, [this] {
            const std::string shown = SupplierID.Text();
            adoSupplier.Refresh();
            // Refresh can change the box's text, so the name shown before is put back.
            if (SupplierID.Text() != shown) SupplierID.SetText(shown);
        });
    } else if (keyCode == ui::kKeyF3) {
        adoSupplier.Refresh();
    }
}

void frmPurchaseOrder::SupplierID_KeyPress(int& keyAscii) {
    if (keyAscii == ui::kKeyEnter) {
        // Enter is swallowed, so the box does not act on it further.
        keyAscii = 0;
        // A typed name numbers the order as a pick does, or the operator is
        // told what to do; the box keeps the focus then.
        if (const std::string why =
                ui::ConfirmTypedText(SupplierID, "Supplier",
                                     "Add a supplier with F2, or press F3 to read the list again.");
            !why.empty()) {
            Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
            return;
        }
        ui::FocusNext(SupplierID);
    }
}

void frmPurchaseOrder::SupplierID_DblClick() {
    auto& s = Session();
    // Without settings, or with the fixed-supplier setting empty, a double click does nothing.
    const std::string supplier =
        s.settings ? s.settings->Value(kFixedSupplierSetting, "") : std::string();
    if (supplier.empty()) return;
    s.SqlText =
        "Select * from items where barcode in (SELECT     BarCode   FROM         PoReport    "
        "WHERE  SupplierName = " +
        sql::QuoteN(supplier) + ")";
    // The result is kept in the session's SharedRs while the grid is filled from it.
    s.SharedRs = core::MainConnectionOf(s).Execute(s.SqlText);
    GrdDetails.SetRedraw(false);
    // Every grid line is replaced, with redraw off until all rows are added.
    GrdDetails.RemoveAll();
    int counter = 0;
    for (; !s.SharedRs.Eof(); s.SharedRs.MoveNext()) {
        ++counter;
        // Each row is sized to the grid's column count. Only R (a counter from 1), BarCode, a "-"
        // description and Packing are filled, by position.
        std::vector<std::string> row(static_cast<size_t>(GrdDetails.Cols()));
        row[0] = std::to_string(counter);
        row[1] = Num(s.SharedRs.Number("BarCode"));
        row[2] = "-";
        row[3] = sql::TrimBlanksAndTabs(s.SharedRs.Text("Packing"));
        GrdDetails.AddRow(std::move(row));
    }
    GrdDetails.SetRedraw(true);
}

void frmPurchaseOrder::PoDate_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    // The first row's first typed column: the barcode (the row number before
    // it is the program's own).
    GrdDetails.SetCurrentCell(0, GrdDetails.ColumnAt("BarCode"));
    keyAscii = 0;
    ui::FocusNext(PoDate);
}

void frmPurchaseOrder::SupplierGrid_CellChosen() {
    // Nothing is copied when the grid is empty or has no BarCode column.
    if (SupplierGrid.Rows() == 0 || SupplierGrid.FindColumn("BarCode") < 0) return;
    Barcode2.SetText(sql::TrimBlanksAndTabs(SupplierGrid.Text("BarCode")));
}

rules::documents::SaveNumber frmPurchaseOrder::TakeNumberForSave(sql::Connection& c) {
    const std::string proposed = sql::TrimBlanksAndTabs(PoNo.Text());
    // Tells NumberForSave whether the typed number is this window's stored order, which decides
    // whether it may be reused or must move.
    const bool own = own_.Owns(proposed);
    rules::documents::SaveNumber n = rules::documents::NumberForSave(
        c, rules::orders::OrderSeries(), ChosenSupplierId(), docType_, proposed, own);
    // When the number moved, the box shows the one the save will use.
    if (n.moved) PoNo.SetText(n.number);
    return n;
}

std::string frmPurchaseOrder::NumberMovedMessage(const std::string& proposed,
                                                 const std::string& taken) {
    return rules::documents::NumberTakenMessage("order", proposed, taken);
}

// ---- Entry grid ----

void frmPurchaseOrder::GrdDetails_DblClick() {
    const int col = GrdDetails.Col();
    if (col < 0) return;
    // The current row's barcode, taken as a whole number, keys the history lookups.
    const long long b = static_cast<long long>(GrdDetails.Number("BarCode"));
    const std::string name = GrdDetails.ColumnName(col);
    // The columns with a history show it whether or not the lines take
    // typing; elsewhere a double click before New is told what New does.
    if (sql::SameName(name, "Cost") || sql::SameName(name, "tStock")) {
        ui::BusyCursor busy;
        core::ShowItemPurchaseHistory(Session(), b);
    } else if (sql::SameName(name, "Sale")) {
        ui::BusyCursor busy;
        core::ShowItemSaleHistory(Session(), 1, b);
    } else if (sql::SameName(name, "OldSale")) {
        ui::BusyCursor busy;
        core::ShowItemSaleHistory(Session(), 2, b);
    } else {
        TellLinesClosed();
    }
}

// F4 searches this supplier's items by the description words and, when the cursor is on a cost
// bound, a price range. F5 lists all of this supplier's items, F6 every supplier's items with the
// words of the last F4, and F7 the item list with those words. Any other key does nothing.
void frmPurchaseOrder::Description_KeyStroke(int& keyCode, int /*shift*/) {
    const std::string columns =
        " SELECT  SupplierID, SupplierName, BarCode, Description, Packing,Qty, Price,Cost,Retail, "
        "convert(nvarchar(50),SDate,6) AS Sdate From SupplierItemViews where ";
    const std::string supplier = std::to_string(ChosenSupplierId());
    std::string sqlText;
    if (keyCode == ui::kKeyF4) {
        std::string price;
        const int rc = RateGrid.Col();
        // The price range applies only when RateGrid's current column is FCost or TCost and FCost
        // is not blank; for example, FCost 100 and TCost 150 adds "Price between 100 and 150".
        if (rc >= 0 && RateGrid.Rows() > 0 &&
            (sql::SameName(RateGrid.ColumnName(rc), "FCost") ||
             sql::SameName(RateGrid.ColumnName(rc), "TCost")) &&
            !sql::TrimBlanksAndTabs(RateGrid.Text("FCost")).empty()) {
            // A bound that is no number searches for nothing the clerk meant.
            for (const char* c : {"FCost", "TCost"})
                if (const std::string why =
                        core::TypedNumberRefusal(c, RateGrid.Text(c), std::nullopt);
                    !why.empty()) {
                    Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
                    return;
                }
            price = " and Price between  " + Num(RateGrid.Number("FCost")) + " and " +
                    Num(RateGrid.Number("TCost"));
        }
        // searchWords_ is stored so that F6 and F7 reuse the words of the last F4.
        searchWords_ = core::DescriptionWordConditions(Description.Text());
        sqlText = columns + " SupplierID=" + sql::Quote(supplier) + " " + searchWords_ + price +
                  " order by Description";
    } else if (keyCode == ui::kKeyF5) {
        sqlText = columns + " SupplierID=" + sql::Quote(supplier) + "  order by Description";
    } else if (keyCode == ui::kKeyF6) {
        sqlText = columns + "1=1 " + searchWords_ + "  order by Description";
    } else if (keyCode == ui::kKeyF7) {
        // F7 reshapes Items into the same columns: Cost as Price, Price as Retail, Qty and Sdate
        // fixed at 1, and "-" for the supplier.
        sqlText =
            " SELECT  '-' as SupplierID, '-' as SupplierName, BarCode, Description,Packing, 1 as "
            "Qty, Cost as Price,Cost,Price as Retail, 1 AS Sdate From Items where 1=1 " +
            searchWords_ + " order by Description";
    } else {
        return;
    }
    adosupplieritem.SetRecordSource(sqlText);
    adosupplieritem.Refresh();
}

// ---- Totals ----

double frmPurchaseOrder::ComputeTotals() {
    // Sums the lines with a barcode and writes the sums into NetGrid's row 0 and the hidden total
    // boxes; rows without a barcode are skipped.
    auto& g = GrdDetails;
    double sum = 0, qty = 0, free = 0;
    int items = 0;
    const int barcode = g.ColumnAt("BarCode"), total = g.ColumnAt("Total"),
              unit = g.ColumnAt("Unit"), packing = g.ColumnAt("Packing"), ctn = g.ColumnAt("Ctn"),
              qtyCol = g.ColumnAt("Qty"), freeCol = g.ColumnAt("FreeQty");
    auto number = [&](int row, int col) { return ui::NumberOf(g.CellText(row, col)); };
    g.SetRedraw(false);
    for (int i = 0; i < g.Rows(); ++i) {
        if (sql::TrimBlanksAndTabs(g.CellText(i, barcode)).empty()) continue;
        sum += number(i, total);
        // items is the last filled row's position plus one, not a count: filled rows 0 and 2 give
        // 3.
        items = i + 1;
        // With a nonzero Unit, Qty becomes Packing × Ctn + Unit: pack 12, 2 cartons and 5 units
        // give 29. Qty is summed after this update.
        if (number(i, unit) != 0) {
            // Written only when it changes: a write repacks the whole row.
            std::string q = Num(number(i, packing) * number(i, ctn) + number(i, unit));
            if (g.CellText(i, qtyCol) != q) g.SetCellText(i, qtyCol, std::move(q));
        }
        qty += number(i, qtyCol);
        free += number(i, freeCol);
    }
    g.SetRedraw(true);
    // The current row moves to the grid's last row.
    if (g.Rows() > 0) g.SetRow(g.Rows() - 1);
    TotalItems.SetText(std::to_string(items));
    TotalQty.SetText(Num(qty));
    FreeQty.SetText(Num(free));
    if (NetGrid.Rows() == 0) NetGrid.AddItem("");
    NetGrid.SetCellText(0, "T.Items", std::to_string(items));
    NetGrid.SetCellText(0, "TQty", Num(qty));
    NetGrid.SetCellText(0, "TFQty", Num(free));
    NetGrid.SetCellText(0, "Total", Num(sum));
    // GTotal is Total minus the typed Discount, rounded to whole: 1000.4 − 100 gives 900.
    NetGrid.SetCellText(0, "GTotal",
                        Num(core::RoundHalfEven(sum - NetGrid.CellNumber(0, "Discount"), 0)));
    return sum;
}

void frmPurchaseOrder::UpdateTotal() {
    // Also copies the sum into the hidden Total box.
    Total.SetText(Num(ComputeTotals()));
}

void frmPurchaseOrder::NetGrid_CellChosen() {
    // Choosing any NetGrid cell recomputes the sums, so a typed Discount shows at once in GTotal.
    UpdateTotal();
}

// Diffrence is the amount to be paid: Discount becomes Total minus it. For example, Total 1050 and
// Diffrence 1000 give Discount 50 and GTotal 1000.
void frmPurchaseOrder::NetGrid_DblClick() {
    if (NetGrid.Rows() == 0) return;
    if (const std::string why =
            core::TypedNumberRefusal("Diffrence", NetGrid.CellText(0, "Diffrence"), std::nullopt);
        !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    // A Diffrence of zero leaves Discount and GTotal as they are.
    if (NetGrid.CellNumber(0, "Diffrence") == 0) return;
    const double total = NetGrid.CellNumber(0, "Total");
    const double discount = core::RoundHalfEven(total - NetGrid.CellNumber(0, "Diffrence"), 2);
    NetGrid.SetCellText(0, "Discount", Num(discount));
    NetGrid.SetCellText(0, "GTotal", Num(core::RoundHalfEven(total - discount, 0)));
}

// The page check: the typed order number and line ranges are read as
// numbers; a row whose bounds are not numbers is refused.
void frmPurchaseOrder::GridTotal_Click() {
    const std::string number = sql::TrimBlanksAndTabs(PoNo.Text());
    // With no order number typed there is nothing to check.
    if (number.empty()) return;
    if (!core::IsNumberText(number)) {
        Prompt().Message("The order number is not a number.", ui::Buttons::Ok,
                         ui::Icon::Information, Caption());
        return;
    }
    Grid.MoveFirst();
    Grid.Refresh();
    std::string refused;
    for (int r = 0; r < Grid.Rows(); ++r) {
        const std::string from = sql::TrimBlanksAndTabs(Grid.CellText(r, "From"));
        const std::string to = sql::TrimBlanksAndTabs(Grid.CellText(r, "To"));
        // Rows blank in Page, From and To are skipped without a message.
        if (from.empty() && to.empty() && sql::TrimBlanksAndTabs(Grid.CellText(r, "Page")).empty())
            continue;
        if (!core::IsNumberText(from) || !core::IsNumberText(to)) {
            // no total rather than the total of another range; the first such
            // row is named
            Grid.SetCellText(r, "Total", "");
            if (refused.empty())
                refused = "Row " + std::to_string(r + 1) +
                          ": a page's From and To must be line numbers (From \"" + from +
                          "\", To \"" + to + "\").";
            continue;
        }
        // Total is the sum of Qty*Cost over this order's saved lines, of this type, whose R lies
        // between From and To; for example, From 1 To 20 sums rows 1 to 20.
        Grid.SetCellText(
            r, "Total",
            core::GetScalar(Session(), "Select sum(Qty*Cost) as Total from PoDetail where Pono=" +
                                           Num(sql::LeadingNumber(number)) +
                                           " and Types=" + std::to_string(docType_) +
                                           " and R between " + Num(sql::LeadingNumber(from)) +
                                           " and " + Num(sql::LeadingNumber(to))));
    }
    // The refusal names only the first bad row; every bad row's Total has already been emptied.
    if (!refused.empty())
        Prompt().Message(refused, ui::Buttons::Ok, ui::Icon::Information, Caption());
}

}  // namespace purchase_orders

#include "moc_frmPurchaseOrder.cpp"
