#include "core/report/Render.h"

#include <QString>
#include <QTextDocument>
#include <algorithm>
#include <cctype>
#include <map>
#include <numeric>
#include <optional>

#include "core/sql/Names.h"

namespace report {

namespace {

// Field names match as the database matches column names.
using sql::SameName;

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

int Compare(const SortKey& a, const SortKey& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Running summary of one field.
struct Acc {
    double sum = 0;
    long long rows = 0;     // every row
    long long nonNull = 0;  // rows whose field is not null
    sql::Value min, max;

    void Add(const sql::Value* v) {
        ++rows;
        if (!v || v->IsNull()) return;
        ++nonNull;
        sum += v->Number();
        if (nonNull == 1 || CompareValues(*v, min) < 0) min = *v;
        if (nonNull == 1 || CompareValues(*v, max) > 0) max = *v;
    }
};

struct BoundSummary {
    const Summary* s = nullptr;
    int field = -1;   // index in the rows; -1: counts rows
    int column = -1;  // visible column it prints under; -1: after the columns
    bool hidden = false;
    NumberFormat number;
    std::string datePattern;
};

std::string SummaryText(const BoundSummary& b, const Acc& a) {
    switch (b.s->agg) {
        case Agg::Sum:
            return FormatNumber(a.sum, b.number);
        case Agg::Count: {
            long long n = b.field < 0 ? a.rows : a.nonNull;
            return FormatNumber(static_cast<double>(n),
                                b.s->number ? *b.s->number : NumberFormat{0, true});
        }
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

class Layouter {
  public:
    Layouter(const Design& d, int depth, Layout& out) : d_(d), depth_(depth), out_(out) {}

    void Run() {
        static const sql::Recordset kEmpty;
        rs_ = d_.Data() ? d_.Data().get() : &kEmpty;
        hasData_ = d_.Data() != nullptr;

        // A design without a table of its own (a cross-tab, say) prints its
        // page-header texts in the head of each cross-tab, or else once
        // under the report header.
        hasMain_ = !(d_.ColumnList().empty() && d_.Groups().empty() && d_.ReportTotals().empty());
        bool crossShown = false;
        for (const auto& x : d_.CrossTabs()) {
            bool placeShown = !d_.IsSectionSuppressed(
                x.place == Place::ReportFooter ? "ReportFooter" : "ReportHeader");
            crossShown = crossShown || (placeShown && !d_.IsSuppressed(x.name));
        }
        if (!d_.IsSectionSuppressed("ReportHeader")) Texts(Place::ReportHeader, LineKind::Text);
        if (!hasMain_ && !crossShown && !d_.IsSectionSuppressed("PageHeader"))
            Texts(Place::PageHeader, LineKind::PageText);
        if (!d_.IsSectionSuppressed("ReportHeader")) {
            CrossTabs(Place::ReportHeader);
            Subreports(Place::ReportHeader);
        }
        MainTable();
        if (!d_.IsSectionSuppressed("ReportFooter")) {
            Texts(Place::ReportFooter, LineKind::Text);
            CrossTabs(Place::ReportFooter);
            Subreports(Place::ReportFooter);
        }
    }

  private:
    int Field(const std::string& name, const char* what) const {
        if (!hasData_) return -1;
        int i = rs_->FieldIndex(name);
        if (i < 0)
            throw DesignError("Report " + d_.Name() + ": the " + what + " field " + name +
                              " is not in the report's data");
        return i;
    }

    const sql::Value* At(size_t row, int field) const {
        if (field < 0) return nullptr;
        return &rs_->Rows()[row][field];
    }

    std::string TextOf(const TextObject& t) const {
        if (!t.datePattern.empty() && t.text.empty())
            return t.prefix + FormatDate(d_.PrintDate(), t.datePattern);
        return t.prefix.empty() || t.text.empty() ? t.text : t.prefix + t.text;
    }

    void Texts(Place place, LineKind kind) {
        for (const auto& t : d_.TextObjects()) {
            if (t.place != place || d_.IsSuppressed(t.name)) continue;
            std::string text = TextOf(t);
            if (text.empty()) continue;
            Block b;
            b.kind = Block::Kind::Text;
            b.depth = depth_;
            b.text.kind = kind;
            b.text.style = t.style;
            b.text.cells.push_back({text, t.align, 1});
            out_.blocks.push_back(std::move(b));
        }
    }

    void Subreports(Place place) {
        for (const auto& s : d_.Subreports()) {
            if (s.place != place || d_.IsSuppressed(s.name) || !s.design) continue;
            Layouter(*s.design, depth_ + 1, out_).Run();
        }
    }

    // The page-header texts as lines of a table's head.
    void PageTexts(std::vector<Line>& head, int span) const {
        for (const auto& t : d_.TextObjects()) {
            if (t.place != Place::PageHeader || d_.IsSuppressed(t.name)) continue;
            std::string text = TextOf(t);
            if (text.empty()) continue;
            Line l;
            l.kind = LineKind::PageText;
            l.style = t.style;
            l.cells.push_back({text, t.align, span});
            head.push_back(std::move(l));
        }
    }

    void MainTable();
    void CrossTabs(Place place);

    const Design& d_;
    int depth_;
    Layout& out_;
    const sql::Recordset* rs_ = nullptr;
    bool hasData_ = false;
    bool hasMain_ = true;
};

void Layouter::MainTable() {
    const auto& columns = d_.ColumnList();
    const auto& groups = d_.Groups();
    if (columns.empty() && groups.empty() && d_.ReportTotals().empty()) return;

    // Visible columns and their fields.
    std::vector<const Column*> cols;
    std::vector<int> colField;
    for (const auto& c : columns) {
        if (!d_.ColumnShown(c)) continue;
        cols.push_back(&c);
        colField.push_back(Field(c.field, "column"));
    }
    const int ncols = std::max<int>(1, static_cast<int>(cols.size()));

    auto bind = [&](const Summary& s) {
        BoundSummary b;
        b.s = &s;
        b.field = s.field.empty() ? -1 : Field(s.field, "summary");
        b.hidden = d_.IsSuppressed(SummaryName(s));
        const Column* under = nullptr;
        for (const auto& c : columns)
            if (!s.field.empty() && SameName(c.field, s.field)) {
                under = &c;
                break;
            }
        if (under) {
            if (!d_.ColumnShown(*under)) b.hidden = true;
            for (size_t i = 0; i < cols.size(); ++i)
                if (cols[i] == under) b.column = static_cast<int>(i);
            b.number = under->number;
            b.datePattern = under->datePattern;
        }
        if (s.number) b.number = *s.number;
        return b;
    };

    std::vector<int> groupField;
    std::vector<std::vector<BoundSummary>> groupSums;
    for (const auto& g : groups) {
        groupField.push_back(Field(g.field, "group"));
        std::vector<BoundSummary> v;
        for (const auto& s : g.totals) v.push_back(bind(s));
        groupSums.push_back(std::move(v));
    }
    std::vector<BoundSummary> totalSums;
    for (const auto& s : d_.ReportTotals()) totalSums.push_back(bind(s));

    Block table;
    table.kind = Block::Kind::Table;
    table.depth = depth_;
    for (const Column* c : cols) table.widths.push_back(std::max(1, c->width));
    if (table.widths.empty()) table.widths.push_back(40);

    // Page header: its texts and the captions.
    if (!d_.IsSectionSuppressed("PageHeader")) {
        PageTexts(table.head, ncols);
        // Band headings over their columns, one cell across each run of
        // adjacent columns under the same band.
        bool banded = false;
        for (const Column* c : cols) banded = banded || d_.BandOf(*c);
        if (banded) {
            Line l;
            l.kind = LineKind::Captions;
            for (size_t i = 0; i < cols.size();) {
                const Band* b = d_.BandOf(*cols[i]);
                size_t j = i + 1;
                while (b && j < cols.size() && d_.BandOf(*cols[j]) == b) ++j;
                l.cells.push_back(
                    {b ? b->caption : std::string(), Align::Center, static_cast<int>(j - i)});
                i = j;
            }
            table.head.push_back(std::move(l));
        }
        if (!cols.empty()) {
            Line l;
            l.kind = LineKind::Captions;
            for (const Column* c : cols)
                l.cells.push_back({c->captionText.empty() ? c->caption : d_.GetText(c->captionText),
                                   c->align, 1});
            table.head.push_back(std::move(l));
        }
    }

    // Row order: grouped rows together, in each level's order. Each row's
    // group values become plain keys first: the sort and the group breaks
    // compare them many times.
    const size_t nrows = hasData_ ? rs_->Rows().size() : 0;
    std::vector<std::vector<SortKey>> keys(groups.size());
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        keys[gi].reserve(nrows);
        for (size_t r = 0; r < nrows; ++r) keys[gi].push_back(MakeKey(*At(r, groupField[gi])));
        if (groups[gi].order == Order::Original) {
            // ranked by the first appearance of each value
            std::map<SortKey, double> seen;
            for (auto& k : keys[gi]) {
                auto [it, added] = seen.emplace(k, static_cast<double>(seen.size()));
                k = SortKey{1, it->second, {}};
            }
        }
    }
    auto cmpRows = [&](size_t a, size_t b) {
        for (size_t gi = 0; gi < groups.size(); ++gi) {
            int c = Compare(keys[gi][a], keys[gi][b]);
            if (groups[gi].order == Order::Descending) c = -c;
            if (c != 0) return c;
        }
        return 0;
    };
    std::vector<size_t> order(nrows);
    std::iota(order.begin(), order.end(), 0);
    if (!groups.empty() && nrows > 1) {
        bool sorted = true;
        for (size_t r = 1; r < nrows && sorted; ++r) sorted = cmpRows(r - 1, r) <= 0;
        if (!sorted)
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return cmpRows(a, b) < 0; });
    }

    const bool details = !d_.IsSectionSuppressed("Details");
    std::vector<std::vector<Acc>> groupAcc(groups.size());
    std::vector<Acc> totalAcc(totalSums.size());
    std::vector<bool> headerShown(groups.size()), footerShown(groups.size());
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        headerShown[gi] = !d_.IsSectionSuppressed("GroupHeader" + std::to_string(gi + 1));
        footerShown[gi] = !d_.IsSectionSuppressed("GroupFooter" + std::to_string(gi + 1));
    }

    auto groupValueText = [&](size_t gi, size_t row) {
        const sql::Value* v = At(row, groupField[gi]);
        return v ? FormatValue(*v, NumberFormat{}, groups[gi].datePattern) : std::string();
    };

    auto summaryLine = [&](LineKind kind, int level, const std::string& label,
                           const std::vector<BoundSummary>& sums, const std::vector<Acc>& acc) {
        Line l;
        l.kind = kind;
        l.level = level;
        l.style = Style::Heading;
        l.cells.resize(ncols);
        for (int i = 0; i < static_cast<int>(cols.size()); ++i) l.cells[i].align = cols[i]->align;
        std::vector<bool> used(ncols, false);
        std::vector<Cell> extra;
        for (size_t i = 0; i < sums.size(); ++i) {
            const auto& b = sums[i];
            if (b.hidden) continue;
            std::string text = SummaryText(b, acc[i]);
            if (b.column >= 0 && !used[b.column]) {
                l.cells[b.column].text = text;
                used[b.column] = true;
            } else {
                extra.push_back({DefaultLabel(*b.s) + " " + text, Align::Left, 1});
            }
        }
        // The label goes into the first free cell; the summaries without a
        // column of their own into the last free cells, in their order, so
        // that a long label has room to run on; what does not fit follows.
        std::vector<int> freeCells;
        for (int i = 0; i < ncols; ++i)
            if (!used[i]) freeCells.push_back(i);
        if (!freeCells.empty()) {
            l.cells[freeCells.front()] = {label, Align::Left, 1};
            freeCells.erase(freeCells.begin());
        } else {
            extra.insert(extra.begin(), {label, Align::Left, 1});
        }
        size_t fit = std::min(freeCells.size(), extra.size());
        size_t firstCell = freeCells.size() - fit;
        for (size_t k = 0; k < fit; ++k) l.cells[freeCells[firstCell + k]] = extra[k];
        extra.erase(extra.begin(), extra.begin() + static_cast<long>(fit));
        for (auto& e : extra) l.cells.push_back(std::move(e));
        return l;
    };

    // Repeats are blanked within a run of rows of the same innermost group.
    std::optional<size_t> previous;
    bool groupRun = false;
    bool pendingBreak = false;
    // The footer names its group as the header does, by the group's first row.
    std::vector<size_t> groupFirst(groups.size(), 0);
    auto closeGroup = [&](size_t gi) {
        if (!footerShown[gi]) return;
        std::string label = groups[gi].footerCaption;
        std::string value = groupValueText(gi, groupFirst[gi]);
        if (!value.empty()) label += (label.empty() ? "" : " ") + value;
        table.body.push_back(summaryLine(LineKind::GroupFooter, static_cast<int>(gi) + 1, label,
                                         groupSums[gi], groupAcc[gi]));
    };

    auto openGroup = [&](size_t gi, size_t row) {
        groupAcc[gi].assign(groupSums[gi].size(), Acc{});
        groupFirst[gi] = row;
        if (!headerShown[gi]) return;
        Line l;
        l.kind = LineKind::GroupHeader;
        l.level = static_cast<int>(gi) + 1;
        l.style = Style::Heading;
        l.cells.push_back({groups[gi].caption + groupValueText(gi, row), Align::Left, ncols});
        l.newPage = pendingBreak;
        pendingBreak = false;
        table.body.push_back(std::move(l));
    };

    for (size_t k = 0; k < order.size(); ++k) {
        size_t row = order[k];
        size_t changed = groups.size();
        if (k == 0) {
            changed = 0;
        } else {
            for (size_t gi = 0; gi < groups.size(); ++gi)
                if (Compare(keys[gi][row], keys[gi][order[k - 1]]) != 0) {
                    changed = gi;
                    break;
                }
            for (size_t gi = groups.size(); gi-- > changed;) closeGroup(gi);
        }
        if (changed < groups.size()) {
            groupRun = false;
            // a page break before a group that asks for one (not the first)
            for (size_t gi = changed; gi < groups.size() && k > 0; ++gi)
                if (groups[gi].newPage) pendingBreak = true;
        }
        for (size_t gi = changed; gi < groups.size(); ++gi) openGroup(gi, row);

        for (size_t gi = 0; gi < groups.size(); ++gi)
            for (size_t i = 0; i < groupSums[gi].size(); ++i)
                groupAcc[gi][i].Add(At(row, groupSums[gi][i].field));
        for (size_t i = 0; i < totalSums.size(); ++i) totalAcc[i].Add(At(row, totalSums[i].field));

        if (details && !cols.empty()) {
            Line l;
            l.kind = LineKind::Detail;
            l.newPage = pendingBreak;
            pendingBreak = false;
            l.cells.reserve(cols.size());
            for (size_t i = 0; i < cols.size(); ++i) {
                const Column& c = *cols[i];
                const sql::Value* v = At(row, colField[i]);
                std::string text;
                if (v && !(c.blankZero && v->IsNumber() && v->Number() == 0) &&
                    !(c.suppressRepeats && groupRun && previous &&
                      CompareValues(*v, *At(*previous, colField[i])) == 0))
                    text = FormatValue(*v, c.number, c.datePattern);
                l.cells.push_back({std::move(text), c.align, 1});
            }
            table.body.push_back(std::move(l));
        }
        previous = row;
        groupRun = true;
    }
    if (!order.empty())
        for (size_t gi = groups.size(); gi-- > 0;) closeGroup(gi);

    if (!totalSums.empty() && !d_.IsSectionSuppressed("ReportFooter"))
        table.body.push_back(
            summaryLine(LineKind::Totals, 0, d_.TotalsCaption(), totalSums, totalAcc));

    if (!table.head.empty() || !table.body.empty()) out_.blocks.push_back(std::move(table));
}

void Layouter::CrossTabs(Place place) {
    for (const auto& x : d_.CrossTabs()) {
        if (x.place != place || d_.IsSuppressed(x.name)) continue;
        int rf = Field(x.rowField, "cross-tab row");
        int cf = Field(x.columnField, "cross-tab column");
        int vf = Field(x.valueField, "cross-tab value");
        const size_t nrows = hasData_ ? rs_->Rows().size() : 0;

        // Dates count by the day.
        auto key = [](const sql::Value* v) {
            if (v && v->IsDate()) {
                std::string s = v->DateText();
                return sql::Value::Date(s.substr(0, 10) + " 00:00:00");
            }
            return v ? *v : sql::Value();
        };
        auto less = [](const sql::Value& a, const sql::Value& b) {
            return CompareValues(a, b) < 0;
        };
        std::map<sql::Value, size_t, decltype(less)> rowIx(less), colIx(less);
        std::vector<sql::Value> rowKeys(nrows), colKeys(nrows);
        for (size_t r = 0; r < nrows; ++r) {
            rowKeys[r] = key(At(r, rf));
            colKeys[r] = key(At(r, cf));
            rowIx.emplace(rowKeys[r], 0);
            colIx.emplace(colKeys[r], 0);
        }
        size_t n = 0;
        for (auto& [k, i] : rowIx) i = n++;
        n = 0;
        for (auto& [k, i] : colIx) i = n++;
        const size_t R = rowIx.size(), C = colIx.size();
        std::vector<Acc> cell(R * C), rowTot(R), colTot(C);
        std::vector<bool> filled(R * C, false);
        Acc grand;
        for (size_t r = 0; r < nrows; ++r) {
            size_t i = rowIx[rowKeys[r]], j = colIx[colKeys[r]];
            const sql::Value* v = At(r, vf);
            cell[i * C + j].Add(v);
            filled[i * C + j] = true;
            rowTot[i].Add(v);
            colTot[j].Add(v);
            grand.Add(v);
        }
        BoundSummary b;
        Summary s;
        s.field = x.valueField;
        s.agg = x.agg;
        b.s = &s;
        b.field = vf;
        b.number = x.number;
        auto value = [&](const Acc& a) { return SummaryText(b, a); };

        Block t;
        t.kind = Block::Kind::Table;
        t.depth = depth_;
        t.widths.push_back(20);
        Line caps;
        caps.kind = LineKind::Captions;
        caps.cells.push_back({x.rowCaption, Align::Left, 1});
        for (auto& [k, j] : colIx) {
            caps.cells.push_back(
                {FormatValue(k, NumberFormat{}, x.columnDatePattern), Align::Right, 1});
            t.widths.push_back(10);
        }
        if (x.rowTotals) {
            caps.cells.push_back({x.totalCaption, Align::Right, 1});
            t.widths.push_back(12);
        }
        if (!hasMain_ && !d_.IsSectionSuppressed("PageHeader"))
            PageTexts(t.head, static_cast<int>(caps.cells.size()));
        t.head.push_back(std::move(caps));
        for (auto& [k, i] : rowIx) {
            Line l;
            l.kind = LineKind::CrossRow;
            l.cells.push_back({FormatValue(k, NumberFormat{}, x.rowDatePattern), Align::Left, 1});
            for (size_t j = 0; j < C; ++j)
                l.cells.push_back(
                    {filled[i * C + j] ? value(cell[i * C + j]) : std::string(), Align::Right, 1});
            if (x.rowTotals) l.cells.push_back({value(rowTot[i]), Align::Right, 1});
            t.body.push_back(std::move(l));
        }
        if (x.columnTotals) {
            Line l;
            l.kind = LineKind::CrossTotals;
            l.style = Style::Heading;
            l.cells.push_back({x.totalCaption, Align::Left, 1});
            for (size_t j = 0; j < C; ++j) l.cells.push_back({value(colTot[j]), Align::Right, 1});
            if (x.rowTotals) l.cells.push_back({value(grand), Align::Right, 1});
            t.body.push_back(std::move(l));
        }
        out_.blocks.push_back(std::move(t));
    }
}

std::string JoinCells(const Line& l) {
    size_t n = l.cells.size();
    while (n > 0 && l.cells[n - 1].text.empty()) --n;
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i) s += " | ";
        s += l.cells[i].text;
    }
    return s;
}

QString Esc(const std::string& s) {
    return QString::fromStdString(s).toHtmlEscaped();
}

const char* AlignAttr(Align a) {
    switch (a) {
        case Align::Left:
            return "left";
        case Align::Center:
            return "center";
        case Align::Right:
            return "right";
    }
    return "left";
}

}  // namespace

Layout Lay(const Design& design) {
    Layout out;
    out.landscape = design.IsLandscape();
    out.pageNumbers = !design.IsSectionSuppressed("PageFooter");
    Layouter(design, 0, out).Run();
    return out;
}

std::vector<std::string> TextLines(const Layout& layout) {
    std::vector<std::string> lines;
    for (const auto& b : layout.blocks) {
        if (b.kind == Block::Kind::Text) {
            lines.push_back(JoinCells(b.text));
            continue;
        }
        for (const auto& l : b.head) lines.push_back(JoinCells(l));
        for (const auto& l : b.body) lines.push_back(JoinCells(l));
    }
    return lines;
}

std::vector<std::string> RenderLines(const Design& design) {
    return TextLines(Lay(design));
}

std::string RenderText(const Design& design) {
    std::string s;
    for (const auto& l : RenderLines(design)) {
        s += l;
        s += '\n';
    }
    return s;
}

std::string RenderHtml(const Layout& layout) {
    QString h;
    h.reserve(4096);
    h += "<html><head><meta charset=\"utf-8\"></head><body style=\"font-family:sans-serif; "
         "font-size:9pt\">\n";

    auto style = [](Style s) -> const char* {
        switch (s) {
            case Style::Title:
                return "font-size:14pt; font-weight:bold;";
            case Style::Heading:
                return "font-weight:bold;";
            case Style::Small:
                return "font-size:7pt;";
            case Style::Normal:
                return "";
        }
        return "";
    };
    // widths: the row that carries the columns' widths (percent), or null.
    auto row = [&](const Line& l, const std::vector<int>* widths, int total) {
        const char* tag = l.kind == LineKind::Captions ? "th" : "td";
        const char* st = style(l.style);
        h += "<tr>";
        for (size_t i = 0; i < l.cells.size(); ++i) {
            const Cell& c = l.cells[i];
            h += '<';
            h += tag;
            if (c.span > 1) h += QStringLiteral(" colspan=\"%1\"").arg(c.span);
            if (widths && i < widths->size() && total > 0)
                h += QStringLiteral(" width=\"%1%\"").arg((*widths)[i] * 100 / total);
            if (c.align != Align::Left || l.kind == LineKind::Captions) {
                h += " align=\"";
                h += AlignAttr(c.align);
                h += '"';
            }
            if (*st || (l.kind == LineKind::GroupHeader && l.level > 1)) {
                h += " style=\"";
                h += st;
                if (l.kind == LineKind::GroupHeader && l.level > 1)
                    h += QStringLiteral(" padding-left:%1px;").arg(8 * (l.level - 1));
                h += '"';
            }
            h += '>';
            h += Esc(c.text);
            h += "</";
            h += tag;
            h += '>';
        }
        h += "</tr>\n";
    };
    auto fullRow = [](const Line& l, size_t n) {
        if (l.cells.size() != n) return false;
        for (const auto& c : l.cells)
            if (c.span != 1) return false;
        return true;
    };

    for (const auto& b : layout.blocks) {
        QString indent = b.depth > 0
                             ? QStringLiteral(" style=\"margin-left:%1px\"").arg(12 * b.depth)
                             : QString();
        if (b.kind == Block::Kind::Text) {
            const Cell& c = b.text.cells.front();
            h += QStringLiteral("<p align=\"%1\"%2><span style=\"%3\">")
                     .arg(AlignAttr(c.align), indent, style(b.text.style));
            h += Esc(c.text);
            h += "</span></p>\n";
            continue;
        }
        int total = std::accumulate(b.widths.begin(), b.widths.end(), 0);
        h += QStringLiteral(
                 "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" border=\"0\"%1>\n")
                 .arg(indent);
        bool widthsGiven = false;
        if (!b.head.empty()) {
            h += "<thead>\n";
            for (const auto& l : b.head) {
                bool w = !widthsGiven && fullRow(l, b.widths.size());
                row(l, w ? &b.widths : nullptr, total);
                widthsGiven = widthsGiven || w;
            }
            h += "</thead>\n";
        }
        for (const auto& l : b.body) {
            bool w = !widthsGiven && fullRow(l, b.widths.size());
            row(l, w ? &b.widths : nullptr, total);
            widthsGiven = widthsGiven || w;
        }
        h += "</table>\n";
    }
    h += "</body></html>\n";
    return h.toStdString();
}

std::string RenderHtml(const Design& design) {
    return RenderHtml(Lay(design));
}

std::unique_ptr<QTextDocument> RenderDocument(const Design& design) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setHtml(QString::fromStdString(RenderHtml(design)));
    return doc;
}

}  // namespace report
