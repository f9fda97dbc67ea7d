/*
 * Brings each counter's till database up to the shape the sale program and Post expect, and
 * reports what happened. UpgradeTill does one till in two phases: it first adds the missing table,
 * the two bill-line columns, their '-' fill and the bill index in one committed transaction, and
 * then runs the four view statements one by one. UpgradeCounters takes the posting lock and walks
 * the counter list, running UpgradeTill on each till it reaches. A Visited hook pairs each visit
 * with that till's TillUpgrade. UpgradeResult::AllDone and Text judge and describe the collected
 * results.
 */
#include "rules/CounterUpgrade.h"

#include <sstream>

#include "core/Catalog.h"
#include "core/Errors.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "rules/PostingLock.h"

namespace rules::day_closing {

namespace {

// The SQL texts below run on each till as they stand; the column additions further down are
// guarded by HasColumn, since adding a column a table already has is an error.
const char* const kCreateSalemanTable =
    "CREATE TABLE [dbo].[SalemanID] (    [SaleID] [int] NULL ,[Saleman] [varchar] (250) COLLATE "
    "SQL_Latin1_General_CP1_CI_AS NULL  ) ON [PRIMARY] ";
const char* const kAddSaleid = " ALTER TABLE BillDetail ADD Saleid  Varchar(50) ";
const char* const kAddFree = " ALTER TABLE BillDetail ADD Free  Varchar(50)";
// Only null cells are set, so values already there stay; on a till that was upgraded before, these
// two updates change nothing.
const char* const kFillSaleid = "update BillDetail set Saleid='-' where Saleid is null";
const char* const kFillFree = "update BillDetail set Free='-' where Free  is null";
// Post marks each bill by its date, number and type: without this index every
// mark walks all of the day's unposted bills. Made anew at each upgrade (the
// catalog lists no indexes to ask whether it is there); the counters' program
// reads and writes the table as before.
const char* const kDropBillKeyIndex = "DROP INDEX IF EXISTS IX_BillMaster_Bill ON BillMaster";
const char* const kCreateBillKeyIndex =
    "CREATE INDEX IX_BillMaster_Bill ON BillMaster (BillDate, BillNo, Types)";
// The drop is guarded by an existence check on the view, so a till that never had the view passes
// this statement without an error.
const char* const kDropLinesWithItems =
    " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[VBillDetail]') and "
    "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[VBillDetail] ";
// The view selects BillDetail.Saleid and Free, so it can only be created once the column
// transaction above has committed them.
const char* const kCreateLinesWithItems =
    " CREATE VIEW dbo.VBillDetail  AS SELECT     TOP 100 PERCENT dbo.BillDetail.BarCode, "
    "dbo.ITEMS.Description, dbo.BillDetail.Qty, dbo.BillDetail.Price, dbo.BillDetail.Total, "
    "dbo.ITEMS.BARCODE AS BARCODES, dbo.BillDetail.Cost, dbo.BillDetail.CPrice, "
    "dbo.BillDetail.BillNo, dbo.BillDetail.BillDate, dbo.BillDetail.TYPES, "
    "dbo.BillDetail.CounterId, dbo.BillDetail.iDiscount, dbo.BillDetail.GTotal, "
    "dbo.ITEMS.DepartmentID, dbo.BillDetail.Saleid, dbo.BillDetail.Free FROM dbo.BillDetail "
    "INNER JOIN                       dbo.ITEMS ON dbo.BillDetail.BarCode = dbo.ITEMS.BARCODE "
    "ORDER BY dbo.BillDetail.BarCode ";
const char* const kDropDepartmentSale =
    " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[DepartmentSale]') and "
    "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[DepartmentSale] ";
// The view joins DepartmentList, so on a till without that table only this create fails; its drop
// still runs first.
const char* const kCreateDepartmentSale =
    " CREATE VIEW [dbo].[DepartmentSale] AS "
    " SELECT     TOP (100) PERCENT BillDetail.DepartmentID, SUM(BillDetail.GTotal) AS Total, "
    "DepartmentList.DepartmentName, BillDetail.BillNo,                        "
    "BillDetail.BillDate, BillDetail.TYPES "
    "  FROM         BillDetail INNER JOIN                       DepartmentList ON "
    "BillDetail.DepartmentID = DepartmentList.DeptID  "
    "  WHERE     (BillDetail.TYPES IN (1, 2)) GROUP BY BillDetail.DepartmentID, "
    "DepartmentList.DepartmentName, BillDetail.BillNo, BillDetail.BillDate, BillDetail.TYPES,    "
    "                    DepartmentList.Types ORDER BY DepartmentList.Types,  "
    "billDetail.DepartmentID  ";

// Returns the first column of the first row as a whole number, or 0 when the query yields no row.
long long Count(sql::Connection& c, const char* sqlText) {
    sql::Recordset rs = c.Execute(sqlText);
    return rs.Eof() ? 0 : static_cast<long long>(rs.Field(0).Number());
}

}  // namespace

TillUpgrade UpgradeTill(sql::Connection& till) {
    TillUpgrade u;
    // The table, the columns and their fill first, in one transaction of
    // their own: they are what Post needs, and a view the till cannot take
    // must not undo them.
    {
        sql::Transaction columns(till);
        if (!core::HasObject(till, "SalemanID")) {
            till.Execute(kCreateSalemanTable);
            u.added.push_back("SalemanID");
        }
        if (!core::HasColumn(till, "BillDetail", "Saleid")) {
            till.Execute(kAddSaleid);
            u.added.push_back("Saleid");
        }
        if (!core::HasColumn(till, "BillDetail", "Free")) {
            till.Execute(kAddFree);
            u.added.push_back("Free");
        }
        // Counted before the two fills, so a line with both cells null counts once. For example, 3
        // lines lacking Saleid and 2 lacking Free, one of them lacking both, give 4.
        u.filled =
            Count(till, "select count(*) from BillDetail where Saleid is null or Free is null");
        till.Execute(kFillSaleid);
        till.Execute(kFillFree);
        // Without BillMaster the CREATE INDEX would throw and undo the columns as well, so the
        // index is only renewed where the table exists.
        if (core::HasObject(till, "BillMaster")) {
            till.Execute(kDropBillKeyIndex);
            till.Execute(kCreateBillKeyIndex);
        }
        // An exception anywhere in this block reaches Commit's caller uncaught: UpgradeTill
        // throws, and no view step runs.
        columns.Commit();
    }
    // Then each view statement on its own: a failing one is passed over and
    // the rest still runs (a till without DepartmentList has its old
    // DepartmentSale dropped and no new one made).
    struct ViewStep {
        const char* view;
        const char* text;
    };
    // Each view is dropped before it is created. If a drop fails, the create that follows usually
    // fails too, and both are listed under the same view name.
    const ViewStep steps[] = {{"VBillDetail", kDropLinesWithItems},
                              {"VBillDetail", kCreateLinesWithItems},
                              {"DepartmentSale", kDropDepartmentSale},
                              {"DepartmentSale", kCreateDepartmentSale}};
    for (const ViewStep& step : steps) {
        try {
            // Its own transaction per statement, so a failure undoes only that one statement.
            sql::Transaction one(till);
            till.Execute(step.text);
            one.Commit();
        } catch (const std::exception& e) {
            // Only std::exception is caught; its text via DescribeError becomes the reason shown
            // under the counter's line.
            u.viewsNotMade.push_back({step.view, core::DescribeError(e)});
        }
    }
    return u;
}

bool UpgradeResult::AllDone() const {
    // A counter that was not reached or that failed, or a single refused view on any till, is
    // enough to make the run count as not done.
    if (!busy.empty() || blankList || cancelled) return false;
    for (const UpgradedCounter& c : counters)
        if (c.visit.state != core::CounterVisit::State::Done || !c.upgrade.viewsNotMade.empty())
            return false;
    return true;
}

std::string UpgradeResult::Text() const {
    // When the lock was refused nothing was visited, so the holder's message is the whole report.
    if (!busy.empty()) return busy;
    std::ostringstream t;
    if (blankList) t << "The counter list holds only blanks: no counter was upgraded.\n";
    // The blank-list line already explains an empty counter list, so this line is written only
    // when the list was not blank.
    if (counters.empty() && !blankList)
        t << "No counter was upgraded: the counter list is empty.\n";
    for (const UpgradedCounter& c : counters) {
        const core::CounterVisit& v = c.visit;
        t << core::VisitHeading(v);
        // A list entry that is not a digit gets its heading only, and no status words.
        if (v.state == core::CounterVisit::State::NotADigit) continue;
        switch (v.state) {
            case core::CounterVisit::State::Done:
                if (c.upgrade.added.empty()) {
                    t << "already had the table and columns; ";
                } else {
                    t << "upgraded, added ";
                    for (size_t i = 0; i < c.upgrade.added.size(); ++i)
                        t << (i ? ", " : "") << c.upgrade.added[i];
                    t << "; ";
                }
                // "columns kept" tells the operator that the column transaction committed even
                // though a view step was refused.
                t << (c.upgrade.viewsNotMade.empty() ? "views renewed" : "columns kept") << ", "
                  << c.upgrade.filled << (c.upgrade.filled == 1 ? " line" : " lines")
                  << " given '-'.";
                for (const auto& notMade : c.upgrade.viewsNotMade)
                    t << "\n  The view " << notMade.view << " could not be made: " << notMade.why;
                break;
            case core::CounterVisit::State::NotReached:
                t << "not reached: " << v.reason;
                break;
            case core::CounterVisit::State::Failed:
                t << "failed, nothing was changed there: " << v.reason;
                break;
            case core::CounterVisit::State::NotADigit:
                break;
        }
        t << "\n";
    }
    if (cancelled) t << "The upgrade was stopped before the next counter.\n";
    std::string text = t.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

UpgradeResult UpgradeCounters(sql::Connection& main, core::CounterAccess& s,
                              std::string_view counterList, const core::WalkHooks& hooks,
                              const core::CounterOpener& open) {
    UpgradeResult result;
    // The lock is taken before any till is opened; when it is refused, only `busy` is set and no
    // counter is visited.
    const PostingLock lock(main, s.LockHolder, "Press IT");
    if (!lock.Held()) {
        result.busy = lock.Refusal("upgraded", "Press IT");
        return result;
    }
    TillUpgrade current;
    core::WalkHooks walkHooks = hooks;
    // Wraps the caller's Visited hook, so both the result list and the caller see every visit.
    walkHooks.Visited = [&](const core::CounterVisit& v) {
        UpgradedCounter c;
        c.visit = v;
        // `current` carries the work callback's TillUpgrade into this hook; it is copied only for
        // a Done visit, and other states keep an empty upgrade.
        if (v.state == core::CounterVisit::State::Done) c.upgrade = current;
        result.counters.push_back(c);
        if (hooks.Visited) hooks.Visited(v);
    };
    core::WalkOptions options;
    options.zero = core::ZeroHost::Prefix;
    options.tillTransaction = false;  // the upgrade keeps its own
    // The work callback does the upgrade; an exception it throws is left to WalkCounters, which
    // reports that visit by its state.
    const core::WalkResult walk = core::WalkCounters(
        s, counterList, options, open,
        [&](sql::Connection& till, const core::CounterVisit&) { current = UpgradeTill(till); },
        walkHooks);
    result.blankList = walk.blankList;
    result.cancelled = walk.cancelled;
    return result;
}

}  // namespace rules::day_closing
