#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/SessionWindow.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "rules/PurchaseReports.h"

class QProgressBar;
class QTimer;

namespace core {
class WindowRegistry;
}
namespace rules::reports {
enum class DepartmentSheet;
}

namespace reports {

// The purchase report window: the goods-received listings by day, supplier
// and department, the goods-received lines, the department purchase-versus-
// sale sheets and margins, and the mart and bakery difference, all from one
// set of filter boxes. One shared instance (the main menu's PurchaseReport,
// the goods-received window); Close unloads it and the next opening loads it
// afresh. The filter texts the reports build stay with the window and carry
// the last report's conditions to the next.
class frmPurchaseReportDetail : public core::SessionWindow {
    Q_OBJECT
  public:
    explicit frmPurchaseReportDetail(core::Session& session, QWidget* parent = nullptr);
    ~frmPurchaseReportDetail() override;

    ui::TabControl* SSIndexTab1;  // "Purchase", "Department", "Suppliers"

    // ---- Tab "Purchase", frame "Daily Report" ----
    ui::OptionButton* optP;
    ui::OptionButton* OptR;
    ui::DateBox* Fdate;
    ui::DateBox* TDate;
    ui::CheckBox* AllDa;
    ui::CheckBox* chkInv;
    ui::CheckBox* chkDate;
    ui::CheckBox* chkWrong;
    ui::DataCombo* ReportList;  // "ReportName", "Condition"
    ui::MemoBox* UserList;      // "Sup ID"
    ui::CheckBox* AllU;
    ui::MemoBox* txtDept;  // "Dept ID"
    ui::CheckBox* AllD;
    ui::CheckBox* chkD;
    ui::BoundCombo* dbITEMS;
    ui::CheckBox* AllI;
    ui::CheckBox* chkOrder;
    ui::CommandButton* cmdPrint;
    ui::CommandButton* btnOther;  // the mart and bakery difference; Esc presses it
    ui::CommandButton* btnClose;
    ui::CommandButton* btnMonthWise;  // "P.MonthWise", hidden

    // ---- Beside the frame ----
    ui::TextBox* DeptID;
    ui::BoundGrid* DepartGrid;
    ui::TextBox* txtSupplier;
    ui::BoundGrid* SupplierGrid;
    ui::TabControl* SSIndexTab2;  // "Tab 0": the balance grid; "Tab 1": the percentages
    ui::DataGrid* BalanceGrid;
    ui::Adodc* adoDepart;
    ui::Adodc* adoSupplier;
    ui::Adodc* adoItem;

    // ---- Tab 1 of SSIndexTab2: the percentage what-if ----
    ui::CommandButton* btnPercents;
    ui::NumberBox* PA;
    ui::NumberBox* PP;
    ui::NumberBox* TP;
    ui::NumberBox* SA;
    ui::NumberBox* SP;
    ui::NumberBox* TS;
    ui::CommandButton* btnPercentReport;
    // While "Calculate Percentage" runs off the window's thread: what it is
    // doing, its bar and its Cancel (hidden otherwise).
    QWidget* percentWork;
    ui::Label* lblPercentWork;
    QProgressBar* PercentBar;
    ui::CommandButton* btnPercentCancel;

    // ---- Tab "Department" ----
    ui::TextBox* Profit;
    ui::TextBox* Cost;
    ui::TextBox* P;
    ui::TextBox* Sale;
    ui::CommandButton* Command1;  // "Calculate"
    ui::TextBox* ProfitTable;
    ui::TextBox* txtGrn;

    // ---- Tab "Suppliers" ----
    ui::TextBox* txtSup;

    // ---- Handlers ----
    void Form_Load() override;
    void Form_Activate() override;
    void cmdPrint_Click();
    void btnOther_Click();
    void btnClose_Click();
    void AllU_Click();
    void DepartGrid_CellChosen(int lastRow, int lastCol);
    void SupplierGrid_CellChosen(int lastRow, int lastCol);
    void DeptID_Change();
    void txtSupplier_Change();

    // ---- The reports Print runs ----
    void ShowDailyGrnList();
    void ShowDayWiseCross();
    void ShowMonthWiseCross();
    void ShowDepartmentDetail();
    void ShowSupplierWiseGrn();
    void ShowSupplierWiseCross();
    void ShowPurchaseDetail();
    // The department reports and the what-if (PurchaseReportDepartment.cpp).
    void ShowDepartmentPurchaseSale();
    void ShowDepartmentProfit();
    void ShowMarginReport();
    void Command1_Click();
    void btnPercents_Click();
    void btnPercentReport_Click();
    // Cancel of a "Calculate Percentage" under way: the run stops, nothing
    // is written, and the operator is told so.
    void btnPercentCancel_Click();
    // Whether a "Calculate Percentage" is under way off the window's thread.
    bool CalculatingPercentages() const { return percentRun_ != nullptr; }
    void Form_Unload(int& cancel) override;
    // The smallest whole cost whose mark-up by `margin` percent reaches
    // `sale`, into `result`; false, with `result` left alone, when no cost
    // reaches it (a margin of -100 % or less).
    bool Percent(double& sale, double& margin, double& result);

    // What the boxes hold, for the rules.
    rules::reports::PurchaseReportBoxes Boxes() const;
    // The code of the report list's chosen row; 0 when the list's text names
    // no row.
    int ChosenCode() const;
    // The window-level filter texts, as the last report left them.
    rules::reports::PurchaseFilters& Filters() { return filters_; }

    // Builds a report with the rules on the back-office connection and shows
    // it: a refusal or a failure is told, and the window stays as it is.
    void Present(const std::string& what,
                 const std::function<rules::reports::PurchaseReport(
                     sql::Connection&, const rules::reports::PurchaseReportBoxes&,
                     rules::reports::PurchaseFilters&)>& build);

  private:
    // Reports 3, 10 and 9: planned here, made off the window's thread where
    // the database allows (the report window's bar and Cancel), then their
    // tables (and report 3's margins) written here once the rows are in.
    void ShowDepartmentSheet(rules::reports::DepartmentSheet which);
    // "Calculate Percentage" under way off the window's thread
    // (PurchaseReportDepartment.cpp): its end looked for on a timer, then
    // its table written and its totals shown here; stopped by Cancel or the
    // window's closing, it writes nothing.
    struct PercentRun;
    void PercentTick();
    void EndPercentRun();
    void PercentDone(const std::shared_ptr<PercentRun>& run);

    rules::reports::PurchaseFilters filters_;
    std::shared_ptr<PercentRun> percentRun_;
    QTimer* percentTicker_ = nullptr;
};

// Registers the window under "frmPurchaseReportDetail", a child of the main
// window.
void RegisterPurchaseReportWindow(core::WindowRegistry& registry);

}  // namespace reports
