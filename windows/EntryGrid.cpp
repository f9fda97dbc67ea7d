/*
 * Shared handlers for the order and floor windows' entry grids: they fill the price-change list,
 * move the cursor, take an item from a drop-down or from the item window, empty the range grid,
 * list a query's rows into the grid, and run the item clean-up. Database calls run under a busy
 * cursor. A failure is caught and shown through the window's prompt, with the window's caption as
 * the title.
 */
#include "windows/EntryGrid.h"

#include <exception>

#include "core/Connections.h"
#include "core/ItemPicker.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/ui/Bound.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Prompt.h"
#include "core/ui/WindowRoutines.h"

namespace core {

void FillChangeList(ui::DataCombo& box, bool administrator) {
    box.RemoveAll();
    // The first row, a tab alone, is the empty choice, meaning no price change.
    box.AddItem("\t");
    box.AddItem("1\tRetail Price");
    // Cost changes (codes 2 and 3) are offered only to an administrator.
    if (administrator) {
        box.AddItem("2\tCost");
        box.AddItem("3\tBoth");
    }
}

void GoToCell(ui::DataGrid& g, int row, std::string_view col) {
    g.SetCurrentCell(row, g.ColumnAt(col));
    ui::SelectCellText(g);
}

void AskForItemFromDescription(Session& s, ui::DataGrid& g, ui::Window& window,
                               ItemPickerClient& client) {
    // Column 1 is Description. A click in any other cell does nothing.
    if (g.Col() != 1) return;
    AskForItem(s, window, client);
}

void TakeDropDownItem(ui::DataGrid& g, const ui::BoundCombo& dropDown) {
    g.SetText("BarCode", dropDown.Value("BarCode"));
    g.SetText("ItemCode", dropDown.Value("ItemCode"));
}

void ClearRangeGrid(ui::DataGrid& range) {
    range.RemoveAll();
    // RemoveAll leaves no rows, so one blank row is added back.
    range.AddItem("");
}

bool ListIntoEntryGrid(Session& s, ui::Prompt& prompt, const std::string& caption, ui::DataGrid& g,
                       const std::string& query, bool typedSql, bool dash) {
    auto& c = MainConnectionOf(s);
    sql::Recordset rows;
    try {
        ui::BusyCursor busy;
        // The text is put in the session before it runs, so it is there even when the query fails.
        s.SqlText = query;
        // An operator's typed query runs read-only. The window's own queries run through Execute.
        rows = typedSql ? c.ExecuteReadOnly(query) : c.Execute(query);
    } catch (const std::exception& e) {
        prompt.Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, caption);
        // Returning before FillEntryGrid leaves the grid's lines as they were.
        return false;
    }
    FillEntryGrid(g, rows, dash ? ListDescription::Dash : ListDescription::Item);
    return true;
}

void AskAndCleanUpItems(Session& s, ui::Prompt& prompt, const std::string& caption,
                        CleanUpScope scope) {
    // Any answer but Yes to the destructive question stops before CleanUpItems runs.
    if (prompt.AskDestructive(kCleanUpQuestion, ui::Icon::Question, caption) != ui::Answer::Yes)
        return;
    CleanUpCounts counts;
    try {
        ui::BusyCursor busy;
        counts = CleanUpItems(MainConnectionOf(s), scope);
    } catch (const std::exception& e) {
        prompt.Message(std::string("Nothing was changed: ") + e.what(), ui::Buttons::Ok,
                       ui::Icon::Critical, caption);
        return;
    }
    prompt.Message(CleanUpDoneMessage(counts), ui::Buttons::Ok, ui::Icon::Information, caption);
}

}  // namespace core
