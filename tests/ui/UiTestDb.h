#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/sql/sqlite/SqliteConnection.h"

namespace uitest {

// A temporary folder of its own for each test, removed afterwards.
class TempFolder {
public:
    explicit TempFolder(const std::string& name) {
        path_ = std::filesystem::temp_directory_path() /
                ("bo_ui_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A small shop database in a temporary file.
inline std::unique_ptr<sql::SqliteConnection> OpenDb(const TempFolder& folder, const std::string& name = "shop") {
    sql::ConnectionProperties p;
    p.DataSource = "local";
    p.InitialCatalog = name;
    auto c = std::make_unique<sql::SqliteConnection>(p, folder.File(name + ".sqlite"), true);
    c->Open();
    return c;
}

}  // namespace uitest
