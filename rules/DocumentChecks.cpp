/*
 * Prepares and reads the check of one saved document. RunDocumentCheck first deletes, in one
 * committed transaction, the type-3 detail and master rows with the same number. It then has
 * core::WithScratchTable build PoTesting from that document's PoDetailView rows and reads three
 * lists from it in a fixed order through ListOf. RepairZeroUans and ProperCaseDocumentItems write
 * to Items directly and run apart from the check.
 */
#include "rules/DocumentChecks.h"

#include <exception>

#include "core/ItemRules.h"
#include "core/ProperCase.h"
#include "core/ScratchTable.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"

namespace rules::documents {

namespace {

// Lines whose Price minus Cost is 0 or less, limited to barcodes that have some line whose
// description is not '-', 'Expenses' or 'test'.
const char* const kPriceList =
    " SELECT *   FROM  PoTesting Where  BarCode in ( SELECT  BarCode  FROM PoTesting WHERE "
    "description not in('-','Expenses','test') ) AND (Price - Cost <= 0)   order by "
    "BarCode,Description,R ";
// Grouped by barcode and description together: two lines count as duplicates only when both match.
const char* const kDuplicateList =
    " Select * from  PoTesting Where  BarCode in (  SELECT BarCode FROM PoTesting WHERE  "
    "description not in('-','Expenses','test')  GROUP BY BarCode, Description   HAVING      "
    "(COUNT(BarCode) > 1)  )  order by BarCode,Description,R ";
// A UAN counts as shared when more than one Items row carries it; the values in the not-in list
// are never counted.
const char* const kUanList =
    " Select * from  PoTesting Where  BarCode in ( select Barcode from Items where uan in ( "
    "select Uan  from items where not uan in ('-',' ','Dup','DUP') Group by Uan  having "
    "Count(Uan)>1)  )  order by BarCode,Description,R ";

std::string Num(double v) {
    return sql::FormatNumber(v);
}

// The rows of a query over PoTesting.
std::vector<CheckRow> ListOf(sql::Connection& c, const char* query, bool priceList) {
    std::vector<CheckRow> rows;
    sql::Recordset rs = c.Execute(query);
    for (; !rs.Eof(); rs.MoveNext()) {
        const double qty = rs.Number("Qty");
        const double cost = rs.Number("Cost");
        const std::string filler = priceList ? "0" : "";
        // Qty fills two columns. The line value is cost times quantity rounded to 2 decimals: cost
        // 2.5 and Qty 3 give 7.5.
        rows.push_back({Num(rs.Number("BarCode")), rs.Text("Description"), Num(qty),
                        Num(rs.Number("FreeQty")), Num(qty), Num(rs.Number("R")), Num(cost),
                        Num(rs.Number("Price")), Num(core::RoundHalfEven(cost * qty, 2)), "0",
                        Num(rs.Number("Total")), filler, filler, Num(rs.Number("Price")),
                        rs.Text("DepartmentName")});
    }
    return rows;
}

}  // namespace

void RepairZeroUans(sql::Connection& c) {
    c.Execute("Update Items Set Uan='-' where Uan='0'");
}

DocumentCheckLists RunDocumentCheck(sql::Connection& c, int type, long long number) {
    const std::string no = std::to_string(number);
    const std::string T = std::to_string(type);
    DocumentCheckLists out;
    {
        sql::Transaction t(c);
        c.Execute("delete from Podetail where types=3 and pono=" + no);
        c.Execute("delete from PoMaster where types=3 and pono=" + no);
        t.Commit();
    }
    core::WithScratchTable(
        c, "PoTesting",
        "Select * into PoTesting from PoDetailView Where Types=" + T + " and Pono=" + no, [&] {
            // listsRead rises only after a list is stored, so a failing duplicate query leaves
            // price filled, duplicate empty and listsRead at 1.
            try {
                out.price = ListOf(c, kPriceList, true);
                out.listsRead = 1;
                out.duplicate = ListOf(c, kDuplicateList, false);
                out.listsRead = 2;
                out.uan = ListOf(c, kUanList, false);
                out.listsRead = 3;
            } catch (const std::exception& e) {
                out.listError = e.what();
            }
        });
    return out;
}

// The lines are read before the transaction opens; a barcode on several lines is updated once per
// line with the same text.
void ProperCaseDocumentItems(sql::Connection& c, int type, long long number) {
    const std::string no = std::to_string(number);
    const std::string T = std::to_string(type);
    sql::Recordset lines =
        c.Execute("Select * from Podetailview where Types=" + T + " and pono=" + no);
    sql::Transaction t(c);
    for (; !lines.Eof(); lines.MoveNext())
        c.Execute("Update items set Description=" +
                  sql::QuoteN(core::ProperCase(lines.Text("Description"))) +
                  " where barcode=" + Num(lines.Number("BarCode")));
    t.Commit();
}

}  // namespace rules::documents
