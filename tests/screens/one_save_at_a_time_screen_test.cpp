// One Save is one action. Another office computer holds the shop's write
// lock as the clerk presses Alt+S and clicks Save together (the access key
// clicks its button a moment later, from a timer that the lock wait's box
// runs); the other lets go as the save begins (within the save's first short
// wait, before any box), as the box shows, while a box opened above the wait
// is up, or never (the clerk cancels). Whatever the moment: the document is
// stored once, no words of SQLite reach the clerk,
// the lock is never taken while a box above the wait waits for a person,
// and once the save has ended another computer takes the lock at once.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Clock.h"
#include "core/ui/LockWait.h"
#include "customer_accounts/DemoAccounts.h"
#include "customer_accounts/frmVouchers.h"
#include "fixtures/GridOperator.h"
#include "floor/frmFloorSale.h"
#include "goods_received/frmPurchase.h"
#include "items/frmItemManager.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/FrmDepartment.h"
#include "reference/frmCategory.h"
#include "reference/frmOption.h"
#include "screens/DemoScreen.h"
#include "screens/GrnOnOrder.h"
#include "screens/KeyboardWalk.h"
#include "screens/TypedEntry.h"
#include "tests/fixtures/Waits.h"

namespace one_save_at_a_time {

using namespace screens;

// Another office computer: a connection of its own, on a thread of its own,
// that holds the database's write lock from its start until it is told to
// let go.
class OtherComputer {
  public:
    explicit OtherComputer(std::string path) : path_(std::move(path)) {
        thread_ = std::thread([this] { Run(); });
        std::unique_lock<std::mutex> hold(m_);
        cv_.wait(hold, [this] { return held_ || ended_; });
    }
    ~OtherComputer() {
        LetGo();
        thread_.join();
    }
    OtherComputer(const OtherComputer&) = delete;
    OtherComputer& operator=(const OtherComputer&) = delete;

    bool Held() const {
        std::lock_guard<std::mutex> hold(m_);
        return held_;
    }
    // Lets go as soon as its thread is told (it commits: what it wrote
    // meanwhile is nothing).
    void LetGo() {
        {
            std::lock_guard<std::mutex> hold(m_);
            letGo_ = true;
        }
        cv_.notify_all();
    }
    bool LetGone() const {
        std::lock_guard<std::mutex> hold(m_);
        return ended_;
    }

  private:
    void Run() {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 5000);
        const bool held = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == 0;
        {
            std::lock_guard<std::mutex> hold(m_);
            held_ = held;
        }
        cv_.notify_all();
        {
            std::unique_lock<std::mutex> hold(m_);
            cv_.wait(hold, [this] { return letGo_; });
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        {
            std::lock_guard<std::mutex> hold(m_);
            ended_ = true;
        }
        cv_.notify_all();
    }

    std::string path_;
    std::thread thread_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false, letGo_ = false, ended_ = false;
};

// Whether a third connection takes the write lock, waiting up to waitMs.
bool LockTaken(const std::string& path, int waitMs) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, waitMs);
    const bool taken = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == 0;
    if (taken) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return taken;
}

std::string FileOf(sql::Connection& c) {
    auto* lite = dynamic_cast<sql::SqliteConnection*>(&c);
    return lite ? lite->FilePath() : std::string();
}

bool AnyButtonDown() {
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets)
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isDown()) return true;
    return false;
}

// A click into a box, then the keys of a text in any script.
void TypeText(QWidget& box, const QString& text) {
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(4, box.height() / 2));
    Settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    Type(text);
}

enum class Moment { BeforeTheBox, AsItShows, UnderABoxAboveIt, Never };
const char* NameOf(Moment m) {
    switch (m) {
        case Moment::BeforeTheBox:
            return "the other lets go before the box shows";
        case Moment::AsItShows:
            return "the other lets go as the box shows";
        case Moment::UnderABoxAboveIt:
            return "the other lets go while a box above the wait is up";
        case Moment::Never:
            return "the other never lets go: Cancel";
    }
    return "";
}
const Moment kMoments[] = {Moment::BeforeTheBox, Moment::AsItShows, Moment::UnderABoxAboveIt,
                           Moment::Never};

// A window with a document typed in it, by the keyboard and the mouse.
struct Typed {
    QWidget* window = nullptr;
    QAbstractButton* save = nullptr;
};

struct SaveCase {
    const char* name;
    // Opens the window on the screen and types one document into it.
    std::function<Typed(EveryWindowScreen&)> type;
    // The documents stored, counted so that a second store shows.
    const char* stored;
    // What one action changes that count by.
    long long change = 1;
};

Typed TypeDepartment(EveryWindowScreen& screen) {
    auto* w = dynamic_cast<reference::FrmDepartment*>(screen.main->ShowShared("FrmDepartment"));
    if (!w) return {};
    Settle();
    TypeText(w->Description, QString::fromUtf8("خضار طازجة"));
    TypeText(w->DDiscount, "4");
    return {w, &w->btnSave};
}

Typed TypeCategory(EveryWindowScreen& screen) {
    auto* w = dynamic_cast<reference::frmCategory*>(screen.main->ShowShared("frmCategory"));
    if (!w) return {};
    Settle();
    w->DepartmentId.setFocus();
    PickListRow(1);
    TypeText(w->Description, QString::fromUtf8("فواكه مجففة"));
    return {w, &w->btnSave};
}

Typed TypeSaleMan(EveryWindowScreen& screen) {
    ChooseMenuItem(*screen.main, "mnuSaleMan");
    reference::frmOption* w = screen.Child<reference::frmOption>();
    if (!w) return {};
    TypeText(w->txtDescription, QString::fromUtf8("سلمان"));
    return {w, &w->cmdSave};
}

// A demo item's barcode.
std::string ADemoBarcode(EveryWindowScreen& screen) {
    sql::Recordset items = screen.session.MainConnection->Execute(
        "select top 1 BarCode from ITEMS where BarCode > 100 order by BarCode");
    return items.Eof() ? std::string() : sql::FormatNumber(items.Number("BarCode"));
}

// Tab until the grid holds the focus; false when it never does.
bool TabTo(ui::DataGrid& g) {
    for (int i = 0; i < 20 && FocusName() != g.objectName().toStdString(); ++i) Key(Qt::Key_Tab);
    return FocusName() == g.objectName().toStdString();
}

Typed TypeOrder(EveryWindowScreen& screen) {
    const std::string code = ADemoBarcode(screen);
    ChooseMenuItem(*screen.main, "mnuPurchaseOrder");
    auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
    if (!w) return {};
    AccessKey(Qt::Key_N);
    Key(Qt::Key_F4);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Return);
    if (FocusName() != "GrdDetails") return {};
    Type(QString::fromStdString(code));
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Type("2");
    Key(Qt::Key_Return);
    Type("3");
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    w->chkAuto.SetValue(0);
    return {w, &w->btnSave};
}

// An order typed and saved twice, Auto Check off, so that it keeps the
// version its second save replaced until it is checked: its Check is the
// button pressed. (The Check has no access key: Alt+S presses the window's
// Save a moment later, whose own check then runs after it.)
Typed TypeOrderToCheck(EveryWindowScreen& screen) {
    const Typed typed = TypeOrder(screen);
    auto* w = dynamic_cast<purchase_orders::frmPurchaseOrder*>(typed.window);
    if (!w) return {};
    for (int i = 0; i < 2; ++i) QTest::mouseClick(&w->btnSave, Qt::LeftButton);
    Settle();
    w->chkAuto.SetValue(1);
    screen.prompt.Clear();
    return {w, &w->cmdCheck};
}

Typed TypeFloor(EveryWindowScreen& screen, const char* menu) {
    const std::string code = ADemoBarcode(screen);
    ChooseMenuItem(*screen.main, menu);
    auto* w = screen.Child<floor_transfers::frmFloorSale>();
    if (!w) return {};
    AccessKey(Qt::Key_N);
    Key(Qt::Key_F4);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    if (!TabTo(w->GrdDetails)) return {};
    Key(Qt::Key_Return);
    Type(QString::fromStdString(code));
    Key(Qt::Key_Return);
    Type("3");
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    return {w, &w->btnSave};
}

// A Cash Payment of 700 from the canteen's account, typed into the voucher
// grid's first row.
Typed TypeVoucher(EveryWindowScreen& screen) {
    customer_accounts::FillDemoAccounts(*screen.session.MainConnection, ui::Today());
    ChooseMenuItem(*screen.main, "mnuPurchaseSummry");
    auto* w = screen.Child<customer_accounts::frmVouchers>();
    if (!w) return {};
    Settle();
    auto& g = w->Grd;
    const int row = g.Rows();
    fixtures::ClickCell(g, row, "Vname");
    if (!w->VO.ChooseRowWhere("VName", "Cash Payment Voucher")) return {};
    fixtures::ClickCell(g, row, "DD");
    for (const char* cell : {"7", "11", "2012", "Tea for the office", "499", "104", "700"}) {
        fixtures::TypeKeys(g, cell);
        fixtures::PressKey(g, Qt::Key_Return);
    }
    Settle();
    return {w, &w->btnOK};
}

// The demo shop's first open order received, its invoice typed.
Typed TypeGoodsReceived(EveryWindowScreen& screen) {
    goods_received::frmPurchase* w = OpenNoteOnFirstOrder(screen);
    if (!w) return {};
    TypeText(w->G, "57");
    TypeText(w->Billno, "INV-12");
    return {w, &w->btnSave};
}

// A new item typed from New to its cost.
Typed TypeItem(EveryWindowScreen& screen) {
    ChooseMenuItem(*screen.main, "mnuItemManager");
    auto* w = screen.Child<items::frmItemManager>();
    if (!w) return {};
    const auto pick = [] {
        Key(Qt::Key_F4);
        Key(Qt::Key_Down);
        Key(Qt::Key_Return);
    };
    w->btnNew.setFocus();
    Key(Qt::Key_Space);
    Type("5012");
    Key(Qt::Key_Return);
    Type("Ali");
    Key(Qt::Key_Return);
    Type(QString::fromUtf8("شاي أخضر"));
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);  // Fix: 1, as New put it
    pick();               // the first department
    Key(Qt::Key_Return);
    pick();  // the first category
    Key(Qt::Key_Return);
    Type("Sweet Biscuits");
    Key(Qt::Key_Return);
    Type("40");
    Key(Qt::Key_Return);
    return {w, &w->btnSave};
}

// The order and floor documents: one number and type each. A save that
// replaces the window's own document keeps the version it replaced as type 3
// until the document's check runs (the order's Auto Check is off here): that
// is no second document.
constexpr const char* kDocuments =
    "select count(*) from (select distinct PoNo, Types from PoMaster where Types <> 3) d";

const SaveCase kSaves[] = {
    {"department editor", TypeDepartment, "select count(*) from Department"},
    {"category editor", TypeCategory, "select count(*) from Category"},
    {"SaleMan code table", TypeSaleMan, "select count(*) from BARCODEUSER"},
    {"order", TypeOrder, kDocuments},
    // the check clears the version the last save replaced
    {"order's Check", TypeOrderToCheck, "select count(*) from PoMaster where Types = 3", -1},
    {"floor sale", [](EveryWindowScreen& s) { return TypeFloor(s, "mnuPurchaseSaleFloor"); },
     kDocuments},
    {"floor damage", [](EveryWindowScreen& s) { return TypeFloor(s, "mnuDamageFloor"); },
     kDocuments},
    {"vouchers", TypeVoucher, "select count(*) from Vouchers"},
    {"goods received", TypeGoodsReceived, "select count(*) from Purchase"},
    {"item window", TypeItem, "select count(*) from ITEMS"},
};

long long Count(sql::Connection& c, const char* sqlText) {
    sql::Recordset r = c.Execute(sqlText);
    return r.Eof() ? -1 : static_cast<long long>(r.Field(0).Number());
}

// What the clerk was shown, joined.
std::string AllShown(const fixtures::ScriptedPrompt& prompt) {
    std::string all;
    for (const ui::Shown& s : prompt.shown) all += s.text + "\n";
    return all;
}

class OneSaveAtATime : public ::testing::TestWithParam<SaveCase> {};

TEST_P(OneSaveAtATime, AccessKeyAndClickWhileAnotherComputerHoldsTheLock) {
    const SaveCase& c = GetParam();
    {
        for (const Moment moment : kMoments) {
            SCOPED_TRACE(std::string(c.name) + ", " + NameOf(moment));
            EveryWindowScreen screen("one_save_at_a_time");
            ui::WriteLockWaitOnScreen onScreen;
            sql::Connection& main = *screen.session.MainConnection;
            main.Properties().ConnectionTimeout = 60;
            const std::string path = FileOf(main);
            ASSERT_FALSE(path.empty());
            const Typed typed = c.type(screen);
            ASSERT_NE(typed.save, nullptr) << "the document could not be typed";
            Settle();
            ASSERT_EQ(screen.prompt.Count(), 0) << AllShown(screen.prompt);
            const long long before = Count(main, c.stored);

            OtherComputer other(path);
            ASSERT_TRUE(other.Held());
            bool boxSeen = false, boxAbove = false, takenUnderTheBoxAbove = false;
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, [&] {
                QWidget* box = QApplication::activeModalWidget();
                if (boxSeen || !box || box->objectName() != "frmLockWait") return;
                boxSeen = true;
                if (moment == Moment::AsItShows) other.LetGo();
                if (moment == Moment::Never)
                    QTest::mouseClick(box->findChild<QPushButton*>("cmdCancelWait"),
                                      Qt::LeftButton);
                if (moment != Moment::UnderABoxAboveIt) return;
                // A box of the program's shown meanwhile, waiting for a
                // person: while it is up, the lock let go stays free.
                QTimer::singleShot(0, [&, box] {
                    QDialog above(box);
                    above.setObjectName("boxAbove");
                    above.setWindowModality(Qt::ApplicationModal);
                    int looks = 0;
                    QTimer watch;
                    QObject::connect(&watch, &QTimer::timeout, [&] {
                        boxAbove = true;
                        if (!other.LetGone()) {
                            other.LetGo();
                            return;
                        }
                        if (!LockTaken(path, 0)) takenUnderTheBoxAbove = true;
                        // the wait's tries come every 100 ms: several pass
                        if (++looks == 15) above.accept();
                    });
                    watch.start(30);
                    above.exec();
                });
            });
            look.start(5);
            // Before the box: the other lets go the moment the save begins,
            // so that the save's first short wait takes the lock and no box
            // shows. (Where the machine is too busy for the other to let go
            // within that wait, the box shows: the case of the next moment.)
            const std::thread::id windowThread = std::this_thread::get_id();
            std::atomic<bool> begun{false};
            struct HookRemoved {
                ~HookRemoved() { sql::SqliteConnection::SetFaultHook({}); }
            } hookRemoved;
            if (moment == Moment::BeforeTheBox)
                sql::SqliteConnection::SetFaultHook([&](std::string_view step) {
                    if (step == "begin" && std::this_thread::get_id() == windowThread &&
                        !begun.exchange(true))
                        other.LetGo();
                    return 0;
                });
            // Alt+S presses Save a moment later; the click presses the
            // case's button now. Both presses have come once the window's
            // buttons were clicked twice (or the window was deleted, the
            // access key's click with it).
            int presses = 0;
            const QPointer<QAbstractButton> save(typed.save);
            for (QAbstractButton* b : typed.window->findChildren<QAbstractButton*>())
                QObject::connect(b, &QAbstractButton::clicked, &look, [&] { ++presses; });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
            QTest::mouseClick(typed.save, Qt::LeftButton);
            ASSERT_TRUE(fixtures::WaitUntil([&] { return presses == 2 || !save; }));
            ASSERT_TRUE(fixtures::WaitUntil([] { return !AnyButtonDown(); }));
            Settle();
            look.stop();
            sql::SqliteConnection::SetFaultHook({});

            const std::string shown = AllShown(screen.prompt);
            if (moment == Moment::BeforeTheBox)
                EXPECT_TRUE(begun);
            else
                EXPECT_TRUE(boxSeen);
            for (const char* words : {"cannot start a transaction", "database is locked",
                                      "-2147467259", "SQLITE", "within a transaction"})
                EXPECT_EQ(shown.find(words), std::string::npos) << shown;
            if (moment == Moment::Never) {
                EXPECT_EQ(Count(main, c.stored), before);
                EXPECT_NE(shown.find("Waiting for the shop's database was cancelled"),
                          std::string::npos)
                    << shown;
            } else {
                EXPECT_EQ(Count(main, c.stored), before + c.change) << shown;
                EXPECT_EQ(shown.find("more than"), std::string::npos) << shown;
            }
            if (moment == Moment::UnderABoxAboveIt) {
                EXPECT_TRUE(boxAbove);
                EXPECT_FALSE(takenUnderTheBoxAbove);
            }
            other.LetGo();
            ASSERT_TRUE(fixtures::WaitUntil([&] { return other.LetGone(); }));
            // the program's write has ended: another computer writes at once
            EXPECT_TRUE(LockTaken(path, 1000));
            screen.prompt.answers = {ui::Answer::Yes, ui::Answer::Yes, ui::Answer::Yes};
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWindowThatSaves, OneSaveAtATime, ::testing::ValuesIn(kSaves),
                         [](const ::testing::TestParamInfo<SaveCase>& param) {
                             std::string name;
                             for (const char ch : std::string(param.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

}  // namespace one_save_at_a_time
