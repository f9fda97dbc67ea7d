#pragma once

#include <string>
#include <string_view>

// The program trims texts in three ways, each named here once:
// - blanks: the space character only, as SQL Server's LTRIM/RTRIM do; names,
//   keys and texts read back from the database;
// - blanks and tabs: what an operator types into a box or a grid cell;
// - white: blanks, tabs and line breaks, for texts that may end a line (memo
//   lines, files, pasted text).
// The ...View forms return a view into the text, without a copy.
namespace sql {

std::string_view TrimBlanksView(std::string_view s);
std::string TrimBlanks(std::string_view s);

std::string_view TrimBlanksAndTabsView(std::string_view s);
std::string TrimBlanksAndTabs(std::string_view s);

std::string_view TrimWhiteView(std::string_view s);
std::string TrimWhite(std::string_view s);

}  // namespace sql
