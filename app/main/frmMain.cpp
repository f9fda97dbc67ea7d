#include "app/main/frmMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "app/main/CounterListener.h"
#include "core/Connections.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "core/report/Reports.h"
#include "core/ui/ChildFrame.h"
#include "core/ui/Clock.h"
#include "core/ui/Controls.h"
#include "core/ui/OpenerFocus.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "core/ui/Window.h"

namespace core {

namespace {

QString Caption(const QAction* a) {
    QString t = a->text();
    return t.remove(QLatin1Char('&'));
}

// Keeps a child's frame in the window area in step with the child: a window
// that hides itself (the item window after a pick) takes its frame along, and
// brings it back when it shows again.
//
// The child is destroyed from inside the frame's own destruction (the frame
// deletes its children after it has stopped being a QMdiSubWindow), and it
// sends events while it goes: the follower then must not call into the
// frame. A cast through the meta-object tells: it fails once the frame's
// QMdiSubWindow part is gone.
class FrameFollower : public QObject {
  public:
    FrameFollower(QMdiSubWindow* frame, QWidget* child)
        : QObject(frame), frame_(frame), child_(child) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != child_) return false;
        const QEvent::Type type = event->type();
        if (type != QEvent::HideToParent && type != QEvent::ShowToParent) return false;
        auto* frame = qobject_cast<QMdiSubWindow*>(frame_);
        if (!frame || frame->widget() != child_) return false;
        // The frame hides its own child while minimised or shaded.
        bool folded = frame->isMinimized() || frame->isShaded();
        if (type == QEvent::HideToParent && frame->isVisible() && !folded) frame->hide();
        if (type == QEvent::ShowToParent && !frame->isVisible()) frame->show();
        return false;
    }

  private:
    QObject* frame_;  // the parent: alive as long as this object
    QObject* child_;
};

}  // namespace

frmMain::frmMain(Session& session, const WindowRegistry& registry, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      registry_(registry),
      messageSettings_(MessageSettingsOf(session)) {
    setObjectName("frmMain");
    setWindowTitle("Inventory");
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("MDIClient");
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    // A child window that closes gives the keyboard back to the window and
    // the box it was opened from, not to the first window of the area.
    ui::ReturnKeyboardToOpeners(*mdi_);
    // Ctrl+F4 closes the active child window (asking first where it holds
    // typed work). A child's frame takes the platform's own close key,
    // which on some desktops is another one; where it is Ctrl+F4 already,
    // a second shortcut would make the key ambiguous and close nothing.
    if (!QKeySequence::keyBindings(QKeySequence::Close)
             .contains(QKeySequence(Qt::CTRL | Qt::Key_F4))) {
        auto* closeChild = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
        connect(closeChild, &QShortcut::activated, mdi_, &QMdiArea::closeActiveSubWindow);
    }
    listener_ = new CounterListener(this);
    listener_->Show = [this](const QString& text) {
        if (session_.prompt)
            session_.prompt->Message(text.toStdString(), ui::Buttons::Ok, ui::Icon::None, "Server");
    };
    // Texts that came while too many waited are lost; the status bar says how many.
    listener_->Dropped = [this](int dropped) {
        SetStatusPanel4(QString("Counter messages dropped: %1").arg(dropped));
    };
    OpenMainConnection = [](Session& s) { core::OpenMainConnection(s); };
    BuildMenus();
    BuildStatusBar();
    // The connection openers write the status bar through the session.
    session_.StatusPanelText = [this](int panel, const std::string& text) {
        if (panel >= 1 && panel <= StsBar->PanelCount()) StsBar->SetPanelText(panel - 1, text);
    };
    // The report window is one of the children, opened maximised.
    if (session_.reports) {
        report::ViewerHost host;
        host.place = [this](QWidget* w) {
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
            ShowChild(w);
        };
        host.bringToFront = [this](QWidget* w) { ShowChild(w); };
        session_.reports->SetHost(std::move(host));
    }
    // Every way the program ends asks the windows first: Exit, the close box
    // and Alt+F4 (both reach closeEvent), the desktop's quit (it closes the
    // main window, which calls the same).
    QPointer<frmMain> self(this);
    previousGuard_ = ui::SetEndProgramGuard([self] { return !self || self->CloseWindows(); });
    // Logging out or shutting down: the desktop's session manager asks the
    // program first, and may be told to stop.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!SessionEnding(manager.allowsInteraction())) manager.cancel();
        manager.release();
    });
}

frmMain::~frmMain() {
    ui::SetEndProgramGuard(std::move(previousGuard_));
    session_.StatusPanelText = nullptr;
    if (session_.reports) session_.reports->SetHost({});
}

void frmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto item = [this](QMenu* menu, QAction*& a, const char* name, const QString& caption,
                       void (frmMain::*handler)()) {
        a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, handler] { RunMenu(handler); });
    };
    auto top = [this, bar](QAction*& a, const char* name, const QString& caption,
                           void (frmMain::*handler)()) {
        a = bar->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, handler] { RunMenu(handler); });
    };

    mnuFile = bar->addMenu("Setup");
    mnuFile->setObjectName("mnuFile");
    item(mnuFile, mnuBackup, "mnuBackup", "BackUp", &frmMain::mnuBackup_Click);
    item(mnuFile, ReConnect, "ReConnect", "Re Connect", &frmMain::ReConnect_Click);
    mnuold = mnuFile->addAction("old server");
    mnuold->setObjectName("mnuold");
    mnuold->setVisible(false);
    item(mnuFile, mnuSetting, "mnuSetting", "Setting", &frmMain::mnuSetting_Click);
    item(mnuFile, mnuTables, "mnuTables", "TableList", &frmMain::mnuTables_Click);
    item(mnuFile, mnuExit, "mnuExit", "E&xit", &frmMain::mnuExit_Click);

    top(mnuMessage, "mnuMessage", "Message", &frmMain::mnuMessage_Click);
    top(mnuItemManager, "mnuItemManager", "Item Manager", &frmMain::mnuItemManager_Click);
    top(mnuCrBills, "mnuCrBills", "Customer", &frmMain::mnuCrBills_Click);

    mnuPurchaseConfiguration = bar->addMenu("Purchase Configuration");
    mnuPurchaseConfiguration->setObjectName("mnuPurchaseConfiguration");
    item(mnuPurchaseConfiguration, mnuSaleMan, "mnuSaleMan", "SaleMan", &frmMain::mnuSaleMan_Click);
    item(mnuPurchaseConfiguration, mnuCurrency, "mnuCurrency", "Currency",
         &frmMain::mnuCurrency_Click);
    mnuCurrency->setVisible(false);
    item(mnuPurchaseConfiguration, mnuStatus, "mnuStatus", "Status", &frmMain::mnuStatus_Click);
    mnuStatus->setVisible(false);

    mnuTransections = bar->addMenu("Transections");
    mnuTransections->setObjectName("mnuTransections");
    item(mnuTransections, mnuPurchaseOrder, "mnuPurchaseOrder", "PurchaseOrder",
         &frmMain::mnuPurchaseOrder_Click);
    item(mnuTransections, mnuPurchaseGrn, "mnuPurchaseGrn", "PurchaseGRN",
         &frmMain::mnuPurchaseGrn_Click);
    item(mnuTransections, mnuOpen, "mnuOpen", "Opening", &frmMain::mnuOpen_Click);
    item(mnuTransections, mnuClosing, "mnuClosing", "Closing", &frmMain::mnuClosing_Click);
    item(mnuTransections, mnuTheft, "mnuTheft", "Short/Excess", &frmMain::mnuTheft_Click);
    item(mnuTransections, mnuPurchaseSummry, "mnuPurchaseSummry", "Purchase List",
         &frmMain::mnuPurchaseSummry_Click);
    item(mnuTransections, mnuCustomers, "mnuCustomers", "Customers", &frmMain::mnuCustomers_Click);

    top(mnuPurchaseSaleFloor, "mnuPurchaseSaleFloor", "Sale To Floor ( Purchase )",
        &frmMain::mnuPurchaseSaleFloor_Click);
    top(mnuDamageFloor, "mnuDamageFloor", "Damage Stock Floor", &frmMain::mnuDamageFloor_Click);

    mnuAccounts = bar->addMenu("&Accounts");
    mnuAccounts->setObjectName("mnuAccounts");
    mnuAccounts->menuAction()->setVisible(false);
    item(mnuAccounts, mnuBranch, "mnuBranch", "Branch", &frmMain::mnuBranch_Click);
    mnuBranch->setVisible(false);

    mnuReports = bar->addMenu("Reports");
    mnuReports->setObjectName("mnuReports");
    item(mnuReports, mnuDepartmentWiseSale, "mnuDepartmentWiseSale", "Department Wise Sale",
         &frmMain::mnuDepartmentWiseSale_Click);
    item(mnuReports, mnuItemReport, "mnuItemReport", "PurchaseReport",
         &frmMain::mnuItemReport_Click);

    mnuWindow = bar->addMenu("&Window");
    mnuWindow->setObjectName("mnuWindow");
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMain::mnuWindow_AboutToShow);

    mnuHelp = bar->addMenu("&Help");
    mnuHelp->setObjectName("mnuHelp");
    item(mnuHelp, mnuAbout, "mnuAbout", "About US", &frmMain::mnuAbout_Click);
}

void frmMain::RunMenu(void (frmMain::*handler)()) {
    // An error out of an opened window's opening is shown; the program goes on.
    try {
        (this->*handler)();
    } catch (const std::exception& e) {
        if (session_.prompt)
            session_.prompt->Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical);
    } catch (...) {
        if (session_.prompt)
            session_.prompt->Message("Unknown error", ui::Buttons::Ok, ui::Icon::Critical);
    }
}

void frmMain::BuildStatusBar() {
    StsBar = new ui::StatusBar(this, "StsBar");
    setStatusBar(StsBar);
    StsBar->AddPanel(ui::StatusBar::PanelStyle::Text, "Inventory Control System          ");
    StsBar->AddPanel(ui::StatusBar::PanelStyle::Time);
    StsBar->AddPanel(ui::StatusBar::PanelStyle::Date);
    StsBar->AddPanel(ui::StatusBar::PanelStyle::Text);
}

QString frmMain::PanelText(int panel) const {
    if (panel < 1 || panel > StsBar->PanelCount()) return {};
    return QString::fromStdString(StsBar->PanelText(panel - 1));
}

void frmMain::SetStatusPanel4(const QString& text) {
    StsBar->SetPanelText(3, text.toStdString());
}

void frmMain::Form_Load(QDate today) {
    if (!today.isValid()) today = ui::Today();
    // Rates of the bazaar goods change from Thursday to Monday.
    int dow = today.dayOfWeek();  // Monday 1 .. Sunday 7
    if (dow != Qt::Tuesday && dow != Qt::Wednesday && session_.prompt)
        session_.prompt->Message("Change Bazar Rates", ui::Buttons::Ok);

    setWindowTitle(QString::fromStdString(session_.ShopName));

    listener_->SetCodePage(messageSettings_.CodePage);
    const QString chosen = listenAddress_.isEmpty()
                               ? QString::fromStdString(messageSettings_.ListenAddress)
                               : listenAddress_;
    QHostAddress address =
        chosen.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(chosen);
    int port = messageSettings_.MessagePort;
    bool listening = port >= 0 && port <= 65535 && listener_->Listen(quint16(port), address);

    SetStatusPanel4({});

    // Without the listener the counters' messages are lost; the operator is
    // told once instead of finding out later.
    if (!listening) {
        QString why = listener_->ErrorText();
        QString text = QString(
                           "Messages from the counters will not be received: port %1 cannot "
                           "be opened for listening")
                           .arg(port);
        if (!why.isEmpty()) text += " (" + why + ")";
        text += ".";
        if (port > 0 && port < 1024)
            text += " On this computer a port below 1024 needs the administrator's permission.";
        SetStatusPanel4(QString("Counter messages off: port %1").arg(port));
        if (!listenFailureShown_ && session_.prompt) {
            listenFailureShown_ = true;
            session_.prompt->Message(text.toStdString(), ui::Buttons::Ok, ui::Icon::Exclamation);
        }
    }

    setWindowTitle(QString::fromStdString(session_.ShopName) + " Inventory ");
}

void frmMain::ShowMain() {
    Form_Load();
    // The whole screen even where no window manager maximizes (a kiosk
    // session, a bare X server): the item and document windows are wide.
    if (QScreen* s = screen()) setGeometry(s->availableGeometry());
    showMaximized();
}

// --- the window area ---

QWidget* frmMain::ShowChild(QWidget* window) {
    if (!window) return nullptr;
    QMdiSubWindow* sub = Frame(window);
    const bool maximisedAsked = sub->isMaximized();
    // Shown or brought forward from the window that holds the keyboard: it
    // gets it back when this one closes.
    ui::NoteOpener(*window);
    QPointer<QWidget> alive(window);
    if (!ShowLoaded(window)) return nullptr;
    if (!alive) return nullptr;
    // As big as the window was laid out for, and big enough for every control.
    const QSize designed = window->property("designedSize").toSize();
    // A window the area maximised as it showed (the window before it was
    // maximised, as the report window is) is sized restored all the same:
    // restored later, it comes back as it was laid out, not at the area's
    // narrower guess.
    const bool maximisedByArea = designed.isValid() && !maximisedAsked && sub->isMaximized();
    if (maximisedByArea) sub->showNormal();
    if (designed.isValid() && !sub->isMaximized()) {
        const QSize short_ = (designed - window->size()).expandedTo(QSize(0, 0));
        if (!short_.isNull()) sub->resize(sub->size() + short_);
        window->setProperty("designedSize", QVariant());
    }
    sub->resize(sub->size().expandedTo(sub->minimumSizeHint()));
    // Never bigger than the window area, so that it opens whole on a small
    // screen: its layout then shares the room, down to what it needs at the
    // least.
    if (!sub->isMaximized()) {
        const QSize fit =
            sub->size().boundedTo(mdi_->viewport()->size()).expandedTo(sub->minimumSizeHint());
        if (fit != sub->size()) sub->resize(fit);
    }
    if (maximisedByArea) sub->showMaximized();
    if (!sub->isVisible()) sub->show();
    if (sub->isMinimized()) sub->showNormal();
    mdi_->setActiveSubWindow(sub);
    sub->raise();
    KeepInsideArea(*sub);
    return window;
}

void frmMain::KeepInsideArea(QMdiSubWindow& sub) const {
    // The area places a new frame where it overlaps the others least, at its
    // size before the window grew to the size it was laid out for: a large
    // window could stand mostly past the right or bottom edge. It moves
    // back as far as it must (to the top left corner at most).
    if (sub.isMaximized() || sub.isMinimized()) return;
    const QSize area = mdi_->viewport()->size();
    QPoint at = sub.pos();
    at.setX(std::max(0, std::min(at.x(), area.width() - sub.width())));
    at.setY(std::max(0, std::min(at.y(), area.height() - sub.height())));
    if (at != sub.pos()) sub.move(at);
}

QMdiSubWindow* frmMain::Frame(QWidget* window) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub || sub->mdiArea() != mdi_) {
        bool maximised = window->windowState().testFlag(Qt::WindowMaximized);
        Qt::WindowFlags hints = window->windowFlags() & ~Qt::WindowType_Mask;
        // The size the window was laid out for, which the frame keeps.
        const QSize designed = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The frame keeps the keyboard where the window had it while its
        // state changes (ui::ChildFrame).
        auto* child = new ui::ChildFrame;
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->setWidget(window);
        sub = mdi_->addSubWindow(child, hints ? (Qt::SubWindow | hints) : Qt::WindowFlags{});
        if (designed.isValid()) window->setProperty("designedSize", designed);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        window->installEventFilter(new FrameFollower(sub, window));
        // A window that closes itself takes its frame with it; a window that
        // goes because its frame is being destroyed leaves the frame alone.
        QPointer<QObject> frame(sub);
        connect(window, &QObject::destroyed, mdi_, [frame] {
            if (qobject_cast<QMdiSubWindow*>(frame.data())) frame->deleteLater();
        });
        // Restored from maximised, a window takes the place the area gave
        // it when it first showed, which may stand past the area's edge.
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this, sub](Qt::WindowStates before, Qt::WindowStates now) {
                    if ((before & Qt::WindowMaximized) &&
                        !(now & (Qt::WindowMaximized | Qt::WindowMinimized)))
                        KeepInsideArea(*sub);
                });
        if (maximised) {
            // Restored, a frame takes the size it had when it was maximised:
            // one maximised at once has none of its own (a strip of its
            // title bar). It gets most of the area, enough to show a page.
            const QSize area = mdi_->viewport()->size();
            QSize normal = (area * 3 / 4).expandedTo(QSize(640, 480));
            if (!area.isEmpty()) normal = normal.boundedTo(area);
            sub->resize(normal.expandedTo(sub->minimumSizeHint()));
            sub->setWindowState(sub->windowState() | Qt::WindowMaximized);
        }
    }
    return sub;
}

bool frmMain::ShowLoaded(QWidget* window) {
    auto* w = dynamic_cast<ui::Window*>(window);
    if (!w) {
        // A window of another kind (the report window) opens with the
        // keyboard on its first tab stop too, as the program's windows do.
        const bool opening = !window->isVisible();
        window->show();
        if (opening) {
            QWidget* had = window->focusWidget();
            if (!had || !had->isVisibleTo(window) || !had->isEnabled())
                if (QWidget* first = ui::FirstTabStopOf(*window))
                    first->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    // The program's windows load when first shown.
    w->Show();
    if (w->IsLoaded()) return true;
    // Its load refused to go on (and said why): nothing is left behind.
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (sub) sub->hide();
    window->deleteLater();
    return false;
}

QList<QWidget*> frmMain::ChildWindows() const {
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget() && !sub->isHidden()) out.append(sub->widget());
    return out;
}

QWidget* frmMain::FindChildWindow(const QString& keyOrCaption) const {
    const QList<QWidget*> windows = ChildWindows();
    for (QWidget* w : windows)
        if (w->property("windowKey").toString() == keyOrCaption) return w;
    for (QWidget* w : windows)
        if (w->windowTitle() == keyOrCaption) return w;
    return nullptr;
}

bool frmMain::Available(const std::string& name) const {
    return registry_.Find(name) != nullptr;
}

void frmMain::NotAvailable(const QString& what) {
    if (!session_.prompt) return;
    session_.prompt->Message(
        QString("%1 is not available in this version of the program.").arg(what).toStdString(),
        ui::Buttons::Ok, ui::Icon::Information);
}

void frmMain::OpenShared(const std::string& name, QAction* item) {
    // An opener that refuses (a right the user lacks) has said why itself.
    if (!Available(name)) return NotAvailable(Caption(item));
    ShowShared(name);
}

QWidget* frmMain::Place(QWidget* window, const std::string& name) {
    const WindowRegistry::Entry* entry = registry_.Find(name);
    if (!window || !entry) return window;
    if (entry->placement == WindowPlacement::Child) return ShowChild(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> alive(window);
    if (!ShowLoaded(window) || !alive) return nullptr;
    window->raise();
    window->activateWindow();
    return window;
}

QWidget* frmMain::SharedWindow(const std::string& name) const {
    auto it = shared_.find(name);
    return it == shared_.end() ? nullptr : it->second.data();
}

QWidget* frmMain::ShowShared(const std::string& name) {
    const WindowRegistry::Entry* entry = registry_.Find(name);
    if (!entry) return nullptr;
    // Open: brought forward. A window that was unloaded is on its way out:
    // a new one is made, which starts as freshly loaded.
    if (QWidget* open = SharedWindow(name)) {
        auto* w = dynamic_cast<ui::Window*>(open);
        if (!w || w->IsLoaded()) return Place(open, name);
        shared_.erase(name);
        open->deleteLater();
    }
    QWidget* w = entry->opener(session_, *this);
    if (!w) return nullptr;
    shared_[name] = w;
    return Place(w, name);
}

QWidget* frmMain::OpenNew(const std::string& name, const QString& caption, const QString& key) {
    const WindowRegistry::Entry* entry = registry_.Find(name);
    if (!entry) return nullptr;
    QWidget* w = entry->opener(session_, *this);
    if (!w) return nullptr;
    if (auto* pw = dynamic_cast<ui::Window*>(w)) {
        // In its place first, so that its load places it where it says (the
        // top left corner of the window area).
        if (entry->placement == WindowPlacement::Child) Frame(w);
        // The window takes the hand-over values while it loads; the caption
        // given here comes after, as the last word.
        QPointer<QWidget> alive(w);
        pw->Load();
        if (!alive) return nullptr;
        if (!pw->IsLoaded()) {
            w->deleteLater();
            return nullptr;
        }
        // A new window is gone once unloaded; the next click makes another.
        auto before = pw->Unloaded;
        pw->Unloaded = [before, alive] {
            if (before) before();
            if (alive) alive->close();
        };
    }
    if (!caption.isEmpty()) w->setWindowTitle(caption);
    if (!key.isEmpty()) w->setProperty("windowKey", key);
    return Place(w, name);
}

// --- menu handlers ---

void frmMain::mnuBackup_Click() {
    OpenShared("frmBackup", mnuBackup);
}

void frmMain::ReConnect_Click() {
    if (OpenMainConnection)
        OpenMainConnection(session_);
    else
        NotAvailable(Caption(ReConnect));
}

void frmMain::mnuSetting_Click() {
    OpenShared("frmSetting", mnuSetting);
}

void frmMain::mnuTables_Click() {
    OpenShared("TableLists", mnuTables);
}

void frmMain::mnuExit_Click() {
    // A window that keeps its typed work keeps the program running.
    if (ending_ || !ui::EndProgram(0)) return;
    ending_ = true;
}

void frmMain::mnuMessage_Click() {
    OpenShared("frmMessage", mnuMessage);
}

void frmMain::mnuItemManager_Click() {
    OpenShared("frmItemManager", mnuItemManager);
}

void frmMain::mnuCrBills_Click() {
    OpenCodeTable(mnuCrBills, "CrUsers", "Departmentid");
}

void frmMain::mnuSaleMan_Click() {
    OpenCodeTable(mnuSaleMan, "BARCODEUSER", "Userid");
}

void frmMain::mnuCurrency_Click() {
    if (!Available("frmOption2")) return NotAvailable(Caption(mnuCurrency));
    session_.SqlText = "Select * from Country order by Description";
    session_.OptionGridSql =
        " SELECT Currency.CurrencyID, Country.Description as CurrencyDescription, "
        "Currency.Description, Currency.Countryid  FROM    Country INNER JOIN   Currency ON "
        "Country.CountryID = Currency.Countryid ";
    session_.OptionTable = "Currency";
    QWidget* w = OpenNew("frmOption2", "::..CURRENCY INFORMATION..::");
    if (w) {
        if (auto* label = w->findChild<QLabel*>("Label1")) label->setText("CountryID");
    }
}

void frmMain::mnuStatus_Click() {
    OpenCodeTable(mnuStatus, "Status", "StatusID");
}

void frmMain::OpenCodeTable(QAction* item, const char* table, const char* keyColumn) {
    if (!Available("frmOption")) return NotAvailable(Caption(item));
    session_.OptionTable = table;
    session_.OptionKeyColumn = keyColumn;
    OpenNew("frmOption");
}

void frmMain::mnuPurchaseOrder_Click() {
    if (!Available("frmPurchaseOrder")) return NotAvailable(Caption(mnuPurchaseOrder));
    session_.OrderFormMode = 1;
    ++purchaseOrderCount_;
    QString caption = "Purchase Order Information " + QString::number(purchaseOrderCount_);
    OpenNew("frmPurchaseOrder", caption, caption);
}

void frmMain::mnuPurchaseGrn_Click() {
    OpenGoodsReceived(mnuPurchaseGrn, 1);
}

void frmMain::mnuOpen_Click() {
    OpenGoodsReceived(mnuOpen, 4);
}

void frmMain::mnuClosing_Click() {
    OpenGoodsReceived(mnuClosing, 5);
}

void frmMain::mnuTheft_Click() {
    OpenGoodsReceived(mnuTheft, 7);
}

void frmMain::OpenGoodsReceived(QAction* item, int mode) {
    if (!Available("frmPurchase")) return NotAvailable(Caption(item));
    session_.PurchaseFormMode = mode;
    OpenNew("frmPurchase");
}

void frmMain::mnuPurchaseSummry_Click() {
    OpenShared("frmVouchers", mnuPurchaseSummry);
}

void frmMain::mnuCustomers_Click() {
    OpenShared("frmCustomers", mnuCustomers);
}

void frmMain::mnuPurchaseSaleFloor_Click() {
    OpenFloorWindow(mnuPurchaseSaleFloor, 5, saleFloorCount_, "Sale To Floor ");
}

void frmMain::mnuDamageFloor_Click() {
    OpenFloorWindow(mnuDamageFloor, 6, damageFloorCount_, "Damage Stock Floor ");
}

// A sale window and a damage window can carry the same caption; their keys
// ("Sale To Floor 1", "Damage Stock Floor 1") tell them apart.
void frmMain::OpenFloorWindow(QAction* item, int mode, int& counter, const QString& keyPrefix) {
    if (!Available("frmFloorSale")) return NotAvailable(Caption(item));
    session_.OrderFormMode = mode;
    ++counter;
    OpenNew("frmFloorSale", "Sale To Floor " + QString::number(counter),
            keyPrefix + QString::number(counter));
}

void frmMain::mnuBranch_Click() {
    OpenShared("frmBranch", mnuBranch);
}

void frmMain::mnuDepartmentWiseSale_Click() {
    OpenShared("FrmDailyReport", mnuDepartmentWiseSale);
}

void frmMain::mnuItemReport_Click() {
    OpenShared("frmPurchaseReportDetail", mnuItemReport);
}

void frmMain::mnuAbout_Click() {
    OpenShared("frmSplash", mnuAbout);
}

void frmMain::mnuWindow_AboutToShow() {
    mnuWindow->clear();
    QMdiSubWindow* active = mdi_->activeSubWindow();
    int n = 0;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->widget() || sub->isHidden()) continue;
        ++n;
        QString title = sub->widget()->windowTitle();
        QAction* a = mnuWindow->addAction(QString("&%1 %2").arg(n).arg(title));
        a->setCheckable(true);
        a->setChecked(sub == active);
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target) return;
            mdi_->setActiveSubWindow(target);
            target->raise();
        });
    }
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The close box, Alt+F4 and the desktop's quit: the program ends as Exit
    // ends it, asking the windows that hold typed work; one that is kept
    // keeps the main window open.
    if (!ending_ && !ui::EndProgram(0)) {
        event->ignore();
        return;
    }
    ending_ = true;
    event->accept();
}

bool frmMain::CloseWindows() {
    if (closingWindows_) return false;  // already asking
    closingWindows_ = true;
    bool closed = true;
    // The window the operator works in is asked first.
    QList<QMdiSubWindow*> subs = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
    std::reverse(subs.begin(), subs.end());
    for (const QPointer<QMdiSubWindow> sub : subs) {
        if (!sub) continue;
        QWidget* child = sub->widget();
        if (!child) continue;
        // The window asking is in front, where the operator sees it.
        if (!sub->isHidden()) mdi_->setActiveSubWindow(sub);
        if (sub->close()) continue;
        if (sub) ShowChild(child);
        closed = false;
        break;
    }
    // Windows of their own (the Setting window) go the same way.
    for (auto& [name, window] : shared_) {
        if (!closed) break;
        if (window && window->isWindow() && window->isVisible() && !window->close()) {
            window->raise();
            window->activateWindow();
            closed = false;
        }
    }
    closingWindows_ = false;
    return closed;
}

bool frmMain::SessionEnding(bool mayAsk) {
    return !mayAsk || CloseWindows();
}

}  // namespace core

#include "moc_frmMain.cpp"
