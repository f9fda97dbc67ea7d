#include "rules/PartyBills.h"

#include <vector>

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "rules/MixInvoice.h"

namespace rules::stock {

namespace {

const char* const kNotesWhere = "From PurchaseMaster          Where Types=1  and SupplierName=";

// One accounts entry as it goes into MixInvoice.
struct Entry {
    sql::Value date;
    std::string supplier;
    long long bookNo = 0;
    double total = 0;
};

}  // namespace

std::string PartyNotesQuery(const std::string& supplier) {
    return std::string("Select * ") + kNotesWhere + sql::QuoteN(supplier) +
           " Order by grnDate,Grn ";
}

PartyBillsOutcome ReconcilePartyBillsOn(sql::Connection& main, sql::Connection& accounts,
                                        const std::string& supplierText) {
    PartyBillsOutcome out;
    const std::string supplier = sql::TrimBlanks(supplierText);
    if (supplier.empty()) return out;

    // The accounts side first, outside the shop database's transaction.
    std::vector<Entry> entries;
    {
        sql::Recordset rs = accounts.Execute(
            " SELECT   Srno, GrnDate, SupplierName, Grn,Cheque as Billno ,VTypes, Cr as NetTotal "
            "FROM     VoucherGrns WHERE  Cr>0  and vtypes=1 and SupplierName=?  Order by "
            "GrnDate,Srno",
            {sql::Value(supplier)});
        const int date = rs.FieldIndex("GrnDate"), name = rs.FieldIndex("SupplierName"),
                  grn = rs.FieldIndex("Grn"), billno = rs.FieldIndex("Billno"),
                  credit = rs.FieldIndex("NetTotal");
        for (const auto& row : rs.Rows()) {
            Entry e;
            e.date = row[date];
            e.supplier = row[name].IsNull() ? std::string() : sql::TrimBlanks(row[name].Text());
            e.bookNo = rules::documents::AccountsBookNumber(
                row[grn], row[billno], rules::documents::BookNumberRule::ChequeWhenGrnBlank);
            e.total = -(row[credit].IsNull() ? 0.0 : row[credit].Number());
            entries.push_back(std::move(e));
        }
    }

    out.rows = rules::documents::RefillMixInvoice(
        main,
        [&](sql::Connection& c) {
            // The notes straight from the view, in their date and book order;
            // MixInvoice's columns make the book number and the net total
            // whole numbers.
            sql::Recordset notes = c.Execute(
                "INSERT INTO MixInvoice   (GrnDate, SupplierName, BookNo, Total,ACIT) "
                "SELECT GrnDate, LTRIM(RTRIM(SupplierName)), Grn, NetTotal, 'IT' " +
                    std::string(kNotesWhere) + "? Order by grnDate,Grn ",
                {sql::Value(supplier)});
            out.notes = static_cast<int>(notes.RecordsAffected());
            for (const Entry& e : entries) {
                rules::documents::InsertMixInvoiceRow(c, e.date, e.supplier, e.bookNo, e.total,
                                                      kPartyAccountsMark);
                ++out.entries;
            }
        },
        kPartyBillsList);
    out.state = PartyBillsOutcome::State::Done;
    return out;
}

}  // namespace rules::stock
