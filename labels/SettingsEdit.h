#pragma once
// Typing the label settings (TscSetting) into the settings grid of the order
// and floor windows: one cell at a time, each checked against what a label
// run can use and written at once. A row belongs to one computer, and no
// computer gets a second row (a run would take the last one read).
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sql {
class Connection;
}

namespace labels {

// Why a label run cannot use `text` in the settings column `column` (""
// when it can). The label width X0 and height Y0 are numbers above 0; the
// positions X1, X2, X3 and Y1 numbers of 0 or more; each a plain decimal
// number of at most three decimals that the column can hold. ComputerName is
// not empty and has no blanks around it (a run would never match it);
// ComputerName, PrinterName and FontNames hold at most 100 characters and no
// control character; FontNames, written after "Copy zebra.txt" into the
// batch file, none of & | < > ^ % that would make that line another command.
// The message names the cell. SrNO and unknown columns are refused.
std::string SettingRefusal(std::string_view column, const std::string& text);

// One edit of the grid.
struct SettingEdit {
    std::string srNo;    // the row's key as the grid shows it; empty on the add-new line
    std::string column;  // the column's name
    std::string shown;   // what the cell showed before the edit
    std::string text;    // what was typed
};

// A row as stored: each column's name and its text (numbers plain, null
// empty), in the table's order.
using SettingRow = std::vector<std::pair<std::string, std::string>>;

// Writes one edit in one transaction and returns the row as stored after it.
// A new row belongs to `computerName` unless the edit is its ComputerName.
// Throws LabelError, writing nothing, when the value is refused
// (SettingRefusal), when the computer named already has another row (names
// compared as a run compares them: case ignored), when the row is no longer
// stored; throws SettingChanged when its cell no longer holds what the grid
// showed (changed in another window or on another computer meanwhile).
SettingRow SaveSetting(sql::Connection& c, const SettingEdit& edit,
                       const std::string& computerName);

// What SaveSetting throws when the cell no longer holds what the grid showed:
// the row as stored now, which the grid then shows.
class SettingChanged : public std::runtime_error {
  public:
    SettingChanged(const std::string& why, SettingRow row)
        : std::runtime_error(why), stored(std::move(row)) {}
    SettingRow stored;
};

}  // namespace labels
