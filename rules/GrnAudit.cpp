/*
 * Builds the audit lists of stock notes. Some functions run a query and turn each returned record
 * into one tab-joined text row through Cell and Join. The others only return the SQL text for the
 * caller to run. CheckNote fills the scratch table PoTesting with one note's report lines and runs
 * both of its lists inside the WithScratchTable callback, so both read that one copy. LineRows
 * gives the 15-column layout shared by the note check and DuplicateNoteLines, while
 * MonthPriceLines builds its own 17 columns, which add the order number, note number and G.
 */
#include "rules/GrnAudit.h"

#include <stdexcept>

#include "core/ItemRules.h"
#include "core/QueryRoutines.h"
#include "core/ScratchTable.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"

namespace rules::goods_received {

namespace {

// A null field becomes an empty cell, a date is formatted by core::FormatDate with style 1, and
// any other value gives its text.
std::string Cell(const sql::Recordset& rs, const char* field) {
    if (rs.IsNull(field)) return {};
    const sql::Value& v = rs.Field(field);
    return v.IsDate() ? core::FormatDate(v, 1) : v.Text();
}

// Cost x Qty of the line, rounded to 2 with a half to the even digit.
std::string CostTimesQty(const sql::Recordset& rs) {
    // The product is taken in double from the two numeric fields before rounding, so the cell can
    // differ from a Total column stored on the line.
    return sql::FormatNumber(core::RoundHalfEven(rs.Number("Cost") * rs.Number("Qty"), 2));
}

std::string Join(const std::vector<std::string>& cells) {
    std::string out;
    // Cells are separated by tabs with none before the first, so {"a","b","c"} gives "a\tb\tc",
    // and an empty vector gives an empty row.
    for (size_t i = 0; i < cells.size(); ++i) out += (i ? "\t" : "") + cells[i];
    return out;
}

// The 15 columns of PriceGrid and DuplicateGrid. The note check shows the
// net total where the view-based list shows the line after its discount, and
// leaves the item mark and the expiry empty.
GridRows LineRows(sql::Recordset rs, bool fromCheck) {
    GridRows out;
    // The recordset is taken by value and walked to its end. Each record gives one row, in the
    // query's order.
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back(Join(
            {Cell(rs, "BarCode"), Cell(rs, "Description"), Cell(rs, "Qty"), Cell(rs, "FreeQty"),
             Cell(rs, "Qty"), Cell(rs, "R"), Cell(rs, "Cost"), Cell(rs, "Price"), CostTimesQty(rs),
             Cell(rs, "Discount"), Cell(rs, fromCheck ? "dNetTotal" : "GTotal"),
             fromCheck ? "" : Cell(rs, "ItemCode"), fromCheck ? "" : Cell(rs, "Expirey"),
             Cell(rs, "Price"), Cell(rs, "DepartmentName")}));
    return out;
}

}  // namespace

NoteCheck CheckNote(sql::Connection& c, int type, long long number) {
    const std::string N = std::to_string(number);
    const std::string T = std::to_string(type);
    NoteCheck out;
    // The select-into statement creates and fills PoTesting with every report line of the note.
    // The callback runs while that table is in place, so both lists below see the same rows.
    core::WithScratchTable(
        c, "PoTesting",
        " Select * into PoTesting from  PurchaseReport WHERE  GrnNo = " + N + " AND Types = " + T,
        [&] {
            // The inner select finds barcodes with any line at or below cost, ignoring lines
            // described "-", "Expenses" or "test". The outer select then returns every line of
            // those barcodes, so an ignored line of such an item still shows. Passing true puts
            // dNetTotal in the total column and leaves ItemCode and Expirey empty.
            out.price = LineRows(
                c.Execute(" Select *   from  PoTesting Where BarCode in (  SELECT  BarCode  FROM "
                          "PoTesting  WHERE description not in('-','Expenses','test')  AND (Price "
                          "- Cost <= 0) ) and GrnNo=" +
                          N + "  and types=" + T + " order by Description "),
                true);
            // Groups by both BarCode and Description, so a barcode counts as repeated only when
            // the same barcode and description pair appears on two or more lines. Every line of
            // such a barcode is listed.
            out.duplicate = LineRows(
                c.Execute(" Select * from  PoTesting  Where BarCode in (SELECT BarCode FROM "
                          "PoTesting  WHERE description not in('-','Expenses','test')   GROUP BY "
                          "BarCode, Description   HAVING      (COUNT(BarCode) > 1) ) and GrnNo=" +
                          N + "  and types=" + T + " order by Description "),
                true);
        });
    return out;
}

GridRows DuplicateNoteLines(sql::Connection& c, int type, long long number) {
    const std::string N = std::to_string(number);
    const std::string T = std::to_string(type);
    // Reads PurchaseReport directly instead of the scratch copy. Departments ending in "." are
    // left out both when finding repeated barcodes and when listing their lines. Passing false
    // shows GTotal, ItemCode and Expirey.
    return LineRows(
        c.Execute(" Select * from  PurchaseReport Where DepartmentName Not Like '%.' and BarCode "
                  "in ( SELECT BarCode FROM PurchaseReport WHERE DepartmentName Not Like '%.' and "
                  " GrnNo = " +
                  N + " AND Types = " + T +
                  "   GROUP BY BarCode, Description   HAVING      (COUNT(BarCode) > 1) ) and "
                  "GrnNo=" +
                  N + "  and types=" + T + " order by Description "),
        false);
}

GridRows MonthPriceLines(sql::Connection& c, int type, int month, int year, bool atCost) {
    const std::string m = std::to_string(month);
    const std::string y = std::to_string(year);
    const std::string T = std::to_string(type);
    // atCost picks the price test in the inner select: Price - Cost = 0 for lines exactly at cost,
    // < 0 for lines below it. The month, year and type filters are repeated outside, so only that
    // month's lines of the found barcodes are listed. Only the outer select also drops
    // descriptions ending in ".".
    sql::Recordset rs = c.Execute(
        " Select * from  PurchaseReport Where Description not like '%.' and DepartmentName Not "
        "Like '%.' and BarCode in ( SELECT  BarCode  FROM PurchaseReport  WHERE DepartmentName "
        "Not Like '%.' and  month(grndate) = " +
        m + " and year(grndate)=" + y + " AND (Types = " + T +
        (atCost ? ") AND (Price - Cost = 0) " : ") AND (Price - Cost < 0) ") +
        ") and month(grndate)=" + m + " and year(grndate)=" + y + "  and types=" + T +
        "  order by Description ");
    GridRows out;
    // Same walk as LineRows, but with the month grid's 17 columns.
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back(Join({Cell(rs, "BarCode"), Cell(rs, "Description"), Cell(rs, "PoNo"),
                            Cell(rs, "GrnNo"), Cell(rs, "G"), Cell(rs, "FreeQty"), Cell(rs, "Qty"),
                            Cell(rs, "R"), Cell(rs, "Cost"), Cell(rs, "Price"), CostTimesQty(rs),
                            Cell(rs, "Discount"), Cell(rs, "GTotal"), Cell(rs, "ItemCode"),
                            Cell(rs, "Expirey"), Cell(rs, "Price"), Cell(rs, "DepartmentName")}));
    return out;
}

std::string DoubleRowsQuery(int type) {
    const std::string T = std::to_string(type);
    // The inner select finds note numbers whose PurchaseDetail lines of this type use the same R
    // on more than one line. The outer select lists those notes' headers of the same type, sorted
    // by G.
    return " Select PoDate,Grndate,G,BillNo,NetTotal from Purchase where grnno in (SELECT     "
           "GrnNo   FROM         PurchaseDetail  WHERE      Types=" +
           T + "    GROUP BY GrnNo, R   HAVING      (COUNT(R) > 1)) and  Types=" + T +
           " Order by G";
}

std::string ErrorsQuery(int type, int which) {
    std::string tail;
    // which selects the PDiffTotal filter. For example, 2 keeps notes whose DiffTotal is below
    // -300. Any value other than 1 to 3 throws before any SQL text is built.
    switch (which) {
        case 1:
            tail =
                " and grnno in ( select Grnno from PDiffTotal WHERE     (DiffTotal > 100) ) "
                "Order by Grnno";
            break;
        case 2:
            tail =
                " and grnno in ( select Grnno from PDiffTotal WHERE     (DiffTotal < - 300) ) "
                "Order by Grnno";
            break;
        case 3:
            tail = " and grnno in ( select Grnno from PDiffTotal ) Order by Grnno";
            break;
        default:
            throw std::invalid_argument("There is no Errors list " + std::to_string(which) + ".");
    }
    return "Select * from PurchaseMaster where  types=" + std::to_string(type) + tail;
}

std::string UnfiledListQuery(int type, int month, int year) {
    // Fileno='0' marks an unfiled note. NetTotal is cast to integer for the list, and rows are
    // sorted by book, date, then supplier.
    return "Select  GrnNo, GrnDate, PoDate, SupplierName,CAST(NetTotal AS integer) AS  NetTotal, "
           "UserName, FileNo, Grn, GR, Post  from PurchaseMaster where Fileno='0' and types=" +
           std::to_string(type) + " and month(Grndate)=" + std::to_string(month) +
           " and year(GrnDate)=" + std::to_string(year) + " Order by Grn,GrnDate,SupplierName ";
}

std::string UnfiledPickerQuery(int type, int month, int year) {
    // Same unfiled notes as UnfiledListQuery, but with every column and sorted by supplier name
    // only.
    return "Select * from PurchaseMaster where year(GrnDate)=" + std::to_string(year) +
           "  and month(grndate)=" + std::to_string(month) +
           " and Fileno='0' and types=" + std::to_string(type) + " Order by suppliername";
}

std::string BookListQuery(int type, long long book) {
    // Selects the notes of one book number, with the list grid's columns.
    return "Select  GrnNo, GrnDate, PoDate, SupplierName,CAST(NetTotal AS integer) AS  NetTotal, "
           "UserName, FileNo, Grn, GR, Post  from PurchaseMaster where types=" +
           std::to_string(type) + " and grn=" + std::to_string(book);
}

std::string BookPickerQuery(int type, long long book) {
    return "Select * from PurchaseMaster where  types=" + std::to_string(type) +
           " and Grn=" + std::to_string(book);
}

long long BookCount(sql::Connection& c, int type, long long book) {
    // count(*) returns one row, and the Eof check still yields 0 if none comes back. The count is
    // read as a number and converted to long long.
    sql::Recordset rs =
        c.Execute("Select count(*) as t  from PurchaseMaster where types=" + std::to_string(type) +
                  " and grn=" + std::to_string(book));
    return rs.Eof() ? 0 : static_cast<long long>(rs.Number("t"));
}

}  // namespace rules::goods_received
