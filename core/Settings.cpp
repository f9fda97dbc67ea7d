/*
 * Loads the installation's settings from an INI file through QSettings into a map keyed by
 * lower-cased "group/key" texts, after refusing values QSettings would misread, and validates them
 * before any caller gets them. Value looks a key up in that map, then in the built-in defaults
 * table, then falls back to the caller's default; folder keys go through their own getters, so an
 * empty value means the default folder. Login, CacheMiB and DataSourceConfig read through Value,
 * so a key changed by Set is seen by them too. Command-line options and environment variables
 * choose the file and override the data folder before Load runs.
 */
#include "core/Settings.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>
#include <cstdio>

#include "core/Session.h"

namespace core {

namespace {

// The cast keeps bytes above 127 from reaching std::tolower as negative values.
std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An unset variable and one set to an empty text both read as "", and callers treat either as not
// given.
std::string Env(const char* name) {
    QByteArray v = qgetenv(name);
    return v.isEmpty() ? std::string() : QString::fromLocal8Bit(v).toStdString();
}

// The installation's documented values. The database passwords live here and
// nowhere else in the program.
struct Default {
    const char* key;
    const char* value;
};
// Keys are written in display case; FindDefault and ShownValues compare them lower-cased, so a
// file's "profile/shopname" matches "Profile/ShopName".
constexpr Default kDefaults[] = {
    {"Profile/ShopName", "Brivalto"},
    {"Profile/ShopAddress", ""},
    {"Profile/ShopPhone", ""},
    {"Profile/DbServerName", "localhost"},
    {"Profile/DbName", "Brivalto"},
    {"Database/Backend", "sqlite"},
    {"Database/MainBackend", ""},
    {"Database/TillBackend", ""},
    {"Database/StockBackend", ""},
    {"Database/AccountsBackend", ""},
    {"Database/MasterBackend", ""},
    {"Odbc/Driver", "FreeTDS"},
    {"Odbc/Port", "1433"},
    {"Odbc/Attributes", ""},
    {"Odbc/MainServer", ""},
    {"Odbc/TillServer", ""},
    {"Odbc/StockServer", ""},
    {"Odbc/AccountsServer", ""},
    {"Odbc/MasterServer", ""},
    {"Odbc/Translate", "no"},
    {"Odbc/RuntimeExtension", ""},
    {"Database/AccountsHost", "localhost"},
    {"Database/AccountsServerName", "localhost"},
    {"Database/AccountsCatalog", "2009Accounts2010"},
    {"Database/CounterHostPrefix", "Counter"},
    {"Database/CacheMiB", "64"},
    {"Logins/MainUser", "sa"},
    {"Logins/MainPassword", "qoptelvusa"},
    {"Logins/TillUser", "sa"},
    {"Logins/TillPassword", "qoptelvusa"},
    {"Logins/StockUser", "Administrator"},
    {"Logins/StockPassword", "pelosuvitrow"},
    {"Logins/AccountsUser", "sa"},
    {"Logins/AccountsPassword", "qoptelvusa"},
    {"Logins/MasterUser", "sa"},
    {"Logins/MasterPassword", "qoptelvusa"},
    {"Messages/Port", "1007"},
    {"Messages/ListenAddress", ""},
    {"Messages/CodePage", "Windows-1252"},
    {"CashDrawer/Port1", "/dev/ttyS0"},
    {"CashDrawer/Port2", "/dev/ttyS1"},
    {"Compare/NewDbName", "Brivalto"},
    {"Compare/OldDbName", "BrivaltoOld"},
    {"Counters/List", ""},
};

// An IPv4 or IPv6 address written as numbers.
bool IsHostAddress(const std::string& text) {
    unsigned char buffer[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
           ::inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

// Lowers each table key on every call, so the argument must already be lower-case (as NormalKey
// gives it) or nothing matches.
const char* FindDefault(const std::string& lowerKey) {
    for (const auto& d : kDefaults)
        if (Lower(d.key) == lowerKey) return d.value;
    return nullptr;
}

// The database roles whose backend the settings choose one by one.
constexpr const char* kRoles[] = {"Main", "Till", "Stock", "Accounts", "Master"};

// Returns whether the text was understood and only then sets value: a blank text counts as no,
// giving false and success, while "maybe" returns false and leaves value as it was.
bool ReadYesNo(const std::string& text, bool& value) {
    const std::string v = Lower(QString::fromStdString(text).trimmed().toStdString());
    if (v == "yes" || v == "true" || v == "1" || v == "on") {
        value = true;
        return true;
    }
    if (v == "no" || v == "false" || v == "0" || v == "off" || v.empty()) {
        value = false;
        return true;
    }
    return false;
}

// Falls back to ~/.local/share when Qt knows no writable data location, giving
// <home>/.local/share/backoffice/data.
std::string DefaultDataFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
    return (base + "/backoffice/data").toStdString();
}

// COMPUTERNAME, when set, is taken exactly as written; only the host name from Qt is upper-cased.
std::string DefaultComputerName() {
    std::string env = Env("COMPUTERNAME");
    if (!env.empty()) return env;
    // Windows reports the computer's name in capitals; tables keyed by it
    // (NicTable, TscSetting) hold it so.
    return QSysInfo::machineHostName().toUpper().toStdString();
}

// QSettings reads some characters of an INI value in ways nobody means, and a
// mangled password or folder is worse than a refused file:
//  - a single backslash is an escape and vanishes ("d:\Back up" reads
//    "d:ack up");
//  - a ';' outside double quotes starts a comment and cuts the value there
//    ("ab;cd" reads "ab").
// Both are refused, naming the line and key but never the value.
void CheckValueCharacters(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;  // QSettings reports it
    int lineNo = 0;
    while (!f.atEnd()) {
        ++lineNo;
        // Lines are trimmed first, so an indented comment or group line is skipped too; a line
        // without '=' is left for QSettings to judge.
        QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#') ||
            line.startsWith(u'['))
            continue;
        int eq = line.indexOf(u'=');
        if (eq < 0) continue;
        auto refuse = [&](const char* what) {
            throw SettingsError("Settings file " + path.toStdString() + ", line " +
                                std::to_string(lineNo) + " (" +
                                line.left(eq).trimmed().toStdString() + "): " + what);
        };
        QString value = line.mid(eq + 1);
        // Tracks double quotes so that "ab;cd" in quotes is allowed; a quote escaped as \" is
        // consumed by the backslash branch and does not toggle this state.
        bool quoted = false;
        for (int i = 0; i < value.size(); ++i) {
            if (value[i] == u'"') {
                quoted = !quoted;
            } else if (value[i] == u';' && !quoted) {
                refuse("a ';' in a value cuts it short; write the value between double quotes.");
            } else if (value[i] == u'\\') {
                if (i + 1 < value.size() && (value[i + 1] == u'\\' || value[i + 1] == u'"')) {
                    ++i;
                    continue;
                }
                refuse("a single backslash in a value; write it as \\\\ or use /.");
            }
        }
    }
}

}  // namespace

// Removes --settings and --data with their values from args, in the "--data DIR" or "--data=DIR"
// form, and leaves every other argument in its order for the caller. A repeated option overwrites
// the earlier value. "--data=", "--data" followed by an empty argument, and "--data" as the last
// argument are all refused as needing a value.
Settings::Overrides Settings::TakeCommandLineOptions(std::vector<std::string>& args) {
    Overrides o;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string* target = nullptr;
        std::string name;
        for (auto [opt, dest] :
             {std::pair{"--settings", &o.settingsFile}, {"--data", &o.dataFolder}}) {
            std::string s(opt);
            if (a == s) {
                if (i + 1 >= args.size())
                    throw SettingsError("The option " + s + " needs a value.");
                *dest = args[++i];
                target = dest;
            } else if (a.rfind(s + "=", 0) == 0) {
                *dest = a.substr(s.size() + 1);
                target = dest;
            }
            if (target) {
                name = s;
                break;
            }
        }
        if (target) {
            if (target->empty()) throw SettingsError("The option " + name + " needs a value.");
            continue;
        }
        rest.push_back(a);
    }
    args = std::move(rest);
    return o;
}

std::string Settings::ResolveFilePath(const std::string& commandLineFile) {
    if (!commandLineFile.empty()) return commandLineFile;
    std::string env = Env("BACKOFFICE_SETTINGS");
    if (!env.empty()) return env;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    return (base + "/backoffice/backoffice.ini").toStdString();
}

// A file the user named, by option or environment, must exist; the default path may be missing,
// and Load then works from the built-in defaults alone.
Settings Settings::LoadNamed(const Overrides& overrides) {
    const bool named = !overrides.settingsFile.empty() || !Env("BACKOFFICE_SETTINGS").empty();
    Settings settings = Load(overrides);
    if (named && !settings.FileFound())
        throw SettingsError("Settings file " + settings.FilePath() + " does not exist.");
    return settings;
}

// No file is read and Validate is not run; a non-empty dataFolder becomes the data-folder override
// that DataFolder returns first.
Settings Settings::Defaults(const std::string& dataFolder) {
    Settings s;
    s.dataOverride_ = dataFolder;
    return s;
}

Settings Settings::Load(const Overrides& overrides) {
    Settings s;
    s.file_ = ResolveFilePath(overrides.settingsFile);
    // --data wins over BACKOFFICE_DATA, and either one wins over the file's Database/DataFolder.
    s.dataOverride_ = !overrides.dataFolder.empty() ? overrides.dataFolder : Env("BACKOFFICE_DATA");

    QString path = QString::fromStdString(s.file_);
    QFileInfo fi(path);
    // A missing file is no error here: found_ stays false, the map stays empty, and Validate still
    // checks the defaults.
    if (fi.exists()) {
        s.found_ = true;
        if (fi.isDir())
            throw SettingsError("Settings file " + s.file_ + " cannot be read: it is a folder.");
        if (!fi.isReadable())
            throw SettingsError("Settings file " + s.file_ + " cannot be read: permission denied.");
        // Runs before QSettings parses the file, so a value QSettings would silently shorten or
        // unescape is refused instead.
        CheckValueCharacters(path);
        QSettings ini(path, QSettings::IniFormat);
        const QStringList keys = ini.allKeys();
        switch (ini.status()) {
            case QSettings::NoError:
                break;
            case QSettings::AccessError:
                throw SettingsError("Settings file " + s.file_ + " cannot be read.");
            case QSettings::FormatError:
                throw SettingsError("Settings file " + s.file_ +
                                    " is not a valid INI file (expected [Group] lines and "
                                    "key=value lines).");
        }
        for (const QString& k : keys) {
            QVariant v = ini.value(k);
            // The join puts a space after each comma, so a,b comes back as "a, b", not as written.
            QString text;
            // An unquoted value with commas reads as a list.
            if (v.typeId() == QMetaType::QStringList)
                text = v.toStringList().join(QStringLiteral(", "));
            else
                text = v.toString();
            // Stored lower-cased and group-qualified as NormalKey makes them, so Name=x before any
            // group is stored as general/name and found by Value("Name"); keys differing only in
            // case leave the last one read.
            std::string key = Lower(k.toStdString());
            if (key.find('/') == std::string::npos) key = "general/" + key;
            s.values_[key] = text.toStdString();
        }
    }
    // Validate throws on the first bad value, so every Settings that Load returns has a usable
    // message port, cache size and backend names.
    s.Validate();
    return s;
}

// Warns only when the file exists, holds a non-empty value for some key ending in "password", and
// its mode lets group or others read it: mode 0644 gives a warning naming "(mode 0644)", 0600
// gives none, and a failed stat gives none.
std::string Settings::ExposureWarning() const {
    if (!found_) return {};
    bool holdsPassword = false;
    for (const auto& [key, value] : values_)
        if (key.size() >= 8 && key.compare(key.size() - 8, 8, "password") == 0 && !value.empty())
            holdsPassword = true;
    if (!holdsPassword) return {};
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) return {};
    if ((st.st_mode & (S_IRGRP | S_IROTH)) == 0) return {};
    // Four octal digits and the terminator fit, as st_mode & 07777 is at most 07777.
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return "Settings file " + file_ +
           " holds database passwords and other users of this "
           "computer can read it (mode " +
           mode + "). Make it the owner's alone: chmod 600 " + file_;
}

// Checks the values through Value, so a default stands in for a missing key, and the first failure
// throws naming the key.
void Settings::Validate() const {
    auto fail = [&](const std::string& key, const std::string& what) {
        throw SettingsError("Settings file " + (file_.empty() ? std::string("(defaults)") : file_) +
                            ": " + key + " " + what);
    };
    std::string port = Value("Messages/Port");
    bool ok = false;
    // toInt on the trimmed text rejects "1007x" and "" alike; this port starts at 1, while
    // Odbc/Port below also accepts 0.
    int p = QString::fromStdString(port).trimmed().toInt(&ok);
    if (!ok || p < 1 || p > 65535)
        fail("Messages/Port", "must be a port number from 1 to 65535, not \"" + port + "\".");
    {
        const std::string address =
            QString::fromStdString(Value("Messages/ListenAddress")).trimmed().toStdString();
        if (!address.empty() && !IsHostAddress(address))
            fail("Messages/ListenAddress",
                 "must be an address of this computer (such as 192.168.1.10) or empty for every "
                 "address, not \"" +
                     address + "\".");
    }
    {
        const std::string cache = Value("Database/CacheMiB");
        bool cacheOk = false;
        const int n = QString::fromStdString(cache).trimmed().toInt(&cacheOk);
        if (!cacheOk || n < kMinCacheMiB || n > kMaxCacheMiB)
            fail("Database/CacheMiB",
                 "must be a number of MiB from " + std::to_string(kMinCacheMiB) + " to " +
                     std::to_string(kMaxCacheMiB) + ", not \"" + cache + "\".");
    }
    // Compared lower-cased, so "SQLite" and "ODBC" pass; a per-role key may also be empty, which
    // adds no entry for that role in DataSourceConfig.
    std::string backend = Lower(Backend());
    if (backend != "sqlite" && backend != "odbc")
        fail("Database/Backend", "must be sqlite or odbc, not \"" + Backend() + "\".");
    for (const char* role : kRoles) {
        const std::string key = std::string("Database/") + role + "Backend";
        const std::string v = Lower(Value(key));
        if (!v.empty() && v != "sqlite" && v != "odbc")
            fail(key, "must be sqlite, odbc or empty, not \"" + Value(key) + "\".");
    }
    {
        std::string odbcPort = Value("Odbc/Port");
        bool portOk = false;
        int n = QString::fromStdString(odbcPort).trimmed().toInt(&portOk);
        if (!portOk || n < 0 || n > 65535)
            fail("Odbc/Port", "must be a port number from 0 to 65535, not \"" + odbcPort + "\".");
        bool yes = false;
        if (!ReadYesNo(Value("Odbc/Translate"), yes))
            fail("Odbc/Translate", "must be yes or no, not \"" + Value("Odbc/Translate") + "\".");
    }
    // Blank names are refused; the counter-host prefix is left out of this check, so it may be
    // empty, but the next loop still refuses a slash in it.
    for (const char* key : {"Profile/DbServerName", "Profile/DbName", "Database/AccountsHost",
                            "Database/AccountsCatalog"}) {
        std::string v = Value(key);
        if (QString::fromStdString(v).trimmed().isEmpty()) fail(key, "must not be empty.");
    }
    for (const char* key : {"Profile/DbServerName", "Profile/DbName", "Database/AccountsHost",
                            "Database/AccountsCatalog", "Database/CounterHostPrefix"}) {
        std::string v = Value(key);
        if (v.find('/') != std::string::npos || v.find('\\') != std::string::npos)
            fail(key, "is a name and must not contain a slash or backslash.");
    }
}

namespace {
// Keys outside any group are the INI file's [General] keys.
std::string NormalKey(const std::string& key) {
    // "ShopName" becomes "general/shopname" and "Profile/ShopName" becomes "profile/shopname".
    std::string k = Lower(key);
    return k.find('/') == std::string::npos ? "general/" + k : k;
}
}  // namespace

// Precedence: the folder getters, then the file's value even when empty, then for computer/name
// the host's own name, then the defaults table, then defaultValue. So "Odbc/Attributes=" in the
// file gives "", and a key found nowhere gives defaultValue.
std::string Settings::Value(const std::string& key, const std::string& defaultValue) const {
    std::string k = NormalKey(key);
    // The folders as the program uses them: an empty value in the file means
    // the default folder, for the readers by key as for the named getters.
    if (k == "database/datafolder") return DataFolder();
    if (k == "folders/backup") return BackupFolder();
    if (k == "folders/restore") return RestoreFolder();
    if (k == "labels/folder") return LabelFolder();
    auto it = values_.find(k);
    if (it != values_.end()) return it->second;
    if (k == "computer/name") return DefaultComputerName();
    if (const char* d = FindDefault(k)) return d;
    return defaultValue;
}

// Display order is the defaults table with Database/DataFolder before Database/Backend and the
// backup and restore folders before Messages/Port, then the label and computer keys, then the
// file's other keys. Duplicates are dropped case-insensitively, so the file's lower-cased copy of
// a known key is listed once, under its display case.
std::vector<std::pair<std::string, std::string>> Settings::ShownValues() const {
    // Known keys grouped as the file groups them, then the file's own keys.
    std::vector<std::string> keys;
    auto add = [&](const std::string& key) {
        for (const auto& k : keys)
            if (Lower(k) == Lower(key)) return;
        keys.push_back(key);
    };
    for (const auto& d : kDefaults) {
        if (std::string(d.key) == "Database/Backend") add("Database/DataFolder");
        if (std::string(d.key) == "Messages/Port") {
            add("Folders/Backup");
            add("Folders/Restore");
        }
        add(d.key);
    }
    for (const char* k : {"Labels/Folder", "Labels/TscTarget", "Labels/TscShareTarget",
                          "Labels/FloorCommand", "Computer/Name"})
        add(k);
    for (const auto& [k, v] : values_) add(k);
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& key : keys) {
        std::string v = Value(key);
        std::string lower = Lower(key);
        // A key ending in "password" shows only whether it is set, never its value.
        if (lower.size() >= 8 && lower.compare(lower.size() - 8, 8, "password") == 0)
            v = v.empty() ? "(empty)" : "(set)";
        out.emplace_back(key, v);
    }
    return out;
}

// Setting the data folder drops the --data, BACKOFFICE_DATA or Defaults override, so the new value
// is the one DataFolder returns, and an empty one means the default folder. Set does not run
// Validate.
void Settings::Set(const std::string& key, const std::string& value) {
    std::string k = NormalKey(key);
    if (k == "database/datafolder") dataOverride_.clear();
    values_[k] = value;
}

namespace {
// "~" and "~/..." as the shell reads them: the user's home folder.
std::string ExpandHome(const std::string& folder) {
    // Only "~" alone or a leading "~/" is expanded: "~/data" becomes <home>/data, while "~other/x"
    // and "a/~" stay as written.
    if (folder == "~" || folder.rfind("~/", 0) == 0)
        return QDir::homePath().toStdString() + folder.substr(1);
    return folder;
}
}  // namespace

// Precedence: the override, then a non-empty file value, then the default under the user's data
// location; a given folder has ~ expanded.
std::string Settings::DataFolder() const {
    if (!dataOverride_.empty()) return ExpandHome(dataOverride_);
    auto it = values_.find("database/datafolder");
    if (it != values_.end() && !it->second.empty()) return ExpandHome(it->second);
    return DefaultDataFolder();
}

// The key is only lower-cased, not group-qualified, so it must name its group; a missing or empty
// value gives DataFolder() + "/" + underData, e.g. "<data folder>/sub" for "sub".
std::string Settings::Folder(const std::string& key, const char* underData) const {
    auto it = values_.find(Lower(key));
    if (it != values_.end() && !it->second.empty()) return ExpandHome(it->second);
    return DataFolder() + "/" + underData;
}

// The role is spliced into the key as given: "Main" reads Logins/MainUser and Logins/MainPassword,
// and since lookup ignores case, "main" reads the same keys.
DbLogin Settings::Login(const std::string& role) const {
    return DbLogin{Value("Logins/" + role + "User"), Value("Logins/" + role + "Password")};
}

// Checks the range again, as Set can bring in an unchecked value after loading; a non-numeric or
// out-of-range text gives kDefaultCacheMiB.
int Settings::CacheMiB() const {
    bool ok = false;
    const int n = QString::fromStdString(Value("Database/CacheMiB")).trimmed().toInt(&ok);
    return ok && n >= kMinCacheMiB && n <= kMaxCacheMiB ? n : kDefaultCacheMiB;
}

// toInt gives 0 for text that is not a number; Validate refused such text at load.
int Settings::MessagePort() const {
    return QString::fromStdString(Value("Messages/Port")).trimmed().toInt();
}

// Only ports 1 and 2 have keys; any other number returns "" without a lookup.
std::string Settings::CashDrawerDevice(int port) const {
    if (port != 1 && port != 2) return {};
    return Value("CashDrawer/Port" + std::to_string(port));
}

// Role names go into the maps lower-cased ("main", "till" and so on), and a role gets an entry
// only when its backend or server value is non-empty.
sql::DataSourceConfig Settings::DataSourceConfig() const {
    sql::DataSourceConfig c;
    c.dataFolder = DataFolder();
    c.backend = Lower(Backend());
    for (const char* role : kRoles) {
        const std::string backend = Lower(Value(std::string("Database/") + role + "Backend"));
        if (!backend.empty()) c.roleBackends[Lower(role)] = backend;
        const std::string server = Value(std::string("Odbc/") + role + "Server");
        if (!server.empty()) c.odbcServers[Lower(role)] = server;
    }
    c.odbc.driver = Value("Odbc/Driver");
    c.odbc.port = QString::fromStdString(Value("Odbc/Port")).trimmed().toInt();
    c.odbc.attributes = Value("Odbc/Attributes");
    // ReadYesNo leaves translate as it was on text it cannot read; Validate refused such text at
    // load.
    ReadYesNo(Value("Odbc/Translate"), c.odbc.translate);
    c.odbc.runtimeExtension = Value("Odbc/RuntimeExtension");
    c.localServer = DbServerName();
    // This computer, and counter 0, which is the back-office server's own
    // computer.
    c.localAliases = {ComputerName(), CounterHostPrefix() + "0"};
    // The default 64 MiB becomes 65536 KiB.
    c.sqliteCacheKiB = CacheMiB() * 1024;
    return c;
}

// Copies the profile into the session once, so a later Set does not reach those fields;
// session.settings points at this object, so it must stay in place for as long as the session
// reads through it.
void Settings::ApplyTo(Session& session) {
    session.ShopName = ShopName();
    session.ShopAddress = ShopAddress();
    session.ShopPhone = ShopPhone();
    session.DbServerName = DbServerName();
    session.DbName = DbName();
    session.settings = this;
}

}  // namespace core
