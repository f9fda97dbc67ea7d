// The list combo's check of a typed text: the chosen values follow what the
// box shows, so a save never writes the code of a row the box no longer names.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "core/ui/DataCombo.h"

namespace {

class ComboTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        combo.SetColumns({"SupplierID", "SupplierName"});
        combo.SetDisplayColumn(1);
        combo.AddRow({"4", "Acme"});
        combo.AddRow({"7", "Bolt"});
        combo.AddRow({"9", "Acme"});  // a second supplier of the same name
        combo.show();
        QApplication::setActiveWindow(&combo);
        combo.setFocus();
    }
    void Type(const QString& text) {
        combo.lineEdit()->selectAll();
        QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(combo.lineEdit(), text);
    }
    ui::DataCombo combo{nullptr, "Supplier"};
};

TEST_F(ComboTextTest, ATypedTextSettlesOnTheRowItNamesOrOnNone) {
    struct Case {
        const char* typed;
        bool entry;
        const char* code;   // the chosen SupplierID after the check
        const char* shown;  // the text the box shows after the check
    } cases[] = {
        {"Bolt", true, "7", "Bolt"},
        {" bolt ", true, "7", " bolt "},  // case and outer blanks aside
        {"7", true, "7", "Bolt"},         // the code of an entry shows the entry
        {"12", false, "", "12"},
        {"Bol", false, "", "Bol"},
        {"", true, "", ""},  // empty: nothing chosen, the caller says it is missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        combo.ChooseRow(1);  // Bolt chosen first: its values must not outlive the text
        Type(QString::fromUtf8(c.typed));
        EXPECT_EQ(combo.SettleText("SupplierID"), c.entry);
        EXPECT_EQ(combo.Value("SupplierID"), c.code);
        EXPECT_EQ(combo.Text(), c.shown);
    }
}

TEST_F(ComboTextTest, TypingAwayFromAChosenRowForgetsItsValues) {
    combo.ChooseRow(1);
    ASSERT_EQ(combo.Value("SupplierID"), "7");
    Type("12");
    EXPECT_EQ(combo.Value("SupplierID"), "");
    EXPECT_EQ(combo.Row(), -1);
}

TEST_F(ComboTextTest, TheChosenRowWinsOverAnotherOfTheSameName) {
    combo.ChooseRow(2);  // the second Acme
    EXPECT_TRUE(combo.SettleText("SupplierID"));
    EXPECT_EQ(combo.Value("SupplierID"), "9");
    // A record loaded into the box (its code set, not chosen from the list).
    combo.ClearValues();
    combo.SetValue("SupplierID", "9");
    combo.SetText("Acme");
    EXPECT_TRUE(combo.SettleText("SupplierID"));
    EXPECT_EQ(combo.Value("SupplierID"), "9");
}

// A record loaded into the box whose code the list does not hold (the list
// not filled yet) keeps its code until the operator types over it.
TEST_F(ComboTextTest, ALoadedCodeTheListDoesNotHoldStaysUntilTyped) {
    combo.SetValue("SupplierID", "12");
    combo.SetText("Kestrel");
    EXPECT_TRUE(combo.SettleText("SupplierID"));
    EXPECT_EQ(combo.Value("SupplierID"), "12");
    Type("Kestrel");
    EXPECT_FALSE(combo.SettleText("SupplierID"));
    EXPECT_EQ(combo.Value("SupplierID"), "");
}

TEST_F(ComboTextTest, TheRefusalNamesTheBoxAndTheText) {
    Type("12");
    EXPECT_EQ(ui::ListEntryRefusal(combo, "Supplier", "SupplierID"),
              "Supplier: \"12\" is not in the list.\nChoose one of its entries or type the code "
              "of one. Nothing was saved.");
    Type("Acme");
    EXPECT_EQ(ui::ListEntryRefusal(combo, "Supplier", "SupplierID"), "");
    EXPECT_EQ(combo.Value("SupplierID"), "4");
}

}  // namespace
