// One action at a time on the window's thread: while a save waits for the
// write lock in the program's own wait (the box that runs the window's
// events), nothing those events start writes inside it; the lock is never
// taken while a box above the wait waits for a person; and a wait begun in
// a long run that lets only Stop take input (a counter walk, the stock
// refresh) can still be cancelled, by the mouse or Esc, and ends by its
// limit. A till's lock is named as its counter's. A press that comes after
// the Save it belongs to has ended and closed its window, or disabled its
// button, does nothing.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "core/sql/LockWait.h"
#include "core/ui/Controls.h"
#include "core/ui/LockWait.h"
#include "core/ui/StopOnlyInput.h"
#include "core/ui/Window.h"
#include "tests/fixtures/Waits.h"
#include "ui/UiTestDb.h"

namespace one_action_at_a_time {

std::unique_ptr<sql::SqliteConnection> OpenFile(const std::string& path, const char* role = "",
                                                const char* dataSource = "local") {
    sql::ConnectionProperties p;
    p.DataSource = dataSource;
    p.InitialCatalog = "shop";
    p.Role = role;
    auto c = std::make_unique<sql::SqliteConnection>(p, path, false);
    c->Open();
    return c;
}

std::string BoxText(QWidget* box) {
    std::string text;
    for (QLabel* l : box->findChildren<QLabel*>()) text += l->text().toStdString();
    return text;
}

// Whether a third connection takes the write lock at once (and gives it back).
bool LockFree(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const bool taken = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == 0;
    if (taken) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return taken;
}

QWidget* WaitBox() {
    QWidget* box = QApplication::activeModalWidget();
    return box && box->objectName() == "frmLockWait" ? box : nullptr;
}

class OneActionAtATime : public ::testing::Test {
  protected:
    void SetUp() override {
        auto made = uitest::OpenDb(folder);
        made->Execute("create table Vouchers (VCode int not null primary key, Amount money)");
        path = made->FilePath();
        made.reset();
        shop = OpenFile(path);
        other = OpenFile(path);
    }
    std::string Stored() {
        std::string out;
        for (sql::Recordset r = other->Execute("select VCode, Amount from Vouchers order by VCode");
             !r.Eof(); r.MoveNext())
            out += r.Field("VCode").Text() + "|" + r.Field("Amount").Text() + ";";
        return out;
    }
    // The clerk's Save: the next voucher number read and the voucher
    // written in one transaction, as a document save does.
    void Save() {
        shop->BeginTrans();
        try {
            sql::Recordset r =
                shop->Execute("select coalesce(max(VCode), 12) + 1 as n from Vouchers");
            shop->Execute("insert into Vouchers values (" + r.Field("n").Text() + ", 700)");
            shop->CommitTrans();
        } catch (...) {
            shop->RollbackTrans();
            throw;
        }
    }

    uitest::TempFolder folder;
    std::string path;
    std::unique_ptr<sql::SqliteConnection> shop, other;
    ui::WriteLockWaitOnScreen onScreen;
};

enum class Moment { AsItShows, UnderABoxAboveIt, Never };

// A window with a Save button: Alt+S presses it a moment later (from a
// timer that the wait's box runs), a click presses it now. The document is
// stored once whatever the moment the other lets go; a box above the wait
// keeps the lock free while it is up.
TEST_F(OneActionAtATime, AccessKeyAndClickStoreOneDocument) {
    for (const Moment moment : {Moment::AsItShows, Moment::UnderABoxAboveIt, Moment::Never}) {
        SCOPED_TRACE(static_cast<int>(moment));
        other->Execute("delete from Vouchers");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* save = new ui::CommandButton(&window, "cmdSave", "&Save");
        layout->addWidget(save);
        std::vector<std::string> said;
        save->Click = [&] {
            try {
                Save();
            } catch (const sql::DbError& e) {
                said.push_back(e.what());
            }
        };
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->BeginTrans();
        bool boxSeen = false, boxAbove = false, takenUnderIt = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* box = WaitBox();
            if (boxSeen || !box) return;
            boxSeen = true;
            if (moment == Moment::AsItShows) other->CommitTrans();
            if (moment == Moment::Never)
                QTest::mouseClick(box->findChild<QPushButton*>("cmdCancelWait"), Qt::LeftButton);
            if (moment != Moment::UnderABoxAboveIt) return;
            QTimer::singleShot(0, [&, box] {
                QDialog above(box);
                above.setWindowModality(Qt::ApplicationModal);
                int looks = 0;
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    boxAbove = true;
                    if (other->TransactionDepth() > 0) other->CommitTrans();
                    // free: another takes it (and gives it back) at once
                    if (!LockFree(path)) takenUnderIt = true;
                    if (++looks == 15) above.accept();  // the wait tried several times
                });
                watch.start(30);
                above.exec();
            });
        });
        look.start(5);
        int presses = 0;
        QObject::connect(save, &QPushButton::clicked, [&] { ++presses; });
        QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
        QTest::mouseClick(save, Qt::LeftButton);
        // the click's press, then the access key's
        ASSERT_TRUE(fixtures::WaitUntil([&] { return presses == 2; }));
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        look.stop();
        EXPECT_TRUE(boxSeen);
        if (moment == Moment::Never) {
            other->RollbackTrans();
            EXPECT_EQ(Stored(), "");
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said[0].find("Waiting for the shop's database was cancelled"),
                      std::string::npos)
                << said[0];
        } else {
            EXPECT_EQ(Stored(), "13|700;");
            EXPECT_TRUE(said.empty()) << said.front();
        }
        if (moment == Moment::UnderABoxAboveIt) {
            EXPECT_TRUE(boxAbove);
            EXPECT_FALSE(takenUnderIt);
        }
        // the save has ended: the other takes the lock at once
        other->BeginTrans();
        other->RollbackTrans();
    }
}

// Alt+S and a click together, the lock free: the click's Save stores the
// voucher and ends, and the access key's click comes a moment later. The two
// are one press: that late click does nothing, whether the window still
// shows what it saved (a second Save would store or replace it again), or
// the Save closed its window or disabled its button (the clerk could no
// longer press it; the typing would be stored a second time as a new
// voucher). A press after that is a press of its own.
TEST_F(OneActionAtATime, AnAccessKeyAndAClickTogetherAreOnePress) {
    struct AfterTheSave {
        const char* name;
        std::function<void(ui::Window&, ui::CommandButton&)> then;
    } cases[] = {
        {"the window still shows the voucher", [](ui::Window&, ui::CommandButton&) {}},
        {"the save closes its window", [](ui::Window& w, ui::CommandButton&) { w.Unload(); }},
        {"the save disables its button",
         [](ui::Window&, ui::CommandButton& b) { b.setEnabled(false); }},
    };
    for (const AfterTheSave& after : cases) {
        SCOPED_TRACE(after.name);
        other->Execute("delete from Vouchers");
        ui::Window window;
        auto* layout = new QVBoxLayout(&window);
        auto* save = new ui::CommandButton(&window, "cmdSave", "&Save");
        layout->addWidget(save);
        int saves = 0;
        save->Click = [&] {
            ++saves;
            Save();
            after.then(window, *save);
        };
        window.Show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        int presses = 0;
        QObject::connect(save, &QPushButton::clicked, [&] { ++presses; });
        QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(save->isDown()) << "the access key did not press Save";
        QTest::mouseClick(save, Qt::LeftButton);
        // the click's press, then the access key's
        ASSERT_TRUE(fixtures::WaitUntil([&] { return presses == 2; }));
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(Stored(), "13|700;");
        // Opened again, the window's buttons work again.
        if (!window.IsLoaded()) window.Show();
        save->setEnabled(true);
        save->Press();
        EXPECT_EQ(saves, 2);
        EXPECT_EQ(Stored(), "13|700;14|700;");
    }
}

// The wait's box stands over the active window. That window closed and
// deleted by the program while the save waits (a report window's own end)
// takes the box with it: the wait goes on in a new box, and the save
// stores once when the lock comes free, neither cancelled nor lost.
TEST_F(OneActionAtATime, AWaitGoesOnWhenTheWindowUnderItsBoxIsDeleted) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QPointer<QWidget> alive(window);
    other->BeginTrans();
    QPointer<QWidget> firstBox;
    bool secondBox = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* box = WaitBox();
        if (!box) return;
        if (!firstBox && alive) {
            firstBox = box;
            EXPECT_EQ(box->parentWidget(), window);
            window->close();  // deleted later, inside the wait
            return;
        }
        if (box != firstBox && !alive && !secondBox) {
            secondBox = true;
            other->CommitTrans();
        }
    });
    look.start(5);
    ASSERT_NO_THROW(Save());
    look.stop();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(secondBox);
    EXPECT_EQ(Stored(), "13|700;");
    EXPECT_EQ(shop->TransactionDepth(), 0);
    if (other->TransactionDepth() > 0) other->RollbackTrans();
}

// What a wait's events start on the window's thread (a timer's write, a
// posted event's save, on this connection or another) is refused in plain
// words, not run inside the wait nor failed with SQLite's words or a false
// "more than N seconds"; the save that waits stores once.
TEST_F(OneActionAtATime, WritesStartedInsideAWaitAreRefusedInPlainWords) {
    auto second = OpenFile(path);
    struct Inside {
        const char* name;
        std::function<void()> write;
    } inside[] = {
        {"a single write", [&] { shop->Execute("insert into Vouchers values (50, 1)"); }},
        {"a whole save on the same connection", [&] { Save(); }},
        {"a save on another connection",
         [&] {
             second->BeginTrans();
             second->Execute("insert into Vouchers values (51, 1)");
             second->CommitTrans();
         }},
    };
    for (const Inside& in : inside) {
        SCOPED_TRACE(in.name);
        other->Execute("delete from Vouchers");
        other->BeginTrans();
        std::string refused;
        bool ran = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (ran || !WaitBox()) return;
            ran = true;
            try {
                in.write();
            } catch (const sql::DbError& e) {
                refused = e.what();
            }
            other->CommitTrans();
        });
        look.start(5);
        ASSERT_NO_THROW(Save());
        look.stop();
        EXPECT_TRUE(ran);
        EXPECT_NE(refused.find("A save is already waiting for the shop's database"),
                  std::string::npos)
            << refused;
        for (const char* words : {"database is locked", "more than", "within a transaction"})
            EXPECT_EQ(refused.find(words), std::string::npos) << refused;
        EXPECT_EQ(Stored(), "13|700;");
        EXPECT_EQ(shop->TransactionDepth(), 0);
        EXPECT_EQ(second->TransactionDepth(), 0);
        EXPECT_FALSE(sql::WriteUnderWayHere());
    }
}

// A long run holds the shop's transaction open and lets only its Stop take
// input; a begin on a till whose counter holds its lock waits in the box:
// Cancel, Esc and the limit each end it, in plain words that name the
// till, and the shop's transaction goes on.
TEST_F(OneActionAtATime, AWaitInsideAStopOnlyRunCanBeCancelledAndEndsByItsLimit) {
    auto made = uitest::OpenDb(folder, "till");
    made->Execute("create table Bills (BillNo int)");
    const std::string tillPath = made->FilePath();
    made.reset();
    enum class End { Cancel, Esc, Limit };
    for (const End end : {End::Cancel, End::Esc, End::Limit}) {
        SCOPED_TRACE(static_cast<int>(end));
        auto till = OpenFile(tillPath, "till", "PC2");
        // short only where the case waits the limit out: Cancel and Esc
        // would race a short one on a busy machine
        till->Properties().ConnectionTimeout = end == End::Limit ? 1 : 60;
        auto counter = OpenFile(tillPath);
        counter->BeginTrans();
        QWidget window;
        auto* stop = new QPushButton("Stop", &window);
        window.show();
        QApplication::setActiveWindow(&window);
        shop->BeginTrans();
        shop->Execute("insert into Vouchers values (13, 700)");
        std::string boxText, said;
        {
            ui::StopOnlyInput held(stop);
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, [&] {
                QWidget* box = WaitBox();
                if (!box || !boxText.empty()) return;
                boxText = BoxText(box);
                if (end == End::Cancel)
                    QTest::mouseClick(box->findChild<QPushButton*>("cmdCancelWait"),
                                      Qt::LeftButton);
                if (end == End::Esc) QTest::keyClick(box, Qt::Key_Escape);
            });
            look.start(5);
            try {
                till->BeginTrans();
                till->RollbackTrans();
            } catch (const sql::DbError& e) {
                said = e.what();
            }
            look.stop();
        }
        counter->RollbackTrans();
        EXPECT_NE(boxText.find("Waiting for the till database of counter PC2"), std::string::npos)
            << boxText;
        EXPECT_EQ(boxText.find("shop's"), std::string::npos) << boxText;
        EXPECT_NE(said.find(end == End::Limit
                                ? "The till database of counter PC2 stayed busy"
                                : "Waiting for the till database of counter PC2 was cancelled"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("shop's"), std::string::npos) << said;
        EXPECT_EQ(till->TransactionDepth(), 0);
        // the shop's transaction is as it was
        ASSERT_EQ(shop->TransactionDepth(), 1);
        shop->RollbackTrans();
        EXPECT_EQ(Stored(), "");
    }
}

}  // namespace one_action_at_a_time
