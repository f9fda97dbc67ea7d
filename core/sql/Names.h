#pragma once

#include <string>
#include <string_view>

namespace sql {

// Names (tables, columns, fields, servers, databases, controls) match the way
// SQL Server's catalog matches identifiers under the default case-insensitive
// collation: letter case ignored (Unicode letters too), trailing blanks
// ignored, everything else significant. Texts are UTF-8.
bool SameName(std::string_view a, std::string_view b);

}  // namespace sql
