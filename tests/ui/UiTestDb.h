#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/TempFolder.h"

namespace uitest {

// A temporary folder of its own for each test, removed afterwards.
using TempFolder = fixtures::TempFolder;

// A small shop database in a temporary file.
inline std::unique_ptr<sql::SqliteConnection> OpenDb(const TempFolder& folder,
                                                     const std::string& name = "shop") {
    sql::ConnectionProperties p;
    p.DataSource = "local";
    p.InitialCatalog = name;
    auto c = std::make_unique<sql::SqliteConnection>(p, folder.File(name + ".sqlite"), true);
    c->Open();
    return c;
}

}  // namespace uitest
