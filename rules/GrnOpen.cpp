/*
 * Reads saved notes back into the form the entry window edits. OpenNote and both taken-back
 * readers go through ReadNote. SetAsideNote re-marks a note as set aside or deleted. NoteHolds
 * records which running program holds a note taken back by Edit, as a "host:pid:start" text from
 * ThisProgram. ProgramRuns checks that text against the process table, and ReleaseEndedHolds
 * empties holds of ended programs. That release runs before each hold is read, so a crashed window
 * stops blocking its note. SetAsideNote writes the hold in the same transaction that re-marks the
 * rows. TakeUpNote claims an empty hold and reads the note in one transaction.
 */
#include "rules/GrnOpen.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/ItemRules.h"
#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/DocumentLines.h"
#include "rules/StockLedger.h"

namespace rules::goods_received {

namespace {

std::string Text(const sql::Recordset& rs, const char* field) {
    // A null field becomes empty, and other text has its blanks and tabs trimmed.
    return rs.IsNull(field) ? std::string() : sql::TrimBlanksAndTabs(rs.Text(field));
}

std::string Number(double v) {
    return sql::FormatNumber(v);
}

// The version of note `number` stored as `stored` (its own type, or 12 for
// a version set aside), of the header `serial` when given, read as a note of
// `type`.
std::optional<OpenedNote> ReadNote(sql::Connection& c, int type, long long number, int stored,
                                   long long serial) {
    // stored equal to type means the live note. For that case a snapshot is taken before reading,
    // so the next save can detect a change made since. A set-aside version gets an empty snapshot.
    // serial 0 adds no SrNo filter.
    const std::string N = std::to_string(number);
    const std::string T = std::to_string(stored);
    // A live note's rows are read first: a change made between this and the
    // reads below makes the window's next save refuse, never pass unnoticed.
    rules::records::Snapshot read;
    if (stored == type) {
        read = StoredNote(type, number);
        read.Take(c);
    }
    sql::Recordset h = c.Execute(
        "select Purchase.*, Supplier.SupplierName from Purchase left outer join Supplier on "
        "Purchase.SupplierId = Supplier.SupplierID where Purchase.GrnNo=" +
        N + " and Purchase.Types=" + T +
        (serial > 0 ? " and Purchase.SrNo=" + std::to_string(serial) : ""));
    // With no header the lines are not read and nothing is returned.
    if (h.Eof()) return std::nullopt;
    OpenedNote note;
    GrnHeader& g = note.header;
    // The header takes the requested type even when the rows are stored as set aside, so a
    // taken-back note opens as its own kind.
    g.type = type;
    g.grnNo = N;
    g.ownDocument = true;
    g.stored = std::move(read);
    g.book = Text(h, "G");
    g.grnDate = core::StoredDate(h.Field("GrnDate"));
    g.poDate = core::StoredDate(h.Field("PoDate"));
    g.poNo = Text(h, "PoNO");
    g.supplierId = static_cast<long long>(h.Number("SupplierId"));
    g.supplierName = Text(h, "SupplierName");
    g.billNo = Text(h, "BillNo");
    g.fileNo = Text(h, "Fileno");
    g.remarks = Text(h, "Remarks");
    g.userName = Text(h, "UserName");
    note.billPages = Text(h, "BillPages");
    const double total = h.Number("Total");
    const double discount = h.Number("Discount");
    g.discount = Number(discount);
    note.total = Number(total);
    note.netTotal = Number(total - discount);
    note.pdisc =
        Number(total != 0 && discount != 0 ? core::RoundHalfEven(discount * 100 / total, 2) : 0);

    // The lines with their item's description and department, straight from
    // the table: the stored warehouse part is not among the view's columns.
    sql::Recordset rs = c.Execute(
        "select PurchaseDetail.R, PurchaseDetail.BarCode, ITEMS.Description, ITEMS.Packing, "
        "PurchaseDetail.P, "
        "PurchaseDetail.Qty, PurchaseDetail.FreeQty, PurchaseDetail.AcceptQty, "
        "PurchaseDetail.RejectQty, PurchaseDetail.wQty, PurchaseDetail.Cost, "
        "PurchaseDetail.Price, PurchaseDetail.Total, PurchaseDetail.Discount, "
        "PurchaseDetail.ItemCode, PurchaseDetail.Expirey, Department.DepartmentName from "
        "PurchaseDetail left outer join ITEMS on PurchaseDetail.BarCode = ITEMS.BARCODE left "
        "outer join Department on ITEMS.DepartmentID = Department.DepartmentID where "
        "PurchaseDetail.GrnNo=" +
        N + " and PurchaseDetail.types=" + T +
        (serial > 0 ? " and PurchaseDetail.SrNo=" + std::to_string(serial) : "") +
        " order by PurchaseDetail.R");
    for (; !rs.Eof(); rs.MoveNext()) {
        OpenedLine o;
        GrnLine& l = o.line;
        o.r = Text(rs, "R");
        // R is 1-based in storage, and the entry row is 0-based: R 1 becomes row 0.
        l.row = static_cast<int>(rs.Number("R")) - 1;
        o.description = Text(rs, "Description");
        o.department = Text(rs, "DepartmentName");
        double qty = rs.Number("Qty"), accept = rs.Number("AcceptQty"), w = rs.Number("wQty"),
               cost = rs.Number("Cost"), sale = rs.Number("Price");
        l.barCode = Text(rs, "BarCode");
        l.p = Text(rs, "P");
        // A pack line is shown as its base item. With divisor 12, quantity 24 becomes 2 and cost
        // 0.5 becomes 6, while the line total is left as stored. P is then taken from the item's
        // Packing.
        if (auto pack = core::PackOf(o.description)) {
            const double d = pack->divisor;
            l.barCode = std::to_string(pack->baseBarcode);
            qty /= d;
            accept /= d;
            w /= d;
            cost *= d;
            sale *= d;
            l.p = rs.Number("Packing") == 1 ? "True" : "False";
        }
        l.qty = Number(qty);
        l.acceptQty = Number(accept);
        l.wQty = Number(w);
        l.freeQty = Number(rs.Number("FreeQty"));
        l.rejectQty = Number(rs.Number("RejectQty"));
        l.cost = Number(cost);
        l.sale = Number(sale);
        const double lineTotal = rs.Number("Total");
        const double lineDiscount = rs.Number("Discount");
        l.total = Number(lineTotal);
        l.discount = Number(lineDiscount);
        // The shown line total is the stored total less the line discount, matching the header's
        // netTotal.
        o.gTotal = Number(lineTotal - lineDiscount);
        l.itemCode = Text(rs, "ItemCode");
        l.expirey = core::StoredDate(rs.Field("Expirey"));
        note.lines.push_back(std::move(o));
    }
    return note;
}

// The fields of /proc/<pid>/stat after the command's name: state first,
// the start time (in clock ticks after boot) 20th. Empty when unreadable.
std::vector<std::string> StatFields(const std::string& pid) {
    std::ifstream f("/proc/" + pid + "/stat");
    std::string line;
    if (!f || !std::getline(f, line)) return {};
    // The search starts from the last ')' because the command name may itself contain spaces or
    // parentheses. After it, the state is field 0 and the start time is field 19.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream rest(line.substr(close + 1));
    std::vector<std::string> out;
    for (std::string field; rest >> field;) out.push_back(field);
    return out;
}

std::string StartOf(const std::string& pid) {
    const std::vector<std::string> f = StatFields(pid);
    // "0" when the process's stat cannot be read.
    return f.size() > 19 ? f[19] : std::string("0");
}

std::string HostName() {
    char name[256] = {};
    // One byte is kept back so the zero-filled buffer stays terminated even if the name is cut
    // off. A failing call gives "localhost".
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

}  // namespace

namespace {

// The last version of note `number` set aside by Edit, read as a note of `type`.
std::optional<OpenedNote> LastSetAside(sql::Connection& c, int type, long long number) {
    // Takes the highest SrNo among set-aside headers of that number, which is the most recent one
    // set aside. No such header gives a null max and so nothing.
    sql::Recordset last =
        c.Execute("select max(SrNo) as SrNo from Purchase where GrnNo=" + std::to_string(number) +
                  " and Types=" + std::to_string(doctype::kSetAside));
    if (last.Eof() || last.IsNull("SrNo")) return std::nullopt;
    return ReadNote(c, type, number, doctype::kSetAside,
                    static_cast<long long>(last.Number("SrNo")));
}

}  // namespace

std::optional<OpenedNote> OpenNote(sql::Connection& c, int type, long long number) {
    // A live note: stored as its own type and read with no SrNo filter.
    return ReadNote(c, type, number, type, 0);
}

std::string ThisProgram() {
    const std::string pid = std::to_string(::getpid());
    // For example "host:1234:56789". The start time tells a later process that reuses pid 1234
    // apart from this one.
    return HostName() + ":" + pid + ":" + StartOf("self");
}

bool ProgramRuns(const std::string& holder) {
    // Parsed from the right, so everything before the pid's colon is the host, even if it contains
    // ':'. A holder that does not parse counts as not running.
    const size_t startAt = holder.rfind(':');
    if (startAt == std::string::npos || startAt == 0) return false;
    const size_t pidAt = holder.rfind(':', startAt - 1);
    if (pidAt == std::string::npos) return false;
    if (holder.substr(0, pidAt) != HostName()) return true;  // cannot be told from here
    const std::string pid = holder.substr(pidAt + 1, startAt - pidAt - 1);
    const std::string start = holder.substr(startAt + 1);
    // The pid must be 1 to 9 digits and positive, which keeps stol in range and avoids signalling
    // 0 or a process group.
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos ||
        std::stol(pid) <= 0)
        return false;
    // For this process's own pid, only the start time decides.
    if (pid == std::to_string(::getpid())) return start == StartOf("self");
    const std::vector<std::string> f = StatFields(pid);
    // A zombie has ended. A different start time means the pid now belongs to another process.
    if (!f.empty()) return f[0] != "Z" && f.size() > 19 && f[19] == start;
    // No process table to read: whether a process of that id exists.
    return ::kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno == EPERM;
}

void ReleaseEndedHolds(sql::Connection& c) {
    struct Hold {
        sql::Value number, type;
        std::string holder;
    };
    // Ended holds are collected while the recordset is open and updated after its scope closes.
    std::vector<Hold> ended;
    {
        sql::Recordset rs =
            c.Execute("select GrnNo, Types, Holder from NoteHolds where Holder<>''");
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::string holder = rs.Text("Holder");
            if (!ProgramRuns(holder)) ended.push_back({rs.Field(0), rs.Field(1), holder});
        }
    }
    for (const Hold& h : ended)
        c.Execute("update NoteHolds set Holder='' where GrnNo=? and Types=? and Holder=?",
                  {h.number, h.type, sql::Value(h.holder)});
}

bool HeldByRunningWindow(sql::Connection& c, int type, long long number) {
    // Ended holds are cleared first, so a crashed window does not count as holding the note.
    ReleaseEndedHolds(c);
    sql::Recordset rs =
        c.Execute("select count(*) as n from NoteHolds where GrnNo=" + std::to_string(number) +
                  " and Types=" + std::to_string(type) + " and Holder<>''");
    return !rs.Eof() && rs.Number("n") > 0;
}

void LeaveNote(sql::Connection& c, int type, long long number, const std::string& holder) {
    // Only this holder's own hold is emptied; another program's hold is untouched.
    c.Execute("update NoteHolds set Holder='' where GrnNo=? and Types=? and Holder=?",
              {sql::Value(static_cast<std::int64_t>(number)), type, sql::Value(holder)});
}

std::string TakenBackListCondition(int type) {
    // Begins with " or " so it can be appended to a list's where clause. It matches set-aside rows
    // whose number has an empty hold for this type.
    return " or (types=" + std::to_string(doctype::kSetAside) +
           " and GrnNo in (select GrnNo from NoteHolds where Types=" + std::to_string(type) +
           " and (Holder is null or Holder='')))";
}

std::optional<OpenedNote> TakeUpNote(sql::Connection& c, int type, long long number,
                                     const std::string& holder) {
    sql::Transaction t(c);
    ReleaseEndedHolds(c);
    const sql::Value n(static_cast<std::int64_t>(number));
    // The conditional update claims the hold only if it is still empty, so two programs cannot
    // both take it up.
    const long long taken = c.Execute(
                                 "update NoteHolds set Holder=? where GrnNo=? and Types=? and "
                                 "(Holder is null or Holder='')",
                                 {sql::Value(holder), n, type})
                                .RecordsAffected();
    // Zero rows means the note is held or has no hold row. This and the next early return leave
    // before Commit, so nothing is committed.
    if (taken == 0) return std::nullopt;
    std::optional<OpenedNote> note = LastSetAside(c, type, number);
    if (!note) return std::nullopt;
    t.Commit();
    return note;
}

std::optional<OpenedNote> ReadTakenBackNote(sql::Connection& c, int type, long long number) {
    ReleaseEndedHolds(c);
    // Same test as TakeUpNote, but read-only: it only checks that the hold is empty and claims
    // nothing.
    sql::Recordset free = c.Execute(
        "select count(*) as n from NoteHolds where GrnNo=? and Types=? and (Holder is null or "
        "Holder='')",
        {sql::Value(static_cast<std::int64_t>(number)), type});
    if (free.Eof() || free.Number("n") == 0) return std::nullopt;
    return LastSetAside(c, type, number);
}

SetAside SetAsideNote(sql::Connection& c, int type, long long number, int status,
                      const rules::records::Snapshot& stored, const std::string& holder) {
    // The status is checked before any transaction is opened or any row is touched.
    if (status != doctype::kSetAside && status != doctype::kDeleted)
        throw std::invalid_argument("A note is set aside as 12 or deleted as 13, not as " +
                                    std::to_string(status) + ".");
    const std::string N = std::to_string(number);
    const std::string T = std::to_string(type);
    const std::string S = std::to_string(status);
    SetAside out;
    sql::Transaction t(c);
    // The window's snapshot is checked inside the transaction, before any row is re-marked.
    rules::records::Check(c, stored);
    {
        sql::Recordset h =
            c.Execute("select PoNO from Purchase where GrnNo=" + N + " and Types=" + T);
        // No live header: the result keeps headers 0 and no rows are changed.
        if (h.Eof()) return out;
        // The order number is read before the header's type changes, since the lookup filters on
        // the live type.
        out.order = static_cast<long long>(h.Number("PoNO"));
    }
    out.headers =
        c.Execute("update Purchase  set types=" + S + " Where Grnno=" + N + " and types=" + T)
            .RecordsAffected();
    out.lines =
        c.Execute("update PurchaseDetail  set types=" + S + " Where Grnno=" + N + " and types=" + T)
            .RecordsAffected();
    // Taken back: held by this window's program until it is saved again.
    c.Execute("delete from NoteHolds where GrnNo=" + N + " and Types=" + T);
    if (status == doctype::kSetAside)
        c.Execute("insert into NoteHolds (GrnNo, Types, Holder) values (?,?,?)",
                  {sql::Value(static_cast<std::int64_t>(number)), type, sql::Value(holder)});
    // Only a goods-received note has a ledger posting and an order to set back to not received.
    // For other types the order is reported as 0.
    if (type == doctype::kGoodsReceived) {
        out.ledgerRows = rules::stock::DeletePosting(c, {rules::stock::kGoodsReceived, number});
        c.Execute("update PoMaster set Grnno=0 where pono=" + std::to_string(out.order) +
                  " and types=1");
    } else {
        out.order = 0;
    }
    t.Commit();
    return out;
}

}  // namespace rules::goods_received
