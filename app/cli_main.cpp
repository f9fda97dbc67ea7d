// backoffice-cli: creates shop and till databases, runs SQL text through the
// database layer, backs up and restores the shop database.

#include <sqlite3.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "app/startup/Backup.h"
#include "app/startup/DemoShop.h"
#include "core/Catalog.h"
#include "core/Connections.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/Connection.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "customer_accounts/DemoAccounts.h"
#include "goods_received/DemoNotes.h"
#include "rules/CounterSend.h"
#include "rules/CounterUpgrade.h"
#include "rules/Customers.h"

namespace {

const char* kUsage =
    "usage: backoffice-cli [--settings <ini>] [--data <folder>] <command> [arguments]\n"
    "\n"
    "commands:\n"
    "  create-db [--force] [--schema <dir>] [--base-only]\n"
    "      Creates the shop database <data>/<DbServerName>/<DbName>.sqlite: the\n"
    "      scripts in <dir>/base (in name order), the program's set-up scripts,\n"
    "      then the scripts in <dir>/post_setup; with --base-only the base\n"
    "      scripts alone. Also creates the server's master database and (not\n"
    "      with --base-only) the accounts database when it is missing. An\n"
    "      existing shop database is kept unless --force is given.\n"
    "  create-accounts [--force] [--schema <dir>]\n"
    "      Creates the accounts program's database <data>/<AccountsHost>/\n"
    "      <AccountsCatalog>.sqlite from the scripts in <dir>/year and\n"
    "      <dir>/accounts (its user table, vouchers and VoucherGrns); an\n"
    "      existing one is kept unless --force is given.\n"
    "  create-till <n> [--force] [--schema <dir>] [--send]\n"
    "      Creates counter n's till database <data>/<CounterHostPrefix><n>/Till<n>.sqlite\n"
    "      from the scripts in <dir>/till, naming the shop database in its Masters\n"
    "      table; --send also sends that till the shop's whole item list, customers\n"
    "      and users, as the item window's refresh does. n is 0 to 9: lists of\n"
    "      counters name each counter by one digit.\n"
    "  sql [--server <name>] [--catalog <name>] [<sql text>...]\n"
    "      Runs SQL Server text (the arguments, else standard input; lines of GO\n"
    "      separate batches) on the shop database, or on another database of the\n"
    "      data folder, and prints the rows as a table.\n"
    "  settings\n"
    "      Shows the settings file and every setting in effect (passwords only\n"
    "      as set or empty).\n"
    "  backup [--replace] <file>\n"
    "      Full backup of the shop database into <file>. A file that exists is\n"
    "      refused, so that no earlier backup is lost, unless --replace is given\n"
    "      (on a database server, where this tool cannot see the server's files,\n"
    "      --replace is needed for any file).\n"
    "  restore <file>\n"
    "      Replaces the shop database by the backup in <file>, which must be a\n"
    "      sound shop database, after a safety backup of the current database\n"
    "      into a new file of the restore folder (a database that cannot be read\n"
    "      is kept as a plain copy of its file).\n"
    "  demo [--force] [--if-missing] [--schema <dir>]\n"
    "      Creates the demo shop: the shop database as create-db makes it, filled\n"
    "      with departments, suppliers, items and users, the till databases\n"
    "      of counters 1 and 2 with a few bills and the item list sent to them,\n"
    "      and the accounts database with a few vouchers of suppliers' bills;\n"
    "      two of the demo orders are received as goods-received notes.\n"
    "      The password of the user\n"
    "      Administrator comes from $BACKOFFICE_ADMIN_PASSWORD, else it is asked\n"
    "      for at the terminal. --if-missing does nothing when the shop database\n"
    "      exists; --force replaces it.\n"
    "\n"
    "The settings file: --settings, else $BACKOFFICE_SETTINGS (either must\n"
    "exist), else ~/.config/backoffice/backoffice.ini. The data folder: --data,\n"
    "else $BACKOFFICE_DATA, else the settings.\n"
    "\n"
    "An argument starting with -- that is no option of the command is refused;\n"
    "SQL text that starts with a comment goes after -- or through standard input.\n";

// Wrong use of the command line: exit code 2 with the usage.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// An argument of the right form that the command cannot take (it says
// why): exit code 2, without the usage, which would bury the reason.
struct ArgumentRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A command that could not be done: exit code 1.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments of one command: its options and the rest in order.
struct CommandArgs {
    bool force = false;
    bool replace = false;
    bool baseOnly = false;
    std::string schema, server, catalog;
    std::vector<std::string> positional;
};

CommandArgs ParseCommandArgs(const std::vector<std::string>& args, bool allowForceSchema,
                             bool allowServerCatalog, bool allowReplace = false) {
    CommandArgs c;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) {
            if (i + 1 >= args.size())
                throw UsageError(std::string("The option ") + name + " needs a value.");
            return args[++i];
        };
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && allowForceSchema && a == "--force") {
            c.force = true;
        } else if (!optionsEnded && allowForceSchema && a == "--base-only") {
            c.baseOnly = true;
        } else if (!optionsEnded && allowForceSchema && a == "--schema") {
            c.schema = value("--schema");
        } else if (!optionsEnded && allowReplace && a == "--replace") {
            c.replace = true;
        } else if (!optionsEnded && allowServerCatalog && a == "--server") {
            c.server = value("--server");
        } else if (!optionsEnded && allowServerCatalog && a == "--catalog") {
            c.catalog = value("--catalog");
        } else if (!optionsEnded && a.size() > 2 && a.compare(0, 2, "--") == 0) {
            // A mistyped option must not become part of an SQL text (as a
            // comment) or a file name.
            throw UsageError("Unknown option \"" + a +
                             "\". SQL text that starts with a comment goes after \"--\" or through "
                             "standard input.");
        } else {
            c.positional.push_back(a);
        }
    }
    return c;
}

// Number of characters a text takes on the terminal.
size_t DisplayWidth(const std::string& s) {
    return static_cast<size_t>(QString::fromStdString(s).toUcs4().size());
}

std::string Pad(const std::string& s, size_t width, bool right) {
    size_t w = DisplayWidth(s);
    if (w >= width) return s;
    return right ? std::string(width - w, ' ') + s : s + std::string(width - w, ' ');
}

// True when a text has no control characters (which could move the cursor,
// clear the screen or retitle the window) and prints as it stands.
bool IsPlain(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7f) return false;
        if (b == 0xc2 && i + 1 < text.size() &&
            (static_cast<unsigned char>(text[i + 1]) & 0xe0) == 0x80)
            return false;
    }
    return true;
}

// A text as the terminal may show it: control characters written as escapes.
std::string Printable(std::string_view text) {
    if (IsPlain(text)) return std::string(text);
    std::string out;
    const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (const char32_t ch : q.toUcs4()) {
        if (ch == '\n')
            out += "\\n";
        else if (ch == '\r')
            out += "\\r";
        else if (ch == '\t')
            out += "\\t";
        else if (ch < 0x20 || ch == 0x7f || (ch >= 0x80 && ch < 0xa0)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(ch));
            out += buf;
        } else {
            out += QString::fromUcs4(&ch, 1).toStdString();
        }
    }
    return out;
}

// A value as printed: the value's own characters when they print as they
// stand, else its text made in `scratch` (no copy per cell of a long list).
std::string_view CellText(const sql::Value& v, std::string& scratch) {
    if (v.IsNull()) return "NULL";
    if (v.IsText()) {
        const std::string_view text = v.StringView();
        if (IsPlain(text)) return text;
        scratch = Printable(text);
        return scratch;
    }
    if (v.kind() == sql::Value::Kind::Integer) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, v.AsInteger()).ptr;
        scratch.assign(buf, end);
        return scratch;
    }
    scratch = v.Text();
    return scratch;
}

void RightTrimLine(std::string& s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
}

// Characters of a UTF-8 text (bytes that start a character).
size_t Utf8Width(std::string_view s) {
    size_t n = 0;
    for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
    return n;
}

// The rows as an aligned table: a header, a rule, one line per row (numbers
// to the right), and the row count. Rows are printed as the statement steps;
// the widths and which columns are numeric come from a first page of rows,
// and a later, wider value takes the room it needs. Nothing is written when
// the first page fails; `before` is written ahead of the table.
void PrintTable(sql::RowStream& rs, std::ostream& out, std::string_view before) {
    constexpr size_t kFirstPage = 1000;
    const int n = rs.FieldCount();
    std::vector<size_t> width(n);
    std::vector<bool> numeric(n, false);
    for (int c = 0; c < n; ++c) width[c] = Utf8Width(Printable(rs.FieldName(c)));
    // the first page, as cell texts; a null is marked by its own flag
    std::vector<std::string> page;
    std::vector<bool> nulls;
    std::string scratch;
    long long count = 0;
    bool more = true;
    while (static_cast<size_t>(count) < kFirstPage && (more = rs.Next())) {
        for (int c = 0; c < n; ++c) {
            const sql::Value& v = rs.Field(c);
            page.emplace_back(CellText(v, scratch));
            nulls.push_back(v.IsNull());
            width[c] = std::max(width[c], Utf8Width(page.back()));
            if (v.IsNumber()) numeric[c] = true;
        }
        ++count;
    }
    std::string buf(before);
    std::string line;
    auto flush = [&] {
        out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
        buf.clear();
    };
    auto put = [&](int c, std::string_view text, bool right) {
        if (c) line += "  ";
        const size_t w = Utf8Width(text);
        if (right && w < width[c]) line.append(width[c] - w, ' ');
        line += text;
        if (!right && w < width[c]) line.append(width[c] - w, ' ');
    };
    auto endLine = [&] {
        RightTrimLine(line);
        buf += line;
        buf += '\n';
        line.clear();
        if (buf.size() >= 64 * 1024) flush();
    };
    for (int c = 0; c < n; ++c) put(c, Printable(rs.FieldName(c)), numeric[c]);
    endLine();
    for (int c = 0; c < n; ++c) put(c, std::string(width[c], '-'), false);
    endLine();
    for (size_t r = 0; r * n < page.size(); ++r) {
        for (int c = 0; c < n; ++c) put(c, page[r * n + c], numeric[c] && !nulls[r * n + c]);
        endLine();
    }
    page = {};
    nulls = {};
    while (more && rs.Next()) {
        for (int c = 0; c < n; ++c) {
            const sql::Value& v = rs.Field(c);
            put(c, CellText(v, scratch), numeric[c] && !v.IsNull());
        }
        endLine();
        ++count;
    }
    buf += "(" + std::to_string(count) + (count == 1 ? " row)" : " rows)") + '\n';
    flush();
}

struct Cli {
    core::Settings settings;
    core::Session session;

    explicit Cli(core::Settings s) : settings(std::move(s)) { settings.ApplyTo(session); }

    sql::DataSources Sources() const { return sql::DataSources(settings.DataSourceConfig()); }

    std::unique_ptr<sql::Connection> OpenOrFail(const sql::ConnectionProperties& props) {
        auto c = core::MakeConnection(session, props);
        c->Open();
        return c;
    }

    static std::string SchemaRoot(const CommandArgs& a) {
        return a.schema.empty() ? std::string(BACKOFFICE_SCHEMA_DIR) : a.schema;
    }

    // Builds a database by `build` (see core::BuildDatabaseFile); an existing
    // database is replaced only with --force.
    void CreateDatabase(const sql::ConnectionProperties& props, bool force,
                        const std::function<void(sql::Connection&)>& build) {
        std::string file = Sources().DatabaseFile(props);
        if (std::filesystem::exists(file) && !force)
            throw CommandError("The database " + file +
                               " already exists; use --force to replace it.");
        // The folders this command makes go again when it fails.
        namespace fs = std::filesystem;
        std::vector<fs::path> made;
        for (fs::path p = fs::path(file).parent_path(); !p.empty() && !fs::exists(p);
             p = p.parent_path())
            made.push_back(p);
        auto removeMade = [&] {
            std::error_code ec;
            for (const auto& p : made) fs::remove(p, ec);  // only when empty
        };
        if (!sql::MakePrivateFolder(fs::path(file).parent_path().string())) {
            removeMade();
            throw CommandError("Cannot create the folder " + fs::path(file).parent_path().string() +
                               ".");
        }
        try {
            core::BuildDatabaseFile(file, props, build);
        } catch (const sql::DbError& e) {
            removeMade();
            throw CommandError(e.Description());
        } catch (...) {
            removeMade();
            throw;
        }
        sql::KeepPrivate(file);
        std::cout << "Created " << file << '\n';
    }

    int CreateDb(const std::vector<std::string>& args) {
        CommandArgs a = ParseCommandArgs(args, true, false);
        if (!a.positional.empty()) throw UsageError("create-db takes no arguments.");
        const std::string root = SchemaRoot(a);
        CreateDatabase(core::MainProperties(session), a.force, [&](sql::Connection& c) {
            core::BuildShopSchema(
                c, root,
                a.baseOnly ? core::SetUpScripts() : core::setup::RunAllSetupScriptsForNewDatabase);
        });
        // The server's master database, made when missing.
        auto master = OpenOrFail(core::MasterProperties(session));
        master->Close();
        // The accounts program's database, made when missing: it belongs to
        // that program, so an existing one is never replaced here.
        if (!a.baseOnly) {
            CreateAccountsDatabase(root, false, true);
            GivePictureFolder();
        }
        return 0;
    }

    // This computer's folder of the customers' identity-card pictures, made
    // and named in NicTable when the computer has no row there.
    void GivePictureFolder() {
        namespace fs = std::filesystem;
        const std::string folder = (fs::path(settings.DataFolder()) / "NicPictures").string() + "/";
        std::error_code ec;
        fs::create_directories(folder, ec);
        auto shop = OpenOrFail(core::MainProperties(session));
        if (rules::accounts::GivePictureFolder(*shop, settings.ComputerName(), folder))
            std::cout << "Gave " << settings.ComputerName() << " the picture folder " << folder
                      << '\n';
        shop->Close();
    }

    // The accounts database of the settings (embedded backend only: on a
    // database server the accounts program keeps it). With `onlyIfMissing` an
    // existing one is left as it is.
    void CreateAccountsDatabase(const std::string& root, bool force, bool onlyIfMissing) {
        const sql::ConnectionProperties props = core::AccountsProperties(session);
        if (Sources().BackendOf(props.Role) != "sqlite") {
            if (!onlyIfMissing)
                throw CommandError(
                    "The accounts database is on a database server; the accounts program keeps "
                    "it.");
            return;
        }
        if (onlyIfMissing && std::filesystem::exists(Sources().DatabaseFile(props))) return;
        CreateDatabase(props, force,
                       [&](sql::Connection& c) { core::BuildAccountsSchema(c, root); });
    }

    int CreateAccounts(const std::vector<std::string>& args) {
        CommandArgs a = ParseCommandArgs(args, true, false);
        if (!a.positional.empty() || a.baseOnly)
            throw UsageError("create-accounts takes no arguments.");
        CreateAccountsDatabase(SchemaRoot(a), a.force, false);
        return 0;
    }

    int CreateTill(std::vector<std::string> args) {
        bool send = false;
        std::erase_if(args, [&](const std::string& x) { return x == "--send" && (send = true); });
        CommandArgs a = ParseCommandArgs(args, true, false);
        if (a.positional.size() != 1) throw UsageError("create-till needs the counter's number.");
        const std::string& n = a.positional[0];
        if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos)
            throw UsageError("The counter's number must be a number, not \"" + n + "\".");
        // Every list of counters (Counters/List, the item window's counter
        // box) names a counter by one digit, so a till numbered above 9
        // could never be sent its item list or checked: refuse to make it.
        if (std::stoi(n) > 9)
            throw ArgumentRefused(
                "The counter's number must be 0 to 9: lists of counters name each "
                "counter by one digit, so counter " +
                std::to_string(std::stoi(n)) + " could never be reached.");
        const std::string number = std::to_string(std::stoi(n));
        session.CurrentCounter = number;
        session.CounterHost = settings.CounterHostPrefix() + number;
        const std::string tillDir = SchemaRoot(a) + "/till";
        CreateDatabase(core::TillProperties(session), a.force, [&](sql::Connection& c) {
            core::RunScriptFolder(c, tillDir);
            // The back office the counter program reports to.
            c.Execute(" insert into Masters values(?,?)",
                      {sql::Value(session.DbServerName), sql::Value(session.DbName)});
            // As the counter upgrade leaves a till: the transfer of the
            // day's bills reads the lines' salesman and free text. (A schema
            // of --schema without bill lines has nothing to upgrade.)
            if (core::HasObject(c, "BillDetail")) {
                sql::Transaction upgrade(c);
                rules::day_closing::UpgradeTill(c);
                upgrade.Commit();
            }
        });
        // A counter sells from the item list: the first refresh of the item
        // window sends it, or --send does now.
        if (!send) return 0;
        return SendItemList(number) ? 0 : 1;
    }

    // Sends the whole item list to the counters of the list and prints the
    // report; false when a counter was not updated.
    bool SendItemList(const std::string& counters) {
        session.MainConnection = OpenOrFail(core::MainProperties(session));
        core::CounterAccess access(session);
        rules::items::CounterReport r = rules::items::SendItemList(
            *session.MainConnection, access, counters, "3 All Items Refresh", QDate::currentDate());
        session.MainConnection.reset();
        for (const rules::items::CounterOutcome& o : r.counters) {
            if (o.state == rules::items::CounterOutcome::State::Updated)
                std::cout << "Sent the item list to counter " << o.counter << ": " << o.items
                          << " items, " << o.customers << " customers, " << o.users << " users, "
                          << o.departments << " departments\n";
        }
        if (!r.FullSuccess()) std::cout << r.Text() << '\n';
        return std::all_of(r.counters.begin(), r.counters.end(),
                           [](const rules::items::CounterOutcome& o) {
                               return o.state == rules::items::CounterOutcome::State::Updated;
                           });
    }

    // Receives two demo orders through the note save, with the accounts'
    // vouchers of their bills.
    void ReceiveDemoOrders() {
        auto shop = OpenOrFail(core::MainProperties(session));
        auto accounts = OpenOrFail(core::AccountsProperties(session));
        const goods_received::DemoNotes n =
            goods_received::ReceiveDemoOrders(*shop, *accounts, QDate::currentDate());
        accounts->Close();
        shop->Close();
        std::cout << "Received " << n.notes << " demo orders as goods-received notes, with "
                  << n.vouchers << " vouchers of their bills in the accounts\n";
    }

    // Customers with their voucher accounts, and vouchers between them.
    void FillDemoAccounts() {
        auto shop = OpenOrFail(core::MainProperties(session));
        const customer_accounts::DemoAccounts a =
            customer_accounts::FillDemoAccounts(*shop, QDate::currentDate());
        shop->Close();
        std::cout << "Added " << a.customers << " customers with their accounts and " << a.vouchers
                  << " vouchers (" << a.voided << " void)\n";
    }

    int Sql(const std::vector<std::string>& args) {
        CommandArgs a = ParseCommandArgs(args, false, true);
        std::string text;
        if (a.positional.empty() || (a.positional.size() == 1 && a.positional[0] == "-")) {
            text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        } else {
            for (size_t i = 0; i < a.positional.size(); ++i) {
                if (i) text += ' ';
                text += a.positional[i];
            }
        }
        auto props = core::MainProperties(session);
        if (!a.server.empty()) props.DataSource = a.server;
        if (!a.catalog.empty()) props.InitialCatalog = a.catalog;
        auto conn = OpenOrFail(props);
        auto batches = core::SplitBatches(text);
        if (batches.empty()) throw UsageError("No SQL text was given.");
        bool first = true;
        for (const auto& batch : batches) {
            auto rs = conn->Stream(batch);
            const char* before = first ? "" : "\n";
            first = false;
            if (rs->HasColumns()) {
                PrintTable(*rs, std::cout, before);
            } else {
                std::cout << before;
                if (rs->RecordsAffected() >= 0) {
                    long long n = rs->RecordsAffected();
                    std::cout << "(" << n << (n == 1 ? " row affected)" : " rows affected)")
                              << '\n';
                }
            }
        }
        return 0;
    }

    int ShowSettings(const std::vector<std::string>& args) {
        if (!args.empty()) throw UsageError("settings takes no arguments.");
        std::cout << "Settings file: " << settings.FilePath()
                  << (settings.FileFound() ? "" : " (not found: the defaults apply)") << '\n';
        auto values = settings.ShownValues();
        size_t width = 0;
        for (const auto& [k, v] : values) width = std::max(width, k.size());
        for (const auto& [k, v] : values) {
            std::string line = Pad(k, width, false) + "  " + v;
            RightTrimLine(line);
            std::cout << line << '\n';
        }
        return 0;
    }

    static std::string AbsoluteFile(const std::string& path) {
        return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    }

    static std::string Describe(const std::exception& e) {
        if (auto* db = dynamic_cast<const sql::DbError*>(&e)) return db->Description();
        return e.what();
    }

    int Backup(const std::vector<std::string>& args) {
        CommandArgs a = ParseCommandArgs(args, false, false, true);
        if (a.positional.size() != 1) throw UsageError("backup needs the backup file's name.");
        auto conn = OpenOrFail(core::MainProperties(session));
        // On a database server the file is a path of the server's computer,
        // as typed; the server checks its folder.
        const bool onServer = conn->BackupFilesOnServer();
        std::string file = onServer ? a.positional[0] : AbsoluteFile(a.positional[0]);
        QFileInfo fi(QString::fromStdString(file));
        if (!onServer && !fi.dir().exists())
            throw CommandError("The folder " + fi.path().toStdString() + " does not exist.");
        // A folder's name given for the file: the folder is named, and
        // nothing of the shop's database is at stake.
        if (!onServer && fi.isDir() && !fi.isSymLink())
            throw CommandError(file +
                               " is a folder, not a file: name the backup file in it (for "
                               "example " +
                               file + "/" + session.DbName + ".bak). No backup was made.");
        // An earlier backup is never lost by a mistyped name: replacing a
        // file is asked for by name.
        if (!a.replace && onServer)
            throw CommandError("The backup file " + file +
                               " is on the database server, where this tool cannot see whether "
                               "it exists. Give --replace to back up into it all the same "
                               "(a file of that name is replaced). No backup was made.");
        if (!a.replace && (fi.exists() || fi.isSymLink()))
            throw CommandError("The file " + file +
                               " exists already. Name a new file, or give --replace to replace "
                               "it. No backup was made.");
        namespace st = core::startup;
        try {
            // A damaged database must not replace a good backup.
            st::CheckShopDatabase(*conn, "The database \"" + session.DbName + "\"");
        } catch (const st::BackupError& e) {
            throw CommandError(std::string(e.what()) + " No backup was made.");
        }
        conn->Execute(st::BackupStatement(session.DbName, file));
        conn->Close();
        if (!onServer) st::KeepBackupPrivate(file);
        std::cout << "Backed up " << session.DbName << " to " << file << '\n';
        return 0;
    }

    int Restore(const std::vector<std::string>& args) {
        CommandArgs a = ParseCommandArgs(args, false, false);
        if (a.positional.size() != 1) throw UsageError("restore needs the backup file's name.");
        std::string file = AbsoluteFile(a.positional[0]);
        if (!QFileInfo(QString::fromStdString(file)).isFile())
            throw CommandError("The backup file " + file + " does not exist.");
        const std::string d = session.DbName;
        namespace st = core::startup;

        const std::string folder = settings.RestoreFolder();
        if (!sql::MakePrivateFolder(folder))
            throw CommandError("Cannot create the restore folder " + folder + ".");
        const std::string mainFile = Sources().DatabaseFile(core::MainProperties(session));
        st::RestorePreparation prepared;
        {
            // The current database, when it opens at all; a damaged one is
            // kept as a plain copy of its file.
            std::unique_ptr<sql::Connection> conn;
            if (QFileInfo::exists(QString::fromStdString(mainFile))) {
                conn = core::MakeConnection(session, core::MainProperties(session));
                try {
                    conn->Open();
                } catch (const std::exception&) {
                }
            }
            try {
                prepared = st::PrepareRestore(conn.get(), d, mainFile, file, folder,
                                              QDateTime::currentDateTime());
            } catch (const std::exception& e) {
                throw CommandError(Describe(e) + " Nothing was restored.");
            }
            if (conn && conn->IsOpen()) conn->Close();
        }
        if (prepared.plainCopy) {
            std::cerr << "backoffice-cli: " << prepared.damage
                      << " Its file was kept as it stood in " << prepared.safetyFile << ".\n";
        } else if (!prepared.safetyFile.empty()) {
            std::cout << "Safety backup of " << d << " in " << prepared.safetyFile << '\n';
        }

        auto master = OpenOrFail(core::MasterProperties(session));
        master->Execute("Use Master");
        const std::string restoreFolder =
            QFileInfo(QString::fromStdString(file)).path().toStdString();
        const std::string name = QFileInfo(QString::fromStdString(file)).fileName().toStdString();
        master->Execute(st::RestoreStatement(d, restoreFolder, name));
        master->Close();
        // The restored database must open.
        auto check = OpenOrFail(core::MainProperties(session));
        check->Execute("select count(*) from sysobjects");
        check->Close();
        sql::KeepPrivate(mainFile);
        std::cout << "Restored " << d << " from " << file << '\n';
        return 0;
    }

    int Demo(std::vector<std::string> args) {
        bool ifMissing = false;
        std::erase_if(
            args, [&](const std::string& a) { return a == "--if-missing" && (ifMissing = true); });
        CommandArgs a = ParseCommandArgs(args, true, false);
        if (!a.positional.empty() || a.baseOnly) throw UsageError("demo takes no arguments.");
        namespace st = core::startup;
        const std::string shopFile = st::ShopDatabaseFile(settings);
        if (std::filesystem::exists(shopFile)) {
            if (ifMissing) return 0;
            if (!a.force)
                throw CommandError("The shop database " + shopFile +
                                   " already exists; use --force to replace it.");
        }
        st::DemoOptions options;
        options.force = a.force;
        options.schemaDir = a.schema;
        try {
            auto fromEnv = st::AdminPasswordFromEnvironment();
            options.adminPassword = fromEnv ? *fromEnv : st::AskAdminPassword(std::cerr);
            st::DemoResult r = st::CreateDemoShop(settings, options);
            std::cout << "Created the demo shop " << r.shopFile << ": " << r.departments
                      << " departments, " << r.categories << " categories, " << r.sections
                      << " sections, " << r.suppliers << " suppliers, " << r.items << " items, "
                      << r.users << " users\n";
            for (const auto& f : r.tillFiles)
                std::cout << "Created the till database " << f << '\n';
            std::cout << "Created the accounts database " << r.accountsFile << " with "
                      << r.vouchers << " vouchers\n";
            // The tills as the item window's refresh leaves them.
            if (!SendItemList("12")) throw CommandError("The item list did not reach every till.");
            ReceiveDemoOrders();
            FillDemoAccounts();
            GivePictureFolder();
            std::cout << r.bills << " bills wait at the counters. Log on as \""
                      << st::kDemoAdminName << "\".\n";
        } catch (const st::DemoError& e) {
            throw CommandError(e.what());
        }
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Databases and backups hold users' passwords: what this tool makes is
    // the owner's alone.
    ::umask(077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("backoffice");
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        core::Settings::Overrides overrides = core::Settings::TakeCommandLineOptions(args);
        if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
            std::fputs(kUsage, args.empty() ? stderr : stdout);
            return args.empty() ? 2 : 0;
        }
        std::string command = args[0];
        args.erase(args.begin());
        // A settings file that was named must be there: the defaults would
        // quietly point at another shop's data.
        Cli cli(core::Settings::LoadNamed(overrides));
        if (const std::string exposed = cli.settings.ExposureWarning(); !exposed.empty())
            std::fprintf(stderr, "backoffice-cli: %s\n", exposed.c_str());
        if (command == "create-db") return cli.CreateDb(args);
        if (command == "create-till") return cli.CreateTill(args);
        if (command == "create-accounts") return cli.CreateAccounts(args);
        if (command == "sql") return cli.Sql(args);
        if (command == "settings") return cli.ShowSettings(args);
        if (command == "backup") return cli.Backup(args);
        if (command == "restore") return cli.Restore(args);
        if (command == "demo") return cli.Demo(args);
        throw UsageError("Unknown command \"" + command + "\".");
    } catch (const UsageError& e) {
        std::fprintf(stderr, "backoffice-cli: %s\n\n%s", e.what(), kUsage);
        return 2;
    } catch (const ArgumentRefused& e) {
        std::fprintf(stderr, "backoffice-cli: %s\n", e.what());
        return 2;
    } catch (const core::SettingsError& e) {
        std::fprintf(stderr, "backoffice-cli: %s\n", e.what());
        return 2;
    } catch (const sql::DbError& e) {
        std::fprintf(stderr, "backoffice-cli: %s\n", e.Description().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "backoffice-cli: %s\n", e.what());
        return 1;
    }
}
