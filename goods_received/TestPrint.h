#pragma once
// The checking window: the saved stock documents of one type listed on the
// left (all of them, or those with a line that costs more than it sells for),
// the picked one's printed note on the right, in a viewer of the window's own
// with a text search (F4 in the search box).
#include <QDate>
#include <string>

#include "core/SessionWindow.h"
#include "core/report/ReportViewer.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"

namespace goods_received {

// The lists of CheckingReport, by their ID.
enum CheckingList {
    kCheckingExit = 0,
    kCheckingShowAll = 1,
    kCheckingErrors = 2,
    kCheckingPartyWise = 3
};

// The document list query of a list ID (1, 2 or 3) for a document type and a
// range clause (empty, or from CheckingRange).
std::string CheckingListQuery(int id, int checkingType, const std::string& range);
// The range clause of the list, both days included.
std::string CheckingRange(const QDate& from, const QDate& to);
// The lines of a picked document: all in their order, or with errorsOnly only
// those that cost more than they sell for in departments without a ".".
std::string CheckingLinesQuery(int checkingType, long long grnNo, bool errorsOnly);

class TestPrint : public core::SessionWindow {
    Q_OBJECT
  public:
    explicit TestPrint(core::Session& session, QWidget* parent = nullptr);

    // The document type listed; Form_Load takes PurchaseFormMode, and the
    // goods-received window that opens this one sets its own type here.
    int CheckingType() const { return checkingType_; }
    // A new type empties the list of the old one.
    void SetCheckingType(int type);
    int ErrorsListShown() const { return errorsListShown_; }

    ui::TabControl SSIndexTab1{this, "SSIndexTab1"};
    ui::DataGrid CheckedGrid{this, "CheckedGrid"};
    ui::DataCombo CheckingReport{this, "CheckingReport"};
    ui::CheckBox chkDate{this, "chkDate"};
    ui::TextBox txtSearch{this, "txtSearch"};
    ui::Label lblFDate{this, "lblFDate", "From"};
    ui::DateBox FDate{this, "FDate"};
    ui::Label lblTDate{this, "lblTDate", "To"};
    ui::DateBox TDate{this, "TDate"};
    ui::CommandButton btnClose{this, "btnClose"};
    report::ReportViewer* CRV = nullptr;

    void Form_Load() override;
    void Form_Activate() override;
    void CheckingReport_RowChosen();
    void CheckedGrid_CellChosen();
    void CheckedGrid_KeyPress(int& keyAscii);
    void txtSearch_KeyStroke(int& keyCode, int shift);
    void CRV_ReportShown();
    void btnClose_Click();

  private:
    void BuildLayout();

    int checkingType_ = 0;
    int errorsListShown_ = 0;
};

// Shows the one checking window from a goods-received window (`caller`) and
// gives it the caller's document type; null when the program has no host.
TestPrint* ShowCheckingWindow(QWidget& caller, int documentType);

}  // namespace goods_received
