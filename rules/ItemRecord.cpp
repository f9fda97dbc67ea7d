#include "rules/ItemRecord.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/sql/Trim.h"

namespace items {

namespace {}  // namespace

std::string StoredUan(std::string_view typed) {
    const std::string t(sql::TrimBlanksAndTabsView(typed));
    if (t.empty()) return "-";
    if (IsNumberText(t) && t.size() < 7) return "";
    return t;
}

std::optional<double> Percent(double salePrice, double marginPercent) {
    const double price = sql::DecimalValue(salePrice);
    const double margin = sql::DecimalValue(marginPercent);
    auto reaches = [&](double c) {
        const double candidate = sql::DecimalValue(c);
        const double marked = sql::DecimalValue(candidate + candidate * margin / 100.0);
        return marked >= price;
    };
    if (reaches(2)) return 2.0;
    const double factor = 1.0 + margin / 100.0;
    // Each unit of cost adds `factor` to the marked-up price: with nothing
    // added the search would never end.
    if (!(factor > 0)) return std::nullopt;
    // Start just below where the price is reached and walk up by whole units,
    // testing each candidate as the search does.
    double c = std::max(2.0, std::floor(price / factor) - 2.0);
    if (!std::isfinite(c)) return std::nullopt;
    // Beyond 2^53 whole units are no longer apart: the first that reaches.
    if (c > 9e15) return std::ceil(price / factor);
    while (c > 2 && reaches(c)) c -= 1;
    for (int steps = 0; steps < 64; ++steps, c += 1)
        if (reaches(c)) return c;
    return std::nullopt;
}

}  // namespace items
