// The voucher window on the demo shop as the operator sees it: demo
// vouchers found by the search and a new row being typed; then the two list
// pages. With BACKOFFICE_SCREENSHOTS set, written there as pictures (run
// under a real display server, such as xvfb-run with QT_QPA_PLATFORM=xcb, to
// look at them).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

#include "core/ListFill.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/ui/Clock.h"
#include "customer_accounts/AccountDesigns.h"
#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/DemoAccounts.h"
#include "customer_accounts/frmVouchers.h"
#include "fixtures/GridOperator.h"
#include "fixtures/ListsIn.h"
#include "fixtures/ShownReport.h"
#include "screens/DemoScreen.h"
#include "tests/fixtures/Waits.h"

namespace {

using screens::Settle;

TEST(VouchersScreen, DemoVouchersInTheGrid) {
    screens::DemoScreen screen("vouchers_screen", {customer_accounts::RegisterWindows},
                               screens::WithReports::Yes);
    auto& prompt = screen.prompt;
    auto& main = screen.main;
    const customer_accounts::DemoAccounts demo =
        customer_accounts::FillDemoAccounts(*screen.session.MainConnection, ui::Today());
    main->mnuPurchaseSummry_Click();
    auto* w = screen.Child<customer_accounts::frmVouchers>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(fixtures::ListsIn(*w));
    Settle();
    EXPECT_EQ(w->VoucherList.Rows(), demo.vouchers - demo.voided);
    EXPECT_EQ(w->VoucherDelList.Rows(), demo.voided);

    // Every live voucher whose narration holds an "e", loaded by the search.
    auto& g = w->Grd;
    w->SearchH.SetText("Narration");
    w->SearchV.SetText("e");
    w->SearchV_DblClick();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    Settle();
    EXPECT_GE(g.Rows(), 6);
    // A new row typed after them: its type, date, narration and parties.
    const int row = g.Rows();
    g.SetCurrentCell(row, g.ColumnAt("Vname"));
    w->VO.ChooseRow(4);
    for (auto [col, text] : {std::pair<const char*, const char*>{"DD", "5"},
                             {"MM", "6"},
                             {"YYYY", "2011"},
                             {"Narration", "Cash from the canteen"},
                             {"DrCode", "499"},
                             {"CrCode", "104"},
                             {"Amount", "2000"}}) {
        g.EditCell(row, g.ColumnAt(col), text);
    }
    g.SetCurrentCell(row, g.ColumnAt("CR"));
    ASSERT_TRUE(w->DD.ChooseRowWhere("PCode", "104"));
    g.SetCurrentCell(row, g.ColumnAt("DR"));
    ASSERT_TRUE(w->DD.ChooseRowWhere("PCode", "499"));
    w->lblError.SetCaption(customer_accounts::CheckTypedDate("05062011").label);
    Settle();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(g.CellText(row, "vDate"), "5/6/2011");
    EXPECT_EQ(g.CellText(row, "CR"), "City Hospital Canteen");

    // The window within the main window's area; the controls above the
    // tabs inside it and wide enough for their text.
    const QRect inMain(w->mapTo(main.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(main->rect().contains(inMain));
    for (QWidget* c :
         std::initializer_list<QWidget*>{&w->btnClr, &w->btnOK, &w->btnCancel, &w->lblSearch,
                                         &w->SearchV, &w->lblSetting, &w->lblError, &g}) {
        SCOPED_TRACE(c->objectName().toStdString());
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r));
        EXPECT_GE(c->width(), c->minimumSizeHint().width());
        if (auto* l = qobject_cast<QLabel*>(c)) {
            EXPECT_GE(c->width(), l->fontMetrics().horizontalAdvance(l->text()));
        }
    }
    // The Arabic-script captions are drawn in a font that has the script.
    if (!QFontDatabase::families(QFontDatabase::Arabic).isEmpty()) {
        EXPECT_TRUE(
            QFontDatabase::writingSystems(g.font().family()).contains(QFontDatabase::Arabic));
    }
    const QString folderName = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        QDir().mkpath(folderName);
        EXPECT_TRUE(main->grab().save(QDir(folderName).filePath("vouchers_entry.png")));
    }
    for (auto [tab, file] : {std::pair<int, const char*>{1, "vouchers_ledger_list.png"},
                             {2, "vouchers_void.png"},
                             {3, "vouchers_report_list.png"}}) {
        w->SSIndexTab1.SetTab(tab);
        Settle();
        if (!folderName.isEmpty()) {
            EXPECT_TRUE(main->grab().save(QDir(folderName).filePath(file)));
        }
    }
    // The trial summary of the demo vouchers in the report window.
    ASSERT_TRUE(w->dbOption.ChooseRowWhere("Options", "All"));
    w->AllAccount.click();
    w->cmdSummary.Press();
    Settle();
    EXPECT_EQ(prompt.Count(), 0);
    report::frmPrint* viewer = screen.session.reports->OpenViewer();
    ASSERT_NE(viewer, nullptr);
    // the rows are read off the window's thread: the sheet is whole once counted
    ASSERT_TRUE(fixtures::WaitUntil([&] { return viewer->CRV->Counted(); }));
    const std::vector<std::string> lines = fixtures::ShownLinesOf(*viewer->CRV);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Trade Debtors") != std::string::npos;
    }));
    if (!folderName.isEmpty()) {
        viewer->resize(1000, 760);
        viewer->show();
        Settle();
        EXPECT_TRUE(viewer->grab().save(QDir(folderName).filePath("trial_summary.png")));
    }
    // The report page: its controls inside the window, wide enough for their
    // text, the demo's areas and parties in its lists.
    EXPECT_GE(w->dbArea.Rows(), 6);
    EXPECT_GE(w->dbParty.Rows(), 9);
    for (QWidget* c : std::initializer_list<QWidget*>{
             &w->lblFDate, &w->FDate, &w->WithDate, &w->dbOption, &w->dbArea, &w->AllArea,
             &w->lblParty, &w->dbParty, &w->AllAccount, &w->cmdSummary, &w->PrintR, &w->Profit,
             &w->lblSummaryNote, &w->ColCap, &w->cmdClose}) {
        SCOPED_TRACE(c->objectName().toStdString());
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r));
        EXPECT_GE(c->width(), c->minimumSizeHint().width());
    }
    main.reset();
    Settle();
}

// A voucher typed with real keys through the key walk, saved, and found
// again by its narration.
TEST(VouchersScreen, AVoucherTypedSavedAndFound) {
    screens::DemoScreen screen("vouchers_typed_screen", {customer_accounts::RegisterWindows});
    customer_accounts::FillDemoAccounts(*screen.session.MainConnection, ui::Today());
    screen.main->mnuPurchaseSummry_Click();
    auto* w = screen.Child<customer_accounts::frmVouchers>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(fixtures::ShowActive(*screen.main));
    Settle();
    auto& g = w->Grd;
    fixtures::ClickCell(g, 0, "Vname");
    w->VO.ChooseRow(3);  // Cash Payment Voucher
    fixtures::PressKey(g, Qt::Key_Return);
    for (const char* part : {"4", "5", "2011"}) {
        fixtures::TypeKeys(g, part);
        fixtures::PressKey(g, Qt::Key_Return);
    }
    fixtures::TypeKeys(g, "Gas bill for May");
    fixtures::PressKey(g, Qt::Key_Return);
    fixtures::TypeKeys(g, "501");
    fixtures::PressKey(g, Qt::Key_Return);
    fixtures::TypeKeys(g, "499");
    fixtures::PressKey(g, Qt::Key_Return);
    fixtures::TypeKeys(g, "2450");
    fixtures::PressKey(g, Qt::Key_Return);
    EXPECT_EQ(g.CellText(0, "DR"), "Purchases");
    EXPECT_EQ(g.CellText(0, "CR"), "Cash in Hand")
        << g.CellText(0, "CrCode") << "/" << g.CellText(0, "Amount") << "/" << g.Rows();
    w->btnOK.Press();
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0) << (screen.prompt.Count() ? screen.prompt.Last().text : "");
    EXPECT_EQ(g.CellText(0, "VCode"), "13");
    // found again: a double-click in its narration, then in the search box
    fixtures::DoubleClickCell(g, 0, "Narration");
    w->SearchV.SetText("Gas");
    w->SearchV_DblClick();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    Settle();
    ASSERT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.CellText(0, "VCode"), "13");
    EXPECT_EQ(g.CellText(0, "vDate"), "04/05/2011");
    EXPECT_EQ(g.CellText(0, "Amount"), "2450");
    w->lblError.SetCaption(customer_accounts::CheckTypedDate("04052011").label);
    const QString folderName = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        QDir().mkpath(folderName);
        EXPECT_TRUE(screen.main->grab().save(QDir(folderName).filePath("vouchers_typed.png")));
    }
    screen.main.reset();
    Settle();
}

}  // namespace
