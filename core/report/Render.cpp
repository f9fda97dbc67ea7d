#include "core/report/Render.h"

#include <QString>
#include <QTextDocument>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <thread>
#include <utility>

#include "core/report/Grouping.h"
#include "core/report/Summaries.h"
#include "core/sql/Names.h"

namespace report {

namespace {

// Field names match as the database matches column names.
using sql::SameName;

// One group level of the main table as its body prints it.
struct GroupLevel {
    const Group* group = nullptr;
    int field = -1;  // the group's field in the rows
    bool headerShown = true;
    bool footerShown = true;
    SummarySet sums;
    // The footer names its group as the header does, by the group's first row.
    size_t firstRow = 0;
};

// Page breaks the groups ask for: a group that starts on a new page (never
// the table's first) breaks before the next line printed, its header or else
// its first detail line.
class PageBreaks {
  public:
    // Groups from this level inwards start at the current row.
    void GroupsStart(const std::vector<GroupLevel>& levels, size_t from) {
        for (size_t gi = from; gi < levels.size(); ++gi)
            if (levels[gi].group->newPage) pending_ = true;
    }
    // Whether the next line printed starts a page; it does, so no other does.
    bool Take() { return std::exchange(pending_, false); }

  private:
    bool pending_ = false;
};

class Layouter {
  public:
    Layouter(const Design& d, int depth, Layout& out, LayWatch* watch = nullptr)
        : d_(d), depth_(depth), out_(out), watch_(watch) {}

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
        if (depth_ == 0 && watch_) {
            // the passes through the rows: the main table's, and two of
            // each cross-tab shown
            long long passes = hasMain_ ? 1 : 0;
            for (const auto& x : d_.CrossTabs())
                if (!d_.IsSuppressed(x.name) &&
                    !d_.IsSectionSuppressed(x.place == Place::ReportFooter ? "ReportFooter"
                                                                           : "ReportHeader"))
                    passes += 2;
            watch_->rows = 0;
            watch_->total = passes * static_cast<long long>(rs_->RecordCount());
        }
        if (depth_ == 0 && !d_.Notice().empty()) {
            Block b;
            b.kind = Block::Kind::Text;
            b.text.kind = LineKind::Text;
            b.text.style = Style::Heading;
            b.text.cells.push_back({d_.Notice(), Align::Left, 1});
            out_.blocks.push_back(std::move(b));
        }
        if (!d_.IsSectionSuppressed("ReportHeader")) Texts(Place::ReportHeader, LineKind::Text);
        if (!hasMain_ && !crossShown && !d_.IsSectionSuppressed("PageHeader"))
            Texts(Place::PageHeader, LineKind::PageText);
        if (!d_.IsSectionSuppressed("ReportHeader")) {
            CrossTabs(Place::ReportHeader);
            Subreports(Place::ReportHeader);
        }
        // Laid out off the window's thread (a long report), the footer's
        // subreports are laid out beside the main table, each on a thread of
        // its own: each goes through every row, and none needs another's
        // lines.
        Beside beside;
        if (watch_ && !d_.IsSectionSuppressed("ReportFooter"))
            for (const auto& s : d_.Subreports())
                if (Laid(s, Place::ReportFooter)) beside.Start(&s, *s.design, depth_ + 1, watch_);
        MainTable();
        if (!d_.IsSectionSuppressed("ReportFooter")) {
            Texts(Place::ReportFooter, LineKind::Text);
            CrossTabs(Place::ReportFooter);
            Subreports(Place::ReportFooter, &beside);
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

    // Field `field` of a row (a view of its text); null for no field.
    std::optional<sql::Value> At(size_t row, int field) const {
        if (field < 0) return std::nullopt;
        return rs_->At(static_cast<int>(row), field);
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

    bool Laid(const Subreport& s, Place place) const {
        return s.place == place && !d_.IsSuppressed(s.name) && s.design;
    }

    // Subreports laid out on threads of their own while the main table is:
    // each into a layout of its own, joined (and its failure rethrown) where
    // it prints. Whatever happens meanwhile, every thread has ended before
    // the layout does.
    class Beside {
      public:
        Beside() = default;
        Beside(const Beside&) = delete;
        Beside& operator=(const Beside&) = delete;
        ~Beside() {
            for (auto& [s, part] : parts_)
                if (part->thread.joinable()) part->thread.join();
        }
        void Start(const Subreport* s, const Design& d, int depth, LayWatch* watch) {
            auto part = std::make_unique<Part>();
            Part* p = part.get();
            p->thread = std::thread([p, &d, depth, watch] {
                try {
                    Layouter(d, depth, p->laid, watch).Run();
                } catch (...) {
                    p->error = std::current_exception();
                }
            });
            parts_.emplace_back(s, std::move(part));
        }
        // The blocks of s, once laid; false when s was not started here.
        bool Take(const Subreport* s, std::vector<Block>& into) {
            for (auto& [started, part] : parts_) {
                if (started != s) continue;
                if (part->thread.joinable()) part->thread.join();
                if (part->error) std::rethrow_exception(part->error);
                for (Block& b : part->laid.blocks) into.push_back(std::move(b));
                part->laid.blocks.clear();
                return true;
            }
            return false;
        }

      private:
        struct Part {
            std::thread thread;
            Layout laid;
            std::exception_ptr error;
        };
        std::vector<std::pair<const Subreport*, std::unique_ptr<Part>>> parts_;
    };
    void Subreports(Place place, Beside* beside = nullptr) {
        for (const auto& s : d_.Subreports()) {
            if (!Laid(s, place)) continue;
            if (beside && beside->Take(&s, out_.blocks)) continue;
            Layouter(*s.design, depth_ + 1, out_, watch_).Run();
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

    // The main table in its parts: its columns, group levels and summaries
    // bound to the rows; its head, which every page repeats; its body.
    void MainTable();
    TableColumns VisibleColumns() const;
    BoundSummary BindSummary(const Summary& s, const TableColumns& t) const;
    SummarySet BindSummaries(const std::vector<Summary>& sums, const TableColumns& t) const;
    std::vector<GroupLevel> BindGroups(const TableColumns& t) const;
    Block TableBlock(const TableColumns& t) const;
    void Body(report::Body& body, const TableColumns& t, std::vector<GroupLevel>& levels,
              const Grouping& grouping, SummarySet& totals) const;
    void OpenGroup(report::Body& body, const TableColumns& t, size_t gi, GroupLevel& g, size_t row,
                   PageBreaks& breaks) const;
    void CloseGroup(report::Body& body, const TableColumns& t, size_t gi,
                    const GroupLevel& g) const;
    std::string GroupValueText(const GroupLevel& g, size_t row) const;
    std::shared_ptr<const DetailSource> Details(const TableColumns& t) const;

    void CrossTabs(Place place);

    // Where a pass through the rows is (row k of it): a stop asked for ends
    // the layout here, and the watch is told how far it is.
    void Passed(size_t k) const {
        if (!watch_) return;
        if (watch_->stop) throw LayStopped();
        if (depth_ == 0) watch_->rows = passed_ + static_cast<long long>(k);
    }
    void PassDone(size_t rows) const {
        if (watch_ && depth_ == 0) watch_->rows = passed_ += static_cast<long long>(rows);
    }

    const Design& d_;
    int depth_;
    Layout& out_;
    LayWatch* watch_ = nullptr;
    const sql::Recordset* rs_ = nullptr;
    bool hasData_ = false;
    bool hasMain_ = true;
    mutable long long passed_ = 0;  // rows of the passes done (the watch's count)
};

// The columns, group levels and summaries are bound to the rows first, so a
// missing field is refused before anything is laid out; then the head, then
// the body row by row, then the report totals.
void Layouter::MainTable() {
    if (!hasMain_) return;
    const TableColumns t = VisibleColumns();
    std::vector<GroupLevel> levels = BindGroups(t);
    SummarySet totals = BindSummaries(d_.ReportTotals(), t);

    Block table = TableBlock(t);
    std::vector<int> groupFields;
    for (const auto& g : levels) groupFields.push_back(g.field);
    const Grouping grouping(d_.Groups(), groupFields, *rs_);
    table.body.SetDetails(Details(t));
    Body(table.body, t, levels, grouping, totals);

    if (!totals.bound.empty() && !d_.IsSectionSuppressed("ReportFooter"))
        table.body.push_back(SummaryLine(LineKind::Totals, 0, d_.TotalsCaption(), t, totals));

    if (!table.head.empty() || !table.body.empty()) out_.blocks.push_back(std::move(table));
}

TableColumns Layouter::VisibleColumns() const {
    TableColumns t;
    for (const auto& c : d_.ColumnList()) {
        if (!d_.ColumnShown(c)) continue;
        t.cols.push_back(&c);
        t.fields.push_back(Field(c.field, "column"));
    }
    t.span = std::max<int>(1, static_cast<int>(t.cols.size()));
    return t;
}

// A summary prints under the column of its field, formatted as that column
// is, unless it gives a format of its own; hidden with its column.
BoundSummary Layouter::BindSummary(const Summary& s, const TableColumns& t) const {
    BoundSummary b;
    b.s = &s;
    b.field = s.field.empty() ? -1 : Field(s.field, "summary");
    b.hidden = d_.IsSuppressed(SummaryName(s));
    const Column* under = nullptr;
    for (const auto& c : d_.ColumnList())
        if (!s.field.empty() && SameName(c.field, s.field)) {
            under = &c;
            break;
        }
    if (under) {
        if (!d_.ColumnShown(*under)) b.hidden = true;
        for (size_t i = 0; i < t.cols.size(); ++i)
            if (t.cols[i] == under) b.column = static_cast<int>(i);
        b.number = under->number;
        b.datePattern = under->datePattern;
    }
    if (s.number) b.number = *s.number;
    return b;
}

SummarySet Layouter::BindSummaries(const std::vector<Summary>& sums, const TableColumns& t) const {
    SummarySet set;
    for (const auto& s : sums) set.bound.push_back(BindSummary(s, t));
    set.Reset();
    return set;
}

std::vector<GroupLevel> Layouter::BindGroups(const TableColumns& t) const {
    std::vector<GroupLevel> levels;
    const auto& groups = d_.Groups();
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        GroupLevel g;
        g.group = &groups[gi];
        g.field = Field(groups[gi].field, "group");
        g.sums = BindSummaries(groups[gi].totals, t);
        g.headerShown = !d_.IsSectionSuppressed("GroupHeader" + std::to_string(gi + 1));
        g.footerShown = !d_.IsSectionSuppressed("GroupFooter" + std::to_string(gi + 1));
        levels.push_back(std::move(g));
    }
    return levels;
}

// The table with its column widths and its head, which the pages repeat
// wherever the table runs on: the page-header texts, the band headings and
// the column captions.
Block Layouter::TableBlock(const TableColumns& t) const {
    Block table;
    table.kind = Block::Kind::Table;
    table.depth = depth_;
    for (const Column* c : t.cols) {
        table.widths.push_back(std::max(1, c->width));
        table.whole.push_back(c->align == Align::Right || !c->datePattern.empty());
        table.key.push_back(c->identifies && !table.whole.back());
        table.wraps.push_back(c->wraps && !table.whole.back());
    }
    if (table.widths.empty()) table.widths.push_back(40);
    if (d_.IsSectionSuppressed("PageHeader")) return table;

    PageTexts(table.head, t.span);
    // Band headings over their columns, one cell across each run of adjacent
    // columns under the same band.
    bool banded = false;
    for (const Column* c : t.cols) banded = banded || d_.BandOf(*c);
    if (banded) {
        Line l;
        l.kind = LineKind::Captions;
        for (size_t i = 0; i < t.cols.size();) {
            const Band* b = d_.BandOf(*t.cols[i]);
            size_t j = i + 1;
            while (b && j < t.cols.size() && d_.BandOf(*t.cols[j]) == b) ++j;
            l.cells.push_back(
                {b ? b->caption : std::string(), Align::Center, static_cast<int>(j - i)});
            i = j;
        }
        table.head.push_back(std::move(l));
    }
    if (!t.cols.empty()) {
        Line l;
        l.kind = LineKind::Captions;
        for (const Column* c : t.cols)
            l.cells.push_back(
                {c->captionText.empty() ? c->caption : d_.GetText(c->captionText), c->align, 1});
        table.head.push_back(std::move(l));
    }
    return table;
}

// The rows in group order: where a row starts new groups, the footers of the
// groups it ends (innermost first) and the headers of those it starts
// (outermost first); every row counts in its groups' summaries and the
// report totals, and prints as a detail line.
void Layouter::Body(report::Body& body, const TableColumns& t, std::vector<GroupLevel>& levels,
                    const Grouping& grouping, SummarySet& totals) const {
    const bool details = !d_.IsSectionSuppressed("Details") && !t.cols.empty();
    PageBreaks breaks;
    // Repeats are blanked within a run of rows of the same innermost group:
    // the row before, while the run goes on.
    long long previous = -1;
    const auto& order = grouping.Order();
    for (size_t k = 0; k < order.size(); ++k) {
        if (watch_ && k % 1024 == 0) Passed(k);
        const size_t row = order[k];
        const size_t level = grouping.BreakLevel(k);
        if (level < levels.size()) {
            if (k > 0) {
                for (size_t gi = levels.size(); gi-- > level;) CloseGroup(body, t, gi, levels[gi]);
                breaks.GroupsStart(levels, level);
            }
            previous = -1;
            for (size_t gi = level; gi < levels.size(); ++gi)
                OpenGroup(body, t, gi, levels[gi], row, breaks);
        }

        for (auto& g : levels) g.sums.Add(*rs_, row);
        totals.Add(*rs_, row);

        if (details) body.PushDetail(static_cast<long long>(row), previous, breaks.Take());
        previous = static_cast<long long>(row);
    }
    if (!order.empty())
        for (size_t gi = levels.size(); gi-- > 0;) CloseGroup(body, t, gi, levels[gi]);
    PassDone(order.size());
}

void Layouter::OpenGroup(report::Body& body, const TableColumns& t, size_t gi, GroupLevel& g,
                         size_t row, PageBreaks& breaks) const {
    g.sums.Reset();
    g.firstRow = row;
    if (!g.headerShown) return;
    Line l;
    l.kind = LineKind::GroupHeader;
    l.level = static_cast<int>(gi) + 1;
    l.style = Style::Heading;
    l.cells.push_back({g.group->caption + GroupValueText(g, row), Align::Left, t.span});
    l.newPage = breaks.Take();
    body.push_back(std::move(l));
}

void Layouter::CloseGroup(report::Body& body, const TableColumns& t, size_t gi,
                          const GroupLevel& g) const {
    if (!g.footerShown) return;
    std::string label = g.group->footerCaption;
    std::string value = GroupValueText(g, g.firstRow);
    if (!value.empty()) label += (label.empty() ? "" : " ") + value;
    body.push_back(SummaryLine(LineKind::GroupFooter, static_cast<int>(gi) + 1, label, t, g.sums));
}

std::string Layouter::GroupValueText(const GroupLevel& g, size_t row) const {
    const std::optional<sql::Value> v = At(row, g.field);
    return v ? FormatValue(*v, NumberFormat{}, g.group->datePattern) : std::string();
}

// The columns' fields and formats, for setting detail lines when they are
// asked for; the rows shared, not copied.
std::shared_ptr<const DetailSource> Layouter::Details(const TableColumns& t) const {
    auto d = std::make_shared<DetailSource>();
    if (hasData_) d->rows = *rs_;
    for (size_t i = 0; i < t.cols.size(); ++i) {
        const Column& c = *t.cols[i];
        d->cols.push_back(
            {t.fields[i], c.align, c.number, c.datePattern, c.blankZero, c.suppressRepeats});
    }
    return d;
}

void Layouter::CrossTabs(Place place) {
    for (const auto& x : d_.CrossTabs()) {
        if (x.place != place || d_.IsSuppressed(x.name)) continue;
        int rf = Field(x.rowField, "cross-tab row");
        int cf = Field(x.columnField, "cross-tab column");
        int vf = Field(x.valueField, "cross-tab value");
        const size_t nrows = hasData_ ? static_cast<size_t>(rs_->RecordCount()) : 0;

        // Dates count by the day.
        auto key = [](const std::optional<sql::Value>& v) {
            if (v && v->IsDate()) {
                std::string s = v->DateText();
                return sql::Value::Date(s.substr(0, 10) + " 00:00:00");
            }
            return v ? sql::Value(*v) : sql::Value();  // a copy holds its own text
        };
        auto less = [](const sql::Value& a, const sql::Value& b) {
            return CompareValues(a, b) < 0;
        };
        // Each row's label and column are kept as the number of their key
        // in the order first met (four bytes each), not as copies of the
        // keys: over a long report those copies (a date's text is no short
        // one) took more than the packed rows themselves. Once every key is
        // known, the numbers go to the keys' places in their order.
        std::map<sql::Value, size_t, decltype(less)> rowIx(less), colIx(less);
        std::vector<std::uint32_t> rowOf(nrows), colOf(nrows);
        for (size_t r = 0; r < nrows; ++r) {
            if (r % 4096 == 0) Passed(r);
            const size_t rows = rowIx.size(), cols = colIx.size();
            rowOf[r] =
                static_cast<std::uint32_t>(rowIx.emplace(key(At(r, rf)), rows).first->second);
            colOf[r] =
                static_cast<std::uint32_t>(colIx.emplace(key(At(r, cf)), cols).first->second);
        }
        PassDone(nrows);
        std::vector<size_t> rowAt(rowIx.size()), colAt(colIx.size());
        size_t n = 0;
        for (auto& [k, i] : rowIx) {
            rowAt[i] = n;
            i = n++;
        }
        n = 0;
        for (auto& [k, i] : colIx) {
            colAt[i] = n;
            i = n++;
        }
        const size_t R = rowIx.size(), C = colIx.size();
        std::vector<Acc> cell(R * C), rowTot(R), colTot(C);
        std::vector<bool> filled(R * C, false);
        Acc grand;
        for (size_t r = 0; r < nrows; ++r) {
            if (r % 4096 == 0) Passed(r);
            size_t i = rowAt[rowOf[r]], j = colAt[colOf[r]];
            const std::optional<sql::Value> value = At(r, vf);
            const sql::Value* v = value ? &*value : nullptr;
            cell[i * C + j].Add(v);
            filled[i * C + j] = true;
            rowTot[i].Add(v);
            colTot[j].Add(v);
            grand.Add(v);
        }
        PassDone(nrows);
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
        t.whole.push_back(false);
        t.key.push_back(true);  // the row labels say which row it is
        Line caps;
        caps.kind = LineKind::Captions;
        caps.cells.push_back({x.rowCaption, Align::Left, 1});
        for (auto& [k, j] : colIx) {
            caps.cells.push_back(
                {FormatValue(k, NumberFormat{}, x.columnDatePattern), Align::Right, 1});
            t.widths.push_back(10);
            t.whole.push_back(true);
            t.key.push_back(false);
        }
        if (x.rowTotals) {
            caps.cells.push_back({x.totalCaption, Align::Right, 1});
            t.widths.push_back(12);
            t.whole.push_back(true);
            t.key.push_back(false);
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

Line DetailSource::Detail(long long row, long long previous, bool newPage,
                          const Unset& unset) const {
    Line l;
    l.kind = LineKind::Detail;
    l.newPage = newPage;
    l.cells.reserve(cols.size());
    for (size_t k = 0; k < cols.size(); ++k) {
        const Col& c = cols[k];
        std::string text;
        if (c.field >= 0) {
            const sql::Value v = rows.At(static_cast<int>(row), c.field);
            if (!(unset && unset(k, v)) && !(c.blankZero && v.IsNumber() && v.Number() == 0) &&
                !(c.suppressRepeats && previous >= 0 &&
                  CompareValues(v, rows.At(static_cast<int>(previous), c.field)) == 0))
                text = FormatValue(v, c.number, c.datePattern);
        }
        l.cells.push_back({std::move(text), c.align, 1});
    }
    return l;
}

Line Body::At(size_t i, const DetailSource::Unset& unset) const {
    const Entry& e = entries_[i];
    if (e.previous == kHeld) return held_[e.row];
    const std::uint32_t before = e.previous & 0x7FFFFFFFu;
    return details_->Detail(e.row, static_cast<long long>(before) - 1,
                            (e.previous & 0x80000000u) != 0, unset);
}

bool Body::NewPage(size_t i) const {
    const Entry& e = entries_[i];
    if (e.previous == kHeld) return held_[e.row].newPage;
    return (e.previous & 0x80000000u) != 0;
}

void Body::push_back(Line l) {
    entries_.push_back({static_cast<std::uint32_t>(held_.size()), kHeld});
    held_.push_back(std::move(l));
}

void Body::PushDetail(long long row, long long previous, bool newPage) {
    entries_.push_back({static_cast<std::uint32_t>(row),
                        static_cast<std::uint32_t>(previous + 1) | (newPage ? 0x80000000u : 0u)});
}

Layout Lay(const Design& design, LayWatch* watch) {
    Layout out;
    out.landscape = design.IsLandscape();
    out.pageNumbers = !design.IsSectionSuppressed("PageFooter");
    Layouter(design, 0, out, watch).Run();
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
