// The rate list (the items the counters always receive, kept in LessTable)
// and the lists of the bulk-change grid.

#include <exception>
#include <string>

#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/Adodc.h"
#include "items/ItemSearch.h"
#include "items/frmItemManager.h"
#include "rules/ItemRecord.h"
#include "windows/EditorCommon.h"

namespace items {

bool frmItemManager::AddToRateList() {
    // An empty or non-numeric box names no item: barcode 0 never enters the
    // rate list.
    const std::string typed = sql::TrimBlanksAndTabs(BarCode.Text());
    if (!rules::items::IsNumberText(typed) || ui::NumberOf(typed) == 0) {
        Prompt().Message("Choose an item first: the Bar Code box names no item.", ui::Buttons::Ok,
                         ui::Icon::Information);
        return false;
    }
    const std::string b = sql::NumberLiteral(ui::NumberOf(typed));
    sql::Connection& c = Main();
    sql::Transaction t(c);
    c.Execute("delete from LessTable where barcode=" + b);
    c.Execute("insert into LessTable values(" + b + ")");
    t.Commit();
    return true;
}

void frmItemManager::Price_DblClick() {
    if (!AddToRateList()) return;
    btnRateList_Click();
}

void frmItemManager::btnRateList_Click() {
    try {
        ShowBulk(std::string(kBulkSelection) +
                 " where    barcode in (select barcode from LessTable )order by Row,Description ");
    } catch (const std::exception&) {
    }
}

void frmItemManager::cPono_DblClick() {
    try {
        ShowBulk(std::string(kBulkSelection) +
                 " where    barcode in (select barcode from poDetail where Pono=" +
                 sql::NumberLiteral(cPono.Number()) + " and Types=1 )order by Row,Description ");
    } catch (const std::exception&) {
    }
}

void frmItemManager::btnLessItems_Click() {
    ShowBulk(std::string(kBulkSelection) +
             " where    barcode in (select barcode from poDetail where Pono=" +
             sql::NumberLiteral(cPono.Number()) + " and Types=1 )order by Row,Description ");
    AddToRateList();
}

void frmItemManager::btnChangeBarcode_Click() {
    // The bounds read whole, as the order window's: "1001a" is no barcode.
    if (const std::string why = core::BarcodeRangeRefusal(cFbarcode.Text(), cTBarcode.Text());
        !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    try {
        ShowBulk(std::string(kBulkSelection) +
                 " where barcode>=" + sql::NumberLiteral(cFbarcode.Number()) +
                 " and barcode<=" + sql::NumberLiteral(cTBarcode.Number()) + "  order by Barcode ");
    } catch (const std::exception&) {
    }
}

void frmItemManager::Less_DblClick() {
    ShowBulk(std::string(kBulkSelection) + " where Less>0  order by Description ");
}

void frmItemManager::ChangeItem_DblClick() {
    if (ChangeItem.Row() < 0 || ChangeItem.Row() >= ChangeItem.Rows()) return;
    const std::string rowBarcode = sql::NumberLiteral(ui::NumberOf(ChangeItem.Text("BarCode")));
    const std::string editorBarcode = sql::NumberLiteral(BarCode.Number());
    RunIgnoringErrors([&] {
        adoHistory.SetRecordSource("Select * from Changerate where barcode=" + rowBarcode +
                                   " order by ItemDate desc");
        adoHistory.Refresh();
    });
    RunIgnoringErrors([&] {
        adoSupplier.SetRecordSource(
            " SELECT     LEFT(CAST(GrnDate AS char), 12) AS GrnDate , SupplierName, Packing, Cost, "
            "cast(NetCost as int) as NetCast, R, Price, G as Bookno   FROM         PurchaseReport  "
            "WHERE   BarCode = " +
            editorBarcode + " AND  Types = 1   ORDER BY GrnDate, GrnNo ");
        adoSupplier.Refresh();
    });
    if (ChangeItem.Col() < 0) return;
    const std::string& col = ChangeItem.ColumnName(ChangeItem.Col());
    if (ui::SameName(col, "BarCode")) {
        Main().Execute(" Delete from  LessTable where barcode=" + rowBarcode);
    } else if (ui::SameName(col, "Description")) {
        // The list shows the items whose description begins with the row's,
        // and the row's item is loaded whole, as a click in the list loads
        // it: a barcode alone beside the previous item's other boxes would
        // let Save write that item's values onto this one.
        ShowItems("Select * from ItemView where Description LIKE " +
                  sql::QuoteN(sql::TrimBlanksAndTabs(ChangeItem.Text("Description")) + "%") +
                  " or barcode=" + rowBarcode + " Order by Description,Price,Cost ");
        const int c = ItemGrid.FindColumn("BARCODE");
        for (int r = 0; c >= 0 && r < ItemGrid.Rows(); ++r)
            if (sql::NumberLiteral(ui::NumberOf(ItemGrid.CellText(r, c))) == rowBarcode) {
                ItemGrid.SetCurrentCell(r, c);
                LoadCurrentItem();
                break;
            }
    }
}

}  // namespace items
