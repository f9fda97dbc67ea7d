#include "SetupDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/sql/DbError.h"

namespace setuptest {

namespace fs = std::filesystem;

namespace {

fs::path Folder() {
    static fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("bo_setup_" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The batches of a schema file: a line holding only GO ends one.
std::vector<std::string> Batches(const std::string& text) {
    std::vector<std::string> out;
    std::string current, line;
    std::istringstream in(text);
    auto flush = [&] {
        if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(current);
        current.clear();
    };
    while (std::getline(in, line)) {
        std::string t;
        for (char ch : line)
            if (ch != ' ' && ch != '\t' && ch != '\r') t += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (t == "GO") {
            flush();
            continue;
        }
        current += line;
        current += '\n';
    }
    flush();
    return out;
}

sql::ConnectionProperties Props(const std::string& catalog) {
    sql::ConnectionProperties p;
    p.DataSource = "localhost";
    p.InitialCatalog = catalog;
    return p;
}

const fs::path& BaseTemplate() {
    static fs::path templ;
    static std::once_flag once;
    std::call_once(once, [] {
        templ = Folder() / "base_template.sqlite";
        for (const char* ext : {"", "-wal", "-shm"}) fs::remove(templ.string() + ext);
        sql::SqliteConnection c(Props("Template"), templ.string(), true);
        c.Open();
        std::vector<fs::path> files;
        fs::path dir = fs::path(BACKOFFICE_SCHEMA_DIR) / "base";
        if (fs::is_directory(dir))
            for (const auto& e : fs::directory_iterator(dir))
                if (e.path().extension() == ".sql") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        if (files.empty()) throw sql::DbError("The base schema has no files in " + dir.string());
        for (const auto& f : files) {
            try {
                for (const auto& batch : Batches(ReadFile(f))) c.Execute(batch);
            } catch (const std::exception& e) {
                throw sql::DbError("Base schema " + f.filename().string() + ": " + e.what());
            }
        }
        c.Close();
    });
    return templ;
}

std::string Lower(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Rows of a raw query as text.
std::vector<std::vector<std::string>> Query(sqlite3* db, const std::string& q) {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw sql::DbError(std::string("dump: ") + sqlite3_errmsg(db) + " in " + q);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
                case SQLITE_NULL: row.push_back("NULL"); break;
                case SQLITE_INTEGER: row.push_back("i" + std::to_string(sqlite3_column_int64(st, i))); break;
                case SQLITE_FLOAT: {
                    std::ostringstream os;
                    os.precision(17);
                    os << "r" << sqlite3_column_double(st, i);
                    row.push_back(os.str());
                    break;
                }
                default: {
                    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                    row.push_back(std::string("t'") + (t ? t : "") + "'");
                }
            }
        }
        out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return out;
}

}  // namespace

std::unique_ptr<sql::SqliteConnection> NewBaseDatabase(const std::string& name) {
    const fs::path& templ = BaseTemplate();
    fs::path p = Folder() / (name + ".sqlite");
    fs::remove(p);
    fs::remove(p.string() + "-wal");
    fs::remove(p.string() + "-shm");
    fs::copy_file(templ, p);
    auto c = std::make_unique<sql::SqliteConnection>(Props(name), p.string(), false);
    c->Open();
    return c;
}

std::string Dump(sql::SqliteConnection& c) {
    std::ostringstream out;
    auto objects = Query(c.Handle(),
                         "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                         "ORDER BY type, name");
    for (const auto& o : objects) {
        out << o[0] << ' ' << o[1] << " on " << o[2] << ": " << o[3] << '\n';
        if (o[0] != "t'table'") continue;
        std::string table = o[1].substr(2, o[1].size() - 3);
        std::string q = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
        for (const auto& row : Query(c.Handle(), q)) {
            out << "  ";
            for (const auto& v : row) out << v << " | ";
            out << '\n';
        }
    }
    // The counters of identity columns.
    if (!Query(c.Handle(), "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'").empty())
        for (const auto& row : Query(c.Handle(), "SELECT name, seq FROM sqlite_sequence ORDER BY name"))
            out << "seq " << row[0] << ' ' << row[1] << '\n';
    return out.str();
}

std::vector<std::string> Objects(sql::SqliteConnection& c, const char* type) {
    std::vector<std::string> names;
    for (const auto& row :
         Query(c.Handle(), std::string("SELECT name FROM sqlite_master WHERE type = '") + type + "' ORDER BY name"))
        names.push_back(Lower(row[0].substr(2, row[0].size() - 3)));
    return names;
}

bool HasObject(sql::SqliteConnection& c, const char* type, const std::string& name) {
    auto v = Objects(c, type);
    return std::find(v.begin(), v.end(), Lower(name)) != v.end();
}

void Raw(sql::SqliteConnection& c, const std::string& sqliteText) {
    char* err = nullptr;
    if (sqlite3_exec(c.Handle(), sqliteText.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "error";
        sqlite3_free(err);
        throw sql::DbError(m + " in " + sqliteText);
    }
}

}  // namespace setuptest

namespace setuptest {

std::unique_ptr<sql::SqliteConnection> CopyDatabase(sql::SqliteConnection& from, const std::string& name) {
    fs::path p = Folder() / (name + ".sqlite");
    fs::remove(p);
    fs::remove(p.string() + "-wal");
    fs::remove(p.string() + "-shm");
    sqlite3* dest = nullptr;
    if (sqlite3_open(p.string().c_str(), &dest) != SQLITE_OK) throw sql::DbError("cannot create " + p.string());
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", from.Handle(), "main");
    if (!b) {
        sqlite3_close(dest);
        throw sql::DbError("cannot copy into " + p.string());
    }
    sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    sqlite3_close(dest);
    auto c = std::make_unique<sql::SqliteConnection>(Props(name), p.string(), false);
    c->Open();
    return c;
}

}  // namespace setuptest
