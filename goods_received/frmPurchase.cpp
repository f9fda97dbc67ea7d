/*
 * Runs the goods-received note entry window for one document type: goods received, opening,
 * closing or short/excess stock, taken from the session's PurchaseFormMode. The header combos are
 * bound to recordsets, which New and the order-list buttons give new queries and refresh away from
 * the window's thread. Choosing an order copies its header and lines into GrdDetails; for goods
 * received, the operator is asked first when a note already names that order. Each line edit
 * rounds the typed value to its PurchaseDetail column, then works out the floor quantity, the
 * totals or the cost, and always ends in UpdateTotal, which rebuilds the read-only totals panel
 * from the grid. State is shared through the session's SqlText and SharedRs, and through
 * loadedOrder_ and loadedOrderRow_, which let the PoNo box be put back when a pick is refused.
 */
#include "goods_received/frmPurchase.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/ItemRules.h"
#include "core/ItemTools.h"
#include "core/ListFill.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Clock.h"
#include "core/ui/Keys.h"
#include "core/ui/Program.h"
#include "core/ui/WindowHost.h"
#include "core/ui/WindowRoutines.h"
#include "goods_received/TestPrint.h"
#include "rules/GrnOpen.h"
#include "rules/StockLedger.h"
#include "windows/EntryLines.h"

namespace goods_received {

namespace {

// The entry grid's columns: name, caption, shown.
struct GridColumn {
    const char* name;
    const char* caption;
    bool shown;
};
// The entries must stay in the order of the col* constants. BuildGridColumns adds the columns in
// this order, and the code reaches cells both by index and by name. RejectQty, Discount and
// ItemCode are kept in the grid but hidden.
constexpr GridColumn kDetailColumns[kDetailColumnCount] = {
    {"BarCode", "BarCode", true},
    {"Description", "Description", true},
    {"P", "(PxC+U)+F", true},
    {"Qty", "Qty", true},
    {"FreeQty", "Free Qty", true},
    {"AcceptQty", "A.Qty", true},
    {"RejectQty", "RejectQty", false},
    {"wQty", "W H Qty", true},
    {"FQty", "Floor Qty", true},
    {"Cost", "Cost", true},
    {"Sale", "Sale", true},
    {"Total", "Total", true},
    {"Discount", "Disc", false},
    {"GTotal", "GTotal", true},
    {"ItemCode", "ItemCode", false},
    {"Expirey", "ExpireDate", true},
    {"dNetProfit", "dNetProfit", true},
    {"Department", "Department", true},
    {"Row", "Row", true},
};

// A computed value as the screens show numbers: 2.55 x 3 shows 7.65.
std::string Num(double v) {
    return sql::FormatNumber(v);
}

// Rounds to two places with ties going to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38.
double Round2(double v) {
    return core::RoundHalfEven(v, 2);
}

// The order lists of the PoNo box.
const char* kOrdersAfterNew =
    " SELECT    * FROM   PoMasterview where types=1   Order by SupplierName,PoNo";
// Both PoNo lists hold only types=1 orders. The list set by New is sorted by supplier and order
// number; the PoRefresh list has no sort.
const char* kAllOrders = " Select * from PoMasterView where types=1";

}  // namespace

// Any type other than the three stock counts, goods received included, gets the goods-receiving
// heading. The spaces around the stock captions are part of the text.
std::string HeadingOf(int documentType) {
    switch (documentType) {
        case kOpeningStock:
            return " Opening ";
        case kClosingStock:
            return " Closing ";
        case kShortExcess:
            return " Short Excess ";
        default:
            return "Goods Receiving Note";
    }
}

frmPurchase::frmPurchase(core::Session& session, QWidget* parent)
    : core::SessionWindow(session, parent) {
    SetCaption("Goods Receiving Note");
    lblHead1.SetCaption("Goods Receiving Note");
    lblHead2.SetCaption("Goods Receiving Note");
    BtnNew.SetCaption("&New");
    btnSave.SetCaption("&Save");
    BtnPrint.SetCaption("&Print");
    chkBar.setText("Barcode Print");
    btnClose.SetCaption("&Close");
    btnEdit.SetCaption("&Edit");
    btnDelete.SetCaption("&Delete");
    btnEdit.setEnabled(false);
    btnDelete.setEnabled(false);
    btnReStockP.SetCaption("Purchsae Report");
    lblPurchase.setToolTip("Purchase");

    PurchaseInformation.setTitle("Purchase  Information");
    PurchaseInformation.setObjectName("PurchaseInformation");
    lblPoNo.SetCaption("Po .NO.");
    PoRefresh.SetCaption("::");
    PoRefresh.setToolTip("All Pos");
    btnUnPostPo.SetCaption("::");
    btnUnPostPo.setToolTip("UnPostedFile");
    lblGrnDate.SetCaption("Grn Date");
    lblPoDate.SetCaption("Invoice Date");
    lblGrnNo.SetCaption("Grn No.");
    lblSupplier.SetCaption("Supplier:");
    lblG.SetCaption("Book No");
    lblBillPages.SetCaption("Pages");
    lblBillno.SetCaption("Bill No");
    lblFileNo.SetCaption("File No");
    chkPrice.setText("Price");
    chkName.setText("Name");
    HiddenTerms.setObjectName("HiddenTerms");
    BranchName.setToolTip("Location");
    TermName.setToolTip("Terms");

    chkEql.setText("chkEql");
    HiddenValues.setObjectName("HiddenValues");
    Gst.setToolTip("Gst %");
    Diff1.setToolTip("TotalDiff");
    CheckFrame.setObjectName("CheckFrame");
    SearchFrame.setObjectName("SearchFrame");
    SearchFrame.setTitle("Search Grns");
    ChkDate.setText("StockDate");
    PHONE.setToolTip("Phones:");
    Mobile.setToolTip("Mobile:");
    DoubleRows.SetCaption("DoubleRows");

    lblTotalItems.SetCaption("Total Item");
    lblTotalQty.SetCaption("Total Qty");
    lblFreeQty.SetCaption("Free Qty");
    lblTotal.SetCaption("Total");
    lblDiscount.SetCaption("Less");
    lblNetTotal.SetCaption("Net Total");
    lblNetProfit.SetCaption("Net Profit");
    lblMargin.SetCaption("Net Profit");
    lblRemarks.SetCaption("Remarks:");
    // The totals are worked out from the lines at every save: the boxes
    // show them and take no typing the save would replace.
    for (ui::TextBox* b : {&TotalItems, &TotalQty, &FreeQty, &Total, &Pdisc, &NetTotal, &NetProfit})
        b->setReadOnly(true);
    TotalItems.setToolTip("Double Click or Ctrl+Enter: check the note beside its print");

    QFont head("Times New Roman");
    head.setPointSizeF(18);
    head.setBold(true);
    lblHead1.setFont(head);
    lblHead2.setFont(head);
    lblHead1.setStyleSheet("color: navy");
    lblHead2.setStyleSheet("color: silver");
    QFont dup = font();
    dup.setPointSizeF(16);
    dup.setBold(true);
    lblDup.setFont(dup);
    lblDup.setStyleSheet("color: red");
    QFont user = font();
    user.setBold(true);
    lblUser.setFont(user);
    lblUser.setStyleSheet("color: red");
    lblUserID.setStyleSheet("color: red");

    // Columns are built before the layout and before any handler is wired. FireInitColumns, at the
    // end of the constructor, then runs the InitColumns handler once it is connected.
    BuildGridColumns();
    BuildLayout();
    // Laid out for a main window of 1280 x 800: the grid takes what is left.
    resize(1260, 700);

    // Each box is only bound to its recordset here. Their queries are set in Form_Load and
    // BtnNew_Click, so nothing is read before then.
    Supplier.SetDataSource(&adoSupplier);
    SupplierID.SetDataSource(&adoSupplier);
    PoNo.SetDataSource(&adoPoNo);
    GrnNo.SetDataSource(&adoGrn);
    GrnGrid.SetDataSource(&adoGrnList);
    PurchaseList.SetDataSource(&adoPurchase);
    dGrns.SetDataSource(&AdoDGrn);
    SupplierLIst.SetDataSource(&AdoSuppliers);

    btnClose.Click = [this] { btnClose_Click(); };
    BtnNew.Click = [this] { BtnNew_Click(); };
    btnSave.Click = [this] { btnSave_Click(); };
    BtnPrint.Click = [this] { BtnPrint_Click(); };
    btnEdit.Click = [this] { btnEdit_Click(); };
    btnDelete.Click = [this] { btnDelete_Click(); };
    PoNo.KeyPress = [this](int& k) { PoNo_KeyPress(k); };
    PoDate.KeyPress = [this](int& k) { PoDate_KeyPress(k); };
    SupplierID.KeyPress = [this](int& k) { SupplierID_KeyPress(k); };
    Remarks.KeyPress = [this](int& k) { Remarks_KeyPress(k); };
    Total.KeyPress = [this](int& k) { Total_KeyPress(k); };
    lblBillReport.DblClick = [this] { lblBillReport_DblClick(); };
    // The bill report has no menu item: F12 opens it too, for the keyboard.
    AddLabelKey(lblBillReport, QKeySequence(Qt::Key_F12), "the bill report");
    // The Margins page's check panel shows on a double-click on its label
    // ("."), and on Shift+F12: its page comes forward with the keyboard in
    // its first date.
    AddWindowKey(QKeySequence(Qt::SHIFT | Qt::Key_F12), [this] {
        Finders.Check.lblCheck_DblClick();
        PurchaseTab.setCurrentWidget(CheckFrame.parentWidget());
        ui::GiveFocus(Finders.Check.FChkGrn);
    });
    lblPurchase.DblClick = [this] { lblPurchase_DblClick(); };
    btnReStockP.Click = [this] { btnReStockP_Click(); };
    TotalItems.DblClick = [this] { TotalItems_DblClick(); };
    Supplier.RowChosen = [this] { Supplier_RowChosen(); };
    PoRefresh.Click = [this] { PoRefresh_Click(); };
    btnUnPostPo.Click = [this] { btnUnPostPo_Click(); };
    PoDate.DateChosen = [this] { PoDate_DateChosen(); };
    PoNo.RowChosen = [this] { PoNo_RowChosen(); };
    GrdDetails.InitColumns = [this] { GrdDetails_InitColumns(); };
    GrdDetails.CellChosen = [this](int, int) { GrdDetails_CellChosen(); };
    GrdDetails.KeyStroke = [this](int& k, int s) { GrdDetails_KeyStroke(k, s); };
    GrdDetails.CellEdited = [this](int c) { GrdDetails_CellEdited(c); };
    // A date is taken when it is clicked in the calendar or Enter confirms
    // the typed one; Esc leaves the line as it was.
    auto taken = [this](const QDate& d) {
        ddDate.SetValue(d);
        ui::RunHandler(&ddDate, [this] { ddDate_DateChosen(); });
    };
    connect(ddDate.calendarWidget(), &QCalendarWidget::clicked, this, taken);
    connect(ddDate.calendarWidget(), &QCalendarWidget::activated, this, taken);
    ddDate.KeyPress = [this](int& k) {
        if (k == ui::kKeyEnter) {
            // Zeroing the key keeps the Enter or Esc from also reaching the grid under the
            // calendar.
            k = 0;
            ddDate_DateChosen();
        } else if (k == ui::kKeyEscape) {
            k = 0;
            ddDate.hide();
            GrdDetails.setFocus();
        }
    };
    Discount.GotFocus = [this] { Discount_GotFocus(); };
    Discount.LostFocus = [this] { Discount_LostFocus(); };
    GrdDetails.FireInitColumns();
    WireNoteActions();
    Finders.Attach();
}

void frmPurchase::BuildGridColumns() {
    // The grid starts from zero columns, so the index each AddColumn returns follows
    // kDetailColumns' order exactly.
    GrdDetails.SetColumnCount(0);
    for (const GridColumn& c : kDetailColumns) {
        const int i = GrdDetails.AddColumn(c.name, c.caption);
        GrdDetails.SetColumnVisible(i, c.shown);
    }
    GrdDetails.SetColumnWidth(colBarCode, 120);
    GrdDetails.SetColumnWidth(colDescription, 240);
    GrdDetails.SetColumnWidth(colExpirey, 96);
    // Lines come from an order or a saved note; the operator corrects them.
    GrdDetails.SetAllowUpdate(true);
    // The floor's part is what the warehouse does not take: never typed.
    GrdDetails.SetColumnLocked(colFQty, true);
    GrdDetails.SetAllowAddNew(false);
}

void frmPurchase::BuildLayout() {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 4, 6, 4);
    top->setSpacing(4);

    // The heading (two labels drawn one over the other), the buttons and the
    // bill-report spot.
    auto* bar = new QHBoxLayout;
    auto* heading = new QGridLayout;
    heading->addWidget(&lblHead2, 0, 0);
    // lblHead2 is added first, so lblHead1 is drawn over it in the same cell. The 2-pixel margin
    // shifts the silver copy away from the navy one.
    heading->addWidget(&lblHead1, 0, 0);
    lblHead2.setContentsMargins(2, 2, 0, 0);
    bar->addLayout(heading);
    bar->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{
             &BtnNew, &btnSave, &BtnPrint, &chkBar, &btnClose, &btnEdit, &btnDelete, &btnReStockP})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(&lblUser);
    lblBillReport.setFixedSize(24, 24);
    bar->addWidget(&lblBillReport);
    top->addLayout(bar);

    // The header frame.
    auto* h = new QGridLayout(&PurchaseInformation);
    h->setContentsMargins(6, 4, 6, 4);
    h->setHorizontalSpacing(6);
    h->setVerticalSpacing(4);
    auto* orderBox = new QHBoxLayout;
    orderBox->setSpacing(2);
    orderBox->addWidget(&PoNo, 1);
    orderBox->addWidget(&PoRefresh);
    orderBox->addWidget(&btnUnPostPo);
    PoRefresh.setFixedWidth(28);
    btnUnPostPo.setFixedWidth(28);
    h->addWidget(&lblSupplier, 0, 0);
    h->addWidget(&Supplier, 0, 1);
    h->addWidget(&lblPoNo, 0, 2);
    h->addLayout(orderBox, 0, 3);
    h->addWidget(&lblPoDate, 0, 4);
    h->addWidget(&PoDate, 0, 5);
    h->addWidget(&lblGrnDate, 0, 6);
    h->addWidget(&GrnDate, 0, 7);
    h->addWidget(&lblGrnNo, 0, 8);
    h->addWidget(&GrnNo, 0, 9);
    // The duplicate mark spans both header rows in its own column.
    h->addWidget(&lblDup, 0, 10, 2, 1);
    h->addWidget(&SupplierID, 1, 1);
    h->addWidget(&lblG, 1, 2);
    h->addWidget(&G, 1, 3);
    h->addWidget(&lblBillPages, 1, 4);
    h->addWidget(&BillPages, 1, 5);
    h->addWidget(&lblBillno, 1, 6);
    h->addWidget(&Billno, 1, 7);
    h->addWidget(&lblFileNo, 1, 8);
    h->addWidget(&FileNo, 1, 9);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(&chkPrice);
    ticks->addWidget(&chkName);
    h->addLayout(ticks, 0, 11, 2, 1);
    h->setColumnStretch(1, 3);
    h->setColumnStretch(3, 2);
    h->setColumnStretch(9, 2);
    Supplier.setMinimumWidth(220);
    SupplierID.setMinimumWidth(220);
    PoNo.setMinimumWidth(130);
    GrnNo.setMinimumWidth(130);
    lblDup.setMinimumWidth(40);
    lblDup.setAlignment(Qt::AlignCenter);
    top->addWidget(&PurchaseInformation);

    // The order terms: kept, never shown.
    auto* terms = new QHBoxLayout(&HiddenTerms);
    for (QWidget* w : std::initializer_list<QWidget*>{&Delivery, &DeliveryMode, &BranchName,
                                                      &Status, &TermName, &PayMode, &PayDays})
        terms->addWidget(w);
    HiddenTerms.hide();

    // The tabs.
    top->addWidget(&PurchaseTab, 1);
    // Each page gets a vertical layout holding the given widgets. The layout is returned so that
    // the caller can add more to it.
    auto page = [this](const char* caption, std::initializer_list<QWidget*> widgets) {
        QWidget* p = PurchaseTab.AddPage(caption);
        auto* l = new QVBoxLayout(p);
        for (QWidget* w : widgets) l->addWidget(w);
        return l;
    };
    page("&Grns Detail", {&GrdDetails});
    // Each tab's access key its own: the list Alt+L, the prices Alt+I.
    page("Grn&List", {&GrnGrid});
    page("Pr&ice", {&PriceGrid});
    page("D&uplicate", {&DuplicateGrid});
    page("MonthPrice", {&MonthPrice, &chkEql});
    {
        auto* l = page("All Duplicate", {&HiddenValues});
        l->addStretch();
        auto* v = new QHBoxLayout(&HiddenValues);
        for (QWidget* w :
             std::initializer_list<QWidget*>{&Gst, &GstR, &GrossTotal, &Less, &DPLess, &Diff1}) {
            v->addWidget(w);
            w->hide();
        }
        // The boxes stay in the form for their values, but they are hidden and disabled, so they
        // can be neither seen nor typed into.
        HiddenValues.setEnabled(false);
    }
    {
        auto* l =
            page("Margins", {&CheckFrame, &SearchFrame, &ChkDate, &MarginGrid, &PHONE, &Mobile});
        (void)l;
        auto* s = new QHBoxLayout(&SearchFrame);
        s->addWidget(&SearchH);
        s->addWidget(&SearchV, 1);
        SearchH.setMinimumWidth(160);
    }
    page("Purchase LIst", {&PurchaseList, &DoubleRows});
    page("Duplicate Grns", {&dGrns});
    page("SupplierList", {&SupplierLIst});

    // The totals panel under the tabs.
    auto* totals = new QHBoxLayout;
    totals->setSpacing(4);
    auto pair = [totals](QWidget* label, QWidget* box, int width) {
        totals->addWidget(label);
        totals->addWidget(box);
        box->setMinimumWidth(width);
        box->setMaximumWidth(width + 40);
    };
    pair(&lblTotalItems, &TotalItems, 48);
    pair(&lblTotalQty, &TotalQty, 70);
    pair(&lblFreeQty, &FreeQty, 60);
    pair(&lblTotal, &Total, 90);
    pair(&lblDiscount, &Discount, 70);
    totals->addWidget(&Pdisc);
    Pdisc.setMinimumWidth(48);
    Pdisc.setMaximumWidth(60);
    pair(&lblNetTotal, &NetTotal, 90);
    pair(&lblNetProfit, &NetProfit, 80);
    totals->addWidget(&lblMargin);
    top->addLayout(totals);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(&lblRemarks);
    bottom->addWidget(&Remarks, 1);
    bottom->addWidget(&lblUserID);
    lblPurchase.setFixedSize(24, 24);
    bottom->addWidget(&lblPurchase);
    top->addLayout(bottom);

    // The calendar that drops down over an expiry cell; hidden otherwise.
    ddDate.setParent(&GrdDetails);
    ddDate.hide();

    // Enter in the header moves along this order, as Tab does.
    QWidget* order[] = {&Supplier,  &PoNo,   &PoDate, &GrnDate,    &GrnNo,    &SupplierID, &G,
                        &BillPages, &Billno, &FileNo, &GrdDetails, &Discount, &Remarks};
    // Each widget is paired with the next one: 13 widgets make 12 pairs.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

// ---- The document as the window holds it ----

long long frmPurchase::NoteSupplierId() const {
    // Reads the SupplierID column of the SupplierID combo's current row and casts it to an
    // integer.
    return static_cast<long long>(SupplierID.ValueNumber("SupplierID"));
}

std::string frmPurchase::NoteNumber() const {
    return sql::TrimBlanksAndTabs(GrnNo.Text());
}

bool frmPurchase::OwnsNote(std::string_view number) const {
    return own_.Owns(number);
}

int frmPurchase::LineCount() const {
    int n = 0;
    // Only rows with a barcode that is not blank count as lines; rows left empty are skipped.
    for (int r = 0; r < GrdDetails.Rows(); ++r)
        if (!sql::TrimBlanksAndTabs(GrdDetails.CellText(r, colBarCode)).empty()) ++n;
    return n;
}

// ---- Opening, New, Close ----

void frmPurchase::Form_Load() {
    // The operator starts with the supplier, never on a button.
    SetFirstFocus(&Supplier);
    auto& s = Session();
    PurchaseTab.SetTab(0);
    lblUser.SetCaption(s.LoggedUserName);
    // type_ is fixed here from the session mode. It drives every Purchase and PurchaseMaster query
    // in the window, and the heading.
    type_ = s.PurchaseFormMode;
    ui::MoveFormToOrigin(*this);
    // The connections are set before any record source, so the queries below run against the
    // session's database.
    core::SetAdodcConnections(*this, s);
    adoSupplier.SetRecordSource("Select * from Supplier Order by SupplierName");
    AdoSuppliers.SetRecordSource("Select * from Supplier where 1=1 Order by SupplierName");
    // The header's texts take what their columns hold.
    core::LimitToColumns(core::MainConnectionOf(s), "Purchase",
                         {{&Billno, "BillNo"},
                          {&FileNo, "Fileno"},
                          {&Delivery, "Delivery"},
                          {&DeliveryMode, "DeliveryMode"},
                          {&BranchName, "BranchName"},
                          {&Status, "Status"},
                          {&TermName, "TermName"},
                          {&PayMode, "PayMode"},
                          {&Remarks, "Remarks"}});
    const std::string heading = HeadingOf(type_);
    lblHead1.SetCaption(heading);
    lblHead2.SetCaption(heading);
    SetCaption(heading);
    // Form_Load ends with a New, so the window opens on an empty note with freshly read lists.
    BtnNew_Click();
}

void frmPurchase::Form_Activate() {
    ui::MoveFormToOrigin(*this);
}

void frmPurchase::RefreshOrderList(bool offThread) {
    // The display column is set only when the fill has a PoNo column. With offThread the fill runs
    // away from the window's thread and sets the column once it is done; without it the refresh
    // blocks and the column is set at once.
    auto shown = [this] {
        if (PoNo.FindColumn("PoNo") >= 0) PoNo.SetDisplayColumn("PoNo");
    };
    if (offThread) {
        core::RefreshOffThread(adoPoNo, {}, shown);
        return;
    }
    adoPoNo.Refresh();
    shown();
}

void frmPurchase::RefreshNoteList(bool offThread) {
    // Notes held by programs that ended are listed as taken back.
    try {
        // A failure here is swallowed, so the note list is still refreshed.
        rules::goods_received::ReleaseEndedHolds(core::MainConnectionOf(Session()));
    } catch (const std::exception&) {
    }
    auto shown = [this] {
        if (GrnNo.FindColumn("GrnNo") >= 0) GrnNo.SetDisplayColumn("GrnNo");
    };
    if (offThread) {
        core::RefreshOffThread(adoGrn, {}, shown);
        return;
    }
    adoGrn.Refresh();
    shown();
}

void frmPurchase::BtnNew_Click() {
    // New empties the grid: typed lines that are not saved go only when the
    // operator says so.
    if (!core::MayClearLines(Prompt(), GrdDetails, keptLines_, Caption()) || !MayLeaveEditedNote())
        return;
    ui::BusyCursor busy;
    auto& s = Session();
    ChkDate.setChecked(false);
    // ClearForm empties the window's boxes, which is why the user label is set again after it.
    ui::ClearForm(*this);
    lblUserID.SetCaption(s.LoggedUserName);
    AdoDGrn.SetRecordSource("");
    s.SqlText = kOrdersAfterNew;
    adoPoNo.SetRecordSource(s.SqlText);
    // The note list reads the main database, and its query below adds the taken-back notes that
    // may be picked up again.
    adoGrn.SetConnectionString(s.MainConnectionString);
    // The window's notes, and the notes taken back by Edit in a window that
    // no longer runs (listed with Types 12), which may be taken up again.
    adoGrn.SetRecordSource("Select * from PurchaseMaster where types=" + std::to_string(type_) +
                           rules::goods_received::TakenBackListCondition(type_));
    adoSupplier.Refresh();
    if (Supplier.FindColumn("SupplierName") >= 0) Supplier.SetDisplayColumn("SupplierName");
    if (SupplierID.FindColumn("SupplierName") >= 0) SupplierID.SetDisplayColumn("SupplierName");
    // A year's orders and notes: read off the window's thread, their boxes
    // waiting until their lists are whole.
    RefreshOrderList(true);
    RefreshNoteList(true);
    // Only UserAdmin 1 turns Edit and Delete on. New never turns them off again.
    if (s.UserAdmin == 1) {
        btnDelete.setEnabled(true);
        btnEdit.setEnabled(true);
    }
    G.SetText("");
    AdoSuppliers.Refresh();
    ui::FillComboWithFieldNames(SearchH, core::MainConnectionOf(s),
                                "Select * from PurchaseReport   where 1=2 ");
    Supplier.ClearValues();
    SupplierID.ClearValues();
    PoNo.ClearValues();
    GrnNo.ClearValues();
    // The memory of the loaded order is cleared, so a pick that is refused afterwards leaves an
    // empty PoNo box.
    loadedOrder_ = 0;
    loadedOrderRow_.clear();
    ReleaseOwnNote();
    // The next note's typing starts in the header, wherever New was pressed.
    FocusFirstBox();
}

void frmPurchase::btnClose_Click() {
    Unload();
}

// ---- Numbering ----

void frmPurchase::NextGrnNo() {
    auto& s = Session();
    // The supplier comes from the chosen order's row in PoNo, not from the Supplier box.
    const long long supplier = static_cast<long long>(PoNo.ValueNumber("SupplierID"));
    s.SqlText =
        "SELECT MAX(GrnNo) AS MaxGrnNo From  Purchase Where Types=" + std::to_string(type_) +
        "  and SupplierID =" + std::to_string(supplier);
    s.SharedRs = core::MainConnectionOf(s).Execute(s.SqlText);
    // When no row comes back, highest is a null Value. NextSeriesNumber then builds the next
    // number of this type for the supplier from it.
    const sql::Value highest = s.SharedRs.Eof() ? sql::Value() : s.SharedRs.Field("MaxGrnNo");
    GrnNo.SetText(rules::documents::NextSeriesNumber(supplier, highest));
}

// ---- Header keys ----

namespace {
// Enter is swallowed (set to 0) and the focus moves to the next control in tab order. Other keys
// pass through unchanged.
void EnterMovesOn(QWidget& from, int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;
    ui::FocusNext(from);
}
}  // namespace

void frmPurchase::PoNo_KeyPress(int& keyAscii) {
    EnterMovesOn(PoNo, keyAscii);
}
void frmPurchase::PoDate_KeyPress(int& keyAscii) {
    EnterMovesOn(PoDate, keyAscii);
}
void frmPurchase::SupplierID_KeyPress(int& keyAscii) {
    EnterMovesOn(SupplierID, keyAscii);
}
void frmPurchase::Remarks_KeyPress(int& keyAscii) {
    EnterMovesOn(Remarks, keyAscii);
}
void frmPurchase::Total_KeyPress(int& keyAscii) {
    EnterMovesOn(Total, keyAscii);
}

// ---- Shortcuts to other windows ----

void frmPurchase::OpenSharedWindow(const std::string& name, const std::string& what) {
    // Shows the host's shared instance when the host offers that window name. Otherwise a message
    // tells the operator that the window named by `what` is not available.
    ui::WindowHost* host = ui::HostOf(*this);
    if (host && host->Available(name)) {
        host->ShowShared(name);
        return;
    }
    Prompt().Message(what + " is not available in this version of the program.", ui::Buttons::Ok,
                     ui::Icon::Information, Caption());
}

void frmPurchase::lblBillReport_DblClick() {
    OpenSharedWindow("FrmBillReport", "The bill report");
}

void frmPurchase::lblPurchase_DblClick() {
    OpenSharedWindow("frmPurchaseReportDetail", "The purchase report");
}

void frmPurchase::btnReStockP_Click() {
    OpenSharedWindow("frmPurchaseReportDetail", "The purchase report");
}

void frmPurchase::TotalItems_DblClick() {
    // The checking window lists this window's type, also when it is open.
    if (!ShowCheckingWindow(*this, type_))
        OpenSharedWindow("TestPrint", "The goods-received checking window");
}

// ---- Receiving against an order ----

void frmPurchase::Supplier_RowChosen() {
    auto& s = Session();
    PoNo.SetText("");
    if (Supplier.Text().empty()) return;
    try {
        // Finds this supplier's highest types=1 order number and puts it in PoNo as the suggested
        // order.
        s.SqlText = "SELECT MAX(PoNo) AS MaxPoNo From  POMaster Where  SupplierID =" +
                    Num(Supplier.ValueNumber("SupplierID")) + " and types=1";
        s.SharedRs = core::MainConnectionOf(s).Execute(s.SqlText);
        const sql::Value v = s.SharedRs.Eof() ? sql::Value() : s.SharedRs.Field(0);
        PoNo.SetText(v.IsNull() ? std::string() : sql::TrimBlanksAndTabs(v.Text()));
        // The shown text is saved across RefreshOrderList and written back afterwards, so the
        // suggestion stays in the box.
        const std::string shown = PoNo.Text();
        RefreshOrderList();
        PoNo.SetText(shown);
    } catch (const std::exception& e) {
        // Any database error becomes a plain message, and PoNo stays empty or keeps the text
        // already set.
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::None, Caption());
    }
}

// reopenBoxes enables PoNo and GrnNo again (PoNo_RowChosen disables GrnNo) and rereads the note
// list too. Without it only the order list changes, as for a date pick.
void frmPurchase::ListOrders(std::string sqlText, bool reopenBoxes) {
    auto& s = Session();
    s.SqlText = std::move(sqlText);
    // A year's orders and notes: read off the window's thread, as the
    // window's opening reads them. The boxes are given back first, so that
    // the fills hold them until their lists are whole.
    if (reopenBoxes) {
        PoNo.setEnabled(true);
        GrnNo.setEnabled(true);
    }
    adoPoNo.SetRecordSource(s.SqlText);
    RefreshOrderList(true);
    if (!reopenBoxes) return;
    adoGrn.SetRecordSource("Select * from PurchaseMaster where  types=" + std::to_string(type_) +
                           rules::goods_received::TakenBackListCondition(type_));
    RefreshNoteList(true);
}

std::string frmPurchase::MarketSupplierName() const {
    const auto& s = Session();
    // The text is empty when the session has no settings store or the setting is not set.
    return s.settings ? s.settings->Value(kMarketSupplierSetting, "") : std::string();
}

void frmPurchase::PoRefresh_Click() {
    ListOrders(kAllOrders, true);
}

void frmPurchase::btnUnPostPo_Click() {
    // Lists orders with no note yet (GrnNo 0) and a total other than zero. It leaves out the
    // market supplier and two fixed supplier names. The market name goes in as a quoted N''
    // literal.
    ListOrders(
        "Select * from PoMasterView WHERE     (GrnNo = 0) AND (Types = 1) AND (NOT (Total = 0)) "
        "AND (SupplierName NOT IN (" +
            sql::QuoteN(MarketSupplierName()) +
            ",'Check Stock List ( It Self Made)','Closing Suppliers')) ",
        true);
}

void frmPurchase::PoDate_DateChosen() {
    // Lists only orders dated exactly on the chosen day. The note list and the boxes' enabled
    // state are left as they are.
    ListOrders("Select * from PoMasterView where Types=1 and Podate=" +
                   core::SqlDateLiteral(PoDate.Value()),
               false);
}

std::string frmPurchase::NoteNamingOrder(long long orderNo) {
    // The caller takes an empty result to mean that no note names the order.
    return rules::goods_received::NoteReceivingOrder(core::MainConnectionOf(Session()), orderNo, 0);
}

bool frmPurchase::AgreesToReceiveAgain(long long orderNo, const std::string& note) {
    // Only a Yes answer counts as agreement; any other answer keeps the shown order.
    return Prompt().AskDestructive("Order " + std::to_string(orderNo) +
                                       " has already been received on note " + note +
                                       ". Receive it again?",
                                   ui::Icon::Question, Caption()) == ui::Answer::Yes;
}

void frmPurchase::PoNo_RowChosen() {
    auto& s = Session();
    auto& c = core::MainConnectionOf(s);
    const long long orderNo = static_cast<long long>(sql::LeadingNumber(PoNo.Text()));
    // The box goes back to the order the lines came from.
    auto keepShownOrder = [this] {
        PoNo.ClearValues();
        for (const auto& [col, value] : loadedOrderRow_)
            if (PoNo.FindColumn(col) >= 0) PoNo.SetValue(col, value);
        PoNo.SetText(loadedOrder_ ? std::to_string(loadedOrder_) : std::string());
    };

    // Loading an order replaces the shown note: a note taken back by Edit is
    // not left unsaved without the operator saying so.
    if (!MayLeaveEditedNote()) {
        keepShownOrder();
        return;
    }

    // An order already received is not received twice without the operator
    // saying so.
    if (type_ == kGoodsReceived) {
        // The check is made only for goods received; stock counts can take the same order more
        // than once without asking.
        const std::string note = NoteNamingOrder(orderNo);
        if (!note.empty() && !AgreesToReceiveAgain(orderNo, note)) {
            keepShownOrder();
            return;
        }
    }

    // The header from the chosen row.
    GrnNo.setEnabled(false);
    G.SetText("");
    Billno.SetText("");
    SupplierID.ClearValues();
    SupplierID.SetText(sql::TrimBlanksAndTabs(PoNo.Value("SupplierName")));
    SupplierID.SetValue("SupplierID", Num(PoNo.ValueNumber("Supplierid")));
    SupplierID.SetValue("SupplierName", sql::TrimBlanksAndTabs(PoNo.Value("SupplierName")));
    FileNo.SetText(sql::TrimBlanksAndTabs(PoNo.Value("Website")));
    G.SetText(sql::TrimBlanksAndTabs(PoNo.Value("Bookno")));
    Billno.SetText(sql::TrimBlanksAndTabs(PoNo.Value("billno")));
    BillPages.SetText(sql::TrimBlanksAndTabs(PoNo.Value("BillPages")));
    Supplier.SetText(SupplierID.Text());
    Remarks.SetText(sql::TrimBlanksAndTabs(PoNo.Value("Remarks")));
    // PODate is copied only when it holds a valid date; otherwise PoDate keeps its value.
    if (const QDate poDate = core::StoredDate(sql::Value(PoNo.Value("PODate"))); poDate.isValid())
        PoDate.SetValue(poDate);
    Gst.SetText("");
    Less.SetText("");
    // Discount and Total take the order's values, but UpdateTotal below writes Total again from
    // the loaded lines.
    Discount.SetText(Num(PoNo.ValueNumber("Discount")));
    Total.SetText(Num(PoNo.ValueNumber("Total")));

    // The lines, as a document of this window's type takes them over.
    const std::vector<rules::goods_received::NoteLineFromOrder> lines =
        rules::goods_received::NoteLinesFromOrder(c, orderNo, type_);
    auto& g = GrdDetails;
    // Drawing stays off while the rows are added and comes back on after MoveFirst.
    g.SetRedraw(false);
    g.RemoveAll();
    for (const rules::goods_received::NoteLineFromOrder& l : lines) {
        // Each row starts as kDetailColumnCount blank cells. RejectQty, dNetProfit and Department
        // are not filled from the order.
        std::vector<std::string> row(kDetailColumnCount);
        row[colBarCode] = Num(l.barCode);
        row[colDescription] = l.description;
        row[colP] = l.p;
        row[colRow] = Num(l.row);
        row[colQty] = Num(l.qty);
        row[colFreeQty] = Num(l.freeQty);
        row[colAcceptQty] = Num(l.acceptQty);
        row[colwQty] = Num(l.wQty);
        row[colFQty] = Num(l.fQty);
        row[colCost] = Num(l.cost);
        row[colSale] = Num(l.sale);
        row[colTotal] = Num(l.total);
        row[colDiscount] = Num(l.discount);
        row[colGTotal] = Num(l.gTotal);
        row[colItemCode] = l.itemCode;
        // The expiry is written in the screen date form that ShowExpiryCalendar reads back with
        // ReadScreenDate.
        row[colExpirey] = core::ScreenDate(l.expirey);
        g.AddRow(std::move(row));
    }
    g.MoveFirst();
    g.SetRedraw(true);
    g.Refresh();

    // The panel from the lines just loaded.
    UpdateTotal();
    KeepLines();
    loadedOrder_ = orderNo;
    loadedOrderRow_.clear();
    // Every column of the chosen PoNo row is kept for keepShownOrder, which uses it to restore the
    // box after a refused pick.
    for (int col = 0; col < PoNo.Cols(); ++col)
        loadedOrderRow_.emplace_back(PoNo.ColumnName(col), PoNo.Value(PoNo.ColumnName(col)));
    ReleaseOwnNote();
    GrnNo.SetText("");
    // A note number is drawn only when an order text is shown. NextGrnNo takes the supplier from
    // that order's row.
    if (!sql::TrimBlanksAndTabs(PoNo.Text()).empty()) NextGrnNo();
}

// ---- Lines ----

void frmPurchase::GrdDetails_InitColumns() {
    // The expiry column's drop-down is the calendar ddDate (F4 opens it).
    GrdDetails.setToolTip("F4 on ExpireDate: calendar");
}

void frmPurchase::GrdDetails_CellChosen() {
    ddDate.hide();
    // The whole cell text is selected, so typing replaces it; any open calendar is closed first.
    ui::SelectCellText(GrdDetails);
}

void frmPurchase::GoToCell(int row, int col, bool select) {
    GrdDetails.SetCurrentCell(row, col);
    if (select) ui::SelectCellText(GrdDetails);
}

void frmPurchase::GrdDetails_KeyStroke(int& keyCode, int /*shift*/) {
    auto& g = GrdDetails;
    const int col = g.Col();
    if (col < 0) return;
    // F4 opens the calendar only on the expiry column of a grid that has rows. The key is zeroed
    // so the grid does not handle it as well.
    if (keyCode == ui::kKeyF4) {
        if (col != colExpirey || g.Rows() == 0) return;
        ShowExpiryCalendar();
        keyCode = 0;
        return;
    }
    if (keyCode != ui::kKeyEnter) return;
    const int row = g.Row();
    // Enter walks a fixed path along a line: Qty, FreeQty, AcceptQty, wQty, FQty, then the next
    // line's Qty, or the same line's Qty on the last row. In other columns Enter is left to the
    // grid.
    switch (col) {
        case colBarCode:
        case colDescription:
        case colP:
            GoToCell(row, colQty);
            break;
        case colQty:
            GoToCell(row, colFreeQty);
            break;
        case colFreeQty:
            GoToCell(row, colAcceptQty);
            break;
        // The hidden RejectQty is passed over: the warehouse quantity follows.
        case colAcceptQty:
            GoToCell(row, colwQty);
            break;
        case colRejectQty:
        case colwQty:
            GoToCell(row, colFQty);
            break;
        case colFQty:
            // The grid is refreshed before moving on, so any derived values just written show on
            // the line being left.
            g.Refresh();
            if (row + 1 < g.Rows())
                GoToCell(row + 1, colQty, false);
            else
                GoToCell(row, colQty, false);
            break;
        default:
            return;
    }
    keyCode = 0;
}

void frmPurchase::ShowExpiryCalendar() {
    auto& g = GrdDetails;
    // An expiry that is empty or cannot be read also starts the calendar at today.
    const std::optional<QDate> current = core::ReadScreenDate(g.Text("Expirey"));
    // 01/01/1900 stands for "no expiry given": the calendar starts at today.
    ddDate.SetValue(current && *current != rules::documents::NoExpiryDate() ? *current
                                                                            : ui::Today());
    const QModelIndex at = g.model()->index(g.Row(), colExpirey);
    const QRect cell = g.visualRect(at);
    // The calendar is sized to at least 110 by 24 pixels over the cell. When the cell's rectangle
    // is not valid, the calendar keeps its last position.
    if (cell.isValid()) {
        const QPoint topLeft = g.viewport()->mapTo(&g, cell.topLeft());
        ddDate.setGeometry(topLeft.x(), topLeft.y(), std::max(cell.width(), 110),
                           std::max(cell.height(), 24));
    }
    ddDate.show();
    ddDate.raise();
    ddDate.setFocus();
    // The grid takes the focus back once its key is handled: the calendar
    // takes it after that, and opens with its month shown.
    QTimer::singleShot(0, &ddDate, [this] {
        if (!ddDate.isVisible()) return;
        ddDate.setFocus();
        // A combo style option is built to find the drop arrow's rectangle, and a left-button
        // press is sent at its centre so the popup opens. With no valid rectangle the box stays
        // closed.
        QStyleOptionComboBox opt;
        opt.initFrom(&ddDate);
        opt.editable = true;
        opt.subControls = QStyle::SC_All;
        const QRect arrow = ddDate.style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                           QStyle::SC_ComboBoxArrow, &ddDate);
        if (!arrow.isValid()) return;
        const QPointF point = arrow.center();
        QMouseEvent press(QEvent::MouseButtonPress, point, ddDate.mapToGlobal(point),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&ddDate, &press);
    });
}

void frmPurchase::ddDate_DateChosen() {
    auto& g = GrdDetails;
    // With no lines there is no cell to write the date into.
    if (g.Rows() == 0) return;
    g.SetText("Expirey", core::ScreenDate(ddDate.Value()));
    ddDate.hide();
    g.setFocus();
    // After a date is taken, the cursor moves on to the line's Total cell.
    g.SetCurrentCell(g.Row(), colTotal);
}

// The line arithmetic after an edit: each rule names the edited column.
void frmPurchase::GrdDetails_CellEdited(int col) {
    auto& g = GrdDetails;
    // An edit outside the columns, or on an empty grid, skips the line arithmetic, but the totals
    // panel is still rebuilt.
    if (col >= 0 && col < g.Cols() && g.Rows() > 0) {
        const std::string& name = g.ColumnName(col);
        // A typed number as its PurchaseDetail column keeps it, so that the
        // line and the note's totals use what the save stores.
        for (const auto& [cell, column] : {std::pair{"Qty", "Qty"},
                                           {"FreeQty", "FreeQty"},
                                           {"AcceptQty", "AcceptQty"},
                                           {"RejectQty", "RejectQty"},
                                           {"wQty", "wQty"},
                                           {"Cost", "Cost"},
                                           {"Sale", "Price"},
                                           {"Total", "Total"},
                                           {"Discount", "Discount"}})
            if (name == cell)
                core::RoundToColumn(core::MainConnectionOf(Session()), g, g.Row(), col,
                                    "PurchaseDetail", column);
        auto n = [&](const char* c) { return g.Number(c); };
        // The floor quantity follows any change to the accepted, free or warehouse quantity.
        if (name == "AcceptQty" || name == "FreeQty" || name == "wQty") ShowFloorQty(g.Row());
        if (name == "Discount" || name == "AcceptQty" || name == "Cost") {
            // Total = Cost × AcceptQty and GTotal = Total − Discount. For example, cost 2.5,
            // accept 4 and discount 1 give Total 10 and GTotal 9.
            const double total = n("Cost") * n("AcceptQty");
            g.SetText("Total", Num(total));
            g.SetText("GTotal", Num(total - n("Discount")));
        } else if (name == "Total") {
            // Typing a Total works out Cost = Total / AcceptQty, rounded to two places. AcceptQty
            // is set to 1 first when it is 0, so the division always has a divisor. Total 10 with
            // accept 3 gives cost 3.33.
            if (n("AcceptQty") == 0) g.SetText("AcceptQty", "1");
            g.SetText("Cost", Num(Round2(n("Total") / n("AcceptQty"))));
        }
    }
    UpdateTotal();
}

void frmPurchase::ShowFloorQty(int row) {
    auto& g = GrdDetails;
    // A row outside the grid is ignored.
    if (row < 0 || row >= g.Rows()) return;
    // As the save splits the line in the stock ledger.
    g.SetCellText(
        row, colFQty,
        Num(rules::stock::FloorPart(g.CellNumber(row, "AcceptQty"), g.CellNumber(row, "FreeQty"),
                                    g.CellNumber(row, "wQty"))));
}

void frmPurchase::GrdDetails_RowsChanged() {
    UpdateTotal();
}

void frmPurchase::Discount_GotFocus() {
    UpdateTotal();
}

void frmPurchase::Discount_LostFocus() {
    UpdateTotal();
}

// ---- Totals ----

double frmPurchase::ComputeTotals() {
    auto& g = GrdDetails;
    double sum = 0, qty = 0, free = 0;
    int items = 0;
    for (int r = 0; r < g.Rows(); ++r) {
        // Rows whose barcode is blank add nothing to the sums.
        if (sql::TrimBlanksAndTabs(g.CellText(r, colBarCode)).empty()) continue;
        sum += g.CellNumber(r, "Total");
        items = r + 1;
        qty += g.CellNumber(r, "AcceptQty");
        free += g.CellNumber(r, "FreeQty");
    }
    TotalItems.SetText(std::to_string(items));
    TotalQty.SetText(Num(qty));
    FreeQty.SetText(Num(free));
    return sum;
}

// The panel from the lines: with no line total there is no percent, and the
// net total still follows the lines and the discount.
void frmPurchase::UpdateTotal() {
    // Total is rounded to two places before the percent is worked out. Pdisc = discount × 100 /
    // total, rounded, and shows 0 when either value is zero. Total 200 with discount 15 gives 7.5,
    // and a net total of 185.
    const double total = Round2(ComputeTotals());
    Total.SetText(Num(total));
    const double discount = Discount.Number();
    Pdisc.SetText(discount != 0 && total != 0 ? Num(Round2(discount * 100 / total)) : "0");
    NetTotal.SetText(Num(total - discount));
}

}  // namespace goods_received

#include "moc_frmPurchase.cpp"
