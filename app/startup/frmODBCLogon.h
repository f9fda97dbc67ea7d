#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/SessionWindow.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"

class QGroupBox;

namespace core::startup {

// The log-on window, the program's first: it offers a backup of the
// back-office database, lists the users who may use this program, and lets
// one of them in after the counter check and the password check. Every
// refusal ends the program.
//
// The list shows the users' names only. The passwords that came with the
// list stay in the window, never in a list column, and are compared there.
class frmODBCLogon : public core::SessionWindow {
    Q_OBJECT
  public:
    explicit frmODBCLogon(core::Session& session, QWidget* parent = nullptr);

    QGroupBox* fraStep3;
    ui::Label* Label1;
    ui::DataCombo* UserNames;
    ui::Label* Label2;
    ui::TextBox* Password;
    ui::CommandButton* cmdOk;
    ui::CommandButton* cmdClose;

    // Events.
    void Form_Load() override;
    // Every way out but a successful log-on ends the program: the Close
    // button, the window manager's close, Alt+F4.
    void Form_Unload(int& cancel) override;
    void UserNames_KeyPress(int& KeyAscii);
    void Password_KeyPress(int& KeyAscii);
    void cmdOk_Click();
    void cmdClose_Click();
    // The log-on decision (OK, and Enter in the password box).
    void DoLogon();

    // Opens the main window after a successful log-on (set by the program).
    std::function<void()> OpenMainWindow;

    // This computer's name: the setting Computer/Name.
    std::string ComputerName() const;
    // The counter number the computer's name ends in: its last character read
    // as a digit; a letter, or no name, is 0.
    static int ComputerCounter(const std::string& computerName);
    // Whether a user's counter digits admit that counter. Only digits count:
    // a blank or another character in the list admits no counter.
    static bool CounterAdmits(const std::string& counterIds, int counter);

    // The file the backup at load wrote ("" when none was made).
    const std::string& StartBackupFile() const { return startBackupFile_; }

  private:
    std::vector<std::string> listPasswords_;  // by list row; row 0 is the blank row
    std::string startBackupFile_;
    bool loggedOn_ = false;
};

// The prompt and title of the backup question at load.
inline constexpr const char* kBackupQuestion = "Press (Y or y ) to Make Back up";
inline constexpr const char* kBackupQuestionTitle = "Back Up Dataabse";
// The list's query: the users who may log on to this program, by name.
inline constexpr const char* kUserListSql =
    " SELECT     UserId, UserName, UserPassword  From UserMaster where inventory=1 ORDER BY "
    "UserName ";
// Shown before the program ends when no user was chosen, or the chosen user
// is no longer in the table.
inline constexpr const char* kNoUserText = "No user is chosen.";

}  // namespace core::startup
