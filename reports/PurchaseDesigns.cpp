// The report designs of the purchase report window.

#include "core/report/Reports.h"
#include "reports/ReportDesigns.h"

namespace reports {

namespace {

using namespace report;

// The goods-received headers of a period, day by day.
void PurchaseMasterReport(Design& d) {
    // Headers grouped by day, printed dd/mm/yyyy, with per-day sums of Total, Discount and
    // NetTotal and the same three as grand totals.
    d.Text("Title", Place::ReportHeader, "Daily GRN List", Style::Title)
        .Columns({Txt("Grn", "Book No", 8), Txt("GrnNo", "GRN No", 12),
                  Txt("SupplierName", "Supplier", 28), Txt("BillNo", "Bill No", 10),
                  Day("PoDate", "Invoice"), Num("Total", "Total"), Num("Discount", "Discount", 10),
                  Num("NetTotal", "Net Total")})
        .GroupBy([] {
            // Built in a lambda called at once, because datePattern can only be set on the Group
            // after By has made it, and the result is needed inside the chained call.
            Group g = By("GrnDate", "Date: ", {Sum("Total"), Sum("Discount"), Sum("NetTotal")},
                         "Total", Order::Original);
            g.datePattern = "dd/mm/yyyy";
            return g;
        }())
        .Totals({Sum("Total"), Sum("Discount"), Sum("NetTotal")});
}

// The goods-received headers by supplier, in the order of their numbers.
void SupplierWisePurchaseReport(Design& d) {
    // The same header columns with the date added, grouped by supplier, with the three sums per
    // supplier and overall.
    d.Text("Title", Place::ReportHeader, "Supplier Wise GRN Report", Style::Title)
        .Columns({Txt("GrnNo", "GRN No", 12), Day("GrnDate", "Date"), Txt("Grn", "Book No", 8),
                  Txt("BillNo", "Bill No", 10), Day("PoDate", "Invoice"), Num("Total", "Total"),
                  Num("Discount", "Discount", 10), Num("NetTotal", "Net Total")})
        .GroupBy(By("SupplierName", "Supplier: ", {Sum("Total"), Sum("Discount"), Sum("NetTotal")},
                    "Total", Order::Original))
        .Totals({Sum("Total"), Sum("Discount"), Sum("NetTotal")});
}

// The net value of the goods received per supplier and day.
void CrossSupplierWisePurchaseReport(Design& d) {
    // One row per supplier, one column per GrnDate headed "dd ddd", each cell the NetTotal;
    // landscape to fit the day columns.
    CrossTab x;
    x.rowField = "SupplierName";
    x.columnField = "GrnDate";
    x.valueField = "NetTotal";
    x.rowCaption = "Supplier";
    x.columnDatePattern = "dd ddd";
    d.Text("Title", Place::ReportHeader, "Supplier Wise Cross Report", Style::Title)
        .Cross(x)
        .Landscape();
}

// Each goods-received note's value in each department of its lines.
void DepartmentWiseReport(Design& d) {
    // One group per department, with NetTotal summed per department and overall.
    d.Text("Title", Place::ReportHeader, "Department Detail Report", Style::Title)
        .Columns({Day("GrnDate", "Date"), Txt("GrnNo", "GRN No", 12), Txt("Grn", "Book No", 8),
                  Txt("SupplierName", "Supplier", 28), Txt("BillNo", "Bill No", 10),
                  Num("NetTotal", "Net Total")})
        .GroupBy(By("DepartmentName", "Department: ", {Sum("NetTotal")}, "Total", Order::Original))
        .Totals({Sum("NetTotal")});
}

// The goods-received lines, note by note.
void PurchaseDetailReport2(Design& d) {
    // The only design here with no grouping: only quantity, free quantity and line total are
    // totalled, on a landscape page.
    d.Text("Title", Place::ReportHeader, "Purchase Report", Style::Title)
        .Columns({Day("GrnDate", "Date"), Txt("Grnno", "GRN No", 12),
                  Txt("SupplierName", "Supplier", 20), Txt("BarCode", "Bar Code", 14),
                  Txt("Description", "Description", 30), Num("AcceptQty", "Qty", 9, 3),
                  Num("FreeQty", "Free", 7, 3), Num("Cost", "Cost", 10), Num("Price", "Price", 10),
                  Num("total", "Total")})
        .Totals({Sum("AcceptQty"), Sum("FreeQty"), Sum("total")})
        .Landscape();
}

// A day-by-department cross report: the purchase reports' goods received
// and the day-closing window's sales.
void CrossWeekReport(Design& d) {
    // Title and Period get no text in the design; departments make the rows and BillDate the "dd
    // ddd" day columns of Total.
    CrossTab x;
    x.rowField = "DepartmentName";
    x.columnField = "BillDate";
    x.valueField = "Total";
    x.rowCaption = "Department";
    x.columnDatePattern = "dd ddd";
    d.Text("Title", Place::ReportHeader, {}, Style::Title)
        .Text("Period", Place::ReportHeader, {}, Style::Heading)
        .Text("DateRange", Place::PageHeader)
        .Cross(x)
        .Landscape();
}

// The mart's sale of bakery goods beside the bakery's own figures, a day a
// line.
void MartBackeryDiffrence(Design& d) {
    // One line per sDate, each of the five figures totalled at the end.
    d.Text("Title", Place::ReportHeader, "Mart And Bakery Difference", Style::Title)
        .Columns({Day("sDate", "Date"), Num("MartSale", "Mart Sale"),
                  Num("OpeningMartSale", "Opening Mart"), Num("BackerySale", "Bakery Sale"),
                  Num("BackerySaleReturn", "Sale Return"), Num("BackeryPurchase", "Purchase")})
        .Totals({Sum("MartSale"), Sum("OpeningMartSale"), Sum("BackerySale"),
                 Sum("BackerySaleReturn"), Sum("BackeryPurchase")});
}

}  // namespace

// Each design is declared under the same name as its function.
void DeclarePurchaseDesigns(Reports& reports) {
    reports.Declare("PurchaseMasterReport", PurchaseMasterReport);
    reports.Declare("SupplierWisePurchaseReport", SupplierWisePurchaseReport);
    reports.Declare("CrossSupplierWisePurchaseReport", CrossSupplierWisePurchaseReport);
    reports.Declare("DepartmentWiseReport", DepartmentWiseReport);
    reports.Declare("PurchaseDetailReport2", PurchaseDetailReport2);
    reports.Declare("CrossWeekReport", CrossWeekReport);
    reports.Declare("MartBackeryDiffrence", MartBackeryDiffrence);
}

}  // namespace reports
