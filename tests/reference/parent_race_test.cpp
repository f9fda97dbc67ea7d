// Two office computers on one shop: a row saved here under a parent chosen
// from a list (a section under its category, a category under its
// department, a currency under its country) while the other computer
// deletes that parent, or deletes it and gives its number to a new one, is
// refused, naming the parent; nothing is written and the typing stays. A
// parent still stored as chosen takes the row as before.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/BeforeBegin.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "reference/frmCategory.h"
#include "reference/frmOption2.h"
#include "reference/frmSections.h"

namespace {

// The fixture stores Grocery and a second department (2). Categories Rice (1) and Race Cat (3) go
// under department 1 and Veg (1) under department 2. Sections Basmati and Sella go under category
// 1, and currency Rupee under country 1. The races delete or replace Race Cat, department 2 or
// China.
class ParentRaceTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        fixtures::Shop shop(*db);
        shop.AddNamedDepartments({"Grocery", "\u0633\u0628\u0632\u06cc"});
        shop.AddCategory(1, "Rice", 1).AddCategory(3, "Race Cat", 1).AddCategory(1, "Veg", 2);
        shop.AddSection(1, 1, 1, "Basmati").AddSection(1, 1, 2, "Sella");
        Exec("insert into Country (CountryID, Country) values (1, 'Pakistan'), (2, 'China')");
        Exec("insert into Currency values (1, 'Rupee', 1)");
    }
};

// Holds at most one open editor. Boxes and PressSave act on whichever pointer is set, so every run
// resets all three before typing.
class ParentRaceCase : public ParentRaceTest {
  public:
    // The open editor and its boxes, by kind.
    std::unique_ptr<reference::frmSections> sections;
    std::unique_ptr<reference::frmCategory> categories;
    std::unique_ptr<reference::frmOption2> currencies;

    // Joins the open editor's box texts with "|". The text is taken before Save and compared after
    // it, to show a refused save keeps the typing.
    std::string Boxes() {
        if (sections)
            return sections->DepartmentId.Text() + "|" + sections->CategoryID.Text() + "|" +
                   sections->SectionID.Text() + "|" + sections->SectionName.Text();
        if (categories)
            return categories->DepartmentId.Text() + "|" + categories->CategoryId.Text() + "|" +
                   categories->Description.Text();
        return currencies->Category.Text() + "|" + currencies->IntCode.Text() + "|" +
               currencies->Description.Text();
    }
    // The button presses report a refusal in a prompt rather than throwing, so the test reads the
    // refusal from prompt.
    void PressSave() {
        if (sections) sections->btnSave.Press();
        if (categories) categories->btnSave.Press();
        if (currencies) currencies->cmdSave.Press();
    }
    // With pickFirst the stored section Sella (code 2) is picked first, so the save moves an
    // existing section instead of adding one. Both paths then choose the department and category
    // by name and type "Race Sec".
    void TypeSection(const std::string& department, const std::string& category, bool pickFirst) {
        sections = std::make_unique<reference::frmSections>(session);
        sections->Load();
        if (pickFirst) {
            // A stored section picked from the list, then moved to the
            // chosen category.
            ASSERT_TRUE(reftest::GoToRow(sections->SectionGrid, "SectionName", "Sella"));
            sections->SectionGrid_DblClick();
            ASSERT_EQ(sections->SectionID.Text(), "2");
        }
        ASSERT_TRUE(sections->DepartmentId.ChooseRowWhere("DepartmentName", department));
        ASSERT_TRUE(sections->CategoryID.ChooseRowWhere("CategoryName", category));
        sections->SectionName.SetText("Race Sec");
    }
    void TypeCategory(const std::string& department) {
        categories = std::make_unique<reference::frmCategory>(session);
        categories->Load();
        ASSERT_TRUE(categories->DepartmentId.ChooseRowWhere("DepartmentName", department));
        categories->Description.SetText("Race Cat 2");
    }
    // Sets the same session queries as Option2Test before creating frmOption2, then chooses a
    // country and types Yuan.
    void TypeCurrency(const std::string& country) {
        session.SqlText = "Select * from Country order by Description";
        session.OptionGridSql =
            " SELECT Currency.CurrencyID, Country.Description as CurrencyDescription, "
            "Currency.Description, Currency.Countryid  FROM    Country INNER JOIN   Currency ON "
            "Country.CountryID = Currency.Countryid ";
        session.OptionTable = "Currency";
        currencies = std::make_unique<reference::frmOption2>(session);
        currencies->Load();
        ASSERT_TRUE(currencies->Category.ChooseRowWhere("Description", country));
        currencies->Description.SetText("Yuan");
    }
};

TEST_F(ParentRaceCase, ARowSavedUnderAParentDeletedElsewhereIsRefusedAndTheTypingStays) {
    // Fields of one case: a trace name, a lambda that fills the editor, the SQL the other
    // connection runs, a query that snapshots the saved table, and the exact refusal expected.
    struct Case {
        const char* name;
        std::function<void(ParentRaceCase&)> type;
        const char* deleteThere;
        const char* rows;
        const char* refusal;
    };
    const Case cases[] = {
        {"a new section, its category deleted",
         [](ParentRaceCase& t) { t.TypeSection("Grocery", "Race Cat", false); },
         "delete from Category where DepartmentID=1 and CategoryID=3",
         "select DepartmentID, CategoryID, SectionID, SectionName from Sections order by 1, 2, 3",
         "Category 3 \"Race Cat\" was deleted in another window or on another computer after it "
         "was chosen here: nothing was saved under it. Choose another category."},
        {"a picked section moved, its new category deleted",
         [](ParentRaceCase& t) { t.TypeSection("Grocery", "Race Cat", true); },
         "delete from Category where DepartmentID=1 and CategoryID=3",
         "select DepartmentID, CategoryID, SectionID, SectionName from Sections order by 1, 2, 3",
         "Category 3 \"Race Cat\" was deleted in another window or on another computer after it "
         "was chosen here: nothing was saved under it. Choose another category."},
        {"a new section, its department deleted",
         [](ParentRaceCase& t) { t.TypeSection("\u0633\u0628\u0632\u06cc", "Veg", false); },
         "delete from Department where DepartmentID=2",
         "select DepartmentID, CategoryID, SectionID, SectionName from Sections order by 1, 2, 3",
         "Department 2 \"\u0633\u0628\u0632\u06cc\" was deleted in another window or on another "
         "computer after it was chosen here: nothing was saved under it. Choose another "
         "department."},
        {"a new category, its department deleted",
         [](ParentRaceCase& t) { t.TypeCategory("\u0633\u0628\u0632\u06cc"); },
         "delete from Department where DepartmentID=2",
         "select DepartmentID, CategoryID, CategoryName from Category order by 1, 2",
         "Department 2 \"\u0633\u0628\u0632\u06cc\" was deleted in another window or on another "
         "computer after it was chosen here: nothing was saved under it. Choose another "
         "department."},
        {"a new currency, its country deleted", [](ParentRaceCase& t) { t.TypeCurrency("China"); },
         "delete from Country where CountryID=2",
         "select CurrencyID, Description, Countryid from Currency order by 1",
         "Country 2 \"China\" was deleted in another window or on another computer after it was "
         "chosen here: nothing was saved under it. Choose another country."},
    };
    // The other computer deletes before Save is pressed, or just as the
    // save's transaction begins.
    for (const bool atBegin : {false, true}) {
        // Five cases times two timings give ten runs, each from a fresh database.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (atBegin ? ", as the save begins" : ", before"));
            // SetUp is run again by hand so each run starts from the fixture rows, not from the
            // previous run's deletions.
            SetUp();
            sections.reset();
            categories.reset();
            currencies.reset();
            // The gate runs a queued callback just before the session's next transaction begins.
            // Ran reports how many such callbacks ran.
            fixtures::BeforeBegin& gate = fixtures::GateBeforeBegin(session);
            c.type(*this);
            // An ASSERT failing inside the typing lambda leaves only the lambda, so this check
            // stops the test before a half-filled editor is saved.
            if (HasFatalFailure()) return;
            const std::string typed = Boxes();
            // The snapshot taken before the race is compared after Save: an equal result means
            // nothing was written.
            const std::vector<std::string> before = Rows(c.rows);
            std::shared_ptr<sql::Connection> other = fixtures::OpenAgain(*db);
            if (atBegin)
                gate.AtNextBegin(
                    [other, sql = std::string(c.deleteThere)] { other->Execute(sql); });
            else
                other->Execute(c.deleteThere);
            prompt.Clear();
            PressSave();
            // 1 only in the at-begin timing. This proves the deletion happened inside the save,
            // after the window's earlier checks.
            EXPECT_EQ(gate.Ran(), atBegin ? 1 : 0);
            EXPECT_EQ(Rows(c.rows), before);
            EXPECT_EQ(prompt.Count(), 1);
            // Last is read only when a prompt was shown, so a missing refusal fails on the count
            // instead of reading an empty record.
            if (prompt.Count() > 0) {
                EXPECT_EQ(prompt.Last().text, c.refusal);
            }
            EXPECT_EQ(Boxes(), typed);
        }
    }
}

// The parent deleted and its number given to a new parent (the next new
// one takes the highest number + 1, the number just freed): the row is
// refused as under a gone parent, naming the parent the box shows. The
// other computer does it before Save is pressed, or just as the save's
// transaction begins (after every check the window could make before it).
TEST_F(ParentRaceCase, ARowSavedUnderAParentWhoseNumberANewParentTookIsRefused) {
    // Here the other connection deletes the parent and stores a new one under the same number. A
    // check by number alone would pass, so the refusal must name both the chosen text and the text
    // the number now carries.
    struct Case {
        const char* name;
        std::function<void(ParentRaceCase&)> type;
        const char* reuseThere;
        const char* rows;
        const char* refusal;
    };
    const Case cases[] = {
        {"a new section, its category replaced",
         [](ParentRaceCase& t) { t.TypeSection("Grocery", "Race Cat", false); },
         "delete from Category where DepartmentID=1 and CategoryID=3; insert into Category "
         "(CategoryID, CategoryName, DepartmentID) values (3, 'Other Cat', 1)",
         "select DepartmentID, CategoryID, SectionID, SectionName from Sections order by 1, 2, 3",
         "Category 3 \"Race Cat\" was deleted or changed in another window or on another "
         "computer after it was chosen here (its number now names \"Other Cat\"): nothing was "
         "saved under it. Choose another category."},
        {"a picked section moved, its new category replaced",
         [](ParentRaceCase& t) { t.TypeSection("Grocery", "Race Cat", true); },
         "delete from Category where DepartmentID=1 and CategoryID=3; insert into Category "
         "(CategoryID, CategoryName, DepartmentID) values (3, 'NX', 1)",
         "select DepartmentID, CategoryID, SectionID, SectionName from Sections order by 1, 2, 3",
         "Category 3 \"Race Cat\" was deleted or changed in another window or on another "
         "computer after it was chosen here (its number now names \"NX\"): nothing was saved "
         "under it. Choose another category."},
        {"a new section, its department replaced",
         [](ParentRaceCase& t) { t.TypeSection("\u0633\u0628\u0632\u06cc", "Veg", false); },
         "delete from Department where DepartmentID=2; insert into Department (DepartmentID, "
         "DepartmentName) values (2, 'Reuse Dept')",
         "select DepartmentID, CategoryID, SectionID, SectionName from Sections order by 1, 2, 3",
         "Department 2 \"\u0633\u0628\u0632\u06cc\" was deleted or changed in another window or "
         "on another computer after it was chosen here (its number now names \"Reuse Dept\"): "
         "nothing was saved under it. Choose another department."},
        {"a new category, its department replaced",
         [](ParentRaceCase& t) { t.TypeCategory("\u0633\u0628\u0632\u06cc"); },
         "delete from Department where DepartmentID=2; insert into Department (DepartmentID, "
         "DepartmentName) values (2, 'Reuse Dept')",
         "select DepartmentID, CategoryID, CategoryName from Category order by 1, 2",
         "Department 2 \"\u0633\u0628\u0632\u06cc\" was deleted or changed in another window or "
         "on another computer after it was chosen here (its number now names \"Reuse Dept\"): "
         "nothing was saved under it. Choose another department."},
        {"a new currency, its country replaced", [](ParentRaceCase& t) { t.TypeCurrency("China"); },
         "delete from Country where CountryID=2; insert into Country (CountryID, Country) values "
         "(2, 'Reuse B')",
         "select CurrencyID, Description, Countryid from Currency order by 1",
         "Country 2 \"China\" was deleted or changed in another window or on another computer "
         "after it was chosen here (its number now names \"Reuse B\"): nothing was saved under "
         "it. Choose another country."},
    };
    // The same ten runs as the deletion test: five cases, each before Save and as the save's
    // transaction begins.
    for (const bool atBegin : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (atBegin ? ", as the save begins" : ", before"));
            SetUp();
            sections.reset();
            categories.reset();
            currencies.reset();
            fixtures::BeforeBegin& gate = fixtures::GateBeforeBegin(session);
            c.type(*this);
            if (HasFatalFailure()) return;
            const std::string typed = Boxes();
            const std::vector<std::string> before = Rows(c.rows);
            std::shared_ptr<sql::Connection> other = fixtures::OpenAgain(*db);
            if (atBegin)
                gate.AtNextBegin([other, sql = std::string(c.reuseThere)] { other->Execute(sql); });
            else
                other->Execute(c.reuseThere);
            prompt.Clear();
            PressSave();
            EXPECT_EQ(gate.Ran(), atBegin ? 1 : 0);
            EXPECT_EQ(Rows(c.rows), before);
            EXPECT_EQ(prompt.Count(), 1);
            if (prompt.Count() > 0) {
                EXPECT_EQ(prompt.Last().text, c.refusal);
            }
            EXPECT_EQ(Boxes(), typed);
        }
    }
}

// The same saves with the parent still there go through: the check refuses
// only a parent that is gone.
TEST_F(ParentRaceCase, ARowSavedUnderAParentStillStoredIsSaved) {
    // The other connection deletes Veg, a category of department 2 and not the chosen parent. The
    // section is still saved under department 1, category 3, as section 1.
    TypeSection("Grocery", "Race Cat", false);
    auto other = fixtures::OpenAgain(*db);
    other->Execute("delete from Category where DepartmentID=2 and CategoryID=1");
    PressSave();
    EXPECT_EQ(One("select SectionName from Sections where DepartmentID=1 and CategoryID=3 and "
                  "SectionID=1"),
              "Race Sec");
    // The section editor is dropped so that PressSave acts on the currency editor opened next.
    sections.reset();
    TypeCurrency("China");
    PressSave();
    // China is still stored, so Yuan is saved under country 2.
    EXPECT_EQ(One("select Description from Currency where Countryid=2"), "Yuan");
}

}  // namespace
