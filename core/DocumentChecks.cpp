/*
 * Checks a purchase document before it is used. Earlier type-3 lines with the same number are
 * cleared, and the document's lines are copied into the scratch table PoTesting. From that table
 * three grids are filled: lines priced at or below cost, barcode-and-description pairs listed more
 * than once, and items whose Uan is shared. The counts go into the tab captions and the error box.
 * Finally, every item in the document has its description rewritten through ProperCase. Any
 * database error shows a message and makes RunDocumentCheck return false.
 */
#include "core/DocumentChecks.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/ItemRules.h"
#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/ScratchTable.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/ui/Adodc.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Controls.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Prompt.h"

namespace core {

namespace {

constexpr int kDuplicateTab = 1;
constexpr int kPriceTab = 3;

// Lines whose price does not exceed their cost, leaving out the descriptions '-', Expenses and
// test.
const char* const kPriceList =
    " SELECT *   FROM  PoTesting Where  BarCode in ( SELECT  BarCode  FROM PoTesting WHERE "
    "description not in('-','Expenses','test') ) AND (Price - Cost <= 0)   order by "
    "BarCode,Description,R ";
// Every line of a barcode that appears with the same description more than once.
const char* const kDuplicateList =
    " Select * from  PoTesting Where  BarCode in (  SELECT BarCode FROM PoTesting WHERE  "
    "description not in('-','Expenses','test')  GROUP BY BarCode, Description   HAVING      "
    "(COUNT(BarCode) > 1)  )  order by BarCode,Description,R ";
// Lines whose item shares its Uan with another item; placeholder Uans such as '-' and Dup are
// ignored.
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
        // The row has fifteen cells. Qty fills both the third and the fifth, the ninth is cost
        // times qty rounded half-even to cents, and the price grid puts 0 in the twelfth and
        // thirteenth where the other grids leave them empty.
        std::vector<std::string> row = {Num(rs.Number("BarCode")),
                                        rs.Text("Description"),
                                        Num(qty),
                                        Num(rs.Number("FreeQty")),
                                        Num(qty),
                                        Num(rs.Number("R")),
                                        Num(cost),
                                        Num(rs.Number("Price")),
                                        Num(RoundHalfEven(cost * qty, 2)),
                                        "0",
                                        Num(rs.Number("Total")),
                                        filler,
                                        filler,
                                        Num(rs.Number("Price")),
                                        rs.Text("DepartmentName")};
        // Pads the row with empty cells up to the grid's column count, but never cuts it below
        // fifteen.
        row.resize(static_cast<size_t>(std::max(g.Cols(), 15)));
        g.AddRow(std::move(row));
    }
    g.SetRedraw(true);
    return count;
}

// The three lists from PoTesting. A failure ends the lists but not the check.
void FillLists(sql::Connection& c, DocumentCheckControls& v) {
    // Grids that still have no columns borrow up to fifteen column names from the price grid, and
    // columns 5 and 12 are relabelled when that many exist.
    for (ui::DataGrid* g : {&v.duplicateGrid, &v.uanDuplicate})
        if (g->Cols() == 0) {
            std::vector<std::string> cols;
            for (int i = 0; i < 15 && i < v.priceGrid.Cols(); ++i)
                cols.push_back(v.priceGrid.ColumnName(i));
            g->SetColumns(cols);
            if (g->Cols() > 12) {
                g->SetColumnCaption(5, "Row");
                g->SetColumnCaption(12, "ExpireDate");
            }
        }
    try {
        const int k = FillList(c, v.priceGrid, kPriceList, true);
        // A caption changes only when its list is not empty. For example, 3 price lines give
        // "Price= 3", and 2 duplicate lines with 4 Uan lines give "Bar.2 Uan.4" on the same tab.
        if (k > 0) v.tabs.SetTabCaption(kPriceTab, "Price= " + std::to_string(k));
        const int j = FillList(c, v.duplicateGrid, kDuplicateList, false);
        if (j > 0) v.tabs.SetTabCaption(kDuplicateTab, "Bar." + std::to_string(j));
        const int i = FillList(c, v.uanDuplicate, kUanList, false);
        if (i > 0)
            v.tabs.SetTabCaption(kDuplicateTab,
                                 v.tabs.TabCaption(kDuplicateTab) + " Uan." + std::to_string(i));
    } catch (const std::exception& e) {
        // One failing list stops the lists after it, but the check itself goes on to the
        // description update.
        v.prompt.Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, v.caption);
    }
}

}  // namespace

bool RunDocumentCheck(Session& s, DocumentCheckControls& v, int type, const std::string& numberText,
                      const std::string& noDocumentText) {
    // The document number is the text's leading number, truncated, so 125.7 becomes 125. A number
    // of zero or less asks for a document instead.
    const double n = sql::LeadingNumber(numberText);
    if (n <= 0) {
        v.prompt.Message(noDocumentText, ui::Buttons::Ok, ui::Icon::Exclamation, v.caption);
        return false;
    }
    const std::string no = std::to_string(static_cast<long long>(n));
    const std::string T = std::to_string(type);
    auto& c = MainConnectionOf(s);
    try {
        // A Uan of '0' becomes '-', one of the placeholders that the Uan duplicate list ignores.
        c.Execute("Update Items Set Uan='-' where Uan='0'");
        ui::BusyCursor busy;
        v.tabs.SetTabCaption(kPriceTab, "");
        v.tabs.SetTabCaption(kDuplicateTab, "");
        v.txtError.SetText("");
        v.itemList.Refresh();
        {
            // The deletion commits on its own before the scratch table is built, so it stays even
            // when a later step fails.
            sql::Transaction t(c);
            c.Execute("delete from Podetail where types=3 and pono=" + no);
            c.Execute("delete from PoMaster where types=3 and pono=" + no);
            t.Commit();
        }
        WithScratchTable(
            c, "PoTesting",
            "Select * into PoTesting from PoDetailView Where Types=" + T + " and Pono=" + no,
            [&] { FillLists(c, v); });
        // Both tab captions, either of which may be empty, become the error text on two lines.
        v.txtError.SetText(v.tabs.TabCaption(kDuplicateTab) + "\r\n" +
                           v.tabs.TabCaption(kPriceTab));
        s.SharedRs = c.Execute("Select * from Podetailview where Types=" + T + " and pono=" + no);
        // All description updates run in one transaction, committed only after every line of the
        // document has been updated.
        sql::Transaction t(c);
        for (; !s.SharedRs.Eof(); s.SharedRs.MoveNext())
            c.Execute("Update items set Description=" +
                      sql::QuoteN(ProperCase(s.SharedRs.Text("Description"))) +
                      " where barcode=" + Num(s.SharedRs.Number("BarCode")));
        t.Commit();
    } catch (const std::exception& e) {
        v.prompt.Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, v.caption);
        return false;
    }
    return true;
}

}  // namespace core
