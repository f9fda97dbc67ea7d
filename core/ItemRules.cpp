#include "core/ItemRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/sql/Trim.h"
#include "core/sql/Value.h"

namespace core {

namespace {

std::vector<std::string_view> WordsAtSingleBlanks(std::string_view t) {
    std::vector<std::string_view> words;
    size_t start = 0;
    for (;;) {
        const size_t blank = t.find(' ', start);
        if (blank == std::string_view::npos) {
            words.push_back(t.substr(start));
            break;
        }
        words.push_back(t.substr(start, blank - start));
        start = blank + 1;
    }
    return words;
}

}  // namespace

bool IsNumberText(std::string_view text) {
    std::string_view t = sql::TrimBlanksAndTabsView(text);
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
    bool digit = false, dot = false;
    for (char ch : t) {
        if (ch >= '0' && ch <= '9') {
            digit = true;
        } else if (ch == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    return digit;
}

bool HasPackShape(std::string_view description) {
    const auto words = WordsAtSingleBlanks(sql::TrimBlanksAndTabsView(description));
    return words.size() >= 3 && IsNumberText(words[0]) && IsNumberText(words[1]);
}

std::optional<PackDescription> PackOf(std::string_view description) {
    const std::string_view t = sql::TrimBlanksAndTabsView(description);
    const auto words = WordsAtSingleBlanks(t);
    if (!HasPackShape(t)) return std::nullopt;
    PackDescription pack;
    pack.baseBarcode = static_cast<long long>(sql::LeadingNumber(words[0]));
    pack.divisor = sql::LeadingNumber(words[1]);
    if (pack.divisor == 0) return std::nullopt;
    const size_t nameStart = static_cast<size_t>(words[2].data() - t.data());
    pack.name = std::string(sql::TrimBlanksAndTabsView(t.substr(nameStart)));
    return pack;
}

std::string ItemMarkOf(std::string_view description) {
    if (IsNumberText(description)) return kMarkAlias;
    if (PackOf(description)) return kMarkPack;
    return kMarkOrdinary;
}

AliasWalk FollowAliases(const std::string& code, const AliasFinder& find) {
    AliasWalk walk;
    std::string next = code;
    for (;;) {
        const std::optional<AliasStep> step = find(next);
        if (!step) {
            walk.end = AliasEnd::NotFound;
            walk.barcode = static_cast<long long>(sql::LeadingNumber(next));
            return walk;
        }
        if (std::find(walk.visited.begin(), walk.visited.end(), step->barcode) !=
            walk.visited.end()) {
            walk.end = AliasEnd::Loop;
            walk.barcode = step->barcode;
            return walk;
        }
        walk.visited.push_back(step->barcode);
        if (!IsNumberText(step->description)) {
            walk.end = AliasEnd::Item;
            walk.barcode = step->barcode;
            return walk;
        }
        next = std::string(sql::TrimBlanksAndTabsView(step->description));
    }
}

}  // namespace core
