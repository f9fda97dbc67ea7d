#pragma once
// The label runs the document windows start. Each returns what the operator
// should be told afterwards (empty when nothing) and the labels it printed,
// in order, and throws LabelError or sql::DbError when the run stops; the
// window shows either and unticks its option boxes as the run's button says.
#include <string>
#include <vector>

#include "labels/LabelQueue.h"
#include "labels/Tsc.h"

namespace core {
struct Session;
}
namespace ui {
class DataGrid;
}

namespace labels {

struct RunResult {
    std::string note;
    std::vector<QueueRow> labels;
};

// The TSC route's layout from the label settings the session holds.
TscLayout TscLayoutOf(const core::Session& session);

// This computer's name for its TscSetting row.
std::string ComputerName(const core::Session& session);

// "R" (price labels) or "BarCode" (barcode labels) of the order window: reads
// this computer's label settings, then prints through the TSC printer's
// target or writes "<printer name>zebra.txt" and "zebra.bat". A TSC run
// without a target is refused before anything is queued: that, and settings
// that cannot be read, throw LabelRunRefused. `tscPort`, when
// given, takes the TSC calls in place of the printer (tests).
RunResult RunOrderLabels(core::Session& session, ui::DataGrid& grid, const RunOptions& options,
                         LabelKind kind, TscPort* tscPort = nullptr);

// "Art Code": the tblArt rows as article-number labels in the command file;
// tblArt is emptied once the files are written.
RunResult RunArtLabels(core::Session& session);

// The floor window's "BarCode": its lines' labels into "dorvel.txt" in the
// label folder, then the installation's command (Labels/FloorCommand) is
// started with that file's path as its argument, not waited for.
inline constexpr const char* kFloorCommandSetting = "Labels/FloorCommand";
inline constexpr const char* kFloorLabelFile = "dorvel.txt";
RunResult RunFloorLabels(core::Session& session, ui::DataGrid& grid, const RunOptions& options);

}  // namespace labels
