#pragma once
// This computer's label settings (its TscSetting row) and the choice of the
// route that prints price and barcode labels.
#include <string>

namespace core {
struct Session;
class Settings;
}  // namespace core

namespace labels {

// The printer name that sends price and barcode labels to the TSC label
// printer (compared without regard to case), directly or as the share
// "\\<database server>\TSC TTP-244 Plus".
inline constexpr const char* kTscPrinterName = "TSC TTP-244 Plus";
inline constexpr const char* kTscSettingQuery = " SELECT     *     FROM         TscSetting  ";

// Reads the TscSetting rows and takes the label values from every row whose
// ComputerName equals `computerName` (case ignored, blanks kept; the last
// such row wins): LabelX0, LabelY0, LabelX1..3 as stored, LabelY1 as a number
// with LabelY2 = LabelY1 + 30 and LabelY3 = LabelY1 + 75, LabelFontName and
// LabelPrinterName. Without a row every value stays. A matching row without
// Y1 or PrinterName throws LabelError naming the computer. The rows read are
// left in session.SharedRs.
void LoadLabelSettings(core::Session& session, const std::string& computerName);

// The share path of the TSC printer on the database server.
std::string TscSharePath(const std::string& dbServerName);
// Whether price and barcode labels take the TSC route.
bool IsTscRoute(const std::string& printerName, const std::string& dbServerName);

// Where the TSC route's printer is reached: the settings map the printer
// name and the share path each to a target ("device:/dev/usb/lp0",
// "tcp:host:9100", "cups:queue", "file:/path").
inline constexpr const char* kTscTargetSetting = "Labels/TscTarget";
inline constexpr const char* kTscShareTargetSetting = "Labels/TscShareTarget";
struct TargetChoice {
    std::string setting;  // the settings key that names it
    std::string target;   // empty when the setting is empty
};
TargetChoice TscTargetFor(const core::Settings& settings, const std::string& printerName,
                          const std::string& dbServerName);
// The target, or LabelError naming the missing setting.
std::string RequireTscTarget(const core::Settings* settings, const std::string& printerName,
                             const std::string& dbServerName);

}  // namespace labels
