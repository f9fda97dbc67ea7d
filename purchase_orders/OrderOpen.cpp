#include "purchase_orders/OrderOpen.h"

#include <QDate>
#include <cctype>

#include "core/ItemRules.h"
#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Keys.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "windows/EntryLines.h"

namespace purchase_orders {

namespace {

std::string NumberText(double v) {
    return sql::FormatNumber(v);
}

// A whole number as SQL text: "0" for a box without a number.
std::string WholeText(double v) {
    return std::to_string(static_cast<long long>(v));
}

std::string T(int type) {
    return std::to_string(type);
}

// A column name of the search list: letters, digits and underscores only,
// as the names of the line view are; anything else never reaches SQL.
bool IsColumnName(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char ch : name)
        if (!std::isalnum(ch) && ch != '_') return false;
    return true;
}

}  // namespace

// ---- Queries ----

std::string AllOrdersList(int type) {
    return "Select * from PoMasterView where Types=" + T(type);
}

std::string UnreceivedOrdersList(int type) {
    return "Select * from PoMasterView where grnno=0 and Types=" + T(type);
}

// Only the window's own type: a listed document of another type would open
// with this type's lines of the same number. A goods-received note without
// an order number names no order (NOT IN over a null would list nothing).
std::string OrdersWithoutNoteList(int type) {
    return "Select * from PoMasterView WHERE Types=" + T(type) +
           " and Pono not in (select pono from Purchase where types=1 and pono is not null)  ";
}

std::string OrdersWithUnreceivedItemsList(int type) {
    return "SELECT     * FROM   PoMasterView   WHERE Types = " + T(type) +
           " AND (PoNo IN (SELECT  pono FROM PoDetail  WHERE types = " + T(type) +
           " AND Barcode IN    (SELECT     Barcode   FROM NotGrnItems )))";
}

std::string OrdersOfDayList(int type, const QDate& day) {
    return "Select * from PoMasterView where Types=" + T(type) +
           " and PODATE=" + core::SqlDateLiteral(day);
}

void KeepFittedWidths(ui::Adodc& source, ui::DataGrid& grid) {
    QObject::connect(&source, &ui::Adodc::Refreshed, &grid, [&grid] {
        if (grid.Rows() == 0) return;
        for (int c = 0; c < grid.Cols(); ++c)
            if (grid.ColumnVisible(c) && grid.Model().Column(c).width < 0)
                grid.SetColumnWidth(c, grid.ColumnWidth(c));
    });
}

// ---- The window ----

void frmPurchaseOrder::PoRefresh_Click() {
    ui::BusyCursor busy;
    // given back first: the list's fill holds it until the list is whole
    PoNo.setEnabled(true);
    ShowDocumentList(AllOrdersList(docType_), true);
    if (!adoItems.RecordSource().empty()) adoItems.Refresh();
}

void frmPurchaseOrder::btnUnPost_Click() {
    RunHeaderList(UnreceivedOrdersList(docType_));
}

void frmPurchaseOrder::btnNotZero_Click() {
    RunHeaderList(OrdersWithoutNoteList(docType_));
}

void frmPurchaseOrder::UpPostedItems_Click() {
    RunHeaderList(OrdersWithUnreceivedItemsList(docType_));
}

void frmPurchaseOrder::RunHeaderList(const std::string& sqlText) {
    ui::BusyCursor busy;
    auto shown = [this](const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    };
    // given back first: the list's fill holds it until the list is whole
    PoNo.setEnabled(true);
    try {
        ShowDocumentList(sqlText, true);
    } catch (const std::exception& e) {
        shown(e);
    }
    try {
        if (!adoItems.RecordSource().empty()) adoItems.Refresh();
    } catch (const std::exception& e) {
        shown(e);
    }
}

void frmPurchaseOrder::PoDate_DateChosen() {
    ShowDocumentList(OrdersOfDayList(docType_, PoDate.Value()));
}

void frmPurchaseOrder::SearchV_KeyStroke(int& keyCode, int /*shift*/) {
    if (keyCode != ui::kKeyF4) return;
    const std::string column = SearchH.Row() >= 0 && SearchH.Cols() > 0
                                   ? sql::TrimBlanksAndTabs(SearchH.CellText(SearchH.Row(), 0))
                                   : "";
    if (!IsColumnName(column)) {
        Prompt().Message("Choose the column to search in.", ui::Buttons::Ok, ui::Icon::Information,
                         Caption());
        return;
    }
    const std::string value = sql::Quote(sql::TrimBlanksAndTabs(SearchV.Text()));
    const std::string t = std::to_string(docType_);
    std::string sqlText = "Select * from PoMasterView where Types=" + t +
                          " and pono in (Select Pono from PoDetailView Where Types=" + t + " and " +
                          column + " =" + value + ")";
    if (SearchH.Text() == "BookNo")
        sqlText = "Select * from PoMasterView where Types=" + t + "  and " + column + " =" + value;
    try {
        ui::BusyCursor busy;
        ShowDocumentList(sqlText);
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    PoNo.setEnabled(true);
}

void frmPurchaseOrder::PoNo_RowChosen() {
    const double chosen = sql::LeadingNumber(PoNo.Text());
    if (chosen <= 0) {
        Prompt().Message("No order is chosen.", ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    ui::BusyCursor busy;
    const std::string n = WholeText(chosen);
    // Everything is read before the window changes: a failing query leaves
    // the document shown as it was.
    rules::documents::OpenedDocument d = rules::documents::OpenDocument(
        core::MainConnectionOf(Session()), docType_, static_cast<long long>(chosen));
    FillChangeCombo();
    ShowDocumentHeader(d.header);
    Total.SetText("0");
    ShowOpenedLines(d.lines, chkOldCost.Value() == 1);
    double sum = 0;
    for (const rules::documents::OpenedLine& l : d.lines) sum += l.total.value_or(0);
    Total.SetText(NumberText(sum));
    UpdateTotal();
    PoNo.setEnabled(false);
    ShowDocumentItems(core::kByRowAndDescription);
    const double less = d.header.discount;
    NetGrid.SetCellText(0, "Discount", NumberText(less));
    NetGrid.SetCellText(0, "GTotal",
                        NumberText(core::RoundHalfEven(NetGrid.CellNumber(0, "Total") - less, 0)));
    NetGrid.SetCellText(0, "Billno", d.header.billNo);
    NetGrid.SetCellText(0, "BookNo", d.header.bookNo);
    NetGrid.SetCellText(0, "BillPages", d.header.billPages);
    TakeOpenedDocument(n, std::move(d.kept), std::move(d.stored));
}

void frmPurchaseOrder::PoNo_KeyStroke(int& keyCode, int /*shift*/) {
    if (keyCode != ui::kKeyF3 || docType_ != kPurchaseOrder) return;
    PoNo.SetText(core::GetScalar(
        Session(), "Select max(pono) as Pono from PoMasterView where Types=" + T(kSaleToFloor) +
                       " and Supplierid=" + std::to_string(ChosenSupplierId())));
}

}  // namespace purchase_orders
