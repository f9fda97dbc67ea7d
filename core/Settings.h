#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/sql/DataSources.h"

namespace core {

struct Session;

// A settings file that cannot be used; the text names the file and the fault.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A database login of one role.
struct DbLogin {
    std::string UserId;
    std::string Password;
};

// The installation's settings: the installation profile and every installation
// setting, read once at start from one INI file. A missing file gives the
// documented defaults; every key of the file overrides its default.
//
// Where the file is: the --settings option, else the environment variable
// BACKOFFICE_SETTINGS, else "backoffice/backoffice.ini" in the user's config
// folder. The data folder can be overridden by --data or BACKOFFICE_DATA.
// A folder written "~" or "~/..." is in the user's home folder.
//
// Keys (group/key, matched without regard to case) and their defaults:
//   Profile/ShopName            Brivalto
//   Profile/ShopAddress         (empty)
//   Profile/ShopPhone           (empty)
//   Profile/DbServerName        localhost
//   Profile/DbName              Brivalto
//   Database/Backend            sqlite            (odbc: a database server through ODBC)
//   Database/MainBackend, TillBackend, StockBackend, AccountsBackend,
//   MasterBackend               (empty)           one role's backend; empty: Backend
//                               (MasterBackend empty: MainBackend's)
//   Odbc/Driver                 FreeTDS           odbcinst.ini name or driver library path
//   Odbc/Port                   1433              (0: the driver's own)
//   Odbc/Attributes             (empty)           more driver attributes, "Key=Value;..."
//   Odbc/MainServer, TillServer, StockServer, AccountsServer, MasterServer
//                               (empty)           another server for the role than its
//                               data source (a named instance "HOST\\SHOP")
//   Odbc/Translate              no                yes: the SQLite ODBC driver with the
//                               dialect translated here (tests; never for SQL Server)
//   Odbc/RuntimeExtension       (empty)           with Translate: libbackoffice_sqlite's path
//   Database/DataFolder         <user data folder>/backoffice/data
//   Database/AccountsHost       localhost
//   Database/AccountsServerName localhost         (shown in the status bar)
//   Database/AccountsCatalog    2009Accounts2010
//   Database/CounterHostPrefix  Counter           (counter n is Counter<n>)
//   Logins/MainUser, MainPassword, TillUser, TillPassword, StockUser,
//   StockPassword, AccountsUser, AccountsPassword, MasterUser, MasterPassword
//                               the installation's database logins
//   Folders/Backup              <data folder>/backup
//   Folders/Restore             <data folder>/restore
//   Messages/Port               1007
//   Messages/ListenAddress      (empty)           the address the counters' messages
//                               are received on (empty: every address)
//   Messages/CodePage           Windows-1252      (text sent to the counters)
//   CashDrawer/Port1            /dev/ttyS0
//   CashDrawer/Port2            /dev/ttyS1
//   Labels/Folder               <data folder>/labels   (the floor window's label file)
//   Labels/TscTarget            (empty)           where the label printer named
//                               "TSC TTP-244 Plus" in TscSetting is reached
//   Labels/TscShareTarget       (empty)           the same for the name
//                               \\<DbServerName>\TSC TTP-244 Plus
//   Labels/FloorCommand         (empty)           program started with the floor
//                               window's label file as its one argument
//   Computer/Name               $COMPUTERNAME, else the host name in capitals
//   Compare/NewDbName           Brivalto          (the schema tool's newer catalog)
//   Compare/OldDbName           BrivaltoOld       (the schema tool's comparison database
//                               on this computer's server: <data folder>/<DbServerName>/
//                               <name>.sqlite, made empty when missing)
//   Counters/List               (empty)           (the counters' digits, "12": the ones the
//                               item window's "T" checks when no counter is typed)
//   GoodsReceived/MarketSupplierName
//                               (empty)           the market supplier whose orders the
//                               goods-received list of orders to receive leaves out
// A printer target is "device:<path>", "tcp:<host>:<port>", "cups:<queue>" or
// "file:<path>" (a file or a named pipe); a TSC label run without one is refused.
//
// Values containing a comma or a semicolon must be written between double
// quotes, and a backslash as "\\"; an unquoted semicolon and a single
// backslash are refused rather than silently cutting or dropping part of the
// value. Passwords are never logged or shown.
class Settings {
  public:
    // The options a command line may give.
    struct Overrides {
        std::string settingsFile;  // --settings
        std::string dataFolder;    // --data
    };

    // Takes "--settings <file>", "--settings=<file>", "--data <folder>" and
    // "--data=<folder>" out of args, leaving the other arguments in order.
    // Throws SettingsError when an option lacks its value.
    static Overrides TakeCommandLineOptions(std::vector<std::string>& args);

    // The settings file for a --settings value ("" when none was given).
    static std::string ResolveFilePath(const std::string& commandLineFile);

    // Reads the settings. A missing file gives the defaults. An unreadable or
    // malformed file, or a value that cannot be used, throws SettingsError.
    static Settings Load(const Overrides& overrides = {});
    // Load for the programs: a settings file named by --settings or
    // BACKOFFICE_SETTINGS must exist (SettingsError naming it); only the file
    // of the default place may be missing.
    static Settings LoadNamed(const Overrides& overrides);
    // The defaults alone, with an optional data folder (tests).
    static Settings Defaults(const std::string& dataFolder = {});

    // The file read (or that would have been read) and whether it existed.
    const std::string& FilePath() const { return file_; }
    bool FileFound() const { return found_; }

    // Installation profile.
    std::string ShopName() const { return Get("Profile/ShopName"); }
    std::string ShopAddress() const { return Get("Profile/ShopAddress"); }
    std::string ShopPhone() const { return Get("Profile/ShopPhone"); }
    std::string DbServerName() const { return Get("Profile/DbServerName"); }
    std::string DbName() const { return Get("Profile/DbName"); }
    // Copies the profile into the session and points the session at these
    // settings (which must outlive it).
    void ApplyTo(Session& session);

    // Databases.
    std::string DataFolder() const;
    std::string Backend() const { return Get("Database/Backend"); }
    std::string AccountsHost() const { return Get("Database/AccountsHost"); }
    std::string AccountsServerName() const { return Get("Database/AccountsServerName"); }
    std::string AccountsCatalog() const { return Get("Database/AccountsCatalog"); }
    std::string CounterHostPrefix() const { return Get("Database/CounterHostPrefix"); }
    DbLogin MainLogin() const { return Login("Main"); }
    DbLogin TillLogin() const { return Login("Till"); }
    DbLogin StockLogin() const { return Login("Stock"); }
    DbLogin AccountsLogin() const { return Login("Accounts"); }
    DbLogin MasterLogin() const { return Login("Master"); }
    // How data sources reach their databases.
    sql::DataSourceConfig DataSourceConfig() const;

    // Folders.
    std::string BackupFolder() const { return Folder("Folders/Backup", "backup"); }
    std::string RestoreFolder() const { return Folder("Folders/Restore", "restore"); }
    std::string LabelFolder() const { return Folder("Labels/Folder", "labels"); }

    // Counter messages and cash drawer.
    int MessagePort() const;
    // The page cache each embedded database connection keeps for its life
    // (Database/CacheMiB; 64 unless set).
    static constexpr int kDefaultCacheMiB = 64, kMinCacheMiB = 2, kMaxCacheMiB = 4096;
    int CacheMiB() const;
    std::string CounterCodePage() const { return Get("Messages/CodePage"); }
    // port 1 or 2; "" for any other port.
    std::string CashDrawerDevice(int port) const;

    // Label printers.
    std::string TscPrinterTarget() const { return Get("Labels/TscTarget"); }
    std::string TscShareTarget() const { return Get("Labels/TscShareTarget"); }
    std::string FloorLabelCommand() const { return Get("Labels/FloorCommand"); }

    // This computer.
    std::string ComputerName() const { return Get("Computer/Name"); }

    // Schema comparison.
    std::string CompareNewDbName() const { return Get("Compare/NewDbName"); }
    std::string CompareOldDbName() const { return Get("Compare/OldDbName"); }

    // Any setting by "Group/Key" (case ignored): the file's value, else the
    // default of a known key, else defaultValue. Subsystems keep settings of
    // their own this way.
    std::string Value(const std::string& key, const std::string& defaultValue = {}) const;
    // Every known setting and every key of the file with its value, for
    // showing: passwords appear as "(set)" or "(empty)", never as themselves.
    std::vector<std::pair<std::string, std::string>> ShownValues() const;
    // Changes a value in memory (tests, command-line tools); not saved.
    void Set(const std::string& key, const std::string& value);
    // When the file read holds a password and other users of this computer
    // may read it, what to warn the operator at start (naming the file and
    // its mode, never the password); empty otherwise.
    std::string ExposureWarning() const;

  private:
    Settings() = default;
    std::string Get(const std::string& key) const { return Value(key); }
    std::string Folder(const std::string& key, const char* underData) const;
    DbLogin Login(const std::string& role) const;
    void Validate() const;

    std::string file_;
    bool found_ = false;
    std::string dataOverride_;
    std::map<std::string, std::string> values_;  // lower-case key -> value
};

}  // namespace core
