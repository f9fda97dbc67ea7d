#pragma once
// The floor document window: goods moved from the warehouse to the sales
// floor (document type 5) or floor stock written off as damage (type 6). The
// type is taken from OrderFormMode when the window loads and never changes.
// Several windows of both kinds can be open at once; each works on its own
// controls and type only.
#include <QFrame>
#include <QProgressBar>
#include <optional>
#include <string>

#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "rules/DocumentNumbers.h"
#include "rules/FloorSave.h"
#include "rules/KeptLines.h"
#include "windows/DocumentEntryWindow.h"

namespace floor_transfers {

class frmFloorSale : public core::DocumentEntryWindow {
    Q_OBJECT
  public:
    explicit frmFloorSale(core::Session& session, QWidget* parent = nullptr);

    int DocType() const { return docType_; }

    // ---- Data controls ----
    ui::Adodc adoItem{this, "adoItem"};
    ui::Adodc adoSupplier{this, "adoSupplier"};
    ui::Adodc adoPoNo{this, "adoPoNo"};
    ui::Adodc adoPriceList{this, "adoPriceList"};
    ui::Adodc adosupplieritem{this, "adosupplieritem"};
    ui::Adodc adobar3{this, "adobar3"};
    ui::Adodc adoItems{this, "adoItems"};

    // ---- Button frame ----
    ui::CommandButton btnDelete{this, "btnDelete"};
    ui::CommandButton btnClose{this, "btnClose"};
    ui::CommandButton BtnNew{this, "BtnNew"};
    ui::CommandButton BtnPrint{this, "BtnPrint"};
    ui::CommandButton btnSave{this, "btnSave"};
    ui::CommandButton cmdCheck{this, "cmdCheck"};

    // ---- "Purchase Order Information" ----
    QFrame InfoFrame{this};
    ui::Label lblSupplier{this, "lblSupplier"};
    ui::BoundCombo SupplierId{this, "SupplierId"};
    ui::Label lblPo{this, "lblPo"};
    ui::BoundCombo PoNo{this, "PoNo"};
    ui::CommandButton PoRefresh{this, "PoRefresh"};
    ui::Label lblDate{this, "lblDate"};
    ui::DateBox PoDate{this, "PoDate"};
    ui::CheckBox SupItems{this, "SupItems"};

    // ---- Label frame ----
    QFrame LabelFrame{this};
    ui::CommandButton btnBarCoe{this, "btnBarCoe"};
    ui::CheckBox chkAll{this, "chkAll"};
    ui::CheckBox ChkP{this, "ChkP"};
    ui::CheckBox ChkPu{this, "ChkPu"};
    ui::CheckBox Ch5{this, "Ch5"};

    // ---- Tabs ----
    ui::TabControl PurchaseTab{this, "PurchaseTab"};

    // "P&urchase Tab"
    ui::DataGrid GrdDetails{this, "GrdDetails"};
    ui::DateBox ddDate{this, "ddDate"};
    ui::BoundCombo dditem{this, "dditem"};
    ui::TextBox txtError{this, "txtError"};
    ui::Label lblRemarks{this, "lblRemarks"};
    ui::TextBox Remarks{this, "Remarks"};
    ui::Label lblLess{this, "lblLess"};
    ui::TextBox Discount{this, "Discount"};
    ui::Label lblBook{this, "lblBook"};
    ui::TextBox G{this, "G"};
    ui::Label lblSearch{this, "lblSearch"};
    ui::DataCombo SearchH{this, "SearchH"};
    ui::TextBox SearchV{this, "SearchV"};
    ui::Label lblChange{this, "lblChange"};
    ui::DataCombo dbChange{this, "dbChange"};
    ui::Label lblPriceList{this, "lblPriceList"};
    ui::BoundCombo PriceList{this, "PriceList"};
    ui::CheckBox chkAllPo{this, "chkAllPo"};
    ui::Label lblUser{this, "lblUser"};
    // Header values the window keeps and writes back but never shows.
    ui::TextBox TermName{this, "TermName"};
    ui::TextBox PayMode{this, "PayMode"};
    ui::TextBox PayDays{this, "PayDays"};
    ui::TextBox Status{this, "Status"};
    ui::TextBox BranchName{this, "BranchName"};

    // "Duplicate"
    ui::DataGrid DuplicateGrid{this, "DuplicateGrid"};
    ui::DataGrid UanDuplicate{this, "UanDuplicate"};

    // "Supplier&Items"
    ui::DataGrid RateGrid{this, "RateGrid"};
    ui::BoundGrid SupplierGrid{this, "SupplierGrid"};
    ui::TextBox Description{this, "Description"};

    // "Price"
    ui::DataGrid PriceGrid{this, "PriceGrid"};

    // "Edit Rows"
    ui::MemoBox Items{this, "Items"};
    ui::CheckBox NewCodes{this, "NewCodes"};
    ui::DataGrid Grid{this, "Grid"};
    ui::CommandButton GridTotal{this, "GridTotal"};
    ui::TextBox Barcode2{this, "Barcode2"};
    ui::TextBox BarNo{this, "BarNo"};
    ui::TextBox txtBarCode{this, "txtBarCode"};
    ui::MemoBox qText{this, "qText"};
    ui::BoundGrid BarCode3{this, "BarCode3"};

    // "Sale Stock"
    ui::CommandButton cmdPriceDup{this, "cmdPriceDup"};
    ui::TextBox txtuser{this, "txtuser"};
    ui::CommandButton Command3{this, "Command3"};
    ui::CommandButton d{this, "d"};
    ui::DataCombo DepartmentId{this, "DepartmentId"};
    ui::MemoBox txtZebra{this, "txtZebra"};
    // The stock movement table (FloorAnalysis.cpp): the item set, the
    // period, the options, the progress, the two runs and the table shown.
    ui::DataCombo dbStock{this, "dbStock"};
    ui::DateBox FDate{this, "FDate"};
    ui::DateBox TDate{this, "TDate"};
    ui::CheckBox ChkStock{this, "ChkStock"};
    ui::CheckBox ChkAmount{this, "ChkAmount"};
    ui::CheckBox chkDate{this, "chkDate"};
    QProgressBar Bar{this};
    ui::CommandButton cmdStockBuild{this, "cmdStockBuild"};
    ui::CommandButton cmdStockRefresh{this, "cmdStockRefresh"};
    ui::DataGrid StockGrid{this, "StockGrid"};
    // Totals nothing shows.
    ui::TextBox Total{this, "Total"};
    ui::TextBox GrandTotal{this, "GrandTotal"};
    ui::TextBox TotalQty{this, "TotalQty"};
    ui::TextBox TotalItems{this, "TotalItems"};
    ui::TextBox FreeQty{this, "FreeQty"};
    ui::DataGrid NetGrid{this, "NetGrid"};

    // "Change Items"
    ui::BoundGrid ItemGrid{this, "ItemGrid"};
    ui::CommandButton btnCost{this, "btnCost"};

    ui::Timer Timer1{this, "Timer1", 500};
    ui::Timer Timer2{this, "Timer2", 500};

    // ---- Window ----
    void Form_Load() override;
    void Form_Activate() override;
    void BtnNew_Click();
    void btnClose_Click();
    void SupplierId_RowChosen();
    void SupplierId_KeyPress(int& keyAscii);
    void PoDate_KeyPress(int& keyAscii);
    void Remarks_KeyPress(int& keyAscii);

    // ---- Entry grid ----
    void GrdDetails_LostFocus();
    void BarNo_DblClick();
    void Discount_Touched();
    void ComputeTotals();
    void UpdateTotal();

    // ---- Save and check (FloorSave.cpp) ----
    void btnSave_Click();
    void cmdCheck_Click();
    // The below-cost list and the stock movement table (FloorAnalysis.cpp).
    void cmdPriceDup_Click();
    void BuildStockMovementTable();
    void RefreshStockMovementPeriod();
    void cmdStockBuild_Click() { BuildStockMovementTable(); }
    void cmdStockRefresh_Click() { RefreshStockMovementPeriod(); }
    // dbStock's item sets, as New fills them.
    void FillStockSets();
    // The barcode labels of the lines (FloorLabels.cpp).
    void btnBarCoe_Click();
    // The save's document, read from the window's header and lines.
    rules::floor::FloorDocument DocumentOnWindow();

    // ---- Opening saved documents, copying an order (FloorOpen.cpp) ----
    void PoDate_DateChosen();
    void SearchV_KeyStroke(int& keyCode, int shift);
    void PoNo_RowChosen();
    void PoNo_KeyPress(int& keyAscii);
    void PoNo_KeyStroke(int& keyCode, int shift);
    void PriceList_RowChosen();

    // ---- Delete and print (FloorOpen.cpp) ----
    void btnDelete_Click();
    void BtnPrint_Click();

    // ---- Item tools (FloorItemTools.cpp) ----
    void d_Click();
    void qText_KeyStroke(int& keyCode, int shift);
    void Items_KeyStroke(int& keyCode, int shift);
    void NewCodes_Click();
    void Description_KeyStroke(int& keyCode, int shift);
    void RateGrid_KeyStroke(int& keyCode, int shift);
    void RateGrid_DblClick();
    void SupplierGrid_CellChosen();
    void btnCost_Click();
    void PoRefresh_Click();
    void GridTotal_Click();
    void Command3_Click();
    // Where "Cost Wise" writes the layout of the "Change Items" grid.
    std::string GridLayoutFile;
    // The description-word conditions of the last supplier-item search, and
    // its price range.
    std::string WordFilter;
    std::string RangeFilter;

  private:
    void WireOpening();
    void WireStockMovement();
    QWidget* StockMovementTools();
    void ShowStockMovement();
    void WireItemTools();
    void BuildGridColumns();
    void BuildLayout();
};

}  // namespace floor_transfers
