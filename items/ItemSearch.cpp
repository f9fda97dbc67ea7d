// The item window's search keys beyond the description, cost, price and UAN
// boxes: the range grid, the query memo and the hidden barcode boxes, and
// the bulk-change grid's share of the searches.

#include "items/ItemSearch.h"

#include <QEvent>
#include <QKeyEvent>
#include <exception>
#include <functional>
#include <string>

#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Trim.h"
#include "core/ui/Keys.h"
#include "core/ui/Program.h"
#include "items/frmItemManager.h"
#include "windows/EditorCommon.h"

namespace items {

void frmItemManager::ShowBulk(const std::string& sqlText) {
    adoItems.SetRecordSource(sqlText);
    adoItems.Refresh();
    // The list is filled from other pages (Rate List, Ctrl+Enter in Price):
    // it comes forward.
    BringPageForward(ChangeItem);
}

namespace {

// Runs a typed query on a data control read-only. A refusal or an error is
// shown; the control goes back to its previous query so that nothing runs
// the refused text again.
// The function keys of a memo box, as key codes (F1 112 ... F12 123): the
// memo boxes have no key events of their own.
class FunctionKeys : public QObject {
  public:
    FunctionKeys(QObject* box, QEvent::Type type, std::function<void(int&)> handler)
        : QObject(box), type_(type), handler_(std::move(handler)) {
        box->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != type_) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() < Qt::Key_F1 || k->key() > Qt::Key_F12) return false;
        int code = ui::kKeyF1 + (k->key() - Qt::Key_F1);
        ui::RunHandler(qobject_cast<QWidget*>(parent()), [&] { handler_(code); });
        return code == 0;
    }

  private:
    QEvent::Type type_;
    std::function<void(int&)> handler_;
};

bool RunTyped(ui::Adodc& control, const std::string& sqlText, ui::Window& window) {
    const std::string before = control.RecordSource();
    control.SetRecordSource(sqlText);
    try {
        control.RefreshReadOnly();
        return true;
    } catch (const std::exception& e) {
        control.SetRecordSource(before);
        window.Prompt().Message(e.what());
        return false;
    }
}

}  // namespace

bool frmItemManager::ShowTypedItems(const std::string& sqlText) {
    const std::string before = Session().SqlText;
    Session().SqlText = sqlText;
    if (!RunTyped(adoItem, sqlText, *this)) {
        Session().SqlText = before;
        return false;
    }
    listTyped_ = true;
    adoItem.Recordset() = sql::Recordset();
    ItemGrid.SetCurrentCell(0, -1);
    BringPageForward(ItemGrid);
    return true;
}

bool frmItemManager::ShowTypedBulk(const std::string& sqlText) {
    if (!RunTyped(adoItems, sqlText, *this)) return false;
    BringPageForward(ChangeItem);
    return true;
}

void frmItemManager::RateGrid_KeyStroke(int& keyCode, int shift) {
    Description_KeyStroke(keyCode, shift);
}

void frmItemManager::RateGrid_CellEdited(int col) {
    if (col < 0 || RateGrid.Rows() == 0) return;
    const std::string& name = RateGrid.ColumnName(col);
    const int row = RateGrid.Row() >= 0 && RateGrid.Row() < RateGrid.Rows() ? RateGrid.Row() : 0;
    // A price range and a cost range never stand together.
    if (ui::SameName(name, "FSale") || ui::SameName(name, "TSale")) {
        RateGrid.SetCellText(row, "FCost", "");
        RateGrid.SetCellText(row, "TCost", "");
    } else if (ui::SameName(name, "FCost") || ui::SameName(name, "TCost")) {
        RateGrid.SetCellText(row, "FSale", "");
        RateGrid.SetCellText(row, "TSale", "");
    }
}

void frmItemManager::RateGrid_DblClick() {
    ResetRateGrid();
}

void frmItemManager::qText_KeyStroke(int& keyCode, int) {
    if (keyCode == ui::kKeyF9) {
        qText.SetText(adoItem.RecordSource());
    } else if (keyCode == ui::kKeyF8) {
        // The memo holds a list of barcodes, or (for an administrator, once
        // confirmed) a query that returns them.
        const auto list = core::BarcodeListOf(Session(), Prompt(), qText.Text(), Caption());
        if (!list) return;
        if (!ShowTypedItems("Select * from ItemView Where barcode in (" + list->inner +
                            ") order by Description"))
            return;
        ShowTypedBulk(std::string(kBulkSelection) + " Where barcode in (" + list->inner +
                      ") Order by Description,Price,Cost ");
    }
}

void frmItemManager::BarCodes_KeyStroke(int& keyCode, int) {
    const bool deleted = DItems.Value() != 0;
    if (keyCode == ui::kKeyF4) {
        const auto list = core::BarcodeListOf(Session(), Prompt(), BarCodes.Text(), Caption());
        if (!list) return;
        if (!ShowTypedItems(
                std::string(deleted ? "Select * from DeletedItems" : "Select * from itemview") +
                " where barcode in (" + list->inner + ")"))
            return;
        RunTyped(adoSupplier,
                 " SELECT  SupplierID, SupplierName, BarCode, Description, Qty, Price, "
                 "LEFT(CAST(SDate AS char), 12) AS Sdate From SupplierItems where barcode in (" +
                     list->inner + ") order by sdate desc",
                 *this);
    } else if (keyCode == ui::kKeyF5) {
        try {
            ShowItems(deleted ? "Select   * from DeletedItems  Order by "
                                "Barcode,DepartmentName,Description "
                              : "Select   * from ItemView Order by "
                                "Barcode,DepartmentName,Description ");
        } catch (const std::exception& e) {
            Prompt().Message(e.what());
        }
    }
}

void frmItemManager::Stocked_KeyStroke(int& keyCode, int) {
    if (keyCode == ui::kKeyF4)
        ShowItems("Select * from ItemView Where stocked=1 order by DepartmentName,Description ");
}

void frmItemManager::WireToolEvents() {
    ItemGrid.DblClick = [this] { ItemGrid_DblClick(); };
    RateGrid.KeyStroke = [this](int& k, int s) { RateGrid_KeyStroke(k, s); };
    RateGrid.CellEdited = [this](int c) { RateGrid_CellEdited(c); };
    RateGrid.DblClick = [this] { RateGrid_DblClick(); };
    new FunctionKeys(&qText, QEvent::KeyPress, [this](int& k) { qText_KeyStroke(k, 0); });
    new FunctionKeys(&BarCodes, QEvent::KeyPress, [this](int& k) { BarCodes_KeyStroke(k, 0); });
    new FunctionKeys(&BillQuery, QEvent::KeyRelease, [this](int& k) { BillQuery_KeyUp(k, 0); });
    Stocked.KeyStroke = [this](int& k, int s) { Stocked_KeyStroke(k, s); };

    lblCost.Click = [this] { lblCost_Click(); };
    lblSale.Click = [this] { lblSale_Click(); };
    // A click on the label (or its key) shows the history of the item whose
    // bar code is in the box.
    AddLabelKey(lblCost, QKeySequence(Qt::SHIFT | Qt::Key_F12),
                "the goods received of the item in Bar Code");
    AddLabelKey(lblSale, QKeySequence(Qt::Key_F11), "the sales of the item in Bar Code");
    HisDate.DateChosen = [this] { HisDate_DateChosen(); };
    ItemHistroy.DblClick = [this] { ItemHistroy_DblClick(); };
    btnSale.Click = [this] { btnSale_Click(); };
    Cost.DblClick = [this] { Cost_DblClick(); };
    NetCost.DblClick = [this] { NetCost_DblClick(); };
    UAN.DblClick = [this] { UAN_DblClick(); };

    Price.DblClick = [this] { Price_DblClick(); };
    btnRateList.Click = [this] { btnRateList_Click(); };
    btnLessItems.Click = [this] { btnLessItems_Click(); };
    btnChangeBarcode.Click = [this] { btnChangeBarcode_Click(); };
    cPono.DblClick = [this] { cPono_DblClick(); };
    Less.DblClick = [this] { Less_DblClick(); };
    ChangeItem.DblClick = [this] { ChangeItem_DblClick(); };
    ChangeItem.setToolTip("Double Click in BarCode Cell to Remove items from Rate List");
    // Who a change in the bulk-change grid is logged under: the salesman
    // named in the editor, else the logged-on user.
    ChangeItem.ChangedBy = [this] {
        const std::string name = sql::TrimBlanksAndTabs(Names.Text());
        return name.empty() ? Session().LoggedUserName : name;
    };
    ChangeItem.LoggedUser = [this] { return Session().LoggedUserName; };
}

}  // namespace items
