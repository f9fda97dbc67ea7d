#include "purchase_orders/OrderOpen.h"

#include <QDate>
#include <cctype>

#include "core/ItemRules.h"
#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/entry/EntryLines.h"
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

// A number field of a line as its cell shows it; a null stays empty.
std::string NumberCell(const sql::Recordset& rs, const char* field) {
    const sql::Value& v = rs.Field(field);
    return v.IsNull() ? std::string() : NumberText(v.Number());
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

std::string PackOfPackText(const std::string& p) {
    const std::string first = p.substr(0, p.find('x'));
    return first.empty() ? std::string() : first.substr(1);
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

void frmPurchaseOrder::ShowOrderList(const std::string& sqlText) {
    Session().SqlText = sqlText;
    adoPoNo.SetRecordSource(sqlText);
    adoPoNo.Refresh();
}

void frmPurchaseOrder::PoNo_InitColumns() {
    core::ShowDocumentListColumns(PoNo);
}

void frmPurchaseOrder::PoRefresh_Click() {
    ui::BusyCursor busy;
    ShowOrderList(AllOrdersList(type_));
    PoNo.setEnabled(true);
    if (!adoItems.RecordSource().empty()) adoItems.Refresh();
}

void frmPurchaseOrder::btnUnPost_Click() {
    RunHeaderList(UnreceivedOrdersList(type_));
}

void frmPurchaseOrder::btnNotZero_Click() {
    RunHeaderList(OrdersWithoutNoteList(type_));
}

void frmPurchaseOrder::UpPostedItems_Click() {
    RunHeaderList(OrdersWithUnreceivedItemsList(type_));
}

void frmPurchaseOrder::RunHeaderList(const std::string& sqlText) {
    ui::BusyCursor busy;
    auto shown = [this](const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    };
    try {
        ShowOrderList(sqlText);
    } catch (const std::exception& e) {
        shown(e);
    }
    PoNo.setEnabled(true);
    try {
        if (!adoItems.RecordSource().empty()) adoItems.Refresh();
    } catch (const std::exception& e) {
        shown(e);
    }
}

void frmPurchaseOrder::PoDate_DateChosen() {
    ShowOrderList(OrdersOfDayList(type_, PoDate.Value()));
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
    const std::string t = std::to_string(type_);
    std::string sqlText = "Select * from PoMasterView where Types=" + t +
                          " and pono in (Select Pono from PoDetailView Where Types=" + t + " and " +
                          column + " =" + value + ")";
    if (SearchH.Text() == "BookNo")
        sqlText = "Select * from PoMasterView where Types=" + t + "  and " + column + " =" + value;
    try {
        ui::BusyCursor busy;
        ShowOrderList(sqlText);
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    PoNo.setEnabled(true);
}

void frmPurchaseOrder::PoNo_RowChosen() {
    auto& s = Session();
    const double chosen = sql::LeadingNumber(PoNo.Text());
    if (chosen <= 0) {
        Prompt().Message("No order is chosen.", ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    ui::BusyCursor busy;
    const std::string n = WholeText(chosen);
    auto& c = core::MainConnectionOf(s);
    // Everything is read before the window changes: a failing query leaves
    // the document shown as it was.
    sql::Recordset rs = c.Execute("Select * from PoDetailView Where Types=" + T(type_) +
                                  " and Pono=" + n + " order by R ");
    KeptLines unshown = ReadUnshownLines(c, type_, n);

    FillChangeCombo();
    SupplierID.ClearValues();
    SupplierID.SetText(sql::TrimBlanksAndTabs(PoNo.Value("SupplierName")));
    SupplierID.SetValue("SupplierID", WholeText(PoNo.ValueNumber("SupplierId")));
    SupplierID.SetValue("SupplierName", sql::TrimBlanksAndTabs(PoNo.Value("SupplierName")));
    Status.SetText(sql::TrimBlanksAndTabs(PoNo.Value("Status")));
    TermName.SetText(sql::TrimBlanksAndTabs(PoNo.Value("TermName")));
    PayMode.SetText(sql::TrimBlanksAndTabs(PoNo.Value("PayMode")));
    BranchName.SetText(sql::TrimBlanksAndTabs(PoNo.Value("BranchName")));
    Remarks.SetText(sql::TrimBlanksAndTabs(PoNo.Value("Remarks")));
    const QDate day = core::StoredDate(sql::Value(PoNo.Value("PoDate")));
    if (day.isValid()) PoDate.SetValue(day);
    PayDays.SetText(WholeText(sql::LeadingNumber(PoNo.Value("PayDays"))));

    // Two passes: the line numbers first, then each line's values.
    auto& g = GrdDetails;
    const bool oldCost = chkOldCost.Value() == 1;
    g.SetRedraw(false);
    g.RemoveAll();
    Total.SetText("0");
    const int rCol = g.ColumnAt("R");
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        std::vector<std::string> row(static_cast<size_t>(g.Cols()));
        row[static_cast<size_t>(rCol)] = NumberCell(rs, "R");
        g.AddRow(std::move(row));
    }
    auto col = [&](const char* name) { return g.ColumnAt(name); };
    const int barcode = col("BarCode"), description = col("Description"), packing = col("Packing"),
              ctn = col("Ctn"), unit = col("Unit"), qty = col("Qty"), wqty = col("wQty"),
              barQty = col("BarQty"), freeQty = col("FreeQty"), costCol = col("Cost"),
              discount = col("Discount"), oldCostCol = col("OldCost"), total = col("Total"),
              itemCode = col("ItemCode"), margin = col("Margin"), margins = col("Margins"),
              sale = col("Sale"), oldSale = col("OldSale"), department = col("Department"),
              expiry = col("Expirey");
    double sum = 0;
    int i = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++i) {
        const double cost = rs.Number("Cost");
        const double price = rs.Number("Price");
        g.SetCellText(i, barcode, NumberCell(rs, "BarCode"));
        g.SetCellText(i, description, rs.Text("Description"));
        g.SetCellText(i, packing, PackOfPackText(rs.Text("P")));
        g.SetCellText(i, ctn, NumberCell(rs, "Ctn"));
        g.SetCellText(i, unit, NumberCell(rs, "Unit"));
        g.SetCellText(i, qty, NumberCell(rs, "Qty"));
        g.SetCellText(i, wqty, NumberCell(rs, "wQty"));
        g.SetCellText(i, barQty, "0");
        g.SetCellText(i, freeQty, NumberCell(rs, "FreeQty"));
        g.SetCellText(i, costCol, NumberCell(rs, oldCost ? "OldCost" : "Cost"));
        g.SetCellText(i, discount, NumberCell(rs, "Discount"));
        g.SetCellText(i, oldCostCol, NumberCell(rs, "OldCost"));
        g.SetCellText(i, total, NumberCell(rs, "Total"));
        sum += rs.Number("Total");
        g.SetCellText(i, itemCode, rs.Text("ItemCode"));
        g.SetCellText(i, margin,
                      cost == 0 ? std::string("0")
                                : NumberText(core::RoundHalfEven((price - cost) * 100 / cost, 2)));
        // Costs and prices carry four decimals: the difference is exact there.
        g.SetCellText(i, margins, NumberText(core::RoundHalfEven(price - cost, 4)));
        g.SetCellText(i, sale, NumberCell(rs, oldCost ? "Retail" : "Price"));
        g.SetCellText(i, oldSale, NumberCell(rs, "Retail"));
        g.SetCellText(i, department, rs.Text("DepartmentName"));
        const QDate exp = core::StoredDate(rs.Field("Expirey"));
        g.SetCellText(i, expiry,
                      exp == core::NoExpiryDate() ? std::string() : core::ScreenDate(exp));
    }
    Total.SetText(NumberText(sum));
    g.SetRedraw(true);
    UpdateTotal();
    PoNo.setEnabled(false);
    ShowOrderItems(core::kByRowAndDescription);
    const double less = sql::LeadingNumber(PoNo.Value("Discount"));
    NetGrid.SetCellText(0, "Discount", NumberText(less));
    NetGrid.SetCellText(0, "GTotal",
                        NumberText(core::RoundHalfEven(NetGrid.CellNumber(0, "Total") - less, 0)));
    NetGrid.SetCellText(0, "Billno", PoNo.Value("Billno"));
    NetGrid.SetCellText(0, "BookNo", PoNo.Value("Bookno"));
    NetGrid.SetCellText(0, "BillPages", PoNo.Value("BillPages"));

    SetOwnDocument(n);
    KeepLines();
    unshown_ = std::move(unshown);
    if (!unshown_.Empty())
        Prompt().Message(UnshownLinesMessage(unshown_.Count()), ui::Buttons::Ok,
                         ui::Icon::Exclamation, Caption());
}

void frmPurchaseOrder::PoNo_KeyStroke(int& keyCode, int /*shift*/) {
    if (keyCode != ui::kKeyF3 || type_ != kPurchaseOrder) return;
    PoNo.SetText(core::GetScalar(
        Session(), "Select max(pono) as Pono from PoMasterView where Types=" + T(kSaleToFloor) +
                       " and Supplierid=" + std::to_string(ChosenSupplierId())));
}

void frmPurchaseOrder::PoNo_DblClick() {
    try {
        ui::BusyCursor busy;
        adosupplieritem.SetRecordSource(
            " SELECT  SupplierID, SupplierName, BarCode, Description, Qty, Price, "
            "convert(nvarchar(50),SDate,6) AS Sdate From SupplierItems where SupplierName=" +
            sql::QuoteN(sql::TrimBlanksAndTabs(SupplierID.Text())) + " order by Description");
        adosupplieritem.Refresh();
        ShowOrderList(OrdersOfDayList(type_, PoDate.Value()));
        ShowOrderItems(core::kByRowAndDescription);
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

}  // namespace purchase_orders
