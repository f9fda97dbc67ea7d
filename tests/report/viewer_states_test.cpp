// What a person may do in the report window while its report is read, laid
// out, counted, shown or exported: every action in every state, by key
// presses and clicks on the real window, checking the file written (read
// back from its PDF) and that the program goes on.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <utility>

#include "app/main/OnScreen.h"
#include "app/main/frmMain.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/WindowRegistry.h"
#include "core/report/PageView.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/PdfText.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/TempFolder.h"
#include "fixtures/WorkerGate.h"
#include "tests/fixtures/Waits.h"

using namespace report;

namespace viewer_states {

enum class At { Reading, EarlyPage, Fitting, Counting, Shown, Printing };
enum class Act { Export, Print, Escape, CtrlF4, CloseFrame, Cancel, RunAgain, Pages };

// The table's shop: a few pages of lines, every one of them laid out off
// the window's thread as a long report's are.
const int kTableLines = 240;
const long long kBackgroundFrom = 10;
// The pages are set in slices past the first slice's lines: the counting
// case sets them in slices of a few lines, as a long report's are in slices
// of tens of thousands.
const size_t kCountingSlice = 20;

void PriceList(Design& d) {
    d.Text("Title", Place::ReportHeader, "Price List", Style::Title)
        .Columns({Txt("Item", "Item", 24), Num("Price", "Price", 16)})
        .Totals({Sum("Price")});
}

void ShortList(Design& d) {
    d.Text("Title", Place::ReportHeader, "Short List", Style::Title)
        .Columns({Txt("Item", "Item", 24), Num("Price", "Price", 16)});
}

const std::string kPriceQuery = "SELECT Item, Price FROM Items";

const char* Name(At a) {
    switch (a) {
        case At::Reading:
            return "Reading";
        case At::EarlyPage:
            return "EarlyPage";
        case At::Fitting:
            return "Fitting";
        case At::Counting:
            return "Counting";
        case At::Shown:
            return "Shown";
        case At::Printing:
            return "Printing";
    }
    return "";
}
const char* Name(Act a) {
    switch (a) {
        case Act::Export:
            return "Export";
        case Act::Print:
            return "Print";
        case Act::Escape:
            return "Escape";
        case Act::CtrlF4:
            return "CtrlF4";
        case Act::CloseFrame:
            return "CloseFrame";
        case Act::Cancel:
            return "Cancel";
        case Act::RunAgain:
            return "RunAgain";
        case Act::Pages:
            return "Pages";
    }
    return "";
}

ReportViewer::State StateOf(At a) {
    switch (a) {
        case At::Reading:
            return ReportViewer::State::Reading;
        case At::EarlyPage:
            return ReportViewer::State::EarlyPage;
        case At::Fitting:
            return ReportViewer::State::Fitting;
        case At::Counting:
            return ReportViewer::State::Counting;
        case At::Shown:
            return ReportViewer::State::Shown;
        case At::Printing:
            return ReportViewer::State::Printing;
    }
    return ReportViewer::State::Empty;
}

struct Case {
    At at;
    Act act;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << Name(c.at) << " x " << Name(c.act);
}

// The toolbar button of a caption (an access key's & aside), when shown.
QWidget* Button(ReportViewer& v, const QString& caption) {
    for (QToolButton* b : v.findChildren<QToolButton*>())
        if (b->text().remove('&') == caption && b->isVisible()) return b;
    return nullptr;
}

// Answers the dialogs the toolbar opens as the operator does: the export's
// file (typed, Return; Yes to replace), the print dialog's PDF printer and
// file; the messages the viewer gives are kept and closed.
class Operator {
  public:
    Operator() {
        QObject::connect(&clock_, &QTimer::timeout, [this] { Look(); });
        clock_.start(5);
    }
    QString file;  // what the next file or print dialog is given
    QStringList told;
    int dialogs = 0;
    // the answer to "replace?" asked again for a file written meanwhile
    QMessageBox::StandardButton writtenMeanwhile = QMessageBox::Yes;
    QStringList askedAgain, askedAgainTitles;
    QString fileDialogFolder;  // where the last file dialog opened
    // what happens elsewhere in the program while the next dialog waits
    // for its answer: once, the dialog the active window
    std::function<void()> whileOpen;

  private:
    // A press that may open a dialog of its own goes after this look: the
    // look's timer does not fire again inside its own run.
    void Later(QObject* on, std::function<void()> press) {
        QTimer::singleShot(0, on, std::move(press));
    }
    void Look() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->isVisible() && box->objectName() == "ReportViewerMessage") {
                told << box->text();
                box->close();
            }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->objectName() == "ReportViewerReplace") {
                if (box->property("answered").toBool()) return;
                box->setProperty("answered", true);
                askedAgain << box->text();
                askedAgainTitles << box->windowTitle();
                QAbstractButton* answer = box->button(writtenMeanwhile);
                Later(answer, [answer] { QTest::mouseClick(answer, Qt::LeftButton); });
                return;
            }
            // the file dialog asks whether to replace the file
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                Later(yes, [yes] { QTest::mouseClick(yes, Qt::LeftButton); });
                return;
            }
            told << box->text();
            box->close();
            return;
        }
        if (auto* fd = qobject_cast<QFileDialog*>(modal)) {
            auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
            auto* buttons = fd->findChild<QDialogButtonBox*>();
            if (!edit || !buttons) return;
            // the name typed, then Return once the dialog takes it (it
            // reads the folder first)
            if (typedInto_ != fd) {
                typedInto_ = fd;
                ++dialogs;
                fileDialogFolder = fd->directory().absolutePath();
                fd->selectFile(file);
                return;
            }
            if (!WhileOpen(*fd)) return;
            for (QAbstractButton* b : buttons->buttons())
                if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole && b->isEnabled()) {
                    Later(b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
                    return;
                }
            return;
        }
        if (auto* pd = qobject_cast<QPrintDialog*>(modal)) {
            auto* printers = pd->findChild<QComboBox*>("printers");
            auto* name = pd->findChild<QLineEdit*>("filename");
            if (!printers || !name || !WhileOpen(*pd)) return;
            // counted, filled in and sent its Return once: on a loaded
            // machine the look's timer can come round again before the
            // Return is taken
            if (filledIn_ != pd) {
                filledIn_ = pd;
                ++dialogs;
                // the PDF printer, the last of the list
                printers->setCurrentIndex(printers->count() - 1);
                name->setText(file);
                Later(pd, [pd] { QTest::keyClick(pd, Qt::Key_Return); });
            }
            return;
        }
    }
    // False while what happens meanwhile waits for the dialog to be the
    // active window.
    bool WhileOpen(QWidget& dialog) {
        if (!whileOpen) return true;
        if (QApplication::activeWindow() != &dialog) return false;
        std::exchange(whileOpen, nullptr)();
        return true;
    }
    QTimer clock_;
    QPointer<QFileDialog> typedInto_;
    QPointer<QPrintDialog> filledIn_;
};

// A shop of price lines (enough that every pass is one the bar tells: the
// rows read, laid out, fitted, printed; a name in seven in Arabic script)
// and a main window's area the report window opens in.
class ReportWindowTest : public ::testing::Test {
  protected:
    virtual int Lines() const { return 5000; }
    void SetUp() override {
        dir = QString::fromStdString(
            (fixtures::TestRoot() /
             ("bo_states_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
              std::to_string(::getpid())))
                .string());
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        sql::ConnectionProperties p;
        p.InitialCatalog = "Shop";
        auto c =
            std::make_unique<sql::SqliteConnection>(p, (dir + "/Shop.sqlite").toStdString(), true);
        c->Open();
        c->Execute(
            "CREATE TABLE Items (Item TEXT, Price REAL);"
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
            std::to_string(Lines()) +
            ") INSERT INTO Items SELECT CASE WHEN x % 7 = 0 THEN '\u062d\u0644\u064a\u0628 ' || x "
            "ELSE 'Line ' || x END, x + 0.25 FROM n;");
        sum = c->Execute("SELECT sum(Price) FROM Items").At(0, 0).Number();
        s.MainConnection = std::move(c);
        s.prompt = &prompt;
        s.reports = std::make_unique<Reports>();
        reports = s.reports.get();
        reports->Declare("PriceList", PriceList);
        reports->Declare("ShortList", ShortList);
        // the program's main window, which puts the report window in its
        // area and closes the active child with Ctrl+F4
        main = std::make_unique<core::frmMain>(s, registry);
        main->resize(2400, 1060);
        main->show();
        area = main->mdiArea();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        earlier = dir + "/earlier.pdf";
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 an earlier export");
        f.close();
    }
    void TearDown() override {
        // nothing reached the operator through the program's prompt (an
        // error out of a handler among it) that the test did not look for
        for (const ui::Shown& shown : prompt.shown) ADD_FAILURE() << shown.text;
        main.reset();
        s.reports.reset();
        s.MainConnection.reset();
        QDir(dir).removeRecursively();
    }

    QString GrandTotal() const {
        return "Grand Total " + QLocale(QLocale::English).toString(sum, 'f', 2);
    }
    // Files the exports left beside the ones asked for.
    QStringList Parts() const {
        return QDir(dir).entryList({"*.part"}, QDir::Files | QDir::Hidden);
    }
    QByteArray Earlier() const {
        QFile f(earlier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A PDF of the whole price list: its pages are the viewer's, page 1
    // says its title, the last its grand total, equal to the sum in SQL.
    void ExpectWhole(const QString& pdf, int pages) {
        ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
        QStringList printed = fixtures::PdfLayoutText(pdf).split('\f', Qt::SkipEmptyParts);
        printed.removeIf([](const QString& page) { return page.trimmed().isEmpty(); });
        ASSERT_EQ(printed.size(), pages);
        EXPECT_TRUE(printed.front().contains("Price List"));
        EXPECT_FALSE(printed.front().contains("Short List"));
        EXPECT_TRUE(printed.back().contains(QStringLiteral("Page %1 of %1").arg(pages)));
        const QString last = printed.back().simplified();
        EXPECT_TRUE(last.contains(GrandTotal())) << last.right(300).toStdString();
    }

    QString dir;
    QString earlier;
    double sum = 0;
    core::Session s;
    Reports* reports = nullptr;
    // what the program puts in place as it starts, over the scripted prompt
    fixtures::ScriptedPrompt prompt;
    core::ProgramOnScreen onScreen{prompt};
    fixtures::EndProgramRecorder ending;
    core::WindowRegistry registry;
    std::unique_ptr<core::frmMain> main;
    QMdiArea* area = nullptr;
};

class ViewerStatesTest : public ReportWindowTest, public ::testing::WithParamInterface<Case> {
  protected:
    int Lines() const override { return kTableLines; }
};

TEST_P(ViewerStatesTest, EveryActionIsSafeInEveryState) {
    const Case c = GetParam();
    RowsRead::ShortRead background(0, 0);
    Operator op;
    const QString out = dir + "/out.pdf";
    const QByteArray before = "%PDF-1.4 an earlier export";
    // The work that keeps the viewer in the state asked for waits at the
    // gate until the action is done: the reader at its statement (Reading),
    // the read once its rows are all in (EarlyPage: a first look at page 1
    // is shown from them), the layout (Fitting). The count and a print run
    // go a slice at a time on the window's thread: the action comes between
    // two of their slices.
    auto gate = std::make_shared<fixtures::WorkerGate>();
    gate->Open();
    if (c.at == At::Reading) {
        auto gated = std::make_unique<fixtures::GatedMain>(std::move(s.MainConnection), gate);
        gated->readers = true;
        s.MainConnection = std::move(gated);
    }
    HoldWork hold([at = c.at, gate](HoldWork::Work work, const std::atomic<bool>& stop) {
        if ((work == HoldWork::Work::Read && at == At::EarlyPage) ||
            (work == HoldWork::Work::Layout && at == At::Fitting))
            gate->WaitUnless(stop);
    });

    // a report shown before, which nothing may print in the new one's place
    ShowReport(s, reports->New("ShortList"), "SELECT Item, Price FROM Items WHERE rowid <= 3");
    QPointer<frmPrint> window = reports->OpenViewer();
    ASSERT_TRUE(window);
    ASSERT_TRUE(fixtures::WaitUntil(
        [&] { return (window->CRV->CurrentState()) == (ReportViewer::State::Shown); }, 30000));
    ReportViewer* v = window->CRV;
    v->SetBackgroundFrom(kBackgroundFrom);
    if (c.at == At::Counting) v->SetCountSlices(kCountingSlice, kCountingSlice);
    QMdiSubWindow* frame = area->subWindowList().front();

    bool acted = false;
    int printingPages = 0;
    auto act = [&] {
        acted = true;
        switch (c.act) {
            case Act::Export:
                op.file = out;
                QTest::mouseClick(Button(*v, "Export"), Qt::LeftButton);
                break;
            case Act::Print:
                op.file = out;
                QTest::mouseClick(Button(*v, "Print"), Qt::LeftButton);
                break;
            case Act::Escape:
                QTest::keyClick(window.data(), Qt::Key_Escape);
                break;
            case Act::CtrlF4:
                QTest::keyClick(window.data(), Qt::Key_F4, Qt::ControlModifier);
                break;
            case Act::CloseFrame:
                frame->close();
                break;
            case Act::Cancel:
                // shown whole, the report has no Cancel to press
                if (QWidget* cancel = Button(*v, "Cancel"))
                    QTest::mouseClick(cancel, Qt::LeftButton);
                else
                    EXPECT_EQ(c.at, At::Shown);
                break;
            case Act::RunAgain:
                // the opener's Print, pressed again: the same shared design
                ShowReport(s, reports->Shared("PriceList"), kPriceQuery);
                break;
            case Act::Pages:
                QTest::mouseClick(Button(*v, "Next >"), Qt::LeftButton);
                QTest::mouseClick(Button(*v, "Last >|"), Qt::LeftButton);
                QTest::mouseClick(Button(*v, "|< First"), Qt::LeftButton);
                QTest::keyClick(v->Preview(), Qt::Key_PageDown);
                QTest::keyClick(v->Preview(), Qt::Key_End);
                break;
        }
        // done: the held work goes on
        gate->Open();
    };
    // the action, in the state asked for, the moment the viewer is in it
    QObject::connect(v, &ReportViewer::Progress, v, [&](const QString& what, long long done) {
        if (what == "Printing pages") printingPages = static_cast<int>(done);
        if (acted || !window || v->CurrentState() != StateOf(c.at)) return;
        if (c.at == At::Printing && done < 2) return;
        // the key goes to the main window once it is the active one again
        // (after the file dialog); a print run waits for it at its page
        if (c.act == Act::CtrlF4 && QApplication::activeWindow() != main.get()) {
            if (c.at != At::Printing) return;
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return QApplication::activeWindow() == main.get(); }));
        }
        // the bar's Cancel, once the toolbar shows it
        if (c.act == Act::Cancel && !Button(*v, "Cancel")) return;
        act();
    });
    gate->Close();
    ShowReport(s, reports->Shared("PriceList"), kPriceQuery);
    if (c.at == At::Shown || c.at == At::Printing) {
        ASSERT_TRUE(fixtures::WaitUntil(
            [&] { return !window || v->CurrentState() == ReportViewer::State::Shown; }, 120000));
        ASSERT_TRUE(window);
        if (c.at == At::Shown) {
            act();
        } else {
            // an export over the earlier file, which is under way when the
            // action comes
            op.file = earlier;
            QTest::mouseClick(Button(*v, "Export"), Qt::LeftButton);
            main->activateWindow();
        }
    }
    ASSERT_TRUE(fixtures::WaitUntil([&] { return acted; }, 120000));
    // everything settles: the window is gone, or shows a report whole with
    // no print run or export under way
    ASSERT_TRUE(fixtures::WaitUntil(
        [&] {
            return !window || v->CurrentState() == ReportViewer::State::Shown ||
                   v->CurrentState() == ReportViewer::State::Empty;
        },
        120000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const bool closes = c.act == Act::Escape || c.act == Act::CtrlF4 || c.act == Act::CloseFrame ||
                        (c.act == Act::Cancel && c.at != At::Shown && c.at != At::Printing);
    EXPECT_EQ(window.isNull(), closes);
    EXPECT_TRUE(Parts().isEmpty()) << Parts().join(", ").toStdString();

    // an export under way that something else stopped says so, and leaves
    // the earlier file as it was
    const QString stopped = "The export to " + earlier + " was stopped: ";
    const QString left = earlier + " was left as it was.";
    switch (c.act) {
        case Act::Export:
        case Act::Print:
            // the report's own pages, whole, whatever the state
            ASSERT_TRUE(window);
            EXPECT_EQ(op.dialogs, c.at == At::Printing ? 2 : 1);
            ExpectWhole(out, v->PageCount());
            if (c.at == At::Printing) {
                EXPECT_EQ(Earlier(), before);
                // said in a message of its own, once the operator looks
                ASSERT_TRUE(fixtures::WaitUntil([&] { return !op.told.isEmpty(); }));
                ASSERT_EQ(op.told.size(), 1);
                EXPECT_EQ(op.told.front(),
                          stopped + "another print run or export was started. " + left);
            } else {
                EXPECT_TRUE(op.told.isEmpty()) << op.told.join("\n").toStdString();
            }
            break;
        case Act::RunAgain:
            ASSERT_TRUE(window);
            EXPECT_EQ(Earlier(), before);
            if (c.at == At::Printing) {
                ASSERT_TRUE(fixtures::WaitUntil([&] { return !op.told.isEmpty(); }));
                ASSERT_EQ(op.told.size(), 1);
                EXPECT_EQ(op.told.front(), stopped + "the report was run again. " + left);
            } else {
                EXPECT_TRUE(op.told.isEmpty()) << op.told.join("\n").toStdString();
            }
            break;
        case Act::Pages:
            EXPECT_TRUE(op.told.isEmpty()) << op.told.join("\n").toStdString();
            // an export under way goes on to its end
            if (c.at == At::Printing) {
                ExpectWhole(earlier, v->PageCount());
            } else {
                EXPECT_EQ(Earlier(), before);
            }
            break;
        default:
            // nothing written, the earlier file as it was, nothing said (the
            // operator stopped it)
            EXPECT_FALSE(QFile::exists(out));
            EXPECT_EQ(Earlier(), before);
            EXPECT_TRUE(op.told.isEmpty()) << op.told.join("\n").toStdString();
            if (c.at == At::Printing) {
                EXPECT_GE(printingPages, 2);
            }
            break;
    }
    if (window) {
        EXPECT_EQ(v->CurrentState(), ReportViewer::State::Shown);
        EXPECT_TRUE(v->PageLines(1).join(" ").contains("Price List"));
        EXPECT_TRUE(v->PageLines(v->PageCount()).join(" ").simplified().contains(GrandTotal()));
    }

    // the program goes on: the next report shows
    ShowReport(s, reports->New("ShortList"), "SELECT Item, Price FROM Items WHERE rowid <= 3");
    ASSERT_NE(reports->OpenViewer(), nullptr);
    ASSERT_TRUE(fixtures::WaitUntil(
        [&] {
            return (reports->OpenViewer()->CRV->CurrentState()) == (ReportViewer::State::Shown);
        },
        30000));
    EXPECT_TRUE(reports->OpenViewer()->CRV->PageLines(1).join(" ").contains("Short List"));
}

std::vector<Case> EveryCase() {
    std::vector<Case> cases;
    for (At at : {At::Reading, At::EarlyPage, At::Fitting, At::Counting, At::Shown, At::Printing})
        for (Act act : {Act::Export, Act::Print, Act::Escape, Act::CtrlF4, Act::CloseFrame,
                        Act::Cancel, Act::RunAgain, Act::Pages})
            cases.push_back({at, act});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(States, ViewerStatesTest, ::testing::ValuesIn(EveryCase()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return std::string(Name(i.param.at)) + "_" + Name(i.param.act);
                         });

}  // namespace viewer_states

namespace viewer_states {

// An export onto a disk that refuses its writes (at once, or part way
// through) says which disk is full, leaves no part file, and leaves the
// earlier file as it was; without an earlier file it leaves none. The
// viewer writes through the same file layer whatever the disk: the refusal
// is made for the test (ReportViewer::FailingWrites).
// Export over a file the folder holds, "Yes" to replacing it by Alt+Y: the
// keyboard is back in the report window the moment the dialogs close, and
// an Esc pressed at once closes the window.
TEST_F(ReportWindowTest, AfterYesToReplaceTheKeyboardIsBackInTheReportWindowAtOnce) {
    ShowReport(s, reports->New("ShortList"), "SELECT Item, Price FROM Items WHERE rowid <= 3");
    QPointer<frmPrint> window = reports->OpenViewer();
    ASSERT_TRUE(window);
    ReportViewer* v = window->CRV;
    ASSERT_TRUE(fixtures::WaitUntil(
        [&] { return (v->CurrentState()) == (ReportViewer::State::Shown); }, 30000));
    v->Preview()->setFocus();
    ASSERT_TRUE(window->isAncestorOf(QApplication::focusWidget()));
    // The clerk names the earlier file, presses Return, then Alt+Y.
    bool replaced = false;
    bool asked = false;
    QPointer<QFileDialog> named;
    QTimer clerk;
    QObject::connect(&clerk, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && !replaced) {
            replaced = true;
            QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Y, Qt::AltModifier); });
        } else if (auto* fd = qobject_cast<QFileDialog*>(modal); fd && named != fd) {
            named = fd;
            asked = true;
            fd->selectFile(earlier);
            QTimer::singleShot(50, fd, [fd] {
                if (auto* edit = fd->findChild<QLineEdit*>("fileNameEdit"))
                    QTest::keyClick(edit, Qt::Key_Return);
            });
        }
    });
    clerk.start(5);
    QTest::mouseClick(Button(*v, "Export"), Qt::LeftButton);
    clerk.stop();
    ASSERT_TRUE(asked);
    ASSERT_TRUE(replaced) << "the file dialog did not ask whether to replace the file";
    // The events already queued by the desktop are taken, as they come
    // before the next key the clerk presses.
    QApplication::processEvents();
    QWidget* keyboard = QApplication::focusWidget();
    ASSERT_NE(keyboard, nullptr) << "the keyboard is nowhere";
    EXPECT_TRUE(window->isAncestorOf(keyboard)) << keyboard->metaObject()->className();
    EXPECT_EQ(QApplication::activeWindow(), main.get());
    QTest::keyClick(keyboard, Qt::Key_Escape);
    EXPECT_TRUE(fixtures::WaitUntil([&] { return !window || !window->isVisible(); }, 30000));
    EXPECT_TRUE(fixtures::WaitUntil([&] { return Parts().isEmpty(); }, 30000));
}

// The print and the export dialogs give the keyboard to the report window
// as they close, wherever the main window's keyboard stood: nowhere as the
// clerk clicked the button (the report opened from another window of the
// main window, the clerk reaching for the mouse), or moved to a box of that
// other window while the dialog was open (a window taking the keyboard as
// its own work ends). The main window is not the active one then: it only
// notes the box as the one to have the keys once it is active again, and a
// desktop that activates it late hands them there, where Esc or a page key
// pressed at once would not reach the report.
TEST_F(ReportWindowTest, ThePrintAndExportDialogsGiveTheKeyboardToTheReportWindow) {
    auto* opener = new QWidget;
    opener->setWindowTitle("Goods Receiving Note");
    auto* box = new QLineEdit(opener);
    box->setObjectName("BoxOfTheOpener");
    QMdiSubWindow* openerFrame = area->addSubWindow(opener);
    openerFrame->show();
    ShowReport(s, reports->New("ShortList"), "SELECT Item, Price FROM Items WHERE rowid <= 3");
    QPointer<frmPrint> window = reports->OpenViewer();
    ASSERT_TRUE(window);
    ReportViewer* v = window->CRV;
    ASSERT_TRUE(fixtures::WaitUntil(
        [&] { return (v->CurrentState()) == (ReportViewer::State::Shown); }, 30000));
    const struct {
        const char* keyboard;
        bool movedWhileOpen;
    } cases[] = {{"nowhere before the press", false},
                 {"moved to the opener's box while the dialog is open", true}};
    for (const auto& c : cases) {
        for (const char* button : {"Export", "Print"}) {
            SCOPED_TRACE(std::string(button) + ", the keyboard " + c.keyboard);
            // the report window the active child, the main window the
            // active window, the keyboard nowhere
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
            if (QWidget* had = QApplication::focusWidget()) had->clearFocus();
            main->activateWindow();
            QApplication::setActiveWindow(main.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
            ASSERT_EQ(QApplication::focusWidget(), nullptr);
            Operator op;
            op.file = dir + "/" + button + ".pdf";
            QFile::remove(op.file);
            bool moved = false;
            if (c.movedWhileOpen)
                op.whileOpen = [&] {
                    box->setFocus(Qt::OtherFocusReason);
                    moved = main->focusWidget() == box;
                };
            QTest::mouseClick(Button(*v, button), Qt::LeftButton);
            EXPECT_EQ(op.dialogs, 1);
            EXPECT_EQ(moved, c.movedWhileOpen);
            EXPECT_TRUE(op.told.isEmpty()) << op.told.join("\n").toStdString();
            // the events the desktop queued as the dialog closed come first
            QApplication::processEvents();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
            QWidget* keyboard = QApplication::focusWidget();
            ASSERT_NE(keyboard, nullptr) << "the keyboard is nowhere";
            EXPECT_TRUE(window->isAncestorOf(keyboard))
                << keyboard->metaObject()->className() << " "
                << keyboard->objectName().toStdString();
            EXPECT_NE(area->activeSubWindow(), openerFrame);
            EXPECT_TRUE(fixtures::WaitUntil([&] { return !v->Busy(); }, 60000));
            EXPECT_TRUE(QFile::exists(op.file));
        }
    }
}

TEST_F(ReportWindowTest, AnExportThatCannotBeWrittenSaysSoAndKeepsTheEarlierFile) {
    ShowReport(s, reports->New("PriceList"), "SELECT Item, Price FROM Items");
    QPointer<frmPrint> window = reports->OpenViewer();
    ASSERT_TRUE(window);
    ReportViewer* v = window->CRV;
    ASSERT_TRUE(fixtures::WaitUntil(
        [&] { return (v->CurrentState()) == (ReportViewer::State::Shown); }, 30000));
    struct Refusal {
        const char* what;
        long long room;  // bytes written before the writes fail
        bool earlierFile;
    };
    for (const Refusal r :
         {Refusal{"at once, over a file", 0, true}, Refusal{"part way, over a file", 60000, true},
          Refusal{"part way, a new file", 60000, false}}) {
        SCOPED_TRACE(r.what);
        const QString target = r.earlierFile ? earlier : dir + "/new.pdf";
        Operator op;
        op.file = target;
        {
            ReportViewer::FailingWrites full(r.room);
            QTest::mouseClick(Button(*v, "Export"), Qt::LeftButton);
            ASSERT_TRUE(fixtures::WaitUntil([&] { return !op.told.isEmpty(); }, 60000));
        }
        EXPECT_EQ(op.told.front(),
                  "The export to " + target + " was stopped: the disk that holds " + dir +
                      " is full: make room on it (move or delete files it does "
                      "not need) and try again." +
                      (r.earlierFile ? " " + target + " was left as it was." : ""));
        EXPECT_EQ(v->CurrentState(), ReportViewer::State::Shown);
        EXPECT_TRUE(Parts().isEmpty()) << Parts().join(", ").toStdString();
        if (r.earlierFile)
            EXPECT_EQ(Earlier(), QByteArray("%PDF-1.4 an earlier export"));
        else
            EXPECT_FALSE(QFile::exists(target));
    }
    // with room again, the same export is whole
    Operator op;
    op.file = earlier;
    QTest::mouseClick(Button(*v, "Export"), Qt::LeftButton);
    ASSERT_TRUE(fixtures::WaitUntil(
        [&] { return op.dialogs == 1 && v->CurrentState() == ReportViewer::State::Shown; }, 60000));
    EXPECT_TRUE(op.told.isEmpty()) << op.told.join("\n").toStdString();
    ExpectWhole(earlier, v->PageCount());
    EXPECT_TRUE(Parts().isEmpty());
}

// The same through the calls a window makes itself: a file in a folder that
// is not there, a file whose name is a folder's (the rename fails: the
// folder stays), a printer that refuses (its file cannot be made). Each
// says why and leaves nothing behind.
TEST_F(ReportWindowTest, AFileOrPrinterThatRefusesIsSaid) {
    ShowReport(s, reports->New("PriceList"), "SELECT Item, Price FROM Items WHERE rowid <= 500");
    ReportViewer& v = *reports->OpenViewer()->CRV;
    ASSERT_TRUE(fixtures::WaitUntil(
        [&] { return (v.CurrentState()) == (ReportViewer::State::Shown); }, 30000));
    const QString missing = dir + "/no/such/x.pdf";
    EXPECT_FALSE(v.ExportPdf(missing));
    EXPECT_EQ(v.OutputProblem(), "The export to " + missing + " was stopped: " + missing +
                                     " could not be written (No such file or directory).");
    const QString folder = dir + "/a folder.pdf";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(v.ExportPdf(folder));
    EXPECT_TRUE(v.OutputProblem().startsWith("The export to " + folder + " was stopped: " + folder +
                                             " could not be written ("))
        << v.OutputProblem().toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(missing);
    EXPECT_FALSE(v.PrintTo(printer));
    EXPECT_EQ(v.OutputProblem(), "The print to " + missing + " was stopped: " + missing +
                                     " could not be written (No such file or directory).");
    EXPECT_TRUE(Parts().isEmpty());
    EXPECT_EQ(v.CurrentState(), ReportViewer::State::Shown);
}

// Print to File (the print dialog's PDF printer) keeps every promise the
// Export keeps, each tried through the toolbar's button and the dialog's
// own widgets over an earlier file: Esc (the window closes) or Cancel at a
// middle page, a disk that fills part way, a file the system refuses to
// grow (a real refusal of write(), by the process's file size limit). No
// part file is left, from the moment the window closes on, the earlier
// file keeps its bytes, and what stopped it is said; a run to its end
// writes the whole report.
TEST_F(ReportWindowTest, PrintToFileKeepsEveryPromiseOfTheExport) {
    enum class Stop { Escape, Cancel, FullDisk, TooLarge, None };
    struct Run {
        const char* what;
        const char* button;
        Stop stop;
    };
    const QString full = "the disk that holds " + dir +
                         " is full: make room on it (move or delete files it does not need) "
                         "and try again.";
    for (const Run r :
         {Run{"print, Esc", "Print", Stop::Escape}, Run{"print, Cancel", "Print", Stop::Cancel},
          Run{"print, full disk", "Print", Stop::FullDisk},
          Run{"print, file too large", "Print", Stop::TooLarge},
          Run{"print, whole", "Print", Stop::None}, Run{"export, Esc", "Export", Stop::Escape},
          Run{"export, full disk", "Export", Stop::FullDisk}}) {
        SCOPED_TRACE(r.what);
        const QByteArray before = "%PDF-1.4 an earlier export of " + QByteArray(r.what);
        {
            QFile f(earlier);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        ShowReport(s, reports->New("PriceList"), "SELECT Item, Price FROM Items");
        QPointer<frmPrint> window = reports->OpenViewer();
        ASSERT_TRUE(window);
        ReportViewer* v = window->CRV;
        ASSERT_TRUE(fixtures::WaitUntil(
            [&] { return v->CurrentState() == ReportViewer::State::Shown; }, 30000));
        const int pages = v->PageCount();
        ASSERT_GE(pages, 8);
        Operator op;
        op.file = earlier;
        QStringList partsAtStop{"(not stopped)"};
        int printed = 0;
        QObject::connect(v, &ReportViewer::Progress, v, [&](const QString& what, long long done) {
            if (what != "Printing pages") return;
            printed = static_cast<int>(done);
            // at a middle page: a part file is being written
            if (done != 3 || (r.stop != Stop::Escape && r.stop != Stop::Cancel)) return;
            EXPECT_EQ(Parts().size(), 1);
            if (r.stop == Stop::Cancel) {
                QTest::mouseClick(Button(*v, "Cancel"), Qt::LeftButton);
                return;
            }
            QTest::keyClick(window.data(), Qt::Key_Escape);
            // gone as the window closes, not when it is deleted a moment later
            partsAtStop = Parts();
        });
        std::unique_ptr<ReportViewer::FailingWrites> fills;
        if (r.stop == Stop::FullDisk) fills = std::make_unique<ReportViewer::FailingWrites>(60000);
        rlimit limit{};
        void (*onTooLarge)(int) = SIG_DFL;
        if (r.stop == Stop::TooLarge) {
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
            onTooLarge = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = limit;
            small.rlim_cur = 60000;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        QTest::mouseClick(Button(*v, r.button), Qt::LeftButton);
        const bool settled = fixtures::WaitUntil(
            [&] {
                return op.dialogs == 1 &&
                       (!window || v->CurrentState() == ReportViewer::State::Shown) &&
                       (r.stop == Stop::None || r.stop == Stop::Escape || r.stop == Stop::Cancel ||
                        !op.told.isEmpty());
            },
            120000);
        if (r.stop == Stop::TooLarge) {
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, onTooLarge);
        }
        fills.reset();
        ASSERT_TRUE(settled);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(Parts().isEmpty()) << Parts().join(", ").toStdString();
        EXPECT_TRUE(op.askedAgain.isEmpty()) << op.askedAgain.join("\n").toStdString();
        const QString what = QString(r.button) == "Print" ? "The print to " : "The export to ";
        switch (r.stop) {
            case Stop::Escape:
            case Stop::Cancel:
                if (r.stop == Stop::Escape) {
                    EXPECT_TRUE(partsAtStop.isEmpty()) << partsAtStop.join(", ").toStdString();
                }
                EXPECT_EQ(printed, 3);
                EXPECT_EQ(window.isNull(), r.stop == Stop::Escape);
                EXPECT_TRUE(op.told.isEmpty()) << op.told.join("\n").toStdString();
                EXPECT_EQ(Earlier(), before);
                break;
            case Stop::FullDisk:
                EXPECT_EQ(op.told, QStringList(what + earlier + " was stopped: " + full + " " +
                                               earlier + " was left as it was."));
                EXPECT_EQ(Earlier(), before);
                break;
            case Stop::TooLarge:
                EXPECT_EQ(op.told, QStringList(what + earlier + " was stopped: " + earlier +
                                               " could not be written (File too large). " +
                                               earlier + " was left as it was."));
                EXPECT_EQ(Earlier(), before);
                break;
            case Stop::None:
                EXPECT_TRUE(op.told.isEmpty()) << op.told.join("\n").toStdString();
                ExpectWhole(earlier, pages);
                break;
        }
        if (window) window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A file written under the name chosen after "replace?" was answered (by
// another window's export of the same name, while this one waited for its
// rows or printed) is asked for again before it is replaced: No leaves it
// byte for byte and no part file; Yes puts the whole report there.
TEST_F(ReportWindowTest, AFileWrittenMeanwhileIsAskedForAgain) {
    ShowReport(s, reports->New("PriceList"), "SELECT Item, Price FROM Items");
    QPointer<frmPrint> window = reports->OpenViewer();
    ASSERT_TRUE(window);
    ReportViewer* v = window->CRV;
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CurrentState() == ReportViewer::State::Shown; },
                                    30000));
    const QString dup = dir + "/dup.pdf";
    const QByteArray other = "%PDF-1.4 the day-closing window's export";
    struct Asked {
        const char* button;
        QMessageBox::StandardButton answer;
        bool fileBefore;  // there when the name was chosen ("replace?" answered Yes)
    };
    for (const Asked c :
         {Asked{"Export", QMessageBox::No, false}, Asked{"Export", QMessageBox::Yes, false},
          Asked{"Print", QMessageBox::No, true}, Asked{"Print", QMessageBox::Yes, false}}) {
        SCOPED_TRACE(std::string(c.button) + (c.answer == QMessageBox::Yes ? " Yes" : " No"));
        QFile::remove(dup);
        if (c.fileBefore) {
            QFile f(dup);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 a file there before");
        }
        Operator op;
        op.file = dup;
        op.writtenMeanwhile = c.answer;
        auto meanwhile = QObject::connect(v, &ReportViewer::Progress, v,
                                          [&](const QString& what, long long done) {
                                              if (what != "Printing pages" || done != 2) return;
                                              QFile f(dup);
                                              ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                              f.write(other);
                                          });
        QTest::mouseClick(Button(*v, c.button), Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil(
            [&] {
                return op.dialogs == 1 && !op.askedAgain.isEmpty() &&
                       v->CurrentState() == ReportViewer::State::Shown;
            },
            120000));
        QObject::disconnect(meanwhile);
        ASSERT_EQ(op.askedAgain.size(), 1);
        EXPECT_EQ(op.askedAgain.front(),
                  dup + " was written meanwhile, after you chose it. Do you want to replace it?");
        // titled by what the operator asked for: a print to a file is no export
        EXPECT_EQ(op.askedAgainTitles.front(), c.button);
        EXPECT_TRUE(op.told.isEmpty()) << op.told.join("\n").toStdString();
        EXPECT_TRUE(Parts().isEmpty()) << Parts().join(", ").toStdString();
        if (c.answer == QMessageBox::No) {
            QFile f(dup);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), other);
        } else {
            ExpectWhole(dup, v->PageCount());
        }
    }
}

// The export dialog opens where the last export went: in this report
// window and in the next one.
TEST_F(ReportWindowTest, TheExportDialogOpensWhereTheLastExportWent) {
    const QString remembered = ReportViewer::LastExportFolder();
    ShowReport(s, reports->New("ShortList"), "SELECT Item, Price FROM Items WHERE rowid <= 3");
    QPointer<frmPrint> window = reports->OpenViewer();
    ASSERT_TRUE(window);
    ReportViewer* v = window->CRV;
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CurrentState() == ReportViewer::State::Shown; },
                                    30000));
    const QString lists = dir + "/monthly lists";
    ASSERT_TRUE(QDir().mkpath(lists));
    {
        Operator op;
        op.file = lists + "/first.pdf";
        QTest::mouseClick(Button(*v, "Export"), Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil(
            [&] { return op.dialogs == 1 && v->CurrentState() == ReportViewer::State::Shown; },
            60000));
        EXPECT_TRUE(fixtures::PdfLayoutText(lists + "/first.pdf").contains("Short List"));
    }
    {
        Operator op;
        op.file = lists + "/second.pdf";
        QTest::mouseClick(Button(*v, "Export"), Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil(
            [&] { return op.dialogs == 1 && v->CurrentState() == ReportViewer::State::Shown; },
            60000));
        EXPECT_EQ(op.fileDialogFolder, lists);
    }
    EXPECT_EQ(ReportViewer().ExportFolder(), lists);
    ReportViewer::RememberExportFolder(remembered);
}

// A file replaced by an export or a print to a file keeps the earlier
// file's mode (one the operator made readable to others stays so); a new
// file is the owner's alone, whatever the umask.
TEST_F(ReportWindowTest, AReplacedFileKeepsItsModeAndANewOneIsTheOwnersAlone) {
    ShowReport(s, reports->New("ShortList"), "SELECT Item, Price FROM Items WHERE rowid <= 3");
    QPointer<frmPrint> window = reports->OpenViewer();
    ASSERT_TRUE(window);
    ReportViewer* v = window->CRV;
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CurrentState() == ReportViewer::State::Shown; },
                                    30000));
    struct Umask {
        mode_t before = ::umask(022);
        ~Umask() { ::umask(before); }
    } programsUmaskAside;
    struct Replaced {
        const char* button;
        int earlier;  // the earlier file's mode; 0: no earlier file
        int after;
    };
    const Replaced cases[] = {{"Export", 0644, 0644}, {"Export", 0640, 0640}, {"Export", 0, 0600},
                              {"Print", 0644, 0644},  {"Print", 0604, 0604},  {"Print", 0, 0600}};
    for (const Replaced& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.earlier));
        const QString file = dir + "/mode.pdf";
        QFile::remove(file);
        if (c.earlier) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 last week's list");
            f.close();
            ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), c.earlier), 0);
        }
        Operator op;
        op.file = file;
        QTest::mouseClick(Button(*v, c.button), Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil(
            [&] { return op.dialogs == 1 && v->CurrentState() == ReportViewer::State::Shown; },
            60000));
        const QString text = fixtures::PdfLayoutText(file);
        EXPECT_TRUE(text.contains("Short List") && text.contains("Line 3")) << text.toStdString();
        EXPECT_TRUE(op.told.isEmpty()) << op.told.join("\n").toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &st), 0);
        EXPECT_EQ(static_cast<int>(st.st_mode & 07777), c.after);
    }
}

// A printer that takes every page and then says it failed (out of paper, the
// job refused at its end) is not taken for a print run done.
namespace {
class RefusingEngine : public QPaintEngine, public QPrintEngine {
  public:
    RefusingEngine() : QPaintEngine(AllFeatures) {}
    bool refuseAtEnd = false;
    int pages = 0;
    bool begin(QPaintDevice*) override {
        pages = 1;
        state = QPrinter::Active;
        return true;
    }
    bool end() override {
        state = refuseAtEnd ? QPrinter::Error : QPrinter::Idle;
        return true;
    }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override {
        properties[key] = value;
    }
    QVariant property(PrintEnginePropertyKey key) const override { return properties.value(key); }
    bool newPage() override {
        ++pages;
        return true;
    }
    bool abort() override { return true; }
    int metric(QPaintDevice::PaintDeviceMetric m) const override {
        switch (m) {
            case QPaintDevice::PdmWidth:
                return 4600;
            case QPaintDevice::PdmHeight:
                return 6500;
            case QPaintDevice::PdmDpiX:
            case QPaintDevice::PdmDpiY:
            case QPaintDevice::PdmPhysicalDpiX:
            case QPaintDevice::PdmPhysicalDpiY:
                return 600;
            case QPaintDevice::PdmWidthMM:
                return 195;
            case QPaintDevice::PdmHeightMM:
                return 275;
            case QPaintDevice::PdmNumColors:
                return INT_MAX;
            case QPaintDevice::PdmDepth:
                return 32;
            case QPaintDevice::PdmDevicePixelRatio:
                return 1;
            case QPaintDevice::PdmDevicePixelRatioScaled:
                return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
            default:
                return 0;
        }
    }
    QPrinter::PrinterState printerState() const override { return state; }
    QPrinter::PrinterState state = QPrinter::Idle;
    QHash<PrintEnginePropertyKey, QVariant> properties;
};

class TestPrinter : public QPrinter {
  public:
    TestPrinter() { setEngines(&engine, &engine); }
    RefusingEngine engine;
};
}  // namespace

TEST_F(ReportWindowTest, APrinterThatFailsAtTheEndIsSaid) {
    ShowReport(s, reports->New("PriceList"), "SELECT Item, Price FROM Items WHERE rowid <= 500");
    ReportViewer& v = *reports->OpenViewer()->CRV;
    ASSERT_TRUE(fixtures::WaitUntil(
        [&] { return (v.CurrentState()) == (ReportViewer::State::Shown); }, 30000));
    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "refuses at the end" : "takes the job");
        TestPrinter printer;
        printer.engine.refuseAtEnd = refuses;
        EXPECT_EQ(v.PrintTo(printer), !refuses);
        EXPECT_EQ(printer.engine.pages, v.PageCount());
        EXPECT_EQ(v.OutputProblem(),
                  refuses ? QString("The print run was stopped: the printer refused it.") : "");
        EXPECT_EQ(v.CurrentState(), ReportViewer::State::Shown);
    }
}

}  // namespace viewer_states

namespace viewer_states {

// A slice of the page count ends once it has held the window's thread its
// time, however few lines it has counted: where that time is gone after a
// slice's first step (a slow machine, lines slow to measure), the count
// takes many slices with the window's events between them.
TEST(PageCountSlices, ASliceEndsOnceItsTimeIsGone) {
    sql::Recordset rows({"Item", "Price"});
    for (int i = 0; i < 60000; ++i)
        rows.AddRow({sql::Value(i % 7 ? "Line " + std::to_string(i)
                                      : "\u062d\u0644\u064a\u0628 " + std::to_string(i)),
                     sql::Value(i + 0.25)});
    auto design = std::make_shared<Design>("PriceList");
    PriceList(*design);
    design->SetDataSource(rows);
    ReportViewer::SliceTime slow(0);
    ReportViewer viewer;
    viewer.SetBackgroundFrom(1000);
    std::vector<long long> counted;
    int events = 0;  // the window's events between the slices
    QTimer between;
    QObject::connect(&between, &QTimer::timeout, [&] { ++events; });
    between.start(0);
    QObject::connect(&viewer, &ReportViewer::Progress, &viewer,
                     [&](const QString& what, long long done, long long) {
                         if (what == "Setting pages") counted.push_back(done);
                     });
    QSignalSpy shown(&viewer, &ReportViewer::Shown);
    viewer.SetReportSource(design);
    viewer.ViewReport();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return shown.count() == 1; }, 120000));
    // 60,000 lines and more (the headers, the totals) in slices of a step
    EXPECT_GE(counted.size(), 60u) << counted.size();
    EXPECT_GE(events, 60);
    EXPECT_TRUE(std::is_sorted(counted.begin(), counted.end()));
}

// A day-by-department cross-tab over many lines: its pass through the rows
// tells the bar how far it is, counting only up, and Cancel stops it in the
// middle (nothing is shown).
TEST(CrossTabPass, TheBarCountsItAndCancelStopsIt) {
    sql::Recordset rows({"Department", "BillDate", "Amount"});
    const char* departments[] = {"Grocery", "Dairy", "\u0645\u062e\u0628\u0632", "Produce"};
    for (int i = 0; i < 400000; ++i)
        rows.AddRow({sql::Value(departments[i % 4]),
                     sql::Value::Date("2024-03-" + std::string(i % 12 < 9 ? "0" : "") +
                                      std::to_string(1 + i % 12) + " 00:00:00"),
                     sql::Value(1.25 + i % 100)});
    auto design = std::make_shared<Design>("DayByDepartment");
    CrossTab x;
    x.rowField = "Department";
    x.columnField = "BillDate";
    x.valueField = "Amount";
    design->Cross(x);
    design->SetDataSource(rows);

    ReportViewer viewer;
    viewer.SetBackgroundFrom(1000);
    std::vector<long long> told;
    long long total = 0;
    QObject::connect(&viewer, &ReportViewer::Progress, &viewer,
                     [&](const QString& what, long long done, long long of) {
                         if (what != "Laying out rows") return;
                         told.push_back(done);
                         total = of;
                         // well into the pass: the operator cancels
                         if (done > 0 && done < of) viewer.Cancel();
                     });
    QSignalSpy cancelled(&viewer, &ReportViewer::Cancelled);
    QSignalSpy shown(&viewer, &ReportViewer::Shown);
    viewer.SetReportSource(design);
    viewer.ViewReport();
    ASSERT_TRUE(
        fixtures::WaitUntil([&] { return !cancelled.isEmpty() || !shown.isEmpty(); }, 120000));
    ASSERT_EQ(cancelled.count(), 1) << "the pass ended before a Cancel could stop it";
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(viewer.PageCount(), 0);
    EXPECT_EQ(viewer.CurrentState(), ReportViewer::State::Empty);
    // two passes through the rows, the count going only up
    EXPECT_EQ(total, 2 * 400000LL);
    ASSERT_FALSE(told.empty());
    EXPECT_GT(told.back(), 0);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
}

}  // namespace viewer_states
