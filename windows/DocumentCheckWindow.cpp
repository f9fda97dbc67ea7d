#include "windows/DocumentCheckWindow.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/Reports.h"
#include "core/sql/Value.h"
#include "core/ui/Adodc.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Controls.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Prompt.h"
#include "rules/BelowCost.h"
#include "rules/DocumentChecks.h"

namespace core {

namespace {

constexpr int kDuplicateTab = 1;
constexpr int kPriceTab = 3;

void Show(ui::DataGrid& g, const std::vector<rules::documents::CheckRow>& rows) {
    g.RemoveAll();
    g.SetRedraw(false);
    for (rules::documents::CheckRow row : rows) {
        row.resize(static_cast<size_t>(std::max(g.Cols(), 15)));
        g.AddRow(std::move(row));
    }
    g.SetRedraw(true);
}

// The three lists on their pages, each page's caption counting its lines.
void ShowLists(const rules::documents::DocumentCheckLists& lists, DocumentCheckControls& v) {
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
    const auto count = [](const std::vector<rules::documents::CheckRow>& rows) {
        return std::to_string(rows.size());
    };
    if (lists.listsRead > 0) {
        Show(v.priceGrid, lists.price);
        if (!lists.price.empty()) v.tabs.SetTabCaption(kPriceTab, "Price= " + count(lists.price));
    }
    if (lists.listsRead > 1) {
        Show(v.duplicateGrid, lists.duplicate);
        if (!lists.duplicate.empty())
            v.tabs.SetTabCaption(kDuplicateTab, "Bar." + count(lists.duplicate));
    }
    if (lists.listsRead > 2) {
        Show(v.uanDuplicate, lists.uan);
        if (!lists.uan.empty())
            v.tabs.SetTabCaption(kDuplicateTab,
                                 v.tabs.TabCaption(kDuplicateTab) + " Uan." + count(lists.uan));
    }
    if (!lists.listError.empty())
        v.prompt.Message(lists.listError, ui::Buttons::Ok, ui::Icon::Critical, v.caption);
}

}  // namespace

bool RunDocumentCheck(Session& s, DocumentCheckControls& v, int type, const std::string& numberText,
                      const std::string& noDocumentText) {
    const double n = sql::LeadingNumber(numberText);
    if (n <= 0) {
        v.prompt.Message(noDocumentText, ui::Buttons::Ok, ui::Icon::Exclamation, v.caption);
        return false;
    }
    const long long number = static_cast<long long>(n);
    auto& c = MainConnectionOf(s);
    try {
        rules::documents::RepairZeroUans(c);
        ui::BusyCursor busy;
        v.tabs.SetTabCaption(kPriceTab, "");
        v.tabs.SetTabCaption(kDuplicateTab, "");
        v.txtError.SetText("");
        v.itemList.Refresh();
        ShowLists(rules::documents::RunDocumentCheck(c, type, number), v);
        v.txtError.SetText(v.tabs.TabCaption(kDuplicateTab) + "\r\n" +
                           v.tabs.TabCaption(kPriceTab));
        rules::documents::ProperCaseDocumentItems(c, type, number);
    } catch (const std::exception& e) {
        v.prompt.Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, v.caption);
        return false;
    }
    return true;
}

int ShowBelowCostGrnLines(Session& s, DocumentCheckControls& v, const QDate& documentDate,
                          const std::string& userText) {
    ui::BusyCursor busy;
    try {
        sql::Recordset lines =
            rules::documents::BelowCostGrnLines(MainConnectionOf(s), documentDate, userText);
        const std::vector<rules::documents::CheckRow> rows =
            rules::documents::BelowCostGridRows(lines);
        // The design is made before the grid changes, so that a design that
        // cannot be made leaves the page as it was.
        std::shared_ptr<report::Design> design;
        if (s.reports) design = s.reports->New("GrnErrors");
        v.priceGrid.RemoveAll();
        v.priceGrid.SetRedraw(false);
        for (const rules::documents::CheckRow& row : rows) v.priceGrid.AddRow(row);
        v.priceGrid.SetRedraw(true);
        const int n = static_cast<int>(rows.size());
        if (n > 0) v.tabs.SetTabCaption(kPriceTab, "Price= " + std::to_string(n));
        s.SharedRs = lines;
        if (n == 0) {
            v.prompt.Message("No goods-received line of " + FormatDate(documentDate, 1) +
                                 " was received below its cost: the below-cost list has nothing "
                                 "to show.",
                             ui::Buttons::Ok, ui::Icon::Information, v.caption);
            return n;
        }
        if (design) {
            report::ShowOptions o;
            o.zoom = 95;
            o.keepQuery = false;
            report::ShowReport(s, design, lines, {}, o);
        }
        return n;
    } catch (const std::exception& e) {
        v.prompt.Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, v.caption);
        return -1;
    }
}

}  // namespace core
