/*
 * Tests frmMain: its menus and captions, what each menu item hands over through the Session, and
 * whether an item opens a new window or a shared one. It also covers window numbering, placement
 * in the MDI area, the report window, the reminder and status bar at load, ending the program, and
 * the settings the window reads. MainWindowTest registers every window name with an opener that
 * builds TestWindows, so each opening is counted and each window records the Session values it saw
 * when it was built. Tests that need real windows build their own registry and their own frmMain.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

#include "MainTestSupport.h"
#include "app/main/CoreWindows.h"
#include "app/main/CounterListener.h"
#include "app/main/OnScreen.h"
#include "app/setup/frmSetting.h"
#include "core/Settings.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/ui/Program.h"
#include "core/ui/Window.h"
#include "core/ui/WindowHost.h"
#include "core/ui/WindowRoutines.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"

using maintest::TestRegistry;
using maintest::TestWindow;

namespace {

// Every window name the menus can open. In the fixture, frmSetting and frmSplash get windows of
// their own and the rest become children of the area.
const char* const kAllWindows[] = {"frmBackup",      "frmSetting",
                                   "TableLists",     "frmMessage",
                                   "frmItemManager", "frmOption",
                                   "frmOption2",     "frmPurchaseOrder",
                                   "frmPurchase",    "frmVouchers",
                                   "frmFloorSale",   "frmBranch",
                                   "FrmDailyReport", "frmPurchaseReportDetail",
                                   "frmSplash"};

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.prompt = &prompt;
        for (const char* name : kAllWindows)
            reg.Add(name, std::string(name) == "frmSetting" || std::string(name) == "frmSplash"
                              ? core::WindowPlacement::OwnWindow
                              : core::WindowPlacement::Child);
        main = std::make_unique<core::frmMain>(session, reg.registry);
        main->show();
    }
    // Windows of their own are deleted by hand first. Resetting main then takes the child windows
    // with it.
    void TearDown() override {
        // Windows of their own are not children of the main window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TestWindow*>(w)) delete w;
        main.reset();
    }

    // The active child's TestWindow, or nullptr when nothing is active or the active widget is not
    // a TestWindow.
    TestWindow* Front() {
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        return sub ? dynamic_cast<TestWindow*>(sub->widget()) : nullptr;
    }

    // Records the program's ending for the whole test: every main window here
    // ends through ui::EndProgram.
    fixtures::EndProgramRecorder ending;
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen{prompt};
    TestRegistry reg;
    std::unique_ptr<core::frmMain> main;
};

// --- the menus as the operator sees them ---

TEST_F(MainWindowTest, MenuBarHoldsTheMenusInOrderWithTheirCaptions) {
    // Hidden menus are still listed, with a mark, so their place in the order is checked too.
    QStringList seen;
    for (QAction* a : main->menuBar()->actions())
        seen << a->text() + (a->isVisible() ? "" : " (hidden)");
    EXPECT_EQ(seen,
              QStringList({"Setup", "Message", "Item Manager", "Customer", "Purchase Configuration",
                           "Transections", "Sale To Floor ( Purchase )", "Damage Stock Floor",
                           "&Accounts (hidden)", "Reports", "&Window", "&Help"}));
}

TEST_F(MainWindowTest, MenuItemsCarryTheirNamesCaptionsAndVisibility) {
    struct Item {
        QMenu* menu;
        QStringList items;  // name=caption, "!" marks a hidden item
    };
    // Each entry is name=caption, as the loop below builds it from every action of the menu.
    const Item table[] = {
        {main->mnuFile,
         {"mnuBackup=BackUp", "ReConnect=Re Connect", "!mnuold=old server", "mnuSetting=Setting",
          "mnuTables=TableList", "mnuExit=E&xit"}},
        {main->mnuPurchaseConfiguration,
         {"mnuSaleMan=SaleMan", "!mnuCurrency=Currency", "!mnuStatus=Status"}},
        {main->mnuTransections,
         {"mnuPurchaseOrder=PurchaseOrder", "mnuPurchaseGrn=PurchaseGRN", "mnuOpen=Opening",
          "mnuClosing=Closing", "mnuTheft=Short/Excess", "mnuPurchaseSummry=Purchase List",
          "mnuCustomers=Customers"}},
        {main->mnuAccounts, {"!mnuBranch=Branch"}},
        {main->mnuReports,
         {"mnuDepartmentWiseSale=Department Wise Sale", "mnuItemReport=PurchaseReport"}},
        {main->mnuHelp, {"mnuAbout=About US"}},
    };
    for (const Item& item : table) {
        QStringList got;
        for (QAction* a : item.menu->actions())
            got << (a->isVisible() ? "" : "!") + a->objectName() + "=" + a->text();
        EXPECT_EQ(got, item.items) << item.menu->title().toStdString();
    }
    EXPECT_EQ(main->mnuMessage->objectName(), "mnuMessage");
    EXPECT_EQ(main->mnuCrBills->objectName(), "mnuCrBills");
}

// --- what each item hands over and which instance it opens ---

struct MenuCase {
    // The item's name, used in failure messages and as the test's parameter name.
    const char* item;
    // The handler, run directly and twice in each test.
    void (core::frmMain::*click)();
    const char* window;
    // True when each click opens a new window; false when the second click shows the same window
    // again.
    bool isNew;
    maintest::Seen handOver;  // -1 / empty: not checked
};

// Makes failure messages show the item's name instead of the struct's raw bytes.
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.item;
}

class MenuItemTest : public MainWindowTest, public ::testing::WithParamInterface<MenuCase> {};

// Clicks the item twice. New-window items open twice and shared ones once, no other window opens,
// no box is shown, and each window saw the values the item set.
TEST_P(MenuItemTest, HandsOverItsValuesAndOpensNewOrSharedInstance) {
    const MenuCase& c = GetParam();
    // Values left by an earlier opener must not leak into what the item sets.
    session.OptionTable = "Stale";
    session.OptionKeyColumn = "StaleId";
    // 99 matches none of the modes the items set, so a check passes only when the item wrote its
    // own value.
    session.OrderFormMode = 99;
    session.PurchaseFormMode = 99;

    (main.get()->*c.click)();
    (main.get()->*c.click)();

    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    // For example, mnuOpen must give 2 openings of frmPurchase, and mnuBackup 1 opening of
    // frmBackup.
    EXPECT_EQ(reg.opened[c.window], c.isNew ? 2 : 1);
    int total = 0;
    // The sum over all names equals this window's count, so no other opener ran.
    for (auto& [name, n] : reg.opened) total += n;
    EXPECT_EQ(total, reg.opened[c.window]) << "only " << c.window << " opens";

    QList<TestWindow*> windows;
    // Searches all widgets, not only the area's children, so windows of their own such as
    // frmSplash are found too.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = dynamic_cast<TestWindow*>(w); t && t->kind == c.window) windows << t;
    ASSERT_EQ(windows.size(), c.isNew ? 2 : 1);
    for (TestWindow* t : windows) {
        EXPECT_TRUE(t->isVisible());
        if (!c.handOver.OptionTable.empty()) {
            EXPECT_EQ(t->seen.OptionTable, c.handOver.OptionTable);
            EXPECT_EQ(t->seen.OptionKeyColumn, c.handOver.OptionKeyColumn);
        }
        if (c.handOver.OrderFormMode >= 0) {
            EXPECT_EQ(t->seen.OrderFormMode, c.handOver.OrderFormMode);
        }
        if (c.handOver.PurchaseFormMode >= 0) {
            EXPECT_EQ(t->seen.PurchaseFormMode, c.handOver.PurchaseFormMode);
        }
    }
}

// Builders for a Seen with only the checked fields filled in. The other fields keep their
// not-checked defaults.
maintest::Seen Opt(const char* table, const char* key) {
    maintest::Seen s;
    s.OptionTable = table;
    s.OptionKeyColumn = key;
    return s;
}
maintest::Seen Order(int mode) {
    maintest::Seen s;
    s.OrderFormMode = mode;
    return s;
}
maintest::Seen Grn(int mode) {
    maintest::Seen s;
    s.PurchaseFormMode = mode;
    return s;
}

using M = core::frmMain;
// The last lambda names each test after its item.
INSTANTIATE_TEST_SUITE_P(
    Menus, MenuItemTest,
    ::testing::Values(
        MenuCase{"mnuBackup", &M::mnuBackup_Click, "frmBackup", false, {}},
        MenuCase{"mnuSetting", &M::mnuSetting_Click, "frmSetting", false, {}},
        MenuCase{"mnuTables", &M::mnuTables_Click, "TableLists", false, {}},
        MenuCase{"mnuMessage", &M::mnuMessage_Click, "frmMessage", false, {}},
        MenuCase{"mnuItemManager", &M::mnuItemManager_Click, "frmItemManager", false, {}},
        MenuCase{"mnuCrBills", &M::mnuCrBills_Click, "frmOption", true,
                 Opt("CrUsers", "Departmentid")},
        MenuCase{"mnuSaleMan", &M::mnuSaleMan_Click, "frmOption", true,
                 Opt("BARCODEUSER", "Userid")},
        MenuCase{"mnuStatus", &M::mnuStatus_Click, "frmOption", true, Opt("Status", "StatusID")},
        MenuCase{"mnuCurrency", &M::mnuCurrency_Click, "frmOption2", true, {}},
        MenuCase{"mnuPurchaseOrder", &M::mnuPurchaseOrder_Click, "frmPurchaseOrder", true,
                 Order(1)},
        MenuCase{"mnuPurchaseGrn", &M::mnuPurchaseGrn_Click, "frmPurchase", true, Grn(1)},
        MenuCase{"mnuOpen", &M::mnuOpen_Click, "frmPurchase", true, Grn(4)},
        MenuCase{"mnuClosing", &M::mnuClosing_Click, "frmPurchase", true, Grn(5)},
        MenuCase{"mnuTheft", &M::mnuTheft_Click, "frmPurchase", true, Grn(7)},
        MenuCase{"mnuPurchaseSummry", &M::mnuPurchaseSummry_Click, "frmVouchers", false, {}},
        MenuCase{"mnuPurchaseSaleFloor", &M::mnuPurchaseSaleFloor_Click, "frmFloorSale", true,
                 Order(5)},
        MenuCase{"mnuDamageFloor", &M::mnuDamageFloor_Click, "frmFloorSale", true, Order(6)},
        MenuCase{"mnuBranch", &M::mnuBranch_Click, "frmBranch", false, {}},
        MenuCase{
            "mnuDepartmentWiseSale", &M::mnuDepartmentWiseSale_Click, "FrmDailyReport", false, {}},
        MenuCase{"mnuItemReport", &M::mnuItemReport_Click, "frmPurchaseReportDetail", false, {}},
        MenuCase{"mnuAbout", &M::mnuAbout_Click, "frmSplash", false, {}}),
    [](const ::testing::TestParamInfo<MenuCase>& c) { return std::string(c.param.item); });

// trigger() goes through the action's signal, so this checks that each action is connected to its
// handler. mnuTheft leaves PurchaseFormMode 7 in the session.
TEST_F(MainWindowTest, MenuActionsRunTheirHandlers) {
    // The menu's own action (as a click) reaches the handler.
    main->mnuSaleMan->trigger();
    main->mnuTheft->trigger();
    EXPECT_EQ(reg.opened["frmOption"], 1);
    EXPECT_EQ(reg.opened["frmPurchase"], 1);
    EXPECT_EQ(session.PurchaseFormMode, 7);
}

// Closing order window 1 does not free its number. The next window is 2, and PurchaseOrderCount
// reads 2.
TEST_F(MainWindowTest, OrderWindowsAreNumberedAndTheCountNeverGoesBack) {
    main->mnuPurchaseOrder_Click();
    TestWindow* first = Front();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Purchase Order Information 1");
    first->close();
    // The close completes through a deferred delete, so the deletes are flushed before the next
    // click.
    maintest::FlushDeletes();
    main->mnuPurchaseOrder_Click();
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Front()->windowTitle(), "Purchase Order Information 2");
    EXPECT_EQ(main->PurchaseOrderCount(), 2);
}

// Sale and damage windows are numbered by separate counters. Both kinds start at 1, and the first
// of each shares the caption "Sale To Floor 1". FindChildWindow still tells them apart through the
// "Damage Stock Floor" names, and the counts end at 1 and 2.
TEST_F(MainWindowTest, SaleAndDamageWindowsShareCaptionsButAreToldApart) {
    main->mnuPurchaseSaleFloor_Click();
    TestWindow* sale = Front();
    main->mnuDamageFloor_Click();
    TestWindow* damage = Front();
    main->mnuDamageFloor_Click();
    TestWindow* damage2 = Front();
    ASSERT_TRUE(sale && damage && damage2);
    EXPECT_EQ(sale->windowTitle(), "Sale To Floor 1");
    EXPECT_EQ(damage->windowTitle(), "Sale To Floor 1");
    EXPECT_EQ(damage2->windowTitle(), "Sale To Floor 2");
    EXPECT_EQ(sale->seen.OrderFormMode, 5);
    EXPECT_EQ(damage->seen.OrderFormMode, 6);
    EXPECT_EQ(main->FindChildWindow("Sale To Floor 1"), sale);
    EXPECT_EQ(main->FindChildWindow("Damage Stock Floor 1"), damage);
    EXPECT_EQ(main->FindChildWindow("Damage Stock Floor 2"), damage2);
    EXPECT_EQ(main->SaleFloorCount(), 1);
    EXPECT_EQ(main->DamageFloorCount(), 2);
}

// Currency hands over the country query, the grid's join query and the table name. The main window
// then replaces both the caption and the Label1 text that the TestWindow set when it was built.
TEST_F(MainWindowTest, CurrencyHandsOverTheTwoLevelEditorsQueriesLabelAndCaption) {
    main->mnuCurrency_Click();
    TestWindow* w = Front();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->seen.SqlText, "Select * from Country order by Description");
    EXPECT_EQ(w->seen.OptionGridSql,
              " SELECT Currency.CurrencyID, Country.Description as CurrencyDescription, "
              "Currency.Description, Currency.Countryid  FROM    Country INNER JOIN   Currency ON "
              "Country.CountryID = Currency.Countryid ");
    EXPECT_EQ(w->seen.OptionTable, "Currency");
    EXPECT_EQ(w->windowTitle(), "::..CURRENCY INFORMATION..::");
    EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), "CountryID");
}

// While open, a shared window is only brought forward. Closing it deletes it without leaving an
// empty frame, and the next click opens a new one.
TEST_F(MainWindowTest, SharedWindowIsBroughtForwardAndOpensAfreshAfterClose) {
    main->mnuItemManager_Click();
    TestWindow* items = Front();
    ASSERT_NE(items, nullptr);
    main->mnuSaleMan_Click();
    EXPECT_NE(Front(), items);
    main->mnuItemManager_Click();
    EXPECT_EQ(Front(), items) << "the open shared window comes to the front";
    EXPECT_EQ(reg.opened["frmItemManager"], 1);

    QPointer<TestWindow> gone(items);
    items->close();  // its own Close button unloads it
    maintest::FlushDeletes();
    EXPECT_TRUE(gone.isNull());
    // Every remaining frame still holds a widget.
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        EXPECT_NE(sub->widget(), nullptr) << "no empty frame is left behind";
    // Only the SaleMan window's frame is left.
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    main->mnuItemManager_Click();
    EXPECT_EQ(reg.opened["frmItemManager"], 2);
}

// Hiding the shared window hides its frame too and drops it from ChildWindows. The next click
// shows the same widget again, with its property still set and without a new opening.
TEST_F(MainWindowTest, ASharedWindowThatHidItselfComesBackWithItsState) {
    // The item window hides itself after a pick for another window.
    main->mnuItemManager_Click();
    TestWindow* items = Front();
    ASSERT_NE(items, nullptr);
    items->setProperty("typed", "kept");
    items->hide();
    QMdiSubWindow* frame = main->mdiArea()->subWindowList().at(0);
    EXPECT_FALSE(frame->isVisible()) << "no empty frame stays on screen";
    EXPECT_TRUE(main->ChildWindows().isEmpty());
    main->mnuItemManager_Click();
    EXPECT_EQ(reg.opened["frmItemManager"], 1);
    EXPECT_EQ(Front(), items);
    EXPECT_TRUE(items->isVisible());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(items->property("typed").toString(), "kept");
}

// Minimised and shaded frames stay visible. They are not treated as a hidden window whose frame
// must hide.
TEST_F(MainWindowTest, AMinimisedOrShadedChildKeepsItsFrame) {
    main->mnuItemManager_Click();
    QMdiSubWindow* frame = main->mdiArea()->subWindowList().at(0);
    frame->showMinimized();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMinimized());
    frame->showNormal();
    frame->showShaded();
    EXPECT_TRUE(frame->isVisible());
    frame->showNormal();
    EXPECT_TRUE(Front() && Front()->isVisible());
}

// Message opens as a child. About opens frmSplash as a window of its own, so ChildWindows lists
// only the Message window.
TEST_F(MainWindowTest, ChildWindowsSitInTheWindowAreaAndOwnWindowsDoNot) {
    main->mnuMessage_Click();
    main->mnuAbout_Click();
    QList<QWidget*> children = main->ChildWindows();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(static_cast<TestWindow*>(children[0])->kind, "frmMessage");
    QWidget* about = main->SharedWindow("frmSplash");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isWindow());
    EXPECT_TRUE(about->isVisible());
}

// mnuWindow_AboutToShow rebuilds the Window menu from the open children in order, numbered with &
// accelerators 1, 2 and so on. Triggering an entry activates that child.
TEST_F(MainWindowTest, WindowMenuListsTheOpenChildrenAndBringsOneForward) {
    main->mnuPurchaseOrder_Click();
    TestWindow* first = Front();
    main->mnuItemManager_Click();
    main->mnuWindow_AboutToShow();
    QStringList titles;
    for (QAction* a : main->mnuWindow->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"&1 Purchase Order Information 1", "&2 frmItemManager"}));
    main->mnuWindow->actions().at(0)->trigger();
    EXPECT_EQ(Front(), first);
}

// With an empty registry, the item names the missing window in a box and leaves the session's mode
// and the window count untouched. The item itself stays enabled and visible.
TEST_F(MainWindowTest, ItemOfAWindowNotInThisVersionSaysSoAndChangesNothing) {
    core::WindowRegistry empty;
    core::frmMain bare(session, empty);
    session.OrderFormMode = 0;
    EXPECT_TRUE(bare.mnuPurchaseOrder->isEnabled());
    EXPECT_TRUE(bare.mnuPurchaseOrder->isVisible());
    bare.mnuPurchaseOrder_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "PurchaseOrder is not available in this version of the program.");
    EXPECT_EQ(session.OrderFormMode, 0);
    EXPECT_EQ(bare.PurchaseOrderCount(), 0);
    EXPECT_TRUE(bare.ChildWindows().isEmpty());

    bare.mnuItemManager_Click();
    ASSERT_EQ(prompt.Count(), 2);
    EXPECT_EQ(prompt.Last().text, "Item Manager is not available in this version of the program.");
}

// When an opener shows its own message and returns nullptr, frmMain adds no box of its own and
// keeps no window.
TEST_F(MainWindowTest, AnOpenerThatRefusesSpeaksForItself) {
    core::WindowRegistry refusing;
    refusing.Register(
        "frmSetting",
        [](core::Session& s, ui::WindowHost&) -> QWidget* {
            s.prompt->Message("administrators only");
            return nullptr;
        },
        core::WindowPlacement::OwnWindow);
    core::frmMain bare(session, refusing);
    bare.mnuSetting_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "administrators only");
    EXPECT_EQ(bare.SharedWindow("frmSetting"), nullptr);
}

// The real setting opener refuses a non-administrator with kSettingAdminOnlyText. For an
// administrator, two clicks give one window of its own and no further box.
TEST_F(MainWindowTest, SettingWindowOpensOnlyForAnAdministratorAsAWindowOfItsOwn) {
    core::WindowRegistry windows;
    core::RegisterCoreWindows(windows);
    core::setup::RegisterSettingWindow(windows);
    core::frmMain real(session, windows);
    session.UserAdmin = 0;
    real.mnuSetting_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, core::setup::kSettingAdminOnlyText);
    EXPECT_EQ(real.SharedWindow("frmSetting"), nullptr);

    session.UserAdmin = 1;
    real.mnuSetting_Click();
    real.mnuSetting_Click();
    QWidget* w = real.SharedWindow("frmSetting");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(real.ChildWindows().isEmpty());
    // Still one box: the administrator's clicks added none.
    EXPECT_EQ(prompt.Count(), 1);
}

// Exit ends the program through the ending call without asking. Closing a main window ends it too
// and takes that window's children with it.
TEST_F(MainWindowTest, ExitAndClosingTheMainWindowEndTheProgramWithoutAsking) {
    main->mnuExit_Click();
    EXPECT_EQ(ending.Calls(), 1);
    EXPECT_EQ(prompt.Count(), 0);

    // A second main window on the same registry, so the fixture's main window stays open.
    core::frmMain other(session, reg.registry);
    other.mnuPurchaseOrder_Click();
    QPointer<QWidget> child = other.ChildWindows().value(0);
    ASSERT_FALSE(child.isNull());
    other.close();
    maintest::FlushDeletes();
    EXPECT_EQ(ending.Calls(), 2) << "closing the other main window ended the program too";
    EXPECT_TRUE(child.isNull()) << "the child windows close with the main window";
    EXPECT_EQ(prompt.Count(), 0);
}

// Exit ends the program once with code 0. Closing the window afterwards does not end it again.
TEST_F(MainWindowTest, ExitEndsTheProgramThroughTheOneEndingCall) {
    fixtures::EndProgramRecorder recorder;
    core::frmMain fresh(session, reg.registry);
    fresh.mnuExit->trigger();
    EXPECT_EQ(recorder.Calls(), 1);
    EXPECT_EQ(recorder.Code(), 0);
    fresh.close();  // already ending: not a second time
    EXPECT_EQ(recorder.Calls(), 1);
}

// OpenMainConnection can be replaced. ReConnect_Click calls it once, with the window's own
// session.
TEST_F(MainWindowTest, ReConnectOpensTheMainConnectionAgain) {
    int calls = 0;
    core::Session* got = nullptr;
    main->OpenMainConnection = [&](core::Session& s) {
        ++calls;
        got = &s;
    };
    main->ReConnect_Click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, &session);
}

// Without a replacement, ReConnect runs the built-in opener. Without settings it shows one box and
// leaves no open main connection.
TEST_F(MainWindowTest, ReConnectByDefaultRunsTheMainConnectionOpener) {
    // No settings: the opener cannot reach a database and says so.
    core::frmMain fresh(session, reg.registry);
    fresh.ReConnect_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_FALSE(session.MainConnection && session.MainConnection->IsOpen());
}

// The main window puts a StatusPanelText hook into the session and clears it when destroyed. An
// index beyond the panels is ignored.
TEST_F(MainWindowTest, ConnectionOpenersWriteTheStatusBarThroughTheSession) {
    ASSERT_TRUE(session.StatusPanelText);
    session.StatusPanelText(4, "ACCOUNTS-SRV");
    EXPECT_EQ(main->PanelText(4), "ACCOUNTS-SRV");
    session.StatusPanelText(9, "nowhere");  // no such panel: ignored
    main.reset();
    EXPECT_FALSE(session.StatusPanelText) << "no hook into a closed window";
}

// MessageSettingsOf reads defaults and overrides from the installation settings; for example,
// Messages/Port 2007 replaces the default 1007. frmMain takes these values when it is built.
TEST(MainWindowSettings, MessageSettingsComeFromTheInstallationSettings) {
    core::Settings settings = core::Settings::Defaults("/tmp");
    core::Session session;
    session.settings = &settings;
    core::MessageSettings d = core::MessageSettingsOf(session);
    EXPECT_EQ(d.MessagePort, 1007);
    EXPECT_EQ(d.CodePage, "Windows-1252");
    EXPECT_EQ(d.SerialPort1, "/dev/ttyS0");
    EXPECT_EQ(d.SerialPort2, "/dev/ttyS1");

    settings.Set("Messages/Port", "2007");
    settings.Set("Messages/CodePage", "UTF-8");
    settings.Set("Database/CounterHostPrefix", "TILL-");
    settings.Set("CashDrawer/Port1", "/dev/ttyUSB0");
    settings.Set("CashDrawer/Port2", "/dev/ttyUSB1");
    core::MessageSettings s = core::MessageSettingsOf(session);
    EXPECT_EQ(s.MessagePort, 2007);
    EXPECT_EQ(s.CodePage, "UTF-8");
    EXPECT_EQ(s.CounterHostPrefix, "TILL-");
    EXPECT_EQ(s.SerialPort1, "/dev/ttyUSB0");
    EXPECT_EQ(s.SerialPort2, "/dev/ttyUSB1");

    core::WindowRegistry registry;
    core::frmMain main(session, registry);
    EXPECT_EQ(main.messageSettings().MessagePort, 2007);
}

// The counters' port listens on the address of the settings alone (the
// shop's own network); without one, on every address.
TEST(MainWindowSettings, TheListenerTakesTheAddressOfTheSettings) {
    // True when a connection to the address and port succeeds within ten seconds.
    auto reaches = [](const char* address, quint16 port) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(QString::fromLatin1(address)), port);
        return socket.waitForConnected(10000);
    };
    struct Case {
        const char* setting;  // nullptr: not set
        bool first, second;   // reached on 127.0.0.1, on 127.0.0.2
    };
    for (const Case& c : {Case{"127.0.0.2", false, true}, Case{nullptr, true, true}}) {
        SCOPED_TRACE(c.setting ? c.setting : "not set");
        core::Settings settings = core::Settings::Defaults("/tmp");
        if (c.setting) settings.Set("Messages/ListenAddress", c.setting);
        core::Session session;
        session.settings = &settings;
        core::WindowRegistry registry;
        core::frmMain main(session, registry);
        main.messageSettings().MessagePort = 0;  // any free port
        main.Form_Load(QDate(2026, 12, 9));      // a Wednesday: no reminder
        ASSERT_TRUE(main.TCP1()->IsListening());
        EXPECT_EQ(reaches("127.0.0.1", main.TCP1()->Port()), c.first);
        EXPECT_EQ(reaches("127.0.0.2", main.TCP1()->Port()), c.second);
    }
}

// ShowChild wraps a widget in a frame once and keeps its maximised state. A second call finds the
// existing frame instead of adding another.
TEST_F(MainWindowTest, ShowChildPlacesAWindowOfAnotherPartInTheAreaOnce) {
    auto* viewer = new QWidget;
    viewer->setWindowTitle("Print Form");
    viewer->setWindowState(Qt::WindowMaximized);
    main->ShowChild(viewer);
    main->ShowChild(viewer);  // shown again: brought forward, not placed twice
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = main->mdiArea()->subWindowList().at(0);
    EXPECT_EQ(sub->widget(), viewer);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(main->FindChildWindow("Print Form"), viewer);
}

namespace {

// A window of the program laid out at a size of its own; one moves itself
// to the area's corner whenever it becomes the active window.
class PlacedWindow : public ui::Window {
  public:
    // Gives the window the size it is laid out at.
    PlacedWindow(QSize size, bool toCorner) : toCorner_(toCorner) { resize(size); }
    void Form_Activate() override {
        ++activations;
        // Moves the window to the area's corner; the test below expects its frame at (0,0).
        if (toCorner_) ui::MoveFormToOrigin(*this);
    }
    int activations = 0;

  private:
    bool toCorner_;
};

// Once ShowChild has placed a widget, its parent is the frame; otherwise the cast gives nullptr.
QMdiSubWindow* FrameOf(QWidget* w) {
    return qobject_cast<QMdiSubWindow*>(w->parentWidget());
}

}  // namespace

// Every frame must lie inside the viewport, including ones the area would place past its edge. For
// a viewport 900 wide, the three windows are 300, 600 and 675 wide. The cornered window moves at
// its first activation and is activated only once.
TEST_F(MainWindowTest, EveryChildWindowOpensWhollyInsideTheArea) {
    const QSize area = main->mdiArea()->viewport()->size();
    ASSERT_GT(area.width(), 300);
    const QRect inside(QPoint(0, 0), area);
    // A small window first, then two large ones that the area would place
    // beside it, past its right edge.
    auto* small = new PlacedWindow(QSize(area.width() / 3, area.height() / 2), false);
    main->ShowChild(small);
    auto* large = new PlacedWindow(QSize(area.width() * 2 / 3, area.height() - 40), false);
    main->ShowChild(large);
    auto* cornered = new PlacedWindow(QSize(area.width() * 3 / 4, area.height() - 60), true);
    main->ShowChild(cornered);
    for (PlacedWindow* w : {small, large, cornered}) {
        QMdiSubWindow* frame = FrameOf(w);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(inside.contains(frame->geometry()))
            << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height();
        EXPECT_GE(w->activations, 1);
    }
    // The window that moves itself at its activation did so at the first one.
    EXPECT_EQ(FrameOf(cornered)->pos(), QPoint(0, 0));
    EXPECT_EQ(cornered->activations, 1);
}

// A frame moved mostly past the right edge, then maximised and restored, must come back inside the
// viewport rather than at the position it was moved to.
TEST_F(MainWindowTest, AMaximisedWindowRestoredStandsInsideTheArea) {
    // The report window opens maximised; restored, it takes the place it
    // had before, which the area may have given it mostly past its edge.
    const QSize area = main->mdiArea()->viewport()->size();
    auto* viewer = new QWidget;
    viewer->resize(area.width() * 2 / 3, area.height() * 2 / 3);
    viewer->setWindowState(Qt::WindowMaximized);
    main->ShowChild(viewer);
    QMdiSubWindow* frame = FrameOf(viewer);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isMaximized());
    frame->showNormal();
    frame->move(area.width() - 40, area.height() / 3);  // where the area left it
    frame->showMaximized();
    frame->showNormal();
    EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(frame->geometry()))
        << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height()
        << " in " << area.width() << "x" << area.height();
}

// Reports::Viewer places its frmPrint once, as a maximised child, and BringToFront makes it active
// again. After the operator closes it, OpenViewer gives nullptr and Viewer makes a new one. With
// no main window, the viewer is a top-level window.
TEST(MainWindowReports, TheReportWindowIsOneMaximisedChildBroughtForwardByEachReport) {
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    session.prompt = &prompt;
    fixtures::EndProgramRecorder ending;
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen{prompt};
    session.reports = std::make_unique<report::Reports>();
    report::Reports& reports = *session.reports;
    core::WindowRegistry registry;
    auto main = std::make_unique<core::frmMain>(session, registry);
    main->show();

    report::frmPrint* viewer = reports.Viewer();
    ASSERT_NE(viewer, nullptr);
    // The viewer's frame is the only one in the area.
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* frame = main->mdiArea()->subWindowList().at(0);
    EXPECT_EQ(frame->widget(), viewer);
    EXPECT_TRUE(frame->isMaximized());

    auto* other = new QWidget;
    main->ShowChild(other);
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), other);
    reports.BringToFront();
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), frame);
    EXPECT_EQ(reports.Viewer(), viewer);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);

    // Closed by the operator: the next report opens a new one in the area.
    viewer->close();
    maintest::FlushDeletes();
    EXPECT_EQ(reports.OpenViewer(), nullptr);
    report::frmPrint* again = reports.Viewer();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(main->FindChildWindow(again->windowTitle()), again);

    // Without the main window the report window is a window of its own.
    main.reset();
    report::frmPrint* alone = reports.Viewer();
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(alone->isWindow());
    // No main window owns it now, so the test deletes it itself.
    delete alone;
}

// The report window restored from maximised through its frame's own menu
// (the Restore the operator picks, as the frame's restore button does) is a
// window to work in, inside the area, not a strip of its title bar; and it
// maximises again the same way. Once as the first report opens it, once
// opened again after the operator closed it.
TEST(MainWindowReports, TheReportWindowRestoredFromMaximisedIsAWindowToWorkIn) {
    // Restore and Maximize are triggered from the frame's system menu, once for the first viewer
    // and once for one reopened after a close. Restored, the frame must be at least 640 by 480 and
    // lie inside the area.
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    session.prompt = &prompt;
    fixtures::EndProgramRecorder ending;
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen{prompt};
    session.reports = std::make_unique<report::Reports>();
    core::WindowRegistry registry;
    auto main = std::make_unique<core::frmMain>(session, registry);
    main->resize(1280, 800);
    main->show();
    // Waits until the window is exposed, so the area has its real size before any geometry is
    // checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    // Triggers the system menu action whose text matches once the & is removed, expecting it to be
    // enabled. Returns false when no action matches.
    auto pick = [](QMdiSubWindow* frame, const char* caption) {
        for (QAction* a : frame->systemMenu()->actions())
            if (a->text().remove('&') == QLatin1String(caption)) {
                EXPECT_TRUE(a->isEnabled()) << caption;
                a->trigger();
                return true;
            }
        return false;
    };
    for (const char* opening : {"the first report", "after the operator closed it"}) {
        SCOPED_TRACE(opening);
        report::frmPrint* viewer = session.reports->Viewer();
        session.reports->BringToFront();
        ASSERT_NE(viewer, nullptr);
        auto* frame = qobject_cast<QMdiSubWindow*>(viewer->parentWidget());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->isMaximized());
        const QRect area = main->mdiArea()->viewport()->rect();

        ASSERT_TRUE(pick(frame, "Restore"));
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame->isMaximized());
        EXPECT_TRUE(frame->isVisible());
        EXPECT_GE(frame->width(), 640) << frame->width() << "x" << frame->height();
        EXPECT_GE(frame->height(), 480) << frame->width() << "x" << frame->height();
        EXPECT_TRUE(area.contains(frame->geometry()))
            << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height()
            << " in " << area.width() << "x" << area.height();
        // the report fills the window
        EXPECT_EQ(viewer->CRV->geometry(), viewer->rect());

        ASSERT_TRUE(pick(frame, "Maximize"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->isMaximized());
        // Maximised, the frame fills the viewport rect exactly.
        EXPECT_EQ(frame->geometry(), area);

        // Closing the frame means the second pass gets a new viewer from Viewer.
        frame->close();
        maintest::FlushDeletes();
        ASSERT_EQ(session.reports->OpenViewer(), nullptr);
    }
}

// --- load ---

struct LoadCase {
    // The day passed to Form_Load, and whether that day must bring the reminder.
    QDate day;
    bool reminder;
};

class MainLoadTest : public MainWindowTest, public ::testing::WithParamInterface<LoadCase> {};

// The reminder "Change Bazar Rates" appears under the program title on the marked weekdays and not
// on the others. The caption comes from ShopName with a trailing blank, panels 1 to 3 are filled,
// and panel 4 stays empty while the listener runs.
TEST_P(MainLoadTest, ReminderCaptionAndStatusBar) {
    main->messageSettings().MessagePort = 0;  // any free port
    main->SetListenAddress("127.0.0.1");
    session.ShopName = "Corner Mart";
    main->Form_Load(GetParam().day);
    if (GetParam().reminder) {
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text, "Change Bazar Rates");
        EXPECT_EQ(prompt.Last().title, prompt.ProgramTitle());
    } else {
        EXPECT_EQ(prompt.Count(), 0);
    }
    EXPECT_EQ(main->windowTitle(), "Corner Mart Inventory ");
    EXPECT_EQ(main->PanelText(1), "Inventory Control System          ");
    EXPECT_FALSE(main->PanelText(2).isEmpty());
    EXPECT_FALSE(main->PanelText(3).isEmpty());
    EXPECT_EQ(main->PanelText(4), "");
    EXPECT_TRUE(main->TCP1()->IsListening());
}

// Monday, Thursday and Sunday give the reminder; Tuesday and Wednesday do not.
INSTANTIATE_TEST_SUITE_P(Weekdays, MainLoadTest,
                         ::testing::Values(LoadCase{QDate(2026, 12, 7), true},     // Monday
                                           LoadCase{QDate(2026, 12, 8), false},    // Tuesday
                                           LoadCase{QDate(2026, 12, 9), false},    // Wednesday
                                           LoadCase{QDate(2026, 12, 10), true},    // Thursday
                                           LoadCase{QDate(2026, 12, 13), true}));  // Sunday

// Another server holds the port, so the listener fails. One box names the port and says messages
// will not be received, and panel 4 shows the port. A second Form_Load does not repeat the box.
TEST_F(MainWindowTest, PortTakenByAnotherCopyIsReportedOnceAndTheWindowGoesOn) {
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    main->messageSettings().MessagePort = other.serverPort();
    main->SetListenAddress("127.0.0.1");
    main->Form_Load(QDate(2026, 12, 9));  // a Wednesday: no reminder
    EXPECT_FALSE(main->TCP1()->IsListening());
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("will not be received"), std::string::npos);
    EXPECT_NE(prompt.Last().text.find(std::to_string(other.serverPort())), std::string::npos);
    EXPECT_NE(main->PanelText(4).indexOf(QString::number(other.serverPort())), -1);
    // With no ShopName set, the caption falls back to a fixed name followed by "Inventory ".
    EXPECT_EQ(main->windowTitle(), "Brivalto Inventory ");

    main->Form_Load(QDate(2026, 12, 9));
    EXPECT_EQ(prompt.Count(), 1) << "the failure is told once";
}

}  // namespace
