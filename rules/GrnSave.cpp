#include "rules/GrnSave.h"

#include <iterator>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "core/ItemRules.h"
#include "core/QueryRoutines.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/DocumentNumbers.h"
#include "rules/GrnOpen.h"
#include "rules/StockLedger.h"

namespace goods_received {

namespace {

double Num(const std::string& s) {
    return sql::LeadingNumber(s);
}

double Round2(double v) {
    return core::RoundHalfEven(v, 2);
}

sql::Value Whole(double v) {
    return sql::Value(static_cast<std::int64_t>(v));
}

// The barcode of a written line: NumbersRefusalOf has checked it.
sql::Value BarcodeValue(const GrnLine& l) {
    return sql::Value(static_cast<std::int64_t>(core::BarcodeOf(l.barCode).value_or(0)));
}

// The typed numbers of a line: the member, the grid's caption, the column it
// is stored in.
struct LineNumber {
    std::string GrnLine::*member;
    const char* caption;
    const char* table;
    const char* column;
};
const LineNumber kLineNumbers[] = {
    {&GrnLine::qty, "Qty", "PurchaseDetail", "Qty"},
    {&GrnLine::freeQty, "Free Qty", "PurchaseDetail", "FreeQty"},
    {&GrnLine::acceptQty, "A.Qty", "PurchaseDetail", "AcceptQty"},
    {&GrnLine::rejectQty, "RejectQty", "PurchaseDetail", "RejectQty"},
    {&GrnLine::wQty, "W H Qty", "StockDetail", "wQty"},
    {&GrnLine::cost, "Cost", "PurchaseDetail", "Cost"},
    {&GrnLine::sale, "Sale", "PurchaseDetail", "Price"},
    {&GrnLine::total, "Total", "PurchaseDetail", "Total"},
    {&GrnLine::discount, "Disc", "PurchaseDetail", "Discount"},
};

std::string WholeText(double v) {
    return std::to_string(static_cast<long long>(v));
}

bool HasBarcode(const GrnLine& l) {
    return !sql::TrimBlanksAndTabs(l.barCode).empty();
}

bool CarriesQuantity(const GrnLine& l) {
    return Num(l.acceptQty) != 0 || Num(l.freeQty) != 0;
}

// A line is written when it has a barcode and an amount or a quantity: free
// goods received alone (total 0) are stock too.
bool Written(const GrnLine& l) {
    return HasBarcode(l) && (Num(l.total) != 0 || CarriesQuantity(l));
}

QDate ExpiryOf(const GrnLine& l) {
    return l.expirey.isValid() ? l.expirey : NoExpiryDate();
}

// The line's net cost after its own discount and its share of the document
// discount (no sales tax or further deduction is entered in this window).
double NetOf(const GrnLine& l, double pdisc) {
    const double afterLine = Num(l.total) - Num(l.discount);
    return afterLine - afterLine * pdisc / 100;
}

}  // namespace

const core::NumberSeries& NoteSeries() {
    static const core::NumberSeries s{"Purchase", "GrnNo", "SupplierId", "Types"};
    return s;
}

GrnTotals RecountTotals(const GrnDocument& d) {
    GrnTotals t;
    double sum = 0;
    for (const GrnLine& l : d.lines)
        if (HasBarcode(l)) sum += Num(l.total);
    t.total = Round2(sum);
    t.discount = Num(d.header.discount);
    if (t.discount != 0 && t.total != 0) t.pdisc = Round2(t.discount * 100 / t.total);
    t.netTotal = t.total - t.discount;
    return t;
}

std::string RefusalOf(const GrnDocument& d) {
    const GrnHeader& h = d.header;
    if (sql::TrimBlanksAndTabs(h.book).empty() || Num(h.book) == 0) return "Enter Invoice No";
    if (Num(h.grnNo) <= 0) return "There is no note number: choose the supplier first.";
    if (!h.grnDate.isValid()) return "The Grn Date is no valid date: nothing was saved.";
    if (RecountTotals(d).netTotal == 0)
        return "The net total is 0 (no line has an amount): nothing was saved.";
    bool quantity = false;
    for (const GrnLine& l : d.lines) {
        const std::string r = std::to_string(l.row + 1);
        if (!HasBarcode(l) && (Num(l.total) != 0 || CarriesQuantity(l)))
            return "Line " + r +
                   " has an amount or a quantity but no barcode: enter its barcode or clear the "
                   "line. Nothing was saved.";
        if (Written(l) && CarriesQuantity(l)) quantity = true;
    }
    if (!quantity) return "No line has an accepted or free quantity: nothing was saved.";
    return {};
}

std::string NumbersRefusalOf(sql::Connection& c, const GrnDocument& d) {
    const GrnHeader& h = d.header;
    for (const auto& [text, field, column] :
         {std::tuple{&h.book, "Book No", "G"}, std::tuple{&h.discount, "Less", "Discount"}})
        if (std::string why = core::TypedNumberRefusal(
                field, *text, core::NumericColumnOf(c, "Purchase", column));
            !why.empty())
            return why;
    std::vector<std::optional<core::NumericColumn>> columns;
    for (const LineNumber& n : kLineNumbers)
        columns.push_back(core::NumericColumnOf(c, n.table, n.column));
    for (const GrnLine& l : d.lines) {
        const std::string row = "Row " + std::to_string(l.row + 1) + ", ";
        if (std::string why = core::BarcodeRefusal(row + "BarCode", l.barCode); !why.empty())
            return why;
        for (size_t i = 0; i < std::size(kLineNumbers); ++i) {
            const LineNumber& n = kLineNumbers[i];
            if (std::string why =
                    core::TypedNumberRefusal(row + n.caption, l.*n.member, columns[i]);
                !why.empty())
                return why;
        }
    }
    return {};
}

std::string NoteReceivingOrder(sql::Connection& c, long long order, long long except) {
    if (order <= 0) return {};
    const std::string live = std::to_string(doctype::kGoodsReceived);
    sql::Recordset rs = c.Execute(
        "select GrnNo from Purchase p where PoNO=" + std::to_string(order) + " and GrnNo<>" +
        std::to_string(except) + " and (Types=" + live +
        " or (Types=" + std::to_string(doctype::kSetAside) +
        " and not exists (select 1 from Purchase q where q.GrnNo=p.GrnNo and q.Types in (" + live +
        "," + std::to_string(doctype::kDeleted) + ")))) order by GrnNo");
    return rs.Eof() ? std::string() : WholeText(rs.Number("GrnNo"));
}

GrnSaveResult SaveGrn(sql::Connection& c, const GrnDocument& d, const QDate& today) {
    if (std::string why = RefusalOf(d); !why.empty()) throw std::invalid_argument(why);
    if (std::string why = NumbersRefusalOf(c, d); !why.empty()) throw std::invalid_argument(why);
    const GrnHeader& h = d.header;
    const int T = h.type;
    const std::string Ttext = std::to_string(T);
    GrnSaveResult r;
    r.totals = RecountTotals(d);
    const double pdisc = r.totals.pdisc;
    const sql::Value grnDate = core::SqlDateValue(h.grnDate);
    const sql::Value poDate = core::SqlDateValue(h.poDate);  // null when none
    const sql::Value entryDate = core::SqlDateValue(today);

    // The profit counts the lines that are written, and only those.
    for (const GrnLine& l : d.lines) {
        if (!Written(l)) continue;
        r.netProfit =
            Round2(r.netProfit + Round2(Num(l.sale) * Num(l.acceptQty) - NetOf(l, pdisc)));
        ++r.linesWritten;
    }
    r.margin = sql::FormatNumber(Round2(r.netProfit * 100 / r.totals.netTotal)) + " %";

    sql::Transaction t(c);
    // A note taken back by Edit keeps its number while the window that took
    // it back runs: another window's note never takes it, so it is never
    // replaced. Once that window is gone the number is free again.
    core::NumberSeries series = NoteSeries();
    series.held = [T](sql::Connection& conn, long long number) {
        return HeldByRunningWindow(conn, T, number);
    };
    const core::SaveNumber number = core::NumberForSave(
        c, series, h.supplierId, T, sql::TrimBlanksAndTabs(h.grnNo), h.ownDocument);
    r.number = number.number;
    r.moved = number.moved;
    const double n = Num(number.number);
    const std::string N = WholeText(n);

    // An order is received once: checked again here, where no other save
    // can slip in between, since another window may have received it after
    // this one loaded it. The transaction ends unwritten.
    if (T == doctype::kGoodsReceived && !h.receiveAgain) {
        r.receivedOn =
            NoteReceivingOrder(c, static_cast<long long>(Num(h.poNo)), static_cast<long long>(n));
        if (!r.receivedOn.empty()) return r;
    }

    // The version being replaced is marked, the new one written, the marked
    // one removed: inside the transaction nobody sees the steps between.
    c.Execute("update Purchase  set types=11 Where Grnno=" + N + " and types=" + Ttext);
    c.Execute("update PurchaseDetail set types=11 Where Grnno=" + N + " and types=" + Ttext);

    c.Execute(
        "INSERT INTO Purchase (Fileno,NetProfit,EntryDate,G,PLess,less,BillNo,Post,GrnNo, GrnDate, "
        "PoNO, PoDate, SupplierId, Delivery, DeliveryMode, BranchName, Status, TermName, PayMode, "
        "Discount, PayDays, Gst, Remarks,Types,UserName,Total,Pdisc,GTotal,NetTotal) VALUES "
        "(?,?,?,?,0,0,?,0,?,?,?,?,?,'','','','','','',?,0,0,?,?,?,?,?,0,?)",
        {sql::Value(sql::TrimBlanksAndTabs(h.fileNo)), r.netProfit, entryDate, Whole(Num(h.book)),
         sql::Value(sql::TrimBlanksAndTabs(h.billNo)), Whole(n), grnDate, Whole(Num(h.poNo)),
         poDate, sql::Value(static_cast<std::int64_t>(h.supplierId)), r.totals.discount,
         sql::Value(sql::TrimBlanksAndTabs(h.remarks)), T,
         sql::Value(sql::TrimBlanksAndTabs(h.userName)), r.totals.total, Round2(pdisc),
         r.totals.netTotal});
    // The serial of the header just written: the only live header of this
    // number and type inside this transaction.
    {
        sql::Recordset s =
            c.Execute("select SrNo from Purchase where GrnNo=" + N + " and Types=" + Ttext);
        r.serial = s.Eof() ? 0 : static_cast<long long>(s.Number("SrNo"));
    }

    const std::string lineInsert =
        "INSERT INTO PurchaseDetail (GrnDate,Post,P,Price,TotalDiscount,dTotalGst,DNetTotal,"
        "dPdisc,dGst,DPLess,R,GrnNo, BarCode, Qty, FreeQty, AcceptQty, RejectQty, Cost, Total, "
        "Discount, ItemCode, Expirey,types,wQty,SrNo) VALUES "
        "(?,0,?,?,?,?,?,?,0,0,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    std::vector<sql::Value> v(22);
    for (const GrnLine& l : d.lines) {
        if (!Written(l)) continue;
        const double net = NetOf(l, pdisc);
        v[0] = grnDate;
        v[1] = sql::Value(sql::TrimBlanksAndTabs(l.p));
        v[2] = Num(l.sale);
        v[3] = net;  // after the discounts
        v[4] = net;  // with the sales tax (none)
        v[5] = net;  // less the further deduction (none)
        v[6] = pdisc;
        v[7] = l.row + 1;
        v[8] = Whole(n);
        v[9] = BarcodeValue(l);
        v[10] = Num(l.qty);
        v[11] = Num(l.freeQty);
        v[12] = Num(l.acceptQty);
        v[13] = Num(l.rejectQty);
        v[14] = Num(l.cost);
        v[15] = Num(l.total);
        v[16] = Num(l.discount);
        v[17] = sql::Value(sql::TrimBlanksAndTabs(l.itemCode));
        v[18] = core::SqlDateValue(ExpiryOf(l));
        v[19] = T;
        v[20] = Num(l.wQty);
        v[21] = sql::Value(static_cast<std::int64_t>(r.serial));
        c.Execute(lineInsert, v);
    }

    c.Execute("Delete from Purchase       where   types=11 and  Grnno=" + N);
    c.Execute("Delete from PurchaseDetail where   types=11 and  Grnno=" + N);
    // Saved again: a version taken back by Edit is history now, held by no one.
    c.Execute("delete from NoteHolds where GrnNo=" + N + " and Types=" + Ttext);

    if (T == doctype::kGoodsReceived) {
        c.Execute(" update PoMaster set Grnno=1 where pono=" + WholeText(Num(h.poNo)) +
                  " and types=1");
        r.ledgerRows = core::stock::PostGoodsReceived(c, static_cast<long long>(n), h.grnDate);

        // The supplier's item list: one row per item of the note. An item
        // on lines of several costs keeps the group read last (the highest
        // cost), as the list holds one row per supplier and item.
        struct Last {
            sql::Value barcode, description, qty, cost;
        };
        std::vector<Last> items;
        {
            sql::Recordset rs = c.Execute(
                " SELECT BarCode, Description, SUM(Qty) AS Qty, Cost FROM PurchaseReport where "
                "Grnno=" +
                N +
                " and types=1 GROUP BY BarCode, Description, Cost ORDER BY BarCode, "
                "Description, Cost");
            for (; !rs.Eof(); rs.MoveNext()) {
                Last x{rs.Field(0), rs.Field(1), rs.Field(2), rs.Field(3)};
                if (!items.empty() && items.back().barcode == x.barcode)
                    items.back() = std::move(x);
                else
                    items.push_back(std::move(x));
            }
        }
        const sql::Value sid(static_cast<std::int64_t>(h.supplierId));
        c.Execute("Delete from SupplierItems Where SupplierId=" + std::to_string(h.supplierId) +
                  " and Barcode in (select BarCode from PurchaseDetail where GrnNo=" + N +
                  " and types=1)");
        const sql::Value supplierName(sql::TrimBlanksAndTabs(h.supplierName));
        for (const Last& x : items)
            c.Execute(
                "insert into SupplierItems (SupplierId,SupplierName,BarCode,Description,Qty,Price,"
                "Sdate) values (?,?,?,?,?,?,?)",
                {sid, supplierName, x.barcode,
                 sql::Value(sql::TrimBlanksAndTabs(x.description.IsNull() ? std::string()
                                                                          : x.description.Text())),
                 x.qty, Round2(x.cost.Number()), grnDate});

        // The items' net cost: per item the note's net cost over the units
        // received, free units included (the ledger's average).
        std::vector<std::pair<sql::Value, double>> costs;
        {
            sql::Recordset rs = c.Execute(
                "SELECT BarCode, SUM(DNetTotal) AS Net, SUM(AcceptQty + FreeQty) AS Units FROM "
                "PurchaseDetail WHERE GrnNo=" +
                N + " and types=1 GROUP BY BarCode ORDER BY BarCode");
            for (; !rs.Eof(); rs.MoveNext()) {
                const double units = rs.Number("Units");
                if (units == 0)
                    r.netCostSkipped.push_back(rs.Field(0).Text());
                else
                    costs.emplace_back(rs.Field(0), Round2(rs.Number("Net") / units));
            }
        }
        for (const auto& [barcode, cost] : costs)
            c.Execute("Update items set NetCost=? where barcode=?", {cost, barcode});
    }
    t.Commit();
    return r;
}

std::string NetCostNote(const GrnSaveResult& r) {
    if (r.netCostSkipped.empty()) return {};
    std::string list;
    for (const std::string& b : r.netCostSkipped) list += (list.empty() ? "" : ", ") + b;
    return "The net cost of these items was left unchanged: their accepted and free quantities "
           "on this note add up to 0: " +
           list + ".";
}

}  // namespace goods_received
