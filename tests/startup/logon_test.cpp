// The log-on window, driven through its handlers and controls on a shop of
// its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <filesystem>
#include <memory>
#include <string>

#include "StartupTestShop.h"
#include "app/startup/Backup.h"
#include "app/startup/DemoShop.h"
#include "app/startup/frmODBCLogon.h"
#include "core/sql/Connection.h"
#include "core/ui/Clock.h"
#include "core/ui/Keys.h"
#include "core/ui/Program.h"
#include "fixtures/ProgramObservers.h"

namespace {

namespace fs = std::filesystem;
namespace st = core::startup;
using startuptest::TestShop;

// Fixture: each test gets its own shop database, a window built by Open, and mainOpened, which
// counts OpenMainWindow calls and is the tests' sign that a log-on was admitted.
class LogOnTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // UserMaster is emptied first, so the users below are the only ones the list can show.
        shop.Sql("DELETE FROM UserMaster");
        // Zara's stored password ends in a blank, and her counter list "135" names counters 1, 3
        // and 5.
        AddUser(10, "Zara", "Secret ", 1, 1, "135");
        // Omar's stored password is empty; only AnEmptyStoredPasswordAdmitsNobodyAndSaysNothing
        // logs him on.
        AddUser(11, "Omar", "", 0, 1, "0123456789");
        AddUser(12, "Kim", "kimpass", 0, 0, "0123456789");  // no Inventory right
        AddUser(13, "Lee", "leepass", 0, 2, "0123456789");  // Inventory 2 is not 1
        AddUser(14, "Noor", "noorpass", 0, 1, "0");
        // Ravi's counter list holds a blank between the digits, which the counter cases use to
        // show a blank is not counter 0.
        AddUser(15, "Ravi", "ravipass", 1, 1, "1 3");
        // Ida is inserted directly because AddUser always writes an Inventory value; leaving the
        // column out of the INSERT leaves it null.
        shop.Sql(
            "INSERT INTO UserMaster (UserId, UserName, UserPassword, Admin, CounterID) "
            "VALUES (16, 'Ida', 'idapass', 0, '0')");  // Inventory null
        // The connection opens only after the rows are written; the assertion stops any test whose
        // shop failed to connect.
        shop.Connect();
        ASSERT_TRUE(shop.session.MainConnection->IsOpen());
    }

    void AddUser(int id, const std::string& name, const std::string& password, int admin,
                 int inventory, const std::string& counters) {
        // The values are spliced into the SQL text, e.g. (10, "Zara", "Secret ", 1, 1, "135")
        // gives VALUES (10, N'Zara', N'Secret ', 1, 1, '135').
        shop.Sql(
            "INSERT INTO UserMaster (UserId, UserName, UserPassword, Admin, Inventory, CounterID) "
            "VALUES (" +
            std::to_string(id) + ", N'" + name + "', N'" + password + "', " +
            std::to_string(admin) + ", " + std::to_string(inventory) + ", '" + counters + "')");
    }

    // Loads the window, answering the backup question.
    st::frmODBCLogon& Open(const std::string& backupAnswer = "") {
        // The queued input answers the backup question that Load asks; the default "" declines the
        // backup.
        shop.prompt.inputs = {backupAnswer};
        w = std::make_unique<st::frmODBCLogon>(shop.session);
        // A counter replaces the main window, so admission is seen without opening a real one.
        w->OpenMainWindow = [this] { ++mainOpened; };
        w->Load();
        return *w;
    }

    void Choose(const std::string& name) {
        // A fatal assertion in this helper returns only from Choose, so the calling test carries
        // on after a failed choice.
        ASSERT_TRUE(w->UserNames->ChooseRowWhere("UserName", name)) << name;
    }

    // Logs on from a computer, as the OK button does.
    void LogOn(const std::string& computer, const std::string& name, const std::string& typed) {
        // The log-on reads its counter from the last character of this computer name.
        shop.settings.Set("Computer/Name", computer);
        Open();
        Choose(name);
        w->Password->SetText(typed);
        // Prompts from Load, such as the backup question, are cleared so the counts after OK see
        // only what OK shows.
        shop.prompt.Clear();
        w->cmdOk->Press();
    }

    // Members are built in declaration order, so the fixed date is in place before the shop and
    // window; the backup test relies on it for its expected file name.
    ui::FixedToday today{QDate(2011, 2, 27)};
    TestShop shop{"logon"};
    std::unique_ptr<st::frmODBCLogon> w;
    // Records for the whole test whether the program was ended.
    fixtures::EndProgramRecorder ending;
    int mainOpened = 0;
};

TEST_F(LogOnTest, ListsTheUsersWithTheInventoryRightByNameAndNoPasswords) {
    Open();
    EXPECT_EQ(w->Caption(), "Brivalto Inventory ");
    // Kim (no Inventory right), Lee (Inventory 2) and Ida (none) are left out.
    ASSERT_EQ(w->UserNames->Rows(), 5);  // the blank row, then by name
    const char* expected[] = {"", "Noor", "Omar", "Ravi", "Zara"};
    // Row 0 is the blank row; the names follow in alphabetical order.
    for (int r = 0; r < 5; ++r) EXPECT_EQ(w->UserNames->CellText(r, "UserName"), expected[r]);
    // No column of the list holds a password, and only the names are on show.
    EXPECT_LT(w->UserNames->FindColumn("UserPassword"), 0);
    int visible = 0;
    for (int c = 0; c < w->UserNames->Cols(); ++c) {
        if (w->UserNames->ColumnVisible(c)) {
            ++visible;
            EXPECT_EQ(w->UserNames->ColumnName(c), "UserName");
        }
        // Every cell of every column, hidden ones included, is searched for each password.
        for (int r = 0; r < w->UserNames->Rows(); ++r)
            for (const char* secret : {"Secret", "noorpass", "ravipass"})
                EXPECT_EQ(w->UserNames->CellText(r, c).find(secret), std::string::npos);
    }
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(w->Password->echoMode(), QLineEdit::Password);
}

struct CounterCase {
    const char* computer;
    const char* user;  // password: the user's own
    const char* typed;
    bool admitted;
};

// The counter is the computer name's last character; e.g. "TILL3" gives 3, which is in Zara's
// "135", so she is admitted, while "OFFICE" gives 0, which she lacks.
TEST_F(LogOnTest, TheComputersLastCharacterMustBeOneOfTheUsersCounterDigits) {
    const CounterCase cases[] = {
        {"TILL3", "Zara", "secret", true},  // counters 1, 3 and 5
        {"TILL1", "Zara", "secret", true},     {"TILL4", "Zara", "secret", false},  // ends silently
        {"OFFICE", "Zara", "secret", false},   // a letter reads as 0
        {"OFFICE", "Noor", "noorpass", true},  // counter 0
        {"", "Noor", "noorpass", true},        // no name reads as 0
        {"TILL3", "Noor", "noorpass", false},  {"TILL3", "Ravi", "ravipass", true},  // "1 3"
        {"OFFICE", "Ravi", "ravipass", false},  // the blank between is no counter 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.computer) + " " + c.user);
        // A fresh recorder per case keeps one case's ending apart from the others.
        fixtures::EndProgramRecorder rec;
        mainOpened = 0;
        LogOn(c.computer, c.user, c.typed);
        EXPECT_EQ(mainOpened, c.admitted ? 1 : 0);
        EXPECT_EQ(rec.Ended(), !c.admitted);
        // Unlike a wrong password, a counter refusal ends the program with no message.
        EXPECT_EQ(shop.prompt.Count(), 0);  // a refusal of the counter says nothing
    }
}

TEST_F(LogOnTest, ASuccessfulLogOnStoresTheUserAndOpensTheMainWindow) {
    // 5 is in Zara's "135", and "SECRET" matches her password when case is ignored.
    LogOn("TILL5", "Zara", "SECRET");
    EXPECT_EQ(mainOpened, 1);
    EXPECT_FALSE(ending.Ended());
    EXPECT_EQ(shop.session.LoggedUserName, "Zara");
    // The user id is stored as text, while the shared record keeps it as a number.
    EXPECT_EQ(shop.session.LoggedUserId, "10");
    EXPECT_EQ(shop.session.UserAdmin, 1);
    EXPECT_EQ(shop.session.SharedRs.Number("UserId"), 10);
    EXPECT_FALSE(w->IsLoaded());
    // After success the window is unloaded and the typed password is cleared.
    EXPECT_TRUE(w->Password->text().isEmpty());
}

struct PasswordCase {
    const char* typed;
    bool admitted;
};

// Stored "Secret " admits "Secret" but refuses "Secret ", so the stored trailing blank is dropped
// while the typed text is compared as typed; " Secret" shows a leading blank still counts.
TEST_F(LogOnTest, AStoredTrailingBlankIsNotTypedAndCaseIsIgnored) {
    const PasswordCase cases[] = {
        {"Secret", true},   {"secret", true}, {"SECRET", true}, {"Secret ", false},
        {" Secret", false}, {"Secre", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed [") + c.typed + "]");
        fixtures::EndProgramRecorder rec;
        mainOpened = 0;
        LogOn("TILL1", "Zara", c.typed);
        EXPECT_EQ(mainOpened, c.admitted ? 1 : 0);
        EXPECT_EQ(rec.Ended(), !c.admitted);
        if (c.admitted) {
            EXPECT_EQ(shop.prompt.Count(), 0);
        } else {
            // A wrong password shows exactly one message box and then ends the program.
            ASSERT_EQ(shop.prompt.Count(), 1);
            EXPECT_EQ(shop.prompt.Last().text, "Invalid Password ");
            EXPECT_EQ(shop.prompt.Last().title, "Password");
            EXPECT_EQ(shop.prompt.Last().icon, ui::Icon::Exclamation);
            EXPECT_EQ(shop.prompt.Last().buttons, ui::Buttons::Ok);
        }
    }
}

// With an empty stored password every typed value is refused, and the program ends without the
// message a wrong password gets.
TEST_F(LogOnTest, AnEmptyStoredPasswordAdmitsNobodyAndSaysNothing) {
    for (const char* typed : {"", " ", "anything"}) {
        SCOPED_TRACE(typed);
        fixtures::EndProgramRecorder rec;
        mainOpened = 0;
        LogOn("TILL2", "Omar", typed);
        EXPECT_EQ(mainOpened, 0);
        EXPECT_TRUE(rec.Ended());
        EXPECT_EQ(shop.prompt.Count(), 0);
    }
}

// The password compared is the one that came with the list: a change made
// after the list was filled does not count, while the rights are read anew.
TEST_F(LogOnTest, ThePasswordOfTheListCountsAndTheRightsAreReadAnew) {
    shop.settings.Set("Computer/Name", "TILL3");
    Open();
    // The list was filled by Open before this change, so "secret" still admits, while the Admin
    // right of 0 is read after OK.
    shop.Sql("UPDATE UserMaster SET UserPassword='changed', Admin=0 WHERE UserId=10");
    Choose("Zara");
    w->Password->SetText("secret");
    w->cmdOk->Press();
    EXPECT_EQ(mainOpened, 1);
    EXPECT_EQ(shop.session.UserAdmin, 0);
}

TEST_F(LogOnTest, NoChosenUserOrANameTypedOverTheChoiceIsRefused) {
    {
        fixtures::EndProgramRecorder rec;
        Open();
        w->Password->SetText("secret");
        shop.prompt.Clear();
        w->cmdOk->Press();
        EXPECT_TRUE(rec.Ended());
        ASSERT_EQ(shop.prompt.Count(), 1);
        EXPECT_EQ(shop.prompt.Last().text, st::kNoUserText);
    }
    {
        fixtures::EndProgramRecorder rec;
        shop.settings.Set("Computer/Name", "TILL0");
        Open();
        Choose("Noor");
        // Typing over the chosen row replaces the name, so even the right password is refused.
        w->UserNames->SetText("Somebody");
        w->Password->SetText("noorpass");
        w->cmdOk->Press();
        EXPECT_TRUE(rec.Ended());
        EXPECT_EQ(mainOpened, 0);
    }
}

TEST_F(LogOnTest, CloseEndsTheProgram) {
    Open();
    w->cmdClose->Press();
    EXPECT_TRUE(ending.Ended());
    EXPECT_EQ(mainOpened, 0);
}

// The window manager's close button and Alt+F4 end the program as Close
// does; only a successful log-on closes the window and goes on.
TEST_F(LogOnTest, ClosingTheWindowFromOutsideEndsTheProgram) {
    Open();
    // Showing the window first lets close() go through its close handling; a true result means the
    // close went ahead.
    w->Show();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(ending.Ended());
    EXPECT_EQ(mainOpened, 0);
}

TEST_F(LogOnTest, ASuccessfulLogOnClosesTheWindowWithoutEndingTheProgram) {
    LogOn("TILL3", "Zara", "SECRET");
    EXPECT_EQ(mainOpened, 1);
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_FALSE(ending.Ended());
}

TEST_F(LogOnTest, EnterInTheListMovesOnAndEnterInThePasswordBoxLogsOn) {
    shop.settings.Set("Computer/Name", "TILL0");
    Open();
    w->Show();
    // Activating the window and processing events let the focus take effect before hasFocus is
    // checked.
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    w->UserNames->setFocus();
    ASSERT_TRUE(w->UserNames->hasFocus());
    ui::TypeText(*w->UserNames, "Noor");
    // Enter in the list only moves focus to the password box; it does not log on.
    ui::PressKey(*w->UserNames, ui::kKeyEnter);
    EXPECT_TRUE(w->Password->hasFocus());
    EXPECT_EQ(mainOpened, 0);
    ui::TypeText(*w->Password, "NoorPass");
    EXPECT_EQ(w->Password->Text(), "NoorPass");
    // "NoorPass" admits against "noorpass" because case is ignored, and "TILL0" matches Noor's
    // counter 0.
    ui::PressKey(*w->Password, ui::kKeyEnter);
    EXPECT_EQ(mainOpened, 1);
    EXPECT_EQ(shop.session.LoggedUserName, "Noor");
    EXPECT_FALSE(ending.Ended());
}

struct BackupAnswer {
    const char* answer;
    bool backs;
};

// Only an exact "y" or "Y" makes the backup; blanks around the answer are not trimmed.
TEST_F(LogOnTest, OnlyYOrLowerYMakesTheBackupAtLoad) {
    const BackupAnswer answers[] = {{"y", true}, {"Y", true},  {"yes", false}, {"Yes", false},
                                    {"", false}, {"n", false}, {" y", false},  {"y ", false}};
    const std::string file = st::JoinPath(shop.settings.BackupFolder(),
                                          st::BackupFileName("Brivalto", QDate(2011, 2, 27)));
    for (const auto& a : answers) {
        SCOPED_TRACE(std::string("[") + a.answer + "]");
        // The file is removed before each case so its existence reflects this case alone.
        fs::remove(file);
        shop.prompt.Clear();
        Open(a.answer);
        ASSERT_GE(shop.prompt.Count(), 1);
        // The backup question is the first prompt, an input box with an empty default.
        EXPECT_EQ(shop.prompt.shown[0].kind, ui::Shown::Kind::Input);
        EXPECT_EQ(shop.prompt.shown[0].text, "Press (Y or y ) to Make Back up");
        EXPECT_EQ(shop.prompt.shown[0].title, "Back Up Dataabse");
        EXPECT_EQ(shop.prompt.shown[0].defaultText, "");
        EXPECT_EQ(fs::exists(file), a.backs);
        // StartBackupFile holds the path of the backup made at Load, or is empty when none was
        // made.
        EXPECT_EQ(w->StartBackupFile(), a.backs ? file : std::string());
        EXPECT_EQ(w->UserNames->Rows(), 5);  // the list is filled either way
    }
}

TEST_F(LogOnTest, AMissingBackupFolderIsReportedAndTheLogOnGoesOn) {
    shop.settings.Set("Folders/Backup", shop.folder.File("no-such-folder"));
    Open("y");
    // Two prompts: the backup question, then an error naming the missing folder.
    ASSERT_EQ(shop.prompt.Count(), 2);
    EXPECT_NE(shop.prompt.Last().text.find("no-such-folder"), std::string::npos)
        << shop.prompt.Last().text;
    EXPECT_NE(shop.prompt.Last().text.find("does not exist"), std::string::npos);
    EXPECT_FALSE(ending.Ended());
    EXPECT_EQ(w->UserNames->Rows(), 5);
    // The folder is not created by the attempt.
    EXPECT_FALSE(fs::exists(shop.folder.File("no-such-folder")));
}

TEST(LogOnCounters, ComputerNamesAndCounterListsReadDigitByDigit) {
    // Only the last character counts: "PC12" gives 2, and a non-digit or empty name gives 0.
    EXPECT_EQ(st::frmODBCLogon::ComputerCounter("COUNTER7"), 7);
    EXPECT_EQ(st::frmODBCLogon::ComputerCounter("OFFICE"), 0);
    EXPECT_EQ(st::frmODBCLogon::ComputerCounter(""), 0);
    EXPECT_EQ(st::frmODBCLogon::ComputerCounter("PC12"), 2);
    EXPECT_TRUE(st::frmODBCLogon::CounterAdmits("135", 5));
    EXPECT_FALSE(st::frmODBCLogon::CounterAdmits("135", 0));
    // An empty list or one of letters and blanks does not admit counter 0, so non-digits in the
    // list are not read as 0.
    EXPECT_FALSE(st::frmODBCLogon::CounterAdmits("", 0));
    EXPECT_FALSE(st::frmODBCLogon::CounterAdmits("a b", 0));
}

}  // namespace

namespace {

// A query that fails in the log-on's handlers shows the database's message;
// the program goes on and the operator may still close it.
TEST(LogOnErrors, AFailingQueryIsShownAndTheProgramGoesOn) {
    // A separate shop without the fixture's users; the demo admin logs on here.
    TestShop shop("logon_errors");
    shop.Connect();
    fixtures::EndProgramRecorder ending;
    shop.prompt.inputs = {""};
    st::frmODBCLogon w(shop.session);
    int opened = 0;
    w.OpenMainWindow = [&] { ++opened; };
    w.Load();
    ASSERT_TRUE(w.UserNames->ChooseRowWhere("UserName", st::kDemoAdminName));
    w.Password->SetText(startuptest::kAdminPassword);
    // The table is dropped after Load but before OK, so the OK handler's query fails.
    shop.session.MainConnection->Execute("DROP TABLE UserMaster");
    shop.prompt.Clear();
    w.cmdOk->Press();
    ASSERT_EQ(shop.prompt.Count(), 1);
    EXPECT_NE(shop.prompt.Last().text.find("UserMaster"), std::string::npos)
        << shop.prompt.Last().text;
    EXPECT_FALSE(ending.Ended());
    EXPECT_EQ(opened, 0);
    // The failed log-on stores no user.
    EXPECT_EQ(shop.session.LoggedUserName, "");

    // Loading again: the list's query fails the same way.
    shop.prompt.Clear();
    shop.prompt.inputs = {""};
    // A second window on the same session; its Load fails on the list's query.
    st::frmODBCLogon again(shop.session);
    again.Load();
    ASSERT_EQ(shop.prompt.Count(), 2);  // the backup question, then the error
    EXPECT_NE(shop.prompt.Last().text.find("UserMaster"), std::string::npos);
    EXPECT_FALSE(ending.Ended());
    // Close still ends the program after the errors.
    again.cmdClose->Press();
    EXPECT_TRUE(ending.Ended());
}

}  // namespace
