/*
 * Totals, counts, averages and extremes of a report's rows, each held in an Acc, are made into one
 * summary line of a table. SummarySet::Add feeds each row to the Acc of the same index as its
 * bound summary, SummaryText formats it, and SummaryLine places the texts in the table's cells.
 */
#include "core/report/Summaries.h"

#include <algorithm>

namespace report {

// Every call counts a row, null or not; the first non-null value sets both min and max, so they
// need no starting value.
void Acc::Add(const sql::Value* v) {
    ++rows;
    if (!v || v->IsNull()) return;
    ++nonNull;
    sum += v->Number();
    if (nonNull == 1 || CompareValues(*v, min) < 0) min = *v;
    if (nonNull == 1 || CompareValues(*v, max) > 0) max = *v;
}

std::string SummaryText(const BoundSummary& b, const Acc& a) {
    switch (b.s->agg) {
        case Agg::Sum:
            return FormatNumber(a.sum, b.number);
        case Agg::Count: {
            // A summary bound to no field counts every row, and one bound to a field counts its
            // non-null values. Without a format of its own, the count shows as a whole number.
            long long n = b.field < 0 ? a.rows : a.nonNull;
            return FormatNumber(static_cast<double>(n),
                                b.s->number ? *b.s->number : NumberFormat{0, true});
        }
        // With no non-null value, the average, lowest and highest each show as empty text.
        case Agg::Average:
            return a.nonNull ? FormatNumber(a.sum / static_cast<double>(a.nonNull), b.number)
                             : std::string();
        case Agg::Min:
            return a.nonNull ? FormatValue(a.min, b.number, b.datePattern) : std::string();
        case Agg::Max:
            return a.nonNull ? FormatValue(a.max, b.number, b.datePattern) : std::string();
    }
    return {};
}

std::string DefaultLabel(const Summary& s) {
    if (!s.label.empty()) return s.label;
    switch (s.agg) {
        case Agg::Sum:
            return "Total " + s.field;
        case Agg::Count:
            return "Count";
        case Agg::Min:
            return "Lowest " + s.field;
        case Agg::Max:
            return "Highest " + s.field;
        case Agg::Average:
            return "Average " + s.field;
    }
    return {};
}

void SummarySet::Add(const sql::Recordset& rows, size_t row) {
    for (size_t i = 0; i < bound.size(); ++i) {
        // A summary with no field is fed a null, which Acc still counts as a row.
        if (bound[i].field < 0) {
            acc[i].Add(nullptr);
            continue;
        }
        const sql::Value v = rows.At(static_cast<int>(row), bound[i].field);
        acc[i].Add(&v);
    }
}

Line SummaryLine(LineKind kind, int level, const std::string& label, const TableColumns& t,
                 const SummarySet& sums) {
    const int ncols = t.span;
    Line l;
    l.kind = kind;
    l.level = level;
    l.style = Style::Heading;
    l.cells.resize(ncols);
    for (int i = 0; i < static_cast<int>(t.cols.size()); ++i) l.cells[i].align = t.cols[i]->align;
    std::vector<bool> used(ncols, false);
    std::vector<Cell> extra;
    for (size_t i = 0; i < sums.bound.size(); ++i) {
        const auto& b = sums.bound[i];
        if (b.hidden) continue;
        std::string text = SummaryText(b, sums.acc[i]);
        // Only the first visible summary for a column takes that column. A later one, or one with
        // no column, goes with its label into the extras.
        if (b.column >= 0 && !used[b.column]) {
            l.cells[b.column].text = text;
            used[b.column] = true;
        } else {
            extra.push_back({DefaultLabel(*b.s) + " " + text, Align::Left, 1});
        }
    }
    std::vector<int> freeCells;
    for (int i = 0; i < ncols; ++i)
        if (!used[i]) freeCells.push_back(i);
    if (!freeCells.empty()) {
        l.cells[freeCells.front()] = {label, Align::Left, 1};
        freeCells.erase(freeCells.begin());
    } else {
        extra.insert(extra.begin(), {label, Align::Left, 1});
    }
    // Extras fill the rightmost free cells, and the rest go past the span. For example, with span
    // 4, a summary in column 2 and one extra, the label takes cell 0 and the extra takes cell 3.
    size_t fit = std::min(freeCells.size(), extra.size());
    size_t firstCell = freeCells.size() - fit;
    for (size_t k = 0; k < fit; ++k) l.cells[freeCells[firstCell + k]] = extra[k];
    extra.erase(extra.begin(), extra.begin() + static_cast<long>(fit));
    for (auto& e : extra) l.cells.push_back(std::move(e));
    return l;
}

}  // namespace report
