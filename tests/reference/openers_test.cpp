// How the reference editors are reached: the main window's menus and the F2 /
// F3 keys of the lookup combos.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <algorithm>

#include "app/main/CoreWindows.h"
#include "app/main/frmMain.h"
#include "app/startup/frmBackup.h"
#include "core/SessionWindow.h"
#include "core/WindowRegistry.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Keys.h"
#include "fixtures/MainWindowTest.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "reference/FrmDepartment.h"
#include "reference/LookupKeys.h"
#include "reference/frmBranch.h"
#include "reference/frmCategory.h"
#include "reference/frmOption.h"
#include "reference/frmOption2.h"
#include "reference/frmSections.h"
#include "reference/frmSupplier.h"

using reference::LookupCombo;

namespace {

class OpenersTest : public reftest::MainWindowTest {
  protected:
    // The reference editors are registered under their window names, so the main window's
    // ShowShared, OpenNew and menus can find them.
    void RegisterWindows(core::WindowRegistry& windows) override {
        reference::RegisterWindows(windows);
    }
};

// What the operator sees of a window: every box, tick, list and its caption.
std::vector<std::string> Snapshot(QWidget& w) {
    // The caption comes first. Each child is then keyed by its object name. A grid contributes
    // every cell joined by "|". A combo contributes its text and row count, not its rows.
    std::vector<std::string> out{"caption=" + w.windowTitle().toStdString()};
    for (QWidget* c : w.findChildren<QWidget*>()) {
        const std::string name = c->objectName().toStdString();
        if (auto* g = dynamic_cast<ui::DataGrid*>(c)) {
            std::string rows;
            for (int r = 0; r < g->Rows(); ++r)
                for (int k = 0; k < g->Cols(); ++k) rows += g->CellText(r, k) + "|";
            out.push_back(name + " rows=" + rows);
        } else if (auto* combo = dynamic_cast<ui::DataCombo*>(c)) {
            out.push_back(name + " text=" + combo->Text() +
                          " rows=" + std::to_string(combo->Rows()));
        } else if (auto* box = dynamic_cast<ui::TextBox*>(c)) {
            out.push_back(name + " text=" + box->Text());
        } else if (auto* memo = dynamic_cast<ui::MemoBox*>(c)) {
            out.push_back(name + " memo=" + memo->Text());
        } else if (auto* tick = dynamic_cast<QCheckBox*>(c)) {
            out.push_back(name + " tick=" + std::to_string(tick->checkState()));
        }
    }
    // Sorting makes two snapshots equal whatever order findChildren returns the controls in.
    std::sort(out.begin(), out.end());
    return out;
}

// The operator's traces: text in every box, every tick turned.
void Scribble(QWidget& w) {
    // Read-only boxes are skipped because the operator cannot type there. Every tick is flipped,
    // so each one differs from its loaded state.
    for (auto* box : w.findChildren<ui::TextBox*>())
        if (!box->isReadOnly()) box->SetText("scribbled 12");
    for (auto* memo : w.findChildren<ui::MemoBox*>()) memo->SetText("scribbled");
    for (auto* tick : w.findChildren<QCheckBox*>()) tick->setChecked(!tick->isChecked());
}

struct ReopenCase {
    const char* name;
    bool shared;  // one shared window, or a new one per opening
};

// The core and backup windows are registered as well, so the frmMessage and frmBackup cases can
// open. The user and department rows give the windows' lists something to show.
class ReopenFresh : public OpenersTest, public ::testing::WithParamInterface<ReopenCase> {
  protected:
    void SetUp() override {
        OpenersTest::SetUp();
        core::RegisterCoreWindows(registry);
        core::startup::RegisterBackupWindow(registry);
        session.UserAdmin = 1;
        fixtures::Shop(*db).AddNamedDepartments({"Grocery"});
        Exec(
            "insert into UserMaster (UserId, UserName, UserPassword, Inventory) values (1, 'Asif', "
            "'pw', 1)");
    }
    // The session's option fields are set before every opening, because frmOption and frmOption2
    // take their table, key, grid query and combo query from the session when they open.
    QWidget* OpenIt() {
        const ReopenCase c = GetParam();
        session.OptionTable = "City";
        session.OptionKeyColumn = "CityID";
        session.OptionGridSql = "select CityID, City from City";
        session.SqlText = "select CountryID, Description from Country";
        return c.shared ? main->ShowShared(c.name) : main->OpenNew(c.name);
    }
};

// A window unloaded and opened again starts as a freshly loaded one.
TEST_P(ReopenFresh, AWindowOpenedAgainShowsNothingOfItsLastUse) {
    QWidget* first = OpenIt();
    ASSERT_NE(first, nullptr) << GetParam().name;
    const std::vector<std::string> fresh = Snapshot(*first);
    Scribble(*first);
    // If scribbling changed nothing, the final equality would prove nothing, so the test stops
    // here.
    ASSERT_NE(Snapshot(*first), fresh) << "nothing to scribble on in " << GetParam().name;
    auto* w = dynamic_cast<ui::Window*>(first);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Unload());
    // OpenIt sets SqlText back before opening, so the second window opens under the same session
    // settings as the first. Only its own leftovers could then make it differ.
    session.SqlText = "changed by another window";
    QWidget* again = OpenIt();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Snapshot(*again), fresh) << GetParam().name;
}

// The shared windows are shown again through ShowShared. The two code-table editors get a new
// window on each opening.
INSTANTIATE_TEST_SUITE_P(
    Windows, ReopenFresh,
    ::testing::Values(ReopenCase{"FrmDepartment", true}, ReopenCase{"frmCategory", true},
                      ReopenCase{"frmSections", true}, ReopenCase{"frmSupplier", true},
                      ReopenCase{"frmBranch", true}, ReopenCase{"frmUser", true},
                      ReopenCase{"frmBackup", true}, ReopenCase{"frmMessage", true},
                      ReopenCase{"frmOption", false}, ReopenCase{"frmOption2", false}),
    [](const auto& c) { return std::string(c.param.name); });

// The department editor closes itself after a save; opened again it is empty,
// and a new department saved then is a new row, not the last one overwritten.
TEST_F(OpenersTest, TheDepartmentEditorReopenedAfterASaveIsEmpty) {
    // btnSave_Click closes the department editor, so the second ShowShared opens it afresh.
    auto* first = dynamic_cast<reference::FrmDepartment*>(main->ShowShared("FrmDepartment"));
    ASSERT_NE(first, nullptr);
    first->Description.SetText("Grocery");
    first->DDiscount.SetText("5");
    first->btnSave_Click();
    auto* again = dynamic_cast<reference::FrmDepartment*>(main->ShowShared("FrmDepartment"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->DepartmentId.Text(), "");
    EXPECT_EQ(again->Description.Text(), "");
    EXPECT_EQ(again->DDiscount.Text(), "");
    again->Description.SetText("Bakery");
    again->btnSave_Click();
    // Bakery gets the next number, 2, instead of overwriting Grocery. Its empty discount is stored
    // as 0.
    EXPECT_EQ(
        Rows(
            "select DepartmentID, DepartmentName, DDiscount from Department order by DepartmentID"),
        (std::vector<std::string>{"1|Grocery|5", "2|Bakery|0"}));
}

// A new window loads in its place in the window area, so it stands where its
// load puts it, however many are open; and its frame shows all its controls.
TEST_F(OpenersTest, NewWindowsStandWhereTheirLoadPutsThem) {
    // The salesman and credit-bill menus each open a frmOption, and the currency menu opens a
    // frmOption2.
    main->resize(1000, 700);
    main->mnuSaleMan_Click();
    main->mnuCrBills_Click();
    main->mnuCurrency_Click();
    auto frameOf = [](QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); };
    auto options = Open<reference::frmOption>();
    ASSERT_EQ(options.size(), 2u);
    for (auto* o : options) {
        ASSERT_NE(frameOf(o), nullptr);
        // Both code-table editors stand at the same point, even though the second opened after the
        // first. The expected x is 3435 / 15, which is 229 in integer division.
        EXPECT_EQ(frameOf(o)->pos(), QPoint(3435 / 15, 0));
    }
    auto twoLevel = Open<reference::frmOption2>();
    ASSERT_EQ(twoLevel.size(), 1u);
    EXPECT_EQ(frameOf(twoLevel[0])->pos(), QPoint(0, 0));
    // Every frame must be at least its minimum size hint, so no control in it is cut off.
    for (QWidget* w : main->ChildWindows()) {
        QMdiSubWindow* f = frameOf(w);
        EXPECT_GE(f->width(), f->minimumSizeHint().width()) << w->objectName().toStdString();
        EXPECT_GE(f->height(), f->minimumSizeHint().height()) << w->objectName().toStdString();
    }
}

// Three menus open three separate code-table editors, in click order.
TEST_F(OpenersTest, MenusOpenCodeTableEditorsOnTheirTables) {
    Exec("insert into BARCODEUSER values (1, 'Asif')");
    main->mnuSaleMan_Click();
    main->mnuCrBills_Click();
    main->mnuStatus_Click();
    auto editors = Open<reference::frmOption>();
    ASSERT_EQ(editors.size(), 3u);
    EXPECT_EQ(editors[0]->Table(), "BARCODEUSER");
    EXPECT_EQ(editors[0]->grid.Rows(), 1);
    // One row, Asif with code 1, exists, so the offered code is 2.
    EXPECT_EQ(editors[0]->IntCode.Text(), "2");
    EXPECT_EQ(editors[1]->Table(), "CrUsers");
    EXPECT_EQ(editors[2]->Table(), "Status");
    // The first one still saves where it was opened for.
    editors[0]->txtDescription.SetText("Bilal");
    // Opening the other two editors did not retarget the first: its row goes to BARCODEUSER, and
    // Status stays empty.
    editors[0]->cmdSave_Click();
    EXPECT_EQ(Rows("select Userid, users from BARCODEUSER order by Userid"),
              (std::vector<std::string>{"1|Asif", "2|Bilal"}));
    EXPECT_EQ(One("select count(*) from Status"), "0");
}

TEST_F(OpenersTest, CurrencyMenuOpensTheTwoLevelEditor) {
    main->mnuCurrency_Click();
    auto editors = Open<reference::frmOption2>();
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0]->Table(), "Currency");
    EXPECT_EQ(editors[0]->Caption(), "::..CURRENCY INFORMATION..::");
    EXPECT_EQ(editors[0]->Label1.text().toStdString(), "CountryID");
}

// A second click on the menu shows the same branch window instead of adding another.
TEST_F(OpenersTest, BranchMenuShowsTheOneBranchWindow) {
    main->mnuBranch_Click();
    main->mnuBranch_Click();
    EXPECT_EQ(Open<reference::frmBranch>().size(), 1u);
}

// For an item combo, F2 shows the named shared editor. For the others, F2 opens a code-table
// editor on the given table.
struct F2Case {
    LookupCombo combo;
    const char* shared;  // the shared editor F2 shows; nullptr: a code-table editor
    const char* table;
};

class LookupF2 : public OpenersTest, public ::testing::WithParamInterface<F2Case> {};

TEST_P(LookupF2, OpensTheEditorOfTheCombosTable) {
    const F2Case c = GetParam();
    // A window of the main window's area holding the combo (the main window owns it).
    auto* owner = new core::SessionWindow(session);
    auto* combo = new ui::DataCombo(owner, "cboLookup");
    main->ShowChild(owner);
    // The combo sits in a window shown in the main window's area. LookupComboKeyStroke returns
    // true when it handles F2.
    EXPECT_TRUE(reference::LookupComboKeyStroke(c.combo, *combo, *owner, ui::kKeyF2));
    auto options = Open<reference::frmOption>();
    if (c.shared) {
        EXPECT_NE(main->SharedWindow(c.shared), nullptr);
        // Item rows carry more columns than the code-table editor has, so none must open.
        EXPECT_TRUE(options.empty()) << "the two-column editor cannot store these rows";
    } else {
        ASSERT_EQ(options.size(), 1u);
        EXPECT_EQ(options[0]->Table(), c.table);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Combos, LookupF2,
    ::testing::Values(F2Case{LookupCombo::ItemDepartment, "FrmDepartment", nullptr},
                      F2Case{LookupCombo::ItemCategory, "frmCategory", nullptr},
                      F2Case{LookupCombo::ItemSection, "frmSections", nullptr},
                      F2Case{LookupCombo::City, nullptr, "City"},
                      F2Case{LookupCombo::Country, nullptr, "Country"}));

TEST_F(OpenersTest, F3RefillsAnItemCombo) {
    core::SessionWindow owner(session);
    ui::DataCombo combo(&owner, "cboCategory");
    fixtures::Shop(*db).AddCategory(1, "Veg", 1).AddCategory(2, "Tea", 2);
    int other = ui::kKeyF4;
    // F4 is not handled, so the call returns false and the combo is left as it was.
    EXPECT_FALSE(reference::LookupComboKeyStroke(LookupCombo::ItemCategory, combo, owner, other));
    EXPECT_TRUE(
        reference::LookupComboKeyStroke(LookupCombo::ItemCategory, combo, owner, ui::kKeyF3));
    // After F3 the combo holds an empty first entry, then Tea before Veg, although Veg was added
    // first.
    EXPECT_EQ(reftest::Column(combo, "CategoryName"), (std::vector<std::string>{"", "Tea", "Veg"}));
}

TEST_F(OpenersTest, SupplierCityKeysOpenTheCityEditorAndRefreshTheList) {
    Exec("insert into City values (1, 'Lahore')");
    auto* supplier = dynamic_cast<reference::frmSupplier*>(main->ShowShared("frmSupplier"));
    ASSERT_NE(supplier, nullptr);
    EXPECT_EQ(supplier->City.Rows(), 1);
    // A country editor opened meanwhile does not redirect the city editor.
    int key = ui::kKeyF2;
    // The key is set anew before each call, so each handler gets F2 whatever the previous call
    // left in the variable.
    supplier->City_KeyStroke(key, 0);
    key = ui::kKeyF2;
    supplier->Country_KeyStroke(key, 0);
    auto editors = Open<reference::frmOption>();
    // The city editor and the country editor are two separate windows, each on its own table.
    ASSERT_EQ(editors.size(), 2u);
    EXPECT_EQ(editors[0]->Table(), "City");
    EXPECT_EQ(editors[1]->Table(), "Country");
    editors[0]->txtDescription.SetText("Multan");
    editors[0]->cmdSave_Click();
    // The new city reaches the supplier's combo after F3 there.
    EXPECT_EQ(supplier->City.Rows(), 1);
    key = ui::kKeyF3;
    supplier->City_KeyStroke(key, 0);
    EXPECT_EQ(reftest::Column(supplier->City, "City"),
              (std::vector<std::string>{"Lahore", "Multan"}));
}

}  // namespace
