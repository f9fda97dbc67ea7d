#pragma once
// The deletion of one counter bill from the bill report window: the bill's
// header and lines are marked deleted (type -1, the bill number negated) on
// the counter's till database and in the copy that day closing posted to the
// office database. A bill is named by its counter, day, number and sale type.
#include <QDate>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/CounterWalk.h"
#include "rules/BillReports.h"

namespace sql {
class Connection;
}

namespace rules::reports {

struct BillKey {
    long long counter = 0;
    QDate day;
    double number = 0;
    SaleType type = SaleType::Cash;
};

// The sale-type condition of the deletion: " and (Types=1 or types=6)" (cash
// bills are of types 1 and 6), " and Types=2", " and Types=3",
// " and (Types=0 or types=4)".
std::string DeletionTypeFragment(SaleType type);

// The question before the deletion:
// " Delete Bill=57 ?  and (Types=1 or types=6) BILLDATE=05/07/2011, COUNTERID= 3".
std::string DeletionQuestion(const BillKey& bill);

// The bill's rows on one database: the headers that match it, and the
// headers of a deleted bill of the same counter, day and (negated) number.
struct BillRows {
    long long bills = 0;
    long long deletedTwins = 0;
};
BillRows FindBill(sql::Connection& db, const BillKey& bill);

// A deleted bill takes the number -n and type -1, so once two bills of one
// counter, day and number are both deleted they can no longer be told apart
// (and the office copy refuses the second). The refusal naming the bill
// already deleted, or "" when the bill may be deleted.
std::string TwinRefusal(const BillKey& bill, const BillRows& till, const BillRows& office);

// Thrown by DeleteBill when the counter kept its mark and the office's
// commit failed: the bill is half deleted, and the text says so.
class OfficeMarkLost : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the deletion changed on each database.
struct BillDeletion {
    long long tillBills = 0, tillLines = 0;
    long long officeBills = 0, officeLines = 0;
};
// Marks the bill deleted: the header and the lines on the counter, then the
// header and the lines in the office, each database in one transaction; a
// failure at any statement leaves both databases as they were (DbError).
BillDeletion DeleteBill(sql::Connection& till, sql::Connection& office, const BillKey& bill);

// The report after the deletion, one line per database.
std::string DeletionMessage(const BillKey& bill, const BillDeletion& done);
inline constexpr const char* kDeletedMessage = "Sucessfully Deleted Bills";

// The whole deletion as the Delete button runs it, from the window's boxes:
// the counter's text and the bill number as typed, the From date and the
// chosen sale type. `confirm` asks the question (No is the default) and
// tells whether to go on; then the deletion holds the posting lock
// (rules/PostingLock.h), and is refused when another computer holds it. The outcome carries the
// message to show; an empty message shows nothing.
struct DeletionRequest {
    std::string counter;
    std::string billNumber;
    QDate day;
    SaleType type = SaleType::Cash;
};
struct DeletionOutcome {
    enum class Kind {
        Silent,       // no counter chosen (empty or 0): nothing happens, nothing is shown
        Refused,      // a box holds no number, the bill's twin is already deleted, or
                      // another computer holds the posting lock
        Unreachable,  // the counter's database did not open
        NoBill,       // no bill matched on either database
        Declined,     // the operator answered No
        Deleted,
        Failed,  // a statement failed: nothing changed
    };
    Kind kind = Kind::Silent;
    std::string message;
    BillDeletion done;
};
DeletionOutcome DeleteBillFromReport(sql::Connection& main, core::CounterAccess& counters,
                                     const DeletionRequest& request,
                                     const std::function<bool(const std::string&)>& confirm,
                                     const core::CounterOpener& open = core::TillOpener());

}  // namespace rules::reports
