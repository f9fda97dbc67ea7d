// The supplier and branch editors.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <memory>

#include "core/sql/DbError.h"
#include "core/ui/Clock.h"
#include "core/ui/Keys.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/ShopDb.h"
#include "reference/frmBranch.h"
#include "reference/frmSupplier.h"

using reftest::Column;
using reftest::GoToRow;

namespace {

// ---- frmSupplier ----

class SupplierTest : public reftest::ShopTest {
  protected:
    // The window's idea of today is fixed here. It is kept in today_ so it stays in place for the
    // whole test.
    void SetUp() override {
        ShopTest::SetUp();
        today_ = std::make_unique<ui::FixedToday>(QDate(2011, 2, 27));
        // The cities and the country give the supplier's boxes stored values to read.
        Exec("insert into City values (1, 'Lahore'), (2, 'Karachi')");
        Exec("insert into Country (CountryID, Country) values (1, 'Pakistan')");
    }
    std::unique_ptr<reference::frmSupplier> Open() {
        // Every test opens a fresh, loaded window, so each one starts from the stored rows.
        auto w = std::make_unique<reference::frmSupplier>(session);
        w->Load();
        return w;
    }
    void AddSupplier(int id, const std::string& name, const std::string& sdate = "2011-03-04",
                     int stypes = 2) {
        // The name goes into the statement as written, so names passed here must contain no single
        // quote. The other fields are fixed: credit limit 5000, balance 1250.5, type defaulting to
        // 2.
        Exec(
            "insert into Supplier (MainHeads, PartyName, SupplierID, SupplierName, ContactPerson, "
            "Address, City, "
            "Country, SDate, CreditLimit, PaymentBal, STypes) values (N'Head', N'Party', " +
            std::to_string(id) + ", '" + name +
            "', N'Ali', N'Mall Road', N'Lahore', N'Pakistan', '" + sdate + "', 5000, 1250.5, " +
            std::to_string(stypes) + ")");
    }
    std::unique_ptr<ui::FixedToday> today_;  // the day the window calls today
    // Lists every saved column except Phone, so a before-and-after comparison shows whether a save
    // wrote anything.
    static const char* Stored() {
        return "select SupplierID, SupplierName, ContactPerson, Address, City, Country, SDate, "
               "CreditLimit, "
               "PaymentBal, MainHeads, PartyName, STypes from Supplier order by SupplierID";
    }
};

// A supplier code no other part of the program could keep is refused, naming
// the largest; a shop that already holds one (saved before the check) gets
// no next number past it, but a free code typed is saved.
TEST_F(SupplierTest, ACodeAboveTheLargestIsRefusedAndNeverNumberedPast) {
    auto w = Open();
    w->SupplierName.SetText("Gamma Foods");
    // Eleven digits: 99999999999 is larger than 2147483647, the largest 32-bit signed integer,
    // which the message below names.
    w->SupplierId.SetText("99999999999");
    prompt.Clear();
    w->btnSave_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Supplier: 99999999999 is more than this field can hold. The largest is "
              "2147483647.");
    EXPECT_EQ(One("select count(*) from Supplier"), "0");

    // The row is first stored under 0 and then moved to the oversized code, so the shop already
    // holds a code too large for the window.
    AddSupplier(0, "Old Code");
    Exec("update Supplier set SupplierID = 99999999999");
    w = Open();
    w->SupplierName.SetText("Delta Foods");
    prompt.Clear();
    // No code is typed, so the next one would be 99999999999 + 1 = 100000000000. That is past the
    // largest code, so nothing is saved and the operator is told.
    w->btnSave_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "The next Supplier would be 100000000000, more than a code can be (the largest is "
              "2147483647): nothing was saved. Type a free code in the box.");
    EXPECT_EQ(One("select count(*) from Supplier"), "1");
    // A free code typed into the box skips the numbering and is saved.
    w->SupplierId.SetText("12");
    prompt.Clear();
    w->btnSave_Click();
    EXPECT_EQ(One("select SupplierName from Supplier where SupplierID = 12"), "Delta Foods");
}

TEST_F(SupplierTest, ANewSupplierTakesTheHighestCodePlusOne) {
    // Codes 3 and 17: the next is 17 + 1 = 18, not the count of rows plus one, which would be 3.
    AddSupplier(3, "Alpha Foods");
    AddSupplier(17, "Beta Traders");
    auto w = Open();
    EXPECT_EQ(w->SupplierGrid.Rows(), 2);
    // Spaces around the name are trimmed before the save, since the query below matches 'Gamma
    // Mills' exactly.
    w->SupplierName.SetText("  Gamma Mills ");
    w->City.SetText("Karachi");
    w->btnSave_Click();
    // MainHeads and PartyName were never typed, and both are saved as "-".
    EXPECT_EQ(One("select SupplierID, City, MainHeads, PartyName from Supplier where SupplierName "
                  "= 'Gamma Mills'"),
              "18|Karachi|-|-");
    // The reset cleared the boxes and the list shows the new supplier.
    EXPECT_EQ(w->SupplierId.Text(), "");
    EXPECT_EQ(w->SupplierGrid.Rows(), 3);
    // A new supplier's date is the day of the last reset.
    EXPECT_EQ(One("select SDate from Supplier where SupplierID = 18"), "2011-02-27");
}

TEST_F(SupplierTest, SavingAPickedSupplierReplacesItAndKeepsItsType) {
    AddSupplier(3, "Alpha Foods", "2011-03-25");
    auto w = Open();
    ASSERT_TRUE(GoToRow(w->SupplierGrid, "SupplierName", "Alpha Foods"));
    w->SupplierGrid_DblClick();
    EXPECT_EQ(w->SupplierId.Text(), "3");
    EXPECT_EQ(w->ContactPerson.Text(), "Ali");
    EXPECT_EQ(w->City.Text(), "Lahore");
    // Shown as day/month/year, while the database holds year-month-day.
    EXPECT_EQ(w->SDate.Text(), "25/03/2011");
    EXPECT_EQ(w->PaymentBal.Text(), "1250.5");
    EXPECT_EQ(w->CreditLimit.Text(), "5000");
    w->Address.SetText("Ferozepur Road");
    w->btnSave_Click();
    // The only change is the address. The row stays under code 3 with its type 2, so the save
    // replaced the row instead of adding one.
    EXPECT_EQ(Rows(Stored()),
              std::vector<std::string>{
                  "3|Alpha Foods|Ali|Ferozepur Road|Lahore|Pakistan|2011-03-25|5000|1250.5|-|-|2"});
}

// Two office computers on one shop: a supplier picked here whose phone the
// other computer changed is not saved from here; the window names it.
TEST_F(SupplierTest, ASaveAfterAnotherComputersChangeWritesNothing) {
    AddSupplier(3, "Alpha Foods", "2011-03-25");
    auto w = Open();
    ASSERT_TRUE(GoToRow(w->SupplierGrid, "SupplierName", "Alpha Foods"));
    w->SupplierGrid_DblClick();
    // A second connection to the same database stands for the other computer.
    auto other = fixtures::OpenAgain(*db);
    other->Execute("update Supplier set Phone='042-777' where SupplierID=3");
    // Taken after the other computer's change, so it is what must stay once this window's Save is
    // refused.
    const std::vector<std::string> after = Rows(Stored());
    w->Address.SetText("Ferozepur Road");
    prompt.Clear();
    w->btnSave.Press();
    // Stored leaves out Phone, so this shows the Save from here wrote nothing at all. The next
    // line checks the other computer's phone separately.
    EXPECT_EQ(Rows(Stored()), after);
    EXPECT_EQ(One("select Phone from Supplier where SupplierID=3"), "042-777");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(
        prompt.Last().text.find("Supplier 3 was changed in another window or on another computer"),
        std::string::npos)
        << prompt.Last().text;
}

TEST_F(SupplierTest, QuotesInEveryTextSaveAndReloadExactly) {
    auto w = Open();
    w->SupplierName.SetText("O'Brien & Sons");
    w->ContactPerson.SetText("D'Souza");
    w->Address.SetText("St. John's Road");
    w->City.SetText("Lahore");
    w->btnSave_Click();
    EXPECT_EQ(One("select SupplierName, ContactPerson, Address from Supplier"),
              "O'Brien & Sons|D'Souza|St. John's Road");
    ASSERT_TRUE(GoToRow(w->SupplierGrid, "SupplierName", "O'Brien & Sons"));
    w->SupplierGrid_DblClick();
    EXPECT_EQ(w->SupplierName.Text(), "O'Brien & Sons");
    EXPECT_EQ(w->Address.Text(), "St. John's Road");
    // Saving the picked row again replaces it. The count stays at 1 even with quotes in the texts.
    w->btnSave_Click();
    EXPECT_EQ(One("select count(*) from Supplier"), "1");
}

TEST_F(SupplierTest, F4ListsNamesContainingTheTextUntilF5) {
    AddSupplier(1, "Alpha Foods");
    AddSupplier(2, "Beta Foodstuff");
    AddSupplier(3, "Gamma Mills");
    auto w = Open();
    // Lower-case "food" matches "Foods" and "Foodstuff", so the F4 narrowing ignores case and
    // matches anywhere in the name.
    w->SupplierName.SetText("food");
    int key = ui::kKeyF4;
    w->SupplierName_KeyStroke(key, 0);
    EXPECT_EQ(Column(w->SupplierGrid, "SupplierName"),
              (std::vector<std::string>{"Alpha Foods", "Beta Foodstuff"}));
    // A save keeps the narrowed list.
    w->SupplierName.SetText("Delta Foods");
    // The new supplier's name also contains "food", so it joins the narrowed list while Gamma
    // Mills stays out.
    w->btnSave_Click();
    EXPECT_EQ(Column(w->SupplierGrid, "SupplierName"),
              (std::vector<std::string>{"Alpha Foods", "Beta Foodstuff", "Delta Foods"}));
    key = ui::kKeyF5;
    // F5 lifts the narrowing: all four suppliers are listed.
    w->SupplierName_KeyStroke(key, 0);
    EXPECT_EQ(w->SupplierGrid.Rows(), 4);
}

TEST_F(SupplierTest, AMissingNameSaysSoUnderTheWindowsCaption) {
    auto w = Open();
    w->Address.SetText("Somewhere");
    w->btnSave_Click();
    ASSERT_EQ(prompt.Count(), 1);
    // The missing name is reported once, under the window's caption, with the information icon,
    // and nothing is stored.
    EXPECT_EQ(prompt.Last().text, "Information Missing\nEnter the supplier's name.");
    EXPECT_EQ(prompt.Last().title, "Supplier Information");
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Information);
    EXPECT_EQ(One("select count(*) from Supplier"), "0");
}

TEST_F(SupplierTest, RefusedInsertKeepsTheSupplier) {
    AddSupplier(3, "Alpha Foods");
    // Inserts into Supplier fail from here on, so replacing the picked row ends in a failed
    // insert.
    RefuseInserts("Supplier");
    auto w = Open();
    ASSERT_TRUE(GoToRow(w->SupplierGrid, "SupplierName", "Alpha Foods"));
    w->SupplierGrid_DblClick();
    w->SupplierName.SetText("Alpha Foods Ltd");
    // The DbError reaches the caller. Afterwards the old name and type 2 are still stored, so the
    // replace did not lose the row.
    EXPECT_THROW(w->btnSave_Click(), sql::DbError);
    EXPECT_EQ(One("select SupplierName, STypes from Supplier"), "Alpha Foods|2");
}

// The list as the operator reads it: the supplier's name first, the other
// columns in their order, the account head (always "-") not shown.
TEST_F(SupplierTest, TheListShowsTheNameFirstAndTheColumnsInTheirOrder) {
    AddSupplier(3, "Alpha Foods");
    auto w = Open();
    std::vector<std::string> shown;
    // For each display position, take the column placed there if it is visible. The result is the
    // visible column names in the order the operator sees them, with hidden ones left out.
    for (int pos = 0; pos < w->SupplierGrid.Cols(); ++pos)
        for (int c = 0; c < w->SupplierGrid.Cols(); ++c)
            if (w->SupplierGrid.ColumnPosition(c) == pos && w->SupplierGrid.ColumnVisible(c))
                shown.push_back(w->SupplierGrid.ColumnName(c));
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "SupplierName", "SupplierID", "ContactPerson", "Address", "Phone",
                         "Mobile", "Fax", "Country", "City", "SDate", "CreditLimit", "PaymentBal",
                         "ZipCode", "Email", "WebSite", "PartyName", "STypes"}));
}

// A shop database the set-up script has not reached yet has no STypes
// column: a save still stores the supplier.
TEST(SupplierWithoutTypes, ASaveWorksWithoutTheTypeColumn) {
    // Built by hand rather than from the shop fixture, so the database can be one whose Supplier
    // table has no STypes column.
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    session.MainConnection = fixtures::NewBaseDatabase("supplier_no_stypes");
    session.MainConnectionString = session.MainConnection->ConnectionString();
    session.prompt = &prompt;
    // Confirms the column is really absent before the window is opened.
    ASSERT_ANY_THROW(session.MainConnection->Execute("select STypes from Supplier"));
    reference::frmSupplier w(session);
    w.Load();
    w.SupplierName.SetText("Alpha Foods");
    // The first save numbers the new row 1 and tells the operator so.
    w.btnSave_Click();
    // Code 1 is typed over the emptied boxes, which makes the second save ask about the stored
    // row.
    w.SupplierId.SetText("1");
    w.SupplierName.SetText("Alpha Foods Ltd");
    w.btnSave_Click();
    // no refusal: the new supplier's number is told at the first save; the
    // code typed over the emptied boxes is asked about (and confirmed)
    ASSERT_EQ(prompt.Count(), 2);
    EXPECT_EQ(prompt.shown[0].text, "The new row is saved as Supplier 1.");
    EXPECT_NE(prompt.Last().text.find("Supplier 1 \"Alpha Foods\" is stored already"),
              std::string::npos)
        << prompt.Last().text;
    sql::Recordset rs =
        session.MainConnection->Execute("select SupplierID, SupplierName from Supplier");
    // Exactly one row, holding the new name, so the second save replaced supplier 1 rather than
    // adding a second row.
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Field(1).Text(), "Alpha Foods Ltd");
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
}

// ---- frmBranch ----

class BranchTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        // Two companies for the company list. The branches are added by each test.
        Exec("insert into Company values (1, 'Brivalto Mart'), (2, 'Brivalto Bakery')");
    }
    std::unique_ptr<reference::frmBranch> Open() {
        auto w = std::make_unique<reference::frmBranch>(session);
        w->Load();
        return w;
    }
};

TEST_F(BranchTest, APickedBranchSavesWithItsStoredActiveText) {
    Exec(
        "insert into Branch (BranchID, BranchName, Active, CompanyID) values (2, 'Gulberg', 'No', "
        "1)");
    auto w = Open();
    // "Yes" is chosen first, so that loading the branch must overwrite it with its stored "No".
    w->Active.ChooseRowWhere(std::string(w->Active.ColumnName(0)), "Yes");
    ASSERT_TRUE(GoToRow(w->GridBranch, "BranchName", "Gulberg"));
    w->GridBranch_DblClick();
    EXPECT_EQ(w->Active.Text(), "No");
    // The company box shows the name for the stored CompanyID 1.
    EXPECT_EQ(w->CompanyId.Text(), "Brivalto Mart");
    w->NickName.SetText("GB");
    w->btnSave_Click();
    EXPECT_EQ(One("select BranchID, BranchName, NickName, Active, CompanyID from Branch"),
              "2|Gulberg|GB|No|1");
    // The save resets the boxes afterwards.
    EXPECT_EQ(w->BranchName.Text(), "");
}

// Two office computers on one shop: a branch picked here and renamed on the
// other computer is neither saved nor deleted from here.
TEST_F(BranchTest, ASaveOrDeleteAfterAnotherComputersChangeWritesNothing) {
    // One round for Save and one for Delete. Each round clears the table and stores the branch
    // again.
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "Save" : "Delete");
        Exec("delete from Branch");
        Exec(
            "insert into Branch (BranchID, BranchName, Active, CompanyID) values (2, "
            "'Gulberg', 'No', 1)");
        auto w = Open();
        ASSERT_TRUE(GoToRow(w->GridBranch, "BranchName", "Gulberg"));
        w->GridBranch_DblClick();
        auto other = fixtures::OpenAgain(*db);
        // The rename on the second connection happens after the pick, so the window's loaded row
        // is out of date.
        other->Execute("update Branch set BranchName='Gulberg III' where BranchID=2");
        w->NickName.SetText("GB");
        prompt.Clear();
        (save ? w->btnSave : w->btnDelete).Press();
        // NickName is still NULL and the rename is kept, so neither Save nor Delete wrote
        // anything.
        EXPECT_EQ(One("select BranchID, BranchName, NickName from Branch"), "2|Gulberg III|NULL");
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_NE(prompt.Last().text.find(
                      "Branch 2 was changed in another window or on another computer"),
                  std::string::npos)
            << prompt.Last().text;
    }
}

TEST_F(BranchTest, ANewBranchTakesTheNextCode) {
    // The highest code is 4, so the new branch gets 4 + 1 = 5.
    Exec("insert into Branch (BranchID, BranchName, CompanyID) values (4, 'Gulberg', 1)");
    auto w = Open();
    w->BranchName.SetText("Model Town");
    ASSERT_TRUE(w->CompanyId.ChooseRowWhere("CompanyName", "Brivalto Bakery"));
    w->Active.SetText("Yes");
    w->PHONE.SetText("042-1234");
    w->btnSave_Click();
    EXPECT_EQ(One("select BranchID, Phone, Active, CompanyID from Branch where BranchName = 'Model "
                  "Town'"),
              "5|042-1234|Yes|2");
}

TEST_F(BranchTest, DeleteWithAnEmptyCodeDeletesNothing) {
    Exec(
        "insert into Branch (BranchID, BranchName, CompanyID) values (0, 'Head Office', 1), (3, "
        "'Gulberg', 1)");
    auto w = Open();
    // The code box is empty. Branch 0 is still stored afterwards, so an empty code is not read as
    // 0.
    w->btnDelete_Click();
    EXPECT_EQ(One("select count(*) from Branch"), "2");
    w->BranchId.SetText("3");
    // Only branch 3 goes. The box is cleared afterwards.
    w->btnDelete_Click();
    EXPECT_EQ(Rows("select BranchID from Branch"), std::vector<std::string>{"0"});
    EXPECT_EQ(w->BranchId.Text(), "");
}

TEST_F(BranchTest, TypingNarrowsTheListAndEnterShowsAll) {
    Exec(
        "insert into Branch (BranchID, BranchName, CompanyID) values (1, 'Gulberg', 1), (2, "
        "'Garden Town', 2), "
        "(3, 'Model Town', 1), (4, 'Orphan', 9)");
    auto w = Open();
    // A branch of a company that is not listed is stored but not shown.
    EXPECT_EQ(w->GridBranch.Rows(), 3);
    EXPECT_EQ(w->GridBranch.ColumnCaption(w->GridBranch.ColumnAt("BranchName")), "Branch");
    // "g" keeps Garden Town and Gulberg and drops Model Town, so the narrowing ignores case and
    // lists by name.
    w->BranchName.SetText("g");
    EXPECT_EQ(Column(w->GridBranch, "BranchName"),
              (std::vector<std::string>{"Garden Town", "Gulberg"}));
    int key = ui::kKeyEnter;
    // The handler sets key to 0, taking the Enter, and the full list returns.
    w->BranchName_KeyPress(key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(w->GridBranch.Rows(), 3);
}

TEST_F(BranchTest, NameAndCompanyAreRequired) {
    // Each case leaves out either the name or the company, and gives the message that must be
    // shown.
    struct Case {
        const char* name;
        const char* company;
        const char* typed;  // typed into the company box, naming no company
        const char* said;   // the box the message names
    } cases[] = {{"", "Brivalto Mart", "", "Information Missing\nEnter the branch's name."},
                 {"Gulberg", "", "", "Information Missing\nChoose the company."},
                 {"Gulberg", "", "Briv", "Information Missing\nChoose the company."}};
    for (const Case& c : cases) {
        prompt.Clear();
        auto w = Open();
        w->BranchName.SetText(c.name);
        // An empty string means no company is chosen.
        if (*c.company) {
            ASSERT_TRUE(w->CompanyId.ChooseRowWhere("CompanyName", c.company));
        }
        // Text typed into the company box that names no company still counts as no company chosen.
        if (*c.typed) w->CompanyId.SetText(c.typed);
        w->btnSave_Click();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text, c.said);
        EXPECT_EQ(prompt.Last().title, ":::..Branch Information..:::");
    }
    // None of the three cases stored a branch.
    EXPECT_EQ(One("select count(*) from Branch"), "0");
}

TEST_F(BranchTest, QuotedTextsSaveExactly) {
    auto w = Open();
    w->BranchName.SetText("Qadri's Corner");
    // The quotes in the name and the address are saved exactly as typed.
    w->Address.SetText("1 'A' Block");
    ASSERT_TRUE(w->CompanyId.ChooseRowWhere("CompanyName", "Brivalto Mart"));
    w->btnSave_Click();
    EXPECT_EQ(One("select BranchName, Address from Branch"), "Qadri's Corner|1 'A' Block");
}

}  // namespace

namespace {

// ---- Enter and Esc ----

template <class W>
std::unique_ptr<W> Shown(core::Session& session) {
    auto w = std::make_unique<W>(session);
    // The window is shown and made active, and pending events are processed, so setFocus and
    // hasFocus behave as they do in a window the user is working in.
    w->Show();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    return w;
}

// Enter in each box moves the focus to the next one.
void ExpectEnterChain(const std::vector<QWidget*>& chain) {
    // Written as i + 1 < size so an empty chain runs no steps. chain.size() - 1 would wrap around
    // for size_t.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        chain[i]->setFocus();
        // Checks that setFocus took effect, so a failure afterwards is Enter's fault, not the
        // focus set-up's.
        ASSERT_TRUE(chain[i]->hasFocus()) << chain[i]->objectName().toStdString();
        ui::PressKey(*chain[i], ui::kKeyEnter);
        // On failure, the message names the box Enter was pressed in.
        EXPECT_TRUE(chain[i + 1]->hasFocus()) << "after " << chain[i]->objectName().toStdString();
    }
}

TEST_F(SupplierTest, EnterMovesThroughEveryBoxAndNeverSaves) {
    auto w = Shown<reference::frmSupplier>(session);
    w->SupplierName.SetText("Alpha");
    // A name is typed, yet Enter through every box up to WebSite still stores nothing.
    ExpectEnterChain({&w->SupplierName, &w->ContactPerson, &w->Address, &w->PHONE, &w->Mobile,
                      &w->FAX, &w->Country, &w->City, &w->SDate, &w->ZipCode, &w->CreditLimit,
                      &w->PaymentBal, &w->EMail, &w->WebSite});
    EXPECT_EQ(One("select count(*) from Supplier"), "0");
}

TEST_F(BranchTest, EnterMovesOnExceptInTheNameBox) {
    auto w = Shown<reference::frmBranch>(session);
    ExpectEnterChain({&w->NickName, &w->Address, &w->PHONE, &w->Mobile, &w->FAX, &w->EMail,
                      &w->ContactPerson, &w->CompanyId, &w->Active});
    // In the name box Enter keeps the focus there instead of moving on.
    w->BranchName.setFocus();
    ui::PressKey(w->BranchName, ui::kKeyEnter);
    EXPECT_TRUE(w->BranchName.hasFocus());
}

TEST_F(SupplierTest, EscClosesTheEditorsWhoseCloseIsTheCancelButton) {
    auto supplier = Shown<reference::frmSupplier>(session);
    // Esc in a box closes the supplier editor, and then the branch editor.
    ui::PressKey(supplier->SupplierName, ui::kKeyEscape);
    EXPECT_FALSE(supplier->IsLoaded());
    auto branch = Shown<reference::frmBranch>(session);
    ui::PressKey(branch->NickName, ui::kKeyEscape);
    EXPECT_FALSE(branch->IsLoaded());
}

}  // namespace
