#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/sql/Connection.h"

namespace core {

struct CounterAccess;
struct Session;
class Settings;

// The mouse pointer while a connection opens: Busy() shows the hourglass,
// Normal() puts the default pointer back. The openers call Normal() once for
// each Busy(), whatever happens.
class PointerHook {
  public:
    virtual ~PointerHook() = default;
    virtual void Busy() = 0;
    virtual void Normal() = 0;
};

// The desktop's pointer (the window layer's busy cursor); does nothing when no
// window system runs.
PointerHook& DesktopPointer();

// The openers of the database roles. Each replaces the role's shared
// connection in the session with a new one and opens it, showing the
// hourglass (through `pointer`, the desktop's when null) while it opens.
// Failures never throw:
//   OpenMainConnection      message box; MainConnection stays unopened.
//   OpenTillConnection      no message; CounterConnected = 0.
//   OpenStockConnection     message box; CounterConnected = 0.
//   OpenAccountsConnection  message box; AccountsConnection stays unopened.
//   ConnectToMaster         message box; MainConnection stays unopened.
// Message boxes go to session.prompt (OK only, the program's title).
//
// Main and master connect to the session's DbServerName; main opens its
// DbName, master the catalog "Master". The till and stock openers read
// session.CounterHost and the number that session.CurrentCounter begins with
// (0 when none): "Till3", "Stock3". Accounts connect to the accounts host and
// catalog of the settings and, once open, show the accounts server's name
// through session.StatusPanelText (panel 4).
void OpenMainConnection(Session& session, PointerHook* pointer = nullptr);
void OpenTillConnection(Session& session, PointerHook* pointer = nullptr);
void OpenStockConnection(Session& session, PointerHook* pointer = nullptr);
void OpenAccountsConnection(Session& session, PointerHook* pointer = nullptr);
void ConnectToMaster(Session& session, PointerHook* pointer = nullptr);

// The accounts database for one run: opened by OpenAccountsConnection when
// made, closed again when it goes, however the run ends. Connection() is
// null when it could not be opened (the opener has said why).
class AccountsForOneRun {
  public:
    explicit AccountsForOneRun(Session& session, PointerHook* pointer = nullptr);
    ~AccountsForOneRun();
    AccountsForOneRun(const AccountsForOneRun&) = delete;
    AccountsForOneRun& operator=(const AccountsForOneRun&) = delete;
    sql::Connection* Connection() const;

  private:
    Session& session_;
};

// Runs `work` on the session's back-office connection and the accounts
// database opened for this run alone (AccountsForOneRun: closed again however
// the run ends). Returns false without running it when the accounts database
// does not open (its opener has told why); sql::DbError when there is no
// back-office connection.
bool RunWithAccounts(
    Session& session,
    const std::function<void(sql::Connection& main, sql::Connection& accounts)>& work,
    PointerHook* pointer = nullptr);
// The till and stock openers for callers that report each counter: the same
// open, returning the error's description when it fails ("" when it opened).
std::string OpenTillConnectionWithReason(Session& session, PointerHook* pointer = nullptr);
std::string OpenStockConnectionWithReason(Session& session, PointerHook* pointer = nullptr);
// The same for a walk over the counters: the counter and host of `counters`,
// the connection left in it (the session's own is not touched).
std::string OpenTillConnectionWithReason(CounterAccess& counters, PointerHook* pointer = nullptr);
std::string OpenStockConnectionWithReason(CounterAccess& counters, PointerHook* pointer = nullptr);

// The properties each opener sets (logins from the settings). Tools that open
// a connection with properties of their own start from these.
sql::ConnectionProperties MainProperties(const Session& session);
sql::ConnectionProperties MasterProperties(const Session& session);
sql::ConnectionProperties TillProperties(const Session& session);
sql::ConnectionProperties StockProperties(const Session& session);
sql::ConnectionProperties TillProperties(const CounterAccess& counters);
sql::ConnectionProperties StockProperties(const CounterAccess& counters);
sql::ConnectionProperties AccountsProperties(const Session& session);
// A year database (an earlier back-office or accounts database) on the
// back-office server: the catalog on DbServerName with the main login. On the
// embedded backend it is the catalog's file in the server's folder.
sql::ConnectionProperties YearProperties(const Session& session, const std::string& catalog);

// The year databases the user editor copies the users into: the year text the
// operator picks and the database's catalog.
struct YearDatabase {
    const char* year;
    const char* database;
};
const std::vector<YearDatabase>& YearDatabases();

// An unopened connection for a set of properties, through the data sources of
// the session's settings. Without settings, opening it fails and says so.
std::unique_ptr<sql::Connection> MakeConnection(const Session& session,
                                                const sql::ConnectionProperties& props);

}  // namespace core
