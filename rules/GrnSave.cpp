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

namespace rules::goods_received {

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

// A line's typed numbers, each cell read once (its number as Num reads it,
// and whether it reads whole), and its barcode: the checks, the totals and
// the save all work on these, so a 500-line note is not read again for
// every step.
struct LineRead {
    double qty = 0, freeQty = 0, acceptQty = 0, rejectQty = 0, wQty = 0, cost = 0, sale = 0,
           total = 0, discount = 0;
    unsigned notWhole = 0;             // bit i: cell kLineNumbers[i] does not read whole
    bool hasBarcode = false;           // anything but blanks in the barcode cell
    std::optional<long long> barcode;  // the number it names, when it names one
};

// The typed numbers of a line: the member, its number as read, the grid's
// caption, the column it is stored in.
struct LineNumber {
    std::string GrnLine::*member;
    double LineRead::*read;
    const char* caption;
    const char* table;
    const char* column;
};
const LineNumber kLineNumbers[] = {
    {&GrnLine::qty, &LineRead::qty, "Qty", "PurchaseDetail", "Qty"},
    {&GrnLine::freeQty, &LineRead::freeQty, "Free Qty", "PurchaseDetail", "FreeQty"},
    {&GrnLine::acceptQty, &LineRead::acceptQty, "A.Qty", "PurchaseDetail", "AcceptQty"},
    {&GrnLine::rejectQty, &LineRead::rejectQty, "RejectQty", "PurchaseDetail", "RejectQty"},
    {&GrnLine::wQty, &LineRead::wQty, "W H Qty", "StockDetail", "wQty"},
    {&GrnLine::cost, &LineRead::cost, "Cost", "PurchaseDetail", "Cost"},
    {&GrnLine::sale, &LineRead::sale, "Sale", "PurchaseDetail", "Price"},
    {&GrnLine::total, &LineRead::total, "Total", "PurchaseDetail", "Total"},
    {&GrnLine::discount, &LineRead::discount, "Disc", "PurchaseDetail", "Discount"},
};

LineRead Read(const GrnLine& l) {
    LineRead r;
    for (size_t i = 0; i < std::size(kLineNumbers); ++i) {
        const LineNumber& n = kLineNumbers[i];
        const core::TypedNumber typed = core::ReadTypedNumber(l.*n.member);
        r.*n.read = typed.value;
        if (!typed.readsWhole) r.notWhole |= 1u << i;
    }
    r.hasBarcode = !sql::TrimBlanksAndTabsView(l.barCode).empty();
    if (r.hasBarcode) r.barcode = core::BarcodeOf(l.barCode);
    return r;
}

std::vector<LineRead> ReadLines(const GrnDocument& d) {
    std::vector<LineRead> out;
    out.reserve(d.lines.size());
    for (const GrnLine& l : d.lines) out.push_back(Read(l));
    return out;
}

std::string WholeText(double v) {
    return std::to_string(static_cast<long long>(v));
}

bool CarriesQuantity(const LineRead& l) {
    return l.acceptQty != 0 || l.freeQty != 0;
}

// A line is written when it has a barcode and an amount or a quantity: free
// goods received alone (total 0) are stock too.
bool Written(const LineRead& l) {
    return l.hasBarcode && (l.total != 0 || CarriesQuantity(l));
}

QDate ExpiryOf(const GrnLine& l) {
    return l.expirey.isValid() ? l.expirey : NoExpiryDate();
}

// The line's net cost after its own discount and its share of the document
// discount (no sales tax or further deduction is entered in this window).
double NetOf(const LineRead& l, double pdisc) {
    const double afterLine = l.total - l.discount;
    return afterLine - afterLine * pdisc / 100;
}

GrnTotals Totals(const GrnDocument& d, const std::vector<LineRead>& lines) {
    GrnTotals t;
    double sum = 0;
    for (const LineRead& l : lines)
        if (l.hasBarcode) sum += l.total;
    t.total = Round2(sum);
    t.discount = Num(d.header.discount);
    if (t.discount != 0 && t.total != 0) t.pdisc = Round2(t.discount * 100 / t.total);
    t.netTotal = t.total - t.discount;
    return t;
}

std::string Refusal(const GrnDocument& d, const std::vector<LineRead>& lines) {
    const GrnHeader& h = d.header;
    if (sql::TrimBlanksAndTabsView(h.book).empty() || Num(h.book) == 0) return "Enter Invoice No";
    if (Num(h.grnNo) <= 0)
        // A note takes its number from the order it receives: with no open
        // order chosen (or none left, the supplier's orders all received)
        // there is none, whatever supplier the window shows.
        return "There is no " + NoteWord(h.type) +
               " number: no open order is chosen. Choose in Po .NO. the order it takes its "
               "lines from (the second \"::\" button beside Po .NO. lists the orders not yet "
               "received); a supplier whose orders are all received needs a new order first. "
               "Nothing was saved.";
    if (!h.grnDate.isValid()) return "The Grn Date is no valid date: nothing was saved.";
    if (Totals(d, lines).netTotal == 0)
        return "The net total is 0 (no line has an amount): nothing was saved.";
    bool quantity = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineRead& l = lines[i];
        if (!l.hasBarcode && (l.total != 0 || CarriesQuantity(l)))
            return "Line " + std::to_string(d.lines[i].row + 1) +
                   " has an amount or a quantity but no barcode: enter its barcode or clear the "
                   "line. Nothing was saved.";
        if (Written(l) && CarriesQuantity(l)) quantity = true;
    }
    if (!quantity) return "No line has an accepted or free quantity: nothing was saved.";
    return {};
}

std::string NumbersRefusal(sql::Connection& c, const GrnDocument& d,
                           const std::vector<LineRead>& lines) {
    const GrnHeader& h = d.header;
    // the header's columns, then the lines' (kLineNumbers), read at once
    std::vector<core::ColumnName> names = {{"Purchase", "G"}, {"Purchase", "Discount"}};
    for (const LineNumber& n : kLineNumbers) names.push_back({n.table, n.column});
    const std::vector<std::optional<core::NumericColumn>> all = core::NumericColumnsOf(c, names);
    for (const auto& [text, field, column] :
         {std::tuple{&h.book, "Book No", &all[0]}, std::tuple{&h.discount, "Less", &all[1]}})
        if (std::string why = core::TypedNumberRefusal(field, *text, *column); !why.empty())
            return why;
    // The pages are kept where the shop's set-up gave the notes the column;
    // a count either way.
    if (std::string why =
            core::TypedNumberRefusal("Pages", h.billPages,
                                     core::NumericColumnOf(c, "Purchase", "BillPages")
                                         .value_or(*core::NumericColumnOfDeclared("int")));
        !why.empty())
        return why;
    const std::vector<std::optional<core::NumericColumn>> columns(all.begin() + 2, all.end());
    // Every cell is checked on its number as read; the field's name and the
    // refusal's text are built only for the cell refused.
    for (size_t k = 0; k < lines.size(); ++k) {
        const GrnLine& l = d.lines[k];
        const LineRead& read = lines[k];
        auto field = [&l](const char* caption) {
            return "Row " + std::to_string(l.row + 1) + ", " + caption;
        };
        if (read.hasBarcode && !read.barcode)
            return core::BarcodeRefusal(field("BarCode"), l.barCode);
        for (size_t i = 0; i < std::size(kLineNumbers); ++i) {
            const LineNumber& n = kLineNumbers[i];
            const std::string& text = l.*n.member;
            if ((read.notWhole & (1u << i)) != 0 ||
                (columns[i] && !core::ColumnHolds(*columns[i], read.*n.read)))
                return core::TypedNumberRefusal(field(n.caption), text, columns[i]);
        }
    }
    return {};
}

}  // namespace

const rules::documents::NumberSeries& NoteSeries() {
    static const rules::documents::NumberSeries s{"Purchase", "GrnNo", "SupplierId", "Types"};
    return s;
}

GrnTotals RecountTotals(const GrnDocument& d) {
    return Totals(d, ReadLines(d));
}

std::string RefusalOf(const GrnDocument& d) {
    return Refusal(d, ReadLines(d));
}

std::string RefusalOf(sql::Connection& c, const GrnDocument& d) {
    const std::vector<LineRead> lines = ReadLines(d);
    // A typed slip is named first, where it stands: a cell that is no number
    // reads as 0, and the totals' rules would blame the note instead.
    if (std::string why = NumbersRefusal(c, d, lines); !why.empty()) return why;
    return Refusal(d, lines);
}

std::string NoteReceivingOrder(sql::Connection& c, long long order, long long except) {
    if (order <= 0) return {};
    // One text for every order and note (their numbers are bound), kept
    // prepared from one save to the next.
    const std::string live = std::to_string(doctype::kGoodsReceived);
    sql::Recordset rs = c.Execute(
        "select GrnNo from Purchase p where PoNO=? and GrnNo<>? and (Types=" + live +
            " or (Types=" + std::to_string(doctype::kSetAside) +
            " and not exists (select 1 from Purchase q where q.GrnNo=p.GrnNo and q.Types in (" +
            live + "," + std::to_string(doctype::kDeleted) + ")))) order by GrnNo",
        {sql::Value(static_cast<std::int64_t>(order)),
         sql::Value(static_cast<std::int64_t>(except))});
    return rs.Eof() ? std::string() : WholeText(rs.Number("GrnNo"));
}

std::string NoteWord(int type, bool startsSentence) {
    std::string w = type == doctype::kOpening       ? "opening stock document"
                    : type == doctype::kClosing     ? "closing stock document"
                    : type == doctype::kShortExcess ? "short/excess document"
                                                    : "note";
    if (startsSentence) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
}

std::string ChangeRefusalOf(NoteHold hold, bool administrator, int type, std::string_view number) {
    const std::string note = NoteWord(type, true) + " " + std::string(number);
    switch (hold) {
        case NoteHold::None:
        case NoteHold::SavedHere:
        case NoteHold::TakenBack:
            return {};
        case NoteHold::Opened:
            if (administrator)
                return note +
                       " is saved: take it back with Edit before changing it. Nothing was saved.";
            return note +
                   " is saved: only an administrator can change it, by taking it back with "
                   "Edit. You can read and print it; nothing was saved.";
        case NoteHold::ShownTakenBack:
            return note +
                   " was taken back with Edit by an administrator: only an administrator can "
                   "finish it. You can read and print it; nothing was saved.";
    }
    return {};
}

GrnSaveResult Save(sql::Connection& c, const GrnDocument& d, const QDate& today) {
    const std::vector<LineRead> lines = ReadLines(d);
    if (std::string why = NumbersRefusal(c, d, lines); !why.empty())
        throw std::invalid_argument(why);
    if (std::string why = Refusal(d, lines); !why.empty()) throw std::invalid_argument(why);
    const GrnHeader& h = d.header;
    const int T = h.type;
    const std::string Ttext = std::to_string(T);
    GrnSaveResult r;
    r.totals = Totals(d, lines);
    const double pdisc = r.totals.pdisc;
    const sql::Value grnDate = core::SqlDateValue(h.grnDate);
    // The note's day in the text of the statements run once per line or per
    // item: a date bound on every run is read and checked again each time,
    // one in the text once per text (a text per day).
    const std::string noteDay = core::SqlDateLiteral(h.grnDate);
    const sql::Value poDate = core::SqlDateValue(h.poDate);  // null when none
    const sql::Value entryDate = core::SqlDateValue(today);

    // The profit counts the lines that are written, and only those.
    for (const LineRead& l : lines) {
        if (!Written(l)) continue;
        r.netProfit = Round2(r.netProfit + Round2(l.sale * l.acceptQty - NetOf(l, pdisc)));
        ++r.linesWritten;
    }
    r.margin = sql::FormatNumber(Round2(r.netProfit * 100 / r.totals.netTotal)) + " %";

    sql::Transaction t(c);
    if (h.ownDocument) rules::records::Check(c, h.stored);
    rules::records::CheckParents(
        c, {rules::documents::SupplierAsChosen(h.supplierId, h.supplierName)});
    // A note taken back by Edit keeps its number while the window that took
    // it back runs: another window's note never takes it, so it is never
    // replaced. Once that window is gone the number is free again.
    rules::documents::NumberSeries series = NoteSeries();
    series.held = [T](sql::Connection& conn, long long number) {
        return HeldByRunningWindow(conn, T, number);
    };
    const rules::documents::SaveNumber number = rules::documents::NumberForSave(
        c, series, h.supplierId, T, sql::TrimBlanksAndTabs(h.grnNo), h.ownDocument);
    r.number = number.number;
    r.moved = number.moved;
    const double n = Num(number.number);
    const std::string N = WholeText(n);
    // The note's number is bound where a text would otherwise be new for
    // every note, so that those texts are prepared once.
    const sql::Value noteNo = Whole(n);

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
         sql::Value(sql::TrimBlanksAndTabs(h.billNo)), noteNo, grnDate, Whole(Num(h.poNo)), poDate,
         sql::Value(static_cast<std::int64_t>(h.supplierId)), r.totals.discount,
         sql::Value(sql::TrimBlanksAndTabs(h.remarks)), T,
         sql::Value(sql::TrimBlanksAndTabs(h.userName)), r.totals.total, Round2(pdisc),
         r.totals.netTotal});
    // The serial of the header just written: the only live header of this
    // number and type inside this transaction.
    {
        sql::Recordset s = c.Execute("select SrNo from Purchase where GrnNo=? and Types=?",
                                     {noteNo, sql::Value(T)});
        r.serial = s.Eof() ? 0 : static_cast<long long>(s.Number("SrNo"));
    }
    // The supplier's bill's pages, as the order keeps its own.
    if (core::NumericColumnOf(c, "Purchase", "BillPages"))
        c.Execute("update Purchase set BillPages=? where GrnNo=? and Types=?",
                  {sql::Value(static_cast<std::int64_t>(sql::LeadingNumber(h.billPages))), noteNo,
                   sql::Value(T)});

    // The expiry is the last value: a line without one is saved with the
    // no-expiry day, which stands in the text like the note's day; a line
    // with one binds it.
    const std::string lineInsert =
        "INSERT INTO PurchaseDetail (GrnDate,Post,P,Price,TotalDiscount,dTotalGst,DNetTotal,"
        "dPdisc,dGst,DPLess,R,GrnNo, BarCode, Qty, FreeQty, AcceptQty, RejectQty, Cost, Total, "
        "Discount, ItemCode, types,wQty,SrNo, Expirey) VALUES (" +
        noteDay + ",0,?,?,?,?,?,?,0,0,?,?,?,?,?,?,?,?,?,?,?,?,?,?,";
    const std::string withExpiry = lineInsert + "?)";
    const std::string noExpiry = lineInsert + core::SqlDateLiteral(NoExpiryDate()) + ")";
    // The values every line shares are set once.
    std::vector<sql::Value> v(20);
    v[5] = pdisc;
    v[7] = noteNo;
    v[17] = T;
    v[19] = sql::Value(static_cast<std::int64_t>(r.serial));
    for (size_t k = 0; k < lines.size(); ++k) {
        const LineRead& l = lines[k];
        if (!Written(l)) continue;
        const GrnLine& line = d.lines[k];
        const double net = NetOf(l, pdisc);
        v[0] = sql::Value(sql::TrimBlanksAndTabsView(line.p));
        v[1] = l.sale;
        v[2] = net;  // after the discounts
        v[3] = net;  // with the sales tax (none)
        v[4] = net;  // less the further deduction (none)
        v[6] = line.row + 1;
        // NumbersRefusal has checked it
        v[8] = sql::Value(static_cast<std::int64_t>(l.barcode.value_or(0)));
        v[9] = l.qty;
        v[10] = l.freeQty;
        v[11] = l.acceptQty;
        v[12] = l.rejectQty;
        v[13] = l.cost;
        v[14] = l.total;
        v[15] = l.discount;
        v[16] = sql::Value(sql::TrimBlanksAndTabsView(line.itemCode));
        v[18] = l.wQty;
        const QDate e = ExpiryOf(line);
        const bool none = e == NoExpiryDate();
        v.resize(none ? 20 : 21);
        if (!none) v[20] = core::SqlDateValue(e);
        c.Execute(none ? noExpiry : withExpiry, v);
    }

    c.Execute("Delete from Purchase       where   types=11 and  Grnno=" + N);
    c.Execute("Delete from PurchaseDetail where   types=11 and  Grnno=" + N);
    // Saved again: a version taken back by Edit is history now, held by no one.
    c.Execute("delete from NoteHolds where GrnNo=" + N + " and Types=" + Ttext);

    if (T == doctype::kGoodsReceived) {
        c.Execute(" update PoMaster set Grnno=1 where pono=" + WholeText(Num(h.poNo)) +
                  " and types=1");
        r.ledgerRows = rules::stock::PostGoodsReceived(c, static_cast<long long>(n), h.grnDate);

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
                "Grnno=? and types=1 GROUP BY BarCode, Description, Cost ORDER BY BarCode, "
                "Description, Cost",
                {noteNo});
            for (; !rs.Eof(); rs.MoveNext()) {
                Last x{rs.Field(0), rs.Field(1), rs.Field(2), rs.Field(3)};
                if (!items.empty() && items.back().barcode == x.barcode)
                    items.back() = std::move(x);
                else
                    items.push_back(std::move(x));
            }
        }
        const sql::Value supplier(static_cast<std::int64_t>(h.supplierId));
        c.Execute(
            "Delete from SupplierItems Where SupplierId=? and Barcode in (select BarCode from "
            "PurchaseDetail where GrnNo=? and types=1)",
            {supplier, noteNo});
        // The supplier and its name are the same on every row, and so is the
        // day, which stands in the text as in the lines' insert.
        const std::string itemInsert =
            "insert into SupplierItems (SupplierId,SupplierName,BarCode,Description,Qty,Price,"
            "Sdate) values (?,?,?,?,?,?," +
            noteDay + ")";
        std::vector<sql::Value> row(6);
        row[0] = supplier;
        row[1] = sql::Value(sql::TrimBlanksAndTabsView(h.supplierName));
        for (const Last& x : items) {
            row[2] = x.barcode;
            row[3] = sql::Value(sql::TrimBlanksAndTabs(
                x.description.IsNull() ? std::string() : x.description.Text()));
            row[4] = x.qty;
            row[5] = Round2(x.cost.Number());
            c.Execute(itemInsert, row);
        }

        // The items' net cost: per item the note's net cost over the units
        // received, free units included (the ledger's average).
        std::vector<std::pair<sql::Value, double>> costs;
        {
            sql::Recordset rs = c.Execute(
                "SELECT BarCode, SUM(DNetTotal) AS Net, SUM(AcceptQty + FreeQty) AS Units FROM "
                "PurchaseDetail WHERE GrnNo=? and types=1 GROUP BY BarCode ORDER BY BarCode",
                {noteNo});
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
    r.stored = StoredNote(T, static_cast<long long>(n));
    r.stored.Take(c);
    t.Commit();
    return r;
}

rules::records::Snapshot StoredNote(int type, long long number) {
    const std::string where =
        " where GrnNo=" + std::to_string(number) + " and Types=" + std::to_string(type);
    rules::records::Snapshot s(
        "Note " + std::to_string(number),
        {"select * from Purchase" + where, "select * from PurchaseDetail" + where});
    s.SetNextSteps("Open it again from the list to see it as stored, then change it there.",
                   "Press New and enter it again if it is still wanted.");
    return s;
}

std::string NetCostNote(const GrnSaveResult& r) {
    if (r.netCostSkipped.empty()) return {};
    std::string list;
    for (const std::string& b : r.netCostSkipped) list += (list.empty() ? "" : ", ") + b;
    return "The net cost of these items was left unchanged: their accepted and free quantities "
           "on this note add up to 0: " +
           list + ".";
}

}  // namespace rules::goods_received
