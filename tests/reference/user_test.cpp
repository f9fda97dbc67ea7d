// The user editor: rights, numbering, the filters and the name search, the
// row pick and the copy of the users into a year database.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <filesystem>
#include <tuple>

#include "app/main/frmMain.h"
#include "app/startup/frmODBCLogon.h"
#include "core/Connections.h"
#include "core/SchemaScripts.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "core/sql/DataSources.h"
#include "core/sql/Quote.h"
#include "core/ui/Keys.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/ShopDb.h"
#include "fixtures/TypedKeys.h"
#include "reference/LookupKeys.h"
#include "reference/frmUser.h"

namespace {

namespace fs = std::filesystem;
using reference::frmUser;
using reftest::Column;
using reftest::GoToRow;

// Each test gets its own data folder and settings on top of the shop fixture, so a year database
// made in one test never meets another's; the session starts as an administrator so the editor
// opens.
class UserTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        // The static counter makes each SetUp's folder name distinct within a run, e.g.
        // user_years_0, then user_years_1; remove_all clears anything an earlier run left there
        // before the settings are built on it.
        static std::atomic<int> n{0};
        dataFolder = fixtures::Folder() + "/user_years_" + std::to_string(n++);
        fs::remove_all(dataFolder);
        settings = std::make_unique<core::Settings>(core::Settings::Defaults(dataFolder));
        // The session keeps a raw pointer to the settings, so the settings must outlive every
        // window opened on this session; both live until the fixture ends.
        session.settings = settings.get();
        session.DbServerName = settings->DbServerName();
        session.UserAdmin = 1;
    }
    void TearDown() override {
        // Both connections are dropped before the folder is removed, so no open database file
        // stands in the way; the error_code overload makes a failed removal report through ec
        // instead of throwing during teardown.
        session.CounterConnection.reset();
        year.reset();
        std::error_code ec;
        fs::remove_all(dataFolder, ec);
    }

    // A user row as the shop holds it.
    void AddUser(int id, const std::string& name, const std::string& password, int admin,
                 int inventory, int pos, int barcode, const std::string& counters,
                 const std::string& address = "") {
        // Accounts is given the admin value, and Sale and Floats are always 1, so a row's Accounts
        // right always matches its Admin right; counters and address sit between single quotes
        // without sql::Quote, so callers pass them without a quote mark.
        Exec(
            "insert into UserMaster (UserId, UserName, UserPassword, Admin, Inventory, Accounts, "
            "Sale, POS, Floats, "
            "BarCode, CounterID, Address, Designation, JoinDate) values (" +
            std::to_string(id) + ", " + sql::Quote(name) + ", " + sql::Quote(password) + ", " +
            std::to_string(admin) + ", " + std::to_string(inventory) + ", " +
            std::to_string(admin) + ", 1, " + std::to_string(pos) + ", 1, " +
            std::to_string(barcode) + ", '" + counters + "', '" + address +
            "', 'Cashier', '2010-05-01')");
    }

    // Load runs before the window is returned, so rows must be added before Open for the grids to
    // show them.
    std::unique_ptr<frmUser> Open() {
        auto w = std::make_unique<frmUser>(session);
        w->Load();
        return w;
    }

    // The year database 2009Accounts2010 in the data folder, made as the demo
    // shop makes it.
    sql::Connection& MakeYear() {
        // The connection is opened before the year scripts run on it, and kept in the fixture so
        // YearRows and the test read the same database.
        const auto props = core::YearProperties(session, "2009Accounts2010");
        year = sql::DataSources(settings->DataSourceConfig()).MakeCreating(props);
        year->Open();
        core::RunScriptFolder(*year, std::string(BACKOFFICE_SCHEMA_DIR) + "/year");
        return *year;
    }
    std::vector<std::string> YearRows() {
        std::vector<std::string> out;
        // Each row becomes one line in the select's column order, UserId, UserName, UserPassword,
        // POS, Floats, Sale, Admin, Inventory, Accounts, BarCode, counterid, which is the order
        // the copy test's expected strings follow.
        sql::Recordset rs = year->Execute(
            "select UserId, UserName, UserPassword, POS, Floats, Sale, Admin, Inventory, Accounts, "
            "BarCode, counterid "
            "from UserMaster order by UserId");
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string line;
            // The separator goes before every field but the first, e.g. "1|Asif|pw1".
            for (int i = 0; i < rs.FieldCount(); ++i) line += (i ? "|" : "") + rs.Field(i).Text();
            out.push_back(line);
        }
        return out;
    }
    void ChooseYear(frmUser& w, const std::string& database) {
        // The first row whose Database cell matches is chosen and the return ends the search, so
        // FAIL is reached only when no row matched; FAIL leaves just this helper, and the calling
        // test carries on.
        for (int r = 0; r < w.dbYear.Rows(); ++r)
            if (w.dbYear.CellText(r, "Database") == database) return w.dbYear.ChooseRow(r);
        FAIL() << database << " is not in the year list";
    }

    std::string dataFolder;
    std::unique_ptr<core::Settings> settings;
    std::unique_ptr<sql::Connection> year;
};

TEST_F(UserTest, OnlyAnAdministratorOpensIt) {
    // With the right cleared, Show must not load the window and must show exactly one prompt that
    // mentions an administrator.
    session.UserAdmin = 0;
    frmUser w(session);
    w.Show();
    EXPECT_FALSE(w.IsLoaded());
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("administrator"), std::string::npos);

    // Through the registry the refused window leaves nothing open.
    core::WindowRegistry registry;
    // The registry still offers the window, yet ShowShared gives null while the right is missing
    // and a frmUser once it is set, so the refusal follows the session's state at show time.
    reference::RegisterWindows(registry);
    fixtures::EndProgramRecorder ending;
    core::frmMain main(session, registry);
    EXPECT_TRUE(main.Available("frmUser"));
    EXPECT_EQ(main.ShowShared("frmUser"), nullptr);
    session.UserAdmin = 1;
    EXPECT_NE(dynamic_cast<frmUser*>(main.ShowShared("frmUser")), nullptr);
}

TEST_F(UserTest, LoadShowsTheUsersByNameWithoutPasswordsAndTheThreeYears) {
    // Rows go in out of id order, so the grid's name order is shown to come from the names, not
    // from ids or insert order.
    AddUser(2, "Zara", "zz-secret", 0, 1, 1, 0, "1");
    AddUser(1, "Asif", "aa-secret", 1, 1, 0, 1, "135");
    auto w = Open();
    EXPECT_EQ(w->Caption(), "Use Information");
    EXPECT_EQ(Column(w->UserGrid, "UserName"), (std::vector<std::string>{"Asif", "Zara"}));
    // No visible cell holds a password.
    for (int c = 0; c < w->UserGrid.Cols(); ++c) {
        // Hidden columns are skipped: only visible cells are searched for the "secret" text that
        // both passwords hold.
        if (!w->UserGrid.ColumnVisible(c)) continue;
        for (int r = 0; r < w->UserGrid.Rows(); ++r)
            EXPECT_EQ(w->UserGrid.CellText(r, c).find("secret"), std::string::npos)
                << w->UserGrid.ColumnName(c);
    }
    // The three years come from the shop fixture's data, not from this test.
    ASSERT_EQ(w->dbYear.Rows(), 3);
    EXPECT_EQ(Column(w->dbYear, "Year"),
              (std::vector<std::string>{"2007-2008", "2008-2009", "2008-2010"}));
    EXPECT_EQ(
        Column(w->dbYear, "Database"),
        (std::vector<std::string>{"2007Brivalto2008", "2008Accounts2009", "2009Accounts2010"}));
    // A fresh form starts with Sale and Floats ticked and Admin clear.
    EXPECT_EQ(w->Sale.Value(), 1);
    EXPECT_EQ(w->Floats.Value(), 1);
    EXPECT_EQ(w->Admin.Value(), 0);
}

TEST_F(UserTest, SaveNeedsANameAndAPassword) {
    auto w = Open();
    // Each case leaves the other box valid; the password case holds only blanks, so it is refused
    // just as an empty one would be.
    for (auto [name, password, said] :
         {std::tuple{"", "pw", "Information Missing\nEnter the user's name."},
          std::tuple{"Asif", "  ", "Information Missing\nEnter the password."}}) {
        w->UserName.SetText(name);
        w->UserPassword.SetText(password);
        w->btnSave_Click();
        ASSERT_GE(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text, said);
        EXPECT_EQ(prompt.Last().title, "Use Information");
        EXPECT_EQ(prompt.Last().icon, ui::Icon::Information);
    }
    // Neither refused save wrote a row.
    EXPECT_EQ(One("select count(*) from UserMaster"), "0");
}

TEST_F(UserTest, ANewUserIsNumberedAfterTheHighestAndANameTakenIsRefused) {
    auto w = Open();
    w->UserName.SetText("Asif");
    w->UserPassword.SetText("pw1");
    w->btnSave_Click();
    EXPECT_EQ(One("select UserId, UserName, UserPassword, Sale, Floats from UserMaster"),
              "1|Asif|pw1|1|1");

    // With ids 1, 7 and 12 stored, the next new user gets 13: the highest plus one, not the count
    // plus one or the first gap.
    Exec(
        "insert into UserMaster (UserId, UserName, UserPassword) values (7, 'B', 'x'), (12, 'C', "
        "'x')");
    w->UserName.SetText("Dina");
    w->UserPassword.SetText("pw2");
    w->btnSave_Click();
    EXPECT_EQ(One("select UserId from UserMaster where UserName = 'Dina'"), "13");

    // A new user may not take a name in use, in any letter case.
    const int shown = prompt.Count();
    // Blanks around the name and a different letter case still match the stored name; the refusal
    // leaves the id box empty.
    w->UserName.SetText("  dina ");
    w->UserPassword.SetText("pw3");
    w->btnSave_Click();
    ASSERT_EQ(prompt.Count(), shown + 1);
    EXPECT_EQ(prompt.Last().text, "user name already exist");
    EXPECT_EQ(prompt.Last().icon, ui::Icon::None);
    EXPECT_EQ(w->UserId.Text(), "");
    // Still four rows: the first save, the two inserted here and the second save.
    EXPECT_EQ(One("select count(*) from UserMaster"), "4");

    // An existing user may be given a name another one has.
    w->UserId.SetText("7");
    w->UserName.SetText("Dina");
    w->UserPassword.SetText("x");
    w->btnSave_Click();
    EXPECT_EQ(One("select count(*) from UserMaster where UserName = 'Dina'"), "2");
}

TEST_F(UserTest, AfterASaveTheBoxesAreEmptyTheRightsResetAndTheYearsListedAgain) {
    auto w = Open();
    w->UserName.SetText("Asif");
    w->UserPassword.SetText("pw");
    w->CounterID.SetText("12");
    w->Address.SetText("Mall Road");
    // Every right box is ticked so the stored row and the reset after the save can both be checked
    // box by box.
    for (ui::CheckBox* b : {&w->Inventory, &w->Admin, &w->Accounts, &w->BarCode, &w->Pos})
        b->SetValue(1);
    w->btnSave_Click();
    EXPECT_EQ(
        One("select Inventory, Admin, Accounts, BarCode, POS, CounterID, Address from UserMaster"),
        "1|1|1|1|1|12|Mall Road");
    for (ui::TextBox* b : {&w->UserId, &w->UserName, &w->UserPassword, &w->CounterID, &w->Address})
        EXPECT_EQ(b->Text(), "") << b->objectName().toStdString();
    for (ui::CheckBox* b : {&w->Inventory, &w->Admin, &w->Accounts, &w->BarCode, &w->Pos})
        EXPECT_EQ(b->Value(), 0) << b->objectName().toStdString();
    EXPECT_EQ(w->Sale.Value(), 1);
    EXPECT_EQ(w->Floats.Value(), 1);
    // The save lists the years again and reloads the grid with the new user.
    EXPECT_EQ(w->dbYear.Rows(), 3);
    EXPECT_EQ(Column(w->UserGrid, "UserName"), (std::vector<std::string>{"Asif"}));
}

// The counter digits are kept as typed: a leading 0 (the server, and any
// computer whose name ends in a letter) is a counter like the others.
TEST_F(UserTest, CounterDigitsAreStoredAsTyped) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    auto w = Open();
    int id = 0;
    // Leading zeros are kept ("013", "00"), blanks between or after digits are dropped ("1 3 5" to
    // "135", "4 " to "4"), and an empty list is stored as "0".
    for (const Case& c :
         {Case{"0123456789", "0123456789"}, Case{"013", "013"}, Case{"1 3 5", "135"}, Case{"", "0"},
          Case{"4 ", "4"}, Case{"0", "0"}, Case{"00", "00"}}) {
        SCOPED_TRACE(c.typed);
        w->UserId.SetText(std::to_string(++id));
        w->UserName.SetText("U" + std::to_string(id));
        w->UserPassword.SetText("pw");
        // The box is emptied before the keystrokes, so each case starts from nothing.
        w->CounterID.SetText("");
        typed::Into(w->CounterID, c.typed);
        // click goes through the button itself rather than calling btnSave_Click directly.
        w->btnSave.click();
        EXPECT_EQ(One("select CounterID from UserMaster where UserId = " + std::to_string(id)),
                  c.stored);
        // Picking the row back shows that the form displays exactly what was stored.
        ASSERT_TRUE(GoToRow(w->UserGrid, "UserName", "U" + std::to_string(id)));
        w->UserGrid_DblClick();
        EXPECT_EQ(w->CounterID.Text(), c.stored);
    }
    // A pick of a user without counters shows 0.
    Exec("insert into UserMaster (UserId, UserName, UserPassword) values (99, 'NoCounters', 'x')");
    // The row inserted behind the window can only be found after ResetForm, so ResetForm reloads
    // the grid.
    w->ResetForm();
    ASSERT_TRUE(GoToRow(w->UserGrid, "UserName", "NoCounters"));
    w->UserGrid_DblClick();
    EXPECT_EQ(w->CounterID.Text(), "0");
}

// Two office computers on one shop: a user picked here whose rights the
// other computer changed is not saved from here: the other's change stays.
TEST_F(UserTest, ASaveAfterAnotherComputersChangeWritesNothing) {
    // User 7 is picked, then a second connection to the same database clears its Inventory; the
    // save must notice the row differs from the one picked and write nothing, leaving password
    // "pw" and Inventory 0.
    AddUser(7, "Bilal", "pw", 0, 1, 1, 0, "01");
    auto w = Open();
    ASSERT_TRUE(GoToRow(w->UserGrid, "UserName", "Bilal"));
    w->UserGrid_DblClick();
    auto other = fixtures::OpenAgain(*db);
    other->Execute("update UserMaster set Inventory=0 where UserId=7");
    w->UserPassword.SetText("new");
    // The prompt log is cleared so the count checks only what the save itself shows.
    prompt.Clear();
    w->btnSave.Press();
    EXPECT_EQ(One("select UserPassword, Inventory from UserMaster where UserId=7"), "pw|0");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(
        prompt.Last().text.find("User 7 was changed in another window or on another computer"),
        std::string::npos)
        << prompt.Last().text;
}

// An administrator who saves their own row (a new password) still logs on
// from the server and from every computer they could before.
TEST_F(UserTest, SavingTheAdministratorsRowKeepsCounterZero) {
    AddUser(1, "Administrator", "secret", 1, 1, 1, 1, "0123456789");
    auto w = Open();
    ASSERT_TRUE(GoToRow(w->UserGrid, "UserName", "Administrator"));
    w->UserGrid_DblClick();
    EXPECT_EQ(w->CounterID.Text(), "0123456789");
    w->UserPassword.SetText("");
    // The password box is emptied, then typed into, so it holds only the new password.
    typed::Into(w->UserPassword, "n3w-secret");
    w->btnSave.click();
    EXPECT_EQ(One("select UserPassword, CounterID from UserMaster where UserId = 1"),
              "n3w-secret|0123456789");
    const std::string stored = One("select CounterID from UserMaster where UserId = 1");
    // The stored list holds every digit 0 to 9, so whatever counter each computer name yields, the
    // list admits it.
    for (const char* computer : {"SERVER", "OFFICE-PC0", "Counter1", "TILL9", "back-office"}) {
        SCOPED_TRACE(computer);
        EXPECT_TRUE(core::startup::frmODBCLogon::CounterAdmits(
            stored, core::startup::frmODBCLogon::ComputerCounter(computer)));
    }
}

// Anything but digits (and blanks between them) is refused naming the box,
// before anything is written.
TEST_F(UserTest, ACounterListThatIsNotDigitsIsRefusedNamingTheBox) {
    AddUser(1, "Asif", "pw", 0, 1, 0, 0, "1");
    auto w = Open();
    // Each text holds something other than digits and blanks; the refusal begins with Computers:
    // and the text as typed in quotes.
    for (const char* text : {"1a", "-1", "1.5", "1,3", "12;3", "\u0661\u0662", "x"}) {
        SCOPED_TRACE(text);
        w->ResetForm();
        w->UserName.SetText("Bilal");
        w->UserPassword.SetText("pw");
        w->CounterID.SetText(text);
        prompt.Clear();
        w->btnSave_Click();
        ASSERT_EQ(prompt.Count(), 1);
        // rfind from position 0 returns 0 only when the message starts with that prefix.
        EXPECT_EQ(prompt.Last().text.rfind("Computers: \"" + std::string(text) + "\"", 0), 0u)
            << prompt.Last().text;
        // After each refused case only the first user is stored.
        EXPECT_EQ(Rows("select UserId, UserName, CounterID from UserMaster"),
                  std::vector<std::string>{"1|Asif|1"});
    }
}

TEST_F(UserTest, APickLoadsTheUserSoASaveKeepsAddressDesignationAndJoinDate) {
    // The password is stored with blanks around it; the pick shows it trimmed and the save writes
    // it back trimmed, while POS 2 shows as a partly checked box.
    AddUser(4, "Asif", " pw ", 1, 1, 2, 1, "13", "12 Mall Road");
    auto w = Open();
    ASSERT_TRUE(GoToRow(w->UserGrid, "UserName", "Asif"));
    w->UserGrid_DblClick();
    EXPECT_EQ(w->UserId.Text(), "4");
    EXPECT_EQ(w->UserPassword.Text(), "pw");
    EXPECT_EQ(w->Address.Text(), "12 Mall Road");
    EXPECT_EQ(w->Admin.Value(), 1);
    EXPECT_EQ(w->BarCode.Value(), 1);
    EXPECT_EQ(w->Pos.checkState(), Qt::PartiallyChecked);
    // Setting the boxes did not narrow the list.
    EXPECT_EQ(w->UserGrid.Rows(), 1);
    w->btnSave_Click();
    // Designation and the join date are not typed anywhere here, yet they survive the save because
    // the pick loaded the whole row.
    EXPECT_EQ(One("select UserId, UserName, UserPassword, Admin, POS, BarCode, CounterID, Address, "
                  "Designation, "
                  "JoinDate from UserMaster"),
              "4|Asif|pw|1|2|1|13|12 Mall Road|Cashier|2010-05-01");
}

TEST_F(UserTest, NumbersTheRuleWouldCutAreRefusedBeforeAnythingIsWritten) {
    AddUser(1, "Asif", "pw", 0, 1, 0, 0, "1");
    auto w = Open();
    struct Case {
        ui::TextBox* box;
        const char* text;
        const char* field;
    };
    // Ids that are not whole numbers, and a counter list with a comma, are each refused with a
    // message starting with the box's label, and only the first user stays stored.
    for (const Case& c : {Case{&w->UserId, "1,5", "User"}, Case{&w->UserId, "x1", "User"},
                          Case{&w->UserId, "Q", "User"}, Case{&w->CounterID, "1,3", "Computers"}}) {
        w->ResetForm();
        w->UserName.SetText("Bilal");
        w->UserPassword.SetText("pw");
        c.box->SetText(c.text);
        const int shown = prompt.Count();
        w->btnSave_Click();
        ASSERT_EQ(prompt.Count(), shown + 1) << c.text;
        EXPECT_EQ(prompt.Last().text.rfind(c.field, 0), 0u) << prompt.Last().text;
        EXPECT_EQ(Rows("select UserId, UserName from UserMaster"),
                  std::vector<std::string>{"1|Asif"})
            << c.text;
    }
}

// box is the object name of a right's check box; names lists, in grid order, the users expected
// while it is ticked.
struct FilterCase {
    const char* box;
    std::vector<std::string> names;
};

class UserFilters : public UserTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(UserFilters, ATickedRightListsItsHoldersAndClearingListsAll) {
    // name, password, admin, inventory, pos, barcode
    AddUser(1, "Asif", "pw", 1, 1, 0, 0, "1");
    AddUser(2, "Bilal", "pw", 0, 0, 2, 1, "1");
    AddUser(3, "Dina", "pw", 0, 1, 1, 0, "1");
    // Only the third user loses Sale and Floats, so those two filters list the other two.
    Exec("update UserMaster set Sale = 0, Floats = 0 where UserId = 3");
    auto w = Open();
    auto* box = w->ControlAs<ui::CheckBox>(GetParam().box);
    ASSERT_NE(box, nullptr);
    box->show();       // the hidden boxes keep their handlers
    box->SetValue(0);  // Sale and Floats start ticked
    // The box was cleared first, so this click ticks it and filters the grid.
    box->click();
    EXPECT_EQ(Column(w->UserGrid, "UserName"), GetParam().names) << GetParam().box;
    box->click();
    // A second click can leave a three-state box partly checked; one more click then clears it,
    // and the cleared box lists every user again.
    if (box->checkState() != Qt::Unchecked) box->click();
    EXPECT_EQ(Column(w->UserGrid, "UserName"), (std::vector<std::string>{"Asif", "Bilal", "Dina"}));
}

INSTANTIATE_TEST_SUITE_P(Rights, UserFilters,
                         ::testing::Values(FilterCase{"Admin", {"Asif"}},
                                           FilterCase{"Accounts", {"Asif"}},
                                           FilterCase{"Inventory", {"Asif", "Dina"}},
                                           FilterCase{"Pos", {"Bilal", "Dina"}},
                                           FilterCase{"BarCode", {"Bilal"}},
                                           FilterCase{"Sale", {"Asif", "Bilal"}},
                                           FilterCase{"Floats", {"Asif", "Bilal"}}));

TEST_F(UserTest, F4FindsEveryNameHoldingTheTypedText) {
    // Users are added before Open so the search works on a loaded grid.
    AddUser(1, "Asif Khan", "pw", 0, 1, 0, 0, "1");
    AddUser(2, "Bilal", "pw", 0, 1, 0, 0, "1");
    AddUser(3, "Khalid", "pw", 0, 1, 0, 0, "1");
    auto w = Open();
    struct Case {
        const char* typed;
        std::vector<std::string> names;
    };
    // The search matches the typed text anywhere in the name in any letter case, an empty text
    // lists everyone, and a text with a quote finds nobody without writing a row.
    for (const Case& c : {Case{"kha", {"Asif Khan", "Khalid"}},
                          Case{"", {"Asif Khan", "Bilal", "Khalid"}}, Case{"o'", {}}}) {
        w->UserName.SetText(c.typed);
        // The key code is held in a variable and handed to the key handler with no shift state.
        int key = ui::kKeyF4;
        w->UserName_KeyStroke(key, 0);
        EXPECT_EQ(Column(w->UserGrid, "UserName"), c.names) << c.typed;
    }
    EXPECT_EQ(One("select count(*) from UserMaster"), "3");
}

TEST_F(UserTest, TheYearCopyWritesEveryUserAsStored) {
    AddUser(1, "Asif", "pw1", 1, 1, 2, 1, "135");
    AddUser(2, "O'Neil", "p'w", 0, 1, 0, 0, "2");
    sql::Connection& y = MakeYear();
    // A row already in the year table must be gone after the copy, so the copy replaces the table
    // rather than adding to it.
    y.Execute("insert into UserMaster (UserId, UserName) values (99, 'Old')");
    auto w = Open();
    ChooseYear(*w, "2009Accounts2010");
    w->btnRefresh_Click();
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    // Names and passwords with quote marks are copied as stored, and each right lands in its own
    // column.
    EXPECT_EQ(YearRows(), (std::vector<std::string>{"1|Asif|pw1|2|1|1|1|1|1|1|135",
                                                    "2|O'Neil|p'w|0|1|1|0|1|0|0|2"}));
}

TEST_F(UserTest, AFailingRowLeavesTheYearTableAsItWasAndIsShown) {
    AddUser(1, "Asif", "pw1", 1, 1, 0, 0, "1");
    AddUser(2, "Bilal", "pw2", 0, 1, 0, 0, "2");
    sql::Connection& y = MakeYear();
    y.Execute("insert into UserMaster (UserId, UserName) values (99, 'Old')");
    // The trigger aborts only the insert of user 2, so the copy fails after the year table was
    // emptied and user 1 inserted; both steps must then be undone.
    fixtures::Raw(static_cast<sql::SqliteConnection&>(y),
                  "CREATE TRIGGER refuse_two BEFORE INSERT ON UserMaster WHEN NEW.UserId = 2 "
                  "BEGIN SELECT RAISE(ABORT, 'row refused'); END");
    auto w = Open();
    ChooseYear(*w, "2009Accounts2010");
    w->btnRefresh_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("row refused"), std::string::npos) << prompt.Last().text;
    // The failure is shown with the database's own message and a critical icon.
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Critical);
    // Neither the delete nor the first row's insert stayed.
    EXPECT_EQ(year->Execute("select UserId, UserName from UserMaster").Field(1).Text(), "Old");
    // One row, the old one, is all the year table holds afterwards.
    EXPECT_EQ(year->Execute("select count(*) from UserMaster").Field(0).Number(), 1);
}

TEST_F(UserTest, WithoutAYearOrItsDatabaseTheCopySaysSo) {
    AddUser(1, "Asif", "pw1", 1, 1, 0, 0, "1");
    auto w = Open();
    // With no year chosen the copy stops at a prompt asking to choose one.
    w->btnRefresh_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Choose the year"), std::string::npos);
    // The year database's file is missing.
    ChooseYear(*w, "2008Accounts2009");
    w->btnRefresh_Click();
    ASSERT_EQ(prompt.Count(), 2);
    EXPECT_NE(prompt.Last().text.find("2008Accounts2009"), std::string::npos) << prompt.Last().text;
    EXPECT_EQ(One("select count(*) from UserMaster"), "1");
}

}  // namespace
