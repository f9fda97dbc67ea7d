#pragma once
// Whether a list read earlier still shows what is stored.
#include <string_view>

namespace sql {

class Value;

// Whether a stored value is what a list shows for it: blanks around a text
// do not count, a number compares as a number (a blank shows 0), and a date
// is not compared (lists show dates in their own ways). A list read before
// another computer changed the row shows the old value.
bool ShownAs(const Value& stored, std::string_view shown);

}  // namespace sql
