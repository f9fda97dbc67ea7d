#include "purchase_orders/OrderChecks.h"

#include "core/ItemRules.h"
#include "core/ScratchTable.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/ui/BusyCursor.h"
#include "purchase_orders/frmPurchaseOrder.h"

namespace purchase_orders {

namespace {

constexpr int kDuplicateTab = 1;
constexpr int kPriceTab = 3;

const char* const kPriceList =
    " SELECT *   FROM  PoTesting Where  BarCode in ( SELECT  BarCode  FROM PoTesting WHERE "
    "description not in('-','Expenses','test') ) AND (Price - Cost <= 0)   order by "
    "BarCode,Description,R ";
const char* const kDuplicateList =
    " Select * from  PoTesting Where  BarCode in (  SELECT BarCode FROM PoTesting WHERE  "
    "description not in('-','Expenses','test')  GROUP BY BarCode, Description   HAVING      "
    "(COUNT(BarCode) > 1)  )  order by BarCode,Description,R ";
const char* const kUanList =
    " Select * from  PoTesting Where  BarCode in ( select Barcode from Items where uan in ( "
    "select Uan  from items where not uan in ('-',' ','Dup','DUP') Group by Uan  having "
    "Count(Uan)>1)  )  order by BarCode,Description,R ";

std::string Num(double v) {
    return sql::FormatNumber(v);
}

// Fills a result grid from a query over PoTesting; the number of lines.
int FillList(sql::Connection& c, ui::DataGrid& g, const char* query, bool priceGrid) {
    sql::Recordset rs = c.Execute(query);
    g.RemoveAll();
    g.SetRedraw(false);
    int count = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        ++count;
        const double qty = rs.Number("Qty");
        const double cost = rs.Number("Cost");
        const std::string filler = priceGrid ? "0" : "";
        std::vector<std::string> row = {Num(rs.Number("BarCode")),
                                        rs.Text("Description"),
                                        Num(qty),
                                        Num(rs.Number("FreeQty")),
                                        Num(qty),
                                        Num(rs.Number("R")),
                                        Num(cost),
                                        Num(rs.Number("Price")),
                                        Num(core::RoundHalfEven(cost * qty, 2)),
                                        "0",
                                        Num(rs.Number("Total")),
                                        filler,
                                        filler,
                                        Num(rs.Number("Price")),
                                        rs.Text("DepartmentName")};
        row.resize(static_cast<size_t>(std::max(g.Cols(), 15)));
        g.AddRow(std::move(row));
    }
    g.SetRedraw(true);
    return count;
}

}  // namespace

void frmPurchaseOrder::cmdCheck_Click() {
    auto& s = Session();
    const double n = sql::LeadingNumber(PoNo.Text());
    if (n <= 0) {
        Prompt().Message("No order is chosen.", ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    const std::string no = std::to_string(static_cast<long long>(n));
    const std::string T = std::to_string(type_);
    auto& c = core::MainConnectionOf(s);
    try {
        c.Execute("Update Items Set Uan='-' where Uan='0'");
        ui::BusyCursor busy;
        PurchaseTab.SetTabCaption(kPriceTab, "");
        PurchaseTab.SetTabCaption(kDuplicateTab, "");
        txtError.SetText("");
        adoItem.Refresh();
        {
            sql::Transaction t(c);
            c.Execute("delete from Podetail where types=3 and pono=" + no);
            c.Execute("delete from PoMaster where types=3 and pono=" + no);
            t.Commit();
        }
        core::WithScratchTable(
            c, "PoTesting",
            "Select * into PoTesting from PoDetailView Where Types=" + T + " and Pono=" + no,
            [this] { CheckPoTesting(); });
        txtError.SetText(PurchaseTab.TabCaption(kDuplicateTab) + "\r\n" +
                         PurchaseTab.TabCaption(kPriceTab));
        s.SharedRs = c.Execute("Select * from Podetailview where Types=1 and pono=" + no);
        sql::Transaction t(c);
        for (; !s.SharedRs.Eof(); s.SharedRs.MoveNext())
            c.Execute("Update items set Description=" +
                      sql::QuoteN(ProperCase(s.SharedRs.Text("Description"))) +
                      " where barcode=" + Num(s.SharedRs.Number("BarCode")));
        t.Commit();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

void frmPurchaseOrder::CheckPoTesting() {
    auto& c = core::MainConnectionOf(Session());
    for (ui::DataGrid* g : {&DuplicateGrid, &UanDuplicate})
        if (g->Cols() == 0) {
            std::vector<std::string> cols;
            for (int i = 0; i < 15; ++i) cols.push_back(PriceGrid.ColumnName(i));
            g->SetColumns(cols);
            g->SetColumnCaption(5, "Row");
            g->SetColumnCaption(12, "ExpireDate");
        }
    try {
        const int k = FillList(c, PriceGrid, kPriceList, true);
        if (k > 0) PurchaseTab.SetTabCaption(kPriceTab, "Price= " + std::to_string(k));
        const int j = FillList(c, DuplicateGrid, kDuplicateList, false);
        if (j > 0) PurchaseTab.SetTabCaption(kDuplicateTab, "Bar." + std::to_string(j));
        const int i = FillList(c, UanDuplicate, kUanList, false);
        if (i > 0)
            PurchaseTab.SetTabCaption(
                kDuplicateTab, PurchaseTab.TabCaption(kDuplicateTab) + " Uan." + std::to_string(i));
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

}  // namespace purchase_orders
