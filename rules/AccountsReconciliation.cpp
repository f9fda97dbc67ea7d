/*
 * Compares goods-received notes with the accounts program's credits by filling the work table
 * MixInvoice and reading back one list of it. ReadReconcileAccounts reads the accounts side into a
 * ReconcileAccounts first. FillReconcile then writes the notes and those entries and removes the
 * shop's own rows. This happens either inside RefillMixInvoice on the shop's connection
 * (RefillReconcile, which ReconcileOn calls) or on private copies of MixInvoice and MixInEqual
 * (ReconcileRows), whose whole table KeepReconcile later writes into the shop's MixInvoice.
 * ReconcileListQuery picks the list, and every entry point stops when it returns empty.
 */
#include "rules/AccountsReconciliation.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/PrivateTable.h"
#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Trim.h"
#include "core/sql/WatchedConnection.h"
#include "rules/MixInvoice.h"

namespace rules::goods_received {

namespace {

// A null field becomes an empty string, so trimming and grouping by supplier never see a null.
std::string TextOf(const sql::Value& v) {
    return v.IsNull() ? std::string() : v.Text();
}

// Every row of MixInvoice, in the order its rows were written.
const char* const kWholeTable = "Select GrnDate, SupplierName, BookNo, Total, ACIT from MixInvoice";

// Fills MixInvoice (the shop's or a copy of the connection's own): the notes,
// the accounts entries, then the rows of the shop's own name taken out.
void FillReconcile(sql::Connection& c, const ReconcileAccounts& a, const std::string& shopName,
                   ReconcileOutcome& out) {
    // Without both dates nothing is inserted from either side; only the removal of the shop's rows
    // below still runs.
    if (a.haveRange) {
        // The notes straight from the view: the supplier's name trimmed,
        // the book number and the net total as numbers.
        sql::Recordset notes = c.Execute(
            "INSERT INTO MixInvoice   (GrnDate, SupplierName, BookNo, Total,ACIT) "
            "SELECT GrnDate, LTRIM(RTRIM(SupplierName)), Grn, NetTotal, '-' "
            "From PurchaseMaster          Where Types=1 and nettotal>5 " +
            a.range);
        // The notes count is whatever the INSERT reports as affected, so it is the number of
        // notes, not of entries.
        out.notes = static_cast<int>(notes.RecordsAffected());
        for (const rules::documents::AccountsEntry& e : a.entries) {
            // Entries go in one row at a time under the "--" mark, so ACIT tells them apart from
            // the notes written with '-'.
            rules::documents::InsertMixInvoiceRow(c, e.date, e.supplier, e.bookNo, e.total,
                                                  kAccountsMark);
            ++out.vouchers;
        }
    }
    // A blank name skips the delete, because the pattern "%%" would match every non-null supplier
    // and empty the table.
    const std::string shopWord = sql::TrimBlanks(shopName);
    // A substring match: with shop name "Main Store", a row for "The Main Store Ltd" is removed
    // too.
    if (a.layout == ReconcileLayout::ByBookNumber && !shopWord.empty())
        c.Execute("Delete from MixInvoice where SupplierName like ?",
                  {sql::Value("%" + shopWord + "%")});
}

}  // namespace

// Begins with " and " so it can follow an existing WHERE; BETWEEN includes both end days.
std::string ReconcileRange(const QDate& from, const QDate& to) {
    return " and ( GrnDate between  " + core::SqlDateLiteral(from) + " and  " +
           core::SqlDateLiteral(to) + " )  ";
}

// The same filter (Types=1, net total above 5) that FillReconcile's INSERT uses, ordered by date
// then note number.
std::string ReconcileNotesQuery(const std::string& range) {
    return "Select * From PurchaseMaster          Where Types=1 and nettotal>5 " + range +
           " Order by grnDate,Grn ";
}

// Cheque and Cr are renamed Billno and NetTotal, the names ReadReconcileAccounts asks for; only
// positive credits of vtypes 1 are read.
std::string ReconcileVouchersQuery(const std::string& range) {
    return " SELECT   Srno, GrnDate, SupplierName, Grn,Cheque as Billno ,VTypes, Cr as NetTotal "
           "FROM     VoucherGrns WHERE  Cr>0 "
           " and vtypes=1 " +
           range + "  Order by GrnDate,Srno";
}

// An empty result means no list was chosen; each caller returns before any read or write when it
// sees one.
std::string ReconcileListQuery(ReconcileList list, ReconcileLayout layout) {
    const bool byBook = layout == ReconcileLayout::ByBookNumber;
    switch (list) {
        case ReconcileList::None:
            return {};
        // Through the per-book sums of MixInEqual: a note of 1000 with an entry of -1000 sums to 0
        // and is hidden, while 1000 with -900 sums to 100 and is listed.
        case ReconcileList::Unbalanced:
            return byBook ? " Select * from MixInvoice where bookno in ( SELECT     BookNo  FROM "
                            "        MixInEqual    WHERE     (NOT (Total BETWEEN - 50 AND 50)) ) "
                            "Order by Bookno,SupplierName  "
                          : " Select * from MixInvoice where bookno in ( SELECT     BookNo  FROM "
                            "        MixInEqual    WHERE     (NOT (Total BETWEEN - 50 AND 50)) )  "
                            "Order by SupplierName ,Total,Bookno  ";
        // A book number on one row only: a note with no accounts entry, or an entry with no note.
        case ReconcileList::Once:
            return " Select * from MixInvoice where bookno in   (SELECT     BookNo   FROM         "
                   "MixInvoice   GROUP BY BookNo    HAVING      (COUNT(BookNo) < 2) ) ";
        // Supplier names that occur on one row, which needs both sides' names trimmed alike.
        case ReconcileList::SupplierOnce:
            return " Select * from MixInvoice where  SupplierName in   (SELECT     SupplierName  "
                   "FROM         MixInvoice  GROUP BY SupplierName  HAVING      "
                   "(COUNT(SupplierName) < 2)) ";
        case ReconcileList::All:
            return byBook ? " Select * from MixInvoice  Order by Bookno,SupplierName  "
                          : " Select * from MixInvoice  Order by SupplierName ,Total,Bookno ";
    }
    // Reached only for a value outside the enum.
    return {};
}

rules::documents::BookNumberRule BookNumberRuleOf(ReconcileLayout layout) {
    return layout == ReconcileLayout::ByBookNumber
               ? rules::documents::BookNumberRule::GrnElseCheque
               : rules::documents::BookNumberRule::ChequeWhenGrnBlank;
}

const char* ReconcileDesign(ReconcileLayout layout) {
    return layout == ReconcileLayout::ByBookNumber ? "ACITGrnReport" : "ACITGrnPartWise";
}

ReconcileAccounts ReadReconcileAccounts(sql::Connection& accounts, const QDate& from,
                                        const QDate& to, ReconcileLayout layout,
                                        const sql::RunWatch& watch) {
    ReconcileAccounts out;
    out.layout = layout;
    // Dates that are no dates make an empty range: nothing of either side.
    out.haveRange = from.isValid() && to.isValid();
    // The range is built even when a date is invalid, so `range` is always set, but haveRange
    // keeps it from being used.
    out.range = ReconcileRange(from, to);
    if (!out.haveRange) return out;
    // Read as they come, row by row: a year of entries need not be held
    // twice, and a Cancel is seen between rows.
    watch.Check();
    // The stream is owned here, so it is released if a Check between rows throws.
    const std::unique_ptr<sql::RowStream> rows = accounts.Stream(ReconcileVouchersQuery(out.range));
    // Column positions are resolved once, before the loop.
    const int date = rows->RequiredField("GrnDate"), supplier = rows->RequiredField("SupplierName"),
              grn = rows->RequiredField("Grn"), billno = rows->RequiredField("Billno"),
              total = rows->RequiredField("NetTotal");
    while (rows->Next()) {
        watch.Check();
        rules::documents::AccountsEntry e;
        e.date = rows->Field(date);
        // Trimmed like the notes' LTRIM(RTRIM), so one supplier's rows group together in the
        // lists.
        e.supplier = sql::TrimBlanks(TextOf(rows->Field(supplier)));
        e.bookNo = rules::documents::AccountsBookNumber(rows->Field(grn), rows->Field(billno),
                                                        BookNumberRuleOf(layout));
        const sql::Value& credit = rows->Field(total);
        // Credits are negated and a null counts as 0: Cr 1200 becomes -1200, cancelling a note of
        // 1200 in the per-book sum.
        e.total = (credit.IsNull() ? 0.0 : credit.Number()) * -1;
        out.entries.push_back(std::move(e));
    }
    return out;
}

ReconcileOutcome ReconcileOn(sql::Connection& main, sql::Connection& accounts,
                             const std::string& shopName, const QDate& from, const QDate& to,
                             ReconcileLayout layout, ReconcileList list) {
    ReconcileOutcome out;
    const std::string listQuery = ReconcileListQuery(list, layout);
    // The list is checked before the accounts read, so None opens no stream on either database.
    if (listQuery.empty()) return out;
    // The accounts side first, outside the shop database's transaction, so
    // that the work table is held only as long as the writes take.
    return RefillReconcile(main, ReadReconcileAccounts(accounts, from, to, layout), shopName, list);
}

ReconcileOutcome RefillReconcile(sql::Connection& main, const ReconcileAccounts& accounts,
                                 const std::string& shopName, ReconcileList list) {
    ReconcileOutcome out;
    const std::string listQuery = ReconcileListQuery(list, accounts.layout);
    if (listQuery.empty()) return out;
    // FillReconcile runs as the callback on the connection RefillMixInvoice hands it, and `out` is
    // captured so its notes and vouchers counts land in the outcome returned.
    out.rows = rules::documents::RefillMixInvoice(
        main, [&](sql::Connection& c) { FillReconcile(c, accounts, shopName, out); }, listQuery);
    // Done is set only after the refill returned; a throw from it returns no outcome at all.
    out.state = ReconcileOutcome::State::Done;
    return out;
}

ReconcileOutcome ReconcileRows(sql::Connection& c, const ReconcileAccounts& accounts,
                               const std::string& shopName, ReconcileList list,
                               const sql::RunWatch& watch) {
    ReconcileOutcome out;
    const std::string listQuery = ReconcileListQuery(list, accounts.layout);
    if (listQuery.empty()) return out;
    // Every statement on this connection goes through the watch, so a stop interrupts the fill as
    // well as the read.
    sql::WatchedConnection watched(c, watch);
    // Creates a private MixInvoice on this connection, so the fill below writes the copy rather
    // than the shop's table.
    core::PrivateTable copy(watched, "MixInvoice");
    // The error lists read the sums per book number through MixInEqual: the
    // database's view sums the database's table, this one the copy.
    core::PrivateTable sums(watched, "MixInEqual");
    FillReconcile(watched, accounts, shopName, out);
    // The copy's full contents are read before the list, for KeepReconcile to write later.
    out.table = watched.Execute(kWholeTable);
    // The list is read through the watch, which can stop it mid-read.
    out.rows = watch.Read(watched, listQuery);
    out.state = ReconcileOutcome::State::Done;
    return out;
}

// Wraps `c` so that each statement KeepMixInvoice runs checks the watch's stop first.
void KeepReconcile(sql::Connection& c, const sql::Recordset& table, const sql::RunWatch& watch) {
    sql::WatchedConnection watched(c, watch);
    rules::documents::KeepMixInvoice(watched, table);
}

}  // namespace rules::goods_received
