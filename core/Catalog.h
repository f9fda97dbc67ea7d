#pragma once

// What a database holds: tables, views and columns that set-up scripts and
// upgrades add, which an older database may lack.

#include <string_view>

namespace sql {
class Connection;
}

namespace core {

// Whether the table (or view) has the column.
bool HasColumn(sql::Connection& c, std::string_view table, std::string_view column);
// Whether a table or view of that name exists.
bool HasObject(sql::Connection& c, std::string_view name);

}  // namespace core
