// The reference and code-table editors as a keyboard-only clerk opens them:
// by F2 in the box they feed, by their menu item, or by the key that stands
// for a double-click. Each opens with the keyboard in the box where its
// typing starts (the name or description, never the code box that already
// holds the next code), that box carries a caption, and a save refused for
// an empty box names it and goes back to it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <functional>
#include <string>

#include "app/main/CoreWindows.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/frmCustomers.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"
#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "reference/frmSupplier.h"
#include "reference/frmUser.h"
#include "reports/FrmBillReport.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

struct EditorShop : DemoScreen {
    explicit EditorShop(const std::string& name)
        : DemoScreen(name,
                     {core::RegisterCoreWindows, reference::RegisterWindows, items::RegisterWindows,
                      purchase_orders::RegisterWindows, goods_received::RegisterWindows,
                      customer_accounts::RegisterWindows, reports::RegisterWindows}) {
        ActivateMain(*main);
        // The keyboard alone: no mouse button is held down (a box that drops
        // its list as it gets the keyboard does not while a button is, and
        // an earlier test's clicks may leave one marked as held).
        for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (QGuiApplication::mouseButtons() & b)
                QTest::mouseRelease(main->windowHandle(), b, Qt::NoModifier,
                                    QPoint(main->width() - 2, main->height() - 2));
        Settle();
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    }

    // The ways the cases open their window: the item window with New, a
    // menu item's window, the supplier editor.
    std::function<void()> ItemWindow() {
        return [this] {
            ChooseMenuItem(*main, "mnuItemManager");
            AccessKey(Qt::Key_N);
        };
    }
    std::function<void()> Menu(const char* menuItem) {
        return [this, menuItem] { ChooseMenuItem(*main, menuItem); };
    }
    std::function<void()> SupplierWindow() {
        return [this] { main->ShowShared("frmSupplier"); };
    }
};

// The control nearest to the left of a box on its row, in the window.
QWidget* LeftNeighbour(QWidget& window, QWidget& box) {
    const QRect b(box.mapTo(&window, QPoint(0, 0)), box.size());
    QWidget* best = nullptr;
    int bestGap = 1 << 20;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w == &box || !w->isVisible() || w->isAncestorOf(&box) || box.isAncestorOf(w)) continue;
        if (!qobject_cast<QLabel*>(w) && !(w->focusPolicy() & Qt::TabFocus)) continue;
        const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
        if (r.top() > b.center().y() || r.bottom() < b.center().y()) continue;
        const int gap = b.left() - r.right();
        if (gap < 0 || gap >= bestGap) continue;
        best = w;
        bestGap = gap;
    }
    return best;
}

void CloseAllChildren(EditorShop& shop) {
    shop.prompt.answers = {ui::Answer::No, ui::Answer::No, ui::Answer::No};
    for (QWidget* w : shop.main->ChildWindows())
        if (auto* window = dynamic_cast<ui::Window*>(w)) window->Unload();
    Settle();
}

TEST(KeyboardEditors, EachEditorOpensByItsKeyWithTheKeyboardInItsNameBox) {
    EditorShop shop("kb_editors");
    auto& main = *shop.main;
    // From a box of an opened window: focus it and press the key.
    // (The item window's editor boxes take the keyboard after New.)
    auto fromBox = [&](const char* menuItem, const char* box, Qt::Key key) {
        return [&main, menuItem, box, key] {
            ChooseMenuItem(main, menuItem);
            ui::Window* w = FocusWindow();
            ASSERT_NE(w, nullptr);
            if (std::string(menuItem) == "mnuItemManager") AccessKey(Qt::Key_N);
            QWidget* b = w->Control(box);
            ASSERT_NE(b, nullptr) << box;
            b->setFocus(Qt::OtherFocusReason);
            Settle();
            Key(key);
        };
    };
    const auto menu = [&shop](const char* menuItem) { return shop.Menu(menuItem); };
    struct Case {
        const char* how;
        std::function<void()> open;
        const char* editorCaption;  // the caption's start, "" for any
        const char* nameBox;
    };
    const Case cases[] = {
        {"F2 in the item window's Department",
         fromBox("mnuItemManager", "DepartmentId", Qt::Key_F2), ".:::DEPARTMENT", "Description"},
        {"F2 in the item window's Category", fromBox("mnuItemManager", "CategoryId", Qt::Key_F2),
         "", "Description"},
        {"F2 in the item window's Section", fromBox("mnuItemManager", "SectionId", Qt::Key_F2), "",
         "SectionName"},
        {"F2 in the order window's Supplier", fromBox("mnuPurchaseOrder", "SupplierID", Qt::Key_F2),
         "", "SupplierName"},
        {"F2 in the customer window's City", fromBox("mnuCustomers", "City", Qt::Key_F2), "",
         "txtDescription"},
        {"F2 in the customer window's Types", fromBox("mnuCustomers", "Country", Qt::Key_F2), "",
         "txtDescription"},
        {"the Customer menu item", menu("mnuCrBills"), "", "txtDescription"},
        {"the SaleMan menu item", menu("mnuSaleMan"), "", "txtDescription"},
        {"the Branch menu item", menu("mnuBranch"), "", "BranchName"},
        {"F12 in the item window", fromBox("mnuItemManager", "UAN", Qt::Key_F12), "", "UserName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        shop.prompt.Clear();
        c.open();
        Settle();
        EXPECT_EQ(FocusName(), c.nameBox);
        ui::Window* editor = FocusWindow();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Caption().rfind(c.editorCaption, 0), 0u) << editor->Caption();
        // The box carries a caption: the control just left of it is a label
        // with a text.
        QWidget* box = editor->Control(c.nameBox);
        ASSERT_NE(box, nullptr);
        auto* caption = qobject_cast<QLabel*>(LeftNeighbour(*editor, *box));
        ASSERT_NE(caption, nullptr) << "no caption left of " << c.nameBox;
        EXPECT_FALSE(caption->text().trimmed().isEmpty());
        // Typed keys land in it.
        Type("Zq");
        EXPECT_TRUE(dynamic_cast<ui::TextBox*>(box)->Text().find("Zq") != std::string::npos);
        CloseAllChildren(shop);
    }
    shop.main.reset();
    Settle();
}

// F2 in every box fed by a code table opens the table's editor at once,
// whether the box's list is down (dropped by F4, or by the box itself as the
// keyboard reaches it, as the customer window's Types does) or folded.
TEST(KeyboardEditors, F2OpensTheEditorWhetherTheListIsDownOrNot) {
    EditorShop shop("kb_f2_list_down");
    // Every code table has a row, so that every list has something to drop.
    for (const char* fill :
         {"insert into City (CityID, City) select 901, 'Multan' where not exists "
          "(select 1 from City)",
          "insert into Country (CountryID, Country) select 901, 'Wholesale' where not exists "
          "(select 1 from Country)"})
        shop.session.MainConnection->Execute(fill);
    const auto itemWindow = shop.ItemWindow();
    const auto menu = [&shop](const char* menuItem) { return shop.Menu(menuItem); };
    const auto supplierWindow = shop.SupplierWindow();
    struct Case {
        const char* how;
        std::function<void()> open;
        const char* box;
        const char* nameBox;    // where the editor puts the keyboard
        bool dropsWhenReached;  // the list drops down as the box gets the focus
    };
    const Case cases[] = {
        {"the item window's Department", itemWindow, "DepartmentId", "Description", false},
        {"the item window's Category", itemWindow, "CategoryId", "Description", false},
        {"the item window's Section", itemWindow, "SectionId", "SectionName", false},
        {"the order window's Supplier", menu("mnuPurchaseOrder"), "SupplierID", "SupplierName",
         false},
        {"the customer window's City", menu("mnuCustomers"), "City", "txtDescription", false},
        {"the customer window's Types", menu("mnuCustomers"), "Country", "txtDescription", true},
        {"the supplier window's City", supplierWindow, "City", "txtDescription", false},
        {"the supplier window's Country", supplierWindow, "Country", "txtDescription", false},
    };
    enum class List { AsReached, DroppedByF4, Folded };
    for (const Case& c : cases)
        for (const List state : {List::AsReached, List::DroppedByF4, List::Folded}) {
            SCOPED_TRACE(std::string(c.how) +
                         (state == List::AsReached     ? ", as the keyboard reaches it"
                          : state == List::DroppedByF4 ? ", its list dropped by F4"
                                                       : ", its list folded"));
            shop.prompt.Clear();
            c.open();
            Settle();
            ui::Window* window = FocusWindow();
            ASSERT_NE(window, nullptr);
            auto* box = dynamic_cast<ui::DataCombo*>(window->Control(c.box));
            ASSERT_NE(box, nullptr) << c.box;
            // Reached as Tab reaches it.
            box->setFocus(Qt::TabFocusReason);
            Settle();
            if (state == List::AsReached) {
                EXPECT_EQ(QApplication::activePopupWidget() != nullptr, c.dropsWhenReached);
            }
            if (state == List::DroppedByF4 && !QApplication::activePopupWidget()) Key(Qt::Key_F4);
            if (state == List::Folded && QApplication::activePopupWidget()) Key(Qt::Key_Escape);
            ASSERT_EQ(
                QApplication::activePopupWidget() != nullptr,
                state == List::DroppedByF4 || (state == List::AsReached && c.dropsWhenReached));
            Key(Qt::Key_F2);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list stays down";
            EXPECT_EQ(FocusName(), c.nameBox);
            ui::Window* editor = FocusWindow();
            EXPECT_NE(editor, window) << "no editor took the keyboard";
            CloseAllChildren(shop);
        }
    shop.main.reset();
    Settle();
}

// A save with the name box empty names the box and puts the keyboard back in it.
TEST(KeyboardEditors, InformationMissingNamesTheEmptyBox) {
    EditorShop shop("kb_editor_missing");
    auto& main = *shop.main;
    struct Case {
        const char* how;
        std::function<void()> open;
        const char* nameBox;
        const char* said;
    };
    const Case cases[] = {
        {"department", [&] { main.ShowShared("FrmDepartment"); }, "Description",
         "Information Missing\nEnter the department's name."},
        {"supplier", [&] { main.ShowShared("frmSupplier"); }, "SupplierName",
         "Information Missing\nEnter the supplier's name."},
        {"branch", [&] { main.mnuBranch_Click(); }, "BranchName",
         "Information Missing\nEnter the branch's name."},
        {"user", [&] { main.ShowShared("frmUser"); }, "UserName",
         "Information Missing\nEnter the user's name."},
        {"customer", [&] { main.mnuCustomers_Click(); }, "SupplierName",
         "Information Missing\nEnter the customer's name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.open();
        Settle();
        ui::Window* editor = FocusWindow();
        ASSERT_NE(editor, nullptr);
        // The name box emptied, the keyboard taken away from it by Tab,
        // then Save by its access key.
        QWidget* box = editor->Control(c.nameBox);
        ASSERT_NE(box, nullptr);
        dynamic_cast<ui::TextBox*>(box)->SetText("");
        ASSERT_EQ(FocusName(), c.nameBox);
        Key(Qt::Key_Tab);
        ASSERT_NE(FocusName(), c.nameBox);
        shop.prompt.Clear();
        AccessKey(Qt::Key_S);
        ASSERT_GE(shop.prompt.Count(), 1);
        EXPECT_EQ(shop.prompt.Last().text, c.said);
        EXPECT_EQ(FocusName(), c.nameBox);
        CloseAllChildren(shop);
    }
    shop.main.reset();
    Settle();
}

// The windows a double-click on a label opens open by F12 in the same
// window too.
TEST(KeyboardEditors, TheDoubleClickWindowsOpenByF12) {
    EditorShop shop("kb_f12");
    auto openCount = [](auto* kind) {
        int n = 0;
        for (QWidget* x : QApplication::allWidgets())
            if (dynamic_cast<decltype(kind)>(x) && x->isVisible()) ++n;
        return n;
    };
    {
        SCOPED_TRACE("goods received: the bill report");
        ChooseMenuItem(*shop.main, "mnuPurchaseGrn");
        ASSERT_NE(shop.Child<goods_received::frmPurchase>(), nullptr);
        ASSERT_EQ(openCount(static_cast<reports::FrmBillReport*>(nullptr)), 0);
        Key(Qt::Key_F12);
        EXPECT_EQ(openCount(static_cast<reports::FrmBillReport*>(nullptr)), 1);
        CloseAllChildren(shop);
    }
    {
        SCOPED_TRACE("item window: the user editor");
        ChooseMenuItem(*shop.main, "mnuItemManager");
        ASSERT_NE(shop.Child<items::frmItemManager>(), nullptr);
        Key(Qt::Key_F12);
        ui::Window* w = FocusWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_NE(dynamic_cast<reference::frmUser*>(w), nullptr);
        EXPECT_EQ(FocusName(), "UserName");
        CloseAllChildren(shop);
    }
    shop.main.reset();
    Settle();
}

// Every list with an editor behind F2: a row saved in the editor is in the
// list once the editor closes, without F3.
TEST(KeyboardEditors, AListReadsItselfAgainWhenItsEditorCloses) {
    EditorShop shop("kb_f2_reread");
    const auto itemWindow = shop.ItemWindow();
    const auto menu = [&shop](const char* menuItem) { return shop.Menu(menuItem); };
    const auto supplierWindow = shop.SupplierWindow();
    struct Case {
        const char* how;
        std::function<void()> open;
        const char* box;
        const char* typed;  // the new row's name, typed in the editor's name box
    };
    const Case cases[] = {
        {"the customer window's City", menu("mnuCustomers"), "City", "Gujranwala"},
        {"the customer window's Types", menu("mnuCustomers"), "Country", "Wholesale 12"},
        {"the supplier window's City", supplierWindow, "City", "Sialkot"},
        {"the supplier window's Country", supplierWindow, "Country", "Oman"},
        {"the order window's Supplier", menu("mnuPurchaseOrder"), "SupplierID", "Al Noor Traders"},
        {"the item window's Department", itemWindow, "DepartmentId", "Dry Fruits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        shop.prompt.Clear();
        c.open();
        Settle();
        ui::Window* window = FocusWindow();
        ASSERT_NE(window, nullptr);
        const QPointer<ui::DataCombo> box(dynamic_cast<ui::DataCombo*>(window->Control(c.box)));
        ASSERT_NE(box.data(), nullptr) << c.box;
        const auto inList = [box](const std::string& text) {
            for (int r = 0; box && r < box->Rows(); ++r)
                for (int col = 0; col < box->Cols(); ++col)
                    if (box->CellText(r, col) == text) return true;
            return false;
        };
        ASSERT_FALSE(inList(c.typed));
        // Reached as Tab reaches it (Types drops its list down then).
        box->setFocus(Qt::TabFocusReason);
        Settle();
        if (QApplication::activePopupWidget()) Key(Qt::Key_Escape);
        ASSERT_TRUE(FocusInside(*box));
        Key(Qt::Key_F2);
        ui::Window* editor = FocusWindow();
        ASSERT_NE(editor, window) << "no editor took the keyboard";
        Type(QString::fromUtf8(c.typed));
        shop.prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
        AccessKey(Qt::Key_S);
        // The department editor closes itself after its save; the others
        // close by Alt+C.
        if (FocusWindow() == editor) AccessKey(Qt::Key_C);
        Settle();
        EXPECT_EQ(FocusWindow(), window) << "the editor did not close";
        EXPECT_TRUE(inList(c.typed)) << "the list does not hold the row saved in its editor";
        CloseAllChildren(shop);
    }
    shop.main.reset();
    Settle();
}

}  // namespace
