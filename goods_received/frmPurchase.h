#pragma once
// The goods-received window: goods-received notes, opening, closing and
// short/excess stock, one window class for all four. Several windows can be
// open at once; each keeps the document type it was opened with.
#include <QGroupBox>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/SessionWindow.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "goods_received/ListFinders.h"
#include "rules/DocumentNumbers.h"
#include "rules/DocumentTypes.h"
#include "rules/GrnOpen.h"
#include "rules/GrnOrderLines.h"
#include "rules/GrnSave.h"

namespace goods_received {

// The document types of Purchase / PurchaseDetail the window writes.
using rules::documents::note::kGoodsReceived;
using rules::documents::note::kShortExcess;
inline constexpr int kOpeningStock = rules::documents::note::kOpening;
inline constexpr int kClosingStock = rules::documents::note::kClosing;

// The heading and caption of a window of that type.
std::string HeadingOf(int documentType);

// The setting naming the market supplier whose orders the list of orders
// still to be received leaves out (its name as the Supplier table holds it);
// none by default.
inline constexpr const char* kMarketSupplierSetting = "GoodsReceived/MarketSupplierName";

// The entry grid's columns in their order; key handling goes by these indices.
enum DetailColumn {
    colBarCode = 0,
    colDescription,
    colP,
    colQty,
    colFreeQty,
    colAcceptQty,
    colRejectQty,
    colwQty,
    colFQty,
    colCost,
    colSale,
    colTotal,
    colDiscount,
    colGTotal,
    colItemCode,
    colExpirey,
    coldNetProfit,
    colDepartment,
    colRow,
    kDetailColumnCount
};

class frmPurchase : public core::SessionWindow {
    Q_OBJECT
  public:
    explicit frmPurchase(core::Session& session, QWidget* parent = nullptr);

    // ---- The document as the window holds it (read by the save, print,
    // checks and finders) ----
    int DocumentType() const { return type_; }
    // The supplier the note belongs to: the SupplierID column of SupplierID.
    long long NoteSupplierId() const;
    // The number the note would be saved under (GrnNo's text, trimmed).
    std::string NoteNumber() const;
    // The order the note was made from (0 when none was loaded).
    long long LoadedOrderNo() const { return loadedOrder_; }
    // The note this window opened or saved itself, by number (of this
    // window's type); a save may replace only that one, and only as `Hold`
    // allows (ChangeRefusalOf). None after New and after an order is loaded.
    const std::optional<std::string>& OwnNote() const { return own_.Number(); }
    bool OwnsNote(std::string_view number) const;
    // `stored` is the saved note as the window read it (none for a note taken
    // back).
    void SetOwnNote(
        std::string number,
        rules::goods_received::NoteHold hold = rules::goods_received::NoteHold::SavedHere,
        rules::records::Snapshot stored = {}) {
        own_.Claim(std::move(number), std::move(stored));
        hold_ = hold;
    }
    rules::goods_received::NoteHold Hold() const { return hold_; }
    // The grid rows that carry a barcode, as the save reads them.
    int LineCount() const;

    // ---- Data controls ----
    ui::Adodc adoSupplier{this, "adoSupplier"};
    ui::Adodc AdoSuppliers{this, "AdoSuppliers"};
    ui::Adodc adoPoNo{this, "adoPoNo"};
    ui::Adodc adoGrn{this, "adoGrn"};
    ui::Adodc adoGrnList{this, "adoGrnList"};
    ui::Adodc adoPurchase{this, "adoPurchase"};
    ui::Adodc AdoDGrn{this, "AdoDGrn"};

    // ---- Top panel ----
    ui::Label lblHead1{this, "lblHead1"};
    ui::Label lblHead2{this, "lblHead2"};
    ui::Label lblUser{this, "lblUser"};
    ui::Label lblBillReport{this, "lblBillReport"};
    ui::CommandButton BtnNew{this, "BtnNew"};
    ui::CommandButton btnSave{this, "btnSave"};
    ui::CommandButton BtnPrint{this, "BtnPrint"};
    ui::CheckBox chkBar{this, "chkBar"};
    ui::CommandButton btnClose{this, "btnClose"};
    ui::CommandButton btnEdit{this, "btnEdit"};
    ui::CommandButton btnDelete{this, "btnDelete"};
    ui::CommandButton btnReStockP{this, "btnReStockP"};

    // ---- Header: "Purchase  Information" ----
    QGroupBox PurchaseInformation{this};
    ui::Label lblPoNo{this, "lblPoNo"};
    ui::BoundCombo PoNo{this, "PoNo"};
    ui::CommandButton PoRefresh{this, "PoRefresh"};
    ui::CommandButton btnUnPostPo{this, "btnUnPostPo"};
    ui::Label lblGrnDate{this, "lblGrnDate"};
    ui::DateBox GrnDate{this, "GrnDate"};
    ui::Label lblPoDate{this, "lblPoDate"};
    ui::DateBox PoDate{this, "PoDate"};
    ui::Label lblGrnNo{this, "lblGrnNo"};
    ui::BoundCombo GrnNo{this, "GrnNo"};
    ui::Label lblSupplier{this, "lblSupplier"};
    ui::BoundCombo Supplier{this, "Supplier"};
    ui::BoundCombo SupplierID{this, "SupplierID"};
    ui::Label lblG{this, "lblG"};
    ui::TextBox G{this, "G"};
    ui::Label lblBillPages{this, "lblBillPages"};
    ui::TextBox BillPages{this, "BillPages"};
    ui::Label lblBillno{this, "lblBillno"};
    ui::TextBox Billno{this, "Billno"};
    ui::Label lblFileNo{this, "lblFileNo"};
    ui::TextBox FileNo{this, "FileNo"};
    ui::Label lblDup{this, "lblDup"};
    ui::CheckBox chkPrice{this, "chkPrice"};
    ui::CheckBox chkName{this, "chkName"};

    // Order terms the window keeps and writes back but never shows.
    QGroupBox HiddenTerms{this};
    ui::TextBox Delivery{this, "Delivery"};
    ui::TextBox DeliveryMode{this, "DeliveryMode"};
    ui::TextBox BranchName{this, "BranchName"};
    ui::TextBox Status{this, "Status"};
    ui::TextBox TermName{this, "TermName"};
    ui::TextBox PayMode{this, "PayMode"};
    ui::TextBox PayDays{this, "PayDays"};

    // ---- Tabs ----
    ui::TabControl PurchaseTab{this, "PurchaseTab"};

    // "&Grns Detail"
    ui::DataGrid GrdDetails{this, "GrdDetails"};
    ui::DateBox ddDate{this, "ddDate"};

    // "Grn&List"
    ui::BoundGrid GrnGrid{this, "GrnGrid"};
    // "Pr&ice"
    ui::DataGrid PriceGrid{this, "PriceGrid"};
    // "D&uplicate"
    ui::DataGrid DuplicateGrid{this, "DuplicateGrid"};
    // "MonthPrice"
    ui::DataGrid MonthPrice{this, "MonthPrice"};
    ui::CheckBox chkEql{this, "chkEql"};
    // "All Duplicate": the disabled frame of values no control shows.
    QGroupBox HiddenValues{this};
    ui::TextBox Gst{this, "Gst"};
    ui::TextBox GstR{this, "GstR"};
    ui::TextBox GrossTotal{this, "GrossTotal"};
    ui::TextBox Less{this, "Less"};
    ui::TextBox DPLess{this, "DPLess"};
    ui::TextBox Diff1{this, "Diff1"};
    // "Margins"
    QGroupBox CheckFrame{this};
    QGroupBox SearchFrame{this};
    ui::DataCombo SearchH{this, "SearchH"};
    ui::TextBox SearchV{this, "SearchV"};
    ui::CheckBox ChkDate{this, "ChkDate"};
    ui::DataGrid MarginGrid{this, "MarginGrid"};
    ui::TextBox PHONE{this, "PHONE"};
    ui::TextBox Mobile{this, "Mobile"};
    // "Purchase LIst"
    ui::BoundGrid PurchaseList{this, "PurchaseList"};
    ui::CommandButton DoubleRows{this, "DoubleRows"};
    // "Duplicate Grns"
    ui::BoundGrid dGrns{this, "dGrns"};
    // "SupplierList"
    ui::BoundGrid SupplierLIst{this, "SupplierLIst"};

    // ---- Totals panel ----
    ui::Label lblTotalItems{this, "lblTotalItems"};
    ui::TextBox TotalItems{this, "TotalItems"};
    ui::Label lblTotalQty{this, "lblTotalQty"};
    ui::TextBox TotalQty{this, "TotalQty"};
    ui::Label lblFreeQty{this, "lblFreeQty"};
    ui::TextBox FreeQty{this, "FreeQty"};
    ui::Label lblTotal{this, "lblTotal"};
    ui::TextBox Total{this, "Total"};
    ui::Label lblDiscount{this, "lblDiscount"};
    ui::TextBox Discount{this, "Discount"};
    ui::TextBox Pdisc{this, "Pdisc"};
    ui::Label lblNetTotal{this, "lblNetTotal"};
    ui::TextBox NetTotal{this, "NetTotal"};
    ui::Label lblNetProfit{this, "lblNetProfit"};
    ui::TextBox NetProfit{this, "NetProfit"};
    ui::Label lblMargin{this, "lblMargin"};
    ui::Label lblRemarks{this, "lblRemarks"};
    ui::TextBox Remarks{this, "Remarks"};
    ui::Label lblUserID{this, "lblUserID"};
    ui::Label lblPurchase{this, "lblPurchase"};

    // The list finders and the hidden CheckFrame panel (declared after the
    // controls they use, so that they go first).
    ListFinders Finders{*this};

    // ---- Window and header ----
    void Form_Load() override;
    void Form_Activate() override;
    void BtnNew_Click();
    void btnClose_Click();
    void NextGrnNo();
    void PoNo_KeyPress(int& keyAscii);
    void PoDate_KeyPress(int& keyAscii);
    void SupplierID_KeyPress(int& keyAscii);
    void Remarks_KeyPress(int& keyAscii);
    void Total_KeyPress(int& keyAscii);
    void lblBillReport_DblClick();
    void lblPurchase_DblClick();
    void btnReStockP_Click();
    void TotalItems_DblClick();

    // ---- Receiving against an order ----
    void Supplier_RowChosen();
    void PoRefresh_Click();
    void btnUnPostPo_Click();
    void PoDate_DateChosen();
    void PoNo_RowChosen();

    // ---- Lines and totals ----
    void GrdDetails_InitColumns();
    void GrdDetails_CellChosen();
    void GrdDetails_KeyStroke(int& keyCode, int shift);
    void GrdDetails_CellEdited(int col);
    // The line's Floor Qty as the save stores it: A.Qty + Free Qty - W H Qty.
    void ShowFloorQty(int row);
    void GrdDetails_RowsChanged();
    void ddDate_DateChosen();
    void Discount_GotFocus();
    void Discount_LostFocus();
    double ComputeTotals();
    void UpdateTotal();

    // ---- Saving, opening, editing, deleting, printing ----
    void btnSave_Click();
    void BtnPrint_Click();
    void btnEdit_Click();
    void btnDelete_Click();
    void Form_Unload(int& cancel) override;
    // The entry grid's lines now match what was saved, opened or listed.
    void KeepLines();
    // The note on screen as the save reads it.
    rules::goods_received::GrnDocument NoteOnScreen() const;
    // True when no note taken back by Edit is left unsaved, or the operator
    // agrees to leave it so.
    bool MayLeaveEditedNote();
    const std::optional<std::string>& EditedNote() const { return editedNote_; }

    // ---- Opening a saved note, the check and the audit lists ----
    ui::CommandButton btnErrors1{this, "btnErrors1"};
    ui::CommandButton btnErrors2{this, "btnErrors2"};
    ui::CommandButton btnErrors3{this, "btnErrors3"};
    void GrnNo_RowChosen();
    void CheckPoTesting();
    void ShowMonthPriceLines();
    void ShowDuplicateGrnLines();
    void PurchaseTab_TabChosen();
    void DoubleRows_Click();
    void btnErrors1_Click();
    void btnErrors2_Click();
    void btnErrors3_Click();
    void MonthPrice_DblClick();
    void PriceGrid_DblClick();

    // The market supplier that the list of orders still to be received
    // leaves out (an installation setting).
    std::string MarketSupplierName() const;
    // The goods-received note that already receives the order ("" when
    // none): a live one, or one taken back by Edit and not saved again.
    std::string NoteNamingOrder(long long orderNo);
    // Asks whether an order that note `note` already receives is received
    // again (default No).
    bool AgreesToReceiveAgain(long long orderNo, const std::string& note);

  private:
    void WireNoteActions();
    void ShowErrorNotes(int which);
    // The boxes and grid show an opened note (or one taken back).
    void ShowNote(const rules::goods_received::OpenedNote& note);
    // The saved note `number` as this window read it, for Save, Edit and
    // Delete: none for a note it did not open or save, or took back itself.
    rules::records::Snapshot StoredNoteShown(std::string_view number) const;
    // The note this window took back by Edit and has not saved again.
    std::optional<std::string> editedNote_;
    void BuildGridColumns();
    void BuildLayout();
    // The lists of the orders and of the notes; offThread: read off the
    // window's thread, their boxes waiting disabled until whole.
    void RefreshOrderList(bool offThread = false);
    void RefreshNoteList(bool offThread = false);
    void ListOrders(std::string sqlText, bool reopenBoxes);
    void GoToCell(int row, int col, bool select = true);
    void ShowExpiryCalendar();
    void OpenSharedWindow(const std::string& name, const std::string& what);
    // What the messages call this window's document ("note", "opening stock
    // document", ...).
    std::string Word(bool startsSentence = false) const {
        return rules::goods_received::NoteWord(type_, startsSentence);
    }

    int type_ = 0;
    long long loadedOrder_ = 0;
    // The order list's row of the loaded order, column by column.
    std::vector<std::pair<std::string, std::string>> loadedOrderRow_;
    rules::documents::OwnDocument own_;
    rules::goods_received::NoteHold hold_ = rules::goods_received::NoteHold::None;
    void ReleaseOwnNote() {
        own_.Release();
        hold_ = rules::goods_received::NoteHold::None;
    }
    std::string keptLines_;   // LinesSnapshot of the last save, opening or list
    std::string keptHeader_;  // HeaderSnapshot at the same moments
    std::string HeaderSnapshot() const;
    // Whether the lines or the header boxes were changed since the note was
    // last saved, opened or listed here.
    bool HoldsTypedChanges() const;
};

}  // namespace goods_received
