// The department, category and section editors.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/sql/DbError.h"
#include "core/ui/Keys.h"
#include "core/ui/LockWait.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "fixtures/TypedKeys.h"
#include "reference/FrmDepartment.h"
#include "reference/frmCategory.h"
#include "reference/frmSections.h"

using reftest::Column;
using reftest::GoToRow;

namespace {

// ---- FrmDepartment ----

class DepartmentTest : public reftest::ShopTest {
  protected:
    // Builds the department editor on the fixture's session and calls Load before handing it back,
    // so the grid and the boxes are filled before any test clicks or types.
    std::unique_ptr<reference::FrmDepartment> Open() {
        auto w = std::make_unique<reference::FrmDepartment>(session);
        w->Load();
        return w;
    }
};

// Each case checks the stored row of a brand-new department. The typed name "  Grocery " is stored
// trimmed as "Grocery". A blank discount and position are stored as 0, and " 4 " is stored as 4.
// Status, BranchID and Margin come out as 1, 1 and 0 in every case, although none of them is
// typed.
TEST_F(DepartmentTest, NewDepartmentsTakeTheNextCodeAndTheTypedValues) {
    struct Case {
        const char* discount;
        const char* position;
        const char* stored;  // DepartmentID|Status|BranchID|Margin|DDiscount|Types
    } cases[] = {
        {"", "", "1|1|1|0|0|0"}, {"5", "3", "1|1|1|0|5|3"}, {"2.5", " 4 ", "1|1|1|0|2.5|4"}};
    for (const Case& c : cases) {
        // Emptying the table first makes every case's new department take code 1, as every
        // expected string begins with "1|".
        Exec("delete from Department");
        auto w = Open();
        w->Description.SetText("  Grocery ");
        w->DDiscount.SetText(c.discount);
        w->types.SetText(c.position);
        w->btnSave_Click();
        EXPECT_EQ(
            Rows("select DepartmentID, Status, BranchID, Margin, DDiscount, Types from Department"),
            std::vector<std::string>{c.stored})
            << c.discount << "/" << c.position;
        EXPECT_EQ(One("select DepartmentName from Department"), "Grocery");
        EXPECT_FALSE(w->IsLoaded()) << "a save closes the window";
    }
}

// Both departments share the group "Fresh", and the form shows neither the group nor the margin.
// Saving Fruit must keep margin 12.5 and group Fresh while taking the edited position as 0, giving
// "4|Fruit|12.5|3|0|Fresh". Bakery's row must be left exactly as added.
TEST_F(DepartmentTest, SavingAPickedDepartmentKeepsItsMarginAndGroup) {
    fixtures::Shop(*db)
        .AddDepartment({.id = 4,
                        .name = "Fruit",
                        .types = 2,
                        .group = "Fresh",
                        .margin = 12.5,
                        .branch = 1,
                        .status = 1,
                        .discount = 3})
        .AddDepartment({.id = 9,
                        .name = "Bakery",
                        .types = 1,
                        .group = "Fresh",
                        .margin = 20,
                        .branch = 1,
                        .status = 1,
                        .discount = 0});
    auto w = Open();
    // GoToRow makes the row whose DepartmentName is Fruit the grid's current row. The double click
    // then copies that row into the boxes, as the next four checks show.
    ASSERT_TRUE(GoToRow(w->GrdDepartment, "DepartmentName", "Fruit"));
    w->GrdDepartment_DblClick();
    EXPECT_EQ(w->DepartmentId.Text(), "4");
    EXPECT_EQ(w->Description.Text(), "Fruit");
    EXPECT_EQ(w->DDiscount.Text(), "3");
    EXPECT_EQ(w->types.Text(), "2");
    w->types.SetText("");  // no longer sent to the counters
    w->btnSave_Click();
    // Ordered by code, so the expected pair is compared in a fixed order.
    EXPECT_EQ(Rows("select DepartmentID, DepartmentName, Margin, DDiscount, Types, Departments "
                   "from Department "
                   "order by DepartmentID"),
              (std::vector<std::string>{"4|Fruit|12.5|3|0|Fresh", "9|Bakery|20|0|1|Fresh"}));
}

// Typing in the name box filters the grid by the text it starts with. "Fr" leaves Frozen and
// Fruit, listed in name order. "O'B" contains a quote and must still match exactly one row.
TEST_F(DepartmentTest, TypingNarrowsTheListAndEnterShowsAllAgain) {
    fixtures::Shop(*db).AddNamedDepartments({"Fruit", "Frozen", "Bakery", "O'Brien's"});
    auto w = Open();
    EXPECT_EQ(w->GrdDepartment.Rows(), 4);
    w->Description.SetText("Fr");
    EXPECT_EQ(Column(w->GrdDepartment, "DepartmentName"),
              (std::vector<std::string>{"Frozen", "Fruit"}));
    w->Description.SetText("O'B");
    EXPECT_EQ(Column(w->GrdDepartment, "DepartmentName"), std::vector<std::string>{"O'Brien's"});
    // Description_KeyPress takes the key by reference. Setting it to 0 swallows the Enter, and the
    // handler also drops the filter, bringing back all 4 rows.
    int key = ui::kKeyEnter;
    w->Description_KeyPress(key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(w->GrdDepartment.Rows(), 4);
}

// The filter "Fr" leaves one row, Fruit, with code 1. Picking it and then pressing New must empty
// the boxes while keeping the filtered grid as it was.
TEST_F(DepartmentTest, NewClearsTheBoxesWithoutRequeryingAndDeleteDoesNothing) {
    fixtures::Shop(*db).AddNamedDepartments({"Fruit", "Bakery"});
    auto w = Open();
    w->Description.SetText("Fr");
    ASSERT_EQ(w->GrdDepartment.Rows(), 1);
    w->GrdDepartment_DblClick();
    EXPECT_EQ(w->DepartmentId.Text(), "1");
    // The refresh count is taken before New, so an equal count afterwards proves New did not run
    // the grid's query again.
    const int refreshes = w->adoDepartment.RefreshCount();
    w->btnNew_Click();
    EXPECT_EQ(w->DepartmentId.Text(), "");
    EXPECT_EQ(w->Description.Text(), "");
    EXPECT_EQ(w->types.Text(), "");
    // After New, the status list still offers its 2 rows.
    EXPECT_EQ(w->Status.Rows(), 2);
    EXPECT_EQ(w->adoDepartment.RefreshCount(), refreshes);
    EXPECT_EQ(Column(w->GrdDepartment, "DepartmentName"), std::vector<std::string>{"Fruit"});
    w->DepartmentId.SetText("1");
    // Delete with a code typed in, and Print, both leave the table at 2 rows, and the Delete
    // button is not visible in the window.
    w->btnDelete_Click();
    w->btnPrint_Click();
    EXPECT_EQ(One("select count(*) from Department"), "2");
    EXPECT_FALSE(w->btnDelete.isVisibleTo(w.get()));
}

// A name of spaces counts as missing. Exactly one information prompt appears with the department
// title, nothing is inserted, and the window stays open for the operator to type a name.
TEST_F(DepartmentTest, AMissingNameSaysSoAndWritesNothing) {
    auto w = Open();
    w->Description.SetText("   ");
    w->btnSave_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "Information Missing\nEnter the department's name.");
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Information);
    EXPECT_EQ(prompt.Last().title, ".:::DEPARTMENT INFORMATION :::.");
    EXPECT_EQ(One("select count(*) from Department"), "0");
    EXPECT_TRUE(w->IsLoaded());
}

TEST_F(DepartmentTest, RefusedInsertKeepsTheDepartmentAndTheWindow) {
    fixtures::Shop(*db).AddDepartment(
        {.id = 1, .name = "Fruit", .types = std::nullopt, .margin = 7});
    // From here on, inserts into Department fail, so the save of the picked department throws
    // sql::DbError out of btnSave_Click.
    RefuseInserts("Department");
    auto w = Open();
    ASSERT_TRUE(GoToRow(w->GrdDepartment, "DepartmentName", "Fruit"));
    w->GrdDepartment_DblClick();
    w->Description.SetText("Fresh Fruit");
    EXPECT_THROW(w->btnSave_Click(), sql::DbError);
    // After the failed insert, the stored row is still "1|Fruit|7": the rename to "Fresh Fruit"
    // left neither a changed row nor a missing one. The window also stays open.
    EXPECT_EQ(Rows("select DepartmentID, DepartmentName, Margin from Department"),
              std::vector<std::string>{"1|Fruit|7"});
    EXPECT_TRUE(w->IsLoaded());
}

TEST_F(DepartmentTest, EnterDoesNothingInTheCodePositionAndDiscountBoxes) {
    auto w = Open();
    const std::string before = One("select count(*) from Department");
    // The window is shown and made active, and its events are processed, so that setFocus and
    // hasFocus behave as they do on screen.
    w->Show();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    w->Description.SetText("Bakery");
    // Each of the three boxes keeps focus after Enter: Enter neither moves to the next box nor
    // triggers a save, even with a valid name typed.
    for (ui::TextBox* box : {&w->DepartmentId, &w->types, &w->DDiscount}) {
        box->setFocus();
        ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
        ui::PressKey(*box, ui::kKeyEnter);
        EXPECT_TRUE(box->hasFocus()) << box->objectName().toStdString();
    }
    EXPECT_EQ(One("select count(*) from Department"), before);  // Enter never saves
    // Escape in the name box closes the window.
    ui::PressKey(w->Description, ui::kKeyEscape);
    EXPECT_FALSE(w->IsLoaded());
}

// Two office computers on one shop: a department picked here and changed on
// the other computer is not written over from here; a list read before the
// other computer's change is read again rather than picked.
TEST_F(DepartmentTest, ASaveAfterAnotherComputersChangeWritesNothing) {
    // Department 4 starts with discount 3. The window picks it, and then a second connection
    // changes the discount to 5 behind it.
    fixtures::Shop(*db).AddDepartment(
        {.id = 4, .name = "Fruit", .types = 2, .branch = 1, .status = 1, .discount = 3});
    const std::string stored = "select DepartmentName, DDiscount, Types from Department";
    auto w = Open();
    ASSERT_TRUE(GoToRow(w->GrdDepartment, "DepartmentName", "Fruit"));
    w->GrdDepartment_DblClick();
    ASSERT_EQ(w->DDiscount.Text(), "3");
    // OpenAgain gives a second connection on the same database, whose writes the window has not
    // read.
    auto other = fixtures::OpenAgain(*db);
    other->Execute("update Department set DDiscount=5 where DepartmentID=4");
    w->Description.SetText("Fresh Fruit");
    prompt.Clear();
    w->btnSave.Press();
    // The row holds the other connection's discount 5 and the old name. The window's rename to
    // "Fresh Fruit" was not written, and one prompt names department 4.
    EXPECT_EQ(Rows(stored), (std::vector<std::string>{"Fruit|5|2"}));
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find(
                  "Department 4 was changed in another window or on another computer"),
              std::string::npos)
        << prompt.Last().text;
    EXPECT_TRUE(w->IsLoaded());

    // A window whose list still shows a discount of 5: the pick reads it again.
    w = Open();
    // This window's list was read with discount 5. The other connection then sets 6, so the list
    // row no longer matches what is stored.
    other->Execute("update Department set DDiscount=6 where DepartmentID=4");
    prompt.Clear();
    ASSERT_TRUE(GoToRow(w->GrdDepartment, "DepartmentName", "Fruit"));
    // Picking the out-of-date row shows the changed-elsewhere prompt instead of filling the boxes,
    // so the code box stays empty.
    w->GrdDepartment_DblClick();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find(
                  "Department 4 was changed in another window or on another computer"),
              std::string::npos);
    EXPECT_EQ(w->DepartmentId.Text(), "");
    // The list has been read again, so a second pick of the same row fills the boxes with the
    // stored discount 6.
    ASSERT_TRUE(GoToRow(w->GrdDepartment, "DepartmentName", "Fruit"));
    w->GrdDepartment_DblClick();
    EXPECT_EQ(w->DDiscount.Text(), "6");
}

// Another office computer holds the shop's write lock (a long Post) as a
// department is saved here: the save waits in a box that says what it waits
// for, the window's thread answering meanwhile (a timer of the window's
// thread runs, the box takes a click). Cancel, or the busy limit passing,
// ends it in plain words with nothing written and every typed value kept;
// the other computer letting go while the box is up lets the save land.
TEST_F(DepartmentTest, ASaveWaitingForAnotherComputersLockAnswersAndKeepsTheTyping) {
    // Held for the whole test, across all three cases.
    ui::WriteLockWaitOnScreen onScreen;
    // Three ways for the wait to end: the operator cancels, the one-second busy limit runs out, or
    // the other connection commits while the box is up.
    enum class Then { Cancel, WaitPastTheLimit, OtherLetsGo };
    struct Case {
        Then then;
        const char* said;  // part of the message, "" for none
    } cases[] = {
        {Then::Cancel, "Waiting for the shop's database was cancelled"},
        {Then::WaitPastTheLimit,
         "stayed busy: another window of this program or another office "
         "computer was writing to it for more than 1 second."},
        {Then::OtherLetsGo, ""},
    };
    for (const Case& c : cases) {
        // The busy limit is short only where the case waits it out: a case
        // that acts in the box (Cancel, the other letting go) would race a
        // short one on a busy machine, and lose it now and then.
        db->Properties().ConnectionTimeout = c.then == Then::WaitPastTheLimit ? 1 : 60;
        // An empty table means a successful save takes code 1, which the OtherLetsGo message
        // relies on.
        Exec("delete from Department");
        auto other = fixtures::OpenAgain(*db);
        // The second connection opens a transaction before the window is built. It stays open
        // until CommitTrans in the OtherLetsGo case, or until RollbackTrans after the save returns
        // in the other two cases.
        other->BeginTrans();
        auto w = Open();
        w->Show();
        QApplication::setActiveWindow(w.get());
        w->Description.setFocus();
        // The name is typed character by character in non-Latin script. The later checks then show
        // that the kept and stored text round-trip unchanged.
        typed::Characters(w->Description, QString::fromUtf8("خضار طازجة"));
        QTest::keyClicks(&w->DDiscount, "4");
        prompt.Clear();
        std::string boxText;
        // ticks only grows if the window's thread runs its event loop while the save waits.
        // Requiring at least 3 ticks, about 30 ms of the 10 ms timer, proves the thread kept
        // answering.
        int ticks = 0;
        QTimer ticking;  // the window's thread at work while the save waits
        QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
        ticking.start(10);
        QTimer look;
        // Polled every 5 ms, this lambda acts only once. It waits until the active modal widget is
        // the frmLockWait box, nothing has been captured yet, and at least 3 ticks have passed.
        // Filling boxText then makes every later poll return early.
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box->objectName() != "frmLockWait" || !boxText.empty() || ticks < 3) return;
            for (QLabel* l : box->findChildren<QLabel*>()) boxText += l->text().toStdString();
            // Cancel clicks the box's cmdCancelWait button, and OtherLetsGo commits the other
            // transaction. WaitPastTheLimit does nothing, so the 1-second limit expires on its
            // own.
            if (c.then == Then::Cancel)
                QTest::mouseClick(box->findChild<QPushButton*>("cmdCancelWait"), Qt::LeftButton);
            else if (c.then == Then::OtherLetsGo)
                other->CommitTrans();
        });
        look.start(5);
        // Press returns only when the save has ended, so both timers must have fired inside it for
        // boxText and ticks to be set.
        w->btnSave.Press();
        // Both timers are stopped before the next case, because their lambdas capture this case's
        // locals by reference.
        look.stop();
        ticking.stop();
        EXPECT_NE(boxText.find("Waiting for the shop's database: another window of this program "
                               "or another office computer is writing to it"),
                  std::string::npos)
            << boxText;
        // In the OtherLetsGo case the save lands once the commit frees the database. The stored
        // row and the single prompt confirm this, and the retry below is not needed.
        if (c.then == Then::OtherLetsGo) {
            ASSERT_EQ(prompt.Count(), 1);
            EXPECT_EQ(prompt.Last().text, "The new row is saved as Department 1.");
            EXPECT_EQ(Rows("select DepartmentName, DDiscount from Department"),
                      std::vector<std::string>{"خضار طازجة|4"});
            continue;
        }
        // Rolling back releases the other connection, so the second Press at the end of the case
        // can write.
        other->RollbackTrans();
        ASSERT_EQ(prompt.Count(), 1);
        const std::string said = prompt.Last().text;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("Nothing was written; what you typed is still there."),
                  std::string::npos)
            << said;
        // The database's own error text must not reach the operator.
        EXPECT_EQ(said.find("database is locked"), std::string::npos) << said;
        EXPECT_EQ(One("select count(*) from Department"), "0");
        EXPECT_TRUE(w->IsLoaded());
        EXPECT_EQ(w->Description.Text(), "خضار طازجة");
        EXPECT_EQ(w->DDiscount.Text(), "4");
        // the typing saved again once the other computer is done
        w->btnSave.Press();
        EXPECT_EQ(Rows("select DepartmentName, DDiscount from Department"),
                  std::vector<std::string>{"خضار طازجة|4"});
    }
}

// ---- frmCategory ----

class CategoryTest : public reftest::ShopTest {
  protected:
    // Every category test starts with departments Grocery and Fresh, which take codes 1 and 2. The
    // queries below depend on this, for example DepartmentID = 2 for Fresh.
    void SetUp() override {
        ShopTest::SetUp();
        fixtures::Shop(*db).AddNamedDepartments({"Grocery", "Fresh"});
    }
    std::unique_ptr<reference::frmCategory> Open() {
        auto w = std::make_unique<reference::frmCategory>(session);
        w->Load();
        return w;
    }
    // The ASSERT inside this void helper only returns from the helper, not from the calling test.
    // A failed choice is still reported, though, and later checks fail.
    static void ChooseDepartment(reference::frmCategory& w, const std::string& name) {
        ASSERT_TRUE(w.DepartmentId.ChooseRowWhere("DepartmentName", name)) << name;
    }
};

// Grocery already holds codes 1, 2 and 7. New categories under Fresh still get 1 and 2, not 8 and
// 9, and Grocery keeps its 3 rows.
TEST_F(CategoryTest, NumbersRestartInEveryDepartment) {
    fixtures::Shop(*db).AddCategory(1, "Rice", 1).AddCategory(2, "Tea", 1).AddCategory(7, "Oil", 1);
    auto w = Open();
    ChooseDepartment(*w, "Fresh");
    for (const char* name : {"Veg", "Fruit"}) {
        // New clears the department box too (see NewEmptiesTheBoxesAndKeepsTheListsFilter), so the
        // department is chosen again before each name.
        w->btnNew_Click();
        ChooseDepartment(*w, "Fresh");
        w->Description.SetText(name);
        w->btnSave_Click();
    }
    EXPECT_EQ(Rows("select CategoryID, CategoryName from Category where DepartmentID = 2 order by "
                   "CategoryID"),
              (std::vector<std::string>{"1|Veg", "2|Fruit"}));
    EXPECT_EQ(One("select count(*) from Category where DepartmentID = 1"), "3");
}

// Both departments have a category with code 1. Saving the picked Veg as "Vegetables" may touch
// only the row under Fresh (2).
TEST_F(CategoryTest, SavingAPickedCategoryReplacesOnlyItsDepartmentsRow) {
    fixtures::Shop(*db).AddCategory(1, "Rice", 1).AddCategory(1, "Veg", 2);
    auto w = Open();
    ASSERT_TRUE(GoToRow(w->GrdCategory, "CategoryName", "Veg"));
    w->GrdCategory_DblClick();
    EXPECT_EQ(w->CategoryId.Text(), "1");
    // The department box shows the department's name, not its code.
    EXPECT_EQ(w->DepartmentId.Text(), "Fresh");
    w->Description.SetText("Vegetables");
    w->btnSave_Click();
    EXPECT_EQ(
        Rows("select DepartmentID, CategoryID, CategoryName from Category order by DepartmentID"),
        (std::vector<std::string>{"1|1|Rice", "2|1|Vegetables"}));
    // The boxes keep the saved category; a second save writes the same row.
    EXPECT_EQ(w->CategoryId.Text(), "1");
    EXPECT_EQ(w->Description.Text(), "Vegetables");
    // Saving again with the same boxes rewrites that row in place: the table stays at 2 rows.
    w->btnSave_Click();
    EXPECT_EQ(One("select count(*) from Category"), "2");
    EXPECT_EQ(One("select CategoryName from Category where DepartmentID = 2"), "Vegetables");
}

// With Fresh chosen, code 1 deletes only Fresh's row, leaving "1|1". With no department chosen,
// nothing is deleted. Neither case shows a prompt.
TEST_F(CategoryTest, DeleteRemovesOnlyTheChosenDepartmentsRow) {
    struct Case {
        bool choose;
        std::vector<std::string> left;
    } cases[] = {{true, {"1|1"}}, {false, {"1|1", "2|1"}}};
    for (const Case& c : cases) {
        Exec("delete from Category");
        fixtures::Shop(*db).AddCategory(1, "Rice", 1).AddCategory(1, "Veg", 2);
        auto w = Open();
        if (c.choose) ChooseDepartment(*w, "Fresh");
        w->CategoryId.SetText("1");
        w->btnDelete_Click();
        EXPECT_EQ(Rows("select DepartmentID, CategoryID from Category order by DepartmentID"),
                  c.left)
            << c.choose;
        EXPECT_EQ(prompt.Count(), 0);
    }
}

// Five categories, three of them under Fresh. Choosing Fresh lists Fruit, Veg and Vermicelli in
// name order, and "Ve" narrows that to Veg and Vermicelli. Enter brings back all 5 rows, dropping
// the department filter as well as the text.
TEST_F(CategoryTest, DepartmentAndTypedTextNarrowTheList) {
    fixtures::Shop(*db)
        .AddCategory(1, "Rice", 1)
        .AddCategory(1, "Veg", 2)
        .AddCategory(2, "Vermicelli", 2)
        .AddCategory(3, "Fruit", 2)
        .AddCategory(4, "Vinegar", 1);
    auto w = Open();
    EXPECT_EQ(w->GrdCategory.Rows(), 5);
    ChooseDepartment(*w, "Fresh");
    EXPECT_EQ(Column(w->GrdCategory, "CategoryName"),
              (std::vector<std::string>{"Fruit", "Veg", "Vermicelli"}));
    w->Description.SetText("Ve");
    EXPECT_EQ(Column(w->GrdCategory, "CategoryName"),
              (std::vector<std::string>{"Veg", "Vermicelli"}));
    int key = ui::kKeyEnter;
    w->Description_KeyPress(key);
    EXPECT_EQ(w->GrdCategory.Rows(), 5);
}

// After New, the code, name and department boxes are empty, and the department list still offers 3
// rows. The grid keeps showing only Fresh's Veg, as filtered before the pick.
TEST_F(CategoryTest, NewEmptiesTheBoxesAndKeepsTheListsFilter) {
    fixtures::Shop(*db).AddCategory(1, "Rice", 1).AddCategory(1, "Veg", 2);
    auto w = Open();
    ChooseDepartment(*w, "Fresh");
    ASSERT_TRUE(GoToRow(w->GrdCategory, "CategoryName", "Veg"));
    w->GrdCategory_DblClick();
    w->btnNew_Click();
    EXPECT_EQ(w->CategoryId.Text(), "");
    EXPECT_EQ(w->Description.Text(), "");
    EXPECT_EQ(w->DepartmentId.Text(), "");
    EXPECT_EQ(w->DepartmentId.Rows(), 3);
    EXPECT_EQ(Column(w->GrdCategory, "CategoryName"), std::vector<std::string>{"Veg"});
}

// Three refusals: no department at all; partial text "Fre" typed into the department box, which
// names no department; and a department with a blank name. Each case shows one prompt, and the
// table stays empty after all three.
TEST_F(CategoryTest, DepartmentAndNameAreRequired) {
    struct Case {
        const char* department;
        const char* typed;  // typed into the department box, naming no department
        const char* name;
        const char* said;  // the box the message names
    } cases[] = {{"", "", "Veg", "Information Missing\nChoose the department."},
                 {"", "Fre", "Veg", "Information Missing\nChoose the department."},
                 {"Fresh", "", " ", "Information Missing\nEnter the category's name."}};
    for (const Case& c : cases) {
        prompt.Clear();
        auto w = Open();
        // *c.department tests for a non-empty C string, so the empty cases skip choosing.
        if (*c.department) ChooseDepartment(*w, c.department);
        if (*c.typed) w->DepartmentId.SetText(c.typed);
        w->Description.SetText(c.name);
        w->btnSave_Click();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text, c.said);
        EXPECT_EQ(prompt.Last().title, ".:::CATEGORY INFORMATION :::.");
    }
    EXPECT_EQ(One("select count(*) from Category"), "0");
}

TEST_F(CategoryTest, RefusedInsertKeepsTheCategory) {
    fixtures::Shop(*db).AddCategory(1, "Veg", 2);
    // With inserts refused, saving the picked Veg as "Greens" throws sql::DbError, and the row
    // "2|1|Veg" is still stored.
    RefuseInserts("Category");
    auto w = Open();
    ASSERT_TRUE(GoToRow(w->GrdCategory, "CategoryName", "Veg"));
    w->GrdCategory_DblClick();
    w->Description.SetText("Greens");
    EXPECT_THROW(w->btnSave_Click(), sql::DbError);
    EXPECT_EQ(Rows("select DepartmentID, CategoryID, CategoryName from Category"),
              std::vector<std::string>{"2|1|Veg"});
}

// ---- frmSections ----

class SectionsTest : public reftest::ShopTest {
  protected:
    // Sections build on categories Rice (1) and Tea (2) under Grocery, and Veg (1) under Fresh.
    void SetUp() override {
        ShopTest::SetUp();
        fixtures::Shop(*db).AddNamedDepartments({"Grocery", "Fresh"});
        fixtures::Shop(*db)
            .AddCategory(1, "Rice", 1)
            .AddCategory(2, "Tea", 1)
            .AddCategory(1, "Veg", 2);
    }
    std::unique_ptr<reference::frmSections> Open() {
        auto w = std::make_unique<reference::frmSections>(session);
        w->Load();
        return w;
    }
    // Chooses the department, then the category when one is named. An empty category leaves the
    // category box as the department choice left it.
    static void Choose(reference::frmSections& w, const std::string& department,
                       const std::string& category) {
        ASSERT_TRUE(w.DepartmentId.ChooseRowWhere("DepartmentName", department)) << department;
        if (!category.empty()) {
            ASSERT_TRUE(w.CategoryID.ChooseRowWhere("CategoryName", category)) << category;
        }
    }
};

// Grocery/Rice already has sections 1 and 2. New sections under Grocery/Tea start again at 1 and
// 2, and the grid lists all 4.
TEST_F(SectionsTest, NumbersRestartInEveryCategory) {
    fixtures::Shop(*db).AddSection(1, 1, 1, "Basmati").AddSection(1, 1, 2, "Brown");
    auto w = Open();
    for (const char* name : {"Green", "Black"}) {
        // Department and category are chosen on every pass, before each new name.
        Choose(*w, "Grocery", "Tea");
        w->SectionName.SetText(name);
        w->btnSave_Click();
        EXPECT_EQ(w->SectionName.Text(), "");  // New ran
    }
    EXPECT_EQ(
        Rows(
            "select SectionID, SectionName from Sections where DepartmentID = 1 and CategoryID = 2 "
            "order by SectionID"),
        (std::vector<std::string>{"1|Green", "2|Black"}));
    EXPECT_EQ(w->SectionGrid.Rows(), 4);
}

TEST_F(SectionsTest, ChoosingADepartmentRefillsTheCategories) {
    auto w = Open();
    Choose(*w, "Grocery", "Tea");
    // The category list has a blank first row, followed by the chosen department's categories in
    // name order.
    EXPECT_EQ(Column(w->CategoryID, "CategoryName"), (std::vector<std::string>{"", "Rice", "Tea"}));
    Choose(*w, "Fresh", "");
    // Choosing another department empties the category box and refills its list with that
    // department's categories, here only Veg.
    EXPECT_EQ(w->CategoryID.Text(), "");
    EXPECT_EQ(Column(w->CategoryID, "CategoryName"), (std::vector<std::string>{"", "Veg"}));
}

// With no category chosen, typing "x" empties the grid (3 rows to 0). Once Grocery/Tea is chosen,
// typing lists that category's sections: "xy" still shows Green.
TEST_F(SectionsTest, TypingListsTheChosenCategorysSections) {
    fixtures::Shop(*db)
        .AddSection(1, 1, 1, "Basmati")
        .AddSection(1, 2, 1, "Green")
        .AddSection(2, 1, 1, "Leafy");
    auto w = Open();
    EXPECT_EQ(w->SectionGrid.Rows(), 3);
    w->SectionName.SetText("x");
    EXPECT_EQ(w->SectionGrid.Rows(), 0);
    Choose(*w, "Grocery", "Tea");
    w->SectionName.SetText("xy");
    EXPECT_EQ(Column(w->SectionGrid, "SectionName"), std::vector<std::string>{"Green"});
}

// Green is picked as (1,2,1). Saving renames only that row, and the other two rows stay exactly as
// they were.
TEST_F(SectionsTest, APickedSectionIsReplacedAndDeletedExactly) {
    fixtures::Shop(*db)
        .AddSection(1, 1, 1, "Basmati")
        .AddSection(1, 2, 1, "Green")
        .AddSection(2, 1, 1, "Leafy");
    auto w = Open();
    ASSERT_TRUE(GoToRow(w->SectionGrid, "SectionName", "Green"));
    // Picking fills the department and category boxes by name and the section box by its code.
    w->SectionGrid_DblClick();
    EXPECT_EQ(w->DepartmentId.Text(), "Grocery");
    EXPECT_EQ(w->CategoryID.Text(), "Tea");
    EXPECT_EQ(w->SectionID.Text(), "1");
    w->SectionName.SetText("Green Tea");
    w->btnSave_Click();
    const std::vector<std::string> all{"1|1|1|Basmati", "1|2|1|Green Tea", "2|1|1|Leafy"};
    const char* q =
        "select DepartmentID, CategoryID, SectionID, SectionName from Sections "
        "order by DepartmentID, CategoryID, SectionID";
    EXPECT_EQ(Rows(q), all);
    // After New nothing is picked: Delete removes nothing.
    w->btnDelete_Click();
    EXPECT_EQ(Rows(q), all);
    // Only the picked Leafy row (2,1,1) is deleted. Basmati and the renamed Green Tea remain.
    ASSERT_TRUE(GoToRow(w->SectionGrid, "SectionName", "Leafy"));
    w->SectionGrid_DblClick();
    w->btnDelete_Click();
    EXPECT_EQ(Rows(q), (std::vector<std::string>{"1|1|1|Basmati", "1|2|1|Green Tea"}));
}

// Two office computers on one shop: a category or section picked here and
// renamed or deleted on the other computer is neither saved nor deleted from
// here; the window names it.
TEST_F(SectionsTest, ASaveOrDeleteAfterAnotherComputersChangeWritesNothing) {
    // Sections and categories are put in one sorted list, with categories tagged 'C' and given 0
    // as their section. A single comparison then covers both tables.
    const char* q =
        "select 'S', DepartmentID, CategoryID, SectionID, SectionName from Sections union all "
        "select 'C', DepartmentID, CategoryID, 0, CategoryName from Category order by 1, 2, 3, 4";
    struct Case {
        const char* name;
        const char* other;
        bool save;
    };
    // The rename or delete done by the other connection in each case hits the same picked section,
    // (1,2,1).
    const Case cases[] = {
        {"renamed there, saved here",
         "update Sections set SectionName='Green Leaf' where DepartmentID=1 and CategoryID=2 "
         "and SectionID=1",
         true},
        {"renamed there, deleted here",
         "update Sections set SectionName='Green Leaf' where DepartmentID=1 and CategoryID=2 "
         "and SectionID=1",
         false},
        {"deleted there, saved here",
         "delete from Sections where DepartmentID=1 and CategoryID=2 and SectionID=1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from Sections");
        fixtures::Shop(*db).AddSection(1, 1, 1, "Basmati").AddSection(1, 2, 1, "Green");
        auto w = Open();
        ASSERT_TRUE(GoToRow(w->SectionGrid, "SectionName", "Green"));
        w->SectionGrid_DblClick();
        auto other = fixtures::OpenAgain(*db);
        other->Execute(c.other);
        // Snapshot taken after the other connection's change. The window's save or delete must
        // leave exactly these rows.
        const std::vector<std::string> after = Rows(q);
        w->SectionName.SetText("Green Tea");
        prompt.Clear();
        (c.save ? w->btnSave : w->btnDelete).Press();
        EXPECT_EQ(Rows(q), after);
        ASSERT_EQ(prompt.Count(), 1);
        // In each case, the single prompt names section 1.
        EXPECT_NE(prompt.Last().text.find("Section 1 was"), std::string::npos)
            << prompt.Last().text;
    }

    // A category picked in its editor, renamed there, is not deleted here.
    auto categories = std::make_unique<reference::frmCategory>(session);
    // The category editor, built on the same session, picks Tea (1,2). The second connection then
    // renames it, and the window's delete must leave "Black Tea" stored.
    categories->Load();
    ASSERT_TRUE(GoToRow(categories->GrdCategory, "CategoryName", "Tea"));
    categories->GrdCategory_DblClick();
    auto other = fixtures::OpenAgain(*db);
    other->Execute(
        "update Category set CategoryName='Black Tea' where DepartmentID=1 and "
        "CategoryID=2");
    prompt.Clear();
    categories->btnDelete.Press();
    EXPECT_EQ(One("select CategoryName from Category where DepartmentID=1 and CategoryID=2"),
              "Black Tea");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(
        prompt.Last().text.find("Category 2 was changed in another window or on another computer"),
        std::string::npos)
        << prompt.Last().text;
}

// Without a department, or with a department but no category, the save stores nothing. It shows
// one information prompt titled "Sections" naming the box to fill.
TEST_F(SectionsTest, NothingIsStoredWithoutADepartmentAndCategory) {
    struct Case {
        const char* department;
        const char* category;
        const char* said;  // the box the message names
    } cases[] = {{"", "", "Information Missing\nChoose the department."},
                 {"Grocery", "", "Information Missing\nChoose the category."}};
    for (const Case& c : cases) {
        auto w = Open();
        // When the department is empty, Choose is skipped altogether, so neither box is chosen.
        if (*c.department) Choose(*w, c.department, c.category);
        w->SectionName.SetText("Loose");
        prompt.Clear();
        w->btnSave_Click();
        EXPECT_EQ(One("select count(*) from Sections"), "0") << c.department;
        // The operator learns why, as in the category editor.
        ASSERT_EQ(prompt.Count(), 1) << c.department;
        EXPECT_EQ(prompt.Last().text, c.said);
        EXPECT_EQ(prompt.Last().title, "Sections");
        EXPECT_EQ(prompt.Last().icon, ui::Icon::Information);
    }
}

// A name of spaces under a chosen category stores no section.
TEST_F(SectionsTest, AnEmptyNameSavesNothing) {
    auto w = Open();
    Choose(*w, "Grocery", "Rice");
    w->SectionName.SetText("  ");
    w->btnSave_Click();
    EXPECT_EQ(One("select count(*) from Sections"), "0");
}

TEST_F(SectionsTest, QuotedNamesFilterAndSave) {
    // Category 3 "Kid's" is added under Grocery. The quote must survive both the category choice
    // and the section filter.
    fixtures::Shop(*db).AddCategory(3, "Kid's", 1);
    auto w = Open();
    Choose(*w, "Grocery", "Kid's");
    w->SectionName.SetText("Tom's");
    // The new category has no sections, so the "Tom's" filter leaves the grid empty.
    EXPECT_EQ(w->SectionGrid.Rows(), 0);
    w->btnSave_Click();
    // "Tom's" is stored as the first section of (1,3), with the quote intact.
    EXPECT_EQ(Rows("select DepartmentID, CategoryID, SectionID, SectionName from Sections"),
              std::vector<std::string>{"1|3|1|Tom's"});
}

// ---- number and text boxes of every editor ----

// A text that is not a number as a whole is refused with the field's name
// before anything is written, never read by its leading digits; a number,
// or a blank box (0), is stored as typed.
TEST_F(DepartmentTest, NumbersTheRuleWouldCutAreRefusedAndOthersRead) {
    // Refused: a thousands separator, a leading letter, an inner space, a trailing % or unit,
    // exponent form, and plain letters. Accepted: blank (0), 2.5, and " 750 " (trimmed to 750).
    struct Case {
        const char* discount;
        const char* stored;  // nullptr: refused
    };
    int n = 0;
    for (const Case& c :
         {Case{"1,500.50", nullptr}, Case{"x1", nullptr}, Case{"2 5", nullptr},
          Case{"2.5 %", nullptr}, Case{"750 ml", nullptr}, Case{"1e3", nullptr},
          Case{"abc", nullptr}, Case{"", "0"}, Case{"2.5", "2.5"}, Case{" 750 ", "750"}}) {
        auto w = Open();
        // Rows are not deleted between cases, so each case gets its own name ("Dept 1", "Dept 2",
        // ...) to find just its own row.
        const std::string name = "Dept " + std::to_string(++n);
        w->Description.SetText(name);
        w->DDiscount.SetText(c.discount);
        prompt.Clear();
        w->btnSave_Click();
        if (!c.stored) {
            ASSERT_EQ(prompt.Count(), 1) << c.discount;
            // rfind with position 0 only matches at the start, so this checks that the message
            // begins with "Discount: ".
            EXPECT_EQ(prompt.Last().text.rfind("Discount: ", 0), 0u) << prompt.Last().text;
            EXPECT_EQ(One("select count(*) from Department where DepartmentName = '" + name + "'"),
                      "0");
            EXPECT_TRUE(w->IsLoaded());
        } else {
            // no refusal: only the number the new department took is told
            ASSERT_EQ(prompt.Count(), 1) << c.discount;
            // The expected message is built from the code the database actually gave the new row.
            EXPECT_EQ(prompt.Last().text,
                      "The new row is saved as Department " +
                          One("select DepartmentID from Department where DepartmentName = '" +
                              name + "'") +
                          ".");
            EXPECT_EQ(One("select DDiscount from Department where DepartmentName = '" + name + "'"),
                      c.stored);
        }
    }
}

// "Q" and "x1" are not numbers, and "0" is refused as a code as well. Each gives one prompt
// starting with "Code: ", and no category is stored.
TEST_F(CategoryTest, ACodeThatIsNoNumberIsRefused) {
    auto w = Open();
    ChooseDepartment(*w, "Fresh");
    for (const char* code : {"Q", "0", "x1"}) {
        w->CategoryId.SetText(code);
        w->Description.SetText("Veg");
        prompt.Clear();
        w->btnSave_Click();
        ASSERT_EQ(prompt.Count(), 1) << code;
        EXPECT_EQ(prompt.Last().text.rfind("Code: ", 0), 0u) << prompt.Last().text;
    }
    EXPECT_EQ(One("select count(*) from Category"), "0");
}

// A name box takes no more than its column holds: the database never sees a
// text too long for it.
TEST_F(DepartmentTest, NameBoxesTakeTheirColumnsLength) {
    // The name box is limited to 50 characters. Setting 60 characters keeps only 50, which is also
    // the length stored.
    auto w = Open();
    EXPECT_EQ(w->Description.maxLength(), 50);
    w->Description.setFocus();
    w->Description.SetText(std::string(60, 'a'));
    EXPECT_EQ(w->Description.Text().size(), 50u);
    w->btnSave_Click();
    EXPECT_EQ(One("select length(DepartmentName) from Department"), "50");
}

TEST_F(CategoryTest, TheCategoryNameBoxTakesItsColumnsLength) {
    auto w = Open();
    // Reads the column's declared type from syscolumns. The length is the number after '(';
    // std::stoi stops at the ')', so a declared type of varchar(40) would give 40.
    const std::string declared =
        One("select xtype from syscolumns where id = 'Category' and name = 'CategoryName'");
    const size_t open = declared.find('(');
    ASSERT_NE(open, std::string::npos) << declared;
    EXPECT_EQ(w->Description.maxLength(), std::stoi(declared.substr(open + 1)));
}

}  // namespace

namespace {

// Two office computers: OFFICE1 is this window, OFFICE2 the other
// connection. After OFFICE1's own save the window compares its next save
// and delete with what it saved, so OFFICE2's rename in between is never
// written over nor deleted without a word.
TEST_F(CategoryTest, ItsOwnSaveIsWhatItsNextSaveAndDeleteCompareWith) {
    // Rice is (1,1) and Tea is (1,2). The window saves Rice as "Rice and Flour", and a second
    // connection then renames the same row.
    fixtures::Shop(*db).AddCategory(1, "Rice", 1).AddCategory(2, "Tea", 1);
    const std::string stored =
        "select CategoryName from Category where DepartmentID=1 and "
        "CategoryID=1";
    auto w = Open();
    ASSERT_TRUE(GoToRow(w->GrdCategory, "CategoryName", "Rice"));
    w->GrdCategory_DblClick();
    // The box is emptied and the new name typed with real key events, as an operator would.
    w->Description.SetText("");
    w->Description.setFocus();
    QTest::keyClicks(&w->Description, "Rice and Flour");
    w->btnSave.Press();
    ASSERT_EQ(One(stored), "Rice and Flour");
    auto office2 = fixtures::OpenAgain(*db);
    // The second connection renames the category to a non-Latin name after the window's own save.
    office2->Execute(
        "update Category set CategoryName=N'أرز ودقيق' where DepartmentID=1 and CategoryID=1");

    w->Description.setFocus();
    // " Mill" is appended to the window's text. The save must be refused and keep the second
    // connection's name.
    QTest::keyClicks(&w->Description, " Mill");
    prompt.Clear();
    w->btnSave.Press();
    EXPECT_EQ(One(stored), "أرز ودقيق");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Category 1 was changed in another window or on another "
                                      "computer"),
              std::string::npos)
        << prompt.Last().text;
    EXPECT_NE(prompt.Last().text.find("Pick it from the list again"), std::string::npos)
        << prompt.Last().text;

    prompt.Clear();
    // Delete compares with the window's last save too, so it is refused with the same kind of
    // prompt.
    w->btnDelete.Press();
    EXPECT_EQ(One(stored), "أرز ودقيق");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Category 1 was changed"), std::string::npos)
        << prompt.Last().text;

    // Picked again, as the message says: now its delete goes through.
    w->btnNew.Press();
    QTest::keyClick(&w->Description, Qt::Key_Return);  // the whole list again
    // Picking the row again reads the second connection's name. The delete then goes through with
    // no prompt, leaving Grocery with only Tea.
    ASSERT_TRUE(GoToRow(w->GrdCategory, "CategoryName", "أرز ودقيق"));
    w->GrdCategory_DblClick();
    prompt.Clear();
    w->btnDelete.Press();
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_EQ(One("select count(*) from Category where DepartmentID=1"), "1");
}

// A code typed over the boxes that names a stored category the window did
// not open: asked first, default No, naming it; No leaves it as stored.
TEST_F(CategoryTest, ATypedCodeOfAStoredCategoryIsAskedAboutFirst) {
    // Rice is (1,1) and Veg is (2,1). Typing code 1 under Grocery names the stored Rice without
    // picking it from the list.
    fixtures::Shop(*db).AddCategory(1, "Rice", 1).AddCategory(1, "Veg", 2);
    const std::string stored =
        "select CategoryName from Category where DepartmentID=1 and "
        "CategoryID=1";
    // No is tried first, then Yes, each in a fresh window.
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        auto w = Open();
        ChooseDepartment(*w, "Grocery");
        w->CategoryId.setFocus();
        QTest::keyClicks(&w->CategoryId, "1");
        w->Description.setFocus();
        QTest::keyClicks(&w->Description, "Tea");
        prompt.Clear();
        // Queues the answer that the save's question will receive.
        prompt.answers = {answer};
        w->btnSave.Press();
        ASSERT_EQ(prompt.Count(), 1);
        // The question defaults to No, and its text names category 1 and its stored name.
        EXPECT_TRUE(prompt.shown[0].defaultNo);
        EXPECT_NE(prompt.shown[0].text.find("Category 1 \"Rice\" is stored already"),
                  std::string::npos)
            << prompt.shown[0].text;
        // Yes writes "Tea" over Rice, and No leaves "Rice". Either way, Fresh's category 1 keeps
        // "Veg".
        EXPECT_EQ(One(stored), answer == ui::Answer::Yes ? "Tea" : "Rice");
        EXPECT_EQ(w->Description.Text(), "Tea");  // No keeps what was typed
        EXPECT_EQ(One("select CategoryName from Category where DepartmentID=2"), "Veg");
    }
}

// A category or section that items use is not deleted: its items would
// drop out of every list (ItemView joins all three groups).
TEST_F(CategoryTest, AGroupThatItemsUseIsNotDeleted) {
    // Three categories, plus sections Basmati under (1,1) and Green under (1,2). The four items
    // are counted through ItemView before and after every refused delete.
    fixtures::Shop shop(*db);
    shop.AddCategory(1, "Rice and Flour", 1).AddCategory(2, "Tea", 1).AddCategory(1, "Veg", 2);
    shop.AddSection(1, 1, 1, "Basmati").AddSection(1, 2, 1, "Green");
    // Items 1 to 3, which the prompts below count as the 3 items using category 1 and section
    // Basmati.
    for (long long b = 1; b <= 3; ++b) shop.AddItem(b, "Rice " + std::to_string(b), 10, 12);
    // The fourth item sets only department 2 among the group fields.
    fixtures::ItemRow carrot;
    carrot.barcode = 4;
    carrot.description = "Carrot";
    carrot.department = 2;
    shop.AddItem(carrot);
    const std::string itemView = "select count(*) from ItemView";
    // ItemView's count before any delete. Every refused delete must leave it unchanged.
    const std::string listed = One(itemView);

    auto w = Open();
    ASSERT_TRUE(GoToRow(w->GrdCategory, "CategoryName", "Rice and Flour"));
    w->GrdCategory_DblClick();
    prompt.Clear();
    w->btnDelete.Press();
    // Category 1 is still stored, with one prompt giving the count of items and telling the
    // operator to move them first.
    EXPECT_EQ(One("select count(*) from Category where DepartmentID=1 and CategoryID=1"), "1");
    EXPECT_EQ(One(itemView), listed);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Category 1 \"Rice and Flour\" is used by 3 items: "
                                      "nothing was deleted"),
              std::string::npos)
        << prompt.Last().text;
    EXPECT_NE(prompt.Last().text.find("Move its items to another category"), std::string::npos);

    // A category no item uses goes, once it has no sections either.
    Exec("delete from Sections where SectionName='Green'");
    w->btnNew.Press();
    QTest::keyClick(&w->Description, Qt::Key_Return);  // the whole list again
    ASSERT_TRUE(GoToRow(w->GrdCategory, "CategoryName", "Tea"));
    w->GrdCategory_DblClick();
    prompt.Clear();
    w->btnDelete.Press();
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    // Tea has no items, and its only section Green was removed above, so its delete shows no
    // prompt and removes the row.
    EXPECT_EQ(One("select count(*) from Category where DepartmentID=1 and CategoryID=2"), "0");

    // The section editor refuses to delete Basmati because the same 3 items use it, and the
    // ItemView count stays as before.
    auto sections = std::make_unique<reference::frmSections>(session);
    sections->Load();
    ASSERT_TRUE(GoToRow(sections->SectionGrid, "SectionName", "Basmati"));
    sections->SectionGrid_DblClick();
    prompt.Clear();
    sections->btnDelete.Press();
    EXPECT_EQ(One("select count(*) from Sections where SectionName='Basmati'"), "1");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Section 1 \"Basmati\" is used by 3 items"),
              std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(One(itemView), listed);
}

}  // namespace
