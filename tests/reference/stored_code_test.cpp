// The reference editors and the rows others keep under a row's code: a code
// typed over the boxes that names a stored row is asked about, and No keeps
// every box as typed (the next Save asks again, never storing a new row);
// a delete of a row that other rows are kept under is refused, naming them,
// since the next row saved under the freed code would take them over.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/Window.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "reference/FrmDepartment.h"
#include "reference/frmBranch.h"
#include "reference/frmCategory.h"
#include "reference/frmOption.h"
#include "reference/frmOption2.h"
#include "reference/frmSections.h"
#include "reference/frmSupplier.h"

using reftest::GoToRow;

namespace stored_code {

// Each test starts from a shop with two named departments, the categories Rice and Tea under
// department 1, and the sections Basmati and Brown under Rice, so there are rows kept under a
// stored code from the start.
class StoredCodeTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, so the shop database is there before these rows are added
        // through db.
        ShopTest::SetUp();
        fixtures::Shop(*db).AddNamedDepartments({"Grocery", "Fresh"});
        fixtures::Shop(*db).AddCategory(1, "Rice", 1).AddCategory(2, "Tea", 1);
        fixtures::Shop(*db).AddSection(1, 1, 1, "Basmati").AddSection(1, 1, 2, "Brown");
    }

    // Every text box of a window (the lists' text parts too), by name.
    static std::string Boxes(const QWidget& w) {
        // Each box adds "name=text|" in findChildren order, so two results compare equal only when
        // every box has the same name and the same text.
        std::string out;
        for (const QLineEdit* e : w.findChildren<QLineEdit*>()) {
            const QWidget* named = e;
            while (named && named->objectName().isEmpty()) named = named->parentWidget();
            // Qt gives its internal child widgets names that begin with "qt_"; one more step up
            // reports the box under the list's own name rather than the internal one.
            if (named && named->objectName().startsWith("qt_")) named = named->parentWidget();
            // "?" marks a box with no named ancestor at all, so it still takes part in the
            // comparison.
            out += (named ? named->objectName().toStdString() : "?") + "=" +
                   e->text().toStdString() + "|";
        }
        return out;
    }
};

// One editor: its window with a stored row's code typed over a new row's
// boxes, the press of its Save, and what its table holds.
struct Editor {
    // Used with SCOPED_TRACE, so a failure says which editor it came from.
    const char* name;
    // Builds and loads the editor, then fills a new row whose code is one already stored. The
    // result is a plain ui::Window, so every entry has one type.
    std::function<std::unique_ptr<ui::Window>(core::Session&)> typed;
    // Casts back to the concrete editor, since the save handler is btnSave_Click in some editors
    // and cmdSave_Click in the option editors.
    std::function<void(ui::Window&)> save;
    // The query is ordered so that two snapshots of an unchanged table compare equal.
    const char* rows;  // the table's rows as a query
};

TEST_F(StoredCodeTest, NoToReplacingAStoredRowKeepsEveryBoxAsTyped) {
    // These inserts put code 1 into each table an editor below saves to. The company and the
    // countries are also the rows its lists choose from.
    Exec("insert into Company (CompanyID, CompanyName) values (1, 'Noor Stores')");
    Exec("insert into Branch (BranchID, BranchName, CompanyID) values (1, 'Main Road', 1)");
    Exec("insert into Supplier (SupplierID, SupplierName) values (1, 'Noor Flour Mills')");
    Exec("insert into BARCODEUSER (Userid, users) values (1, 'Amal'), (2, 'Sami')");
    Exec("insert into Country (CountryID, Country) values (1, 'Pakistan'), (2, 'China')");
    Exec("insert into Currency (CurrencyID, Description, Countryid) values (1, 'Rupee', 1)");
    // In every entry code 1 is typed over the boxes, and code 1 is already stored in that editor's
    // table.
    const std::vector<Editor> editors = {
        {"department",
         [](core::Session& s) {
             auto w = std::make_unique<reference::FrmDepartment>(s);
             w->Load();
             // Code 1 names one of the departments the fixture stored. The other boxes differ from
             // it, so a replace would show in the table.
             w->DepartmentId.SetText("1");
             w->Description.SetText("Bakery");
             w->DDiscount.SetText("5");
             w->types.SetText("3");
             return std::unique_ptr<ui::Window>(std::move(w));
         },
         [](ui::Window& w) { dynamic_cast<reference::FrmDepartment&>(w).btnSave_Click(); },
         "select DepartmentID, DepartmentName from Department order by DepartmentID"},
        {"category",
         [](core::Session& s) {
             auto w = std::make_unique<reference::frmCategory>(s);
             w->Load();
             // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in
             // functions returning void, and this lambda returns the window.
             EXPECT_TRUE(w->DepartmentId.ChooseRowWhere("DepartmentName", "Grocery"));
             w->CategoryId.SetText("1");
             w->Description.SetText("Oil");
             return std::unique_ptr<ui::Window>(std::move(w));
         },
         [](ui::Window& w) { dynamic_cast<reference::frmCategory&>(w).btnSave_Click(); },
         "select DepartmentID, CategoryID, CategoryName from Category order by 1, 2"},
        {"section",
         [](core::Session& s) {
             auto w = std::make_unique<reference::frmSections>(s);
             w->Load();
             EXPECT_TRUE(w->DepartmentId.ChooseRowWhere("DepartmentName", "Grocery"));
             EXPECT_TRUE(w->CategoryID.ChooseRowWhere("CategoryName", "Rice"));
             w->SectionID.SetText("1");
             w->SectionName.SetText("Sella");
             return std::unique_ptr<ui::Window>(std::move(w));
         },
         [](ui::Window& w) { dynamic_cast<reference::frmSections&>(w).btnSave_Click(); },
         "select DepartmentID, CategoryID, SectionID, SectionName from Sections order by 1, 2, 3"},
        {"branch",
         [](core::Session& s) {
             auto w = std::make_unique<reference::frmBranch>(s);
             w->Load();
             w->BranchId.SetText("1");
             w->BranchName.SetText("Canal View");
             EXPECT_TRUE(w->CompanyId.ChooseRowWhere("CompanyName", "Noor Stores"));
             w->PHONE.SetText("042 555 0101");
             return std::unique_ptr<ui::Window>(std::move(w));
         },
         [](ui::Window& w) { dynamic_cast<reference::frmBranch&>(w).btnSave_Click(); },
         "select BranchID, BranchName from Branch order by 1"},
        {"supplier",
         [](core::Session& s) {
             auto w = std::make_unique<reference::frmSupplier>(s);
             w->Load();
             w->SupplierId.SetText("1");
             w->SupplierName.SetText("Amal Bakers");
             w->Address.SetText("12 Mall Road");
             return std::unique_ptr<ui::Window>(std::move(w));
         },
         [](ui::Window& w) { dynamic_cast<reference::frmSupplier&>(w).btnSave_Click(); },
         "select SupplierID, SupplierName from Supplier order by 1"},
        {"code table",
         [](core::Session& s) {
             // frmOption edits whichever table and key column the session names. Both are set
             // before the window is made: here it is the user table, where Userid 1 is stored.
             s.OptionTable = "BARCODEUSER";
             s.OptionKeyColumn = "Userid";
             auto w = std::make_unique<reference::frmOption>(s);
             w->Load();
             w->IntCode.SetText("1");
             w->txtDescription.SetText("Noor");
             return std::unique_ptr<ui::Window>(std::move(w));
         },
         [](ui::Window& w) { dynamic_cast<reference::frmOption&>(w).cmdSave_Click(); },
         "select Userid, users from BARCODEUSER order by 1"},
        {"currency",
         [](core::Session& s) {
             // frmOption2 takes its country list query, its grid query and its table from the
             // session, so all three are set before the window is built.
             s.SqlText = "Select * from Country order by Description";
             s.OptionGridSql =
                 " SELECT Currency.CurrencyID, Country.Description as CurrencyDescription, "
                 "Currency.Description, Currency.Countryid  FROM    Country INNER JOIN   "
                 "Currency ON Country.CountryID = Currency.Countryid ";
             s.OptionTable = "Currency";
             auto w = std::make_unique<reference::frmOption2>(s);
             w->Load();
             w->IntCode.SetText("1");
             // Country 2 is chosen against the stored (1, Rupee, 1), so a replace would change
             // both the country and the description.
             EXPECT_TRUE(w->Category.ChooseRowWhere("Description", "China"));
             w->Description.SetText("Yuan");
             return std::unique_ptr<ui::Window>(std::move(w));
         },
         [](ui::Window& w) { dynamic_cast<reference::frmOption2&>(w).cmdSave_Click(); },
         "select CurrencyID, Description, Countryid from Currency order by 1"},
    };
    for (const Editor& e : editors) {
        SCOPED_TRACE(e.name);
        // Taken before the window exists, so it shows the table exactly as stored.
        const std::vector<std::string> stored = Rows(e.rows);
        auto w = e.typed(session);
        // Taken after the boxes are filled and before any Save. Both rounds below are compared
        // with it.
        const std::string typed = Boxes(*w);
        // Asked twice, No each time: nothing stored, nothing emptied.
        for (int round = 0; round < 2; ++round) {
            // Cleared so that Count covers only this press. A single No is queued for the single
            // question expected.
            prompt.Clear();
            prompt.answers = {ui::Answer::No};
            e.save(*w);
            // ASSERT, so that Last() is never read when no question was shown. The round number is
            // streamed to tell the two rounds apart.
            ASSERT_EQ(prompt.Count(), 1) << round;
            EXPECT_NE(prompt.Last().text.find("is stored already"), std::string::npos)
                << prompt.Last().text;
            EXPECT_EQ(Boxes(*w), typed) << round;
            EXPECT_EQ(Rows(e.rows), stored) << round;
        }
    }
}

// A category with sections and no items: refused, naming the sections; the
// next category of the department never takes them over.
TEST_F(StoredCodeTest, ACategoryWithSectionsIsNotDeletedAndNamesThem) {
    auto w = std::make_unique<reference::frmCategory>(session);
    w->Load();
    // The double-click loads the picked row into the boxes, and Delete acts on that loaded row.
    ASSERT_TRUE(GoToRow(w->GrdCategory, "CategoryName", "Rice"));
    w->GrdCategory_DblClick();
    prompt.Clear();
    std::string refused;
    // The refusal comes as a std::runtime_error. refused stays empty if the delete goes ahead
    // without throwing.
    try {
        w->btnDelete_Click();
    } catch (const std::runtime_error& e) {
        refused = e.what();
    }
    // The message counts both sections and lists their names inside the one text, so the exact
    // string is compared.
    EXPECT_EQ(refused,
              "Category 1 \"Rice\" has 2 sections (\"Basmati\", \"Brown\"): nothing was "
              "deleted, since the next one saved under its number would take them over. "
              "Delete its sections first: in the Item Manager, F2 in the Section box opens the "
              "section window.");
    // After the refusal, category 1 of department 1 is still stored under its name.
    EXPECT_EQ(One("select CategoryName from Category where DepartmentID=1 and CategoryID=1"),
              "Rice");
    // Without its sections it goes, and a new category starts with none.
    Exec("delete from Sections where CategoryID=1");
    // New resets the window before the row is picked again, so the delete works on a freshly
    // loaded row.
    w->btnNew_Click();
    ASSERT_TRUE(GoToRow(w->GrdCategory, "CategoryName", "Rice"));
    w->GrdCategory_DblClick();
    w->btnDelete_Click();
    // With no sections left, the delete does not throw. An exception here would fail the test
    // instead of reaching this check.
    EXPECT_EQ(One("select count(*) from Category where DepartmentID=1 and CategoryID=1"), "0");
}

// The other rows kept under a code: a country's currencies, a branch's
// departments. The delete is refused while there are any, naming them.
TEST_F(StoredCodeTest, ACountryWithCurrenciesAndABranchWithDepartmentsStay) {
    // Pakistan has one currency and China has none, so the loop sees one refusal and one delete.
    Exec("insert into Country (CountryID, Country) values (1, 'Pakistan'), (2, 'China')");
    Exec("insert into Currency (CurrencyID, Description, Countryid) values (1, 'Rupee', 1)");
    // frmOption is pointed at the Country table through the session before it is built.
    session.OptionTable = "Country";
    session.OptionKeyColumn = "CountryID";
    auto countries = std::make_unique<reference::frmOption>(session);
    countries->Load();
    // Pakistan comes first; its refusal and its rename leave China's delete unaffected.
    for (const char* country : {"Pakistan", "China"}) {
        SCOPED_TRACE(country);
        ASSERT_TRUE(GoToRow(countries->grid, "Country", country));
        // Choosing a cell loads the row the grid is on into the boxes.
        countries->grid_CellChosen(0, 0);
        prompt.Clear();
        std::string refused;
        try {
            countries->cmdDelete_Click();
        } catch (const std::runtime_error& e) {
            refused = e.what();
        }
        // Only Pakistan has a currency, so only its delete is refused.
        if (std::string(country) == "Pakistan") {
            EXPECT_EQ(refused,
                      "Country 1 \"Pakistan\" has 1 currency (\"Rupee\"): nothing was deleted, "
                      "since the next one saved under its number would take it over. A country "
                      "with currencies is kept; to correct it, type its new name here and press "
                      "Save.");
            EXPECT_EQ(One("select count(*) from Country where CountryID=1"), "1");
            // The step the refusal names: the new name typed here and saved.
            countries->txtDescription.SetText("Pakistan (PK)");
            prompt.Clear();
            // Pressed through the button, as the operator would. The save replaces row 1 in place.
            countries->cmdSave.Press();
            EXPECT_EQ(One("select Country from Country where CountryID=1"), "Pakistan (PK)");
            // The currency still points at country 1, so the rename kept the code its currency is
            // stored under.
            EXPECT_EQ(One("select Countryid from Currency where Description='Rupee'"), "1");
        } else {
            // With no currencies there is no refusal, and the row is gone.
            EXPECT_EQ(refused, "");
            EXPECT_EQ(One("select count(*) from Country where CountryID=2"), "0");
        }
    }

    // Two branches, and every department is moved under branch 1. Main Road holds both departments
    // and Canal View holds none.
    Exec("insert into Company (CompanyID, CompanyName) values (1, 'Noor Stores')");
    Exec(
        "insert into Branch (BranchID, BranchName, CompanyID) values (1, 'Main Road', 1), (2, "
        "'Canal View', 1)");
    Exec("update Department set BranchID=1");
    auto branches = std::make_unique<reference::frmBranch>(session);
    branches->Load();
    ASSERT_TRUE(GoToRow(branches->GridBranch, "BranchName", "Main Road"));
    branches->GridBranch_DblClick();
    std::string refused;
    try {
        branches->btnDelete_Click();
    } catch (const std::runtime_error& e) {
        refused = e.what();
    }
    // The department names are listed alphabetically, Fresh before Grocery, as this exact text
    // requires.
    EXPECT_EQ(refused,
              "Branch 1 \"Main Road\" has 2 departments (\"Fresh\", \"Grocery\"): nothing was "
              "deleted, since the next one saved under its number would take them over. A "
              "branch with departments is kept (every department is saved under branch 1); to "
              "correct it, change its boxes here and press Save.");
    // Both branches remain, so nothing was deleted.
    EXPECT_EQ(One("select count(*) from Branch"), "2");
    // The step the refusal names: the branch corrected here and saved.
    branches->BranchName.SetText("Main Road Lahore");
    prompt.Clear();
    branches->btnSave.Press();
    EXPECT_EQ(One("select BranchName from Branch where BranchID=1"), "Main Road Lahore");
    // After the rename both departments are still under branch 1, since the save kept its code.
    EXPECT_EQ(One("select count(*) from Department where BranchID=1"), "2");
}

}  // namespace stored_code
