#include "rules/BillPost.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "core/DiskRoom.h"
#include "core/Errors.h"
#include "core/ItemRules.h"
#include "core/QueryRoutines.h"
#include "core/Settings.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Rounding.h"
#include "core/sql/Trim.h"
#include "rules/PostingLock.h"
#include "rules/TillBillRows.h"

namespace rules::day_closing {

namespace {

using Lines = std::vector<TillLine>;

// How far a bill's lines may exceed its amount and the bill still post.
constexpr double kMostExcess = 10;

bool SameAmount(double a, double b) {
    return sql::RoundHalfEven(a, 4) == sql::RoundHalfEven(b, 4);
}

std::string AmountText(double v) {
    return sql::FormatNumber(v);
}

// The four values that find a bill's rows in the office and on the till (the
// date in its stored form, which the date comparison takes without parsing).
std::vector<sql::Value> KeyValues(const TillBill& b) {
    return {sql::Value(b.counterId), sql::Value(b.billNo), core::StoredDateValue(b.billDate),
            sql::Value(b.types)};
}

const char* const kWhereBill = " where counterid=? and billno=? and BillDate=? and types=?";

// What became of one bill in the office transaction.
enum class Copy { Posted, AlreadyPosted, Replaced, Refused };

struct CopyResult {
    Copy copy = Copy::Refused;
    std::string why;   // for Refused
    size_t lines = 0;  // the lines the office holds of it: the lines to mark
};

double Sign(const TillBill& b) {
    return b.IsReturn() ? -1 : 1;
}

void InsertHeader(sql::Connection& main, const TillBill& b) {
    main.Execute(
        "INSERT INTO BillMaster   (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName,  "
        "Total,Cash, Less,Types,UserID,Shiftid,CardNo,post)  values(?,?,?,?,?,?,?,?,?,?,?,?,?,0)",
        {sql::Value(b.billNo), core::SqlDateValue(b.billDate), b.billTime, b.userName,
         sql::Value(b.counterId), b.shiftName, Bound(Sign(b) * b.total), Bound(b.cash),
         Bound(b.less), sql::Value(b.types), Bound(b.userId), Bound(b.shiftId), b.cardNo});
}

// The lines, then the rewrite of alias lines to the real item and of pack
// lines to the base item (the base item's quantity, price and cost per
// piece), each as the till's item description tells it.
void InsertLines(sql::Connection& main, const TillBill& b, const Lines& lines) {
    const double sign = Sign(b);
    const sql::Value date = core::SqlDateValue(b.billDate);
    for (const TillLine& l : lines) {
        const double q = sign * l.qty;
        main.Execute(
            " INSERT INTO BillDetail  (BillDate, BillNo, BarCode, Qty, Price,Cost, "
            "ItemCode,Types,UserID,shiftid,CounterID,Post,cPrice,iDiscount,Saleid,Free)  values "
            "(?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?)",
            {date, sql::Value(b.billNo), Bound(l.barCode), Bound(q), Bound(l.price), Bound(l.cost),
             l.itemCode, sql::Value(l.types), Bound(l.userId), Bound(l.shiftId),
             sql::Value(b.counterId), l.cPrice, l.iDiscount, l.saleId, l.free});
        if (core::IsNumberText(l.longDescription)) {
            // An alias: every office line of the alias barcode becomes a
            // line of the real item.
            main.Execute("Update BillDetail set Barcode=? where Barcode=?",
                         {Bound(sql::LeadingNumber(l.longDescription)), Bound(l.barCode)});
        } else if (const auto pack = core::PackOf(l.longDescription)) {
            const double f = pack->divisor;
            main.Execute(
                "update BillDetail set ItemCode='NotPacking', BarCode=?,Qty=?, Price=?, Cost=? "
                "Where Barcode=? and BillDate=? and Types=? and Billno=? and Qty=? and Price=? "
                "and Cost=?",
                {sql::Value(static_cast<std::int64_t>(pack->baseBarcode)), Bound(q / f),
                 Bound(f * l.price), Bound(f * l.cost), Bound(l.barCode), date, sql::Value(l.types),
                 sql::Value(b.billNo), Bound(q), Bound(l.price), Bound(l.cost)});
        }
    }
}

// How the office's header of a bill differs from the till's ("" when it
// does not): Total (as the office keeps it), Cash, Less, UserID, ShiftID,
// CardNo.
std::string HeaderDifference(const sql::Recordset& h, const TillBill& b, double totalSign) {
    std::string differs;
    auto amount = [&](const char* what, double office, double till) {
        if (!SameAmount(office, till) && differs.empty())
            differs = std::string(what) + " " + AmountText(office) + " in the office, " +
                      AmountText(till) + " on the counter";
    };
    amount("Total", h.Number("Total"), totalSign * b.total);
    amount("Cash", h.Number("Cash"), b.cash);
    amount("Less", h.Number("Less"), b.less);
    amount("UserID", h.Number("UserID"), b.userId);
    amount("ShiftID", h.Number("Shiftid"), b.shiftId);
    if (differs.empty() && sql::TrimBlanks(h.Text("CardNo")) != sql::TrimBlanks(b.cardNo))
        differs = "CardNo \"" + h.Text("CardNo") + "\" in the office, \"" + b.cardNo +
                  "\" on the counter";
    return differs;
}

std::string AnotherBill(const std::string& differs) {
    return "the office already holds another bill under its counter, day, number and type (" +
           differs + "); nothing was changed";
}

// The office's copy of a bill it already holds: the same (only marked),
// partial (replaced), or another bill (refused).
CopyResult Compare(sql::Connection& main, const TillBill& b, const Lines& lines) {
    const sql::Recordset h = main.Execute(
        std::string("select Total, Cash, Less, UserID, Shiftid, CardNo from BillMaster") +
            kWhereBill,
        KeyValues(b));
    if (h.Eof())
        // refused by the key and yet not found: nothing to compare with
        return {Copy::Refused,
                "the office refused its copy as a duplicate, but holds no bill with its counter, "
                "day, number and type"};
    const std::string differs = HeaderDifference(h, b, Sign(b));
    if (!differs.empty()) return {Copy::Refused, AnotherBill(differs)};
    const double officeLines =
        main.Execute(std::string("select count(*) from BillDetail") + kWhereBill, KeyValues(b))
            .Field(0)
            .Number();
    if (officeLines == static_cast<double>(lines.size()))
        return {Copy::AlreadyPosted, {}, lines.size()};
    main.Execute(std::string("delete from BillDetail") + kWhereBill, KeyValues(b));
    main.Execute(std::string("delete from BillMaster") + kWhereBill, KeyValues(b));
    InsertHeader(main, b);
    InsertLines(main, b, lines);
    return {Copy::Replaced, {}, lines.size()};
}

// Copies one bill into the office (inside the caller's savepoint).
CopyResult CopyBill(sql::Connection& main, const TillBill& b, const Lines& lines) {
    // Looked up first: an office table without the unique key (a shop's
    // database made before it, or by another program) would take a bill
    // copied but not marked a second time.
    if (main.Execute(std::string("select count(*) from BillMaster") + kWhereBill, KeyValues(b))
            .Field(0)
            .Number() > 0)
        return Compare(main, b, lines);
    try {
        InsertHeader(main, b);
    } catch (const sql::DbError& e) {
        if (e.Number() != sql::kDuplicateKeyError) throw;
        return Compare(main, b, lines);
    }
    InsertLines(main, b, lines);
    return {Copy::Posted, {}, lines.size()};
}

// Whether a bill the mark found no unmarked row of was marked whole before
// (by a run that posted it meanwhile): its header and all `lines` lines
// marked on the till, and the office holding the same header with as many
// lines.
bool MarkedWhole(sql::Connection& main, sql::Connection& till, const TillBill& b, size_t lines) {
    auto count = [&](sql::Connection& c, const std::string& sqlText) {
        return static_cast<long long>(c.Execute(sqlText, KeyValues(b)).Field(0).Number());
    };
    const long long want = static_cast<long long>(lines);
    if (count(till, std::string("select count(*) from BillMaster") + kWhereBill + " and post=1") !=
            1 ||
        count(till, std::string("select count(*) from BillDetail") + kWhereBill + " and post=1") !=
            want)
        return false;
    const sql::Recordset h = main.Execute(
        std::string("select Total, Cash, Less, UserID, Shiftid, CardNo from BillMaster") +
            kWhereBill,
        KeyValues(b));
    return h.RecordCount() == 1 && HeaderDifference(h, b, Sign(b)).empty() &&
           count(main, std::string("select count(*) from BillDetail") + kWhereBill) == want;
}

// The day's row of BillDate, which the stock-ledger rebuild reads.
void NoteDay(sql::Connection& main, const QDate& day) {
    main.Execute("delete from BillDate where SaleDate=?", {core::SqlDateValue(day)});
    main.Execute("insert into BillDate (SaleDate) values(?)", {core::SqlDateValue(day)});
}

// The barcodes by which a bill's lines on the till and in the view differ.
std::string LineDifference(sql::Connection& till, const TillBill& b, const Lines& viewLines) {
    std::map<double, int> count;
    for (sql::Recordset rs = till.Execute(
             std::string("select BarCode from BillDetail") + kWhereBill + " and Post=0",
             KeyValues(b));
         !rs.Eof(); rs.MoveNext())
        ++count[rs.Field(0).Number()];
    for (const TillLine& l : viewLines) --count[l.barCode];
    std::string missing, twice;
    for (const auto& [barcode, n] : count) {
        if (n > 0) missing += (missing.empty() ? "" : ", ") + sql::FormatNumber(barcode);
        if (n < 0) twice += (twice.empty() ? "" : ", ") + sql::FormatNumber(barcode);
    }
    std::string why = "its lines cannot all be read with their items:";
    if (!missing.empty()) why += " barcode " + missing + " is not among the counter's items;";
    if (!twice.empty()) why += " barcode " + twice + " is among the counter's items twice;";
    return why + " send the items to the counter again";
}

// Why a bill read from the till cannot be posted, "" when it can.
std::string Refusal(sql::Connection& till, const TillBill& b, const Lines& lines,
                    long long tillLineCount) {
    if (!b.bad.empty()) return "its " + b.bad + " where a number belongs";
    for (const TillLine& l : lines)
        if (!l.bad.empty()) return "a line's " + l.bad + " where a number belongs";
    if (tillLineCount != static_cast<long long>(lines.size()))
        return LineDifference(till, b, lines);
    double lineSum = 0;
    for (const TillLine& l : lines) lineSum += l.qty * l.price;
    const double excess = sql::RoundHalfEven(lineSum - (b.total + b.less), 0);
    if (excess > kMostExcess)
        return "its lines come to " + AmountText(excess) +
               " more than its amount (Total and Less); correct it on the counter";
    return {};
}

struct ToMark {
    const TillBill* bill;
    size_t lines;
    Copy copy;
};

void Count(PostedCounter& out, Copy copy) {
    if (copy == Copy::Posted) ++out.posted;
    if (copy == Copy::AlreadyPosted) ++out.alreadyPosted;
    if (copy == Copy::Replaced) ++out.replaced;
}

// What marking a bill on the till found.
struct Marking {
    std::string why;  // why the marks are undone ("" when the bill is marked)
    // Another run had marked it whole already, and the office holds it as
    // the till does: it counts as already posted.
    bool markedBefore = false;
};

// What a transfer does with each bill; the run around it is the same for
// the posted and the cleared bills.
struct Transfer {
    // Why the bill cannot go ("" when it can), before anything is written.
    std::function<std::string(const TillBill&)> refusal;
    // Copies it into the office, inside its savepoint; may be Refused.
    std::function<CopyResult(const TillBill&)> copy;
    // Marks it on the till, inside its savepoint.
    std::function<Marking(const ToMark&)> mark;
    // Told when a chunk's office transaction begins, and when a bill's
    // savepoint has been kept.
    std::function<void()> chunkBegins;
    std::function<void()> kept;
    const char* marked;  // "marked posted", "marked transferred"
    const char* next;    // "the next Post", "the next Clear Bill"
};

// Marks the bills whose copies the office committed: a savepoint per bill
// in one till transaction.
void MarkOnTill(sql::Connection& till, const Transfer& tr, const std::vector<ToMark>& marks,
                PostedCounter& out) {
    std::vector<Copy> kept;
    std::vector<RefusedBill> notMarked;
    auto notMarkedWhy = [&](const std::string& error) {
        return std::string("copied, but not ") + tr.marked + " on the counter (" + error + "); " +
               tr.next + " marks it";
    };
    std::optional<sql::Transaction> t;
    try {
        t.emplace(till);
    } catch (const std::exception& e) {
        // the counter is busy (its own program writing a bill): the copies
        // stand in the office and wait for their marks
        for (const ToMark& m : marks)
            out.refused.push_back(
                {m.bill->billNo, m.bill->types, notMarkedWhy(core::DescribeError(e))});
        return;
    }
    for (const ToMark& m : marks) {
        const TillBill& b = *m.bill;
        try {
            sql::Transaction one(till);
            const Marking marking = tr.mark(m);
            if (!marking.why.empty()) {
                one.Rollback();
                notMarked.push_back({b.billNo, b.types, marking.why});
                continue;
            }
            one.Commit();
            kept.push_back(marking.markedBefore ? Copy::AlreadyPosted : m.copy);
        } catch (const std::exception& e) {
            notMarked.push_back({b.billNo, b.types, notMarkedWhy(core::DescribeError(e))});
        }
    }
    try {
        t->Commit();
    } catch (const std::exception& e) {
        for (const ToMark& m : marks)
            out.refused.push_back(
                {m.bill->billNo, m.bill->types, notMarkedWhy(core::DescribeError(e))});
        return;
    }
    for (Copy c : kept) Count(out, c);
    out.refused.insert(out.refused.end(), notMarked.begin(), notMarked.end());
}

// The bills in chunks: each chunk copied in one office transaction (a
// savepoint per bill), committed, and then marked on the till. Stop is taken
// between bills: the chunk so far is committed and marked as a whole chunk
// is, and the bills from there on are not touched. Before each chunk a save
// that waits for the office (another window's, another computer's) goes
// first, so that it is answered between two chunks rather than after the
// whole transfer; the bar and Stop go on meanwhile, and Stop pressed then
// ends the transfer before the chunk.
void RunTransfer(sql::Connection& main, sql::Connection& till, const std::vector<TillBill>& bills,
                 const Transfer& tr, int total, const BillProgress& progress, const BillStop& stop,
                 PostedCounter& out) {
    total = std::max<int>(total, static_cast<int>(bills.size()));
    int done = 0;
    if (progress) progress(0, total);
    auto stoppedBefore = [&](size_t at) {
        const size_t after = bills.size() - at - 1;
        out.stopPressed = true;
        out.stopped = "Stop was pressed before " + BillName(bills[at].billNo, bills[at].types) +
                      ": it" +
                      (after == 0 ? std::string()
                                  : " and the " + std::to_string(after) + " bill" +
                                        (after == 1 ? "" : "s") + " after it") +
                      " stay as they are on the counter, for " + tr.next;
    };
    for (size_t first = 0; first < bills.size(); first += kBillsPerCommit) {
        bool stopAsked = false;
        main.GiveWay([&] {
            if (progress) progress(done, total);
            stopAsked = stop && stop();
            return stopAsked;
        });
        if (stopAsked) {
            stoppedBefore(first);
            return;
        }
        const size_t end = std::min(bills.size(), first + kBillsPerCommit);
        std::vector<ToMark> marks;
        std::vector<RefusedBill> refused;
        size_t stoppedAt = end;  // the first bill Stop left as it is
        try {
            sql::Transaction office(main);
            if (tr.chunkBegins) tr.chunkBegins();
            for (size_t i = first; i < end; ++i) {
                if (stop && stop()) {
                    stoppedAt = i;
                    break;
                }
                const TillBill& b = bills[i];
                if (progress) progress(++done, total);
                const std::string why = tr.refusal(b);
                if (!why.empty()) {
                    refused.push_back({b.billNo, b.types, why});
                    continue;
                }
                try {
                    sql::Transaction one(main);
                    const CopyResult r = tr.copy(b);
                    if (r.copy == Copy::Refused) {
                        one.Rollback();
                        refused.push_back({b.billNo, b.types, r.why});
                        continue;
                    }
                    one.Commit();
                    if (tr.kept) tr.kept();
                    marks.push_back({&b, r.lines, r.copy});
                } catch (const std::exception& e) {
                    refused.push_back({b.billNo, b.types,
                                       "the office could not take it (" + core::DescribeError(e) +
                                           "); nothing of it was kept"});
                }
            }
            office.Commit();
        } catch (const std::exception& e) {
            // The chunk's copies are gone: none of its bills is marked.
            out.refused.insert(out.refused.end(), refused.begin(), refused.end());
            out.stopped = "the office could not keep the bills from " +
                          BillName(bills[first].billNo, bills[first].types) + " on (" +
                          core::DescribeError(e) +
                          "); they and the bills after them stay as they were";
            return;
        }
        out.refused.insert(out.refused.end(), refused.begin(), refused.end());
        MarkOnTill(till, tr, marks, out);
        if (stoppedAt < end) {
            stoppedBefore(stoppedAt);
            return;
        }
    }
}

// ---- The cleared bills ----

// A cleared bill in the office: as the counter holds it (a return keeps its
// sign), under the counter's own digit.
void InsertClearedBill(sql::Connection& main, const TillBill& b, const Lines& lines) {
    const sql::Value date = core::SqlDateValue(b.billDate);
    main.Execute(
        "INSERT INTO BillMasterClear   (BillNo, BillDate, BillTime, UserName, CounterID, "
        "ShiftName,  Total,Cash, Less,Types,UserID,Shiftid,CardNo,post)  "
        "values(?,?,?,?,?,?,?,?,?,?,?,?,?,0)",
        {sql::Value(b.billNo), date, b.billTime, b.userName, sql::Value(b.counterId), b.shiftName,
         Bound(b.total), Bound(b.cash), Bound(b.less), sql::Value(b.types), Bound(b.userId),
         Bound(b.shiftId), b.cardNo});
    for (const TillLine& l : lines)
        main.Execute(
            " INSERT INTO BillDetailClear  (BillDate, BillNo, BarCode, Qty, Price,Cost, "
            "ItemCode,Types,UserID,shiftid,CounterID,Post,cPrice,iDiscount)  values "
            "(?,?,?,?,?,?,?,?,?,?,?,0,?,?)",
            {date, sql::Value(b.billNo), Bound(l.barCode), Bound(l.qty), Bound(l.price),
             Bound(l.cost), l.itemCode, sql::Value(l.types), Bound(l.userId), Bound(l.shiftId),
             sql::Value(b.counterId), l.cPrice, l.iDiscount});
}

// Copies a cleared bill unless the office holds it: looked up by its four
// values, since an office table of an older shop may have no key on them
// (and may already hold a bill twice: such a bill is listed, not touched).
CopyResult CopyClearedBill(sql::Connection& main, const TillBill& b, const Lines& lines) {
    const sql::Recordset h = main.Execute(
        std::string("select Total, Cash, Less, UserID, Shiftid, CardNo from BillMasterClear") +
            kWhereBill,
        KeyValues(b));
    if (h.RecordCount() > 1)
        return {Copy::Refused, "the office holds it " + std::to_string(h.RecordCount()) +
                                   " times already; nothing was changed (remove the repeats "
                                   "there)"};
    if (h.RecordCount() == 0) {
        InsertClearedBill(main, b, lines);
        return {Copy::Posted, {}, lines.size()};
    }
    const std::string differs = HeaderDifference(h, b, 1);
    if (!differs.empty()) return {Copy::Refused, AnotherBill(differs)};
    const double officeLines =
        main.Execute(std::string("select count(*) from BillDetailClear") + kWhereBill, KeyValues(b))
            .Field(0)
            .Number();
    if (officeLines == static_cast<double>(lines.size()))
        return {Copy::AlreadyPosted, {}, lines.size()};
    main.Execute(std::string("delete from BillDetailClear") + kWhereBill, KeyValues(b));
    main.Execute(std::string("delete from BillMasterClear") + kWhereBill, KeyValues(b));
    InsertClearedBill(main, b, lines);
    return {Copy::Replaced, {}, lines.size()};
}

// The posting lock for a Post or a Clear Bill, or (when another station
// holds it) a result that says who does; the lock is held while the
// returned object lives.
PostingLock TakePostingLock(const core::CounterAccess& s, sql::Connection& office,
                            PostResult& result) {
    PostingLock lock(office, s.LockHolder, result.cleared ? "Clear Bill" : "Post");
    if (!lock.Held()) {
        result.busy = true;
        result.busyWith = lock.Holder();
    }
    return lock;
}

// The office's connection as Post and Clear Bill use it, noting whether a
// statement or a transaction's end failed on it (and not on a till).
class OfficeWriteWatch : public sql::ForwardingConnection {
  public:
    using sql::ForwardingConnection::ForwardingConnection;
    bool Failed() const { return failed_; }
    // Whether a failure said the database's disk had no room.
    bool SaidFull() const { return full_; }

    sql::Recordset Execute(std::string_view sqlText) override {
        return Noted([&] { return ForwardingConnection::Execute(sqlText); });
    }
    sql::Recordset Execute(std::string_view sqlText,
                           const std::vector<sql::Value>& params) override {
        return Noted([&] { return ForwardingConnection::Execute(sqlText, params); });
    }
    std::unique_ptr<sql::RowStream> Stream(std::string_view sqlText) override {
        return Noted([&] { return ForwardingConnection::Stream(sqlText); });
    }
    std::unique_ptr<sql::RowStream> Stream(std::string_view sqlText,
                                           const std::vector<sql::Value>& params) override {
        return Noted([&] { return ForwardingConnection::Stream(sqlText, params); });
    }
    void BeginTrans() override {
        Noted([&] { ForwardingConnection::BeginTrans(); });
    }
    void CommitTrans() override {
        Noted([&] { ForwardingConnection::CommitTrans(); });
    }

  private:
    template <class F>
    auto Noted(F f) -> decltype(f()) {
        try {
            return f();
        } catch (const sql::DbError& e) {
            failed_ = true;
            full_ = full_ || e.Number() == sql::kDiskFullError;
            throw;
        } catch (...) {
            failed_ = true;
            throw;
        }
    }
    bool failed_ = false;
    bool full_ = false;
};

// This computer's full disk, when the office database lives on it (the
// embedded backend keeps it in the data folder) and the office failed.
std::string OfficeDiskFull(const core::CounterAccess& s, sql::Connection& main, bool officeFailed,
                           bool saidFull) {
    if (!officeFailed || main.BackupFilesOnServer()) return {};
    return core::ThisComputersFullDisk(s.settings, saidFull);
}

// The walk of a Post or a Clear Bill, once the posting lock is held: every
// counter reached is transferred by `transfer` (it keeps its own
// transactions), and every visit is listed in the result, with the counter's
// outcome when it was done.
using TillTransfer =
    std::function<PostedCounter(sql::Connection& till, const core::CounterVisit& visit)>;

void WalkTransferCounters(OfficeWriteWatch& main, sql::Connection& office, core::CounterAccess& s,
                          std::string_view counterList, const core::WalkHooks& hooks,
                          const core::CounterOpener& open, const TillTransfer& transfer,
                          PostResult& result) {
    core::WalkOptions options;
    options.zero = core::ZeroHost::Local;
    options.tillTransaction = false;  // the transfer keeps its own
    const core::WalkResult walk =
        core::WalkCountersListing(s, counterList, options, open, transfer, hooks, result.counters);
    result.blankList = walk.blankList;
    result.cancelled = walk.cancelled;
    for (const PostedCounter& c : result.counters)
        result.cancelled = result.cancelled || c.stopPressed;
    result.officeNotWritten = OfficeDiskFull(s, office, main.Failed(), main.SaidFull());
}

}  // namespace

std::string TransferRefusal(const QDate& from, const QDate& to) {
    if (!to.isValid())
        return "The To box holds no date: choose the day whose bills are transferred.";
    if (!from.isValid())
        return "The From box holds no date: choose the day of the counter-wise sale report.";
    return {};
}

std::string RefusedBill::Text() const {
    return BillName(billNo, types) + ": " + why;
}

bool PostedCounter::AllPosted() const {
    return visit.state == core::CounterVisit::State::Done && refused.empty() && stopped.empty();
}

bool PostResult::AllPosted() const {
    if (blankList || cancelled || busy || !officeNotWritten.empty()) return false;
    for (const PostedCounter& c : counters)
        if (!c.AllPosted()) return false;
    return true;
}

std::string PostResult::Text() const {
    std::ostringstream t;
    if (!officeNotWritten.empty())
        t << "The office database cannot be written: " << officeNotWritten
          << ": free room on it, then " << (cleared ? "Clear Bill" : "Post") << " again.\n";
    if (busy)
        return PostingLockRefusal(busyWith, cleared ? "transferred" : "posted",
                                  cleared ? "Clear Bill" : "Post");
    if (blankList) t << "The counter list holds only blanks: no counter was visited.\n";
    for (const PostedCounter& c : counters) {
        const core::CounterVisit& v = c.visit;
        t << core::VisitHeading(v);
        if (v.state == core::CounterVisit::State::NotADigit) continue;
        if (v.state == core::CounterVisit::State::NotReached) {
            t << "not reached, nothing " << (cleared ? "transferred" : "posted") << ": " << v.reason
              << "\n";
            continue;
        }
        if (v.state == core::CounterVisit::State::Failed) {
            t << "failed before its bills were " << (cleared ? "transferred" : "posted") << ": "
              << v.reason << "\n";
            continue;
        }
        const char* done = cleared ? "transferred" : "posted";
        t << c.posted << " " << done << ", " << c.alreadyPosted << " already " << done << ", "
          << c.replaced << " replaced, " << c.refused.size() << " not " << done << ".";
        for (const RefusedBill& r : c.refused) t << "\n  " << r.Text();
        if (!c.stopped.empty()) t << "\n  Stopped: " << c.stopped;
        t << "\n";
    }
    if (cancelled) {
        int done = 0;
        bool midCounter = false;
        for (const PostedCounter& c : counters) {
            done += c.posted + c.replaced;
            midCounter = midCounter || c.stopPressed;
        }
        const char* what = cleared ? "transferred" : "posted";
        if (midCounter)
            t << "Stop was pressed: " << done << " bill" << (done == 1 ? " was " : "s were ")
              << what << " before it, each whole; the bills after it wait for the next "
              << (cleared ? "Clear Bill" : "Post") << ".\n";
        else
            t << "The transfer was stopped before the next counter.\n";
    }
    if (counters.empty() && !blankList) t << "No counter was named: no bill was transferred.\n";
    std::string text = t.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

PostedCounter PostTillBills(sql::Connection& main, sql::Connection& till, const QDate& day,
                            const BillProgress& progress, const BillStop& stop) {
    PostedCounter out;
    const sql::Value dayValue = core::SqlDateValue(day);
    // One consistent reading of the counter's bills of the day, their lines
    // through the bill-line view, and how many lines each has on the till.
    std::vector<TillBill> bills;
    std::map<BillKey, Lines> lines;
    std::map<BillKey, long long> tillLineCount;
    int total = 0;
    {
        sql::Transaction reading(till);
        total =
            static_cast<int>(till.Execute(" Select count(*) as MaxR from BillMaster where Post=0 ")
                                 .Field(0)
                                 .Number());
        bills = ReadBills(
            *till.Stream("Select * from BillMasterpost where 1=1  and Billdate =? Order by Billno ",
                         {dayValue}));
        lines = ReadLines(*till.Stream("Select * from v_BillDetail where Post=0 and Billdate=? "
                                       "order by CounterID, BillNo, Types",
                                       {dayValue}),
                          true);
        {
            auto counts = till.Stream(
                "select CounterID, BillNo, Types, count(*) from BillDetail where Post=0 and "
                "BillDate=? group by CounterID, BillNo, Types",
                {dayValue});
            while (counts->Next())
                tillLineCount[{std::llround(counts->Field(0).Number()),
                               std::llround(counts->Field(1).Number()),
                               std::llround(counts->Field(2).Number())}] =
                    std::llround(counts->Field(3).Number());
        }
        reading.Rollback();  // nothing was written
    }
    static const Lines kNoLines;
    auto linesOf = [&](const TillBill& b) -> const Lines& {
        const auto found = lines.find(b.Key());
        return found == lines.end() ? kNoLines : found->second;
    };
    // The day's BillDate row goes in once per chunk, with its first bill.
    bool dayNoted = false, dayWritten = false;
    Transfer tr;
    tr.marked = "marked posted";
    tr.next = "the next Post";
    tr.chunkBegins = [&] { dayNoted = false; };
    tr.kept = [&] { dayNoted = dayNoted || dayWritten; };
    tr.refusal = [&](const TillBill& b) {
        const auto counted = tillLineCount.find(b.Key());
        return Refusal(till, b, linesOf(b), counted == tillLineCount.end() ? 0 : counted->second);
    };
    tr.copy = [&](const TillBill& b) {
        dayWritten = false;
        CopyResult r = CopyBill(main, b, linesOf(b));
        if ((r.copy == Copy::Posted || r.copy == Copy::Replaced) && !dayNoted) {
            NoteDay(main, b.billDate);
            dayWritten = true;
        }
        return r;
    };
    tr.mark = [&](const ToMark& m) -> Marking {
        const TillBill& b = *m.bill;
        const long long headers =
            till.Execute(std::string("Update BillMaster set Post=1") + kWhereBill + " and post=0",
                         KeyValues(b))
                .RecordsAffected();
        const long long marked =
            till.Execute(std::string("Update BillDetail set Post=1") + kWhereBill + " and post=0",
                         KeyValues(b))
                .RecordsAffected();
        if (headers == 1 && marked == static_cast<long long>(m.lines)) return {};
        if (headers == 0 && marked == 0 && MarkedWhole(main, till, b, m.lines)) return {{}, true};
        return {"it changed on the counter while it was posted (" + std::to_string(marked) +
                " lines to mark, " + std::to_string(m.lines) +
                " copied); it stays unposted there and the next Post brings the office copy up "
                "to date"};
    };
    RunTransfer(main, till, bills, tr, total, progress, stop, out);
    return out;
}

PostResult PostBills(sql::Connection& office, core::CounterAccess& s, std::string_view counterList,
                     const QDate& day, const core::WalkHooks& hooks,
                     const core::CounterOpener& open, const BillProgress& progress) {
    PostResult result;
    const PostingLock lock = TakePostingLock(s, office, result);
    if (!lock.Held()) return result;
    OfficeWriteWatch main(office);
    // The till checks after the transfer copy the counters' cash checks again.
    try {
        main.Execute(" delete  FROM         SaleCheckTable ");
    } catch (const sql::DbError& e) {
        result.officeNotWritten =
            OfficeDiskFull(s, office, true, e.Number() == sql::kDiskFullError);
        if (result.officeNotWritten.empty()) throw;
        return result;  // no counter was visited
    }
    // Each chunk's commit stays in the office's log, and the log goes into
    // the file once, at the end: a checkpoint per chunk wrote the pages of
    // the office's big indexes again and again.
    const auto oneWrite = office.OneFileWriteAtEnd();
    WalkTransferCounters(
        main, office, s, counterList, hooks, open,
        [&](sql::Connection& till, const core::CounterVisit&) {
            return PostTillBills(main, till, day, progress, hooks.StopAsked);
        },
        result);
    return result;
}

PostedCounter ClearTillBills(sql::Connection& main, sql::Connection& till, int counter,
                             const QDate& day, const BillProgress& progress, const BillStop& stop) {
    PostedCounter out;
    const std::vector<sql::Value> where = {sql::Value(counter), core::SqlDateValue(day)};
    std::vector<TillBill> bills;
    std::map<BillKey, Lines> lines;
    int total = 0;
    {
        sql::Transaction reading(till);
        total = static_cast<int>(
            till.Execute(" Select count(*) as MaxR from BillMasterClear where Post=0 and  "
                         "counterid=?",
                         {sql::Value(counter)})
                .Field(0)
                .Number());
        // Every cleared bill of the day, transferred or not: the office is
        // looked up for each.
        bills = ReadBills(*till.Stream(
            "Select * from BillMasterClear where counterid=? and Billdate =? Order by Billno ",
            where));
        lines = ReadLines(*till.Stream("Select * from BillDetailClear where counterid=? and "
                                       "Billdate=? order by BillNo, Types",
                                       where),
                          false);
        reading.Rollback();  // nothing was written
    }
    static const Lines kNoLines;
    auto linesOf = [&](const TillBill& b) -> const Lines& {
        const auto found = lines.find(b.Key());
        return found == lines.end() ? kNoLines : found->second;
    };
    Transfer tr;
    tr.marked = "marked transferred";
    tr.next = "the next Clear Bill";
    tr.refusal = [&](const TillBill& b) -> std::string {
        if (!b.bad.empty()) return "its " + b.bad + " where a number belongs";
        for (const TillLine& l : linesOf(b))
            if (!l.bad.empty()) return "a line's " + l.bad + " where a number belongs";
        return {};
    };
    tr.copy = [&](const TillBill& b) { return CopyClearedBill(main, b, linesOf(b)); };
    tr.mark = [&](const ToMark& m) -> Marking {
        const TillBill& b = *m.bill;
        till.Execute(std::string("Update BillMasterClear set Post=1") + kWhereBill + " and post=0",
                     KeyValues(b));
        till.Execute(std::string("Update BillDetailClear set Post=1") + kWhereBill + " and post=0",
                     KeyValues(b));
        const long long now = static_cast<long long>(
            till.Execute(std::string("select count(*) from BillDetailClear") + kWhereBill,
                         KeyValues(b))
                .Field(0)
                .Number());
        if (now == static_cast<long long>(m.lines)) return {};
        return {"it changed on the counter while it was transferred (" + std::to_string(now) +
                " lines there, " + std::to_string(m.lines) +
                " copied); it stays untransferred there and the next Clear Bill brings the "
                "office copy up to date"};
    };
    RunTransfer(main, till, bills, tr, total, progress, stop, out);
    return out;
}

PostResult ClearBills(sql::Connection& office, core::CounterAccess& s, std::string_view counterList,
                      const QDate& day, const core::WalkHooks& hooks,
                      const core::CounterOpener& open, const BillProgress& progress) {
    PostResult result;
    result.cleared = true;
    const PostingLock lock = TakePostingLock(s, office, result);
    if (!lock.Held()) return result;
    OfficeWriteWatch main(office);
    const auto oneWrite = office.OneFileWriteAtEnd();  // as Post
    WalkTransferCounters(
        main, office, s, counterList, hooks, open,
        [&](sql::Connection& till, const core::CounterVisit& v) {
            return ClearTillBills(main, till, v.counter[0] - '0', day, progress, hooks.StopAsked);
        },
        result);
    return result;
}

}  // namespace rules::day_closing
