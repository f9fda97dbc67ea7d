// The floor window's "BarCode": the label file of its lines, the label
// command, the option boxes afterwards.
#include <QFile>

#include "core/Settings.h"
#include "fixtures/GridOperator.h"
#include "fixtures/TempFolder.h"
#include "floor/FloorTestShop.h"

namespace floortest {
namespace {

class FloorLabels : public FloorWindowTest {
  protected:
    void SetUp() override {
        FloorWindowTest::SetUp();
        settings =
            std::make_unique<core::Settings>(core::Settings::Defaults(folder.Path().string()));
        settings->Set("Labels/Folder", folder.File("labels"));
        session.settings = settings.get();
        // What the installation's command would do: take the file's copy.
        const std::string script = folder.File("send-labels");
        QFile f(QString::fromStdString(script));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\ncp \"$1\" '" + folder.File("sent") + "'\n").c_str());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        command = script;
        auto& g = w->GrdDetails;
        g.RemoveAll();
        Line("1", "4021", "sugar", "2", "85");
        Line("2", "77", "salt p", "1", "4.50");
    }
    void Line(const std::string& r, const std::string& barcode, const std::string& description,
              const std::string& qty, const std::string& sale) {
        auto& g = w->GrdDetails;
        g.AddRow({});
        const int row = g.Rows() - 1;
        g.SetCellText(row, "R", r);
        g.SetCellText(row, "BarCode", barcode);
        g.SetCellText(row, "Description", description);
        g.SetCellText(row, "Qty", qty);
        g.SetCellText(row, "Sale", sale);
    }
    std::string LabelFile() {
        QFile f(QString::fromStdString(folder.File("labels") + "/dorvel.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<none>";
    }
    std::vector<int> Ticks() {
        return {w->chkAll.Value(), w->ChkP.Value(), w->ChkPu.Value(), w->Ch5.Value()};
    }

    fixtures::TempFolder folder{"floor-labels"};
    std::unique_ptr<core::Settings> settings;
    std::string command;
};

// Each line prints its quantity ("All" and the label counts play no part);
// "Rs.5" and "P" apply; the boxes are unticked afterwards.
TEST_F(FloorLabels, TheLinesLabelsAndTheOptionBoxes) {
    settings->Set("Labels/FloorCommand", command);
    w->btnBarCoe.Click();
    EXPECT_EQ(prompt.Count(), 0);
    std::string file = LabelFile();
    EXPECT_EQ(file.rfind("\r\n^XA \r\n^FO060,20^A0N,15,15^FDBrivalto^FS\r\n", 0), 0u) << file;
    EXPECT_NE(file.find("^FO340,20"), std::string::npos);  // two labels: left and middle
    EXPECT_EQ(file.find("^FO630,20"), std::string::npos);
    EXPECT_EQ(file.find("Salt"), std::string::npos);

    for (ui::CheckBox* b : {&w->chkAll, &w->ChkP, &w->Ch5}) b->SetValue(1);
    w->btnBarCoe.Click();
    file = LabelFile();
    EXPECT_NE(file.find("^FDSalt P^FS"), std::string::npos) << file;
    EXPECT_EQ(file.find("Sugar"), std::string::npos);
    EXPECT_EQ(Ticks(), (std::vector<int>{0, 0, 0, 0}));
}

// Without the label command the file is written all the same and the
// operator is told which setting is missing; the boxes are unticked.
TEST_F(FloorLabels, AMissingCommandIsReported) {
    w->Ch5.SetValue(1);
    w->btnBarCoe.Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Labels/FloorCommand"), std::string::npos)
        << prompt.Last().text;
    EXPECT_NE(LabelFile().find("Salt P"), std::string::npos);
    EXPECT_EQ(Ticks(), (std::vector<int>{0, 0, 0, 0}));
}

// The floor window's settings grid edits the same table as the order
// window's, with the same checks: this computer's row typed with the keys,
// a value a label cannot use refused naming the cell.
TEST_F(FloorLabels, TheSettingsGridTypesThisComputersRow) {
    settings->Set("Computer/Name", "FLOOR-1");
    w->resize(1260, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    for (int i = 0; i < w->PurchaseTab.count(); ++i)
        if (w->PurchaseTab.TabCaption(i) == "Edit Rows") w->PurchaseTab.SetTab(i);
    fixtures::Settle();
    auto& g = w->BarCode3;
    ASSERT_EQ(g.Rows(), 0);
    auto type = [&](int row, const char* column, const char* text) {
        fixtures::ClickCell(g, row, "SrNO");
        fixtures::ClickCell(g, row, column);
        fixtures::TypeKeys(g, text);
        fixtures::PressKey(g, Qt::Key_Return);
    };
    // the size first: a position before it is refused, naming X0
    type(0, "Y1", "30");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("label setting X0"), std::string::npos) << prompt.Last().text;
    EXPECT_TRUE(Rows("select * from TscSetting").empty());
    prompt.Clear();
    type(0, "X0", "104");
    type(0, "Y0", "x");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("label setting Y0"), std::string::npos) << prompt.Last().text;
    EXPECT_EQ(Rows("select Y0 from TscSetting"), std::vector<std::string>{"NULL"});
    EXPECT_EQ(g.CellText(0, "Y0"), "");
    prompt.Clear();
    type(0, "Y0", "25");
    type(0, "Y1", "30");
    type(0, "X1", "60");
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(Rows("select ComputerName, X1, Y1 from TscSetting"),
              std::vector<std::string>{"FLOOR-1|60|30"});
    EXPECT_EQ(g.CellText(0, "Y0"), "25");
    w->close();
}

}  // namespace
}  // namespace floortest
