#include "purchase_orders/OrderSave.h"

#include <cmath>

#include "core/ItemRules.h"
#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Clock.h"
#include "purchase_orders/frmPurchaseOrder.h"

namespace purchase_orders {

namespace {

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

std::string N(double v) {
    return sql::NumberLiteral(v);
}

std::string Whole(double v) {
    return std::to_string(static_cast<long long>(v));
}

constexpr const char* kNoExpiry = "01/01/1900";

// One grid line as the save writes it.
struct Line {
    int row = 0;
    long long barcode = 0;
    std::string r;       // the line number written (the cell's, or the position)
    std::string expiry;  // 'MM/DD/YYYY'
    int change = 0;
};

// A number as a bound value, whole numbers as integers: the same stored form
// as the number written as SQL text.
sql::Value Bound(double v) {
    if (v == std::floor(v) && std::fabs(v) < 9e15) return sql::Value(static_cast<std::int64_t>(v));
    return sql::Value(v);
}

sql::Value Bound(long long v) {
    return sql::Value(static_cast<std::int64_t>(v));
}

// The statements a save runs once per line, with bound values: each is
// prepared once and run for every line.
constexpr const char* kLineInsert =
    " INSERT INTO PODetail (Podate,wQty,expirey,P,Ctn,Unit,Bar,OldCost,Price,PoNo, BarCode, "
    "Qty,FreeQty,Cost, Discount, ItemCode, Types,R)  VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
constexpr const char* kItemPackAndRow = "Update items set Packing=?,Row=? where  barcode=?";
constexpr const char* kItemRow = "Update items set Row=? where BarCode=?";
constexpr const char* kItemRead = "Select * from items where barcode=?";
constexpr const char* kChangeLog =
    "Insert into ChangeRate (Name,OldDescription,NewDescription,userid,BarCode,Cost,Price,"
    "ItemDate,Deleted,oldCost,OldPrice) values(N'Bill',?,?,?,?,?,?,?,1,?,?)";

// The grid columns a line insert reads, found once per save.
struct LineColumns {
    explicit LineColumns(const ui::DataGrid& g)
        : wQty(g.ColumnAt("wQty")),
          packing(g.ColumnAt("Packing")),
          ctn(g.ColumnAt("Ctn")),
          unit(g.ColumnAt("Unit")),
          freeQty(g.ColumnAt("FreeQty")),
          b(g.ColumnAt("B")),
          oldCost(g.ColumnAt("OldCost")),
          sale(g.ColumnAt("Sale")),
          qty(g.ColumnAt("Qty")),
          cost(g.ColumnAt("Cost")),
          discount(g.ColumnAt("Discount")),
          itemCode(g.ColumnAt("ItemCode")) {}
    int wQty, packing, ctn, unit, freeQty, b, oldCost, sale, qty, cost, discount, itemCode;
};

std::vector<sql::Value> LineValues(const ui::DataGrid& g, const LineColumns& k, const Line& l,
                                   const std::string& date, long long number, int type) {
    auto num = [&](int col) { return ui::NumberOf(g.CellText(l.row, col)); };
    const double packing = num(k.packing), ctn = num(k.ctn), unit = num(k.unit),
                 free = num(k.freeQty);
    return {date,
            Bound(num(k.wQty)),
            l.expiry,
            "(" + N(packing) + "x" + N(ctn) + "+" + N(unit) + ")+" + N(free),
            Bound(ctn),
            Bound(unit),
            Bound(num(k.b)),
            Bound(num(k.oldCost)),
            Bound(num(k.sale)),
            Bound(number),
            Bound(l.barcode),
            Bound(num(k.qty)),
            Bound(free),
            Bound(num(k.cost)),
            Bound(num(k.discount)),
            Trim(g.CellText(l.row, k.itemCode)),
            Bound(static_cast<long long>(type)),
            Bound(sql::LeadingNumber(l.r))};
}

}  // namespace

void frmPurchaseOrder::btnSave_Click() {
    auto& s = Session();
    chkOldCost.SetValue(0);
    UpdateTotal();

    auto& g = GrdDetails;
    const std::string proposed = Trim(PoNo.Text());
    const long long supplier = ChosenSupplierId();
    const int listCode = static_cast<int>(sql::LeadingNumber(dbChange.Value("Code")));

    std::vector<Line> lines;
    for (int i = 0; i < g.Rows(); ++i) {
        const double b = g.CellNumber(i, "BarCode");
        if (b == 0) continue;
        Line l;
        l.row = i;
        l.barcode = static_cast<long long>(b);
        l.r = Trim(g.CellText(i, "R"));
        if (l.r.empty()) l.r = std::to_string(i + 1);
        const std::string exp = Trim(g.CellText(i, "Expirey"));
        l.expiry = exp.empty() ? std::string(kNoExpiry) : core::FormatDate(exp, 2);
        if (l.expiry.empty()) l.expiry = kNoExpiry;
        l.change = listCode > 0 ? listCode : static_cast<int>(g.CellNumber(i, "Change"));
        lines.push_back(std::move(l));
    }

    // A header with no number, no supplier or no line is no order: the save
    // would write number 0 or supplier 0.
    if (sql::LeadingNumber(proposed) <= 0 || supplier <= 0 || lines.empty()) {
        Prompt().Message("Information Missing", ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    if (s.UserAdmin != 1) {
        std::string rows;
        for (const Line& l : lines)
            if (ChangesCost(l.change)) rows += (rows.empty() ? "" : ", ") + l.r;
        if (!rows.empty()) {
            Prompt().Message(
                "Only an administrator may change item costs (Change 2 or 3). Clear the Change of "
                "lines " +
                    rows + " or ask an administrator to save this order.",
                ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
            return;
        }
    }

    ui::BusyCursor busy;
    auto& c = core::MainConnectionOf(s);
    const std::string date = core::FormatDate(PoDate.Value(), 2);
    const std::string today = core::FormatDate(ui::Today(), 2);
    const std::string T = std::to_string(type_);
    SaveNotes notes;
    core::SaveNumber number;
    bool keepUnshown = false;
    try {
        sql::Transaction t(c);
        number = TakeNumberForSave(c);
        const std::string no = Whole(sql::LeadingNumber(number.number));
        // The received mark of the version being replaced: a received order
        // stays received, so it cannot be received a second time.
        double grnNo = 0;
        {
            sql::Recordset prev = c.Execute(
                "select max(GrnNo) as GrnNo from PoMaster where PoNo=" + no + " and Types=" + T);
            if (!prev.Eof() && !prev.IsNull("GrnNo")) grnNo = prev.Number("GrnNo");
        }
        c.Execute("update PoMaster set types=3 where PoNo=" + no + " and Types=" + T);
        c.Execute("update PoDetail set types=3 where PoNo=" + no + " and Types=" + T);
        const long long noValue = static_cast<long long>(sql::LeadingNumber(no));
        const LineColumns k(g);
        for (const Line& l : lines) {
            const std::string B = Whole(static_cast<double>(l.barcode));
            const sql::Value barcode = Bound(l.barcode);
            const std::string pack = Trim(g.CellText(l.row, "Packing"));
            const double cost = g.CellNumber(l.row, "Cost");
            const double sale = g.CellNumber(l.row, "Sale");
            const sql::Value position = Bound(static_cast<long long>(l.row + 1));
            bool listed = false;
            auto list = [&] {
                if (!listed) notes.emptyValue.push_back(l.r);
                listed = true;
            };
            if (pack.empty()) {
                list();
                c.Execute(kItemRow, {position, barcode});
            } else {
                c.Execute(kItemPackAndRow, {pack, position, barcode});
            }
            if (l.change > 0) {
                const bool price = l.change == kChangePrice || l.change == kChangeBoth;
                const bool costToo = ChangesCost(l.change);
                sql::Recordset item = c.Execute(kItemRead, {barcode});
                if (item.Eof()) {
                    notes.noItem.push_back(B);
                } else if ((price && sale == 0) || (costToo && cost == 0)) {
                    list();
                } else {
                    const std::string desc = item.Text("Description");
                    c.Execute(kChangeLog, {desc, desc, Trim(s.LoggedUserName), barcode, Bound(cost),
                                           Bound(sale), today, Bound(item.Number("Cost")),
                                           Bound(item.Number("Price"))});
                    std::string set = "itemdate=?";
                    std::vector<sql::Value> values{today};
                    if (costToo) {
                        set += ",Cost=?";
                        values.push_back(Bound(cost));
                    }
                    if (price) {
                        set += ",Price=?";
                        values.push_back(Bound(sale));
                    }
                    values.push_back(barcode);
                    c.Execute("update items set " + set + " where barcode=?", values);
                }
            }
            c.Execute(kLineInsert, LineValues(g, k, l, date, noValue, type_));
        }
        // The lines of the opened order that the grid could not show stay
        // part of it: saving the order again must not drop them.
        keepUnshown = !unshown_.Empty() && !number.moved && ownNumber_ &&
                      sql::LeadingNumber(*ownNumber_) == sql::LeadingNumber(number.number);
        if (keepUnshown) WriteKeptLines(c, unshown_, type_, no);
        const double discount = core::RoundHalfEven(NetGrid.CellNumber(0, "Discount"), 2);
        s.SqlText =
            "INSERT INTO POMaster  (BillPages,Bookno,Billno,Total,GrandTotal,PoNo, PoDate, "
            "SupplierID, Remarks, TermName, Discount, PayMode, PayDays, Status, "
            "BranchName,GrnNo,Types) VALUES     (" +
            N(NetGrid.CellNumber(0, "BillPages")) + "," + N(NetGrid.CellNumber(0, "BookNo")) + "," +
            sql::Quote(Trim(NetGrid.CellText(0, "Billno"))) + "," +
            N(NetGrid.CellNumber(0, "Total")) + ", " + N(NetGrid.CellNumber(0, "GTotal")) + ", " +
            no + ",'" + date + "'," + std::to_string(supplier) + "," +
            sql::QuoteN(Trim(Remarks.Text())) + "," + sql::QuoteN(Trim(TermName.Text())) + "," +
            N(discount) + "," + sql::QuoteN(Trim(PayMode.Text())) + "," +
            N(sql::LeadingNumber(PayDays.Text())) + "," + sql::QuoteN(Trim(Status.Text())) + "," +
            sql::QuoteN(Trim(BranchName.Text())) + "," + N(grnNo) + " ," + T + ")";
        c.Execute(s.SqlText);
        t.Commit();
    } catch (const std::exception& e) {
        // Nothing of the save stays: the window keeps what the operator typed.
        if (number.moved) PoNo.SetText(proposed);
        Prompt().Message(std::string("The order was not saved: ") + e.what(), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    }

    // The grid shows what was written.
    for (const Line& l : lines) {
        if (Trim(g.CellText(l.row, "R")).empty()) g.SetCellText(l.row, "R", l.r);
        if (listCode > 0) g.SetCellText(l.row, "Change", std::to_string(listCode));
    }
    FillChangeCombo();
    dbChange.ClearValues();
    SetOwnDocument(number.number);
    if (!keepUnshown) unshown_ = {};
    KeepLines();
    Prompt().Message("Record is saved");
    if (number.moved) Prompt().Message(NumberMovedMessage(proposed, number.number));
    const std::string left = SaveNotesText(notes);
    if (!left.empty()) Prompt().Message(left, ui::Buttons::Ok, ui::Icon::Information, Caption());
    PoNo.setEnabled(false);
    try {
        ShowOrderItems(core::kByRowAndDescription);
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
    if (chkAuto.Value() == 1) cmdCheck_Click();
}

void frmPurchaseOrder::BtnDelete_Click() {
    auto& s = Session();
    const double n = sql::LeadingNumber(PoNo.Text());
    if (n <= 0) {
        Prompt().Message("No order is chosen.", ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    const std::string no = Whole(n);
    const std::string T = std::to_string(type_);
    if (Prompt().AskDestructive("Delete order " + no + "?", ui::Icon::Question, Caption()) !=
        ui::Answer::Yes)
        return;
    long long removed = 0;
    try {
        auto& c = core::MainConnectionOf(s);
        sql::Transaction t(c);
        removed += c.Execute("delete from PoMaster where PoNo=" + no + " and Types=" + T)
                       .RecordsAffected();
        removed += c.Execute("delete from PoDetail where PoNo=" + no + " and Types=" + T)
                       .RecordsAffected();
        t.Commit();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    if (removed == 0)
        Prompt().Message("There is no order " + no + ": nothing was deleted.", ui::Buttons::Ok,
                         ui::Icon::Information, Caption());
    else
        Prompt().Message("Record is Deleted");
}

}  // namespace purchase_orders
