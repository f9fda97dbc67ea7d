#include "core/Connections.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/CounterWalk.h"
#include "core/Errors.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/Value.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"

namespace core {

namespace {

constexpr int kOpenTimeout = 60;     // seconds
constexpr int kMasterTimeout = 500;  // a restore may wait long for the server

// Hourglass for the steps of one opener; the pointer is normal again when the
// opener returns, whatever happened.
class PointerScope {
  public:
    explicit PointerScope(PointerHook* hook) : hook_(hook ? *hook : DesktopPointer()) {}
    ~PointerScope() { Normal(); }
    void Busy() {
        if (!busy_) {
            busy_ = true;
            hook_.Busy();
        }
    }
    void Normal() {
        if (busy_) {
            busy_ = false;
            hook_.Normal();
        }
    }

  private:
    PointerHook& hook_;
    bool busy_ = false;
};

// The window layer's busy cursor, one per Busy() not yet matched by Normal().
class DesktopPointerHook : public PointerHook {
  public:
    void Busy() override { cursors_.emplace_back(std::make_unique<ui::BusyCursor>()); }
    void Normal() override {
        if (!cursors_.empty()) cursors_.pop_back();
    }

  private:
    std::vector<std::unique_ptr<ui::BusyCursor>> cursors_;
};

// The error's description in a message box with an OK button and the
// program's title.
void ShowError(ui::Prompt* prompt, const std::string& description) {
    if (prompt) {
        prompt->Message(description, ui::Buttons::Ok);
    } else {
        std::fprintf(stderr, "%s\n", description.c_str());
    }
}

sql::ConnectionProperties Properties(const std::string& dataSource, const std::string& catalog,
                                     const DbLogin& login, int timeout, const char* role) {
    sql::ConnectionProperties p;
    p.Role = role;
    p.Provider = "sqloledb";
    p.DataSource = dataSource;
    p.InitialCatalog = catalog;
    p.UserId = login.UserId;
    p.Password = login.Password;
    p.ConnectionTimeout = timeout;
    return p;
}

DbLogin LoginOf(const Settings* settings, DbLogin (Settings::*which)() const) {
    return settings ? (settings->*which)() : DbLogin{};
}

DbLogin LoginOf(const Session& s, DbLogin (Settings::*which)() const) {
    return LoginOf(s.settings, which);
}

std::unique_ptr<sql::Connection> ConnectionThrough(const Settings* settings,
                                                   const sql::ConnectionProperties& props) {
    if (!settings)
        return sql::MakeUnreachable(props, "The installation's settings are not loaded.");
    return sql::DataSources(settings->DataSourceConfig()).Make(props);
}

// "Till" followed by the number the counter text begins with, written as a
// number: "3" gives Till3, "" gives Till0.
std::string CounterCatalog(const char* prefix, const std::string& currentCounter) {
    return prefix + sql::FormatNumber(sql::LeadingNumber(currentCounter));
}

// Replaces `slot` by a new connection and closes it should it report itself
// open (a new object never does; kept for backends that share handles).
void Renew(const Settings* settings, std::unique_ptr<sql::Connection>& slot,
           const sql::ConnectionProperties& props) {
    slot.reset();
    slot = ConnectionThrough(settings, props);
    if (slot->IsOpen()) slot->Close();
}

// The main, accounts and master openers: a new connection in `slot`, its
// string kept in `keptString`, opened under the hourglass; `whenOpen` runs
// once it is open. A failure leaves `slot` unopened and shows the error's
// description once the pointer is normal again.
void OpenWithMessage(Session& s, PointerHook* pointer, std::unique_ptr<sql::Connection>& slot,
                     const sql::ConnectionProperties& props, std::string& keptString,
                     const std::function<void()>& whenOpen = nullptr) {
    PointerScope ptr(pointer);
    try {
        Renew(s.settings, slot, props);
        keptString = slot->ConnectionString();
        ptr.Busy();
        slot->Open();
        if (whenOpen) whenOpen();
        ptr.Normal();
    } catch (const std::exception& e) {
        ptr.Normal();
        ShowError(s.prompt, DescribeError(e));
    }
}

// Where the till and stock openers put the counter's connection: the
// session's own members, or a walk's (CounterAccess).
struct CounterSlot {
    const Settings* settings;
    ui::Prompt* prompt;
    std::unique_ptr<sql::Connection>& connection;
    int& connected;
};

CounterSlot SlotOf(Session& s) {
    return {s.settings, s.prompt, s.CounterConnection, s.CounterConnected};
}

CounterSlot SlotOf(CounterAccess& c) {
    return {c.settings, c.prompt, c.CounterConnection, c.CounterConnected};
}

sql::ConnectionProperties CounterProperties(const Settings* settings, const std::string& host,
                                            const std::string& currentCounter, bool stock) {
    return stock ? Properties(host, CounterCatalog("Stock", currentCounter),
                              LoginOf(settings, &Settings::StockLogin), kOpenTimeout, "stock")
                 : Properties(host, CounterCatalog("Till", currentCounter),
                              LoginOf(settings, &Settings::TillLogin), kOpenTimeout, "till");
}

// Opens a counter's database for the till or stock opener; the error's
// description when it fails, "" when it opened.
std::string OpenCounter(CounterSlot s, PointerHook* pointer, const sql::ConnectionProperties& props,
                        bool showErrors) {
    PointerScope ptr(pointer);
    s.connected = 0;
    try {
        Renew(s.settings, s.connection, props);
        ptr.Busy();
        s.connection->Open();
        s.connected = 1;
        ptr.Normal();
        return {};
    } catch (const std::exception& e) {
        // The stock opener shows the message before the pointer returns.
        std::string description = DescribeError(e);
        if (showErrors) ShowError(s.prompt, description);
        ptr.Normal();
        s.connected = 0;
        return description.empty() ? std::string("The database cannot be opened.") : description;
    }
}

}  // namespace

PointerHook& DesktopPointer() {
    static DesktopPointerHook hook;
    return hook;
}

std::unique_ptr<sql::Connection> MakeConnection(const Session& session,
                                                const sql::ConnectionProperties& props) {
    return ConnectionThrough(session.settings, props);
}

sql::ConnectionProperties MainProperties(const Session& s) {
    return Properties(s.DbServerName, s.DbName, LoginOf(s, &Settings::MainLogin), kOpenTimeout,
                      "main");
}

sql::ConnectionProperties MasterProperties(const Session& s) {
    return Properties(s.DbServerName, "Master", LoginOf(s, &Settings::MasterLogin), kMasterTimeout,
                      "master");
}

sql::ConnectionProperties TillProperties(const Session& s) {
    return CounterProperties(s.settings, s.CounterHost, s.CurrentCounter, false);
}

sql::ConnectionProperties TillProperties(const CounterAccess& c) {
    return CounterProperties(c.settings, c.CounterHost, c.CurrentCounter, false);
}

sql::ConnectionProperties StockProperties(const Session& s) {
    return CounterProperties(s.settings, s.CounterHost, s.CurrentCounter, true);
}

sql::ConnectionProperties StockProperties(const CounterAccess& c) {
    return CounterProperties(c.settings, c.CounterHost, c.CurrentCounter, true);
}

sql::ConnectionProperties AccountsProperties(const Session& s) {
    std::string host = s.settings ? s.settings->AccountsHost() : std::string();
    std::string catalog = s.settings ? s.settings->AccountsCatalog() : std::string();
    return Properties(host, catalog, LoginOf(s, &Settings::AccountsLogin), kOpenTimeout,
                      "accounts");
}

sql::ConnectionProperties YearProperties(const Session& s, const std::string& catalog) {
    return Properties(s.DbServerName, catalog, LoginOf(s, &Settings::MainLogin), kOpenTimeout,
                      "main");
}

const std::vector<YearDatabase>& YearDatabases() {
    // The third year text reads 2008-2010: that is how the shop knows it.
    static const std::vector<YearDatabase> years = {
        {"2007-2008", "2007Brivalto2008"},
        {"2008-2009", "2008Accounts2009"},
        {"2008-2010", "2009Accounts2010"},
    };
    return years;
}

void OpenMainConnection(Session& s, PointerHook* pointer) {
    OpenWithMessage(s, pointer, s.MainConnection, MainProperties(s), s.MainConnectionString);
}

void OpenTillConnection(Session& s, PointerHook* pointer) {
    OpenCounter(SlotOf(s), pointer, TillProperties(s), false);
}

void OpenStockConnection(Session& s, PointerHook* pointer) {
    OpenCounter(SlotOf(s), pointer, StockProperties(s), true);
}

std::string OpenTillConnectionWithReason(Session& s, PointerHook* pointer) {
    return OpenCounter(SlotOf(s), pointer, TillProperties(s), false);
}

std::string OpenStockConnectionWithReason(Session& s, PointerHook* pointer) {
    return OpenCounter(SlotOf(s), pointer, StockProperties(s), true);
}

std::string OpenTillConnectionWithReason(CounterAccess& c, PointerHook* pointer) {
    return OpenCounter(SlotOf(c), pointer, TillProperties(c), false);
}

std::string OpenStockConnectionWithReason(CounterAccess& c, PointerHook* pointer) {
    return OpenCounter(SlotOf(c), pointer, StockProperties(c), true);
}

void OpenAccountsConnection(Session& s, PointerHook* pointer) {
    OpenWithMessage(s, pointer, s.AccountsConnection, AccountsProperties(s),
                    s.AccountsConnectionString, [&s] {
                        if (s.StatusPanelText && s.settings)
                            s.StatusPanelText(4, s.settings->AccountsServerName());
                    });
}

AccountsForOneRun::AccountsForOneRun(Session& session, PointerHook* pointer) : session_(session) {
    OpenAccountsConnection(session_, pointer);
}

AccountsForOneRun::~AccountsForOneRun() {
    try {
        if (session_.AccountsConnection && session_.AccountsConnection->IsOpen())
            session_.AccountsConnection->Close();
    } catch (...) {
        // a close that fails leaves nothing of the run's to undo
    }
}

sql::Connection* AccountsForOneRun::Connection() const {
    const auto& c = session_.AccountsConnection;
    return c && c->IsOpen() ? c.get() : nullptr;
}

bool RunWithAccounts(
    Session& s, const std::function<void(sql::Connection& main, sql::Connection& accounts)>& work,
    PointerHook* pointer) {
    sql::Connection& main = MainConnectionOf(s);
    AccountsForOneRun accounts(s, pointer);
    if (!accounts.Connection()) return false;
    work(main, *accounts.Connection());
    return true;
}

void ConnectToMaster(Session& s, PointerHook* pointer) {
    // A connection that is already closed refuses to close again; that is no
    // reason to stop.
    try {
        if (s.MainConnection) s.MainConnection->Close();
    } catch (const std::exception&) {
    }
    OpenWithMessage(s, pointer, s.MainConnection, MasterProperties(s), s.MainConnectionString);
}

}  // namespace core
