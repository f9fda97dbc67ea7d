// Two office computers on one shop: a row picked here, deleted on the other
// computer, and picked again from this window's list (which still shows it)
// is said to be gone; the boxes go on showing it, and a Save that follows,
// with the typing changed or not, never writes it back under its number:
// it is refused, nothing is written, and the clerk is told to press New.
// One table over the reference editors that say it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/Controls.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "reference/FrmDepartment.h"
#include "reference/frmCategory.h"
#include "reference/frmOption.h"
#include "reference/frmOption2.h"
#include "reference/frmSections.h"
#include "reference/frmSupplier.h"

namespace {

// Each editor's table gets a row named "Del" that the other connection deletes. They are category
// 7, section 2, department 2, city 5, currency 3 and supplier 9.
class RowGoneTest : public reftest::ShopTest {
  public:
    using reftest::ShopTest::session;
    void SetUp() override {
        ShopTest::SetUp();
        fixtures::Shop shop(*db);
        shop.AddNamedDepartments({"Grocery", "\u0633\u0628\u0632\u06cc"});
        shop.AddCategory(1, "Rice", 1).AddCategory(7, "Del Cat2", 1);
        shop.AddSection(1, 1, 1, "Basmati").AddSection(1, 7, 2, "Del Sec");
        shop.AddSupplier(4, "Acme").AddSupplier(9, "Del Supplier");
        Exec("insert into Country (CountryID, Country) values (1, 'Pakistan'), (2, 'China')");
        Exec("insert into Currency values (1, 'Rupee', 1), (3, 'Del Yuan', 2)");
        Exec("insert into City (CityID, City) values (1, 'Lahore'), (5, 'Del City')");
    }

    // One editor as the suite drives it.
    struct Editor {
        // Owns the editor. The pick and save lambdas hold raw pointers into it, so they are usable
        // only until window is reset.
        std::unique_ptr<QWidget> window;
        std::function<bool()> pick;  // the clerk's pick of the row; false: not in the list
        ui::TextBox* name = nullptr;
        std::function<void()> save;
    };
};

// One editor kind. The refusal of a save begins with the same text that the gone prompt begins
// with.
struct Kind {
    const char* name;
    std::function<RowGoneTest::Editor(RowGoneTest&)> open;
    const char* deleteThere;
    const char* gone;     // what a pick says
    const char* refusal;  // what a save says
    const char* row;      // counts the row
};

template <class W, class Grid>
std::function<bool()> Pick(W* w, Grid& grid, const char* column, const char* text,
                           std::function<void()> handler) {
    // The grid is captured by reference, so the closure is valid only while the editor that owns
    // the grid lives. It returns false when the text is not listed, without calling the handler.
    return [w, &grid, column, text, handler] {
        (void)w;
        if (!reftest::GoToRow(grid, column, text)) return false;
        handler();
        return true;
    };
}

TEST_F(RowGoneTest, ARowSaidToBeGoneIsNeverSavedBackUnderItsNumber) {
    // The shared tail of every refusal. Each kind's refusal is its name prefix followed by this
    // text.
    const std::string deletedNext =
        " was deleted in another window or on another computer after this window opened it: "
        "nothing was written. Press New to enter it again.";
    const Kind kinds[] = {
        {"category",
         [](RowGoneTest& t) {
             auto w = std::make_unique<reference::frmCategory>(t.session);
             w->Load();
             RowGoneTest::Editor e;
             auto* p = w.get();
             e.pick = Pick(p, p->GrdCategory, "CategoryName", "Del Cat2",
                           [p] { p->GrdCategory_DblClick(); });
             e.name = &p->Description;
             e.save = [p] { p->btnSave.Press(); };
             e.window = std::move(w);
             return e;
         },
         "delete from Category where DepartmentID=1 and CategoryID=7", "Category 7", "Category 7",
         "select count(*) from Category where CategoryID=7"},
        {"section",
         [](RowGoneTest& t) {
             auto w = std::make_unique<reference::frmSections>(t.session);
             w->Load();
             RowGoneTest::Editor e;
             auto* p = w.get();
             e.pick = Pick(p, p->SectionGrid, "SectionName", "Del Sec",
                           [p] { p->SectionGrid_DblClick(); });
             e.name = &p->SectionName;
             e.save = [p] { p->btnSave.Press(); };
             e.window = std::move(w);
             return e;
         },
         "delete from Sections where SectionID=2", "Section 2", "Section 2",
         "select count(*) from Sections where SectionID=2"},
        {"department",
         [](RowGoneTest& t) {
             auto w = std::make_unique<reference::FrmDepartment>(t.session);
             w->Load();
             RowGoneTest::Editor e;
             auto* p = w.get();
             e.pick = Pick(p, p->GrdDepartment, "DepartmentName", "\u0633\u0628\u0632\u06cc",
                           [p] { p->GrdDepartment_DblClick(); });
             e.name = &p->Description;
             e.save = [p] { p->btnSave.Press(); };
             e.window = std::move(w);
             return e;
         },
         "delete from Department where DepartmentID=2", "Department 2", "Department 2",
         "select count(*) from Department where DepartmentID=2"},
        {"code table",
         [](RowGoneTest& t) {
             t.session.OptionTable = "City";
             t.session.OptionKeyColumn = "CityID";
             auto w = std::make_unique<reference::frmOption>(t.session);
             w->Load();
             RowGoneTest::Editor e;
             auto* p = w.get();
             e.pick = Pick(p, p->grid, "City", "Del City",
                           [p] { p->grid.ChooseCell(p->grid.Row(), 0); });
             e.name = &p->txtDescription;
             e.save = [p] { p->cmdSave.Press(); };
             e.window = std::move(w);
             return e;
         },
         "delete from City where CityID=5", "Code 5 \"Del City\"", "Code 5 \"Del City\"",
         "select count(*) from City where CityID=5"},
        {"currency",
         [](RowGoneTest& t) {
             t.session.SqlText = "Select * from Country order by Description";
             t.session.OptionGridSql =
                 " SELECT Currency.CurrencyID, Country.Description as CurrencyDescription, "
                 "Currency.Description, Currency.Countryid  FROM    Country INNER JOIN   Currency "
                 "ON Country.CountryID = Currency.Countryid ";
             t.session.OptionTable = "Currency";
             auto w = std::make_unique<reference::frmOption2>(t.session);
             w->Load();
             RowGoneTest::Editor e;
             auto* p = w.get();
             e.pick = Pick(p, p->grid, "Description", "Del Yuan", [p] { p->grid_DblClick(); });
             e.name = &p->Description;
             e.save = [p] { p->cmdSave.Press(); };
             e.window = std::move(w);
             return e;
         },
         "delete from Currency where CurrencyID=3", "Currency 3", "Currency 3",
         "select count(*) from Currency where CurrencyID=3"},
        {"supplier",
         [](RowGoneTest& t) {
             auto w = std::make_unique<reference::frmSupplier>(t.session);
             w->Load();
             RowGoneTest::Editor e;
             auto* p = w.get();
             e.pick = Pick(p, p->SupplierGrid, "SupplierName", "Del Supplier",
                           [p] { p->SupplierGrid_DblClick(); });
             e.name = &p->SupplierName;
             e.save = [p] { p->btnSave.Press(); };
             e.window = std::move(w);
             return e;
         },
         "delete from Supplier where SupplierID=9", "Supplier 9", "Supplier 9",
         "select count(*) from Supplier where SupplierID=9"},
    };
    // Six kinds times two variants give twelve runs, each from a fresh fixture.
    for (const Kind& k : kinds)
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (typed ? ", its name typed over" : ""));
            SetUp();
            prompt.Clear();
            Editor e = k.open(*this);
            // The first pick must succeed without any prompt and fill a non-empty name, so the
            // later comparison of the name means something.
            ASSERT_TRUE(e.pick());
            ASSERT_EQ(prompt.Count(), 0) << prompt.Last().text;
            const std::string shown = e.name->Text();
            ASSERT_FALSE(shown.empty());
            std::shared_ptr<sql::Connection> other = fixtures::OpenAgain(*db);
            other->Execute(k.deleteThere);
            // The clerk clicks the row again: it is gone.
            ASSERT_TRUE(e.pick());
            ASSERT_EQ(prompt.Count(), 1);
            EXPECT_EQ(prompt.Last().text.rfind(k.gone, 0), 0u) << prompt.Last().text;
            EXPECT_NE(prompt.Last().text.find("after this window's list was read: the list is "
                                              "read again."),
                      std::string::npos)
                << prompt.Last().text;
            // The name box still shows the deleted row's text after the gone prompt.
            EXPECT_EQ(e.name->Text(), shown);
            // In the typed variant the name is changed too, so the refusal cannot depend on the
            // text matching what was picked.
            if (typed) e.name->SetText(shown + " renamed");
            prompt.Clear();
            e.save();
            // A count of 0 means the save did not insert the row again under its old number.
            EXPECT_EQ(One(k.row), "0") << "written back";
            EXPECT_GE(prompt.Count(), 1);
            if (prompt.Count() > 0) {
                EXPECT_EQ(prompt.Last().text, k.refusal + deletedNext);
            }
            // A second Save is refused the same way.
            prompt.Clear();
            // A second Save right after the refusal is refused too, so the refusal does not clear
            // the row's gone state.
            e.save();
            EXPECT_EQ(One(k.row), "0") << "written back by the second save";
            // The editor is closed before the next SetUp rebuilds the database beneath it.
            e.window.reset();
        }
}

}  // namespace
