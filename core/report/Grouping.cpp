#include "core/report/Grouping.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <numeric>

namespace report {

namespace {

int Compare(std::uint32_t a, std::uint32_t b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

SortKey MakeKey(const sql::Value& v) {
    if (v.IsNull()) return {};
    if (v.IsNumber()) return {1, v.Number(), {}};
    std::string t = v.DateText();
    if (t.empty()) {
        t = v.Text();
        size_t end = t.size();
        while (end > 0 && t[end - 1] == ' ') --end;
        t.resize(end);
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return {2, 0, std::move(t)};
}

Grouping::Grouping(const std::vector<Group>& groups, const std::vector<int>& fields,
                   const sql::Recordset& rows)
    : groups_(groups), keys_(groups.size()), order_(static_cast<size_t>(rows.RecordCount())) {
    const size_t nrows = order_.size();
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        // Each distinct value once, with the rows that hold it ranked after:
        // in the value order, or by the first appearance of each value.
        const bool original = groups[gi].order == Order::Original;
        std::map<SortKey, std::uint32_t> seen;
        std::vector<std::uint32_t>& k = keys_[gi];
        k.reserve(nrows);
        // A row of the same value as the row before (a year's lines of one
        // item, one after the other) takes its rank without a key made.
        sql::Value before;
        bool any = false;
        for (size_t r = 0; r < nrows; ++r) {
            sql::Value v = rows.At(static_cast<int>(r), fields[gi]);
            if (any && v == before) {
                k.push_back(k.back());
                continue;
            }
            auto [it, added] = seen.emplace(MakeKey(v), static_cast<std::uint32_t>(seen.size()));
            k.push_back(it->second);
            before = std::move(v);
            any = true;
        }
        if (!original) {
            std::vector<std::uint32_t> rank(seen.size());
            std::uint32_t n = 0;
            for (const auto& [key, first] : seen) rank[first] = n++;
            for (auto& v : k) v = rank[v];
        }
    }
    std::iota(order_.begin(), order_.end(), 0u);
    if (!groups.empty() && nrows > 1) {
        bool sorted = true;
        for (size_t r = 1; r < nrows && sorted; ++r) sorted = CompareRows(r - 1, r) <= 0;
        if (!sorted) SortByRanks();
    }
}

// The rows in the order CompareRows gives, rows of equal ranks in the order
// they came: one stable counting pass a level, innermost first (the ranks
// of a level run from 0 to its number of values).
void Grouping::SortByRanks() {
    std::vector<std::uint32_t> next(order_.size());
    for (size_t gi = keys_.size(); gi-- > 0;) {
        const std::vector<std::uint32_t>& k = keys_[gi];
        const std::uint32_t top = *std::max_element(k.begin(), k.end());
        const bool descending = groups_[gi].order == Order::Descending;
        auto slot = [&](size_t row) { return descending ? top - k[row] : k[row]; };
        std::vector<size_t> start(static_cast<size_t>(top) + 2, 0);
        for (const std::uint32_t row : order_) ++start[slot(row) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (const std::uint32_t row : order_) next[start[slot(row)]++] = row;
        order_.swap(next);
    }
}

int Grouping::CompareRows(size_t a, size_t b) const {
    for (size_t gi = 0; gi < keys_.size(); ++gi) {
        int c = Compare(keys_[gi][a], keys_[gi][b]);
        if (groups_[gi].order == Order::Descending) c = -c;
        if (c != 0) return c;
    }
    return 0;
}

size_t Grouping::BreakLevel(size_t k) const {
    if (k == 0) return 0;
    const size_t row = order_[k], before = order_[k - 1];
    for (size_t gi = 0; gi < keys_.size(); ++gi)
        if (Compare(keys_[gi][row], keys_[gi][before]) != 0) return gi;
    return keys_.size();
}

}  // namespace report
