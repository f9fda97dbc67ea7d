#pragma once

#include <QListWidget>
#include <QProgressBar>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CounterWalk.h"
#include "core/SessionWindow.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "core/ui/StopOnlyInput.h"
#include "rules/BillPost.h"
#include "rules/CounterSaleReport.h"
#include "rules/DailySaleReports.h"

namespace core {
class WindowRegistry;
}
namespace report {
class ReportViewer;
}

namespace rules::stock {
struct YearMonth;
}

namespace day_closing {

// The day-closing window: the counters' day (transfer, shifts, till checks)
// on its first tab, the cash-check lists and the departments on its second,
// the stock tools and the counters' upgrade on its third. One shared
// instance; it closes only through Close.
//
// Every operation that visits the counters goes through RunWalk: the list
// is read once, each counter is tried once, the caption names a counter that
// cannot be reached by its place in the list, the bar counts the places, and
// Stop ends the run before the next counter. The window stays responsive
// between counters. Post and Clear Bill take Stop between bills too: the
// bills before it stay transferred whole, the rest wait for the next run.
class FrmDailyReport : public core::SessionWindow {
    Q_OBJECT
  public:
    explicit FrmDailyReport(core::Session& session, QWidget* parent = nullptr);
    ~FrmDailyReport() override;

    // The caption at load: "DailyReport" after 122 blanks.
    static const std::string& LoadCaption();

    // ---- Tab 0, the day's work ----
    ui::TabControl* SSIndexTab1;
    ui::DateBox* FDate;
    ui::DateBox* TDate;
    ui::CheckBox* AllDa;
    ui::DataCombo* ReportList;
    ui::Label* lblUnPost;  // "Counter": shows UnPost to an administrator
    ui::DataCombo* CounterList;
    ui::DataCombo* ShiftID;
    ui::CommandButton* cmdOpen;
    ui::CommandButton* btnUnPost;
    ui::CommandButton* btnPostStock;
    QProgressBar* Bar;
    ui::CommandButton* cmdStop;  // ends a counter walk before the next counter
    ui::CommandButton* BtnPrint;
    ui::CommandButton* cmdEndDay;
    ui::CommandButton* TillChecks;
    ui::CommandButton* btnClose;
    ui::CommandButton* btnClearPost;
    ui::DataGrid* Grid;
    ui::DataGrid* Grid2;
    ui::DataGrid* DelGrid;
    report::ReportViewer* CRVS;

    // ---- Tab 1, the sale checks and the departments ----
    ui::Adodc* adoSaleChecks;
    ui::BoundGrid* adoSaleCheckGrid;
    ui::CommandButton* btnAll;
    ui::CommandButton* btnExcess;
    ui::CommandButton* BtnShort;
    ui::CommandButton* cmdBill;  // hidden
    QListWidget* MasterList;     // hidden
    ui::Adodc* adoDepart;
    ui::BoundGrid* DepartGrid;
    ui::TextBox* DeptID;
    ui::Label* lblMaster;  // no caption: sets MasterSaleMode

    // ---- Tab 2, the stock tools and the counters' upgrade ----
    ui::DataCombo* dbBillDate;
    ui::CommandButton* btnStockDate;
    ui::CommandButton* btnStockDateP;
    ui::DataGrid* CheckGrid;
    ui::CommandButton* btnPurchase;
    ui::CommandButton* btnSaleStock;
    ui::CommandButton* btnPacking;
    ui::CommandButton* btnPacking2;
    ui::CommandButton* btnRate;
    ui::DateBox* ClosingDate;
    ui::CommandButton* btnClosing;
    ui::Label* lblClosing;  // no caption
    ui::CommandButton* btnCommand;
    QListWidget* List1;  // hidden work lists
    QListWidget* List2;
    QListWidget* List3;
    QListWidget* List4;

    // ---- Handlers ----
    void Form_Load() override;
    void Form_Activate() override;
    // Refused while a counter walk runs: the walk lets the window's events
    // run between counters and goes on using the window, so Esc, Ctrl+F4
    // and the main window's closing wait for its end (Stop ends it sooner).
    void Form_Unload(int& cancel) override;
    void btnClose_Click();
    void CounterList_DblClick();
    void DeptID_Change();
    void lblMaster_Click();
    void lblClosing_Click();
    void lblUnPost_Click();
    void List1_DblClick();
    void TillChecks_Click();
    void btnAll_Click();
    void btnExcess_Click();
    void BtnShort_Click();
    void cmdBill_Click();
    void btnCommand_Click();
    void cmdStop_Click();
    // Post: the counters' unposted bills of the To date into the office,
    // each exactly once; then the counter-wise sale report of the From date,
    // a summary per counter, and the till checks.
    void cmdEndDay_Click();
    // Clear Bill: the bills cleared at the counters on the To date into the
    // office, each exactly once; then the report of the cleared bills, a
    // summary and the till checks.
    void btnClearPost_Click();
    // Shift Open: asks (default No), then rewrites the shift state of the
    // counter whose number is the whole list, for the From date.
    void cmdOpen_Click();
    // UnPost (administrators): asks (default No) naming the counters, shift
    // and day, then takes the shift of the To date back on each counter.
    void btnUnPost_Click();
    // Print: the report chosen in the report list, by its condition (1 the
    // sale report, 2 the day-wise cross report, 3 the blank sheet); nothing
    // while the list is empty.
    void BtnPrint_Click();

    // ---- The sale reports (SaleReports.cpp), in the report window ----
    // The department sale sheet of the From-To period (one month at most):
    // per department group and type, blank, or per department.
    void ShowSaleReport();
    void ShowBlankReport();
    void ShowSaleReportByDepartment();
    // Every department's sale day by day over the period.
    void ShowDayWiseSaleCrossReport();
    // The boxes the sale reports read.
    rules::day_closing::SaleReportBoxes SaleBoxes() const;

    // ---- The stock tools (StockTools.cpp) ----
    void btnPostStock_Click();
    void btnPurchase_Click();
    void btnSaleStock_Click();
    void btnStockDate_Click();
    void btnStockDateP_Click();
    void CheckGrid_DblClick();
    void btnPacking_Click();
    void btnPacking2_Click();
    void btnClosing_Click();
    void btnRate_Click();

    // ---- What the operations that walk the counters share ----
    // The counter list as typed.
    std::string CounterListText() const { return CounterList->Text(); }
    // Whether a counter walk is running (a second one does not start).
    bool Walking() const { return walking_; }
    // The progress of a walk over `counterList`: the bar's maximum is the
    // list's length; each place visited moves it on; a counter that cannot
    // be reached sets the caption to "Counter <place> is Off " and the bar
    // to 0; Stop is shown and asked before each counter. Call EndWalk after.
    core::WalkHooks BeginWalk(const std::string& counterList);
    void EndWalk();
    // Shows a walk's report: an information box when all went well and
    // `quietWhenWell` is off, a warning box naming every counter otherwise.
    void ReportWalk(const std::string& text, bool allWell, bool quietWhenWell);

    // The department list's query for a filter text (trimmed, quoted).
    static std::string DepartmentQuery(const std::string& filter);

    // The captions of a transfer: at its start (after 40 blanks) and at
    // its end when every bill went (after 52 blanks).
    static const std::string& TransferCaption();
    static const std::string& TransferredCaption();
    // The caption when a counter could not be visited because this
    // computer's own disk is full (not because the counter is off).
    static const std::string& FullDiskCaption();

  private:
    // Post and Clear Bill: the same checks, walk and ending around their rule.
    using TransferRun = rules::day_closing::PostResult (*)(sql::Connection&, core::CounterAccess&,
                                                           std::string_view, const QDate&,
                                                           const core::WalkHooks&,
                                                           const core::CounterOpener&,
                                                           const rules::day_closing::BillProgress&);
    void RunTransfer(TransferRun run, rules::day_closing::CounterWiseBillSource source);
    core::WalkHooks BeginTransfer(const std::string& counterList,
                                  rules::day_closing::BillProgress& progress);
    void ShowCounterReport(rules::day_closing::CounterWiseBillSource source);
    void EndTransfer(bool allWell, const std::string& summary,
                     rules::day_closing::CounterWiseBillSource source);
    void ShowSaleChecks(int list);
    void WireStockTools();
    // The month of dbBillDate, after a refusal shown for a text that is no
    // month; nothing also when the box is blank.
    std::optional<rules::stock::YearMonth> MonthToRebuild();
    void ShowSaleSheet(rules::day_closing::SaleSheetKind kind);
    void ShowNotes(const std::string& title, const std::vector<std::string>& notes);
    void LoadLists();

    bool walking_ = false;
    bool stopAsked_ = false;
    // While a counter's bills are transferred: the clicks and keys other
    // than Stop's, held until the counter is done.
    std::unique_ptr<ui::StopOnlyInput> heldInput_;
};

// Registers the window under "FrmDailyReport", a child of the main window.
void RegisterWindows(core::WindowRegistry& registry);

}  // namespace day_closing
