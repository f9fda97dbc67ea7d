#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "app/setup/SetupScripts.h"
#include "core/ui/Controls.h"

class QWidget;

namespace core {
struct Session;
}

namespace core::setup {

// The Setting window: one button per set-up and repair script. A window of
// its own (not a child of the main window), one shared instance per main
// window, opened only for an administrator. Enter or Space on a focused
// button runs its script.
class frmSetting : public QDialog {
    Q_OBJECT
  public:
    explicit frmSetting(core::Session& session, QWidget* parent = nullptr);

    // Left column.
    ui::CommandButton* btnParties = nullptr;   // "Settings"
    ui::CommandButton* btnSetting = nullptr;   // "Setting2"
    ui::CommandButton* btnSetting3 = nullptr;  // "Setting3"
    ui::CommandButton* btnSetting4 = nullptr;  // "4"
    ui::CommandButton* btnSetting5 = nullptr;  // "5"
    // Right column.
    ui::CommandButton* btn6 = nullptr;      // "6"
    ui::CommandButton* setting7 = nullptr;  // "7"
    ui::CommandButton* btn8 = nullptr;      // "8"
    ui::CommandButton* btn9 = nullptr;      // "9"
    ui::CommandButton* btn10 = nullptr;     // "10"
    ui::CommandButton* btn11 = nullptr;     // "11"
    ui::CommandButton* btn12 = nullptr;     // "12"
    ui::CommandButton* btn13 = nullptr;     // "13"

    void btnParties_Click();
    void btnSetting_Click();
    void btnSetting3_Click();
    void btnSetting4_Click();
    void btnSetting5_Click();
    void btn6_Click();
    void setting7_Click();
    void btn8_Click();
    void btn9_Click();
    void btn10_Click();
    void btn11_Click();
    void btn12_Click();
    void btn13_Click();

    // What the last button did: false when it asked for confirmation and was
    // answered No (nothing ran); the run's result otherwise.
    bool LastRan() const { return lastRan_; }
    const RunResult& LastResult() const { return lastResult_; }
    // Sees each statement of a script just before it is sent (tests).
    std::function<void(int sent, std::string& text)> beforeSend;

  private:
    ui::CommandButton* AddButton(const char* control, int row, int column,
                                 void (frmSetting::*handler)());
    void RunButton(const char* control);

    core::Session& session_;
    bool lastRan_ = false;
    RunResult lastResult_;
};

// The text shown to an operator who is not an administrator.
inline constexpr const char* kSettingAdminOnlyText =
    "Only an administrator can open the Setting window.";

// Shows the shared Setting window of `parent` (a new one when it has none),
// or, for a user who is not an administrator, the message above and nothing
// else. Returns the window, or nullptr when it was refused.
frmSetting* ShowSettingWindow(core::Session& session, QWidget* parent);
// The same, for the main window's registry of window openers.
void OpenSettingWindow(core::Session& session, QWidget* parent);

}  // namespace core::setup

namespace core {
class WindowRegistry;
}

namespace core::setup {

// For the main window's registry of window openers: a new, unshown Setting
// window owned by `parent`, or, for a user who is not an administrator, the
// message above and nullptr.
QWidget* MakeSettingWindow(core::Session& session, QWidget* parent);
// Registers MakeSettingWindow under "frmSetting" as a window of its own.
void RegisterSettingWindow(core::WindowRegistry& registry);

}  // namespace core::setup
