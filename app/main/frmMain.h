#pragma once

#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <string>

#include "app/main/MessageSettings.h"
#include "core/ui/Program.h"
#include "core/ui/WindowHost.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

namespace ui {
class StatusBar;
}

namespace core {

struct Session;
class WindowRegistry;
class CounterListener;

// The program's main window: a multiple-document frame whose menus open the
// windows of every subsystem, with the status bar and the listener for the
// counters' messages.
class frmMain : public QMainWindow, public ui::WindowHost {
    Q_OBJECT
  public:
    frmMain(Session& session, const WindowRegistry& registry, QWidget* parent = nullptr);
    ~frmMain() override;

    Session& session() { return session_; }

    // The window's load: the weekday reminder, the caption, the listener and
    // the status bar. today: the date the reminder tests (today when null).
    void Form_Load(QDate today = {});
    // Load, then show maximised (what the log-on does after a successful log-on).
    void ShowMain();

    // --- menus (captions and names as the operator sees them) ---
    QMenu* mnuFile = nullptr;  // "Setup"
    QAction* mnuBackup = nullptr;
    QAction* ReConnect = nullptr;
    QAction* mnuold = nullptr;
    QAction* mnuSetting = nullptr;
    QAction* mnuTables = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuMessage = nullptr;
    QAction* mnuItemManager = nullptr;
    QAction* mnuCrBills = nullptr;
    QMenu* mnuPurchaseConfiguration = nullptr;
    QAction* mnuSaleMan = nullptr;
    QAction* mnuCurrency = nullptr;
    QAction* mnuStatus = nullptr;
    QMenu* mnuTransections = nullptr;
    QAction* mnuPurchaseOrder = nullptr;
    QAction* mnuPurchaseGrn = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuClosing = nullptr;
    QAction* mnuTheft = nullptr;
    QAction* mnuPurchaseSummry = nullptr;
    QAction* mnuCustomers = nullptr;
    QAction* mnuPurchaseSaleFloor = nullptr;
    QAction* mnuDamageFloor = nullptr;
    QMenu* mnuAccounts = nullptr;
    QAction* mnuBranch = nullptr;
    QMenu* mnuReports = nullptr;
    QAction* mnuDepartmentWiseSale = nullptr;
    QAction* mnuItemReport = nullptr;
    QMenu* mnuWindow = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;

    // --- menu handlers ---
    void mnuBackup_Click();
    void ReConnect_Click();
    void mnuSetting_Click();
    void mnuTables_Click();
    void mnuExit_Click();
    void mnuMessage_Click();
    void mnuItemManager_Click();
    void mnuCrBills_Click();
    void mnuSaleMan_Click();
    void mnuCurrency_Click();
    void mnuStatus_Click();
    void mnuPurchaseOrder_Click();
    void mnuPurchaseGrn_Click();
    void mnuOpen_Click();
    void mnuClosing_Click();
    void mnuTheft_Click();
    void mnuPurchaseSummry_Click();
    void mnuCustomers_Click();
    void mnuPurchaseSaleFloor_Click();
    void mnuDamageFloor_Click();
    void mnuBranch_Click();
    void mnuDepartmentWiseSale_Click();
    void mnuItemReport_Click();
    void mnuAbout_Click();
    // Fills the Window menu with the open child windows.
    void mnuWindow_AboutToShow();

    // --- status bar: panels 1 (the program), 2 (time), 3 (date), 4 (text) ---
    ui::StatusBar* StsBar = nullptr;
    QString PanelText(int panel) const;  // 1-based
    void SetStatusPanel4(const QString& text) override;

    // --- the window area ---
    QMdiArea* mdiArea() const { return mdi_; }
    // Places a window as a child of the window area (unless it already is one),
    // shows it and brings it to the front; closing it unloads it. Any window
    // that is a child of the main window, frmPrint among them, is shown this way.
    QWidget* ShowChild(QWidget* window) override;
    // The open child windows, in the order they were opened.
    QList<QWidget*> ChildWindows() const;
    // The open child window whose key (see OpenNew) or caption is the text.
    QWidget* FindChildWindow(const QString& keyOrCaption) const override;

    // Shows the one shared window of that name: brought forward when it is
    // open, opened otherwise. nullptr when this version has no such window.
    QWidget* ShowShared(const std::string& name) override;
    // Opens a new window of that name. caption: set on the new window when not
    // empty; key: a name unique among the open windows (windows whose captions
    // can repeat are told apart by it; it is the dynamic property "windowKey").
    QWidget* OpenNew(const std::string& name, const QString& caption = {},
                     const QString& key = {}) override;
    // The shared window of that name when it is open.
    QWidget* SharedWindow(const std::string& name) const override;
    QWidget* HostWidget() override { return this; }
    // Whether the registry has the window (a menu item of a window it has not
    // says so when clicked).
    bool Available(const std::string& name) const override;

    // --- the counters' messages ---
    CounterListener* TCP1() const { return listener_; }
    MessageSettings& messageSettings() { return messageSettings_; }
    // The address the listener takes (any address; tests use loopback).
    void SetListenAddress(const QString& address) { listenAddress_ = address; }

    // Window counters, never reset.
    int PurchaseOrderCount() const { return purchaseOrderCount_; }
    int SaleFloorCount() const { return saleFloorCount_; }
    int DamageFloorCount() const { return damageFloorCount_; }

    // What opens the main connection again (the connection opener); tests
    // may replace it. Exit and closing end the program through ui::EndProgram.
    std::function<void(Session&)> OpenMainConnection;

    // --- the program's end ---
    // Closes every window the main window holds, each asking about its own
    // unsaved work; stops at the first one that is kept (its No), brings it
    // to the front and returns false. This is the guard of ui::EndProgram
    // while the main window lives, so no way out drops typed work.
    bool CloseWindows();
    // The desktop's session is ending (logging out, shutting down): with
    // leave to ask, the windows are asked as above, and false (one was kept)
    // cancels the session's end. Without leave to ask nothing can be kept:
    // true.
    bool SessionEnding(bool mayAsk);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenus();
    void RunMenu(void (frmMain::*handler)());
    void BuildStatusBar();
    void NotAvailable(const QString& what);
    // A new code-table editor over the table (frmOption).
    void OpenCodeTable(QAction* item, const char* table, const char* keyColumn);
    // A new goods-received window in the mode (frmPurchase).
    void OpenGoodsReceived(QAction* item, int mode);
    // A new floor window (frmFloorSale) in the mode, counted by its counter.
    void OpenFloorWindow(QAction* item, int mode, int& counter, const QString& keyPrefix);
    void OpenShared(const std::string& name, QAction* item);
    QWidget* Place(QWidget* window, const std::string& name);
    // The window's frame in the window area, made when it has none yet.
    QMdiSubWindow* Frame(QWidget* window);
    // Moves a frame that stands past the area's right or bottom edge back
    // inside it.
    void KeepInsideArea(QMdiSubWindow& sub) const;
    bool ShowLoaded(QWidget* window);

    Session& session_;
    const WindowRegistry& registry_;
    MessageSettings messageSettings_;
    QMdiArea* mdi_ = nullptr;
    CounterListener* listener_ = nullptr;
    QString listenAddress_;
    bool listenFailureShown_ = false;
    std::map<std::string, QPointer<QWidget>> shared_;
    int purchaseOrderCount_ = 0;
    int saleFloorCount_ = 0;
    int damageFloorCount_ = 0;
    bool ending_ = false;
    bool closingWindows_ = false;
    ui::EndProgramGuard previousGuard_;
};

}  // namespace core
