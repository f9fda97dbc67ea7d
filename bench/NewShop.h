#pragma once

#include <memory>
#include <string>

#include "app/setup/SetupScripts.h"
#include "core/SchemaScripts.h"
#include "core/sql/sqlite/SqliteConnection.h"

namespace bench {

// A new shop file as the program makes one (the schema and every set-up
// script of a new database), open on the program's own connection.
inline std::unique_ptr<sql::SqliteConnection> NewShop(const std::string& file) {
    sql::ConnectionProperties p;
    p.InitialCatalog = "bench";
    auto db = std::make_unique<sql::SqliteConnection>(p, file, true);
    db->Open();
    core::BuildShopSchema(*db, BACKOFFICE_SCHEMA_DIR,
                          core::setup::RunAllSetupScriptsForNewDatabase);
    return db;
}

}  // namespace bench
