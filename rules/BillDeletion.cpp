/*
 * Marks a sale bill deleted on its counter's database and on the office database, from a report's
 * request. DeleteBillFromReport checks the counter and bill number, opens the counter connection
 * and counts the bill and any already-deleted twin on both sides. It then asks the user, takes the
 * posting lock and calls DeleteBill. DeleteBill marks header and lines with types -1 and the
 * number negated, the counter first, and commits the counter before the office. Every path ends in
 * a DeletionOutcome kind with a message; empty or zero counters return the default outcome with no
 * message.
 */
#include "rules/BillDeletion.h"

#include <exception>
#include <tuple>
#include <utility>

#include "core/Connections.h"
#include "core/Errors.h"
#include "core/QueryRoutines.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/PostingLock.h"
#include "rules/ReportFilters.h"

namespace rules::reports {

namespace {

std::string Num(double v) {
    return sql::NumberLiteral(v);
}

std::string TypeName(SaleType t) {
    switch (t) {
        case SaleType::Cash:
            return "cash sale";
        case SaleType::Credit:
            return "credit sale";
        case SaleType::CrBill:
            return "credit bill";
        case SaleType::Return:
            return "sale return";
    }
    return {};
}

// "bill 57 (cash sale) of 05/07/2011 on counter 3"
std::string BillName(const BillKey& b) {
    return "bill " + Num(b.number) + " (" + TypeName(b.type) + ") of " +
           core::FormatDate(b.day, 1) + " on counter " + std::to_string(b.counter);
}

// The bill's own condition: number, day, sale type and counter.
std::string BillCondition(const BillKey& b) {
    return "  where billno=" + Num(b.number) + " and BillDate=" + core::SqlDateLiteral(b.day) +
           DeletionTypeFragment(b.type) + " and Counterid=" + std::to_string(b.counter);
}

// An empty result or a null count gives 0.
long long Count(sql::Connection& db, const std::string& query) {
    sql::Recordset rs = db.Execute(query);
    return rs.Eof() || rs.Field(0).IsNull() ? 0 : static_cast<long long>(rs.Field(0).Number());
}

// Marks the bill's header and lines on one database; returns the rows changed.
std::pair<long long, long long> Mark(sql::Connection& db, const BillKey& b) {
    const std::string set = " set types=-1,Billno= " + Num(-b.number) + BillCondition(b);
    const long long bills = db.Execute("update billmaster" + set).RecordsAffected();
    const long long lines = db.Execute("update billDetail" + set).RecordsAffected();
    return {bills, lines};
}

std::string Lines(long long n) {
    return std::to_string(n) + (n == 1 ? " line" : " lines");
}

// Closes the counter's connection when the deletion is done with it.
struct CounterCloser {
    core::CounterAccess& s;
    ~CounterCloser() {
        try {
            if (s.CounterConnection && s.CounterConnection->IsOpen()) s.CounterConnection->Close();
        } catch (const std::exception&) {
        }
    }
};

}  // namespace

// Each sale type maps to the Types values its rows carry; the same text appears in the
// confirmation question.
std::string DeletionTypeFragment(SaleType type) {
    switch (type) {
        case SaleType::Cash:
            // The counters write cash bills as type 1 or 6, as the listings
            // count them.
            return " and (Types=1 or types=6)";
        case SaleType::Credit:
            return " and Types=2";
        case SaleType::CrBill:
            return " and Types=3";
        case SaleType::Return:
            return " and (Types=0 or types=4)";
    }
    return {};
}

std::string DeletionQuestion(const BillKey& b) {
    return " Delete Bill=" + Num(b.number) + " ? " + DeletionTypeFragment(b.type) +
           " BILLDATE=" + core::FormatDate(b.day, 1) + ", COUNTERID= " + std::to_string(b.counter);
}

// deletedTwins counts rows already holding -number and type -1 for that counter and day, which the
// new mark would duplicate.
BillRows FindBill(sql::Connection& db, const BillKey& b) {
    BillRows r;
    r.bills = Count(db, "select count(*) from BillMaster" + BillCondition(b));
    r.deletedTwins = Count(db, "select count(*) from BillMaster where BillNo=" + Num(-b.number) +
                                   " and BillDate=" + core::SqlDateLiteral(b.day) +
                                   " and Types=-1 and Counterid=" + std::to_string(b.counter));
    return r;
}

// Refuses only in a database holding both the bill and a twin; a twin in the office alone while
// the bill is on the counter alone is no refusal.
std::string TwinRefusal(const BillKey& b, const BillRows& till, const BillRows& office) {
    std::string where;
    if (till.bills > 0 && till.deletedTwins > 0) where = "on the counter";
    if (office.bills > 0 && office.deletedTwins > 0)
        where += std::string(where.empty() ? "" : " and ") + "in the office database";
    if (where.empty()) return {};
    return "The " + BillName(b) + " cannot be marked deleted: bill " + Num(-b.number) +
           " of that counter and day, an earlier bill numbered " + Num(b.number) +
           " of another sale type, is already marked deleted (type -1) " + where +
           ", and two deleted bills of one number could no longer be told apart. Nothing was "
           "changed.";
}

BillDeletion DeleteBill(sql::Connection& till, sql::Connection& office, const BillKey& b) {
    BillDeletion d;
    // The counter's transaction stays open until the office's statements
    // went through, so that a failed statement changes neither database.
    sql::Transaction onTill(till);
    // Each side's counts are kept so that the message can tell which database held the bill.
    std::tie(d.tillBills, d.tillLines) = Mark(till, b);
    sql::Transaction onOffice(office);
    std::tie(d.officeBills, d.officeLines) = Mark(office, b);
    // The counter commits first; if the office commit then fails, only the counter is changed.
    onTill.Commit();
    try {
        onOffice.Commit();
    } catch (const std::exception& e) {
        // The counter's mark stands: the bill is no longer found there, so
        // a second deletion marks the office alone.
        throw OfficeMarkLost("The " + BillName(b) +
                             " was marked deleted on the counter, but the office database could "
                             "not keep its mark (" +
                             core::DescribeError(e) + "). Delete the bill again to mark it there.");
    }
    return d;
}

// Zero header rows on a side gives that side's "nothing marked" text instead of a line count.
std::string DeletionMessage(const BillKey& b, const BillDeletion& d) {
    std::string text = std::string(kDeletedMessage) + "\n\n";
    text += "Counter " + std::to_string(b.counter) + ": ";
    text += d.tillBills > 0
                ? "bill " + Num(b.number) + " marked deleted (" + Lines(d.tillLines) + ")."
                : "no such bill on the counter; nothing marked there.";
    text += "\nOffice: ";
    text += d.officeBills > 0
                ? "bill " + Num(b.number) + " marked deleted (" + Lines(d.officeLines) + ")."
                : "the bill is not posted yet; nothing to mark.";
    return text;
}

DeletionOutcome DeleteBillFromReport(sql::Connection& office, core::CounterAccess& s,
                                     const DeletionRequest& request,
                                     const std::function<bool(const std::string&)>& confirm,
                                     const core::CounterOpener& open) {
    DeletionOutcome out;
    // Blanks and tabs are trimmed before the empty check and the code check, so "  3\t" names
    // counter 3.
    const std::string counterText = sql::TrimBlanksAndTabs(request.counter);
    const double counter = sql::LeadingNumber(counterText);
    if (counterText.empty()) return out;  // Silent
    // "1.5" or "1abc" names no counter: never counter 1.
    if (const std::string why = core::CodeRefusal("Counter", counterText); !why.empty()) {
        out.kind = DeletionOutcome::Kind::Refused;
        out.message = why + " Nothing was deleted.";
        return out;
    }
    // A counter of 0 is silent, like an empty field.
    if (counter == 0) return out;  // Silent

    const rules::documents::BoxNumber number =
        rules::documents::ReadBoxNumber(request.billNumber, "Bill From");
    if (number.Refused()) {
        out.kind = DeletionOutcome::Kind::Refused;
        out.message = number.refusal + " Nothing was deleted.";
        return out;
    }
    BillKey bill;
    bill.counter = static_cast<long long>(counter);
    bill.day = request.day;
    bill.number = number.value;
    bill.type = request.type;

    // The access state is set before the opener runs, and the opener reads the counter and host
    // from it.
    s.CurrentCounter = std::to_string(bill.counter);
    s.CounterHost = core::CounterHostOf(s, bill.counter, core::ZeroHost::Prefix);
    const std::string why = open(s);
    // The closer is made after opening, so the connection is closed on every return below, whether
    // it succeeded or failed.
    CounterCloser closer{s};
    if (s.CounterConnected != 1 || !s.CounterConnection) {
        out.kind = DeletionOutcome::Kind::Unreachable;
        out.message = "Counter " + std::to_string(bill.counter) + " cannot be reached (" +
                      (why.empty() ? "its database cannot be opened" : why) +
                      "). Nothing was deleted.";
        return out;
    }
    sql::Connection& till = *s.CounterConnection;
    // Any statement error from here on becomes Failed, with the generic text saying neither side
    // changed.
    try {
        const BillRows onTill = FindBill(till, bill);
        const BillRows onOffice = FindBill(office, bill);
        // NoBill only when neither side has it; a bill not yet posted to the office is still
        // deleted on the counter.
        if (onTill.bills == 0 && onOffice.bills == 0) {
            out.kind = DeletionOutcome::Kind::NoBill;
            out.message = "No bill matched: " + BillName(bill) +
                          " is neither on the counter nor in the office database. Nothing was "
                          "changed.";
            return out;
        }
        if (std::string refusal = TwinRefusal(bill, onTill, onOffice); !refusal.empty()) {
            out.kind = DeletionOutcome::Kind::Refused;
            out.message = std::move(refusal);
            return out;
        }
        if (!confirm(DeletionQuestion(bill))) {
            out.kind = DeletionOutcome::Kind::Declined;
            return out;
        }
        // Taken after the question, so that no other computer waits on it.
        const rules::day_closing::PostingLock lock(office, s.LockHolder, "a bill deletion");
        // When the lock is held elsewhere, the refusal text comes from the lock itself.
        if (!lock.Held()) {
            out.kind = DeletionOutcome::Kind::Refused;
            out.message = lock.Refusal("deleted", "Delete the bill");
            return out;
        }
        out.done = DeleteBill(till, office, bill);
    } catch (const OfficeMarkLost& e) {
        out.kind = DeletionOutcome::Kind::Failed;
        out.message = e.what();
        return out;
    } catch (const std::exception& e) {
        out.kind = DeletionOutcome::Kind::Failed;
        out.message = "The " + BillName(bill) + " was not deleted: " + core::DescribeError(e) +
                      ". Neither the counter nor the office database was changed.";
        return out;
    }
    out.kind = DeletionOutcome::Kind::Deleted;
    out.message = DeletionMessage(bill, out.done);
    return out;
}

}  // namespace rules::reports
