/*
 * Builds the purchase report window and runs its reports. The constructor lays out three tabs and
 * wires each control to a handler. Form_Load connects the three data controls and fills the lists.
 * On Print, the chosen report row is turned into a code, checked by
 * rules::reports::PrintChoiceRefusal, and sent to a Show method. Each Show method hands a builder
 * to Present. Present snapshots the boxes with Boxes(), runs the builder on the main connection
 * with filters_, and either reports the failure or refusal or runs the report. Because filters_ is
 * passed by reference on every run, whatever one builder leaves in it is what the next one starts
 * from.
 */
#include "reports/frmPurchaseReportDetail.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/Errors.h"
#include "core/ListFill.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/ui/Clock.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "core/ui/WindowRoutines.h"
#include "rules/PostingLock.h"

namespace reports {

namespace {

// The constructor sets minimum, maximum and current size all to these values, so the window cannot
// be resized.
constexpr int kDetailWidth = 900;
constexpr int kDetailHeight = 560;

// A caption with no object name, used only for fixed text beside a box.
ui::Label* CaptionLabel(QWidget* parent, const char* text) {
    return new ui::Label(parent, nullptr, QString::fromUtf8(text));
}

// Creates a check box with its starting tick, so the defaults can be read in the constructor's
// list of boxes.
ui::CheckBox* TickBox(QWidget* parent, const char* name, const char* caption, bool ticked) {
    auto* c = new ui::CheckBox(parent, name, QString::fromUtf8(caption));
    c->setChecked(ticked);
    return c;
}

ui::CommandButton* Button(QWidget* parent, const char* name, const char* caption) {
    return new ui::CommandButton(parent, name, QString::fromUtf8(caption));
}

// A grid row's value in a column, "" when the grid has no such column.
std::string CellOf(const ui::DataGrid& grid, int row, const char* column) {
    // Rows outside the grid and columns the grid lacks both give "". Either can happen when a
    // grid's query returned nothing or other columns, and callers then just write an empty box.
    if (row < 0 || row >= grid.Rows() || grid.FindColumn(column) < 0) return {};
    return sql::TrimBlanksAndTabs(grid.CellText(row, column));
}

}  // namespace

// Creates every control, lays them out and binds handlers. Nothing touches the database here: the
// connections are given in Form_Load, so the lists stay empty until then.
frmPurchaseReportDetail::frmPurchaseReportDetail(core::Session& session, QWidget* parent)
    : core::SessionWindow(session, parent) {
    setObjectName(QStringLiteral("frmPurchaseReportDetail"));
    // A fixed border, no minimise, maximise or close box: Close is the way out.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(kDetailWidth, kDetailHeight);
    setMinimumSize(kDetailWidth, kDetailHeight);
    setMaximumSize(kDetailWidth, kDetailHeight);
    SetCaption("Purchase Report");

    // Three data controls: adoDepart feeds DepartGrid, adoSupplier feeds SupplierGrid, and adoItem
    // feeds the dbITEMS combo.
    adoDepart = new ui::Adodc(this, "adoDepart");
    adoSupplier = new ui::Adodc(this, "adoSupplier");
    adoItem = new ui::Adodc(this, "adoItem");

    SSIndexTab1 = new ui::TabControl(this, "SSIndexTab1");
    // Only the Purchase page holds the report boxes. Department holds the calculator, the
    // profit-table name and the GRN text, and Suppliers holds the chosen name.
    QWidget* purchase = SSIndexTab1->AddPage(QStringLiteral("Purchase"));
    QWidget* department = SSIndexTab1->AddPage(QStringLiteral("Department"));
    QWidget* suppliers = SSIndexTab1->AddPage(QStringLiteral("Suppliers"));

    // ---- The frame "Daily Report" ----
    auto* frame = new QGroupBox(QStringLiteral("Daily Report"), purchase);
    optP = new ui::OptionButton(frame, "optP", QStringLiteral("Purchase"));
    OptR = new ui::OptionButton(frame, "OptR", QStringLiteral("Return"));
    // Purchase starts chosen. Boxes() reads only OptR, so returns are asked for only when Return
    // is chosen.
    optP->setChecked(true);
    Fdate = new ui::DateBox(frame, "Fdate");
    TDate = new ui::DateBox(frame, "TDate");
    // The date range applies unless All is ticked. Invoice, Date and Delete Bill start unticked
    // and are passed to the builders as-is.
    AllDa = TickBox(frame, "AllDa", "All ", false);
    chkInv = TickBox(frame, "chkInv", "Invoice", false);
    chkDate = TickBox(frame, "chkDate", "Date", false);
    chkWrong = TickBox(frame, "chkWrong", "Delete Bill", false);
    // Each row's Condition cell starts with the report code. ChosenCode reads it back from
    // whichever row matches the text.
    ReportList = new ui::DataCombo(frame, "ReportList");
    ReportList->SetColumns({"ReportName", "Condition"});
    ReportList->SetColumnWidth(0, 280);
    UserList = new ui::MemoBox(frame, "UserList");
    UserList->setToolTip(QStringLiteral("Supplier numbers separated by commas"));
    AllU = TickBox(frame, "AllU", "All", false);
    txtDept = new ui::MemoBox(frame, "txtDept");
    txtDept->setToolTip(QStringLiteral("Department numbers separated by commas"));
    AllD = TickBox(frame, "AllD", "All", false);
    // chkD starts ticked and has no caption. Its tooltip is the only label it has.
    chkD = TickBox(frame, "chkD", "", true);
    chkD->setToolTip(QStringLiteral("The departments the purchase and sale sheet lists"));
    dbITEMS = new ui::BoundCombo(frame, "dbITEMS");
    dbITEMS->SetDataSource(adoItem);
    // Starts ticked, so reports cover every item until it is cleared and an item chosen.
    AllI = TickBox(frame, "AllI", "All Items", true);
    chkOrder = TickBox(frame, "chkOrder", "Items", false);
    chkOrder->setToolTip(QStringLiteral("The purchase report sorts its lines by item too"));
    cmdPrint = Button(frame, "cmdPrint", "Print");
    btnOther = Button(frame, "btnOther", "Print");
    btnOther->setToolTip(QStringLiteral("Mart and bakery difference (Esc)"));
    btnClose = Button(frame, "btnClose", "&Close");
    btnMonthWise = Button(frame, "btnMonthWise", "P.MonthWise");
    // Hidden from the start, but it stays wired to ShowMonthWiseCross below.
    btnMonthWise->hide();
    for (ui::MemoBox* m : {UserList, txtDept}) m->setFixedHeight(44);

    auto* fg = new QGridLayout(frame);
    fg->setHorizontalSpacing(6);
    fg->setVerticalSpacing(5);
    // Each grid row is placed with row++ on its last widget. Column 0 holds captions, columns 1 to
    // 3 the fields, and column 4 the All boxes.
    int row = 0;
    {
        auto* h = new QHBoxLayout;
        h->addWidget(optP);
        h->addWidget(OptR);
        h->addStretch(1);
        fg->addLayout(h, row++, 1, 1, 3);
    }
    fg->addWidget(CaptionLabel(frame, "From"), row, 0);
    fg->addWidget(Fdate, row, 1);
    fg->addWidget(CaptionLabel(frame, "To"), row, 2, Qt::AlignRight);
    fg->addWidget(TDate, row, 3);
    fg->addWidget(AllDa, row++, 4);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(chkInv);
        h->addWidget(chkDate);
        h->addWidget(chkWrong);
        h->addStretch(1);
        fg->addLayout(h, row++, 1, 1, 4);
    }
    fg->addWidget(CaptionLabel(frame, "Reports List"), row, 0);
    fg->addWidget(ReportList, row++, 1, 1, 4);
    fg->addWidget(CaptionLabel(frame, "Sup ID"), row, 0, Qt::AlignTop);
    fg->addWidget(UserList, row, 1, 1, 3);
    fg->addWidget(AllU, row++, 4, Qt::AlignTop);
    fg->addWidget(CaptionLabel(frame, "Dept ID"), row, 0, Qt::AlignTop);
    fg->addWidget(txtDept, row, 1, 1, 3);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(AllD);
        h->addWidget(chkD);
        h->addStretch(1);
        fg->addLayout(h, row++, 4, Qt::AlignTop);
    }
    fg->addWidget(CaptionLabel(frame, "ITEM"), row, 0);
    fg->addWidget(dbITEMS, row, 1, 1, 3);
    fg->addWidget(AllI, row++, 4);
    fg->addWidget(chkOrder, row++, 4);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(cmdPrint);
        h->addStretch(1);
        h->addWidget(CaptionLabel(frame, "Mart / Bakery"));
        h->addSpacing(6);
        h->addWidget(btnOther);
        h->addWidget(btnMonthWise);
        h->addStretch(1);
        h->addWidget(btnClose);
        fg->addLayout(h, row++, 0, 1, 5);
    }
    // The stretch row below the last one keeps the rows packed at the top of the frame.
    fg->setRowStretch(row, 1);
    fg->setColumnStretch(1, 1);
    fg->setColumnStretch(3, 1);

    // ---- Beside the frame: the lists and the inner tabs ----
    DeptID = new ui::TextBox(purchase, "DeptID");
    DeptID->setPlaceholderText(QStringLiteral("Department name"));
    DepartGrid = new ui::BoundGrid(purchase, "DepartGrid");
    DepartGrid->SetDataSource(adoDepart);
    txtSupplier = new ui::TextBox(purchase, "txtSupplier");
    txtSupplier->setPlaceholderText(QStringLiteral("Supplier name"));
    SupplierGrid = new ui::BoundGrid(purchase, "SupplierGrid");
    SupplierGrid->SetDataSource(adoSupplier);
    SSIndexTab2 = new ui::TabControl(purchase, "SSIndexTab2");
    QWidget* tab0 = SSIndexTab2->AddPage(QStringLiteral("Tab 0"));
    QWidget* tab1 = SSIndexTab2->AddPage(QStringLiteral("Tab 1"));
    // Shown only to administrators; Form_Load sets its visibility after checking the user.
    BalanceGrid = new ui::DataGrid(tab0, "BalanceGrid");
    BalanceGrid->AddColumn("GrnDate", "Date");
    BalanceGrid->AddColumn("AcTotal", "Acount");
    BalanceGrid->AddColumn("ITTotal", "IT");
    BalanceGrid->AddColumn("Balance", "Balance");
    (new QVBoxLayout(tab0))->addWidget(BalanceGrid);

    btnPercents = Button(tab1, "btnPercents", "Calculate Percentage");
    PA = new ui::NumberBox(tab1, "PA");
    PP = new ui::NumberBox(tab1, "PP");
    TP = new ui::NumberBox(tab1, "TP");
    SA = new ui::NumberBox(tab1, "SA");
    SP = new ui::NumberBox(tab1, "SP");
    TS = new ui::NumberBox(tab1, "TS");
    btnPercentReport = Button(tab1, "btnPercentReport", "Percentage Report");
    percentWork = new QWidget(tab1);
    lblPercentWork = new ui::Label(percentWork, "lblPercentWork", QString());
    PercentBar = new QProgressBar(percentWork);
    PercentBar->setObjectName(QStringLiteral("PercentBar"));
    PercentBar->setRange(0, 0);  // it moves: how long the run is cannot be told
    PercentBar->setTextVisible(false);
    btnPercentCancel = Button(percentWork, "btnPercentCancel", "Cancel");
    {
        auto* h = new QHBoxLayout(percentWork);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(lblPercentWork);
        h->addWidget(PercentBar, 1);
        h->addWidget(btnPercentCancel);
    }
    // Starts hidden, so only the percent buttons and boxes show on the second inner tab.
    percentWork->hide();
    {
        auto* g = new QGridLayout(tab1);
        g->addWidget(btnPercents, 0, 0, 1, 3);
        g->addWidget(CaptionLabel(tab1, "Purchase"), 1, 1, Qt::AlignHCenter);
        g->addWidget(CaptionLabel(tab1, "Sale"), 1, 2, Qt::AlignHCenter);
        g->addWidget(PA, 2, 1);
        g->addWidget(SA, 2, 2);
        g->addWidget(CaptionLabel(tab1, "%"), 3, 0);
        g->addWidget(PP, 3, 1);
        g->addWidget(SP, 3, 2);
        g->addWidget(CaptionLabel(tab1, "Total"), 4, 0);
        g->addWidget(TP, 4, 1);
        g->addWidget(TS, 4, 2);
        g->addWidget(btnPercentReport, 5, 0, 1, 3);
        g->addWidget(percentWork, 6, 0, 1, 3);
        g->setRowStretch(7, 1);
    }

    // The lists take the room the window gives them rather than asking for
    // more: the window keeps its designed size.
    for (QWidget* list : {static_cast<QWidget*>(DepartGrid), static_cast<QWidget*>(SupplierGrid),
                          static_cast<QWidget*>(BalanceGrid)})
        list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);

    auto* side = new QVBoxLayout;
    side->addWidget(DeptID);
    // Stretch factors 3, 3 and 4 share the side column's height between the two lists and the
    // inner tabs.
    side->addWidget(DepartGrid, 3);
    side->addWidget(txtSupplier);
    side->addWidget(SupplierGrid, 3);
    side->addWidget(SSIndexTab2, 4);
    auto* ph = new QHBoxLayout(purchase);
    // The frame gets five parts of the page width and the side column four.
    ph->addWidget(frame, 5);
    ph->addLayout(side, 4);

    // ---- Tab "Department" ----
    auto* calculator = new QGroupBox(QStringLiteral("Calculator"), department);
    Profit = new ui::TextBox(calculator, "Profit");
    Cost = new ui::TextBox(calculator, "Cost");
    P = new ui::TextBox(calculator, "P");
    Sale = new ui::TextBox(calculator, "Sale");
    Command1 = Button(calculator, "Command1", "Calculate");
    {
        auto* g = new QGridLayout(calculator);
        g->addWidget(CaptionLabel(calculator, "Profit"), 0, 0);
        g->addWidget(Profit, 0, 1);
        g->addWidget(CaptionLabel(calculator, "Cost"), 1, 0);
        g->addWidget(Cost, 1, 1);
        g->addWidget(CaptionLabel(calculator, "Percent"), 2, 0);
        g->addWidget(P, 2, 1);
        g->addWidget(CaptionLabel(calculator, "Sale"), 3, 0);
        g->addWidget(Sale, 3, 1);
        g->addWidget(Command1, 4, 1);
    }
    ProfitTable = new ui::TextBox(department, "ProfitTable");
    txtGrn = new ui::TextBox(department, "txtGrn");
    {
        auto* g = new QGridLayout(department);
        g->addWidget(calculator, 0, 0, 1, 2);
        g->addWidget(CaptionLabel(department, "Profit Table"), 1, 0);
        g->addWidget(ProfitTable, 1, 1);
        g->addWidget(CaptionLabel(department, "GRN"), 2, 0);
        g->addWidget(txtGrn, 2, 1);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(2, 2);
        g->setRowStretch(3, 1);
    }

    // ---- Tab "Suppliers" ----
    txtSup = new ui::TextBox(suppliers, "txtSup");
    {
        auto* g = new QGridLayout(suppliers);
        g->addWidget(CaptionLabel(suppliers, "Name"), 0, 0);
        g->addWidget(txtSup, 0, 1);
        g->setColumnStretch(1, 1);
        g->setRowStretch(1, 1);
    }

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->addWidget(SSIndexTab1);

    // Each click or change runs the window's handler of the same role. The grids pass the cell
    // they left, which the handlers ignore in favour of the grid's current row.
    cmdPrint->Click = [this] { cmdPrint_Click(); };
    btnOther->Click = [this] { btnOther_Click(); };
    btnClose->Click = [this] { btnClose_Click(); };
    btnMonthWise->Click = [this] { ShowMonthWiseCross(); };
    AllU->Click = [this] { AllU_Click(); };
    DepartGrid->CellChosen = [this](int r, int c) { DepartGrid_CellChosen(r, c); };
    SupplierGrid->CellChosen = [this](int r, int c) { SupplierGrid_CellChosen(r, c); };
    DeptID->Change = [this] { DeptID_Change(); };
    txtSupplier->Change = [this] { txtSupplier_Change(); };
    Command1->Click = [this] { Command1_Click(); };
    btnPercents->Click = [this] { btnPercents_Click(); };
    btnPercentReport->Click = [this] { btnPercentReport_Click(); };
    btnPercentCancel->Click = [this] { btnPercentCancel_Click(); };
    // btnOther is the cancel button, so Esc prints the mart and bakery difference, as its tooltip
    // says.
    SetCancelButton(btnOther);
    SetFirstFocus(Fdate);
}

// Ends any percentage run before the window's controls are destroyed.
frmPurchaseReportDetail::~frmPurchaseReportDetail() {
    EndPercentRun();
}

// Runs when the window is loaded. Connections must be set on the data controls before any Refresh,
// which is why the loop comes first.
void frmPurchaseReportDetail::Form_Load() {
    auto& s = Session();
    SSIndexTab1->SetTab(0);
    Fdate->SetValue(ui::Today());
    TDate->SetValue(ui::Today());
    for (ui::Adodc* a : {adoDepart, adoSupplier, adoItem}) {
        a->SetConnectionSlot(&s.MainConnection);
        a->SetConnectionString(s.MainConnectionString);
    }
    // Every item of the shop: read off the window's thread, the item box
    // waiting until the list is whole.
    adoItem->SetRecordSource(rules::reports::kPurchaseItemListQuery);
    // The display column is set only if the loaded list has a Description column. An empty or
    // failed list leaves the combo as it is.
    core::RefreshOffThread(*adoItem, {}, [this] {
        if (dbITEMS->FindColumn("Description") >= 0) dbITEMS->SetDisplayColumn("Description");
    });
    // An empty name gives the full supplier and department lists, which the name boxes later
    // narrow.
    adoSupplier->SetRecordSource(rules::reports::SupplierListQuery(""));
    adoDepart->SetRecordSource(rules::reports::DepartmentListQuery(""));
    adoSupplier->Refresh();
    adoDepart->Refresh();
    BalanceGrid->hide();
    // Only UserAdmin equal to 1 counts as administrator; any other value gets the shorter report
    // list and no balance grid.
    const bool administrator = s.UserAdmin == 1;
    ReportList->RemoveAll();
    for (const std::string& r : rules::reports::PurchaseReportListRows(administrator))
        ReportList->AddItem(r);
    BalanceGrid->setVisible(administrator);
}

void frmPurchaseReportDetail::Form_Activate() {
    ui::MoveFormToOrigin(*this);
}

// Gives 0 for an empty box or a text that matches no row. The Condition cell's leading number is
// rounded to the nearest int, so a cell starting with 9 gives 9. The current row is tried first so
// that, when two rows share a name, the chosen one wins; otherwise the first match is used.
int frmPurchaseReportDetail::ChosenCode() const {
    const std::string text = sql::TrimBlanksAndTabs(ReportList->Text());
    if (text.empty()) return 0;
    // The row the text names (the chosen one first): a typed text that names
    // no row gives no code.
    auto codeOf = [&](int r) {
        return static_cast<int>(
            std::lround(sql::LeadingNumber(ReportList->CellText(r, "Condition"))));
    };
    const int chosen = ReportList->Row();
    if (chosen >= 0 && chosen < ReportList->Rows() &&
        sql::TrimBlanksAndTabs(ReportList->CellText(chosen, "ReportName")) == text)
        return codeOf(chosen);
    for (int r = 0; r < ReportList->Rows(); ++r)
        if (sql::TrimBlanksAndTabs(ReportList->CellText(r, "ReportName")) == text) return codeOf(r);
    return 0;
}

// The refusal check runs first with the same admin test as Form_Load. Codes it lets through reach
// the switch, and unknown codes fall to the default case.
void frmPurchaseReportDetail::cmdPrint_Click() {
    const int code = ChosenCode();
    if (const std::string why = rules::reports::PrintChoiceRefusal(code, Session().UserAdmin == 1);
        !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Information, Caption());
        return;
    }
    switch (code) {
        case rules::reports::kDailyGrnList:
            ShowDailyGrnList();
            break;
        case rules::reports::kDayWiseCross:
            ShowDayWiseCross();
            break;
        case rules::reports::kDepartmentPurchaseSale:
            ShowDepartmentPurchaseSale();
            break;
        case rules::reports::kDepartmentDetail:
            ShowDepartmentDetail();
            break;
        case rules::reports::kSupplierWiseGrn:
            ShowSupplierWiseGrn();
            break;
        case rules::reports::kSupplierWiseCross:
            ShowSupplierWiseCross();
            break;
        case rules::reports::kPurchaseDetail:
            ShowPurchaseDetail();
            break;
        case rules::reports::kMarginReport:
            ShowMarginReport();
            break;
        case rules::reports::kDepartmentProfit:
            ShowDepartmentProfit();
            break;
        default:  // refused above
            break;
    }
}

// Runs through Present like the other reports, so its errors and refusals are shown the same way.
void frmPurchaseReportDetail::btnOther_Click() {
    Present("The mart and bakery difference report", rules::reports::MartBakeryDifference);
}

void frmPurchaseReportDetail::btnClose_Click() {
    Unload();
}

// Ticking writes "All" into the supplier box. Unticking clears the box, discarding anything typed
// there.
void frmPurchaseReportDetail::AllU_Click() {
    UserList->SetText(AllU->isChecked() ? "All" : "");
}

// Replaces, not appends to, the department list: choosing a row leaves only that id in txtDept.
// The department's name goes to txtSup on the Suppliers tab.
void frmPurchaseReportDetail::DepartGrid_CellChosen(int /*lastRow*/, int /*lastCol*/) {
    const int r = DepartGrid->Row();
    if (r < 0 || r >= DepartGrid->Rows()) return;
    txtDept->SetText(CellOf(*DepartGrid, r, "Departmentid"));
    txtSup->SetText(CellOf(*DepartGrid, r, "DepartmentName"));
}

// Same as the department grid: one supplier id replaces the box, and the name goes to txtSup.
void frmPurchaseReportDetail::SupplierGrid_CellChosen(int /*lastRow*/, int /*lastCol*/) {
    const int r = SupplierGrid->Row();
    if (r < 0 || r >= SupplierGrid->Rows()) return;
    UserList->SetText(CellOf(*SupplierGrid, r, "Supplierid"));
    txtSup->SetText(CellOf(*SupplierGrid, r, "SupplierName"));
}

// Ignored until the window is loaded. After that, every keystroke re-queries the department list
// with the typed name.
void frmPurchaseReportDetail::DeptID_Change() {
    if (!IsLoaded()) return;
    adoDepart->SetRecordSource(rules::reports::DepartmentListQuery(DeptID->Text()));
    adoDepart->Refresh();
}

// Re-queries the supplier list on every change once the window is loaded.
void frmPurchaseReportDetail::txtSupplier_Change() {
    if (!IsLoaded()) return;
    adoSupplier->SetRecordSource(rules::reports::SupplierListQuery(txtSupplier->Text()));
    adoSupplier->Refresh();
}

// Snapshots every box a builder can read, taken fresh on each Present call. If the item list has
// no BarCode column, the item is empty.
rules::reports::PurchaseReportBoxes frmPurchaseReportDetail::Boxes() const {
    rules::reports::PurchaseReportBoxes b;
    b.returns = OptR->isChecked();
    b.from = Fdate->Value();
    b.to = TDate->Value();
    b.allDates = AllDa->isChecked();
    b.invoice = chkInv->isChecked();
    b.entryDate = chkDate->isChecked();
    b.afterToday = chkWrong->isChecked();
    b.suppliers = UserList->Text();
    b.allSuppliers = AllU->isChecked();
    b.departments = txtDept->Text();
    b.allDepartments = AllD->isChecked();
    b.departmentChoice = chkD->isChecked();
    b.item = dbITEMS->FindColumn("BarCode") >= 0 ? dbITEMS->Value("BarCode") : std::string();
    b.allItems = AllI->isChecked();
    b.itemOrder = chkOrder->isChecked();
    b.profitTable = ProfitTable->Text();
    return b;
}

// Reports failures under the caption what. The busy cursor covers only the build. Any
// std::exception from the builder becomes a message and nothing runs. A refusal is shown as given.
// When the report carries a GRN list, it goes into txtGrn.
void frmPurchaseReportDetail::Present(
    const std::string& what,
    const std::function<rules::reports::PurchaseReport(sql::Connection&,
                                                       const rules::reports::PurchaseReportBoxes&,
                                                       rules::reports::PurchaseFilters&)>& build) {
    rules::reports::PurchaseReport report;
    try {
        ui::BusyCursor busy;
        report = build(core::MainConnectionOf(Session()), Boxes(), filters_);
    } catch (const std::exception& e) {
        Prompt().Message(what + " cannot be shown: " + core::DescribeError(e), ui::Buttons::Ok,
                         ui::Icon::Exclamation, Caption());
        return;
    }
    if (report.Refused()) {
        Prompt().Message(report.refusal, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    if (report.grnList) txtGrn->SetText(*report.grnList);
    ui::BusyCursor busy;
    // A fill callback takes precedence: the run uses it, and over-bill reports also get the
    // posting looks from the main connection. Otherwise the built rows are copied into the run,
    // unless the report fills its rows from a query.
    if (report.fill) {
        report.run.fill = report.fill;
        if (report.overBills)
            report.run.looks = rules::day_closing::PostingLooks(core::MainConnectionOf(Session()));
    } else if (!report.rowsOfQuery) {
        report.run.rows = report.rows;
    }
    core::RunReport(Session(), report.run);
}

// Each Show method pairs a caption for error messages with its builder. All of them share
// Present's handling.
void frmPurchaseReportDetail::ShowDailyGrnList() {
    Present("The daily GRN list", rules::reports::DailyGrnList);
}

void frmPurchaseReportDetail::ShowDayWiseCross() {
    Present("The day wise cross report", rules::reports::DayWiseCross);
}

void frmPurchaseReportDetail::ShowMonthWiseCross() {
    Present("The month wise cross report", rules::reports::MonthWiseCross);
}

void frmPurchaseReportDetail::ShowDepartmentDetail() {
    Present("The department detail report", rules::reports::DepartmentDetail);
}

void frmPurchaseReportDetail::ShowSupplierWiseGrn() {
    Present("The supplier wise GRN report", rules::reports::SupplierWiseGrn);
}

void frmPurchaseReportDetail::ShowSupplierWiseCross() {
    Present("The supplier wise cross report", rules::reports::SupplierWiseCross);
}

void frmPurchaseReportDetail::ShowPurchaseDetail() {
    Present("The purchase report", rules::reports::PurchaseDetail);
}

// Registers the window under its class name. The factory builds it with the session only, so the
// host goes unused and the window has no parent.
void RegisterPurchaseReportWindow(core::WindowRegistry& registry) {
    registry.Register("frmPurchaseReportDetail", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmPurchaseReportDetail(s);
    });
}

}  // namespace reports

#include "moc_frmPurchaseReportDetail.cpp"
