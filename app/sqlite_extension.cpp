// The database layer's SQLite runtime (collations, functions and catalog
// views) as a loadable SQLite extension, so that the sqlite3 shell and other
// SQLite tools read and write a shop database as the program does:
//
//     sqlite3 shop.sqlite -cmd '.load /path/to/libbackoffice_sqlite'
//
// The runtime calls SQLite through the system's shared library, so the tool
// that loads it must use that same library (the Debian sqlite3 shell and
// every program linked against libsqlite3 do); a tool that carries its own
// copy of SQLite is refused with a message instead of being corrupted.

// The entry point's argument type, without the macros that would send this
// file's own calls through it.
#define SQLITE_CORE 1
#include <sqlite3ext.h>

#include <filesystem>
#include <string>

#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqlServerRuntime.h"

namespace {

int Install(sqlite3* db, char** errorText, const sqlite3_api_routines* api) {
    auto fail = [&](const std::string& message) {
        if (errorText) *errorText = api->mprintf("%s", message.c_str());
        return SQLITE_ERROR;
    };
    // The runtime's calls go to the shared library this module is linked
    // against; the loading program must be using it.
    if (api->libversion_number != &sqlite3_libversion_number)
        return fail(
            "the back-office runtime needs the system's SQLite library (libsqlite3), which this "
            "program "
            "does not use");
    // The catalog the views report: the database file's name without its
    // folder and extension, as the program names its databases.
    const char* file = sqlite3_db_filename(db, "main");
    sql::RuntimeOptions options;
    if (file && *file) options.catalog = std::filesystem::path(file).stem().string();
    try {
        sql::InstallSqlServerRuntime(db, options);
    } catch (const sql::DbError& e) {
        return fail(e.what());
    }
    return SQLITE_OK;
}

}  // namespace

// SQLite derives the entry point from the file name (libbackoffice_sqlite.so:
// sqlite3_backofficesqlite_init); the generic name serves a tool that names
// the entry point itself.
extern "C" {
__attribute__((visibility("default"))) int sqlite3_backofficesqlite_init(
    sqlite3* db, char** errorText, const sqlite3_api_routines* api) {
    return Install(db, errorText, api);
}
__attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char** errorText,
                                                                  const sqlite3_api_routines* api) {
    return Install(db, errorText, api);
}
}
