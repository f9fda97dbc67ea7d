// The item picker: a double-click in the item list hands the item to the
// window that asked for it, and only to that one.

#include "items/ItemPicker.h"

#include "core/ItemPicker.h"
#include "core/Session.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/ui/DataGrid.h"
#include "items/frmItemManager.h"
#include "rules/ItemRecord.h"
#include "windows/EditorCommon.h"

namespace items {

namespace {

std::string Plain(double v) {
    return sql::FormatNumber(v);
}

template <class Step>
void Tolerated(Step step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace

void WritePickedItem(ui::DataGrid& grid, const PickedItem& item) {
    grid.SetText("BarCode", item.barcode);
    grid.SetText("Description", item.description);
    grid.SetText("ItemCode", item.itemCode);
    grid.SetText("OldCost", Plain(item.cost));
    // A line that already carries a cost keeps it.
    if (grid.Number("Cost") == 0) grid.SetText("Cost", Plain(item.cost));
    grid.SetText("Total", Plain(grid.Number("Qty") * grid.Number("Cost")));
    const std::string sale = Plain(core::RoundHalfEven(item.price, 0));
    grid.SetText("Sale", sale);
    grid.SetText("OldSale", sale);
    Tolerated(
        [&] { grid.SetText("Margins", Plain(core::RoundHalfEven(item.price - item.cost, 2))); });
    Tolerated([&] {
        if (item.cost != 0)
            grid.SetText("Margin",
                         Plain(core::RoundHalfEven(grid.Number("Margins") * 100.0 / item.cost, 2)));
    });
    Tolerated([&] {
        if (sql::TrimBlanksAndTabs(grid.Text("Qty")).empty() || grid.Number("Qty") == 0)
            grid.SetText("Qty", "1");
    });
}

void frmItemManager::ItemGrid_DblClick() {
    core::Session& s = Session();
    if (s.ItemPickerMode != 2) return;
    // Only the window that asked receives the item; when it has been closed
    // the request is dropped and nothing is written anywhere.
    core::ItemPickerClient* target = core::PendingItemRequest(s);
    if (!target) return;
    if (ItemGrid.Row() < 0 || ItemGrid.Row() >= ItemGrid.Rows()) return;
    PickedItem item;
    item.barcode = sql::TrimBlanksAndTabs(ItemGrid.Text("BarCode"));
    item.description = ItemGrid.Text("Description");
    item.itemCode = ItemGrid.Text("ItemCode");
    item.cost = ItemGrid.Number("Cost");
    item.price = ItemGrid.Number("Price");
    WritePickedItem(target->ItemPickerGrid(), item);
    core::ItemRequestServed(s);
    // Unloaded rather than hidden: the next showing, by a picker or from the
    // menu, starts as freshly loaded and shows nothing of this pick.
    Unload();
}

}  // namespace items
