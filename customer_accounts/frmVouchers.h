#pragma once
// The voucher window: the shop's double-entry vouchers typed into a grid,
// loaded back by the search, voided by a bill number of -1 and saved with
// the balances of their parties (rules/Vouchers.h does the work). One shared
// window, opened by "Transections" > "Purchase List".
#include <QFrame>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/SessionWindow.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "rules/AccountReports.h"
#include "rules/Vouchers.h"

namespace customer_accounts {

// What Enter in the date column makes of the typed text: the text the cell
// keeps (eight characters typed without separators get their slashes), the
// word and the date the label shows, and whether the cursor moves on.
struct DateCheck {
    bool checked = false;   // false: fewer than 8 characters, nothing happens
    std::string cellText;   // the cell's text after the check
    std::string label;      // "True" or "False", then the date when accepted
    bool accepted = false;  // the next column becomes current
};
DateCheck CheckTypedDate(const std::string& text);

class frmVouchers : public core::SessionWindow {
    Q_OBJECT
  public:
    explicit frmVouchers(core::Session& session, QWidget* parent = nullptr);

    // ---- Above the tabs ----
    ui::CommandButton btnClr{this, "btnClr", "&Clear"};
    ui::CommandButton btnOK{this, "btnOK", "&Save"};
    ui::CommandButton btnCancel{this, "btnCancel", "E&xit"};
    ui::Label lblSearch{this, "lblSearch", "Search"};
    ui::TextBox SearchV{this, "SearchV"};
    ui::TextBox SearchH{this, "SearchH"};  // the search column; never shown
    ui::Label lblSetting{this, "lblSetting", "Setting"};
    ui::Label lblError{this, "lblError"};

    ui::TabControl SSIndexTab1{this, "SSIndexTab1"};

    // "Entry"
    ui::DataGrid Grd{this, "Grd"};
    ui::DataCombo VO{this, "VO"};
    ui::DataCombo DD{this, "DD"};
    // The values the date part columns offer: days, months, and the years
    // from 2007 to next year.
    ui::DataCombo ddDay{this, "ddDay"};
    ui::DataCombo ddMonth{this, "ddMonth"};
    ui::DataCombo ddYear{this, "ddYear"};

    // "Ledger List"
    ui::DataGrid VoucherList{this, "VoucherList"};
    ui::CommandButton btnOkU{this, "btnOkU"};
    ui::CommandButton btnClru{this, "btnClru"};
    ui::CommandButton btnCancelU{this, "btnCancelU"};
    ui::CommandButton Command1{this, "Command1", "Command1"};

    // "Delete Records History"
    ui::DataGrid VoucherDelList{this, "VoucherDelList"};

    // "Report List": the reports' selection controls and buttons
    ui::Label lblFDate{this, "lblFDate", "From :"};
    ui::DateBox FDate{this, "FDate"};
    ui::Label lblTDate{this, "lblTDate", "To:"};
    ui::DateBox TDate{this, "TDate"};
    ui::CheckBox WithDate{this, "WithDate", "  With Date"};
    ui::Label lblOption{this, "lblOption", "Options"};
    ui::DataCombo dbOption{this, "dbOption"};
    ui::Label lblArea{this, "lblArea", "Account"};
    ui::DataCombo dbArea{this, "dbArea"};
    ui::CheckBox AllArea{this, "AllArea", "All"};
    ui::Label lblParty{this, "lblParty", "Party Accounts :"};
    ui::DataCombo dbParty{this, "dbParty"};
    ui::CheckBox AllAccount{this, "AllAccount", "All"};
    ui::Label lblSummaryNote{this, "lblSummaryNote"};
    // The page's access keys are its own: Alt+S and Alt+C are the Save and
    // Clear above the pages.
    ui::CommandButton cmdSummary{this, "cmdSummary", "S&ummry"};
    ui::CommandButton PrintR{this, "PrintR", "&Print"};
    ui::CommandButton Profit{this, "Profit", "Profit"};
    ui::CommandButton Command2{this, "Command2", "&Print"};  // never shown
    // ... and the column caption editor and Close
    ui::Label lblColNameCaption{this, "lblColNameCaption", "Column"};
    ui::Label lblColName{this, "lblColName"};
    ui::Label lblcolNo{this, "lblcolNo"};
    ui::TextBox ColCap{this, "ColCap"};
    ui::CommandButton cmdClose{this, "cmdClose", "Cl&ose"};

    // ---- Window ----
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int& cancel) override;
    void ResetForm();
    void LoadGridLayout();

    void btnOK_Click();
    void btnClr_Click();
    void btnCancel_Click();
    void cmdClose_Click();
    void Command1_Click();
    void lblSetting_Click();

    // ---- The grid ----
    void Grd_InitColumns();
    void Grd_CellChosen();
    void Grd_KeyStroke(int& keyCode, int shift);
    // Ctrl+Delete: the current row goes from the grid when it is no saved
    // voucher; a saved one stays (it leaves the balances only by its bill
    // number), and the operator is told.
    void RemoveCurrentRow();
    void Grd_CellEdited(int col);
    void Grd_DblClick();
    void VO_InitColumns();
    void VO_RowChosen();
    void DD_RowChosen();
    // A value chosen from a date part's list: the date is built from its parts.
    void DatePart_RowChosen();
    void ColCap_DblClick();
    void SearchV_DblClick();
    void SearchV_KeyPress(int& keyAscii);

    // ---- The reports ----
    void AllArea_Change();
    void dbArea_RowChosen();
    void dbArea_TextChanged();
    void dbParty_RowChosen();
    void cmdSummary_Click();
    void Command2_Click();
    void PrintR_Click();
    void Profit_Click();
    // The page's selection as the reports take it.
    rules::accounts::ReportSelection Selection() const;
    // The party list beside the area box read with a query.
    void ReadPartyAccounts(const std::string& sql);
    // The report page's reset: today's dates, the lists read again.
    void ResetReportPage();

    // The party list read again (opening, F3).
    void ReadPartyList();
    // The two voucher lists read again (opening, reset).
    void ReadVoucherLists();

    // The grid's rows as the save takes them: each row with anything typed
    // in it, with its place in the grid; a blank row is no voucher.
    rules::accounts::VoucherSave VouchersOnGrid() const;
    // The numbers of the stored vouchers the grid's rows came from.
    const std::set<long long>& OwnVouchers() const { return own_; }
    // Whether rows were typed or changed since the grid was last loaded,
    // saved or cleared.
    bool GridChanged() const;

  private:
    void BuildGridColumns();
    void BuildLayout();
    void GoToColumn(int col);
    // Enter in DrCode or CrCode: the customer of the code fills the name and
    // balance of that side.
    void CodeLookup(const char* codeColumn, const char* nameColumn, const char* balanceColumn,
                    const char* nextColumn);
    void MarkGridClean();
    void WritePartyListLayout();
    // The trial summary in either form: the balances rewritten, then the
    // sheet made (both off the window's thread where they can be).
    void RunTrialSummary(rules::accounts::SummaryForm form);
    // A summary's sheet, its rows made by `fill` (ShowReport.h's FillRows);
    // `written`: the fill rewrites the balances first (ReportRun's
    // fillRewrites) and sets it once they are committed.
    void ShowSummary(const char* what, const rules::accounts::AccountReport& r, const char* design,
                     std::vector<std::pair<std::string, std::string>> texts,
                     std::function<sql::Recordset(sql::Connection&, const sql::RunWatch&)> fill,
                     std::shared_ptr<std::atomic<bool>> written = {});
    bool areaFromParty_ = false;

    // The cells of grid row `row`, joined: what tells a changed row.
    std::string RowText(int row) const;
    // Row `row` shows voucher `number` as stored (`stored` read when it was
    // loaded or saved).
    void RowShowsStored(int row, long long number, rules::records::Snapshot stored);
    // The vouchers a search found, in place of the grid's rows.
    void ShowFoundVouchers(rules::accounts::FoundVouchers found);

    std::set<long long> own_;
    // The loaded or saved vouchers' rows as the grid showed them then, and
    // the vouchers as the window read them: a save writes only the rows
    // changed since, and refuses one whose voucher another computer changed.
    std::map<long long, std::string> shownRows_;
    std::map<long long, rules::records::Snapshot> stored_;
    // The grid's rows as last loaded, saved or cleared (core::LinesSnapshot).
    std::string keptLines_;
};

}  // namespace customer_accounts
