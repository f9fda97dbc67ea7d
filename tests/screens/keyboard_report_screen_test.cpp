// The report window shown by keys alone from the purchase report window, and
// closed by Esc, as a viewer closes everywhere.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "core/ShowReport.h"
#include "core/report/PageView.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "fixtures/TempFolder.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "items/ItemReports.h"
#include "reports/FrmBillReport.h"
#include "reports/ReportDesigns.h"
#include "reports/frmPurchaseReportDetail.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"
#include "tests/fixtures/Waits.h"

namespace {

using namespace screens;

TEST(KeyboardReportScreen, EscClosesTheReportWindow) {
    DemoScreen screen("kb_report",
                      {goods_received::RegisterWindows, reports::RegisterWindows,
                       reports::RegisterPurchaseReportWindow},
                      WithReports::Yes);
    auto& session = screen.session;
    ActivateMain(*screen.main);
    // The bakery the difference report reads (the demo's department 13)
    // received goods today.
    session.MainConnection->Execute("update ITEMS set DepartmentID = 13 where BARCODE = 1004");
    AddGoodsReceived(*session.MainConnection, ui::Today(), 1000001, {1004});
    // The purchase report window: Esc presses its second Print button, which
    // shows the mart and bakery difference report.
    ChooseMenuItem(*screen.main, "mnuItemReport");
    EXPECT_EQ(FocusName(), "Fdate");
    Key(Qt::Key_Escape);
    for (const ui::Shown& m : screen.prompt.shown) ADD_FAILURE() << m.text;
    QPointer<report::frmPrint> viewer = session.reports->OpenViewer();
    ASSERT_NE(viewer.data(), nullptr);
    ASSERT_TRUE(viewer->isVisible());
    Key(Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(!viewer || !viewer->isVisible());
    screen.main.reset();
    Settle();
}

// The letter of a caption's access key ("&Print": P), 0 when it has none.
int Letter(const QString& caption) {
    const QKeySequence k = QKeySequence::mnemonic(caption);
    return k.isEmpty() ? 0 : static_cast<int>(k[0].key());
}

// The report window worked by keys alone: the page keys and the access keys
// move through the pages, Tab reaches the buttons, and Tab to Export and
// Enter write the PDF. Before, End, Home and Ctrl+End did nothing, PgDn only
// scrolled a screenful, and the toolbar took no keyboard at all.
TEST(KeyboardReportScreen, TheReportWindowIsWorkedByKeysAlone) {
    DemoScreen screen("kb_report_keys", {}, WithReports::Yes);
    auto& session = screen.session;
    session.reports->Declare("KeyedList", [](report::Design& d) {
        d.Text("Title", report::Place::ReportHeader, "Keyed list", report::Style::Title)
            .Columns({report::Txt("Item", "Item", 20), report::Num("Price", "Price", 10)});
    });
    ActivateMain(*screen.main);
    report::ShowReport(session, session.reports->New("KeyedList"),
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 400) SELECT 'بند ' || i AS Item, i AS Price FROM n");
    QPointer<report::frmPrint> window = session.reports->OpenViewer();
    ASSERT_NE(window.data(), nullptr);
    report::ReportViewer& v = *window->CRV;
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v.Counted(); }, 60000));
    Settle();
    const int pages = v.PageCount();
    ASSERT_GE(pages, 5);
    // the keyboard is on the pages as the window opens
    ASSERT_TRUE(FocusInside(*v.Preview())) << "the keyboard is in " << FocusName();

    // The page keys, from the pages themselves.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int page;
    };
    for (const Step& step :
         {Step{Qt::Key_End, Qt::NoModifier, pages}, Step{Qt::Key_PageUp, Qt::NoModifier, pages - 1},
          Step{Qt::Key_Home, Qt::NoModifier, 1}, Step{Qt::Key_PageDown, Qt::NoModifier, 2},
          Step{Qt::Key_PageDown, Qt::NoModifier, 3}, Step{Qt::Key_End, Qt::ControlModifier, pages},
          Step{Qt::Key_PageDown, Qt::NoModifier, pages}, Step{Qt::Key_Home, Qt::ControlModifier, 1},
          Step{Qt::Key_PageUp, Qt::NoModifier, 1}}) {
        SCOPED_TRACE(QKeySequence(step.key | step.mods).toString().toStdString());
        Key(step.key, step.mods);
        EXPECT_EQ(v.CurrentPage(), step.page);
    }

    // Every button and the zoom have an access key, none of them a letter
    // of the main window's menus, each its own.
    std::set<int> menus;
    for (QAction* menu : screen.main->menuBar()->actions()) menus.insert(Letter(menu->text()));
    std::map<int, QString> letters;
    for (QToolButton* b : v.findChildren<QToolButton*>()) {
        if (b->objectName().startsWith("qt_")) continue;  // the toolbar's own
        const int letter = Letter(b->text());
        EXPECT_NE(letter, 0) << b->text().toStdString() << " has no access key";
        EXPECT_FALSE(menus.count(letter)) << b->text().toStdString() << " is a menu's letter";
        EXPECT_TRUE(letters.emplace(letter, b->text()).second)
            << b->text().toStdString() << " shares its letter with "
            << letters[letter].toStdString();
        EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus) << b->text().toStdString();
    }
    EXPECT_EQ(letters.size(), 7u);  // Print, Export, the four page buttons, Cancel

    // The page buttons by their access keys, the keyboard staying in the view.
    for (const auto& [letter, page] : {std::pair{Qt::Key_L, pages}, std::pair{Qt::Key_V, pages - 1},
                                       std::pair{Qt::Key_F, 1}, std::pair{Qt::Key_N, 2}}) {
        AccessKey(letter);
        EXPECT_EQ(v.CurrentPage(), page) << "Alt+" << QKeySequence(letter).toString().toStdString();
    }
    // Alt+Z puts the keyboard in the zoom; Down there picks the next zoom.
    AccessKey(Qt::Key_Z);
    EXPECT_EQ(qobject_cast<QComboBox*>(QApplication::focusWidget()), v.findChild<QComboBox*>());

    // Back in the pages, Tab walks the toolbar from Print: Tab to Export and
    // Enter ask where to write the file; its name typed and Enter write it.
    v.Preview()->setFocus(Qt::TabFocusReason);
    Settle();
    Key(Qt::Key_Tab);
    auto* focused = qobject_cast<QToolButton*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr) << "Tab from the pages went to " << FocusName();
    EXPECT_EQ(focused->text(), "&Print");
    Key(Qt::Key_Tab);
    focused = qobject_cast<QToolButton*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(), "&Export");

    fixtures::TempFolder folder("kb_report_export");
    v.SetExportFolder(QString::fromStdString(folder.Path().string()));
    const QString written =
        QDir(QString::fromStdString(folder.Path().string())).filePath("walked.pdf");
    bool asked = false;
    QTimer::singleShot(0, [&] {
        if (!fixtures::WaitUntil(
                [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }))
            return;
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        asked = true;
        // the keyboard in the name box, which holds the report's name, all
        // of it chosen
        if (!fixtures::WaitUntil([dialog] {
                QWidget* f = QApplication::focusWidget();
                return f && dialog->isAncestorOf(f);
            }))
            return;
        QWidget* box = QApplication::focusWidget();
        QTest::keyClicks(box, "walked.pdf");
        QTest::keyClick(box, Qt::Key_Return);
    });
    Key(Qt::Key_Return);
    EXPECT_TRUE(asked) << "Enter on Export asked for no file";
    // the pages go to the file between the window's events
    ASSERT_TRUE(fixtures::WaitUntil([&] { return QFile::exists(written); }, 60000));
    QProcess info;
    info.start("pdfinfo", {written});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages))));

    // A read that goes on until it is stopped: Tab reaches Cancel, and
    // Alt+C stops it (the window closes, as Cancel closes it). The main
    // window is made the active one again first: the offscreen platform
    // does not give it back when the dialog closes.
    ActivateMain(*screen.main);
    v.Preview()->setFocus(Qt::TabFocusReason);
    Settle();
    std::shared_ptr<sql::Connection> reader = session.MainConnection->NewReader();
    ASSERT_NE(reader, nullptr);
    auto read = report::RowsRead::Start(
        std::move(reader),
        [](sql::Connection&, std::atomic<long long>*, const std::atomic<bool>* stop,
           const report::RowsRead::Watch&) {
            while (!*stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return sql::Recordset();
        },
        0, 0);
    v.ViewRead(session.reports->New("KeyedList"), read, {});
    Settle();
    QToolButton* cancel = nullptr;
    for (int tabs = 0; tabs < 12 && !cancel; ++tabs) {
        Key(Qt::Key_Tab);
        auto* b = qobject_cast<QToolButton*>(QApplication::focusWidget());
        if (b && b->text() == "&Cancel") cancel = b;
    }
    ASSERT_NE(cancel, nullptr) << "Tab never reached Cancel";
    v.Preview()->setFocus(Qt::TabFocusReason);
    Settle();
    AccessKey(Qt::Key_C);
    EXPECT_TRUE(!window || !window->CRV->Busy());
    EXPECT_TRUE(fixtures::WaitUntil([&] { return !window || !window->isVisible(); }));
    screen.main.reset();
    Settle();
}

}  // namespace
