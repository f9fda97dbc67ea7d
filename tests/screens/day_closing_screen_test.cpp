// The day-closing window on the demo shop after the till checks of the
// demo's two counters; with BACKOFFICE_SCREENSHOTS set, written there as a
// picture (run under a real display server, such as xvfb-run with
// QT_QPA_PLATFORM=xcb, to look at it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>

#include "core/startup/Main.h"
#include "core/ui/Clock.h"
#include "day_closing/FrmDailyReport.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

TEST(DayClosingScreen, TheTillChecksOfTheDemoCounters) {
    screens::DemoScreen screen("day_closing_screen", {day_closing::RegisterWindows});
    auto& main = screen.main;
    // what the program's start does to the shop database, SaleCheckTable
    // among it
    for (const std::string& s : core::startup::StartUpStatements())
        screen.session.MainConnection->Execute(s);
    main->mnuDepartmentWiseSale_Click();
    auto* w = screen.Child<day_closing::FrmDailyReport>();
    ASSERT_NE(w, nullptr);
    Settle();
    // the menu shows the one shared window
    main->mnuDepartmentWiseSale_Click();
    EXPECT_EQ(screen.Child<day_closing::FrmDailyReport>(), w);

    w->CounterList->SetText("12");
    w->TillChecks->click();
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0);  // both counters checked, nothing to report
    // both shifts of both counters, then the day's totals
    ASSERT_EQ(w->Grid->Rows(), 5);
    EXPECT_EQ(w->Grid->CellText(0, "Till"), "1");
    EXPECT_EQ(w->Grid->CellText(1, "Shift"), "Evening");
    EXPECT_EQ(w->Grid->CellText(4, "Till"), "All");
    double total = 0;
    for (int r = 0; r < 4; ++r) total += w->Grid->CellNumber(r, "Total");
    EXPECT_EQ(w->Grid->CellNumber(4, "Total"), total);
    EXPECT_EQ(w->Grid2->Rows(), 5);    // a cleared bill in each shift
    EXPECT_EQ(w->DelGrid->Rows(), 3);  // a deleted bill on each counter
    EXPECT_EQ(screen.session.MainConnection->Execute("select count(*) from SaleCheckTable")
                  .Field(0)
                  .Number(),
              4);

    // The window within the main window's area; its controls inside it.
    const QRect inMain(w->mapTo(main.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(main->rect().contains(inMain));
    for (QWidget* c : std::initializer_list<QWidget*>{
             w->FDate, w->TDate, w->CounterList, w->ShiftID, w->ReportList, w->cmdOpen,
             w->btnPostStock, w->Bar, w->BtnPrint, w->cmdEndDay, w->TillChecks, w->btnClearPost,
             w->btnClose, w->Grid, w->Grid2, w->DelGrid}) {
        SCOPED_TRACE(c->objectName().toStdString());
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r));
        EXPECT_TRUE(c->isVisible());
        if (auto* b = qobject_cast<QPushButton*>(c)) {
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8);
        }
    }
    const QString folderName = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        QDir().mkpath(folderName);
        EXPECT_TRUE(main->grab().save(QDir(folderName).filePath("day_closing_demo.png")));
    }
    main.reset();
    Settle();
}

}  // namespace
