#pragma once

#include <string>
#include <vector>

#include "core/report/Design.h"
#include "core/report/Format.h"
#include "core/report/Render.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"

// The summaries of a laid-out table (group footers, report totals) and of a
// cross-tab's cells: their running values and the texts and lines they print.
// Part of the report engine (Render.cpp), not used outside it.

namespace report {

// Running summary of one field.
struct Acc {
    double sum = 0;
    long long rows = 0;     // every row
    long long nonNull = 0;  // rows whose field is not null
    sql::Value min, max;

    void Add(const sql::Value* v);
};

// A summary bound to the rows and to the visible column it prints under.
struct BoundSummary {
    const Summary* s = nullptr;
    int field = -1;   // index in the rows; -1: counts rows
    int column = -1;  // visible column it prints under; -1: after the columns
    bool hidden = false;
    NumberFormat number;
    std::string datePattern;
};

std::string SummaryText(const BoundSummary& b, const Acc& a);

// The label of a summary that prints outside its column: its own, else
// "Total <field>", "Count", "Lowest <field>" and so on.
std::string DefaultLabel(const Summary& s);

// The columns a table shows, with their fields in the rows (-1 when the
// design has no rows).
struct TableColumns {
    std::vector<const Column*> cols;
    std::vector<int> fields;
    int span = 1;  // cells of a line: the columns, at least one
};

// The summaries of one group level or of the report totals, with their
// running values.
struct SummarySet {
    std::vector<BoundSummary> bound;
    std::vector<Acc> acc;

    void Reset() { acc.assign(bound.size(), Acc{}); }
    // Adds one row of the rows.
    void Add(const sql::Recordset& rows, size_t row);
};

// A summary line (a group footer, the report totals): each summary under its
// column; the label in the first free cell, the summaries without a column of
// their own (with their labels) in the last free cells, in their order, so
// that a long label has room to run on; what does not fit follows.
Line SummaryLine(LineKind kind, int level, const std::string& label, const TableColumns& t,
                 const SummarySet& sums);

}  // namespace report
