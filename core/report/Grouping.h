#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/report/Design.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"

// The group levels of a laid-out table: the order its rows print in and where
// each row starts new groups. Part of the report engine (Render.cpp), not used
// outside it.

namespace report {

// A group value as the sort compares it: nulls first, then numbers, then
// texts (ignoring case and trailing blanks) and dates (by their stored text).
struct SortKey {
    int rank = 0;
    double num = 0;
    std::string text;
    bool operator<(const SortKey& o) const {
        if (rank != o.rank) return rank < o.rank;
        if (num != o.num) return num < o.num;
        return text < o.text;
    }
};

SortKey MakeKey(const sql::Value& v);

// The rows in printing order: the rows of a group together, each level in its
// order (ascending, descending, or by the first appearance of each value),
// rows of the same groups in the order they came in.
class Grouping {
  public:
    // fields: the rows' field of each level, outermost first.
    Grouping(const std::vector<Group>& groups, const std::vector<int>& fields,
             const sql::Recordset& rows);

    const std::vector<std::uint32_t>& Order() const { return order_; }
    size_t Levels() const { return keys_.size(); }
    // The outermost level whose group changes at the k-th row of the order:
    // 0 at the first row, Levels() when the row stays in the groups of the
    // row before it.
    size_t BreakLevel(size_t k) const;

  private:
    int CompareRows(size_t a, size_t b) const;
    void SortByRanks();

    const std::vector<Group>& groups_;
    // Each row's group value as its rank among the level's values (equal
    // values, equal ranks), level by level: the sort and the group breaks
    // compare them many times, and a rank takes four bytes a row.
    std::vector<std::vector<std::uint32_t>> keys_;
    // Four bytes a row: a long report's main table and subreport are laid
    // out at once, each holding its order.
    std::vector<std::uint32_t> order_;
};

}  // namespace report
