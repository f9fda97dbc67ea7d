// The department reports and the percentage what-if of the purchase report
// window, driven through its controls: report 3 printed with its margins
// written once it is on screen and exported to PDF, the margin report's stop
// at a margin no cost reaches, "Calculate" typed into, and "Calculate
// Percentage" with "Percentage Report" pressed twice.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Session.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Clock.h"
#include "fixtures/DepartmentShop.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/TempFolder.h"
#include "reports/ReportDesigns.h"
#include "reports/frmPurchaseReportDetail.h"

namespace {

using reports::frmPurchaseReportDetail;
using Strings = std::vector<std::string>;

bool AnyDepartmentLine(const Strings& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

QPoint DepartmentTickPoint(const QWidget& box) {
    return QPoint(8, box.height() / 2);
}

class DepartmentWindowTest : public rulestest::DepartmentShop {
  protected:
    void SetUp() override {
        DepartmentShop::SetUp();
        Dept(1, "Grocery", 1, "Food-", 10);
        Dept(2, "Dairy", 1, "Food-", 20);
        Dept(3, "Kid's Toys", 2, "Play", 12);
        Grn(1, 1, QDate(2011, 3, 2), 1, 1000);
        Grn(2, 1, QDate(2011, 3, 3), 2, 500);
        Grn(3, 1, QDate(2011, 3, 5), 3, 300);
        Grn(4, 4, QDate(2011, 3, 1), 2, 100);
        Grn(5, 5, QDate(2011, 3, 10), 2, -50);
        Sale(QDate(2011, 3, 6), 1, 11, 100, 80);
        Sale(QDate(2011, 3, 7), 2, 6, 110, 100);
        Closing("022011", 1, "Grocery", 250);
        Closing("032011", 1, "Grocery", 300);
        session.MainConnection =
            std::make_unique<sql::SqliteConnection>(sql::ConnectionProperties{}, db->FilePath());
        session.MainConnection->Open();
        session.prompt = &prompt;
        session.UserAdmin = 1;
        session.ShopName = "Brivalto Test";
        session.MainConnectionString = "office";
        session.reports = std::make_unique<report::Reports>();
        reports::DeclareReportDesigns(*session.reports);
        w = std::make_unique<frmPurchaseReportDetail>(session);
        w->Show();
        w->Fdate->SetValue(rulestest::kFrom);
        w->TDate->SetValue(rulestest::kTo);
        for (ui::CheckBox* all : {w->AllU, w->AllD})
            QTest::mouseClick(all, Qt::LeftButton, {}, DepartmentTickPoint(*all));
        QTest::mouseClick(w->chkD, Qt::LeftButton, {}, DepartmentTickPoint(*w->chkD));  // clear it
    }
    void TearDown() override {
        w.reset();
        session.reports.reset();
    }

    Strings Shown() {
        report::frmPrint* v = session.reports->OpenViewer();
        return v ? v->CRV->ShownLines() : Strings{};
    }
    void Print(int code) {
        ASSERT_TRUE(w->ReportList->ChooseRowWhere("Condition", std::to_string(code))) << code;
        QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    }
    void Type(ui::TextBox* box, const char* text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    ui::FixedToday fixedToday{rulestest::kToday};
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    std::unique_ptr<frmPurchaseReportDetail> w;
};

TEST_F(DepartmentWindowTest, ThePurchaseSaleSheetIsShownThenItsMarginsWrittenAndExported) {
    ASSERT_FALSE(w->chkD->isChecked());
    Print(3);
    ASSERT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    const Strings shown = Shown();
    EXPECT_TRUE(AnyDepartmentLine(shown, "Department Wise Purchase - Sale Report 1"));
    EXPECT_TRUE(AnyDepartmentLine(shown, "From: Tuesday/01/March/2011 To: Thursday/10/March/2011"));
    // Grocery 1000 + 250 - 300 = 950 and Dairy 500 + 100 - 50 = 550 against
    // 1100 + 660: the group's margin is 260 on 1500.
    EXPECT_TRUE(AnyDepartmentLine(shown,
                                  "Food- | 1,500.00 | 350.00 | -350.00 | 1,500.00 | 1,760.00 | "
                                  "260.00 | 17.33"))
        << shown.size();
    EXPECT_TRUE(AnyDepartmentLine(shown,
                                  "Play | 300.00 | 0.00 | 0.00 | 300.00 | 0.00 | -300.00 | "
                                  "-100.00"));
    EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by DepartmentID"),
              (Strings{"1|15.79", "2|20", "3|12"}));

    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    fixtures::TempFolder folder("department_sheet_pdf");
    const QString path = QString::fromStdString(folder.File("sheet.pdf"));
    ASSERT_TRUE(v->CRV->ExportPdf(path));
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* part :
         {"Department Wise Purchase - Sale Report 1", "Food-", "17.33", "-100.00", "Grand Total"})
        EXPECT_TRUE(text.contains(part)) << part;

    // "All Items" clear: the short form.
    QTest::mouseClick(w->AllI, Qt::LeftButton, {}, DepartmentTickPoint(*w->AllI));
    Print(10);
    EXPECT_FALSE(AnyDepartmentLine(Shown(), "Opening"));
    EXPECT_TRUE(AnyDepartmentLine(Shown(), "Dairy | 500.00 | 660.00 | 10.00"));
}

TEST_F(DepartmentWindowTest, TheMarginReportStopsNamingTheDepartment) {
    Exec("update Department set Margin=-100 where DepartmentID=2");
    Print(9);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown.front().text.find("Dairy"), std::string::npos);
    EXPECT_EQ(session.reports->OpenViewer(), nullptr);
    Exec("update Department set Margin=20 where DepartmentID=2");
    Print(9);
    EXPECT_EQ(prompt.shown.size(), 1u);
    EXPECT_TRUE(AnyDepartmentLine(Shown(), "Department Wise Purchase - Sale Margin Report"));
}

TEST_F(DepartmentWindowTest, CalculateTheCostOfATypedSale) {
    struct Case {
        const char *sale, *percent, *cost, *profit;
    };
    const Case cases[] = {
        {"115", "15", "100", "15"},
        {"100", "0", "100", "0"},
        {"1", "0", "2", "-1"},
        {"", "", "2", "-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sale) + " at " + c.percent);
        Type(w->Sale, c.sale);
        Type(w->P, c.percent);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        EXPECT_EQ(w->Cost->Text(), c.cost);
        EXPECT_EQ(w->Profit->Text(), c.profit);
    }
    EXPECT_TRUE(prompt.shown.empty());
    // No cost reaches a sale at -100 %: said, and the boxes keep their figures.
    Type(w->Sale, "50");
    Type(w->P, "-100");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(w->Cost->Text(), "2");
    EXPECT_EQ(w->Profit->Text(), "-2");
}

TEST_F(DepartmentWindowTest, PercentagesRaiseThePeriodsPurchasesAndSales) {
    QTest::mouseClick(w->btnPercents, Qt::LeftButton);
    ASSERT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    EXPECT_EQ(w->PA->Text(), "1800");
    EXPECT_EQ(w->SA->Text(), "1760");
    EXPECT_EQ(w->TP->Text(), "1800");  // no percent typed
    EXPECT_EQ(w->TS->Text(), "1760");
    Type(w->PP, "10");
    Type(w->SP, "5");
    QTest::mouseClick(w->btnPercents, Qt::LeftButton);
    EXPECT_EQ(w->TP->Text(), "1980");
    EXPECT_EQ(w->TS->Text(), "1848");
    Type(w->SP, "");
    QTest::mouseClick(w->btnPercentReport, Qt::LeftButton);
    QTest::mouseClick(w->btnPercentReport, Qt::LeftButton);
    // 21 % in all on the purchases; every column shown.
    const Strings shown = Shown();
    EXPECT_TRUE(AnyDepartmentLine(shown, "Grocery | 1,210.00 | 0.00 | 0.00 | 1,000.00 | 1,100.00"))
        << ::testing::PrintToString(shown);
    EXPECT_TRUE(AnyDepartmentLine(shown, "Opening"));
}

// Two office computers on one shop: while the other holds the posting lock
// (its Post of the day is under way), every sheet of this window that reads
// the posted bills says so on its first line, naming that computer; the
// purchase listings, which read no bill, never do; once the lock is free,
// none does.
TEST_F(DepartmentWindowTest, ASheetOverTheBillsPrintedWhileAnotherComputerPostsSaysSo) {
    Dept(13, "Bakery", 1, "Food-", 10);
    Sale(QDate(2011, 3, 8), 13, 4, 50, 30);
    const std::vector<fixtures::PrintedSheet> sheets = {
        {"report 3, purchase and sale", [&] { Print(3); }, true},
        {"report 10, profit", [&] { Print(10); }, true},
        {"report 9, margin", [&] { Print(9); }, true},
        {"mart and bakery difference", [&] { QTest::mouseClick(w->btnOther, Qt::LeftButton); },
         true},
        {"report 1, daily goods-received list", [&] { Print(1); }, false},
        {"report 7, purchase report", [&] { Print(7); }, false},
    };
    fixtures::ExpectSheetsTellAnotherComputerPosting(*db, prompt, sheets, [&] { return Shown(); });
}

}  // namespace
