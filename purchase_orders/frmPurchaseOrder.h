#pragma once
// The purchase-order window: header, entry grid with the item lookup, the
// line arithmetic and the totals. Several windows can be open at once; each
// keeps its own document type, taken from OrderFormMode when it loads.
#include <QFrame>
#include <optional>
#include <string>

#include "core/ItemChangeGrid.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "purchase_orders/OrderOpen.h"
#include "rules/DocumentNumbers.h"
#include "rules/DocumentTypes.h"
#include "rules/OrderAnalysis.h"
#include "rules/OrderSave.h"
#include "windows/DocumentEntryWindow.h"

namespace purchase_orders {

// The document types of PoMaster / PODetail.
using rules::documents::order::kDamageOnFloor;
using rules::documents::order::kPreviousVersion;
using rules::documents::order::kPurchaseOrder;
using rules::documents::order::kSaleToFloor;

// The setting naming the supplier whose printed items the supplier box's
// double-click loads (by its name as the Supplier table holds it).
inline constexpr const char* kFixedSupplierSetting = "Orders/FixedSupplier";

class frmPurchaseOrder : public core::DocumentEntryWindow {
    Q_OBJECT
  public:
    explicit frmPurchaseOrder(core::Session& session, QWidget* parent = nullptr);

    int DocumentType() const { return docType_; }

    // ---- Data controls ----
    ui::Adodc adoItem{this, "adoItem"};
    ui::Adodc adoSupplier{this, "adoSupplier"};
    ui::Adodc adoPoNo{this, "adoPoNo"};
    ui::Adodc adosupplieritem{this, "adosupplieritem"};
    ui::Adodc adobar3{this, "adobar3"};
    ui::Adodc adoArt{this, "adoArt"};
    ui::Adodc adoColor{this, "adoColor"};
    ui::Adodc adoDepart{this, "adoDepart"};
    ui::Adodc adoItems{this, "adoItems"};

    // ---- Button frame ----
    ui::CommandButton BtnDelete{this, "BtnDelete"};
    ui::CommandButton btnClose{this, "btnClose"};
    ui::CommandButton BtnNew{this, "BtnNew"};
    ui::CommandButton BtnPrint{this, "BtnPrint"};
    ui::CheckBox chkRow{this, "chkRow"};
    ui::CommandButton btnSave{this, "btnSave"};

    // ---- Header ----
    ui::BoundCombo SupplierID{this, "SupplierID"};
    ui::Label lblPo{this, "lblPo"};
    ui::BoundCombo PoNo{this, "PoNo"};
    ui::DateBox PoDate{this, "PoDate"};
    ui::CheckBox SupItems{this, "SupItems"};
    ui::CommandButton PoRefresh{this, "PoRefresh"};
    ui::CommandButton btnUnPost{this, "btnUnPost"};
    ui::CommandButton btnNotZero{this, "btnNotZero"};
    ui::CommandButton UpPostedItems{this, "UpPostedItems"};
    ui::CommandButton btnPartyPurchase{this, "btnPartyPurchase"};
    ui::Label lblSaleReport{this, "lblSaleReport"};

    // ---- Tabs ----
    ui::TabControl PurchaseTab{this, "PurchaseTab"};

    // "P&urchase Tab"
    ui::DataGrid GrdDetails{this, "GrdDetails"};
    ui::DateBox ddDate{this, "ddDate"};
    ui::DataGrid NetGrid{this, "NetGrid"};
    ui::TextBox txtError{this, "txtError"};
    ui::CommandButton cmdCheck{this, "cmdCheck"};
    ui::CheckBox chkRowwise{this, "chkRowwise"};
    ui::CheckBox chkAuto{this, "chkAuto"};
    ui::TextBox Remarks{this, "Remarks"};
    ui::DataCombo dbChange{this, "dbChange"};
    ui::Label lblUser{this, "lblUser"};
    ui::DataCombo SearchH{this, "SearchH"};
    ui::TextBox SearchV{this, "SearchV"};
    ui::CheckBox chkOldCost{this, "chkOldCost"};
    ui::CommandButton btnPriceSs{this, "btnPriceSs"};
    ui::CommandButton btnBarCoe{this, "btnBarCoe"};
    ui::CheckBox chkAll{this, "chkAll"};
    ui::CheckBox ChkP{this, "ChkP"};
    ui::CheckBox ChkPu{this, "ChkPu"};
    ui::CheckBox Ch5{this, "Ch5"};
    // Order terms the window keeps and writes back but never shows.
    ui::DataCombo TermName{this, "TermName"};
    ui::DataCombo PayMode{this, "PayMode"};
    ui::DataCombo Status{this, "Status"};
    ui::DataCombo BranchName{this, "BranchName"};
    ui::TextBox PayDays{this, "PayDays"};
    ui::TextBox G{this, "G"};
    ui::TextBox Billno{this, "Billno"};
    ui::TextBox GrnDate{this, "GrnDate"};
    ui::TextBox Discount{this, "Discount"};

    // "Duplicate"
    ui::DataGrid DuplicateGrid{this, "DuplicateGrid"};
    ui::DataGrid UanDuplicate{this, "UanDuplicate"};

    // "Supplier&Items"
    ui::TextBox Description{this, "Description"};
    ui::BoundGrid SupplierGrid{this, "SupplierGrid"};
    ui::DataGrid RateGrid{this, "RateGrid"};

    // "Price"
    ui::DataGrid PriceGrid{this, "PriceGrid"};
    ui::BoundCombo dditem{this, "dditem"};

    // "Edit Rows"
    ui::DataGrid Grid{this, "Grid"};
    ui::CommandButton GridTotal{this, "GridTotal"};
    ui::TextBox Barcode2{this, "Barcode2"};
    ui::CommandButton btnArt{this, "btnArt"};
    ui::BoundGrid BarCode3{this, "BarCode3"};
    ui::BoundGrid ArtGrid{this, "ArtGrid"};
    ui::BoundGrid ColorGrid{this, "ColorGrid"};
    ui::BoundCombo ddColor{this, "ddColor"};
    ui::TextBox BarNo{this, "BarNo"};
    ui::TextBox txtBarCode{this, "txtBarCode"};
    ui::TextBox Items{this, "Items"};
    ui::MemoBox qText{this, "qText"};
    ui::CheckBox NewCodes{this, "NewCodes"};

    // "Sale Stock"
    ui::DataCombo dbStock{this, "dbStock"};
    ui::DataCombo dbPurchaseHistory{this, "dbPurchaseHistory"};
    ui::DataCombo dbSaleReport{this, "dbSaleReport"};
    ui::BoundGrid DepartGrid{this, "DepartGrid"};
    ui::TextBox TotalItems{this, "TotalItems"};
    ui::TextBox TotalQty{this, "TotalQty"};
    ui::TextBox FreeQty{this, "FreeQty"};
    ui::TextBox Total{this, "Total"};
    ui::MemoBox txtZebra{this, "txtZebra"};
    ui::CommandButton cmdPriceDup{this, "cmdPriceDup"};
    ui::TextBox txtuser{this, "txtuser"};
    ui::DateBox FDate{this, "FDate"};
    ui::DateBox TDate{this, "TDate"};
    ui::CheckBox chkDate{this, "chkDate"};
    QFrame HideFrameItems{this};
    ui::DataCombo DepartmentId{this, "DepartmentId"};
    ui::CommandButton Command3{this, "Command3"};
    ui::TextBox DepartmentList{this, "DepartmentList"};
    ui::CommandButton Command4{this, "Command4"};
    ui::DateBox SPDate{this, "SPDate"};
    ui::CommandButton BtnSale{this, "BtnSale"};
    ui::CommandButton btnSummary{this, "btnSummary"};
    ui::CheckBox chkSale{this, "chkSale"};
    ui::Adodc AdoS{this, "AdoS"};
    ui::Adodc AdoP{this, "AdoP"};
    ui::BoundGrid Sales{this, "Sales"};
    ui::BoundGrid Purchase{this, "Purchase"};
    ui::Label lblMbSerial{this, "lblMbSerial"};
    // The buttons of the selectors' operations, on the frame that is never
    // shown: the selectors are how the operator starts them.
    ui::CommandButton PoStockList{this, "PoStockList"};
    ui::CommandButton btnPartyStock{this, "btnPartyStock"};
    ui::CommandButton btnDepartmentWise{this, "btnDepartmentWise"};
    ui::CommandButton btnMinusStock{this, "btnMinusStock"};
    ui::CommandButton btnPoItemsReport{this, "btnPoItemsReport"};
    ui::CommandButton btnPartyPurchaseHistory{this, "btnPartyPurchaseHistory"};
    ui::CommandButton DeptHistory{this, "DeptHistory"};
    ui::CommandButton SummarySale{this, "SummarySale"};
    ui::CommandButton btnMinusProfit{this, "btnMinusProfit"};
    ui::CommandButton btnDepartmentProfit{this, "btnDepartmentProfit"};

    // "Change Items"
    ui::TextBox cFbarcode{this, "cFbarcode"};
    ui::TextBox cTBarcode{this, "cTBarcode"};
    ui::CommandButton btnChangeBarcode{this, "btnChangeBarcode"};
    ui::CommandButton btnCost{this, "btnCost"};
    core::ItemChangeGrid ItemGrid{this, "ItemGrid"};

    ui::CommandButton BarSize{this, "BarSize"};
    ui::Timer Timer1{this, "Timer1", 500};
    ui::Timer Timer2{this, "Timer2", 500};

    // ---- Handlers ----
    void Form_Load() override;
    void Form_Activate() override;
    void BtnNew_Click();
    void btnClose_Click();
    void SupplierID_RowChosen();
    void SupplierID_KeyStroke(int& keyCode, int shift);
    void SupplierID_KeyPress(int& keyAscii);
    void SupplierID_DblClick();
    void PoDate_KeyPress(int& keyAscii);
    void SupplierGrid_CellChosen();

    void GrdDetails_DblClick();
    void Description_KeyStroke(int& keyCode, int shift);

    double ComputeTotals();
    void UpdateTotal();
    void NetGrid_CellChosen();
    void NetGrid_DblClick();
    void GridTotal_Click();

    // Saving, deleting and checking the order (OrderSave.cpp, OrderChecks.cpp).
    void btnSave_Click();
    void BtnDelete_Click();
    void cmdCheck_Click();
    // The party-bill comparison and the below-cost list (OrderAnalysis.cpp).
    void btnPartyPurchase_Click();
    void cmdPriceDup_Click();

    // The item tools (OrderItemTools.cpp).
    void BarNo_DblClick();
    void btnChangeBarcode_Click();
    void Items_KeyStroke(int& keyCode, int shift);
    void qText_KeyStroke(int& keyCode, int shift);
    void NewCodes_Click();
    void btnCost_Click();
    void Command3_Click();
    void RateGrid_DblClick();
    // Where "Cost Wise" writes the layout of the "Change Items" grid.
    std::string GridLayoutFile;
    // Label runs and the article grid's colour list (OrderLabels.cpp).
    void btnPriceSs_Click();
    void btnBarCoe_Click();
    void btnArt_Click();
    void LoadLabelSettings();
    // The settings grid re-read, as a label run leaves the table.
    void ShowLabelSettings();
    void ArtGrid_InitColumns();
    void ddColor_RowChosen();

    // The order lists of the number box and opening a saved order
    // (OrderOpen.cpp); printing it (OrderPrint.cpp).
    void PoRefresh_Click();
    void btnUnPost_Click();
    void btnNotZero_Click();
    void UpPostedItems_Click();
    void PoDate_DateChosen();
    void SearchV_KeyStroke(int& keyCode, int shift);
    void PoNo_RowChosen();
    void PoNo_KeyStroke(int& keyCode, int shift);
    void BtnPrint_Click();

    // The "Sale Stock" page (OrderSaleStock.cpp): the selectors' dispatch,
    // the day-closing window, the order's items of one day, the sale and
    // profit reports, the stock lists and the purchase histories.
    void dbStock_RowChosen();
    void dbPurchaseHistory_RowChosen();
    void dbSaleReport_RowChosen();
    void Command4_Click();
    void lblSaleReport_DblClick();
    void BtnSale_Click();
    void PrintOrderDay();
    void btnSummary_Click();
    void ShowSaleBillsByDepartment(short code);
    void SummarySale_Click();
    void ShowBillProfitReport(short code);
    void btnMinusProfit_Click();
    void btnDepartmentProfit_Click();
    void PoStockList_Click();
    void btnPartyStock_Click();
    void btnDepartmentWise_Click();
    void btnMinusStock_Click();
    void DepartGrid_DblClick();
    void btnPoItemsReport_Click();
    void btnPartyPurchaseHistory_Click();
    void DeptHistory_Click();
    // The page's boxes as the analyses read them.
    rules::orders::SaleStockBoxes SaleStockOnWindow() const;

    // The order as the window holds it: what the save writes.
    rules::orders::OrderDocument DocumentOnWindow();
    // The number the save writes, checked inside the save's transaction: the
    // window's own document keeps its number; when another document now holds
    // it, the next free number of the supplier's series (the number box
    // shows it). The save tells the operator after its commit.
    rules::documents::SaveNumber TakeNumberForSave(sql::Connection& c);
    // What the operator is told when the save had to take another number.
    static std::string NumberMovedMessage(const std::string& proposed, const std::string& taken);

  private:
    void WireLabelRuns();
    void BuildGridColumns();
    void BuildLayout();
    void RunHeaderList(const std::string& sqlText);
    void WireItemTools();
    void WireSaleStock();
    QWidget* SaleStockPage();
    void RunStockList(int code);
    void FillGridWithStockList(sql::Recordset& items, const std::string& agreed);
    void RunPurchaseHistory(int code);
    // Shows a built report, or tells why not; false when nothing was shown.
    bool ShowAnalysis(const rules::orders::BuiltAnalysis& built);
    QWidget* EditRowsTools();
    QWidget* ChangeItemsTools();
    // The word conditions of the last F4 search of the supplier items.
    std::string searchWords_;
};

}  // namespace purchase_orders
