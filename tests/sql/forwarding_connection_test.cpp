// A decorator over a connection takes the inner backend's path for every call,
// and the fault injector counts every way a statement reaches the database.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/sql/DbError.h"
#include "core/sql/ForwardingConnection.h"
#include "fixtures/FailingConnection.h"

namespace {

// Writes down each call it gets, by name.
class Recorder : public sql::Connection {
  public:
    // A reference to the test's vector, so the calls of a Recorder owned by a ForwardingConnection
    // can still be read after that wrapper has used it.
    std::vector<std::string>& calls;
    // The catalog is set so a test can check that Properties() through a wrapper reports the inner
    // connection's properties.
    explicit Recorder(std::vector<std::string>& c) : calls(c) { props_.InitialCatalog = "Shop"; }
    void Open() override { calls.push_back("Open"); }
    void Close() override { calls.push_back("Close"); }
    // Const members can still record, because the reference makes the vector itself non-const.
    bool IsOpen() const override {
        calls.push_back("IsOpen");
        return true;
    }
    sql::Recordset Execute(std::string_view t) override {
        calls.push_back("Execute " + std::string(t));
        return {};
    }
    sql::Recordset Execute(std::string_view t, const std::vector<sql::Value>&) override {
        calls.push_back("Execute? " + std::string(t));
        return {};
    }
    std::unique_ptr<sql::RowStream> Stream(std::string_view t) override {
        calls.push_back("Stream " + std::string(t));
        return std::make_unique<sql::RecordsetStream>(sql::Recordset());
    }
    std::unique_ptr<sql::RowStream> Stream(std::string_view t,
                                           const std::vector<sql::Value>&) override {
        calls.push_back("Stream? " + std::string(t));
        return std::make_unique<sql::RecordsetStream>(sql::Recordset());
    }
    sql::Recordset ExecuteReadOnly(std::string_view t) override {
        calls.push_back("ReadOnly " + std::string(t));
        return {};
    }
    void BeginPrivateTable(const std::string& t) override { calls.push_back("Begin " + t); }
    void EndPrivateTable(const std::string& t) override { calls.push_back("End " + t); }
    bool PrivateTablesKeepChanges() const override {
        calls.push_back("KeepChanges");
        return true;
    }
    void BeginTrans() override { calls.push_back("BeginTrans"); }
    void CommitTrans() override { calls.push_back("CommitTrans"); }
    void RollbackTrans() override { calls.push_back("RollbackTrans"); }
    int TransactionDepth() const override {
        calls.push_back("Depth");
        return 0;
    }
    void MakeSelfContained() override { calls.push_back("SelfContained"); }
    void CheckIntegrity() override { calls.push_back("Integrity"); }
    bool BackupFilesOnServer() const override {
        calls.push_back("OnServer");
        return true;
    }
    bool GiveWay(const std::function<bool()>& meanwhile) override {
        // "GiveWay asked" is written only when a callback is given and returns true, which shows
        // that the caller's callback reached the inner connection.
        calls.push_back(meanwhile && meanwhile() ? "GiveWay asked" : "GiveWay");
        return true;
    }
};

// Every call of the interface, each with the name the recorder gives it.
void CallEverything(sql::Connection& c) {
    // The order of these calls must match kEverything entry for entry. GiveWay's callback returns
    // true, so the recorder logs "GiveWay asked".
    c.Open();
    (void)c.IsOpen();
    c.Execute("a");
    c.Execute("b", {sql::Value(1)});
    c.Stream("c");
    c.Stream("d", {sql::Value(1)});
    c.ExecuteReadOnly("e");
    c.BeginPrivateTable("W");
    c.EndPrivateTable("W");
    EXPECT_TRUE(c.PrivateTablesKeepChanges());
    c.BeginTrans();
    c.CommitTrans();
    c.RollbackTrans();
    (void)c.TransactionDepth();
    c.MakeSelfContained();
    c.CheckIntegrity();
    EXPECT_TRUE(c.BackupFilesOnServer());
    EXPECT_TRUE(c.GiveWay([] { return true; }));
    c.Close();
}

// Nineteen names, one for each call in CallEverything, in the same order.
const std::vector<std::string> kEverything = {
    "Open",       "IsOpen",      "Execute a",     "Execute? b", "Stream c",
    "Stream? d",  "ReadOnly e",  "Begin W",       "End W",      "KeepChanges",
    "BeginTrans", "CommitTrans", "RollbackTrans", "Depth",      "SelfContained",
    "Integrity",  "OnServer",    "GiveWay asked", "Close"};

TEST(ForwardingConnection, PassesEveryCallToTheInnerConnection) {
    std::vector<std::string> calls;
    Recorder direct(calls);
    CallEverything(direct);
    // ASSERT rather than EXPECT: if the bare recorder misses a name, every wrapper check below
    // would fail for a reason that has nothing to do with the wrapper.
    ASSERT_EQ(calls, kEverything);  // the recorder names every call

    calls.clear();
    // This wrapper holds the recorder by reference; the one below owns it through a unique_ptr and
    // hands it back with Release.
    sql::ForwardingConnection borrowed(direct);
    CallEverything(borrowed);
    EXPECT_EQ(calls, kEverything);
    EXPECT_EQ(borrowed.Properties().InitialCatalog, "Shop");

    calls.clear();
    sql::ForwardingConnection owning(std::make_unique<Recorder>(calls));
    CallEverything(owning);
    EXPECT_EQ(calls, kEverything);
    std::unique_ptr<sql::Connection> back = owning.Release();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Properties().InitialCatalog, "Shop");
}

TEST(FailingConnection, CountsEveryWayAStatementIsGivenAndFailsTheOneAsked) {
    std::vector<std::string> calls;
    Recorder inner(calls);
    {
        // A fail index of 0 lets every statement through. The counter counts only the five calls
        // that run a statement, not the other fourteen.
        fixtures::FailingConnection counting(inner, 0);
        CallEverything(counting);
        EXPECT_EQ(calls, kEverything);   // the rest passes through
        EXPECT_EQ(counting.Count(), 5);  // two Execute, two Stream, one read-only
    }
    // Statement k throws before it reaches the recorder. Open and IsOpen come first and each
    // earlier statement logs once, so the log holds k+1 names. For k = 3: Open, IsOpen, Execute a
    // and Execute? b are logged, and Stream c throws.
    for (int k = 1; k <= 5; ++k) {
        calls.clear();
        int tally = 0;
        fixtures::FailingConnection f(inner, k, &tally);
        std::string thrown;
        try {
            CallEverything(f);
        } catch (const sql::DbError& e) {
            thrown = e.what();
        }
        // The throw ends CallEverything, so Close and every call after the failed statement are
        // never made.
        EXPECT_EQ(thrown, "injected fault at statement " + std::to_string(k));
        EXPECT_EQ(f.Count(), k);
        EXPECT_EQ(tally, k);
        // The failed statement never reached the database.
        EXPECT_EQ(calls.size(), static_cast<size_t>(k + 1)) << k;
    }
}

TEST(EveryStatementFailsInTurn, FailsEachStatementOnceThenLetsTheWorkThrough) {
    std::vector<std::string> calls;
    Recorder db(calls);
    std::vector<int> checked;
    // Runs the work once per statement, failing statement n on run n and handing each run to the
    // check. Three statements give checks for 1, 2 and 3, then a last run with failAt 4 that
    // throws nothing, counts 3 statements and is returned.
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        db,
        [](sql::Connection& c) {
            c.Execute("one");
            c.Stream("two");
            c.ExecuteReadOnly("three");
        },
        [&](const fixtures::FaultRun& run) {
            checked.push_back(run.failAt);
            EXPECT_EQ(run.thrown, "injected fault at statement " + std::to_string(run.failAt));
            return true;
        });
    EXPECT_EQ(checked, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(last.failAt, 4);
    EXPECT_EQ(last.statements, 3);
    EXPECT_TRUE(last.thrown.empty());

    // A check that ends the runs early.
    checked.clear();
    // The comma operator runs both Executes. The check returns false after run 1, so run 2 never
    // happens.
    fixtures::EveryStatementFailsInTurn(
        db, [](sql::Connection& c) { c.Execute("one"), c.Execute("two"); },
        [&](const fixtures::FaultRun& run) {
            checked.push_back(run.failAt);
            return false;
        });
    EXPECT_EQ(checked, (std::vector<int>{1}));
}

TEST(EveryStatementFailsInTurn, PutsTheRealConnectionBackInItsSlot) {
    std::vector<std::string> calls;
    std::unique_ptr<sql::Connection> slot = std::make_unique<Recorder>(calls);
    sql::Connection* real = slot.get();
    int runs = 0;
    // This overload takes the slot itself. The failing connection sits in the slot while the work
    // runs, and the real one is put back before each check and after the last run.
    fixtures::EveryStatementFailsInTurn(
        slot,
        [&] {
            ++runs;
            EXPECT_NE(slot.get(), real);  // the failing one is in place
            slot->Execute("one");
            slot->Execute("two");
        },
        [&](const fixtures::FaultRun&) {
            EXPECT_EQ(slot.get(), real);
            return true;
        });
    // Two statements give three runs: fail 1, fail 2, then one run that passes.
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(slot.get(), real);
}

}  // namespace
