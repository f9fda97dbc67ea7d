#pragma once

#include <QDate>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace core {
class Settings;
}

namespace core::startup {

// A demo shop that cannot be made; the text says why.
class DemoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct DemoOptions {
    // The administrator's password (never empty).
    std::string adminPassword;
    // The schema folder (base/, post_setup/, till/, year/); the program's own when empty.
    std::string schemaDir;
    // Replaces a shop database and till databases that exist.
    bool force = false;
    // How many items the catalogue gets.
    int items = 300;
    // Whether alias and pack rows are added beside the items.
    bool aliasesAndPacks = true;
    // The day of the counters' bills; today when invalid.
    QDate today;
};

struct DemoResult {
    std::string shopFile;
    std::vector<std::string> tillFiles;
    std::vector<std::string> yearFiles;
    // The accounts program's database and its vouchers.
    std::string accountsFile;
    int vouchers = 0;
    int departments = 0, categories = 0, sections = 0, suppliers = 0, items = 0, users = 0,
        bills = 0;
    // Alias and pack rows kept beside the items (not counted in items).
    int aliases = 0, packs = 0;
    // Purchase orders (type 1) of a few suppliers.
    int orders = 0;
};

// The user name of the demo shop's administrator.
inline constexpr const char* kDemoAdminName = "Administrator";
// The environment variable that gives the administrator's password.
inline constexpr const char* kAdminPasswordVariable = "BACKOFFICE_ADMIN_PASSWORD";

// Builds the demo shop in the settings' data folder: the shop database made as
// a new shop's is (base schema, the program's set-up scripts, the views
// resting on them), then filled with departments, categories, sections,
// suppliers, items with barcodes and users; the counters 1 and 2 get till
// databases with the item list, their cashiers and a few bills of the day;
// the accounts program's database gets its user table and a few vouchers of
// the suppliers' bills; the other year databases the user editor copies the
// users into are made empty;
// the backup and restore folders are made. Each database is built in a new
// file and moved into place when complete. An existing shop database is kept
// (DemoError) unless options.force is set.
DemoResult CreateDemoShop(const Settings& settings, const DemoOptions& options);

// The shop database's file for the settings.
std::string ShopDatabaseFile(const Settings& settings);

// The administrator's password from the environment variable, if set and not
// empty.
std::optional<std::string> AdminPasswordFromEnvironment();
// Asks for the administrator's password at the terminal without showing it,
// twice; empty or different answers are asked again, at most three times.
// Throws DemoError when standard input is no terminal or no password was
// agreed.
std::string AskAdminPassword(std::ostream& out);

}  // namespace core::startup
