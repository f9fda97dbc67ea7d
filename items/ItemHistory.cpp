// The item window's views of an item's past and its item reports: the
// change-log grid, the bill lines of the sale grid, the sale and purchase
// histories, the item reports and the duplicate-UAN list.

#include "core/ItemHistory.h"

#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "core/QueryRoutines.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/ui/Keys.h"
#include "core/ui/Program.h"
#include "items/ItemSearch.h"
#include "items/frmItemManager.h"
#include "rules/ItemRecord.h"
#include "windows/EditorCommon.h"

namespace items {

namespace {

const char* const kDuplicateUans =
    "uan in (SELECT     UAN   FROM         ITEMS  WHERE     (NOT (UAN IN ('0', '', '-', ' "
    "','Dup','DUP')))    GROUP BY UAN  HAVING      (COUNT(UAN) > 1) )";

}  // namespace

// The barcode box as the whole number the histories take; empty when the
// box holds no number (nothing is shown then).
static std::optional<long long> BarcodeOf(const ui::TextBox& box) {
    const std::string text = sql::TrimBlanksAndTabs(box.Text());
    if (text.empty() || !rules::items::IsNumberText(text)) return std::nullopt;
    return static_cast<long long>(std::llround(box.Number()));
}

void frmItemManager::lblCost_Click() {
    if (const auto b = BarcodeOf(BarCode)) core::ShowItemPurchaseHistory(Session(), *b);
}

void frmItemManager::lblSale_Click() {
    if (const auto b = BarcodeOf(BarCode)) core::ShowItemSaleHistory(Session(), 1, *b);
}

void frmItemManager::HisDate_DateChosen() {
    adoHistory.SetRecordSource(
        "Select * from Changerate where  not (oldprice=price) and  itemdate =" +
        core::SqlDateLiteral(HisDate.Value()));
    adoHistory.Refresh();
}

void frmItemManager::ItemHistroy_DblClick() {
    if (ItemHistroy.Row() < 0 || ItemHistroy.Row() >= ItemHistroy.Rows()) return;
    UAN.SetText(sql::TrimBlanksAndTabs(ItemHistroy.Text("BarCode")));
}

void frmItemManager::btnSale_Click() {
    if (sql::TrimBlanksAndTabs(BarCode.Text()).empty()) return;
    adoSale.SetConnectionString(Session().MainConnectionString);
    adoSale.SetRecordSource(
        "Select BillDate,Barcode,Qty,Price,gTotal,Cost,Profit from BillDetail where Barcode=" +
        sql::NumberLiteral(BarCode.Number()) + " Order by Barcode,BillDate");
    adoSale.Refresh();
}

void frmItemManager::BillQuery_KeyUp(int& keyCode, int) {
    if (keyCode != ui::kKeyF4) return;
    // The box holds barcodes, or (for an administrator, once confirmed) a
    // query that returns them; either runs read-only and its errors are shown.
    const auto list = core::BarcodeListOf(Session(), Prompt(), BillQuery.Text(), Caption());
    if (!list) return;
    const std::string sqlText =
        "Select BillDate,Barcode,Qty,Price,gTotal,Cost,Profit from BillDetail where Barcode in (" +
        list->inner + ") Order by Barcode,BillDate";
    const std::string before = adoSale.RecordSource();
    adoSale.SetConnectionString(Session().MainConnectionString);
    adoSale.SetRecordSource(sqlText);
    try {
        adoSale.RefreshReadOnly();
    } catch (const std::exception& e) {
        adoSale.SetRecordSource(before);
        Prompt().Message(e.what());
    }
}

void frmItemManager::ShowItemReport(const std::string& sqlText, const std::string& empty) {
    // A shop's whole item list is hundreds of thousands of rows: RunReport
    // reads them off the window's thread, keeping only the fields the
    // design prints, with the report window's bar and Cancel.
    core::ReportRun run;
    run.what = "The item list";
    run.design = "ItemReports";
    run.query = sqlText;
    run.texts = {{"ShopName", Session().ShopName},
                 {"Heading1", "BarCode"},
                 {"Heading2", "Description"},
                 {"Heading3", "Cost"},
                 {"Heading4", "Sale"}};
    run.zoom = 95;
    run.empty = empty;
    ui::BusyCursor busy;
    core::RunReport(Session(), run);
}

void frmItemManager::Cost_DblClick() {
    // The items on no purchase-order line.
    ShowItemReport(
        " SELECT     *  FROM         ItemView  WHERE     (BARCODE NOT IN                        "
        "    (SELECT     barcode                               FROM         PoDetail     WHERE "
        "    types = 1)) Order by Description ",
        "Every item is on some purchase-order line: the list of items never ordered has "
        "nothing to list.");
}

void frmItemManager::NetCost_DblClick() {
    // The items on no goods-received line.
    ShowItemReport(
        " SELECT     *  FROM         ItemView  WHERE     (BARCODE NOT IN   (SELECT     barcode  "
        "FROM   PurchaseDetail WHERE   types = 1)) Order by Description ",
        "Every item is on some goods-received line: the list of items never received has "
        "nothing to list.");
}

void frmItemManager::UAN_DblClick() {
    ShowItemReport(" Select * from ItemView order by Description ",
                   "The shop has no item yet: the item list has nothing to list.");
}

void frmItemManager::DuplicateUanList() {
    ShowItems(std::string("Select * from ItemView Where ") + kDuplicateUans + " Order by Uan ");
    core::Session& s = Session();
    s.SqlText = std::string("(Select barcode from ItemView Where ") + kDuplicateUans + "  )";
    ShowBulk(std::string(kBulkSelection) + " where barcode in " + s.SqlText + "  order by Uan ");
}

}  // namespace items
