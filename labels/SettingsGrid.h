#pragma once
// The label settings grid on the "Edit Rows" page of the order and floor
// windows: the rows of TscSetting, typed into cell by cell, each cell
// checked and stored as it is confirmed (labels/SettingsEdit.h).

namespace core {
struct Session;
}
namespace ui {
class BoundGrid;
}

namespace labels {

// Makes the grid (bound to the table's query) write its edits: every cell
// but the row number SrNO; typing on the empty last line adds a row for
// this computer. A refused edit leaves the cell as it was and is reported;
// one refused because the cell was changed meanwhile shows the row as
// stored, so that typing the cell again goes from there.
void EditSettingsIn(ui::BoundGrid& grid, core::Session& session);

}  // namespace labels
