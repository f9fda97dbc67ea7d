// The code-table editors: frmOption on the two-column code tables, frmOption2
// on the tables whose rows belong to a parent row.

#include <gtest/gtest.h>

#include "core/sql/DbError.h"
#include "core/ui/Keys.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "reference/frmOption.h"
#include "reference/frmOption2.h"

using reference::frmOption;
using reference::frmOption2;

namespace {

class OptionTest : public reftest::ShopTest {
  protected:
    // Writes the table and key column into the shared session and only then constructs and loads
    // the window, so the window picks them up on creation. A later Open overwrites both session
    // fields, which is why EachWindowKeepsTheTableItWasOpenedFor checks that an earlier window no
    // longer reads them.
    std::unique_ptr<frmOption> Open(const std::string& table, const std::string& key) {
        session.OptionTable = table;
        session.OptionKeyColumn = key;
        auto w = std::make_unique<frmOption>(session);
        w->Load();
        return w;
    }
    // Calls cmdSave_Click directly, so a database exception thrown by the save reaches the test.
    // Pressing cmdSave instead shows the error in a prompt, as
    // ARefusedSaveByTheButtonIsReportedAndTheWindowGoesOn shows.
    void Save(frmOption& w, const std::string& code, const std::string& text) {
        w.IntCode.SetText(code);
        w.txtDescription.SetText(text);
        w.cmdSave_Click();
    }
};

// One parameter row: the table, its key column, and the text column that the description box is
// written to. All three must match the shop schema, or the check query built from them fails.
struct CodeTable {
    const char* table;
    const char* key;
    const char* textColumn;
};

// A gtest value-parameterised fixture: each TEST_P below runs once for every CodeTable listed in
// INSTANTIATE_TEST_SUITE_P.
class EveryCodeTable : public OptionTest, public ::testing::WithParamInterface<CodeTable> {};

// On an empty table the window offers code 1. After one save it offers 2, which is the highest
// stored code plus 1. The text box is cleared and the list holds the new row.
TEST_P(EveryCodeTable, NewWindowOffersCodeOneThenTwoAfterASave) {
    const CodeTable t = GetParam();
    auto w = Open(t.table, t.key);
    EXPECT_EQ(w->IntCode.Text(), "1");
    EXPECT_EQ(w->grid.Rows(), 0);
    // The spaces around Alpha are typed on purpose: the stored text must come back as "Alpha",
    // trimmed at both ends.
    w->txtDescription.SetText("  Alpha ");
    w->cmdSave_Click();
    EXPECT_EQ(w->IntCode.Text(), "2");
    EXPECT_EQ(w->txtDescription.Text(), "");
    ASSERT_EQ(w->grid.Rows(), 1);
    EXPECT_EQ(Rows(std::string("select ") + t.key + ", " + t.textColumn + " from " + t.table),
              std::vector<std::string>{"1|Alpha"});
    // The list shows the code and the text only.
    for (int c = 2; c < w->grid.Cols(); ++c) EXPECT_FALSE(w->grid.ColumnVisible(c)) << c;
}

// Five code tables. Each one gets the numbering and listing test above.
INSTANTIATE_TEST_SUITE_P(Tables, EveryCodeTable,
                         ::testing::Values(CodeTable{"BARCODEUSER", "Userid", "users"},
                                           CodeTable{"CrUsers", "Departmentid", "DepartmentName"},
                                           CodeTable{"City", "CityID", "City"},
                                           CodeTable{"Country", "CountryID", "Country"},
                                           CodeTable{"Status", "StatusID", "Description"}));

// Before each case City holds codes 3 and 7, so a new row takes 8. An empty box, "0" or blanks all
// mean "new row" and give 8. A whole number within int range is stored as typed, up to 2147483647.
// Letters, trailing text, exponent form or a number past int range are refused with a prompt
// starting "Code: ", and the count stays at 2.
TEST_F(OptionTest, CodeBoxDecidesTheSavedCode) {
    struct Case {
        const char* typed;
        int expected;  // 0: refused, naming the box, and nothing saved
    } cases[] = {
        {"", 8},    {"0", 8},   {"  ", 8},  {"abc", 0},         {"5", 5},
        {"12", 12}, {"4 x", 0}, {"1e3", 0}, {"99999999999", 0}, {"2147483647", 2147483647}};
    for (const Case& c : cases) {
        // Each case starts from the same two rows, so a row saved by one case cannot shift the
        // next case's expected code.
        Exec("delete from City");
        Exec("insert into City values (3, 'Old'), (7, 'Other')");
        auto w = Open("City", "CityID");
        // Cleared so that Count and Last see only the prompts of this case.
        prompt.Clear();
        Save(*w, c.typed, "New");
        if (c.expected == 0) {
            ASSERT_GT(prompt.Count(), 0) << c.typed;
            // rfind with position 0 equals 0 only when the message starts with "Code: ", the box
            // the refusal names.
            EXPECT_EQ(prompt.Last().text.rfind("Code: ", 0), 0u) << prompt.Last().text;
            EXPECT_EQ(One("select count(*) from City"), "2") << c.typed;
            continue;
        }
        EXPECT_EQ(One("select CityID from City where City = 'New'"), std::to_string(c.expected))
            << c.typed;
        EXPECT_EQ(One("select count(*) from City"), "3") << c.typed;
    }
}

// Alpha (code 5) is picked and renamed to Beta, a text already stored under 3. Afterwards only
// 5|Beta and 6|Gamma remain: the row with the same text is replaced and the saved code 5 is kept.
TEST_F(OptionTest, RenamingOntoAnExistingTextMergesUnderTheSavedCode) {
    Exec("insert into City values (3, 'Beta'), (5, 'Alpha'), (6, 'Gamma')");
    auto w = Open("City", "CityID");
    ASSERT_TRUE(reftest::GoToRow(w->grid, "City", "Alpha"));
    // Choosing a cell of the current row fills both boxes from that row, here 5 and Alpha.
    w->grid.ChooseCell(w->grid.Row(), 0);  // the operator's pick
    EXPECT_EQ(w->IntCode.Text(), "5");
    EXPECT_EQ(w->txtDescription.Text(), "Alpha");
    w->txtDescription.SetText("Beta");
    w->cmdSave_Click();
    EXPECT_EQ(Rows("select CityID, City from City order by CityID"),
              (std::vector<std::string>{"5|Beta", "6|Gamma"}));
    // 7 is the highest remaining code (6) plus 1. The list shrinks to two rows once row 3 is gone.
    EXPECT_EQ(w->IntCode.Text(), "7");
    EXPECT_EQ(w->grid.Rows(), 2);
}

TEST_F(OptionTest, EnterOnTheListPicksTheRow) {
    Exec("insert into Status values (1, 'Active'), (2, 'Left')");
    auto w = Open("Status", "StatusID");
    // Row 1 is the second listed row, Left with code 2. Enter on it fills the boxes the way a pick
    // does.
    w->grid.SetCurrentCell(1, 0);
    int key = ui::kKeyEnter;
    w->grid_KeyPress(key);
    EXPECT_EQ(w->IntCode.Text(), "2");
    EXPECT_EQ(w->txtDescription.Text(), "Left");
}

// A blank description returns without saving anything and without showing any prompt.
TEST_F(OptionTest, EmptyDescriptionSavesNothing) {
    auto w = Open("City", "CityID");
    Save(*w, "4", "   ");
    EXPECT_EQ(One("select count(*) from City"), "0");
    EXPECT_EQ(prompt.Count(), 0);
}

// A delete needs a code, a text and a code that is stored. Code without text, text without code,
// or code 9 (not stored) each leave row 4 and show no prompt. Code 4 with any text deletes it even
// though the text differs, and shows one prompt.
TEST_F(OptionTest, DeleteNeedsBothBoxesAndAStoredCode) {
    struct Case {
        const char* code;
        const char* text;
        bool deletes;
    } cases[] = {
        {"4", "", false}, {"", "Alpha", false}, {"9", "Alpha", false}, {"4", "anything", true}};
    for (const Case& c : cases) {
        // Each case is reset to the single row 4|Alpha, so a delete in one case cannot hide the
        // result of the next.
        Exec("delete from City");
        Exec("insert into City values (4, 'Alpha')");
        prompt.Clear();
        auto w = Open("City", "CityID");
        w->IntCode.SetText(c.code);
        w->txtDescription.SetText(c.text);
        w->cmdDelete_Click();
        EXPECT_EQ(One("select count(*) from City"), c.deletes ? "0" : "1")
            << c.code << "/" << c.text;
        EXPECT_EQ(prompt.Count(), c.deletes ? 1 : 0);
    }
}

// After the delete the boxes still hold 4 and Alpha while the list drops to Beta alone. Pressing
// Save at once therefore writes 4|Alpha back.
TEST_F(OptionTest, RecordDeletedLeavesTheBoxesFilledSoASaveRestoresTheRow) {
    Exec("insert into City values (4, 'Alpha'), (5, 'Beta')");
    auto w = Open("City", "CityID");
    ASSERT_TRUE(reftest::GoToRow(w->grid, "CityID", "4"));
    // The pick is made on column 1: choosing any cell of a row fills the boxes.
    w->grid.ChooseCell(w->grid.Row(), 1);
    w->cmdDelete_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "Record Deleted");
    // The "Record Deleted" message carries the program title and only an OK button.
    EXPECT_EQ(prompt.Last().title, prompt.ProgramTitle());
    EXPECT_EQ(prompt.Last().buttons, ui::Buttons::Ok);
    EXPECT_EQ(w->IntCode.Text(), "4");
    EXPECT_EQ(w->txtDescription.Text(), "Alpha");
    EXPECT_EQ(w->grid.Rows(), 1);
    w->cmdSave_Click();
    EXPECT_EQ(Rows("select CityID, City from City order by CityID"),
              (std::vector<std::string>{"4|Alpha", "5|Beta"}));
}

// The window is shown and focus set so that PressKey reaches the boxes like real typing. Enter in
// the code box saves nothing; Enter in the description box saves 6|Alpha.
TEST_F(OptionTest, EnterSavesInTheDescriptionBoxOnly) {
    auto w = Open("City", "CityID");
    w->show();
    w->IntCode.SetText("6");
    w->txtDescription.SetText("Alpha");
    w->IntCode.setFocus();
    ui::PressKey(w->IntCode, ui::kKeyEnter);
    EXPECT_EQ(One("select count(*) from City"), "0");
    ui::PressKey(w->txtDescription, ui::kKeyEnter);
    EXPECT_EQ(Rows("select CityID, City from City"), std::vector<std::string>{"6|Alpha"});
}

// Typing 4 with Beta would replace row 4 by its code and row 5 by its text. Every insert into City
// is refused, so cmdSave_Click throws sql::DbError.
TEST_F(OptionTest, RefusedInsertLeavesTheOldRowsInPlace) {
    Exec("insert into City values (4, 'Alpha'), (5, 'Beta')");
    RefuseInserts("City");
    auto w = Open("City", "CityID");
    w->IntCode.SetText("4");
    w->txtDescription.SetText("Beta");
    EXPECT_THROW(w->cmdSave_Click(), sql::DbError);
    // Both old rows survive, so the rows removed before the failed insert were rolled back with
    // it.
    EXPECT_EQ(Rows("select CityID, City from City order by CityID"),
              (std::vector<std::string>{"4|Alpha", "5|Beta"}));
    // Depth 0 means the save left no transaction open on the main connection after the throw.
    EXPECT_EQ(session.MainConnection->TransactionDepth(), 0);
}

TEST_F(OptionTest, ARefusedSaveByTheButtonIsReportedAndTheWindowGoesOn) {
    Exec("insert into City values (4, 'Alpha')");
    RefuseInserts("City");
    auto w = Open("City", "CityID");
    w->IntCode.SetText("4");
    w->txtDescription.SetText("Beta");
    w->cmdSave.Press();
    // City 4 was typed, not picked: the operator is asked first (and says Yes).
    ASSERT_EQ(prompt.Count(), 2);
    // The overwrite question has No as its default button, so only an explicit Yes leads on to the
    // save.
    EXPECT_TRUE(prompt.shown[0].defaultNo);
    EXPECT_NE(prompt.shown[0].text.find("Code 4 \"Alpha\" is stored already"), std::string::npos)
        << prompt.shown[0].text;
    // The refused insert is reported in a Critical prompt instead of escaping as an exception. The
    // window stays loaded and row 4 keeps Alpha.
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Critical);
    EXPECT_NE(prompt.Last().text.find("insert refused"), std::string::npos) << prompt.Last().text;
    EXPECT_EQ(Rows("select CityID, City from City"), std::vector<std::string>{"4|Alpha"});
    EXPECT_TRUE(w->IsLoaded());
    // The boxes still hold what was typed, for another try.
    EXPECT_EQ(w->txtDescription.Text(), "Beta");
}

TEST_F(OptionTest, QuotesInATextSaveAndReloadExactly) {
    auto w = Open("City", "CityID");
    // An empty code on an empty table gives code 1, which the query on the next line relies on.
    Save(*w, "", "O'Brien's Town");
    EXPECT_EQ(One("select City from City where CityID = 1"), "O'Brien's Town");
    ASSERT_EQ(w->grid.Rows(), 1);
    w->grid.ChooseCell(0, 1);
    EXPECT_EQ(w->txtDescription.Text(), "O'Brien's Town");
    // Saving it again replaces the row rather than adding one.
    w->cmdSave_Click();
    EXPECT_EQ(Rows("select CityID, City from City"), std::vector<std::string>{"1|O'Brien's Town"});
}

// The second Open leaves Country in the session. The City window still saves into City, and
// Table() and KeyColumn() report what it was opened with.
TEST_F(OptionTest, EachWindowKeepsTheTableItWasOpenedFor) {
    auto cities = Open("City", "CityID");
    auto countries = Open("Country", "CountryID");
    EXPECT_EQ(session.OptionTable, "Country");
    Save(*cities, "", "Lahore");
    Save(*countries, "", "Pakistan");
    EXPECT_EQ(Rows("select CityID, City from City"), std::vector<std::string>{"1|Lahore"});
    EXPECT_EQ(Rows("select CountryID, Country from Country"),
              std::vector<std::string>{"1|Pakistan"});
    EXPECT_EQ(cities->Table(), "City");
    EXPECT_EQ(cities->KeyColumn(), "CityID");
}

// Both categories carry CategoryID 1, under departments 1 and 2. Saving 1/Veg must fail because
// the insert writes only code and text, and any exception is accepted. The count of 2 shows that
// the rows the save deleted first were put back.
TEST_F(OptionTest, ATableWithParentKeysCannotLoseRowsThroughThisEditor) {
    // Categories carry their department; the two-value insert cannot store
    // them, and the rows its delete took must come back.
    fixtures::Shop(*db).AddCategory(1, "Veg", 1).AddCategory(1, "Soap", 2);
    auto w = Open("Category", "CategoryID");
    w->IntCode.SetText("1");
    w->txtDescription.SetText("Veg");
    EXPECT_ANY_THROW(w->cmdSave_Click());
    EXPECT_EQ(One("select count(*) from Category"), "2");
}

// ---- frmOption2 ----

// Two office computers on one shop: a code picked here and renamed on the
// other computer is neither saved nor deleted from here.
TEST_F(OptionTest, ASaveOrDeleteAfterAnotherComputersChangeWritesNothing) {
    // The same race is run once through Save and once through Delete. Each run rebuilds
    // BARCODEUSER from the single row 4|Asif.
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "Save" : "Delete");
        Exec("delete from BARCODEUSER");
        Exec("insert into BARCODEUSER (Userid, users) values (4, 'Asif')");
        auto w = Open("BARCODEUSER", "Userid");
        ASSERT_TRUE(reftest::GoToRow(w->grid, "users", "Asif"));
        w->grid.ChooseCell(w->grid.Row(), 0);  // the operator's pick
        ASSERT_EQ(w->IntCode.Text(), "4");
        // A second connection to the same database. The window does not see the rename it makes,
        // so its boxes still hold the picked "Asif".
        auto other = fixtures::OpenAgain(*db);
        other->Execute("update BARCODEUSER set users='Asif Ali' where Userid=4");
        w->txtDescription.SetText("Asif Khan");
        prompt.Clear();
        (save ? w->cmdSave : w->cmdDelete).Press();
        // Neither the save nor the delete touches the row: it keeps the other connection's "Asif
        // Ali". A single prompt names the code and the text that was picked.
        EXPECT_EQ(Rows("select Userid, users from BARCODEUSER"),
                  std::vector<std::string>{"4|Asif Ali"});
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_NE(prompt.Last().text.find(
                      "Code 4 \"Asif\" was changed in another window or on another computer"),
                  std::string::npos)
            << prompt.Last().text;
    }
}

// A code below 0 was stored, and the code offered next followed it (-2): it
// is refused, naming the box; 0 or an empty box stays a new row.
TEST_F(OptionTest, ACodeBelowZeroIsRefused) {
    // Runs on two tables. A code of -3 is refused with a prompt that starts by quoting it, and
    // nothing is stored. Then "0" in the same window saves a new row under code 1, the highest
    // stored code (none) plus 1.
    for (const auto& [table, key] : {std::pair{"BARCODEUSER", "Userid"}, {"City", "CityID"}}) {
        SCOPED_TRACE(table);
        auto w = Open(table, key);
        prompt.Clear();
        Save(*w, "-3", "Noor");
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text.rfind("Code: \"-3\" is no code", 0), 0u) << prompt.Last().text;
        EXPECT_EQ(One(std::string("select count(*) from ") + table), "0");
        prompt.Clear();
        Save(*w, "0", "Noor");
        EXPECT_EQ(One(std::string("select count(*) from ") + table + " where " + key + "=1"), "1");
    }
}

// frmOption2 reads its parent list query from session.SqlText, its grid query from OptionGridSql
// and its table from OptionTable. OpenCurrency sets all three before constructing the window.
class Option2Test : public reftest::ShopTest {
  protected:
    // The base SetUp runs first so the database exists before the two countries, Pakistan (1) and
    // China (2), are inserted.
    void SetUp() override {
        ShopTest::SetUp();
        Exec("insert into Country (CountryID, Country) values (1, 'Pakistan'), (2, 'China')");
    }
    std::unique_ptr<frmOption2> OpenCurrency() {
        session.SqlText = "Select * from Country order by Description";
        session.OptionGridSql =
            " SELECT Currency.CurrencyID, Country.Description as CurrencyDescription, "
            "Currency.Description, "
            "Currency.Countryid  FROM    Country INNER JOIN   Currency ON Country.CountryID = "
            "Currency.Countryid ";
        session.OptionTable = "Currency";
        auto w = std::make_unique<frmOption2>(session);
        w->Load();
        return w;
    }
    // The ASSERT inside this void helper returns only from the helper when no parent row matches,
    // so the test carries on after that failure.
    void Save(frmOption2& w, const std::string& code, const std::string& country,
              const std::string& text) {
        w.IntCode.SetText(code);
        ASSERT_TRUE(w.Category.ChooseRowWhere("Description", country)) << country;
        w.Description.SetText(text);
        w.cmdSave_Click();
    }
};

// Codes are numbered over the whole table, not per parent: Rupee under Pakistan gets 1 and Yuan
// under China gets 2. The grid's Countryid column and the parent list's key column are hidden.
TEST_F(Option2Test, NumbersOverTheWholeTable) {
    auto w = OpenCurrency();
    Save(*w, "", "Pakistan", "Rupee");
    Save(*w, "", "China", "Yuan");
    EXPECT_EQ(Rows("select CurrencyID, Description, Countryid from Currency order by CurrencyID"),
              (std::vector<std::string>{"1|Rupee|1", "2|Yuan|2"}));
    EXPECT_EQ(w->grid.Rows(), 2);
    EXPECT_FALSE(w->grid.ColumnVisible(3));
    EXPECT_FALSE(w->Category.ColumnVisible(0));
}

// Saving Dollar under Pakistan with code 5 replaces only Pakistan's Dollar (code 1). China's
// Dollar (code 2) stays, because matching text is looked up within the chosen parent.
TEST_F(Option2Test, SameDescriptionReplacesWithinItsParentOnly) {
    Exec("insert into Currency values (1, 'Dollar', 1), (2, 'Dollar', 2)");
    auto w = OpenCurrency();
    Save(*w, "5", "Pakistan", "Dollar");
    EXPECT_EQ(Rows("select CurrencyID, Description, Countryid from Currency order by CurrencyID"),
              (std::vector<std::string>{"2|Dollar|2", "5|Dollar|1"}));
}

TEST_F(Option2Test, MissingParentOrDescriptionSaysSo) {
    // A parent text typed that names no listed row is no parent either.
    for (const char* typed : {"", "Pak"}) {
        prompt.Clear();
        auto w = OpenCurrency();
        w->SetCaption("::..CURRENCY INFORMATION..::");
        // The parent box is typed into only for a non-empty entry. "Pak" names no listed row, so
        // it counts as no parent, the same as an empty box.
        if (*typed) w->Category.SetText(typed);
        w->Description.SetText("Rupee");
        w->cmdSave_Click();
        ASSERT_EQ(prompt.Count(), 1) << typed;
        // Both runs get one Information prompt whose title is the window's caption. Currency stays
        // empty.
        EXPECT_EQ(prompt.Last().text, "Information Missing\nChoose the category.");
        EXPECT_EQ(prompt.Last().icon, ui::Icon::Information);
        EXPECT_EQ(prompt.Last().title, "::..CURRENCY INFORMATION..::");
    }
    EXPECT_EQ(One("select count(*) from Currency"), "0");
}

TEST_F(Option2Test, PickThenDeleteRemovesOnlyThatCode) {
    Exec("insert into Currency values (1, 'Rupee', 1), (2, 'Yuan', 2)");
    auto w = OpenCurrency();
    ASSERT_TRUE(reftest::GoToRow(w->grid, "Description", "Yuan"));
    // The double-click fills the code (2), the parent box text (China) and its CountryID value
    // (2). The delete then removes code 2 only and clears the code box.
    w->grid_DblClick();
    EXPECT_EQ(w->IntCode.Text(), "2");
    EXPECT_EQ(w->Category.Text(), "China");
    EXPECT_EQ(w->Category.Value("CountryID"), "2");
    w->cmdDelete_Click();
    EXPECT_EQ(Rows("select CurrencyID from Currency"), std::vector<std::string>{"1"});
    EXPECT_EQ(w->IntCode.Text(), "");
}

// Two office computers on one shop: a currency picked here and deleted on
// the other computer is not saved back from here.
TEST_F(Option2Test, ASaveAfterAnotherComputersDeleteWritesNothing) {
    Exec("insert into Currency values (1, 'Rupee', 1), (2, 'Yuan', 2)");
    auto w = OpenCurrency();
    ASSERT_TRUE(reftest::GoToRow(w->grid, "Description", "Yuan"));
    w->grid_DblClick();
    auto other = fixtures::OpenAgain(*db);
    // The other connection deletes currency 2 after the pick. The save then writes nothing back
    // and shows one prompt naming the currency number.
    other->Execute("delete from Currency where CurrencyID=2");
    w->Description.SetText("Renminbi");
    prompt.Clear();
    w->cmdSave.Press();
    EXPECT_EQ(Rows("select CurrencyID from Currency"), std::vector<std::string>{"1"});
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(
        prompt.Last().text.find("Currency 2 was deleted in another window or on another computer"),
        std::string::npos)
        << prompt.Last().text;
}

TEST_F(Option2Test, TypingNarrowsTheListToDescriptionsStartingWithIt) {
    Exec("insert into Currency values (1, 'Rupee', 1), (2, 'Yuan', 2), (3, 'Riyal', 2)");
    auto w = OpenCurrency();
    // Lower-case "r" matches both Riyal and Rupee and leaves out Yuan, so the list is narrowed by
    // leading text regardless of letter case.
    w->Description.SetText("r");
    EXPECT_EQ(reftest::Column(w->grid, "Description"),
              (std::vector<std::string>{"Riyal", "Rupee"}));
}

}  // namespace

namespace {

// A list row whose row another computer deleted after the list was read:
// a click on it says so, as a changed row is said, and the list is read
// again; the boxes keep what they held.
TEST_F(OptionTest, ARowDeletedElsewhereIsSaidWhenClickedAndNotLoaded) {
    Exec("delete from BARCODEUSER");
    // The N prefix makes the second name a national-character literal, so its non-Latin text is
    // stored as Unicode.
    Exec(
        "insert into BARCODEUSER (Userid, users) values (4, 'Asif'), (5, "
        "N'\u0628\u0644\u0627\u0644')");
    auto w = Open("BARCODEUSER", "Userid");
    // 6 is the highest stored code (5) plus 1. The typed "Noor" must survive the reread that the
    // click below triggers.
    ASSERT_EQ(w->IntCode.Text(), "6");
    w->txtDescription.SetText("Noor");
    auto other = fixtures::OpenAgain(*db);
    other->Execute("delete from BARCODEUSER where Userid=5");
    ASSERT_TRUE(reftest::GoToRow(w->grid, "users", "\u0628\u0644\u0627\u0644"));
    prompt.Clear();
    // The list still shows code 5. Clicking it finds the row gone, shows one prompt, rereads the
    // list down to row 4 and leaves both boxes untouched.
    w->grid.ChooseCell(w->grid.Row(), 0);  // the operator's click
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Code 5 \"\u0628\u0644\u0627\u0644\" was deleted in another window or on another "
              "computer after this window's list was read: the list is read again.");
    EXPECT_EQ(w->IntCode.Text(), "6");
    EXPECT_EQ(w->txtDescription.Text(), "Noor");
    EXPECT_EQ(w->grid.Rows(), 1);
}

}  // namespace
