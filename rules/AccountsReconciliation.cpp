#include "rules/AccountsReconciliation.h"

#include <cmath>
#include <vector>

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Trim.h"
#include "rules/MixInvoice.h"

namespace rules::goods_received {

namespace {

std::string TextOf(const sql::Value& v) {
    return v.IsNull() ? std::string() : v.Text();
}

// One accounts entry as it goes into MixInvoice.
struct AccountsEntry {
    sql::Value date;
    std::string supplier;
    long long bookNo = 0;
    double total = 0;
};

}  // namespace

std::string ReconcileRange(const QDate& from, const QDate& to) {
    return " and ( GrnDate between  " + core::SqlDateLiteral(from) + " and  " +
           core::SqlDateLiteral(to) + " )  ";
}

std::string ReconcileNotesQuery(const std::string& range) {
    return "Select * From PurchaseMaster          Where Types=1 and nettotal>5 " + range +
           " Order by grnDate,Grn ";
}

std::string ReconcileVouchersQuery(const std::string& range) {
    return " SELECT   Srno, GrnDate, SupplierName, Grn,Cheque as Billno ,VTypes, Cr as NetTotal "
           "FROM     VoucherGrns WHERE  Cr>0 "
           " and vtypes=1 " +
           range + "  Order by GrnDate,Srno";
}

std::string ReconcileListQuery(ReconcileList list, ReconcileLayout layout) {
    const bool byBook = layout == ReconcileLayout::ByBookNumber;
    switch (list) {
        case ReconcileList::None:
            return {};
        case ReconcileList::Unbalanced:
            return byBook ? " Select * from MixInvoice where bookno in ( SELECT     BookNo  FROM "
                            "        MixInEqual    WHERE     (NOT (Total BETWEEN - 50 AND 50)) ) "
                            "Order by Bookno,SupplierName  "
                          : " Select * from MixInvoice where bookno in ( SELECT     BookNo  FROM "
                            "        MixInEqual    WHERE     (NOT (Total BETWEEN - 50 AND 50)) )  "
                            "Order by SupplierName ,Total,Bookno  ";
        case ReconcileList::Once:
            return " Select * from MixInvoice where bookno in   (SELECT     BookNo   FROM         "
                   "MixInvoice   GROUP BY BookNo    HAVING      (COUNT(BookNo) < 2) ) ";
        case ReconcileList::SupplierOnce:
            return " Select * from MixInvoice where  SupplierName in   (SELECT     SupplierName  "
                   "FROM         MixInvoice  GROUP BY SupplierName  HAVING      "
                   "(COUNT(SupplierName) < 2)) ";
        case ReconcileList::All:
            return byBook ? " Select * from MixInvoice  Order by Bookno,SupplierName  "
                          : " Select * from MixInvoice  Order by SupplierName ,Total,Bookno ";
    }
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

ReconcileOutcome ReconcileOn(sql::Connection& main, sql::Connection& accounts,
                             const std::string& shopName, const QDate& from, const QDate& to,
                             ReconcileLayout layout, ReconcileList list) {
    ReconcileOutcome out;
    const std::string listQuery = ReconcileListQuery(list, layout);
    if (listQuery.empty()) return out;
    // Dates that are no dates make an empty range: nothing of either side.
    const bool haveRange = from.isValid() && to.isValid();
    const std::string range = ReconcileRange(from, to);

    // The accounts side first, outside the shop database's transaction, so
    // that the work table is held only as long as the writes take.
    std::vector<AccountsEntry> entries;
    if (haveRange) {
        sql::Recordset rs = accounts.Execute(ReconcileVouchersQuery(range));
        const int date = rs.FieldIndex("GrnDate"), supplier = rs.FieldIndex("SupplierName"),
                  grn = rs.FieldIndex("Grn"), billno = rs.FieldIndex("Billno"),
                  total = rs.FieldIndex("NetTotal");
        for (const auto& row : rs.Rows()) {
            AccountsEntry e;
            e.date = row[date];
            e.supplier = sql::TrimBlanks(TextOf(row[supplier]));
            e.bookNo = rules::documents::AccountsBookNumber(row[grn], row[billno],
                                                            BookNumberRuleOf(layout));
            e.total = (row[total].IsNull() ? 0.0 : row[total].Number()) * -1;
            entries.push_back(std::move(e));
        }
    }

    const std::string shopWord = sql::TrimBlanks(shopName);
    out.rows = rules::documents::RefillMixInvoice(
        main,
        [&](sql::Connection& c) {
            if (haveRange) {
                // The notes straight from the view: the supplier's name trimmed,
                // the book number and the net total as numbers.
                sql::Recordset notes = c.Execute(
                    "INSERT INTO MixInvoice   (GrnDate, SupplierName, BookNo, Total,ACIT) "
                    "SELECT GrnDate, LTRIM(RTRIM(SupplierName)), Grn, NetTotal, '-' "
                    "From PurchaseMaster          Where Types=1 and nettotal>5 " +
                    range);
                out.notes = static_cast<int>(notes.RecordsAffected());
                for (const AccountsEntry& e : entries) {
                    rules::documents::InsertMixInvoiceRow(c, e.date, e.supplier, e.bookNo, e.total,
                                                          kAccountsMark);
                    ++out.vouchers;
                }
            }
            if (layout == ReconcileLayout::ByBookNumber && !shopWord.empty())
                c.Execute("Delete from MixInvoice where SupplierName like ?",
                          {sql::Value("%" + shopWord + "%")});
        },
        listQuery);
    out.state = ReconcileOutcome::State::Done;
    return out;
}

}  // namespace rules::goods_received
