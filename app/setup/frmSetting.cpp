/*
 * Builds a fixed-size, modeless dialog of thirteen buttons in two grid columns, each tied through
 * AddButton to a click handler that passes its own control name to RunButton. RunButton looks that
 * name up with FindScript, checks the session's main connection, asks for confirmation when the
 * script carries a confirmation text, runs the script under an optional busy cursor and reports
 * through the session's prompt, recording LastRan and LastResult for callers. The free functions
 * refuse a non-administrator before creating the window for the window registry or showing a
 * shared one directly.
 */
#include "app/setup/frmSetting.h"

#include <QGridLayout>
#include <exception>
#include <optional>

#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Prompt.h"
#include "core/ui/WindowHost.h"

namespace core::setup {

frmSetting::frmSetting(core::Session& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("frmSetting"));
    setWindowTitle(QStringLiteral("Setting"));
    // A fixed dialog border, no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(false);

    auto* grid = new QGridLayout(this);
    // SetFixedSize sizes the dialog to its buttons' size hints, so it cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // The control name given here is both the script lookup key for the caption and the name
    // RunButton looks up again; the left column fills rows 0 to 4, the right rows 0 to 7.
    btnParties = AddButton("btnParties", 0, 0, &frmSetting::btnParties_Click);
    btnSetting = AddButton("btnSetting", 1, 0, &frmSetting::btnSetting_Click);
    btnSetting3 = AddButton("btnSetting3", 2, 0, &frmSetting::btnSetting3_Click);
    btnSetting4 = AddButton("btnSetting4", 3, 0, &frmSetting::btnSetting4_Click);
    btnSetting5 = AddButton("btnSetting5", 4, 0, &frmSetting::btnSetting5_Click);
    btn6 = AddButton("btn6", 0, 1, &frmSetting::btn6_Click);
    setting7 = AddButton("setting7", 1, 1, &frmSetting::setting7_Click);
    btn8 = AddButton("btn8", 2, 1, &frmSetting::btn8_Click);
    btn9 = AddButton("btn9", 3, 1, &frmSetting::btn9_Click);
    btn10 = AddButton("btn10", 4, 1, &frmSetting::btn10_Click);
    btn11 = AddButton("btn11", 5, 1, &frmSetting::btn11_Click);
    btn12 = AddButton("btn12", 6, 1, &frmSetting::btn12_Click);
    btn13 = AddButton("btn13", 7, 1, &frmSetting::btn13_Click);
}

ui::CommandButton* frmSetting::AddButton(const char* control, int row, int column,
                                         void (frmSetting::*handler)()) {
    // A control with no script still gets a button, captioned with its control name; clicking it
    // does nothing, because RunButton returns at its own FindScript.
    const Script* script = FindScript(control);
    auto* b = new ui::CommandButton(this, control,
                                    QString::fromStdString(script ? script->caption : control));
    b->setMinimumWidth(120);
    // The cast holds because the constructor installs a QGridLayout on this dialog before the
    // first AddButton call.
    static_cast<QGridLayout*>(layout())->addWidget(b, row, column);
    // The lambda keeps the member-function pointer and this, so each button's Click calls its
    // handler on this dialog.
    b->Click = [this, handler] { (this->*handler)(); };
    return b;
}

void frmSetting::RunButton(const char* control) {
    // Reset first, so every early return below (no script, no connection, no prompt for a needed
    // confirmation, an answer other than Yes) leaves LastRan false and an empty result.
    lastRan_ = false;
    lastResult_ = RunResult{};
    const Script* script = FindScript(control);
    if (!script) return;
    ui::Prompt* prompt = session_.prompt;
    if (!session_.MainConnection) {
        if (prompt)
            prompt->Message("There is no connection to the database.", ui::Buttons::Ok,
                            ui::Icon::Critical);
        return;
    }
    // Scripts that drop or empty the shop's data say what will be lost first.
    if (!script->confirmation.empty()) {
        // Without a prompt no confirmation can be asked, so a script that needs one is not run.
        if (!prompt) return;
        if (prompt->AskDestructive(script->confirmation, ui::Icon::Question) != ui::Answer::Yes)
            return;
    }
    std::string report, details;
    bool failed = false;
    {
        // The busy cursor lives only inside this block and is gone before any message box opens.
        std::optional<ui::BusyCursor> hourglass;
        if (script->hourglass) hourglass.emplace();
        RunOptions options;
        options.session = &session_;
        options.beforeSend = beforeSend;
        try {
            // If RunScript throws, neither lastResult_ nor lastRan_ changes from the reset values,
            // and the report carries the exception text instead.
            lastResult_ = RunScript(*session_.MainConnection, *script, options);
            lastRan_ = true;
            report = DescribeRun(*script, lastResult_);
            details = DescribeRunDetails(*script, lastResult_);
            // A run that stopped part way shows a critical icon; a non-empty report from a run
            // that did not stop shows an exclamation icon.
            failed = lastResult_.stopped;
        } catch (const std::exception& e) {
            report = "Setting \"" + script->caption + "\" could not run.\n\n" + e.what();
            failed = true;
        }
    }
    // Without a prompt the script has still run; only the report is skipped, and LastRan and
    // LastResult hold the outcome.
    if (!prompt) return;
    // The operator learns that the script ran; the statements behind a
    // failure are there for whoever looks into it.
    if (report.empty())
        prompt->Message("Setting \"" + script->caption + "\": done.", ui::Buttons::Ok,
                        ui::Icon::Information);
    else
        prompt->MessageWithDetails(report, details,
                                   failed ? ui::Icon::Critical : ui::Icon::Exclamation);
}

void frmSetting::btnParties_Click() {
    RunButton("btnParties");
}
void frmSetting::btnSetting_Click() {
    RunButton("btnSetting");
}
void frmSetting::btnSetting3_Click() {
    RunButton("btnSetting3");
}
void frmSetting::btnSetting4_Click() {
    RunButton("btnSetting4");
}
void frmSetting::btnSetting5_Click() {
    RunButton("btnSetting5");
}
void frmSetting::btn6_Click() {
    RunButton("btn6");
}
void frmSetting::setting7_Click() {
    RunButton("setting7");
}
void frmSetting::btn8_Click() {
    RunButton("btn8");
}
void frmSetting::btn9_Click() {
    RunButton("btn9");
}
void frmSetting::btn10_Click() {
    RunButton("btn10");
}
void frmSetting::btn11_Click() {
    RunButton("btn11");
}
void frmSetting::btn12_Click() {
    RunButton("btn12");
}
void frmSetting::btn13_Click() {
    RunButton("btn13");
}

namespace {
bool AdministratorOrTold(core::Session& session) {
    // Only the value 1 counts as administrator; any other value is refused, with the message shown
    // when a prompt exists.
    if (session.UserAdmin == 1) return true;
    if (session.prompt)
        session.prompt->Message(kSettingAdminOnlyText, ui::Buttons::Ok, ui::Icon::Exclamation);
    return false;
}
}  // namespace

QWidget* MakeSettingWindow(core::Session& session, QWidget* parent) {
    if (!AdministratorOrTold(session)) return nullptr;
    return new frmSetting(session, parent);
}

void RegisterSettingWindow(core::WindowRegistry& registry) {
    registry.Register(
        "frmSetting",
        [](core::Session& s, ui::WindowHost& host) {
            // The host supplies the parent; the window comes back unshown.
            return MakeSettingWindow(s, host.HostWidget());
        },
        core::WindowPlacement::OwnWindow);
}

frmSetting* ShowSettingWindow(core::Session& session, QWidget* parent) {
    if (!AdministratorOrTold(session)) return nullptr;
    // The shared instance is found as a direct child by object name, so repeated calls with one
    // parent raise the same window; with no parent each call makes a new one.
    frmSetting* w = parent ? parent->findChild<frmSetting*>(QStringLiteral("frmSetting"),
                                                            Qt::FindDirectChildrenOnly)
                           : nullptr;
    if (!w) {
        w = new frmSetting(session, parent);
        // A window without a parent has no owner to delete it, so it deletes itself when closed.
        if (!parent) w->setAttribute(Qt::WA_DeleteOnClose);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void OpenSettingWindow(core::Session& session, QWidget* parent) {
    // The window or nullptr is dropped; a refusal has already been told to the operator.
    ShowSettingWindow(session, parent);
}

}  // namespace core::setup

#include "moc_frmSetting.cpp"
