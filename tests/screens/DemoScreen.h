#pragma once
// A copy of the demo shop (60 items; fixtures::ScreenShopData) in a fresh
// data folder, logged on as the administrator, under a 1280x800 main window
// whose registry holds the windows of the given folders: what the screen
// tests look at. With reports, the session has every report design before
// the main window opens, as the program's start gives them, and the report
// window lives where the main window puts it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/main/CoreWindows.h"
#include "app/main/OnScreen.h"
#include "app/main/frmMain.h"
#include "app/startup/Main.h"
#include "app/wiring/Wiring.h"
#include "core/Connections.h"
#include "core/DocumentReport.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "core/report/Reports.h"
#include "core/sql/DataSources.h"
#include "core/ui/Clock.h"
#include "core/ui/Window.h"
#include "customer_accounts/AccountDesigns.h"
#include "customer_accounts/AccountsRegistration.h"
#include "day_closing/CounterReport.h"
#include "day_closing/FrmDailyReport.h"
#include "fixtures/DemoShops.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/TempFolder.h"
#include "floor/FloorRegistration.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/GrnPrint.h"
#include "items/ItemReports.h"
#include "items/ItemsRegistration.h"
#include "purchase_orders/OrdersRegistration.h"
#include "reference/LookupKeys.h"
#include "reports/FrmBillReport.h"
#include "reports/ReportDesigns.h"
#include "reports/frmPurchaseReportDetail.h"

namespace screens {

inline void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Saves a picture of the widget in the folder that BACKOFFICE_SCREENSHOTS
// names, to be looked at; nothing when it names none.
inline void SaveShot(QWidget& w, const char* file) {
    const QString folder = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    EXPECT_TRUE(w.grab().save(QDir(folder).filePath(QString::fromUtf8(file)))) << file;
}

// Whether a screen's session has the program's reports.
enum class WithReports { No, Yes };

struct DemoScreen {
    using Registration = void (*)(core::WindowRegistry&);

    DemoScreen(const std::string& name, std::initializer_list<Registration> folders,
               WithReports withReports = WithReports::No)
        : folder(name), settings(core::Settings::Defaults(folder.File("data"))) {
        fixtures::CopyDataFolder(fixtures::ScreenShopData(), folder.File("data"));

        session.prompt = &prompt;
        session.settings = &settings;
        settings.ApplyTo(session);
        session.MainConnection =
            sql::DataSources(settings.DataSourceConfig()).Make(core::MainProperties(session));
        session.MainConnection->Open();
        session.MainConnectionString = session.MainConnection->ConnectionString();
        session.LoggedUserName = "Administrator";
        session.UserAdmin = 1;

        if (withReports == WithReports::Yes) {
            session.reports = std::make_unique<report::Reports>();
            core::wiring::DeclareEveryDesign(*session.reports);
        }
        for (Registration r : folders) r(registry);
        main = std::make_unique<core::frmMain>(session, registry);
        main->resize(1280, 800);
        main->show();
        Settle();
    }

    // The open child window of type W, or null.
    template <class W>
    W* Child() const {
        W* found = nullptr;
        for (QWidget* x : main->ChildWindows())
            if (auto* w = dynamic_cast<W*>(x)) found = w;
        return found;
    }

    fixtures::TempFolder folder;
    core::Settings settings;
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen{prompt};
    fixtures::EndProgramRecorder ending;
    core::WindowRegistry registry;
    std::unique_ptr<core::frmMain> main;  // last: closed before the session goes
};

inline void ActivateMain(QWidget& main) {
    main.activateWindow();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
}

// The demo shop under a main window that holds every window of the program,
// put forward as the active window. With reports, also every report design
// and what the program's start makes before any window opens, as the
// program has them.
struct EveryWindowScreen : DemoScreen {
    using Reports = WithReports;

    explicit EveryWindowScreen(const std::string& name, Reports withReports = Reports::No)
        : DemoScreen(name, {core::wiring::RegisterEveryWindow}, withReports) {
        if (withReports == Reports::Yes)
            for (const std::string& statement : core::startup::StartUpStatements())
                session.MainConnection->Execute(statement);
        ActivateMain(*main);
    }
};

// ---- Office records the demo shop lacks ----
// Its bills are still on the counters and it has no goods received: a test
// that prints a sheet of them writes the day's records first. Each line is
// one of the items given, at their own cost and price.

// Bill `billNo` of counter 1 (types 1, cash, or 0 a return), posted to the
// office, or (cleared) cleared at the counter.
inline void AddOfficeBill(sql::Connection& c, const QDate& day, int billNo,
                          const std::vector<long long>& items, bool cleared = false,
                          int types = 1) {
    const std::string d = core::SqlDateLiteral(day), n = std::to_string(billNo),
                      t = std::to_string(types), suffix = cleared ? "Clear" : "";
    c.Execute("insert into BillMaster" + suffix +
              " (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, Total, Cash, Less, "
              "Types, UserID, Shiftid, post) values (" +
              n + ", " + d + ", " + d + ", 'Demo', 1, 'Morning', 0, 0, 0, " + t + ", 1, 1, 0)");
    for (const long long item : items)
        c.Execute("insert into BillDetail" + suffix +
                  " (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, UserID, "
                  "shiftid, CounterID, Post, iDiscount) select " +
                  d + ", " + n + ", BARCODE, 2, Price, COST, '0', " + t +
                  ", 1, 1, 1, 0, 0 from ITEMS where BARCODE = " + std::to_string(item));
}

// Goods-received note `grnNo` of `day` (types 1; 0 a return to the
// supplier) from the supplier (0: the demo's first).
inline void AddGoodsReceived(sql::Connection& c, const QDate& day, long long grnNo,
                             const std::vector<long long>& items, int types = 1,
                             long long supplier = 0) {
    const std::string d = core::SqlDateLiteral(day), n = std::to_string(grnNo),
                      t = std::to_string(types);
    c.Execute(
        "insert into Purchase (GrnNo, Types, GrnDate, SupplierId, G, PoDate, EntryDate, Total, "
        "Discount, NetTotal) select " +
        n + ", " + t + ", " + d + ", " +
        (supplier ? std::to_string(supplier) : std::string("min(SupplierID)")) + ", " + n + ", " +
        d + ", " + d + ", 0, 0, 0 from Supplier");
    int line = 0;
    for (const long long item : items)
        c.Execute(
            "insert into PurchaseDetail (GrnNo, types, GrnDate, R, BarCode, Qty, AcceptQty, "
            "FreeQty, Cost, Total, DNetTotal) select " +
            n + ", " + t + ", " + d + ", " + std::to_string(++line) +
            ", BARCODE, 10, 10, 0, COST, COST * 10, COST * 10 from ITEMS where BARCODE = " +
            std::to_string(item));
}

// Closes a window the test opened (a program window unloads first, saying
// No to whatever it asks) and any child window left open by what the test
// did in it, then puts the main window forward again.
inline void CloseOpened(DemoScreen& shop, QWidget* opened) {
    if (!opened) return;
    QPointer<QWidget> alive(opened);
    shop.prompt.answers = {ui::Answer::No, ui::Answer::No, ui::Answer::No};
    if (auto* window = dynamic_cast<ui::Window*>(opened)) window->Unload();
    Settle();
    if (alive) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(alive->parentWidget()))
            sub->close();
        else
            alive->close();
    }
    Settle();
    for (QWidget* child : shop.main->ChildWindows())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) sub->close();
    Settle();
    ActivateMain(*shop.main);
}

// Opens every window the registry holds, one at a time, as the main window
// shows it (the option editor on the status table), and calls
// each(name, window, alive) on it; `alive` turns null when the window goes.
// Then closes it. A window that does not open, or is a dialog rather than a
// program window (the Setting and About windows), is named in passedBy.
template <class Each>
void ForEveryRegisteredWindow(DemoScreen& shop, std::string& passedBy, Each each) {
    for (const std::string& name : shop.registry.Names()) {
        SCOPED_TRACE(name);
        shop.prompt.Clear();
        shop.prompt.answers = {ui::Answer::No, ui::Answer::No, ui::Answer::No};
        shop.session.OptionTable = "Status";
        shop.session.OptionKeyColumn = "StatusID";
        QWidget* opened = shop.main->ShowShared(name);
        Settle();
        auto* window = dynamic_cast<ui::Window*>(opened);
        if (!window || !window->isVisible()) {
            const bool dialog = !window && qobject_cast<QDialog*>(opened);
            passedBy += " " + name + (dialog ? " (a dialog)" : " (not open)");
            CloseOpened(shop, opened);
            continue;
        }
        const QPointer<ui::Window> alive(window);
        each(name, *window, alive);
        CloseOpened(shop, alive);
    }
}

}  // namespace screens
