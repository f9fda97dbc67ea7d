#include "core/SchemaScripts.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/Trim.h"
#include "core/sql/sqlite/SqliteConnection.h"

namespace core {

namespace fs = std::filesystem;

std::vector<std::string> SplitBatches(std::string_view text) {
    std::vector<std::string> batches;
    std::string current;
    auto flush = [&] {
        if (!sql::TrimWhiteView(current).empty()) batches.push_back(current);
        current.clear();
    };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        const std::string_view word = sql::TrimWhiteView(line);
        // GO as the line's only word; "G O" or "GOTO" is no separator
        if (word.size() == 2 && (word[0] == 'G' || word[0] == 'g') &&
            (word[1] == 'O' || word[1] == 'o')) {
            flush();
        } else {
            current += line;
            current += '\n';
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    flush();
    return batches;
}

std::string ReadScriptFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw sql::DbError("Cannot read " + path + ".");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // A byte-order mark at the start is no part of the SQL.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
}

std::vector<std::string> ScriptsIn(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw sql::DbError("The schema folder " + folder + " does not exist.");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char ch) { return std::tolower(ch); });
        if (entry.is_regular_file() && ext == ".sql") files.push_back(entry.path().string());
    }
    if (files.empty()) throw sql::DbError("The schema folder " + folder + " holds no .sql files.");
    std::sort(files.begin(), files.end());
    return files;
}

void RunScripts(sql::Connection& c, const std::vector<std::string>& files) {
    for (const auto& path : files) {
        const std::string text = ReadScriptFile(path);
        try {
            for (const auto& batch : SplitBatches(text)) c.Execute(batch);
        } catch (const sql::DbError& e) {
            throw sql::DbError(path + ": " + e.Description(), e.Number());
        }
    }
}

void RunScriptFolder(sql::Connection& c, const std::string& folder) {
    RunScripts(c, ScriptsIn(folder));
}

void BuildShopSchema(sql::Connection& c, const std::string& schemaRoot, const SetUpScripts& setUp) {
    RunScriptFolder(c, schemaRoot + "/base");
    if (!setUp) return;
    setUp(c);
    const std::string post = schemaRoot + "/post_setup";
    std::error_code ec;
    if (fs::is_directory(post, ec)) RunScriptFolder(c, post);
}

void BuildAccountsSchema(sql::Connection& c, const std::string& schemaRoot) {
    RunScriptFolder(c, schemaRoot + "/year");
    RunScriptFolder(c, schemaRoot + "/accounts");
}

namespace {

// A journal or log of `file` that would still belong to it.
std::string LeftJournal(const std::string& file) {
    std::error_code ec;
    for (const char* ext : {"-wal", "-journal"})
        if (fs::exists(file + ext, ec)) return file + ext;
    return {};
}

}  // namespace

void BuildDatabaseFile(const std::string& file, const sql::ConnectionProperties& props,
                       const std::function<void(sql::Connection&)>& build,
                       const std::function<void()>& beforeReplacing) {
    fs::create_directories(fs::path(file).parent_path());
    const std::string building = file + ".new";
    auto removeBuilding = [&] {
        std::error_code ec;
        for (const char* ext : {"", "-wal", "-shm", "-journal"}) fs::remove(building + ext, ec);
    };
    removeBuilding();
    try {
        // The new file is the owner's alone before its first byte (its log
        // and journal take its mode): it becomes the database.
        {
            const int fd = ::open(building.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0)
                throw sql::DbError("Cannot create the new database " + building + ": " +
                                   std::strerror(errno));
            ::close(fd);
        }
        auto conn = sql::MakeFileConnection(props, building, true);
        conn->Open();
        build(*conn);
        // One self-contained, sound file to move into place: every step is
        // checked, as a full disk can stop any of them.
        conn->CheckIntegrity();
        conn->MakeSelfContained();
        conn->Close();
        if (std::string j = LeftJournal(building); !j.empty())
            throw sql::DbError("The new database " + building + " is not complete: " + j +
                               " is left beside it.");
        std::error_code ec;
        if (fs::exists(file, ec)) {
            // Replaced in place, not by a file moved over it: a program that
            // opens the database between the check and the move would keep
            // the old file, and its log would meet the new one. The old
            // database's log goes into it first, never deleted; one that
            // another program has open is not replaced.
            sql::SqliteConnection old(props, file, false);
            try {
                old.Open();
                old.ReplaceWithDatabaseFile(building, beforeReplacing);
                old.Close();
            } catch (const sql::DbError& e) {
                throw sql::DbError("The database " + file + " is not replaced: " + e.Description(),
                                   e.Number());
            }
            removeBuilding();
            return;
        }
        fs::rename(building, file, ec);
        if (ec)
            throw sql::DbError("Cannot move the new database " + building + " to " + file + ": " +
                               ec.message());
    } catch (...) {
        removeBuilding();
        throw;
    }
}

}  // namespace core
