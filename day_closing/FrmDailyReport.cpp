/*
 * The day-closing window for the chosen dates, counters and shift. On tab 0, Post and Clear Bill
 * walk the counters through RunTransfer; Till checks, Press IT and UnPost walk them too. Each walk
 * gets its progress hooks from BeginWalk, or from BeginTransfer for a transfer, and must end in
 * EndWalk. A finished transfer shows the counter-wise sale report in CRVS and then reruns the till
 * checks. The walking_ flag is shared by every walk: the walks, the shift open and Close all
 * return at once while it is set, and Form_Unload refuses to close. Tab 1 lists sale checks and
 * departments, and tab 2 holds the stock and closing tools.
 */
#include "day_closing/FrmDailyReport.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/CounterWalk.h"
#include "core/Errors.h"
#include "core/GridDates.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/WindowRegistry.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/sql/RunWatch.h"
#include "core/sql/Trim.h"
#include "core/sql/WatchedConnection.h"
#include "core/ui/Clock.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "core/ui/StopOnlyInput.h"
#include "core/ui/WindowHost.h"
#include "core/ui/WindowRoutines.h"
#include "rules/BillPost.h"
#include "rules/CounterSaleReport.h"
#include "rules/CounterUpgrade.h"
#include "rules/PostingLock.h"
#include "rules/SaleChecks.h"
#include "rules/Shifts.h"
#include "rules/TillChecks.h"
#include "windows/EditorCommon.h"

namespace day_closing {

namespace {

// The window's size as designed (14745 x 9255 twips).
constexpr int kWidth = 983;
constexpr int kHeight = 617;

// Makes a command button whose caption is read as UTF-8, so every button of the window is built
// the same way.
ui::CommandButton* Button(QWidget* parent, const char* name, const char* caption) {
    return new ui::CommandButton(parent, name, QString::fromUtf8(caption));
}

// Makes a list that is never shown. List1 to List4 and MasterList serve as holding lists:
// LoadLists and the transfers clear them, and cmdBill_Click fills MasterList.
QListWidget* HiddenList(QWidget* parent, const char* name) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->hide();
    return l;
}

// Grid, Grid2 and DelGrid all get the till list's columns and are read-only, so Fill can put any
// TillRow vector in any of them.
ui::DataGrid* TillList(QWidget* parent, const char* name) {
    auto* g = new ui::DataGrid(parent, name);
    g->SetColumns(rules::day_closing::TillListColumns());
    g->SetAllowUpdate(false);
    return g;
}

// Replaces every row, then appends a totals row computed from the same rows. An empty vector still
// leaves one row in the grid, the totals row.
void Fill(ui::DataGrid& grid, const std::vector<rules::day_closing::TillRow>& rows) {
    grid.RemoveAll();
    for (const rules::day_closing::TillRow& r : rows) grid.AddRow(r.Cells());
    grid.AddRow(rules::day_closing::TotalsRow(rows).Cells());
}

}  // namespace

// Built once, on the first call, and kept as a function-local static, so the reference returned
// stays valid; the 122 blanks push the title along the caption bar.
const std::string& FrmDailyReport::LoadCaption() {
    static const std::string caption = std::string(122, ' ') + "DailyReport";
    return caption;
}

// Only builds the three tabs' widgets, layouts and handlers; dates, shifts, counters and lists are
// filled later by Form_Load.
FrmDailyReport::FrmDailyReport(core::Session& session, QWidget* parent)
    : core::SessionWindow(session, parent) {
    setObjectName(QStringLiteral("FrmDailyReport"));
    // Fixed in size, no minimise, maximise or close box: Close closes it.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Equal minimum and maximum sizes keep the window at exactly its designed size.
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kHeight);

    SSIndexTab1 = new ui::TabControl(this, "SSIndexTab1");
    QWidget* tab0 = SSIndexTab1->AddPage(QStringLiteral("Tab 0"));
    QWidget* tab1 = SSIndexTab1->AddPage(QStringLiteral("Tab 1"));
    QWidget* tab2 = SSIndexTab1->AddPage(QStringLiteral("Tab 2"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(SSIndexTab1);

    // ---- Tab 0 ----
    auto* frame = new QGroupBox(QStringLiteral("Daily Report"), tab0);
    FDate = new ui::DateBox(frame, "FDate");
    TDate = new ui::DateBox(frame, "TDate");
    AllDa = new ui::CheckBox(frame, "AllDa", QStringLiteral("All "));
    ReportList = new ui::DataCombo(frame, "ReportList");
    // Form_Load fills these two columns as a name, a tab, then a number.
    ReportList->SetColumns({"ReportName", "Condition"});
    lblUnPost = new ui::Label(frame, "lblUnPost", QStringLiteral("Counter"));
    CounterList = new ui::DataCombo(frame, "CounterList");
    CounterList->SetColumns({"CounterID", "CounterName"});
    CounterList->setToolTip(
        QStringLiteral("Double Click or Ctrl+Enter: the counters that can be reached"));
    ShiftID = new ui::DataCombo(frame, "ShiftID");
    ShiftID->SetColumns({"ShiftID", "ShiftName"});
    // The name is what shows, while btnUnPost_Click reads the ShiftID column as a number.
    ShiftID->SetDisplayColumn("ShiftName");
    cmdOpen = Button(frame, "cmdOpen", "Shift Open");
    btnUnPost = Button(frame, "btnUnPost", "UnPost");
    btnPostStock = Button(frame, "btnPostStock", "Post Stock");
    Bar = new QProgressBar(frame);
    Bar->setObjectName(QStringLiteral("Bar"));
    // This range holds only until a walk starts: BeginWalk and the bill progress set their own.
    Bar->setRange(0, 100);
    Bar->setValue(0);
    Bar->setTextVisible(false);
    cmdStop = Button(frame, "cmdStop", "Stop");
    // Stop stays hidden until BeginWalk shows it, so it can only be pressed during a walk.
    cmdStop->hide();

    auto* fg = new QGridLayout(frame);
    fg->addWidget(new ui::Label(frame, nullptr, QStringLiteral("From")), 0, 0);
    fg->addWidget(FDate, 0, 1);
    fg->addWidget(new ui::Label(frame, nullptr, QStringLiteral("To")), 0, 2);
    fg->addWidget(TDate, 0, 3);
    fg->addWidget(AllDa, 0, 4);
    fg->addWidget(new ui::Label(frame, nullptr, QStringLiteral("Reports List")), 1, 0);
    fg->addWidget(ReportList, 1, 1, 1, 3);
    fg->addWidget(lblUnPost, 2, 0);
    fg->addWidget(CounterList, 2, 1);
    fg->addWidget(new ui::Label(frame, nullptr, QStringLiteral("Shift")), 2, 2);
    fg->addWidget(ShiftID, 2, 3);
    fg->addWidget(cmdOpen, 3, 0);
    fg->addWidget(btnUnPost, 3, 1);
    fg->addWidget(btnPostStock, 3, 3);
    fg->addWidget(Bar, 4, 0, 1, 4);
    fg->addWidget(cmdStop, 4, 4);

    auto* buttons = new QGroupBox(tab0);
    BtnPrint = Button(buttons, "BtnPrint", "&Print");
    cmdEndDay = Button(buttons, "cmdEndDay", "Post");
    cmdEndDay->setToolTip(QStringLiteral("Post Bill"));
    cmdEndDay->hide();  // the load shows it
    // Shows an icon only; the tooltip names it.
    TillChecks = Button(buttons, "TillChecks", "");
    TillChecks->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    TillChecks->setToolTip(QStringLiteral("Till checks"));
    btnClose = Button(buttons, "btnClose", "&Close");
    btnClearPost = Button(buttons, "btnClearPost", "Clear Bill");
    btnClearPost->setToolTip(QStringLiteral("ClearPost"));
    auto* bl = new QHBoxLayout(buttons);
    for (QWidget* b :
         std::initializer_list<QWidget*>{BtnPrint, cmdEndDay, TillChecks, btnClearPost, btnClose})
        bl->addWidget(b);

    // TillChecks_Click fills all three grids through Fill, each with its own totals row.
    Grid = TillList(tab0, "Grid");
    Grid2 = TillList(tab0, "Grid2");
    DelGrid = TillList(tab0, "DelGrid");
    // ShowCounterReport passes this viewer as its request's viewer.
    CRVS = new report::ReportViewer(tab0);
    CRVS->setObjectName(QStringLiteral("CRVS"));

    auto* t0 = new QGridLayout(tab0);
    auto* left = new QVBoxLayout;
    left->addWidget(frame);
    left->addWidget(buttons);
    left->addWidget(CRVS, 1);
    t0->addLayout(left, 0, 0, 6, 1);
    t0->addWidget(new ui::Label(tab0, nullptr, QStringLiteral("Sale Bills")), 0, 1);
    t0->addWidget(Grid, 1, 1);
    t0->addWidget(new ui::Label(tab0, nullptr, QStringLiteral("Clear Bills")), 2, 1);
    t0->addWidget(Grid2, 3, 1);
    t0->addWidget(new ui::Label(tab0, nullptr, QStringLiteral("Delete Bills")), 4, 1);
    t0->addWidget(DelGrid, 5, 1);
    t0->setColumnStretch(0, 2);
    t0->setColumnStretch(1, 3);

    // ---- Tab 1 ----
    adoSaleChecks = new ui::Adodc(this, "adoSaleChecks");
    adoSaleCheckGrid = new ui::BoundGrid(tab1, "adoSaleCheckGrid");
    adoSaleCheckGrid->SetColumns({"SaleDate", "CheckTime", "Shift", "Cashier", "CounterID",
                                  "LastBillno", "ComputerSale", "NetSale", "Difference"});
    adoSaleCheckGrid->SetFixedLayout(true);
    adoSaleCheckGrid->SetAllowUpdate(false);
    adoSaleCheckGrid->SetDataSource(adoSaleChecks);
    // the checks' days as the screen writes dates: the query brings them stored
    adoSaleCheckGrid->InitColumns = [this] {
        core::ShowStoredDatesOnScreen(*adoSaleCheckGrid, "SaleDate");
    };
    btnAll = Button(tab1, "btnAll", "All");
    btnExcess = Button(tab1, "btnExcess", "Excess");
    BtnShort = Button(tab1, "BtnShort", "Short");
    cmdBill = Button(tab1, "cmdBill", "Bill");
    cmdBill->hide();
    // cmdBill_Click replaces this list's items with the bills it finds.
    MasterList = HiddenList(tab1, "MasterList");
    adoDepart = new ui::Adodc(this, "adoDepart");
    DepartGrid = new ui::BoundGrid(tab1, "DepartGrid");
    DepartGrid->SetAllowUpdate(false);
    DepartGrid->SetDataSource(adoDepart);
    // Each change of this text requeries DepartGrid through DeptID_Change.
    DeptID = new ui::TextBox(tab1, "DeptID");
    DeptID->setPlaceholderText(QStringLiteral("Department"));
    lblMaster = new ui::Label(tab1, "lblMaster");
    lblMaster->setMinimumSize(24, 16);

    auto* t1 = new QGridLayout(tab1);
    auto* checkButtons = new QHBoxLayout;
    for (QWidget* b : std::initializer_list<QWidget*>{btnAll, btnExcess, BtnShort, cmdBill})
        checkButtons->addWidget(b);
    checkButtons->addStretch(1);
    checkButtons->addWidget(lblMaster);
    t1->addLayout(checkButtons, 0, 0);
    t1->addWidget(adoSaleCheckGrid, 1, 0);
    t1->addWidget(DeptID, 2, 0);
    t1->addWidget(DepartGrid, 3, 0);
    t1->setRowStretch(1, 3);
    t1->setRowStretch(3, 2);

    // ---- Tab 2 ----
    auto* tools = new QGroupBox(tab2);
    dbBillDate = new ui::DataCombo(tools, "dbBillDate");
    btnStockDate = Button(tools, "btnStockDate", "StocSalekDate");
    btnStockDateP = Button(tools, "btnStockDateP", "StocPurchaseDate");
    CheckGrid = new ui::DataGrid(tools, "CheckGrid");
    btnPurchase = Button(tools, "btnPurchase", "Purchase");
    btnSaleStock = Button(tools, "btnSaleStock", "Sale");
    btnPacking = Button(tools, "btnPacking", "Packing");
    btnPacking2 = Button(tools, "btnPacking2", "Packing2");
    btnRate = Button(tools, "btnRate", "Rate");
    ClosingDate = new ui::DateBox(tools, "ClosingDate");
    btnClosing = Button(tools, "btnClosing", "Closing");
    lblClosing = new ui::Label(tab2, "lblClosing");
    lblClosing->setMinimumSize(24, 16);
    btnCommand = Button(tab2, "btnCommand", "Press IT");
    List1 = HiddenList(tab2, "List1");
    List2 = HiddenList(tab2, "List2");
    List3 = HiddenList(tab2, "List3");
    List4 = HiddenList(tab2, "List4");
    auto* tg = new QGridLayout(tools);
    tg->addWidget(dbBillDate, 0, 0);
    tg->addWidget(btnStockDate, 0, 1);
    tg->addWidget(btnStockDateP, 0, 2);
    tg->addWidget(CheckGrid, 1, 0, 1, 4);
    tg->addWidget(btnPurchase, 2, 0);
    tg->addWidget(btnSaleStock, 2, 1);
    tg->addWidget(btnPacking, 2, 2);
    tg->addWidget(btnPacking2, 2, 3);
    tg->addWidget(btnRate, 3, 0);
    tg->addWidget(ClosingDate, 3, 1);
    tg->addWidget(btnClosing, 3, 2);
    auto* t2 = new QGridLayout(tab2);
    t2->addWidget(tools, 0, 0, 1, 3);
    t2->addWidget(lblClosing, 1, 0);
    t2->addWidget(btnCommand, 1, 2);
    t2->setRowStretch(0, 1);

    // ---- Events ----
    btnClose->Click = [this] { btnClose_Click(); };
    CounterList->DblClick = [this] { CounterList_DblClick(); };
    DeptID->Change = [this] { DeptID_Change(); };
    lblMaster->Click = [this] { lblMaster_Click(); };
    lblClosing->Click = [this] { lblClosing_Click(); };
    lblUnPost->Click = [this] { lblUnPost_Click(); };
    // The labels' keys run the same handlers: UnPost still shows to an
    // administrator only.
    AddLabelKey(*lblUnPost, QKeySequence(Qt::Key_F12), "show UnPost (to an administrator)");
    AddLabelKey(*lblClosing, QKeySequence(Qt::SHIFT | Qt::Key_F12),
                "the closing tools: Closing and Packing2");
    AddLabelKey(*lblMaster, QKeySequence(Qt::Key_F11),
                "the counter-wise sale report reads the posted sale from the master tables");
    // List1 is a plain QListWidget, so its double click is connected with Qt's connect and run
    // through ui::RunHandler, while the ui controls take their handlers in members such as Click.
    connect(List1, &QListWidget::itemDoubleClicked, this,
            [this] { ui::RunHandler(List1, [this] { List1_DblClick(); }); });
    TillChecks->Click = [this] { TillChecks_Click(); };
    btnAll->Click = [this] { btnAll_Click(); };
    btnExcess->Click = [this] { btnExcess_Click(); };
    BtnShort->Click = [this] { BtnShort_Click(); };
    cmdBill->Click = [this] { cmdBill_Click(); };
    btnCommand->Click = [this] { btnCommand_Click(); };
    cmdStop->Click = [this] { cmdStop_Click(); };
    BtnPrint->Click = [this] { BtnPrint_Click(); };
    cmdEndDay->Click = [this] { cmdEndDay_Click(); };
    btnClearPost->Click = [this] { btnClearPost_Click(); };
    cmdOpen->Click = [this] { cmdOpen_Click(); };
    btnUnPost->Click = [this] { btnUnPost_Click(); };
    WireStockTools();
    SetCancelButton(btnClose);
    // The day's work starts with its dates, not on the row of tabs, where a
    // typed date or Enter would go nowhere.
    SetFirstFocus(FDate);
}

FrmDailyReport::~FrmDailyReport() = default;

// Brings the window to its starting state on each load: all three dates set to today, UnPost
// hidden, Post shown, the two shifts, the configured counters, the unfiltered departments and the
// report list, and finally the holding lists cleared.
void FrmDailyReport::Form_Load() {
    btnClosing->show();
    ClosingDate->show();
    SSIndexTab1->SetTab(0);
    btnUnPost->hide();
    FDate->SetValue(ui::Today());
    TDate->SetValue(ui::Today());
    ClosingDate->SetValue(ui::Today());
    ShiftID->RemoveAll();
    // The tab splits each item into the ShiftID and ShiftName columns; ids 1 and 2 are the only
    // shifts btnUnPost_Click accepts.
    ShiftID->AddItem("1\t Morning ");
    ShiftID->AddItem("2\t Evening ");
    cmdEndDay->show();
    Bar->show();
    // Packing2 waits for lblClosing_Click to enable it.
    btnPacking2->setEnabled(false);
    SetCaption(LoadCaption());
    // F4 offers the shop's counters, as the settings list them: all of them
    // as one list first, then each by itself (0 is the back-office server).
    CounterList->RemoveAll();
    // Blanks and tabs are dropped, so each remaining character is one counter. For example,
    // settings "1 2 0" give "120", then rows "120" All counters, "1" Counter 1, "2" Counter 2 and
    // "0" Server.
    std::string all = core::ConfiguredCounters(Session());
    std::erase_if(all, [](char c) { return c == ' ' || c == '\t'; });
    // With no configured counters the combo stays empty.
    if (!all.empty()) {
        CounterList->AddRow({all, "All counters"});
        for (const char c : all)
            CounterList->AddRow({std::string(1, c), c == '0' ? std::string("Server")
                                                             : "Counter " + std::string(1, c)});
    }
    // The box starts blank even though rows were added, so no counter is chosen until the user
    // picks or types one.
    CounterList->SetText("");
    adoDepart->SetConnectionSlot(&Session().MainConnection);
    adoDepart->SetConnectionString(Session().MainConnectionString);
    // An empty filter lists every department that the query's fixed conditions allow.
    adoDepart->SetRecordSource(DepartmentQuery(""));
    adoDepart->Refresh();
    ReportList->RemoveAll();
    // Each item is a report name, a tab, then the number that goes into the Condition column.
    ReportList->AddItem(" Blanck Report \t3");
    ReportList->AddItem(" Sale Report \t1");
    ReportList->AddItem(" Day Wise Sale Cross Report \t2");
    LoadLists();
}

// Only empties the holding lists; MasterList is included, which a transfer leaves alone.
void FrmDailyReport::LoadLists() {
    for (QListWidget* l : {List1, List2, List3, List4, MasterList}) l->clear();
}

void FrmDailyReport::Form_Activate() {
    ui::MoveFormToOrigin(*this);
}

// A running walk holds hooks that capture this window and its widgets, so closing is refused until
// EndWalk clears walking_.
void FrmDailyReport::Form_Unload(int& cancel) {
    if (walking_) cancel = 1;
}

void FrmDailyReport::btnClose_Click() {
    if (walking_) return;
    Unload();
}

// The filter goes through reference::Contains for DepartmentName; the branch is fixed at 1,
// departments named "-" are left out, and the rows come ordered by Types, then name.
std::string FrmDailyReport::DepartmentQuery(const std::string& filter) {
    return "Select * from Department where Branchid=1 and not departmentname='-' and " +
           reference::Contains("DepartmentName", filter) + " Order by Types,DepartmentName";
}

void FrmDailyReport::DeptID_Change() {
    adoDepart->SetRecordSource(DepartmentQuery(DeptID->Text()));
    adoDepart->Refresh();
}

// Sets the session-wide MasterSaleMode to 1, which ShowCounterReport reads when it starts; nothing
// in this window sets it back.
void FrmDailyReport::lblMaster_Click() {
    Session().MasterSaleMode = 1;
}

// Opens the closing tools, including Packing2, which Form_Load disabled.
void FrmDailyReport::lblClosing_Click() {
    btnPacking2->setEnabled(true);
    btnClosing->show();
    ClosingDate->show();
}

void FrmDailyReport::lblUnPost_Click() {
    // Taking a posted shift back changes what every report shows: an
    // administrator's tool.
    if (Session().UserAdmin == 1) btnUnPost->show();
}

// With no current row, takeItem is given -1 and returns a null pointer, so the delete does
// nothing.
void FrmDailyReport::List1_DblClick() {
    delete List1->takeItem(List1->currentRow());
}

// ---- The walks ----

core::WalkHooks FrmDailyReport::BeginWalk(const std::string& counterList) {
    // Marks the walk as running and clears any earlier Stop. The bar counts one step per character
    // of the list: "123" gives 0 to 3, while an empty list gives 0 to 1, so the range never
    // collapses to 0 to 0.
    walking_ = true;
    stopAsked_ = false;
    Bar->setRange(0, std::max<int>(1, static_cast<int>(counterList.size())));
    Bar->setValue(0);
    cmdStop->show();
    cmdStop->setEnabled(true);
    core::WalkHooks hooks;
    // Processing events before each counter lets a Stop click land between counters.
    hooks.Starting = [this](const core::CounterVisit&) { QCoreApplication::processEvents(); };
    // An unreached counter shows why in the caption and empties the bar; otherwise the bar moves
    // to the counter's place, clamped to the maximum, so place 5 on the list "12" shows 2.
    hooks.Visited = [this](const core::CounterVisit& v) {
        if (v.state == core::CounterVisit::State::NotReached) {
            SetCaption(v.thisDiskFull ? FullDiskCaption()
                                      : "Counter " + std::to_string(v.place) + " is Off ");
            Bar->setValue(0);
        } else {
            Bar->setValue(std::min(v.place, Bar->maximum()));
        }
        QCoreApplication::processEvents();
    };
    // Cancelled processes pending events first, so a Stop click made during the counter is seen;
    // StopAsked only reads the flag.
    hooks.Cancelled = [this] {
        QCoreApplication::processEvents();
        return stopAsked_;
    };
    hooks.StopAsked = [this] { return stopAsked_; };
    return hooks;
}

// Releases held input before anything else. Every walk's caller runs this on both its normal and
// its exception path, or walking_ would stay set and block every later walk and the window's
// closing.
void FrmDailyReport::EndWalk() {
    heldInput_.reset();
    walking_ = false;
    cmdStop->hide();
    Bar->setValue(0);
}

// Only sets the flag that the hooks read, and disables the button so one request is made.
void FrmDailyReport::cmdStop_Click() {
    stopAsked_ = true;
    cmdStop->setEnabled(false);
}

// Says nothing only when all went well and quiet was asked; otherwise the icon shows whether it
// went well.
void FrmDailyReport::ReportWalk(const std::string& text, bool allWell, bool quietWhenWell) {
    if (allWell && quietWhenWell) return;
    Prompt().Message(text, ui::Buttons::Ok,
                     allWell ? ui::Icon::Information : ui::Icon::Exclamation);
}

// Reads the counter list once, for both the bar and the checks. The busy cursor's scope ends
// before any message, and the catch ends the walk before rethrowing.
void FrmDailyReport::TillChecks_Click() {
    if (walking_) return;
    const std::string list = CounterListText();
    rules::day_closing::TillChecksResult r;
    {
        ui::BusyCursor busy;
        core::WalkHooks hooks = BeginWalk(list);
        try {
            core::CounterAccess counters(Session());
            r = rules::day_closing::RunTillChecks(core::MainConnectionOf(Session()), counters, list,
                                                  TDate->Value(), hooks);
        } catch (...) {
            EndWalk();
            throw;
        }
        EndWalk();
    }
    if (r.blankList) {
        // Blanks end the checks: the sale bills are emptied, the other two
        // lists keep their rows.
        Grid->RemoveAll();
        ReportWalk(
            "Counter list: write the counters' digits (for example 12); it holds only "
            "blanks.",
            false, false);
        return;
    }
    // Each grid gets its rows plus a totals row; the summary shows only when something was not
    // well.
    Fill(*Grid, r.saleBills);
    Fill(*Grid2, r.clearBills);
    Fill(*DelGrid, r.deleteBills);
    ReportWalk(r.Text(), r.AllWell(), true);
}

void FrmDailyReport::CounterList_DblClick() {
    if (walking_) return;
    // Which counters can be reached, as the item window's till check tells
    // it: each counter's till opened once (counter 0 is the back-office
    // server), with how long that took; a blank list checks the counters of
    // the settings.
    const std::string list = sql::TrimBlanksAndTabs(CounterListText());
    std::vector<core::TillCheck> checks;
    {
        ui::BusyCursor busy;
        core::CounterAccess counters(Session());
        checks =
            core::CheckTills(counters, list.empty() ? core::ConfiguredCounters(Session()) : list,
                             core::ZeroHost::Server);
    }
    Prompt().Message(core::TillCheckText(checks), ui::Buttons::Ok, ui::Icon::Information);
}

// Upgrades the listed counters in one walk, and its summary shows even when every counter was
// done.
void FrmDailyReport::btnCommand_Click() {
    if (walking_) return;
    const std::string list = CounterListText();
    rules::day_closing::UpgradeResult r;
    {
        ui::BusyCursor busy;
        core::WalkHooks hooks = BeginWalk(list);
        try {
            core::CounterAccess counters(Session());
            r = rules::day_closing::UpgradeCounters(core::MainConnectionOf(Session()), counters,
                                                    list, hooks);
        } catch (...) {
            EndWalk();
            throw;
        }
        EndWalk();
    }
    ReportWalk(r.Text(), r.AllDone(), false);
}

// ---- The transfers ----

const std::string& FrmDailyReport::TransferCaption() {
    // Built once as a function-local static; the blanks push the text along the caption.
    static const std::string caption = std::string(40, ' ') + "Transfering Bills";
    return caption;
}

const std::string& FrmDailyReport::FullDiskCaption() {
    static const std::string caption = "This Computer's Disk Is Full ";
    return caption;
}

const std::string& FrmDailyReport::TransferredCaption() {
    static const std::string caption = std::string(52, ' ') + "Sucessfully Transfer Bills";
    return caption;
}

// Starts from BeginWalk's hooks and replaces Starting and Visited, so the bar counts bills within
// one counter instead of counters. Cancelled and StopAsked stay as BeginWalk made them, and the
// progress callback is handed back through the out parameter.
core::WalkHooks FrmDailyReport::BeginTransfer(const std::string& counterList,
                                              rules::day_closing::BillProgress& progress) {
    core::WalkHooks hooks = BeginWalk(counterList);
    // The bar counts the bills of the counter being worked on.
    hooks.Visited = [this](const core::CounterVisit& v) {
        heldInput_.reset();  // the counter is done: what was held goes on
        if (v.state == core::CounterVisit::State::NotReached)
            SetCaption(v.thisDiskFull ? FullDiskCaption()
                                      : "Counter " + std::to_string(v.place) + " is Off ");
        Bar->setValue(0);
        QCoreApplication::processEvents();
    };
    hooks.Starting = [this](const core::CounterVisit&) {
        Bar->setValue(0);
        QCoreApplication::processEvents();
    };
    // A call with done 0 starts a counter: the shop name goes in the caption only if it has bills,
    // the range becomes the bill count, and input is held once for the counter. For 40 bills the
    // range is 0 to 40 and done 10 shows 10; with 0 bills the range is 0 to 1 and the caption
    // stays.
    progress = [this](int done, int total) {
        if (done == 0) {
            if (total > 0) SetCaption(Session().ShopName);
            Bar->setRange(0, std::max(1, total));
            if (!heldInput_) heldInput_ = std::make_unique<ui::StopOnlyInput>(cmdStop);
        }
        Bar->setValue(std::min(done, Bar->maximum()));
        // Called between bills, inside the office's transaction: the bar is
        // painted and Stop taken (asked before the next bill), but every
        // other click or key, and every timer, waits for the counter's end,
        // or a save in another window would join this transaction and go if
        // it fails.
        heldInput_->Between();
    };
    return hooks;
}

// Gathers the counter-wise sale rows of the From day, posted or cleared, and shows them in CRVS;
// the To date only enters the title.
void FrmDailyReport::ShowCounterReport(rules::day_closing::CounterWiseBillSource source) {
    core::Session& s = Session();
    sql::Connection& main = core::MainConnectionOf(s);
    // The mode and the day are copied out before any reading starts, so the worker's lambda
    // captures plain values and touches no widget or session off the window's thread.
    const int mode = s.MasterSaleMode;
    const QDate day = FDate->Value();
    if (!s.reports) {
        sql::Recordset rows;
        rules::day_closing::ReadWatchingPosting(
            main, [&] { rows = CounterWiseSaleRows(main, source, mode, day); });
        return;
    }
    // A shared design stays alive for the accept callback, which can run after this method
    // returns.
    const std::shared_ptr<report::Design> design = s.reports->Shared("CounterReport");
    report::ShowRequest request;
    request.design = design;
    request.viewer = CRVS;
    request.texts = {
        {"ShopName", s.ShopName},
        {"Title", rules::day_closing::CounterReportTitle(FDate->Value(), TDate->Value())}};
    report::ShowOptions& o = request.options;
    o.keepQuery = false;
    // A day of a big shop's bills takes a while to gather: its work table is
    // filled and read on a connection of its own, off the window's thread,
    // with the viewer's bar and Cancel, watching the posting lock meanwhile.
    // Where the database gives no such connection, here.
    std::shared_ptr<core::ReadingLooks> looks = rules::day_closing::PostingLooks(main);
    // Watching the posting lock starts before the rows are read, and End gives the notice of what
    // it saw.
    looks->Begin();
    std::shared_ptr<report::RowsRead> read = report::StartFillingRows(
        main,
        [source, mode, day](sql::Connection& c, const sql::RunWatch& w) {
            sql::WatchedConnection watched(c, w);
            return CounterWiseSaleRows(watched, source, mode, day);
        },
        *design);
    // With no reader of its own (null), or one already done, the rows are read or taken here, kept
    // in SharedRs and handed to the viewer at once.
    if (!read || read->Done()) {
        sql::Recordset rows;
        if (read) {
            rows = *read->Rows();
            o.notice = looks->End();
        } else {
            o.notice = rules::day_closing::ReadWatchingPosting(
                main, [&] { rows = CounterWiseSaleRows(main, source, mode, day); });
        }
        s.SharedRs = rows;
        request.rows = rows;
        report::Show(s, std::move(request));
        return;
    }
    // While the reading still runs, the viewer keeps the rows it receives and asks for the notice
    // so far; accept puts any final notice on the design and always takes the rows.
    o.keepRows = true;
    o.noticeSoFar = [looks] { return looks->End(); };
    request.read = std::move(read);
    request.accept = [looks, design](const sql::Recordset&) {
        if (std::string notice = looks->End(); !notice.empty()) design->SetNotice(notice);
        return true;
    };
    report::Show(s, std::move(request));
}

// The report comes before the summary message, and the till checks come last, so the grids show
// what is left on the counters after the transfer.
void FrmDailyReport::EndTransfer(bool allWell, const std::string& summary,
                                 rules::day_closing::CounterWiseBillSource source) {
    SetCaption(allWell ? TransferredCaption()
                       : std::string(52, ' ') + "Transfer Finished, Not Every Bill Posted");
    Bar->setValue(0);
    {
        ui::BusyCursor busy;
        ShowCounterReport(source);
    }
    ReportWalk(summary, allWell, false);
    // EndWalk has already run in RunTransfer, so walking_ is clear and the till checks start their
    // own walk.
    TillChecks_Click();
}

// Post and Clear Bill share RunTransfer and differ only in the rule that moves the bills and in
// which bills the report reads.
void FrmDailyReport::cmdEndDay_Click() {
    RunTransfer(rules::day_closing::PostBills, rules::day_closing::CounterWiseBillSource::Posted);
}

void FrmDailyReport::btnClearPost_Click() {
    RunTransfer(rules::day_closing::ClearBills, rules::day_closing::CounterWiseBillSource::Cleared);
}

// The dates are refused before anything changes. The results are then taken in order: a blank list
// ends silently, a busy office restores the caption, an office that cannot be written shows the
// full-disk caption, and only otherwise does EndTransfer run.
void FrmDailyReport::RunTransfer(TransferRun run,
                                 rules::day_closing::CounterWiseBillSource source) {
    if (walking_) return;
    const std::string refusal = rules::day_closing::TransferRefusal(FDate->Value(), TDate->Value());
    if (!refusal.empty()) {
        Prompt().Message(refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    const std::string before = Caption();
    SetCaption(TransferCaption());
    // The transfer's holding lists start empty; MasterList keeps its bills.
    for (QListWidget* l : {List1, List2, List3, List4}) l->clear();
    const std::string list = CounterListText();
    rules::day_closing::PostResult r;
    {
        ui::BusyCursor busy;
        rules::day_closing::BillProgress progress;
        core::WalkHooks hooks = BeginTransfer(list, progress);
        try {
            core::CounterAccess counters(Session());
            r = run(core::MainConnectionOf(Session()), counters, list, TDate->Value(), hooks,
                    core::TillOpener(), progress);
        } catch (...) {
            EndWalk();
            throw;
        }
        EndWalk();
    }
    // A list of blanks ends the transfer before its first counter.
    if (r.blankList) return;
    if (r.busy) {
        SetCaption(before);
        Prompt().Message(r.Text(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // The office cannot be written: that comes first, and the till checks
    // that would write it wait for room.
    if (!r.officeNotWritten.empty()) {
        SetCaption(FullDiskCaption());
        Bar->setValue(0);
        Prompt().Message(r.Text(), ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    EndTransfer(r.AllPosted(), r.Text(), source);
}

// ---- The shifts ----

void FrmDailyReport::cmdOpen_Click() {
    // The shift's shown text is used both in the question and as the shift given to OpenShift,
    // with the From date.
    if (walking_) return;
    const std::string shiftText = ShiftID->Text();
    if (Prompt().AskDestructive("Do You Want  " + shiftText, ui::Icon::Question, Caption()) !=
        ui::Answer::Yes)
        return;
    rules::day_closing::ShiftOpenResult r;
    {
        ui::BusyCursor busy;
        core::CounterAccess counters(Session());
        r = rules::day_closing::OpenShift(core::MainConnectionOf(Session()), counters,
                                          CounterListText(), shiftText, FDate->Value());
    }
    // An empty list ends without a message.
    if (r.emptyList) return;
    if (!r.refusal.empty()) {
        Prompt().Message(r.refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // An unreachable counter ends it without a word, as the walk's caption
    // would: nothing changed there.
    if (!r.reached) {
        SetCaption("Counter " + std::to_string(r.counter) + " is Off ");
        return;
    }
    if (!r.failure.empty()) {
        Prompt().Message(r.failure, ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    Prompt().Message(
        rules::day_closing::ShiftOpenMessage(*rules::day_closing::ShiftChoiceOf(shiftText)),
        ui::Buttons::Ok, ui::Icon::Information);
}

// Administrators only again, since a shortcut may have run before; then the To date must be valid
// and the shift 1 or 2 before the question is asked.
void FrmDailyReport::btnUnPost_Click() {
    if (walking_) return;
    // It changes what every report shows: administrators only, as the
    // button itself.
    if (Session().UserAdmin != 1) return;
    const QDate day = TDate->Value();
    if (!day.isValid()) {
        Prompt().Message("The To box holds no date: choose the day whose shift is taken back.",
                         ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // The number comes from the ShiftID column of the chosen row; anything but 1 or 2 is refused
    // below.
    const int shift = static_cast<int>(ShiftID->ValueNumber("ShiftID"));
    if (shift != 1 && shift != 2) {
        Prompt().Message("Choose the shift to take back (Morning or Evening).", ui::Buttons::Ok,
                         ui::Icon::Exclamation);
        return;
    }
    const std::string list = CounterListText();
    if (Prompt().AskDestructive(rules::day_closing::UnpostQuestion(
            list, rules::day_closing::ShiftName(shift), day)) != ui::Answer::Yes)
        return;
    const std::string before = Caption();
    SetCaption(std::string(6, ' ') + "UnPosting Bills");
    rules::day_closing::UnpostResult r;
    {
        ui::BusyCursor busy;
        core::WalkHooks hooks = BeginWalk(list);
        try {
            core::CounterAccess counters(Session());
            r = rules::day_closing::UnpostShift(core::MainConnectionOf(Session()), counters, list,
                                                shift, day, hooks);
        } catch (...) {
            EndWalk();
            SetCaption(before);
            // The caption is put back before rethrowing, as it is when nothing was taken back.
            throw;
        }
        EndWalk();
    }
    // Nothing was taken back: the caption says no more that it is.
    if (r.blankList || !r.busy.empty()) SetCaption(before);
    if (r.blankList) return;
    ReportWalk(r.Text(), r.AllDone(), false);
}

// ---- The sale checks ----

void FrmDailyReport::ShowSaleChecks(int list) {
    // A refused range leaves the grid showing its earlier rows. Otherwise the connection is set
    // again on each call and the query depends on which list was asked and on both dates.
    const QDate from = FDate->Value(), to = TDate->Value();
    const std::string refusal = rules::day_closing::SaleCheckRefusal(from, to);
    if (!refusal.empty()) {
        // the list keeps the rows it shows
        Prompt().Message(refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    adoSaleChecks->SetConnectionSlot(&Session().MainConnection);
    adoSaleChecks->SetConnectionString(Session().MainConnectionString);
    const std::string query = rules::day_closing::SaleCheckQuery(
        static_cast<rules::day_closing::SaleCheckList>(list), from, to);
    adoSaleChecks->SetRecordSource(query);
    adoSaleChecks->Refresh();
}

void FrmDailyReport::btnAll_Click() {
    ShowSaleChecks(static_cast<int>(rules::day_closing::SaleCheckList::All));
}
void FrmDailyReport::btnExcess_Click() {
    ShowSaleChecks(static_cast<int>(rules::day_closing::SaleCheckList::Excess));
}
void FrmDailyReport::BtnShort_Click() {
    ShowSaleChecks(static_cast<int>(rules::day_closing::SaleCheckList::Short));
}

// Runs without the walking_ check: it finds the bills of the fixed check counter on the To date
// and replaces MasterList's items with them.
void FrmDailyReport::cmdBill_Click() {
    const std::vector<std::string> bills = rules::day_closing::BillsMatchingTheirLines(
        core::MainConnectionOf(Session()), rules::day_closing::kBillCheckCounter, TDate->Value());
    MasterList->clear();
    for (const std::string& b : bills) MasterList->addItem(QString::fromStdString(b));
}

void RegisterWindows(core::WindowRegistry& registry) {
    // The window is created without a parent, and the host argument goes unused.
    registry.Register("FrmDailyReport", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new FrmDailyReport(s);
    });
}

}  // namespace day_closing

#include "moc_FrmDailyReport.cpp"
