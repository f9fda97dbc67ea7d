#pragma once

#include <QTimeEdit>
#include <string>

#include "core/SessionWindow.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "rules/BillReports.h"

namespace core {
class WindowRegistry;
}

namespace reports {

// The bill report window: the posted and the cleared bills listed, the
// items sold and bought summed, one bill marked deleted, all from one set of
// filter boxes, each with its "All" box. One shared instance, opened from
// the goods-received window; Close unloads it and the next opening loads it
// afresh.
class FrmBillReport : public core::SessionWindow {
    Q_OBJECT
  public:
    explicit FrmBillReport(core::Session& session, QWidget* parent = nullptr);
    ~FrmBillReport() override;

    // "Bill Report" after 53 blanks.
    static const std::string& WindowCaption();

    // ---- The frame "Daily Report" ----
    ui::OptionButton* OptCash;
    ui::OptionButton* OptCredit;
    ui::OptionButton* OptCrbills;
    ui::OptionButton* OptReturn;
    ui::CheckBox* chkAllSale;
    ui::DateBox* FDate;
    ui::DateBox* TDate;
    ui::CheckBox* AllDa;
    QTimeEdit* FTime;
    QTimeEdit* TTime;
    ui::CheckBox* AllT;
    ui::CheckBox* TimeOrder;
    ui::DataCombo* CounterList;
    ui::CheckBox* AllC;
    ui::DataCombo* ShiftID;
    ui::CheckBox* AllS;
    ui::DataCombo* UserList;
    ui::CheckBox* AllU;
    ui::NumberBox* FBill;
    ui::NumberBox* LBill;
    ui::CheckBox* AllB;
    ui::BoundCombo* DepartmentID;
    ui::CheckBox* AllD;
    ui::BoundCombo* Items;
    ui::CheckBox* AllI;
    ui::NumberBox* Total1;
    ui::NumberBox* Total2;
    ui::CheckBox* AllValue;
    ui::DataCombo* dbPrint;
    ui::Adodc* adoDepartment;
    ui::Adodc* adoItem;

    // ---- The lower frame ----
    ui::CheckBox* chkDiscount;
    ui::CheckBox* optStock;
    ui::CommandButton* BtnPrint;
    ui::CommandButton* btnClose;
    ui::CommandButton* btnDelete;

    ui::MemoBox* qText;

    // ---- Handlers ----
    void Form_Load() override;
    void BtnPrint_Click();
    void btnClose_Click();
    void btnDelete_Click();
    void qText_KeyStroke(int& keyCode, int shift);
    // Narrows the item list to the chosen department (no control starts it).
    void FillItemsByDepartment();

    // What the filter boxes hold, for the rules.
    rules::reports::BillReportBoxes Boxes() const;
    // The Shift and User Name lists made to agree with their texts; why not
    // when a text names no row of its list ("" when they agree).
    std::string SettleLists();
    // The code of the chosen report list row (0 for the blank row).
    int ChosenCode() const;

  private:
    // adoItem's rows read off the window's thread; Items waits disabled
    // until they are in.
    void ShowItemsWhenRead();
};

// Registers the subsystem's windows: "FrmBillReport" and "frmPurchaseReportDetail",
// children of the main window.
void RegisterWindows(core::WindowRegistry& registry);

}  // namespace reports
