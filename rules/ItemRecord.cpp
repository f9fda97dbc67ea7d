#include "rules/ItemRecord.h"

#include "core/sql/Trim.h"

namespace items {

namespace {}  // namespace

std::string StoredUan(std::string_view typed) {
    const std::string t(sql::TrimBlanksAndTabsView(typed));
    if (t.empty()) return "-";
    if (IsNumberText(t) && t.size() < 7) return "";
    return t;
}

}  // namespace items
