/*
 * Reads this computer's label placement from the TscSetting rows into the session and decides how
 * price and barcode labels reach the TSC printer. LoadLabelSettings fills the session fields the
 * label runs read later. IsTscRoute tells whether a printer name is the TSC printer, and
 * RequireTscTarget turns that name into its configured target or refuses the run before anything
 * is queued.
 */
#include "labels/LabelSettings.h"

#include <QString>

#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/Connection.h"
#include "labels/LabelText.h"

namespace labels {

namespace {

QString Upper(const std::string& s) {
    return QString::fromStdString(s).toUpper();
}

}  // namespace

void LoadLabelSettings(core::Session& session, const std::string& computerName) {
    sql::Connection& c = core::MainConnectionOf(session);
    session.SharedRs = c.Execute(kTscSettingQuery);
    sql::Recordset& rs = session.SharedRs;
    const QString me = Upper(computerName);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // Names are compared upper-cased but untrimmed, and the loop does not stop at a match, so
        // the last matching row overwrites any earlier one.
        if (Upper(rs.Text("ComputerName")) != me) continue;
        if (rs.IsNull("Y1") || rs.IsNull("PrinterName"))
            throw LabelError("The label settings (TscSetting) of computer \"" + computerName +
                             "\" have no " + (rs.IsNull("Y1") ? "Y1" : "PrinterName") +
                             ": fill it in on the Edit Rows page.");
        session.LabelX0 = rs["X0"];
        session.LabelX1 = rs["X1"];
        session.LabelX2 = rs["X2"];
        session.LabelX3 = rs["X3"];
        session.LabelY0 = rs["Y0"];
        const double y1 = NumberValue(rs.Text("Y1"));
        session.LabelY1 = y1;
        // The second and third text lines sit fixed offsets below the first: Y1 stored as "40"
        // gives 40, 70 and 115.
        session.LabelY2 = y1 + 30;
        session.LabelY3 = y1 + 75;
        session.LabelFontName = rs.Text("FontNames");
        session.LabelPrinterName = rs.Text("PrinterName");
    }
}

std::string TscSharePath(const std::string& dbServerName) {
    return "\\\\" + dbServerName + "\\" + kTscPrinterName;
}

bool IsTscRoute(const std::string& printerName, const std::string& dbServerName) {
    const QString name = Upper(printerName);
    return name == Upper(kTscPrinterName) || name == Upper(TscSharePath(dbServerName));
}

TargetChoice TscTargetFor(const core::Settings& settings, const std::string& printerName,
                          const std::string& dbServerName) {
    // Only the exact printer name picks Labels/TscTarget; the share path picks
    // Labels/TscShareTarget.
    const char* key =
        Upper(printerName) == Upper(kTscPrinterName) ? kTscTargetSetting : kTscShareTargetSetting;
    return {key, settings.Value(key)};
}

std::string RequireTscTarget(const core::Settings* settings, const std::string& printerName,
                             const std::string& dbServerName) {
    if (!IsTscRoute(printerName, dbServerName))
        throw LabelError("\"" + printerName + "\" is not the TSC label printer.");
    // Without settings the target is empty, so the run is refused naming Labels/TscTarget.
    const TargetChoice t = settings ? TscTargetFor(*settings, printerName, dbServerName)
                                    : TargetChoice{kTscTargetSetting, {}};
    if (t.target.empty())
        throw LabelRunRefused("No labels were printed: the label printer \"" + printerName +
                              "\" has no target. Set " + t.setting +
                              " in the program's settings (device:/dev/usb/lp0, tcp:<host>:9100, "
                              "cups:<queue> or file:<path>).");
    return t.target;
}

}  // namespace labels
