#include "windows/DocumentCheckWindow.h"

#include <QPointer>
#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "core/QueryRoutines.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/Reports.h"
#include "core/sql/RunWatch.h"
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

namespace {

// The list's lines on the price page and in SharedRs; the operator is told
// when there is none. Whether there are lines to show as a report.
bool ShowBelowCost(Session& s, DocumentCheckControls& v, const QDate& documentDate,
                   const sql::Recordset& lines,
                   const std::vector<rules::documents::CheckRow>& rows) {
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
        return false;
    }
    return true;
}

}  // namespace

void ShowBelowCostGrnLines(Session& s, DocumentCheckControls& v, const QDate& documentDate,
                           const std::string& userText) {
    ui::BusyCursor busy;
    if (!s.reports) {
        // No report window to show it in: the page alone, here.
        try {
            const sql::Recordset lines =
                rules::documents::BelowCostGrnLines(MainConnectionOf(s), documentDate, userText);
            ShowBelowCost(s, v, documentDate, lines, rules::documents::BelowCostGridRows(lines));
        } catch (const std::exception& e) {
            v.prompt.Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, v.caption);
        }
        return;
    }
    // A month of goods-received lines is read and listed off the window's
    // thread, with the report window's bar and Cancel; the page and the
    // report get them once they are in. A failure is told and leaves the
    // page as it was.
    core::ReportRun run;
    run.what = "The below-cost list";
    run.design = "GrnErrors";
    run.zoom = 95;
    run.keepQuery = false;
    // Written by the worker, read here once its lines are in.
    auto rows = std::make_shared<std::vector<rules::documents::CheckRow>>();
    // The window may be closed before the lines are in: its page then
    // takes nothing and no report is shown.
    QPointer<QWidget> page(&v.priceGrid);
    run.fill = [documentDate, userText, rows](sql::Connection& c, const sql::RunWatch& w) {
        sql::Recordset lines = rules::documents::BelowCostGrnLines(c, documentDate, userText, w);
        *rows = rules::documents::BelowCostGridRows(lines, w);
        return lines;
    };
    run.done = [&s, v, page, documentDate, rows](const sql::Recordset& lines) mutable {
        if (page.isNull()) return false;
        return ShowBelowCost(s, v, documentDate, lines, *rows);
    };
    RunReport(s, run);
}

}  // namespace core
