/*
 * Tests loading the back-office settings from an INI file: built-in defaults when the file is
 * absent, case-insensitive keys that override them, folders derived from the data folder, and
 * refusal of unusable files with a SettingsError naming the file and the faulty key or line but
 * never a password. Further tests cover where the file and the data folder come from (option,
 * environment variable, user config folder), taking --settings and --data out of the command line,
 * copying the profile into a Session, the data-source configuration, and the warning for passwords
 * readable by others. Every test runs in a fresh temporary folder with both environment overrides
 * cleared for its whole life.
 */
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/Session.h"
#include "core/sql/DataSources.h"
#include "core/sql/Recordset.h"
#include "fixtures/TempFolder.h"

namespace {

// Sets an environment variable for the life of the object, then puts the old
// value back.
class EnvVar {
  public:
    // The old value is copied into old_ before setenv, since the pointer getenv returned may not
    // stay valid once the variable changes. A null value unsets the variable for the object's
    // life.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back exactly the earlier state: the old string if the variable existed, otherwise
    // removal, so an absent variable stays absent rather than becoming empty.
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // The caller's pointer is kept, not a copy, so the name must outlive the object; the string
    // literals used here do.
    const char* name_;
    // Empty when the variable was unset, which differs from a variable set to an empty string.
    std::optional<std::string> old_;
};

class SettingsTest : public ::testing::Test {
  protected:
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    // A failed open is recorded as a test failure but the path is still returned, so the test goes
    // on and shows what Load then does.
    std::string Write(const char* name, const std::string& text) const {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
        return Path(name);
    }
    // The second field is the data-folder option; left empty, the folder comes from the
    // environment or the file instead.
    core::Settings Load(const std::string& file, const std::string& data = {}) const {
        return core::Settings::Load({file, data});
    }
    // Created under the test root and removed with the fixture; it is declared first, so it exists
    // before the environment overrides are cleared.
    QTemporaryDir dir_{QString::fromStdString((fixtures::TestRoot() / "qtmp-XXXXXX").string())};
    // No stray overrides from the machine running the tests.
    EnvVar noSettings_{"BACKOFFICE_SETTINGS", nullptr};
    EnvVar noData_{"BACKOFFICE_DATA", nullptr};
};

TEST_F(SettingsTest, MissingFileGivesTheInstallationDefaults) {
    // The file is absent, so every value is a built-in default; the backup, restore and label
    // folders are the given data folder plus a fixed subfolder name.
    core::Settings s = Load(Path("absent.ini"), "/srv/shop");
    EXPECT_FALSE(s.FileFound());
    EXPECT_EQ(s.FilePath(), Path("absent.ini"));
    EXPECT_EQ(s.ShopName(), "Brivalto");
    EXPECT_EQ(s.ShopAddress(), "");
    EXPECT_EQ(s.ShopPhone(), "");
    EXPECT_EQ(s.DbServerName(), "localhost");
    EXPECT_EQ(s.DbName(), "Brivalto");
    EXPECT_EQ(s.DataFolder(), "/srv/shop");
    EXPECT_EQ(s.BackupFolder(), "/srv/shop/backup");
    EXPECT_EQ(s.RestoreFolder(), "/srv/shop/restore");
    EXPECT_EQ(s.AccountsCatalog(), "2009Accounts2010");
    EXPECT_EQ(s.MessagePort(), 1007);
    EXPECT_EQ(s.CounterCodePage(), "Windows-1252");
    // Two cash drawers have default serial devices; a third drawer number gives an empty device.
    EXPECT_EQ(s.CashDrawerDevice(1), "/dev/ttyS0");
    EXPECT_EQ(s.CashDrawerDevice(2), "/dev/ttyS1");
    EXPECT_EQ(s.CashDrawerDevice(3), "");
    EXPECT_EQ(s.CompareNewDbName(), "Brivalto");
    EXPECT_EQ(s.Backend(), "sqlite");
    EXPECT_FALSE(s.ComputerName().empty());
    EXPECT_EQ(s.LabelFolder(), "/srv/shop/labels");
    // No label printer is assumed: a TSC run without a target is refused.
    EXPECT_EQ(s.TscPrinterTarget(), "");
}

TEST_F(SettingsTest, LoginsFollowTheConnectionTable) {
    // Defaults needs no file at all; it takes the data folder directly.
    core::Settings s = core::Settings::Defaults("/srv/shop");
    // The administrator login for the main, till, accounts and master
    // databases; the older stock databases have a login of their own.
    for (const auto& login : {s.MainLogin(), s.TillLogin(), s.AccountsLogin(), s.MasterLogin()}) {
        EXPECT_EQ(login.UserId, "sa");
        EXPECT_EQ(login.Password, s.MainLogin().Password);
    }
    EXPECT_FALSE(s.MainLogin().Password.empty());
    EXPECT_EQ(s.StockLogin().UserId, "Administrator");
    EXPECT_FALSE(s.StockLogin().Password.empty());
    EXPECT_NE(s.StockLogin().Password, s.MainLogin().Password);
}

TEST_F(SettingsTest, FileValuesOverrideDefaultsAndKeysIgnoreCase) {
    // The text mixes a key before any section (readable bare and under General), keys in any case,
    // a quoted value whose doubled backslashes become single, and an unknown section whose keys
    // stay reachable through Value.
    std::string file = Write("shop.ini",
                             "TopLevel=yes\n"
                             "[Profile]\n"
                             "shopname=Corner Shop\n"
                             "ShopAddress=12 Mall Road, Lahore\n"
                             "DbServerName=OFFICE\n"
                             "DBNAME=Shop2011\n"
                             "[Database]\n"
                             "DataFolder=/var/lib/shop\n"
                             "CounterHostPrefix=POS\n"
                             "[Logins]\n"
                             "TillPassword=tillsecret\n"
                             "[Folders]\n"
                             "Backup=\"d:\\\\Back up\"\n"
                             "[Messages]\n"
                             "Port=2007\n"
                             "[Extra]\n"
                             "MarketSupplierName=Market\n");
    core::Settings s = Load(file);
    EXPECT_TRUE(s.FileFound());
    EXPECT_EQ(s.ShopName(), "Corner Shop");
    EXPECT_EQ(s.ShopAddress(), "12 Mall Road, Lahore");
    EXPECT_EQ(s.DbServerName(), "OFFICE");
    EXPECT_EQ(s.DbName(), "Shop2011");
    EXPECT_EQ(s.DataFolder(), "/var/lib/shop");
    // No Restore key is given, so it follows the data folder from the file, while Backup's
    // explicit value wins over the derived default.
    EXPECT_EQ(s.RestoreFolder(), "/var/lib/shop/restore");
    EXPECT_EQ(s.BackupFolder(), "d:\\Back up");
    EXPECT_EQ(s.CounterHostPrefix(), "POS");
    // Setting only the till password leaves its user as sa and does not change the main password.
    EXPECT_EQ(s.TillLogin().Password, "tillsecret");
    EXPECT_EQ(s.TillLogin().UserId, "sa");
    EXPECT_NE(s.MainLogin().Password, "tillsecret");
    EXPECT_EQ(s.MessagePort(), 2007);
    EXPECT_EQ(s.Value("extra/marketsuppliername"), "Market");
    // The second argument is what Value returns for a key the file lacks.
    EXPECT_EQ(s.Value("Extra/Unknown", "fallback"), "fallback");
    EXPECT_EQ(s.Value("toplevel"), "yes");
    EXPECT_EQ(s.Value("General/TopLevel"), "yes");
}

TEST_F(SettingsTest, AnEmptyFolderValueMeansTheDefaultFolderEverywhere) {
    // An empty Backup or label Folder counts as unset, so the derived default shows through the
    // accessor, through Value and in ShownValues alike, while the non-empty Restore stays as
    // written.
    core::Settings s = Load(
        Write("f.ini", "[Folders]\nBackup=\nRestore=/srv/restore\n[Labels]\nFolder=\n"), "/data");
    EXPECT_EQ(s.BackupFolder(), "/data/backup");
    EXPECT_EQ(s.Value("Folders/Backup"), "/data/backup");
    EXPECT_EQ(s.Value("Folders/Restore"), "/srv/restore");
    EXPECT_EQ(s.Value("Labels/Folder"), "/data/labels");
    const auto shown = s.ShownValues();
    const auto backup = std::find_if(shown.begin(), shown.end(),
                                     [](const auto& kv) { return kv.first == "Folders/Backup"; });
    // ASSERT stops the test before backup is dereferenced if the key is missing from the shown
    // list.
    ASSERT_NE(backup, shown.end());
    EXPECT_EQ(backup->second, "/data/backup");
}

TEST_F(SettingsTest, WhereTheFileAndTheDataFolderComeFrom) {
    // One file sets only DataFolder and the other only DbName, so the values show which file was
    // loaded.
    std::string fromEnv = Write("env.ini", "[Database]\nDataFolder=/from/file\n");
    std::string fromOption = Write("option.ini", "[Profile]\nDbName=Optioned\n");
    {
        EnvVar e("BACKOFFICE_SETTINGS", fromEnv.c_str());
        // The option beats the environment.
        EXPECT_EQ(Load(fromOption).DbName(), "Optioned");
        // With no option given, the path comes from BACKOFFICE_SETTINGS.
        EXPECT_EQ(core::Settings::ResolveFilePath(""), fromEnv);
        core::Settings s = Load("");
        EXPECT_EQ(s.FilePath(), fromEnv);
        // With neither an option nor BACKOFFICE_DATA, the data folder is the file's value.
        EXPECT_EQ(s.DataFolder(), "/from/file");
        {
            EnvVar d("BACKOFFICE_DATA", "/from/env");
            // Traced precedence: the file says /from/file, the environment /from/env and the
            // option /from/option; the environment beats the file, the option beats both, and
            // derived folders follow the winner.
            EXPECT_EQ(Load("").DataFolder(), "/from/env");
            EXPECT_EQ(Load("", "/from/option").DataFolder(), "/from/option");
            EXPECT_EQ(Load("", "/from/option").BackupFolder(), "/from/option/backup");
        }
    }
    // Neither: the user's config folder.
    std::string def = core::Settings::ResolveFilePath("");
    EXPECT_NE(def, fromEnv);
    EXPECT_EQ(QFileInfo(QString::fromStdString(def)).fileName(), "backoffice.ini");
    EXPECT_EQ(QFileInfo(QString::fromStdString(def)).dir().dirName(), "backoffice");
}

TEST_F(SettingsTest, UnusableFilesAreRefusedNamingFileAndFault) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: a folder instead of a file
        const char* fault;
    };
    // Each case is a file Load must refuse, with fault a piece of text its message must contain.
    // Values are refused when a port is not a number or above 65535, a listen address is a host
    // name or has an octet over 255, the backend is unknown, the cache is not a number or zero, or
    // DbName is empty or a path; an unquoted backslash or semicolon is reported by line number,
    // the latter also with the key.
    const Case cases[] = {
        {"garbage.ini", "[Profile\nfoo\n=bar\n", "not a valid INI file"},
        {"folder.ini", nullptr, "is a folder"},
        {"port.ini", "[Messages]\nPort=abc\n", "Messages/Port"},
        {"port0.ini", "[Messages]\nPort=70000\n", "Messages/Port"},
        {"listen.ini", "[Messages]\nListenAddress=shop-lan\n", "Messages/ListenAddress"},
        {"listen2.ini", "[Messages]\nListenAddress=10.0.0.300\n", "Messages/ListenAddress"},
        {"backend.ini", "[Database]\nBackend=oracle\n", "Database/Backend"},
        {"cache.ini", "[Database]\nCacheMiB=lots\n", "Database/CacheMiB"},
        {"cache0.ini", "[Database]\nCacheMiB=0\n", "Database/CacheMiB"},
        {"emptyname.ini", "[Profile]\nDbName=\n", "Profile/DbName"},
        {"pathname.ini", "[Profile]\nDbName=../other\n", "Profile/DbName"},
        {"backslash.ini", "[Folders]\nBackup=d:\\Back up\n", "line 2"},
        // a ';' would silently cut the password to "qopt"
        {"semicolon.ini", "[Logins]\nMainUser=sa\nMainPassword=qopt;elvusa\n",
         "line 3 (MainPassword)"},
    };
    for (const auto& c : cases) {
        std::string file;
        if (c.text) {
            file = Write(c.name, c.text);
        } else {
            // A directory named like the INI file stands where the file should be.
            QDir(dir_.path()).mkdir(c.name);
            file = Path(c.name);
        }
        try {
            Load(file);
            // ADD_FAILURE rather than FAIL, so the loop still checks the remaining cases.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const core::SettingsError& e) {
            std::string what = e.what();
            // Each message must name the file path as well as the fault.
            EXPECT_NE(what.find(file), std::string::npos) << what;
            EXPECT_NE(what.find(c.fault), std::string::npos) << what;
        }
    }
}

TEST_F(SettingsTest, SemicolonsAndBackslashesBetweenQuotesAreKept) {
    // Between double quotes a semicolon is part of the value rather than the start of a comment,
    // so both values keep their text after it.
    core::Settings s = Load(Write("q.ini",
                                  "[Logins]\nMainPassword=\"qopt;elvusa\"\n"
                                  "[Profile]\nShopAddress=\"12 Mall Road; Lahore\"\n"));
    EXPECT_EQ(s.MainLogin().Password, "qopt;elvusa");
    EXPECT_EQ(s.ShopAddress(), "12 Mall Road; Lahore");
}

TEST_F(SettingsTest, ErrorsNeverShowPasswords) {
    // Each text makes Load fail while a password is present: a bad port elsewhere, a semicolon in
    // the password, or an unquoted backslash in it. Both halves are searched so that neither a
    // whole nor a cut password may appear.
    for (const char* text :
         {"[Logins]\nMainPassword=topsecretword\n[Messages]\nPort=x\n",
          "[Logins]\nMainPassword=topsec;retword\n", "[Logins]\nMainPassword=topsec\\retword\n"}) {
        std::string file = Write("pw.ini", text);
        try {
            Load(file);
            ADD_FAILURE() << text;
        } catch (const core::SettingsError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.find("topsec"), std::string::npos) << what;
            EXPECT_EQ(what.find("retword"), std::string::npos) << what;
        }
    }
}

// A settings file holding a password that other users may read is warned
// of at start, naming the file and its mode but never the password.
TEST_F(SettingsTest, AFileWithPasswordsReadableByOthersIsWarnedOf) {
    // Each case gives the file text, the permissions to set and the octal mode the warning must
    // quote.
    const struct {
        const char* text;
        QFile::Permissions mode;
        const char* warned;  // nullptr: no warning
    } cases[] = {
        {"[Logins]\nMainPassword=topsecretword\n",
         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, "0644"},
        {"[Logins]\nTillPassword=topsecretword\n",
         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup, "0640"},
        {"[Logins]\nMainPassword=topsecretword\n", QFile::ReadOwner | QFile::WriteOwner, nullptr},
        {"[Logins]\nMainUser=sa\nMainPassword=\n",
         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther, nullptr},
        {"[Profile]\nShopName=Corner\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther,
         nullptr},
    };
    // A warning is expected only when the file holds a non-empty password and group or others may
    // read it: 0644 and 0640 warn, while 0600, an empty password, and a file without passwords do
    // not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string file = Write("exposed.ini", c.text);
        // Checked because a failed change would leave the default mode and test the wrong case.
        ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(file), c.mode));
        const std::string warning = Load(file).ExposureWarning();
        if (!c.warned) {
            EXPECT_EQ(warning, "");
            continue;
        }
        EXPECT_NE(warning.find(file), std::string::npos) << warning;
        EXPECT_NE(warning.find(std::string("mode ") + c.warned), std::string::npos) << warning;
        // The warning must also give chmod 600 as the remedy.
        EXPECT_NE(warning.find("chmod 600"), std::string::npos) << warning;
        EXPECT_EQ(warning.find("topsecret"), std::string::npos) << warning;
    }
    // Defaults read no file, so there is nothing to warn of.
    EXPECT_EQ(core::Settings::Defaults().ExposureWarning(), "");
}

TEST_F(SettingsTest, CommandLineOptionsAreTakenOut) {
    // Both spellings are accepted: option and value as two arguments, or joined by '='.
    std::vector<std::string> args = {"--settings", "/a.ini",   "sql",
                                     "--data=/d",  "select 1", "--force"};
    auto o = core::Settings::TakeCommandLineOptions(args);
    EXPECT_EQ(o.settingsFile, "/a.ini");
    EXPECT_EQ(o.dataFolder, "/d");
    // The options and their values are removed, and the remaining arguments keep their order,
    // including the unrelated --force.
    EXPECT_EQ(args, (std::vector<std::string>{"sql", "select 1", "--force"}));

    // An option at the end with no value, and --data= with an empty value, both throw.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"--settings"}, std::vector<std::string>{"x", "--data"},
          std::vector<std::string>{"--data="}}) {
        EXPECT_THROW(core::Settings::TakeCommandLineOptions(bad), core::SettingsError);
    }
}

TEST_F(SettingsTest, ProfileGoesIntoTheSession) {
    std::string file =
        Write("p.ini", "[Profile]\nShopName=Corner\nShopPhone=042-111\nDbServerName=SRV\n");
    core::Settings s = Load(file);
    core::Session session;
    // ApplyTo copies the profile fields and stores a pointer to s, so s must outlive the session's
    // use of it.
    s.ApplyTo(session);
    EXPECT_EQ(session.ShopName, "Corner");
    EXPECT_EQ(session.ShopPhone, "042-111");
    EXPECT_EQ(session.DbServerName, "SRV");
    // DbName is not in the file, so the default reaches the session.
    EXPECT_EQ(session.DbName, "Brivalto");
    EXPECT_EQ(session.settings, &s);
}

TEST_F(SettingsTest, ThisComputerAndCounterZeroAreTheLocalServer) {
    std::string file = Write("c.ini",
                             "[Profile]\nDbServerName=SRV\n[Database]\nCounterHostPrefix=POS\n["
                             "Computer]\nName=OFFICE1\n");
    // The aliases are the computer name from the Computer section and the counter prefix with 0
    // appended, so counter zero names the same machine as the local server SRV.
    auto config = Load(file, "/data").DataSourceConfig();
    EXPECT_EQ(config.dataFolder, "/data");
    EXPECT_EQ(config.localServer, "SRV");
    EXPECT_EQ(config.localAliases, (std::vector<std::string>{"OFFICE1", "POS0"}));
}

// Every embedded connection keeps the page cache the settings name, 64 MiB
// unless set, through its transactions.
TEST_F(SettingsTest, EmbeddedConnectionsKeepTheCacheOfTheSettings) {
    const std::string data = Path("data");
    for (const auto& [text, kib] :
         std::vector<std::pair<std::string, int>>{{"", 64 * 1024}, {"CacheMiB=16\n", 16 * 1024}}) {
        SCOPED_TRACE(text);
        const std::string file = Write("cache.ini", "[Database]\n" + text);
        const auto settings = Load(file, data);
        sql::ConnectionProperties p;
        p.DataSource = "localhost";
        p.InitialCatalog = "CacheShop";
        // The connection is made through DataSources from the settings' configuration, so it
        // should carry the configured cache.
        auto c = sql::DataSources(settings.DataSourceConfig()).MakeCreating(p);
        c->Open();
        // SQLite reports a cache size given in KiB as a negative number, so 64 MiB reads back as
        // -65536 and 16 MiB as -16384.
        EXPECT_EQ(c->Execute("PRAGMA cache_size").Field(0).Int(), -kib);
        c->BeginTrans();
        c->CommitTrans();
        // Read again after a commit, so a cache setting lost by the transaction would show here.
        EXPECT_EQ(c->Execute("PRAGMA cache_size").Field(0).Int(), -kib);
    }
}

}  // namespace
