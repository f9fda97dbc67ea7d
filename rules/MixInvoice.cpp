/*
 * Fills the shared MixInvoice work table. A refill goes through the common work-table routine, and
 * a run made on its own copy is written back whole. Single accounts rows are inserted with bound
 * values. The book number under which an accounts entry is filed is worked out here too.
 */
#include "rules/MixInvoice.h"

#include <cstdint>

#include "core/sql/Connection.h"
#include "core/sql/Trim.h"
#include "rules/ReportFilters.h"

namespace rules::documents {

namespace {

// A number is cut toward zero, and a text counts by its leading number. A null counts as 0.
long long WholeNumberIn(const sql::Value& v) {
    if (v.IsNull()) return 0;
    if (v.IsNumber()) return static_cast<long long>(v.Number());
    return static_cast<long long>(sql::LeadingNumber(v.Text()));
}

}  // namespace

sql::Recordset RefillMixInvoice(sql::Connection& main,
                                const std::function<void(sql::Connection&)>& fill,
                                const std::string& listQuery) {
    return RefillWorkTable(main, "MixInvoice", fill, listQuery);
}

void KeepMixInvoice(sql::Connection& main, const sql::Recordset& rows) {
    sql::Transaction tx(main);
    main.Execute("delete from MixInvoice ");
    // The rows are copied so the cursor can move while the caller's recordset stays const.
    sql::Recordset rs = rows;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        main.Execute(
            "INSERT INTO MixInvoice   (GrnDate, SupplierName, BookNo, Total,ACIT)   VALUES     "
            "(?, ?, ?, ?, ?)",
            {rs.Field("GrnDate"), rs.Field("SupplierName"), rs.Field("BookNo"), rs.Field("Total"),
             rs.Field("ACIT")});
    // The commit comes only after every row is in. An error before it leaves MixInvoice as it was.
    tx.Commit();
}

void InsertMixInvoiceRow(sql::Connection& main, const sql::Value& date, const std::string& supplier,
                         long long bookNo, double total, const std::string& mark) {
    main.Execute(
        "INSERT INTO MixInvoice   (GrnDate, SupplierName, BookNo, Total,ACIT)   VALUES     (?, ?, "
        "?, ?, ?)",
        {date, sql::Value(supplier), sql::Value(static_cast<std::int64_t>(bookNo)),
         sql::Value(total), sql::Value(mark)});
}

long long AccountsBookNumber(const sql::Value& grn, const sql::Value& billno, BookNumberRule rule) {
    // For example, with Grn "0" and Billno "57", GrnElseCheque gives 57.
    if (rule == BookNumberRule::GrnElseCheque) {
        const long long fromGrn = WholeNumberIn(grn);
        return fromGrn != 0 ? fromGrn : WholeNumberIn(billno);
    }
    // Only a blank Grn falls back to Billno. Grn "abc" files the entry under 0, while Grn "  "
    // uses Billno.
    const bool blank = grn.IsNull() || sql::TrimBlanks(grn.Text()).empty();
    return blank ? WholeNumberIn(billno) : WholeNumberIn(grn);
}

}  // namespace rules::documents
