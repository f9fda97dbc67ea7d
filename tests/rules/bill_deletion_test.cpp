// The deletion of one bill from the bill report window, on the till of its
// counter and in the office copy: posted and unposted bills, the sale types,
// a counter that cannot be reached, no bill found, two bills of one number
// whose deletion would collide, and a fault at every statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Connections.h"
#include "core/sql/DbError.h"
#include "core/sql/ForwardingConnection.h"
#include "fixtures/CounterWalks.h"
#include "fixtures/DayClosingShop.h"
#include "fixtures/FailingConnection.h"
#include "rules/BillDeletion.h"

namespace {

using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using rules::reports::DeletionOutcome;
using rules::reports::SaleType;
using Strings = std::vector<std::string>;
using Kind = DeletionOutcome::Kind;

// Every test starts from counter 1's bills written the same way to the till's database and to the
// office (Main) database, apart from bill 60, which only the till has. Tests compare both sides
// before and after a deletion.
class BillDeletionTest : public dayclosingtest::DayClosingShop {
  protected:
    void SetUp() override {
        DayClosingShop::SetUp();
        auto t1 = tills.Open(1);
        // counter 1 of the day: cash bill 57 (posted), card bill 57, return
        // bills 58 (type 0) and 59 (type 4), cash bill 60 (not yet posted),
        // and cash bill 57 of the day after
        for (sql::Connection* db : {t1.get(), &Main()}) {
            Bill(*db, 1, 57, kDay, 1, 1, 300);
            Bill(*db, 1, 57, kDay, 2, 1, 120);
            Bill(*db, 1, 58, kDay, 0, 1, 40);
            Bill(*db, 1, 59, kDay, 4, 1, 30);
            Bill(*db, 1, 57, kDay.addDays(1), 1, 1, 80);
        }
        // Bill 60 is written to the till only, so the office holds no copy of it; this is the
        // not-yet-posted case.
        Bill(*t1, 1, 60, kDay, 1, 2, 55);
    }

    // Every bill of counter 1: number, type, lines' numbers and types.
    Strings Bills(sql::Connection& db) {
        // Each row comes back as its fields joined by "|", e.g. "57|1|5" for bill 57 of type 1 on
        // day 5 of the month; detail rows carry a leading "line", so master and line rows of the
        // same bill can be told apart in one list.
        Strings out = RowsOf(db,
                             "select BillNo, Types, DAY(BillDate) from BillMaster where "
                             "CounterID=1 order by BillDate, BillNo, Types");
        for (const std::string& l : RowsOf(db,
                                           "select 'line', BillNo, Types, DAY(BillDate) from "
                                           "BillDetail where CounterID=1 order by BillDate, "
                                           "BillNo, Types"))
            out.push_back(l);
        return out;
    }
    // Till reads through a new connection to counter 1 on each call; Office reads through Main().
    Strings Till() { return Bills(*tills.Open(1)); }
    Strings Office() { return Bills(Main()); }

    // Each call rebuilds the counter access and keeps it in counters, so a test can check that
    // deletion's counter connection afterwards. Recorded questions are cleared first, and the
    // confirm callback records every question and answers with yes.
    DeletionOutcome Delete(const std::string& counter, const std::string& bill, SaleType type,
                           bool yes = true) {
        rules::reports::DeletionRequest r;
        r.counter = counter;
        r.billNumber = bill;
        r.day = kDay;
        r.type = type;
        questions.clear();
        counters = fixtures::CountersOf(session);
        return rules::reports::DeleteBillFromReport(*session.MainConnection, *counters, r,
                                                    [&](const std::string& q) {
                                                        questions.push_back(q);
                                                        return yes;
                                                    });
    }

    Strings questions;
    std::unique_ptr<core::CounterAccess> counters;  // the last deletion's
};

TEST_F(BillDeletionTest, APostedCashBillIsMarkedOnTheCounterAndInTheOffice) {
    const Strings tillBefore = Till(), officeBefore = Office();
    const DeletionOutcome o = Delete("1", "57", SaleType::Cash);
    EXPECT_EQ(o.kind, Kind::Deleted) << o.message;
    // The question names the bill, the types that cash matches (1 or 6), the day and the counter.
    // The bill is marked by negating both its number and its type, on master and line rows alike.
    EXPECT_EQ(
        questions,
        Strings{" Delete Bill=57 ?  and (Types=1 or types=6) BILLDATE=05/07/2011, COUNTERID= 1"});
    EXPECT_EQ(o.message,
              "Sucessfully Deleted Bills\n\nCounter 1: bill 57 marked deleted (1 line).\nOffice: "
              "bill 57 marked deleted (1 line).");
    // Replacing rows in place keeps the order here: -57 still sorts first among the day's bills,
    // just as 57 did.
    for (const Strings* before : {&tillBefore, &officeBefore}) {
        Strings expected = *before;
        for (std::string& l : expected) {
            if (l == "57|1|5") l = "-57|-1|5";
            if (l == "line|57|1|5") l = "line|-57|-1|5";
        }
        EXPECT_EQ(before == &tillBefore ? Till() : Office(), expected);
    }
    // The deletion leaves the counter connection closed when it returns.
    EXPECT_FALSE(counters->CounterConnection->IsOpen());
}

// The outcome is still Deleted when only the till has the bill. The office is left untouched, and
// the message says there was nothing to mark there.
TEST_F(BillDeletionTest, ABillNotYetPostedIsMarkedOnTheCounterAndSaidSo) {
    const Strings officeBefore = Office();
    const DeletionOutcome o = Delete("1", "60", SaleType::Cash);
    EXPECT_EQ(o.kind, Kind::Deleted);
    EXPECT_NE(o.message.find("Counter 1: bill 60 marked deleted (1 line)."), std::string::npos);
    EXPECT_NE(o.message.find("Office: the bill is not posted yet; nothing to mark."),
              std::string::npos);
    EXPECT_EQ(Office(), officeBefore);
    const Strings till = Till();
    EXPECT_NE(std::find(till.begin(), till.end(), "-60|-1|5"), till.end());
}

// Return matches types 0 and 4. Credit marks the type-2 bill 57 only, so the cash bill 57 of the
// same day ("57|1|5") and of the next day ("57|1|6") remain. A marked row always gets type -1,
// whatever type it had.
TEST_F(BillDeletionTest, SaleReturnMatchesBothReturnTypesAndCreditSaleLeavesTheCashBill) {
    EXPECT_EQ(Delete("1", "58", SaleType::Return).kind, Kind::Deleted);
    EXPECT_EQ(
        questions,
        Strings{" Delete Bill=58 ?  and (Types=0 or types=4) BILLDATE=05/07/2011, COUNTERID= 1"});
    EXPECT_EQ(Delete("1", "59", SaleType::Return).kind, Kind::Deleted);
    EXPECT_EQ(Delete("1", "57", SaleType::Credit).kind, Kind::Deleted);
    const Strings office = Office();
    for (const char* row : {"-58|-1|5", "-59|-1|5", "-57|-1|5", "57|1|5", "57|1|6"})
        EXPECT_NE(std::find(office.begin(), office.end(), row), office.end()) << row;
}

TEST_F(BillDeletionTest, CashSaleReachesABillOfTypeSixOnBothDatabases) {
    auto t1 = tills.Open(1);
    for (sql::Connection* db : {t1.get(), &Main()}) Bill(*db, 1, 61, kDay, 6, 1, 75);
    const Strings tillBefore = Till(), officeBefore = Office();
    const DeletionOutcome o = Delete("1", "61", SaleType::Cash);
    ASSERT_EQ(o.kind, Kind::Deleted) << o.message;
    EXPECT_EQ(o.message,
              "Sucessfully Deleted Bills\n\nCounter 1: bill 61 marked deleted (1 line).\nOffice: "
              "bill 61 marked deleted (1 line).");
    for (const Strings* before : {&tillBefore, &officeBefore}) {
        Strings expected = *before;
        for (std::string& l : expected) {
            if (l == "61|6|5") l = "-61|-1|5";
            if (l == "line|61|6|5") l = "line|-61|-1|5";
        }
        // After marking, -61 sorts ahead of every other bill of the day, which moves it from its
        // old place. Both lists are therefore sorted before comparing, rather than relying on the
        // order.
        std::sort(expected.begin(), expected.end());
        Strings now = before == &tillBefore ? Till() : Office();
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now, expected);
    }
    // Another sale type still leaves it alone.
    for (sql::Connection* db : {t1.get(), &Main()}) Bill(*db, 1, 62, kDay, 6, 1, 20);
    // Credit does not match type 6, so bill 62 is left alone and reported as NoBill.
    EXPECT_EQ(Delete("1", "62", SaleType::Credit).kind, Kind::NoBill);
}

TEST_F(BillDeletionTest, NoCounterDoesNothingAndAnUnreachableCounterIsSaid) {
    int opened = 0;
    // Wrapping the real opener lets the test prove that blank, zero and refused counters never try
    // to connect.
    const core::CounterOpener counting = [&](core::CounterAccess& s) {
        ++opened;
        return core::OpenTillConnectionWithReason(s);
    };
    for (const char* counter : {"", "  ", "0"}) {
        SCOPED_TRACE(counter);
        rules::reports::DeletionRequest r{counter, "57", kDay, SaleType::Cash};
        const DeletionOutcome o = rules::reports::DeleteBillFromReport(
            *session.MainConnection, *fixtures::CountersOf(session), r,
            [](const std::string&) { return true; }, counting);
        EXPECT_EQ(o.kind, Kind::Silent);
        EXPECT_EQ(o.message, "");
    }
    // A counter that is no whole number is refused, as the report's Print
    // refuses it: never counter 1 for "1.5" or "1abc".
    for (const char* counter : {"abc", "1.5", "1abc", "1,5"}) {
        SCOPED_TRACE(counter);
        rules::reports::DeletionRequest r{counter, "57", kDay, SaleType::Cash};
        const DeletionOutcome o = rules::reports::DeleteBillFromReport(
            *session.MainConnection, *fixtures::CountersOf(session), r,
            [](const std::string&) { return true; }, counting);
        EXPECT_EQ(o.kind, Kind::Refused);
        EXPECT_EQ(o.message.rfind(std::string("Counter: \"") + counter + "\"", 0), 0u) << o.message;
        EXPECT_NE(o.message.find("Nothing was deleted."), std::string::npos) << o.message;
    }
    // The check comes after both loops, so a single open in any of the seven requests fails it.
    EXPECT_EQ(opened, 0);
    const Strings before = Office();
    // Counter 3 goes through the default opener. Its failure is reported before any question is
    // asked or any row is touched, and the counter is left unconnected.
    const DeletionOutcome o = Delete("3", "57", SaleType::Cash);
    EXPECT_EQ(o.kind, Kind::Unreachable);
    EXPECT_EQ(o.message.rfind("Counter 3 cannot be reached (", 0), 0u) << o.message;
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(Office(), before);
    EXPECT_EQ(counters->CounterConnected, 0);
}

// When nothing matches, NoBill is returned without a question. Bill 58 is type 0, so Credit misses
// it. Once 58 has been marked as -58 with type -1, a second Return deletion finds nothing.
TEST_F(BillDeletionTest, NoMatchingBillIsSaidWithoutAskingAndASecondDeletionFindsNone) {
    const Strings till = Till(), office = Office();
    DeletionOutcome o = Delete("1", "61", SaleType::Cash);
    EXPECT_EQ(o.kind, Kind::NoBill);
    EXPECT_EQ(o.message,
              "No bill matched: bill 61 (cash sale) of 05/07/2011 on counter 1 is neither on the "
              "counter nor in the office database. Nothing was changed.");
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(Delete("1", "58", SaleType::Credit).kind, Kind::NoBill);
    EXPECT_EQ(Till(), till);
    EXPECT_EQ(Office(), office);
    EXPECT_EQ(Delete("1", "58", SaleType::Return).kind, Kind::Deleted);
    EXPECT_EQ(Delete("1", "58", SaleType::Return).kind, Kind::NoBill);
}

// Answering no gives Declined with an empty message after exactly one question. A bill number that
// is not a whole number is refused, and the message names the "Bill From" field. Neither database
// changes in either case.
TEST_F(BillDeletionTest, AnsweringNoOrATextForANumberChangesNothing) {
    const Strings till = Till(), office = Office();
    DeletionOutcome o = Delete("1", "57", SaleType::Cash, false);
    EXPECT_EQ(o.kind, Kind::Declined);
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(questions.size(), 1u);
    o = Delete("1", "57x or 1=1", SaleType::Cash);
    EXPECT_EQ(o.kind, Kind::Refused);
    EXPECT_NE(o.message.find("\"Bill From\""), std::string::npos);
    EXPECT_EQ(Till(), till);
    EXPECT_EQ(Office(), office);
}

// Marking the credit bill 57 would also produce -57 with type -1 on the same day and counter, the
// same key as the already-marked cash bill. It is refused before any question is asked, and the
// message names bill -57 on both databases.
TEST_F(BillDeletionTest, ASecondBillOfTheSameNumberIsNotDeletedIntoTheFirstOnesPlace) {
    ASSERT_EQ(Delete("1", "57", SaleType::Cash).kind, Kind::Deleted);
    const Strings till = Till(), office = Office();
    const DeletionOutcome o = Delete("1", "57", SaleType::Credit);
    EXPECT_EQ(o.kind, Kind::Refused);
    EXPECT_TRUE(questions.empty());
    EXPECT_NE(o.message.find("bill -57"), std::string::npos) << o.message;
    EXPECT_NE(o.message.find("on the counter and in the office database"), std::string::npos)
        << o.message;
    EXPECT_EQ(Till(), till);
    EXPECT_EQ(Office(), office);
}

// A fault at each statement of one of the two databases in turn (the
// counter's, then the office's) leaves both as they were; the run without a
// fault deletes the bill.
// The office's database refusing its commit after the counter's went
// through: the counter keeps its mark, and the message says so.
class OfficeCommitFails : public sql::ForwardingConnection {
  public:
    using ForwardingConnection::ForwardingConnection;
    // Only the outermost commit fails. It rolls back first, so the office is left with no open
    // transaction, and then throws as a full disk would; nested commits pass through to the
    // wrapped connection.
    void CommitTrans() override {
        if (TransactionDepth() == 1) {
            RollbackTrans();
            throw sql::DbError("database or disk is full");
        }
        ForwardingConnection::CommitTrans();
    }
};

// The counter's commit goes through before the office's fails, so the outcome is Failed with a
// message saying the counter kept its mark, not "Neither". A retry over the real connection
// succeeds, although the counter already holds -57, and the office gains its mark.
TEST_F(BillDeletionTest, AnOfficeCommitThatFailsAfterTheCountersIsSaidAndASecondDeletionEndsIt) {
    const Strings officeBefore = Office();
    // The wrapper forwards to the real connection, which is put back right after the deletion so
    // that Office() reads through it.
    std::unique_ptr<sql::Connection> realMain = std::move(session.MainConnection);
    session.MainConnection = std::make_unique<OfficeCommitFails>(*realMain);
    DeletionOutcome o = Delete("1", "57", SaleType::Cash);
    session.MainConnection = std::move(realMain);
    EXPECT_EQ(o.kind, Kind::Failed);
    EXPECT_NE(o.message.find("was marked deleted on the counter, but the office database could "
                             "not keep its mark (database or disk is full)"),
              std::string::npos)
        << o.message;
    EXPECT_EQ(o.message.find("Neither"), std::string::npos) << o.message;
    const Strings till = Till();
    EXPECT_NE(std::find(till.begin(), till.end(), "-57|-1|5"), till.end());
    EXPECT_EQ(Office(), officeBefore);

    o = Delete("1", "57", SaleType::Cash);
    EXPECT_EQ(o.kind, Kind::Deleted) << o.message;
    const Strings office = Office();
    EXPECT_NE(std::find(office.begin(), office.end(), "-57|-1|5"), office.end());
}

TEST_F(BillDeletionTest, AFaultAtAnyStatementLeavesBothDatabasesAsTheyWere) {
    // onCounter picks which database's statements fail in turn; deleted is the row expected on
    // both databases once a run has no fault.
    struct Round {
        bool onCounter;
        const char* bill;
        SaleType type;
        const char* deleted;
    };
    for (const Round& round : {Round{true, "57", SaleType::Cash, "-57|-1|5"},
                               Round{false, "58", SaleType::Return, "-58|-1|5"}}) {
        SCOPED_TRACE(round.onCounter ? "counter" : "office");
        const Strings till = Till(), office = Office();
        std::unique_ptr<sql::Connection> realMain = std::move(session.MainConnection);
        DeletionOutcome o;
        const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
            [&](const fixtures::Fault& fault) {
                // the office's connection fails its statement of the round,
                // or none
                session.MainConnection = std::make_unique<fixtures::FailingConnection>(
                    *realMain, round.onCounter ? 0 : fault.failAt,
                    round.onCounter ? nullptr : fault.tally);
                rules::reports::DeletionRequest r{"1", round.bill, kDay, round.type};
                o = rules::reports::DeleteBillFromReport(
                    *session.MainConnection, *fixtures::CountersOf(session), r,
                    [](const std::string&) { return true; },
                    [&](core::CounterAccess& s) {
                        // The fault wraps the counter connection only after it opens successfully,
                        // so opening the connection is not one of the statements counted.
                        std::string why = core::OpenTillConnectionWithReason(s);
                        if (round.onCounter && s.CounterConnection)
                            s.CounterConnection = fault.Wrap(std::move(s.CounterConnection));
                        return why;
                    });
                // Resetting destroys the wrapper, so realMain is owned only here while the check
                // runs.
                session.MainConnection.reset();
            },
            [&](const fixtures::FaultRun& run) {
                // Every faulted run must end as Failed, with the message naming the statement at
                // which the fault was injected.
                EXPECT_EQ(o.kind, Kind::Failed) << run.failAt;
                EXPECT_NE(
                    o.message.find("injected fault at statement " + std::to_string(run.failAt)),
                    std::string::npos)
                    << o.message;
                // realMain is lent back to the session so that Office() can read the snapshot,
                // then taken back for the next fault.
                session.MainConnection = std::move(realMain);
                EXPECT_EQ(Till(), till) << run.failAt;
                EXPECT_EQ(Office(), office) << run.failAt;
                realMain = std::move(session.MainConnection);
                return !HasFailure();
            });
        // The final run carried no fault: the bill is deleted and the marked row appears on both
        // databases.
        session.MainConnection = std::move(realMain);
        EXPECT_EQ(last.failAt, 5);  // two look-ups, then two updates on each database
        EXPECT_EQ(o.kind, Kind::Deleted) << o.message;
        for (const Strings& rows : {Till(), Office()})
            EXPECT_NE(std::find(rows.begin(), rows.end(), round.deleted), rows.end());
    }
}

}  // namespace
