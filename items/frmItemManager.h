#pragma once

#include <QProgressBar>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ItemChangeGrid.h"
#include "core/SessionWindow.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "core/ui/StopOnlyInput.h"
#include "rules/CounterSend.h"
#include "rules/ItemRecord.h"

namespace items {

// The item catalogue window, "ITEMS INFORMATION": the editor of one item, the
// item list it loads from, the change log and goods-received lines of the item
// shown, and the counter panel. One shared instance serves the program.
class frmItemManager : public core::SessionWindow {
    Q_OBJECT
  public:
    explicit frmItemManager(core::Session& session, QWidget* parent = nullptr);

    // How the window reaches other windows by name; set by its opener. Without
    // them the editors it would open are not available.
    std::function<bool(const std::string& name)> WindowAvailable;
    std::function<QWidget*(const std::string& name)> ShowWindow;

    // ---- opening, New, reset, close ----
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void ResetForm();
    void FillRefreshModes();
    void btnNew_Click();
    void btnClose_Click() { Unload(); }
    void lblPassword_DblClick();
    void Timer1_Timer();
    void Timer2_Timer();
    void txtPercents_DblClick();

    // ---- save ----
    void btnSave_Click();

    // ---- editor fields ----
    void DepartmentId_RowChosen();
    void DepartmentId_KeyStroke(int& keyCode, int shift);
    void CategoryId_RowChosen();
    void CategoryId_KeyStroke(int& keyCode, int shift);
    void SectionId_RowChosen();
    void SectionId_KeyStroke(int& keyCode, int shift);
    void BarCode_KeyPress(int& keyAscii);
    void UAN_KeyPress(int& keyAscii);
    void UAN_KeyStroke(int& keyCode, int shift);
    void Names_KeyPress(int& keyAscii);
    void Description_KeyPress(int& keyAscii);
    void Description_KeyStroke(int& keyCode, int shift);
    void CRate_KeyPress(int& keyAscii);
    void Cost_KeyPress(int& keyAscii);
    void Cost_KeyStroke(int& keyCode, int shift);
    // The Margin box follows every typed change of the cost (a refused cost
    // corrected too): it shows the price less the cost now in the box.
    void Cost_Change();
    void Price_KeyStroke(int& keyCode, int shift);
    void MinMarkUp_GotFocus();
    void MinMarkUp_LostFocus();
    void Price_GotFocus();
    void Price_LostFocus();
    void BarCode_DblClick();
    void Description_DblClick();
    void OpeningQty_Change();
    void Cotton_Change();
    void Pices_Change();
    void btnCalculate_Click();
    // The cost whose price marked up by the margin first reaches the sale
    // price (see ItemRules.h); empty when no cost reaches it.
    std::optional<double> Percent(double salePrice, double marginPercent) const;
    // ---- counter panel (CounterSend.h, DepartmentDiscount.h) ----
    void cmdCurrentItem_Click();
    void DeptDiscunts_Click();
    void Tills_Click();
    void btnStock_Click();
    // Stop of a refresh or stock copy under way.
    void cmdStop_Click();

    // ---- item list ----
    // The list shows a query's rows: the text goes to SqlText and adoItem.
    void ShowItems(const std::string& sqlText);
    void ItemGrid_CellChosen(int lastRow, int lastCol);
    // Loads the list's current row into the editor.
    void LoadCurrentItem();
    bool EditorEnabled() const { return Frame1->isEnabled(); }

    // ---- controls ----
    QWidget* Frame1 = NewFrame(this, "Frame1");  // the editor frame
    ui::Label lblBarCode{Frame1, "lblBarCode", "Bar Code"};
    ui::TextBox BarCode{Frame1, "BarCode"};
    ui::Label lblUAN{Frame1, "lblUAN", "BarCode - U A N"};
    ui::TextBox UAN{Frame1, "UAN"};
    ui::Label lblNames{Frame1, "lblNames", "Name"};
    ui::DataCombo Names{Frame1, "Names"};
    ui::Label lblDescription{Frame1, "lblDescription", "Description"};
    ui::TextBox Description{Frame1, "Description"};
    ui::Label lblCRate{Frame1, "lblCRate", "Fix"};
    ui::TextBox CRate{Frame1, "CRate"};
    ui::Label lblPackingUnit{Frame1, "lblPackingUnit", "Pak"};
    ui::DataCombo PackingUnit{Frame1, "PackingUnit"};
    ui::Label lblDepartment{Frame1, "lblDepartment", "Department"};
    ui::DataCombo DepartmentId{Frame1, "DepartmentId"};
    ui::Label lblCategory{Frame1, "lblCategory", "Cate"};
    ui::DataCombo CategoryId{Frame1, "CategoryId"};
    ui::Label lblSection{Frame1, "lblSection", "Section"};
    ui::DataCombo SectionId{Frame1, "SectionId"};
    ui::CheckBox AllD{Frame1, "AllD", "All"};
    ui::Label lblCost{Frame1, "lblCost", "Cost"};
    ui::TextBox Cost{Frame1, "Cost"};
    ui::Label lblNetCost{Frame1, "lblNetCost", "Net Cost"};
    ui::TextBox NetCost{Frame1, "NetCost"};
    ui::Label lblMinMarkUp{Frame1, "lblMinMarkUp", "%"};
    ui::TextBox MinMarkUp{Frame1, "MinMarkUp"};
    ui::TextBox MinMarkUp2{Frame1, "MinMarkUp2"};
    ui::Label lblMarkPrice{Frame1, "lblMarkPrice", "Margin"};
    ui::TextBox MarkPrice{Frame1, "MarkPrice"};
    ui::Label lblSale{Frame1, "lblSale", "Sale"};
    ui::TextBox Price{Frame1, "Price"};
    ui::Label lblNetPrice{Frame1, "lblNetPrice", "Net Sale"};
    ui::TextBox NetPrice{Frame1, "NetPrice"};
    ui::Label lblDDiscount{Frame1, "lblDDiscount", "D.Discount"};
    ui::TextBox DDiscount{Frame1, "DDiscount"};
    ui::TextBox txtPercents{Frame1, "txtPercents"};
    ui::Label lblPercents{Frame1, "lblPercents", "%"};
    ui::TextBox txtImported{Frame1, "txtImported"};
    ui::Label lblLess{Frame1, "lblLess", "Less"};
    ui::TextBox Less{Frame1, "Less"};
    ui::Label lblGPrice{Frame1, "lblGPrice", "GPrice"};
    ui::TextBox GPrice{Frame1, "GPrice"};
    ui::Label lblIDiscount{Frame1, "lblIDiscount", "I.Disc."};
    ui::TextBox IDiscount{Frame1, "IDiscount"};
    ui::TextBox DisRange{Frame1, "DisRange"};  // hidden

    ui::Timer Timer1{this, "Timer1", 300};
    ui::Timer Timer2{this, "Timer2", 300};
    ui::Timer Timer3{this, "Timer3", 300};

    // A frame that is never shown: boxes that carry columns for the save.
    QWidget* Frame3 = NewFrame(this, "Frame3");
    ui::TextBox ItemCode{Frame3, "ItemCode"};
    ui::TextBox LongDescription{Frame3, "LongDescription"};
    ui::DateBox StockDate{Frame3, "StockDate"};
    ui::TextBox Stocked{Frame3, "Stocked"};
    ui::TextBox CurrentQty{Frame3, "CurrentQty"};
    ui::TextBox ReOrderQty{Frame3, "ReOrderQty"};
    ui::TextBox MaxQty{Frame3, "MaxQty"};
    ui::TextBox MinQty{Frame3, "MinQty"};
    ui::MemoBox BarCodes{Frame3, "BarCodes"};
    // Another frame never shown: the loaded values that are kept, the
    // carton calculator and FindCost.
    QWidget* Frame4 = NewFrame(this, "Frame4");
    ui::TextBox Closing{Frame4, "Closing"};
    ui::TextBox OpenCost{Frame4, "OpenCost"};
    ui::TextBox Cotton{Frame4, "Cotton"};
    ui::TextBox Pices{Frame4, "Pices"};
    ui::TextBox Pices2{Frame4, "Pices2"};
    ui::TextBox PQty{Frame4, "PQty"};
    ui::TextBox TotalCost{Frame4, "TotalCost"};
    ui::TextBox PieceCost{Frame4, "PieceCost"};  // the carton calculator's cost per piece
    ui::CommandButton btnCalculate{Frame4, "btnCalculate", "FindCost"};
    ui::TextBox P{Frame4, "P"};
    ui::Adodc adoItem{this, "adoItem"};

    // The button frame.
    QWidget* Frame2 = NewFrame(this, "Frame2");
    ui::CommandButton btnNew{Frame2, "btnNew", "&New"};
    ui::CommandButton btnSave{Frame2, "btnSave", "&Save"};
    ui::CommandButton btnClose{Frame2, "btnClose", "&Close"};
    ui::Label lblUser{Frame2, "lblUser"};
    ui::CheckBox DItems{Frame2, "DItems", "Deleted Items"};  // never seen

    // The counter panel.
    QWidget* FrameCounters = NewFrame(this, "FrameCounters");
    ui::CommandButton cmdCurrentItem{FrameCounters, "cmdCurrentItem", "Refresh"};
    ui::TextBox CounterList{FrameCounters, "CounterList"};
    ui::CommandButton Tills{FrameCounters, "Tills", "T"};
    ui::DataCombo dbChange{FrameCounters, "dbChange"};
    ui::CommandButton DeptDiscunts{FrameCounters, "DeptDiscunts", "D%"};
    ui::CommandButton btnStock{FrameCounters, "btnStock", "Stock"};  // hidden
    QProgressBar* Bar = new QProgressBar(this);
    ui::Label lblBar{this, "lblBar"};
    // Beside the bar while a refresh or stock copy runs.
    ui::CommandButton cmdStop{this, "cmdStop", "Stop"};

    // The tabs.
    ui::TabControl TabList{this, "TabList"};
    QWidget* pageItems = TabList.AddPage("Items");
    QWidget* pageHistory = TabList.AddPage("Item History");
    QWidget* pageSupplierItems = TabList.AddPage("Supplier Items");
    QWidget* pagePurchase = TabList.AddPage("Purchase");
    QWidget* pageNewBar = TabList.AddPage("New Bar");
    QWidget* pageChangeCost = TabList.AddPage("ChangeCost");
    QWidget* pageChangeItems = TabList.AddPage("Change Items");
    ui::BoundGrid ItemGrid{pageItems, "ItemGrid"};
    ui::BoundGrid ItemHistroy{pageHistory, "ItemHistroy"};
    ui::DataGrid PurchaseItemList{pagePurchase, "PurchaseItemList"};
    ui::Label lblTBar{pageNewBar, "lblTBar", "BarCode Qty"};
    ui::TextBox txtTBar{pageNewBar, "txtTBar"};
    ui::TextBox txtFBar{pageNewBar, "txtFBar"};  // hidden
    ui::Label lblOpeningQty{pageNewBar, "lblOpeningQty", "Opening Qty"};
    ui::TextBox OpeningQty{pageNewBar, "OpeningQty"};
    ui::Label lblPurchaseQty{pageNewBar, "lblPurchaseQty", "Purchase Qty"};
    ui::TextBox PurchaseQty{pageNewBar, "PurchaseQty"};
    ui::Label lblSaleQty{pageNewBar, "lblSaleQty", "Sale Qty"};
    ui::TextBox SaleQty{pageNewBar, "SaleQty"};
    ui::CommandButton btnRateList{pageNewBar, "btnRateList", "Rate List"};
    ui::CommandButton btnLessItems{pageNewBar, "btnLessItems", "Add Less Items In Rate List"};
    ui::TextBox cFbarcode{pageNewBar, "cFbarcode"};
    ui::TextBox cTBarcode{pageNewBar, "cTBarcode"};
    ui::CommandButton btnChangeBarcode{pageNewBar, "btnChangeBarcode", "ChangeItemsBarcode"};
    ui::TextBox cPono{pageNewBar, "cPono"};
    ui::MemoBox qText{pageNewBar, "qText"};
    ui::MemoBox BillQuery{pageChangeCost, "BillQuery"};
    ui::CommandButton btnSale{pageChangeCost, "btnSale", "Sale"};
    ui::BoundGrid SaleGrid{pageChangeCost, "SaleGrid"};
    core::ItemChangeGrid ChangeItem{pageChangeItems, "ChangeItem"};

    // Beside the tabs.
    ui::BoundGrid SupplierGrid{this, "SupplierGrid"};
    ui::DataGrid RateGrid{this, "RateGrid"};
    ui::DateBox HisDate{this, "HisDate"};
    ui::Label lblOldNew{this, "lblOldNew"};
    ui::Label lblPassword{this, "lblPassword", "."};

    ui::Adodc adoItems{this, "adoItems"};
    ui::Adodc adoHistory{this, "adoHistory"};
    ui::Adodc adoSupplier{this, "adoSupplier"};
    ui::Adodc adoSale{this, "adoSale"};

    // ---- picker (ItemPicker.cpp) ----
    void ItemGrid_DblClick();

    // ---- search (ItemSearch.cpp) ----
    // The bulk-change grid shows a query's rows.
    void ShowBulk(const std::string& sqlText);
    // A query built from what the operator typed as SQL (the memo, the
    // barcode lists): run read-only; a refusal or an error is shown and the
    // list keeps what it showed.
    bool ShowTypedItems(const std::string& sqlText);
    bool ShowTypedBulk(const std::string& sqlText);
    void RateGrid_KeyStroke(int& keyCode, int shift);
    void RateGrid_CellEdited(int col);
    void RateGrid_DblClick();
    void qText_KeyStroke(int& keyCode, int shift);
    void BarCodes_KeyStroke(int& keyCode, int shift);
    void Stocked_KeyStroke(int& keyCode, int shift);

    // ---- history and item reports (ItemHistory.cpp) ----
    void lblCost_Click();
    void lblSale_Click();
    void HisDate_DateChosen();
    void ItemHistroy_DblClick();
    void btnSale_Click();
    void BillQuery_KeyUp(int& keyCode, int shift);
    void Cost_DblClick();
    void NetCost_DblClick();
    void UAN_DblClick();
    // The items of a query as the item report; nothing when no item qualifies.
    // empty: what the operator is told when the query lists no item.
    void ShowItemReport(const std::string& sqlText, const std::string& empty);
    void DuplicateUanList();

    // ---- rate list and bulk-change grid (RateList.cpp) ----
    // Adds the editor's item to the rate list; false (with a message) when
    // the barcode box names no item.
    bool AddToRateList();
    void Price_DblClick();
    void btnRateList_Click();
    void btnLessItems_Click();
    void btnChangeBarcode_Click();
    void cPono_DblClick();
    void Less_DblClick();
    void ChangeItem_DblClick();

  private:
    // Wires the events of the search, history, picker and rate-list tools.
    void WireToolEvents();
    // The item list shows a query the operator typed: the save's refresh of
    // the list runs it read-only again.
    bool listTyped_ = false;

    static QWidget* NewFrame(QWidget* parent, const char* name);
    void BuildLayout();
    void WireEvents();
    void DesignItemGrid();
    sql::Connection& Main() const;
    // Enter in a box: the focus goes to `then` and moves on from it, as a Tab
    // queued after the handler would; failures of the moves are ignored.
    void EnterThen(QWidget& then);
    void ComposeLongDescription();
    void ResetRateGrid();
    void RunIgnoringErrors(const std::function<void()>& step);
    // The item table's repairs (blank UANs, missing prices, costs and
    // descriptions, the item with barcode 0), after the administrator's Yes.
    void RepairCatalogue();
    void UanLookUp(bool withSideGrids);
    // The editor's boxes as the item save takes them; the group boxes are
    // read against their lists.
    rules::items::ItemRecord EditorRecord();
    // What a save leaves in the editor, shown once its transaction ended.
    void ShowSaved(const rules::items::ItemSaveResult& saved);
    // Every number box the save writes reads whole and fits its column (the
    // barcode is a whole number); otherwise the operator is told which box
    // and the result is false, before anything is written.
    bool NumbersFit();
    // Why the "Fix" box cannot be kept (it takes only 0 or 1); empty when it can.
    std::string FixBoxRefusal() const;
    void RefreshList();

    // A number shown in the barcode box for a new item that no save has
    // written yet: the next save numbers the item afresh instead of
    // replacing whatever holds that number by then.
    std::optional<long long> provisional_;
    // The item the editor loaded or saved last, as it read it: the next save
    // of that item compares with it.
    rules::records::Snapshot loaded_;
    bool rereading_ = false;  // the picked item is loaded again from the list read again

    // The boxes whose columns other work rewrites (the pack, the order
    // figures), by column, as the editor loaded or saved them: a save
    // carries the stored value of each the operator left alone.
    std::vector<std::pair<std::string, std::string>> BookBoxes() const;
    std::vector<std::pair<std::string, std::string>> bookShown_;
    // Every box New fills (or empties) and the column of ITEMS it feeds:
    // reading the box's text, and showing a stored value in it.
    struct NewBox {
        const char* column;
        std::function<std::string()> text;
        std::function<void(const sql::Value&)> show;
    };
    std::vector<NewBox> NewBoxes();
    // The texts of those boxes as New left them; empty once an item is
    // loaded.
    std::vector<std::string> newDefaults_;
    // A barcode typed over the editor (not the item it loaded) that names a
    // stored item: the operator is asked (default No), naming the item,
    // before the save replaces it; Yes shows the stored values in the boxes
    // the operator left as New set them. False: nothing is to be saved.
    bool MayReplaceTyped(rules::items::ItemRecord& r);

    // The editor's boxes as the last New, loaded item or save left them:
    // closing asks before typed changes are lost.
    std::string EditorSnapshot() const;
    void KeepEditor() { keptEditor_ = EditorSnapshot(); }
    std::string keptEditor_;

    // A refresh or stock copy: its bar and label, and Stop shown and taken
    // while every other click and key waits for the run's end (a second run
    // or a save must not start inside it).
    rules::items::SendProgress BeginSend();
    void EndSend();
    struct SendEnds {
        frmItemManager& w;
        ~SendEnds() { w.EndSend(); }
    };
    std::unique_ptr<ui::StopOnlyInput> heldInput_;
    bool stopAsked_ = false;
};

}  // namespace items
