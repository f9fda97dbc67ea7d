// How the reference editors are reached: the main window's menus and the F2 /
// F3 keys of the lookup combos.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include "RefTestDb.h"
#include "core/WindowRegistry.h"
#include "core/main/frmMain.h"
#include "core/ui/DataCombo.h"
#include "core/ui/Keys.h"
#include "reference/FrmDepartment.h"
#include "reference/LookupKeys.h"
#include "reference/frmBranch.h"
#include "reference/frmCategory.h"
#include "reference/frmOption.h"
#include "reference/frmOption2.h"
#include "reference/frmSections.h"
#include "reference/frmSupplier.h"
#include "core/SessionWindow.h"
#include "fixtures/ProgramObservers.h"

using reference::LookupCombo;

namespace {

class OpenersTest : public reftest::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        reference::RegisterWindows(registry);
        main = std::make_unique<core::frmMain>(session, registry);
        main->show();
    }
    void TearDown() override {
        main.reset();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    template <class W>
    std::vector<W*> Open() {
        std::vector<W*> out;
        for (QWidget* w : main->ChildWindows())
            if (auto* x = dynamic_cast<W*>(w)) out.push_back(x);
        return out;
    }

    core::WindowRegistry registry;
    fixtures::EndProgramRecorder ending;  // the main window closes in TearDown
    std::unique_ptr<core::frmMain> main;
};

TEST_F(OpenersTest, EveryEditorIsRegistered) {
    for (const char* name :
         {"frmOption", "frmOption2", "FrmDepartment", "frmCategory", "frmSections", "frmSupplier", "frmBranch"})
        EXPECT_TRUE(main->Available(name)) << name;
}

TEST_F(OpenersTest, MenusOpenCodeTableEditorsOnTheirTables) {
    Exec("insert into BARCODEUSER values (1, 'Asif')");
    main->mnuSaleMan_Click();
    main->mnuCrBills_Click();
    main->mnuStatus_Click();
    auto editors = Open<reference::frmOption>();
    ASSERT_EQ(editors.size(), 3u);
    EXPECT_EQ(editors[0]->Table(), "BARCODEUSER");
    EXPECT_EQ(editors[0]->grid.Rows(), 1);
    EXPECT_EQ(editors[0]->IntCode.Text(), "2");
    EXPECT_EQ(editors[1]->Table(), "CrUsers");
    EXPECT_EQ(editors[2]->Table(), "Status");
    // The first one still saves where it was opened for.
    editors[0]->txtDescription.SetText("Bilal");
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

TEST_F(OpenersTest, BranchMenuShowsTheOneBranchWindow) {
    main->mnuBranch_Click();
    main->mnuBranch_Click();
    EXPECT_EQ(Open<reference::frmBranch>().size(), 1u);
}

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
    EXPECT_TRUE(reference::LookupComboKeyStroke(c.combo, *combo, *owner, ui::kKeyF2));
    auto options = Open<reference::frmOption>();
    if (c.shared) {
        EXPECT_NE(main->SharedWindow(c.shared), nullptr);
        EXPECT_TRUE(options.empty()) << "the two-column editor cannot store these rows";
    } else {
        ASSERT_EQ(options.size(), 1u);
        EXPECT_EQ(options[0]->Table(), c.table);
    }
}

INSTANTIATE_TEST_SUITE_P(Combos, LookupF2,
                         ::testing::Values(F2Case{LookupCombo::ItemDepartment, "FrmDepartment", nullptr},
                                           F2Case{LookupCombo::ItemCategory, "frmCategory", nullptr},
                                           F2Case{LookupCombo::ItemSection, "frmSections", nullptr},
                                           F2Case{LookupCombo::City, nullptr, "City"},
                                           F2Case{LookupCombo::Country, nullptr, "Country"}));

TEST_F(OpenersTest, F3RefillsAnItemCombo) {
    core::SessionWindow owner(session);
    ui::DataCombo combo(&owner, "cboCategory");
    Exec("insert into Category values (1, 'Veg', 1), (2, 'Tea', 2)");
    int other = ui::kKeyF4;
    EXPECT_FALSE(reference::LookupComboKeyStroke(LookupCombo::ItemCategory, combo, owner, other));
    EXPECT_TRUE(reference::LookupComboKeyStroke(LookupCombo::ItemCategory, combo, owner, ui::kKeyF3));
    EXPECT_EQ(reftest::Column(combo, "CategoryName"), (std::vector<std::string>{"", "Tea", "Veg"}));
}

TEST_F(OpenersTest, SupplierCityKeysOpenTheCityEditorAndRefreshTheList) {
    Exec("insert into City values (1, 'Lahore')");
    auto* supplier = dynamic_cast<reference::frmSupplier*>(main->ShowShared("frmSupplier"));
    ASSERT_NE(supplier, nullptr);
    EXPECT_EQ(supplier->City.Rows(), 1);
    // A country editor opened meanwhile does not redirect the city editor.
    int key = ui::kKeyF2;
    supplier->City_KeyStroke(key, 0);
    key = ui::kKeyF2;
    supplier->Country_KeyStroke(key, 0);
    auto editors = Open<reference::frmOption>();
    ASSERT_EQ(editors.size(), 2u);
    EXPECT_EQ(editors[0]->Table(), "City");
    EXPECT_EQ(editors[1]->Table(), "Country");
    editors[0]->txtDescription.SetText("Multan");
    editors[0]->cmdSave_Click();
    // The new city reaches the supplier's combo after F3 there.
    EXPECT_EQ(supplier->City.Rows(), 1);
    key = ui::kKeyF3;
    supplier->City_KeyStroke(key, 0);
    EXPECT_EQ(reftest::Column(supplier->City, "City"), (std::vector<std::string>{"Lahore", "Multan"}));
}

}  // namespace
