// Windows as the operator sees them, checked through their controls and, when
// BACKOFFICE_SCREENSHOTS names a folder, written there as pictures (run under
// a real display server, such as xvfb-run with QT_QPA_PLATFORM=xcb, to look
// at them).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <memory>

#include "app/main/CoreWindows.h"
#include "app/main/OnScreen.h"
#include "app/main/frmMain.h"
#include "app/setup/frmSetting.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/WindowRegistry.h"
#include "core/report/Design.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/ui/Prompt.h"
#include "core/ui/QtPrompt.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "fixtures/ShownReport.h"
#include "reference/FrmDepartment.h"
#include "reference/LookupKeys.h"

namespace {

// Writes the picture when a folder is named; the tests check the controls.
void Keep(const QPixmap& picture, const char* name) {
    // Each call reads the folder anew and returns at once when none is named, so the tests run the
    // same without writing anything; a failed save fails the test, but the fatal assertion only
    // leaves Keep.
    const QString folder = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    ASSERT_TRUE(picture.save(QDir(folder).filePath(QString(name) + ".png"))) << name;
}

// Five rounds instead of one, so events posted while handling an earlier round also run; it is a
// fixed count, not a wait until the queue is empty.
void SettleWindow() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class Screens : public ::testing::Test {
  protected:
    void SetUp() override {
        // The static counter gives every test its own database (screens_0, screens_1, ...), so a
        // save in one test is never seen by another.
        static std::atomic<int> n{0};
        auto c = fixtures::NewShopDatabase("screens_" + std::to_string(n++));
        session.MainConnection = std::move(c);
        // The connection string is read through the session only after the connection has been
        // moved into it.
        session.MainConnectionString = session.MainConnection->ConnectionString();
        session.prompt = &prompt;
        session.UserAdmin = 1;
        session.ShopName = "Brivalto";
        session.reports = std::make_unique<report::Reports>();
        // The report that TheReportViewersPageCounterAfterNext creates with New: a title and two
        // columns, Description 30 wide and Price 10 wide.
        session.reports->Declare("ScreenItemList", [](report::Design& d) {
            d.Text("Title", report::Place::ReportHeader, "Items", report::Style::Title)
                .Columns(
                    {report::Txt("Description", "Item", 30), report::Num("Price", "Price", 10)});
        });
        // Both registrations come before frmMain is built, because the main window is handed the
        // registry.
        reference::RegisterWindows(registry);
        core::RegisterCoreWindows(registry);
        main = std::make_unique<core::frmMain>(session, registry);
        main->resize(1100, 760);
        main->show();
        SettleWindow();
    }
    void TearDown() override {
        // The main window and its children go first, and the settle runs their deferred deletions
        // while the session, the prompts and the registry are still alive.
        main.reset();
        SettleWindow();
    }

    core::Session session;
    fixtures::ScriptedPrompt prompt;
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen{prompt};
    fixtures::EndProgramRecorder ending;
    core::WindowRegistry registry;
    std::unique_ptr<core::frmMain> main;
};

TEST_F(Screens, TheDepartmentEditorReopenedAfterASave) {
    // On a fresh shop the saved department is the grid's only row, so the reopened editor should
    // show empty fields and one row.
    auto* first = dynamic_cast<reference::FrmDepartment*>(main->ShowShared("FrmDepartment"));
    ASSERT_NE(first, nullptr);
    first->Description.SetText("Grocery");
    first->types.SetText("1");
    first->DDiscount.SetText("5");
    first->btnSave_Click();
    SettleWindow();
    auto* again = dynamic_cast<reference::FrmDepartment*>(main->ShowShared("FrmDepartment"));
    ASSERT_NE(again, nullptr);
    SettleWindow();
    EXPECT_EQ(again->Description.Text(), "");
    EXPECT_EQ(again->DDiscount.Text(), "");
    EXPECT_EQ(again->GrdDepartment.Rows(), 1);
    // Every control inside the window's frame, none cut off.
    for (QWidget* c :
         {static_cast<QWidget*>(&again->Description), static_cast<QWidget*>(&again->btnDelete),
          static_cast<QWidget*>(&again->btnClose), static_cast<QWidget*>(&again->GrdDepartment)}) {
        // Controls that are hidden are not checked for position.
        if (!c->isVisible()) continue;
        const QRect r(c->mapTo(again, QPoint(0, 0)), c->size());
        EXPECT_TRUE(again->rect().contains(r)) << c->objectName().toStdString();
    }
    Keep(main->grab(), "department_reopened_after_save");
}

TEST_F(Screens, TheSettingWindowAfterSettingsOnANewShop) {
    // A real message box is needed here, so the scripted prompt is swapped for the desktop one.
    ui::QtPrompt desktop;
    session.prompt = &desktop;
    core::setup::frmSetting w(session);
    w.move(80, 80);
    w.show();
    SettleWindow();
    QString shownText;
    // btnParties_Click blocks in the box's modal loop, so the timer does the checking: it keeps
    // the text, moves the box beside the window, takes the picture and accepts the box to end the
    // loop. If no modal box is up after 300 ms, shownText stays empty and the expectation fails.
    QTimer::singleShot(300, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shownText = box->text();
        box->move(w.x() + w.width() + 20, w.y());
        SettleWindow();
        QScreen* screen = QGuiApplication::primaryScreen();
        Keep(screen ? screen->grabWindow(0) : w.grab(), "setting_after_settings");
        box->accept();
    });
    w.btnParties_Click();
    EXPECT_EQ(shownText, "Setting \"Settings\": done.");
}

TEST_F(Screens, TheReportViewersPageCounterAfterNext) {
    sql::Connection& c = *session.MainConnection;
    {
        // All 300 items are committed in one transaction before the report reads them.
        sql::Transaction t(c);
        fixtures::Shop shop(c);
        for (int i = 1; i <= 300; ++i) {
            fixtures::ItemRow item = fixtures::BareItem(1000 + i, "Line " + std::to_string(i));
            item.longDescription = item.description;
            item.category = item.section = 1;
            item.cost = 1;
            item.price = i;
            shop.AddItem(item);
        }
        t.Commit();
    }
    report::ShowReport(session, session.reports->New("ScreenItemList"),
                       "select Description, Price from ITEMS order by BARCODE");
    SettleWindow();
    report::ReportViewer& v = *session.reports->OpenViewer()->CRV;
    fixtures::ShownLinesOf(v);  // once read, laid out and counted
    // At least three pages are needed so one NextPage from page 1 lands on a middle page, page 2.
    ASSERT_GE(v.PageCount(), 3);
    v.NextPage();
    SettleWindow();
    EXPECT_EQ(v.CurrentPage(), 2);
    QString counter;
    // The last label that contains a slash is taken as the counter; with 5 pages it should read "2
    // / 5".
    for (QLabel* l : v.findChildren<QLabel*>())
        if (l->text().contains('/')) counter = l->text().trimmed();
    EXPECT_EQ(counter, QString("2 / %1").arg(v.PageCount()));
    Keep(main->grab(), "report_viewer_after_next");
}

}  // namespace
