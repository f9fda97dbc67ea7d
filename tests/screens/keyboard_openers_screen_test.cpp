// A window opened from another one by a key (a report viewer, an F2
// editor, an editor opened from an editor, the item picker, a history, the
// checking window) gives the keyboard back, when it closes, to the window
// and the box it was opened from: whatever other windows are open, opened
// before it or after it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Value.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"
#include "tests/fixtures/Waits.h"

namespace {

using namespace screens;

struct OpenerShop : EveryWindowScreen {
    explicit OpenerShop(const std::string& name) : EveryWindowScreen(name, Reports::Yes) {}

    // The window in front of the main window's area.
    QWidget* Front() const {
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    std::string AnItem() const {
        sql::Recordset r = session.MainConnection->Execute(
            "select BarCode from ITEMS where BarCode > 100 order by BarCode");
        return r.Eof() ? std::string() : sql::FormatNumber(r.Number("BarCode"));
    }
};

// The name of a window, as the registry names its class.
std::string NameOf(const QWidget* w) {
    return w ? w->metaObject()->className() : "(none)";
}

// One window of a nest: the box the keyboard stands on in it, and the keys
// that open the next window from there.
struct Level {
    const char* box;
    std::function<void()> open;
};

struct Nest {
    const char* name;
    const char* menuItem;                      // opens the first window
    std::function<void(OpenerShop&)> prepare;  // in the first window, before the first open
    std::vector<Level> levels;                 // the first window's, the second's, ...
    // The keys that close the window in front, from the deepest up to the
    // second window.
    std::vector<std::function<void()>> closes;
};

enum class Others { None, Before, BeforeAndAfter, Maximised };

void CloseEveryChild(OpenerShop& shop) {
    for (int round = 0; round < 3; ++round)
        for (QWidget* w : shop.main->ChildWindows()) {
            shop.prompt.answers.assign(6, ui::Answer::No);
            if (auto* window = dynamic_cast<ui::Window*>(w))
                window->Unload();
            else if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sub->close();
            Settle();
        }
    ActivateMain(*shop.main);
}

TEST(Openers, AClosingWindowGivesTheKeyboardBackToTheWindowAndBoxThatOpenedIt) {
    OpenerShop shop("openers");
    const QString item = QString::fromStdString(shop.AnItem());
    ASSERT_FALSE(item.isEmpty());
    // a bill of today posted, which the bill report's first listing shows
    AddOfficeBill(*shop.session.MainConnection, ui::Today(), 1, {1001, 1002});
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m] { Key(k, m); };
    };
    const auto access = [](Qt::Key k) { return [k] { AccessKey(k); }; };
    const auto newItem = [](OpenerShop&) { AccessKey(Qt::Key_N); };
    const Nest nests[] = {
        {"goods received > F12 bill report > Esc",
         "mnuPurchaseGrn",
         nullptr,
         {{"Supplier", key(Qt::Key_F12)}, {"FDate", nullptr}},
         {key(Qt::Key_Escape)}},
        {"goods received > F12 bill report > Print > Esc on the preview",
         "mnuPurchaseGrn",
         nullptr,
         {{"Supplier", key(Qt::Key_F12)},
          {"dbPrint",
           [] {
               PickListRow(1);
               AccessKey(Qt::Key_P);
           }},
          {nullptr, nullptr}},
         {key(Qt::Key_Escape), key(Qt::Key_Escape)}},
        {"goods received > Ctrl+Enter in Total Items: the checking window > Esc",
         "mnuPurchaseGrn",
         nullptr,
         {{"TotalItems", key(Qt::Key_Return, Qt::ControlModifier)}, {nullptr, nullptr}},
         {access(Qt::Key_C)}},
        {"order > F2 supplier editor > Alt+C",
         "mnuPurchaseOrder",
         nullptr,
         {{"SupplierID", key(Qt::Key_F2)}, {"SupplierName", nullptr}},
         {access(Qt::Key_C)}},
        {"order > F2 supplier editor > F2 code-table editor > Alt+C",
         "mnuPurchaseOrder",
         nullptr,
         {{"SupplierID", key(Qt::Key_F2)}, {"Country", key(Qt::Key_F2)}, {nullptr, nullptr}},
         {access(Qt::Key_C), access(Qt::Key_C)}},
        {"order > F4 in Bar Code: the item picker > Enter on an item",
         "mnuPurchaseOrder",
         [](OpenerShop&) { AccessKey(Qt::Key_N); },
         {{"GrdDetails",
           [] {
               ui::Window* w = FocusWindow();
               auto* g = w->findChild<ui::DataGrid*>("GrdDetails");
               g->SetCurrentCell(0, g->ColumnAt("BarCode"));
               Key(Qt::Key_F4);
           }},
          {nullptr, nullptr}},
         {[] {
             ui::Window* picker = FocusWindow();
             ASSERT_NE(picker, nullptr);
             // New opens the boxes, F5 in Department lists every item;
             // Enter on one picks it.
             AccessKey(Qt::Key_N);
             QWidget* department = picker->Control("DepartmentId");
             ASSERT_NE(department, nullptr);
             ASSERT_TRUE(FocusOn(*department));
             Key(Qt::Key_F5);
             auto* list = picker->findChild<ui::DataGrid*>("ItemGrid");
             ASSERT_NE(list, nullptr);
             ASSERT_TRUE(FocusOn(*list));
             ASSERT_GT(list->Rows(), 0);
             list->SetCurrentCell(0, 0);
             Key(Qt::Key_Return);
         }}},
        {"item window > F2 department editor > Alt+C",
         "mnuItemManager",
         newItem,
         {{"DepartmentId", key(Qt::Key_F2)}, {nullptr, nullptr}},
         {access(Qt::Key_C)}},
        {"item window > F11 the item's sale history > Esc",
         "mnuItemManager",
         [item](OpenerShop&) {
             AccessKey(Qt::Key_N);
             ui::Window* w = FocusWindow();
             auto* box = w->findChild<ui::TextBox*>("BarCode");
             box->setFocus();
             box->SetText(item.toStdString());
         },
         {{"BarCode", key(Qt::Key_F11)}, {nullptr, nullptr}},
         {key(Qt::Key_Escape)}},
        {"customer window > F2 in City: code-table editor > Alt+C",
         "mnuCustomers",
         nullptr,
         {{"City", key(Qt::Key_F2)}, {nullptr, nullptr}},
         {access(Qt::Key_C)}},
    };
    for (const Others others :
         {Others::None, Others::Before, Others::BeforeAndAfter, Others::Maximised})
        for (const Nest& nest : nests) {
            SCOPED_TRACE(std::string(nest.name) +
                         (others == Others::None     ? ", alone"
                          : others == Others::Before ? ", others before"
                          : others == Others::BeforeAndAfter
                              ? ", others before and after"
                              : ", every window maximised, others before"));
            shop.prompt.Clear();
            if (others != Others::None) {
                ChooseMenuItem(*shop.main, "mnuItemManager");
                ChooseMenuItem(*shop.main, "mnuPurchaseSummry");
            }
            ChooseMenuItem(*shop.main, nest.menuItem);
            QPointer<QWidget> first = shop.Front();
            ASSERT_NE(first.data(), nullptr);
            // As the report window leaves the area after the first report:
            // each window opened next is shown maximised too.
            if (others == Others::Maximised) {
                auto* frame = qobject_cast<QMdiSubWindow*>(first->parentWidget());
                ASSERT_NE(frame, nullptr);
                frame->showMaximized();
                Settle();
            }
            if (nest.prepare) nest.prepare(shop);
            if (others == Others::BeforeAndAfter) {
                ChooseMenuItem(*shop.main, "mnuPurchaseSaleFloor");
                BringForward(*first);
            }
            // Down the nest: each window opened from a box of the one before.
            std::vector<QPointer<QWidget>> windows{first};
            std::vector<std::string> boxes;
            for (size_t i = 0; i + 1 < nest.levels.size(); ++i) {
                const Level& level = nest.levels[i];
                auto* in = dynamic_cast<ui::Window*>(windows.back().data());
                QWidget* box = in ? in->Control(level.box) : nullptr;
                ASSERT_NE(box, nullptr) << level.box;
                if (!FocusInside(*box)) {
                    ASSERT_TRUE(FocusOn(*box)) << level.box;
                }
                boxes.push_back(FocusName());
                level.open();
                QWidget* opened = shop.Front();
                ASSERT_NE(opened, windows.back().data())
                    << "no window opened from " << level.box
                    << "; said: " << (shop.prompt.Count() ? shop.prompt.Last().text : "nothing");
                windows.emplace_back(opened);
                if (others == Others::Maximised) {
                    auto* frame = qobject_cast<QMdiSubWindow*>(opened->parentWidget());
                    EXPECT_TRUE(frame && frame->isMaximized()) << NameOf(opened);
                }
                if (others == Others::BeforeAndAfter && i == 0) {
                    // Another window opened while the second is in front,
                    // then the second brought forward again.
                    ChooseMenuItem(*shop.main, "mnuDepartmentWiseSale");
                    BringForward(*opened);
                    auto* w = dynamic_cast<ui::Window*>(opened);
                    QWidget* b = w && nest.levels[1].box ? w->Control(nest.levels[1].box) : nullptr;
                    if (b) FocusOn(*b);
                }
            }
            // Up again: each close gives the keyboard to the box it was opened from.
            ASSERT_EQ(nest.closes.size() + 1, windows.size());
            for (size_t c = 0; c < nest.closes.size(); ++c) {
                const size_t back = windows.size() - 2 - c;
                SCOPED_TRACE("closing " + NameOf(windows[back + 1]));
                nest.closes[c]();
                Settle();
                EXPECT_EQ(NameOf(shop.Front()), NameOf(windows[back]))
                    << "another window is in front";
                EXPECT_EQ(shop.Front(), windows[back].data());
                EXPECT_TRUE(windows[back] && FocusInside(*windows[back]))
                    << "the keyboard is in " << NameOf(FocusWindow()) << "." << FocusName();
                EXPECT_EQ(FocusName(), boxes[back]);
            }
            CloseEveryChild(shop);
        }
    shop.main.reset();
    Settle();
}

// The report window opens maximised, and every window shown after it in the
// area is maximised too. A long listing printed from the bill report
// window, read and closed with Esc, then printed again and cancelled while
// its rows are read, each time gives the keyboard back to the bill report
// window's Print, not to the goods-received window opened before it.
TEST(Openers, AReportClosedOrCancelledGivesTheKeyboardBackToItsPrint) {
    OpenerShop shop("openers_cancel");
    sql::Connection& office = *shop.session.MainConnection;
    AddOfficeBill(office, ui::Today(), 1, {1001, 1002});
    // a bill of 131,072 lines: its rows are still being read when Print returns
    const std::string columns =
        "BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, UserID, shiftid, "
        "CounterID, Post, iDiscount";
    for (int i = 0; i < 16; ++i)
        office.Execute("insert into BillDetail (" + columns + ") select " + columns +
                       " from BillDetail");
    ChooseMenuItem(*shop.main, "mnuPurchaseGrn");
    QPointer<QWidget> grn = shop.Front();
    ASSERT_NE(grn.data(), nullptr);
    Key(Qt::Key_F12);
    QPointer<QWidget> bills = shop.Front();
    ASSERT_NE(bills.data(), grn.data());
    auto* billWindow = dynamic_cast<ui::Window*>(bills.data());
    ASSERT_NE(billWindow, nullptr);
    QWidget* printType = billWindow->Control("dbPrint");
    ASSERT_NE(printType, nullptr);
    ASSERT_TRUE(FocusOn(*printType));
    PickListRow(1);
    auto* print = qobject_cast<QAbstractButton*>(billWindow->Control("BtnPrint"));
    ASSERT_NE(print, nullptr);
    // Every read a long one: the rows come in the background, and the
    // report window stands with its bar and Cancel when Print returns.
    report::RowsRead::ShortRead background(0, 0);
    const auto printed = [&]() -> report::frmPrint* {
        EXPECT_TRUE(FocusOn(*print));
        QTest::mouseClick(print, Qt::LeftButton);
        return shop.session.reports->OpenViewer();
    };
    const auto backAtPrint = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(shop.session.reports->OpenViewer(), nullptr);
        EXPECT_EQ(NameOf(shop.Front()), NameOf(bills));
        EXPECT_TRUE(bills && FocusInside(*bills))
            << "the keyboard is in " << NameOf(FocusWindow()) << "." << FocusName();
        EXPECT_EQ(FocusName(), "BtnPrint");
    };

    report::frmPrint* viewer = printed();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return viewer->CRV->Counted(); }, 60000));
    Key(Qt::Key_Escape);
    Settle();
    backAtPrint("Esc on the whole report");
    auto* frame = qobject_cast<QMdiSubWindow*>(bills->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isMaximized());

    viewer = printed();
    ASSERT_NE(viewer, nullptr);
    QToolButton* cancel = nullptr;
    for (QToolButton* b : viewer->findChildren<QToolButton*>())
        if (b->text() == "&Cancel") cancel = b;
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return cancel->isVisible(); }));
    ASSERT_FALSE(viewer->CRV->Counted()) << "the rows were in before Cancel could be pressed";
    QTest::mouseClick(cancel, Qt::LeftButton);
    Settle();
    backAtPrint("Cancel while the rows are read");
    CloseEveryChild(shop);
    shop.main.reset();
    Settle();
}

}  // namespace
