#pragma once

#include <QDate>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/report/Format.h"
#include "core/sql/Recordset.h"

namespace report {

// A design that names a field its data lacks, an object it does not have, and
// the like. Thrown when the report is laid out or the object addressed.
class DesignError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class Align { Left, Center, Right };
enum class Agg { Sum, Count, Min, Max, Average };
enum class Style { Normal, Title, Heading, Small };
enum class Order { Ascending, Descending, Original };

// Where a text object, a cross-tab or a subreport prints. Page-header texts
// repeat on every page above the column captions.
enum class Place { ReportHeader, PageHeader, ReportFooter };

// A printed text addressed by its object name (shop name, titles, date
// ranges). A text with a date pattern and no text of its own prints the day
// the report is laid out ("Printed: " prefix and the like go into `prefix`).
struct TextObject {
    std::string name;
    Place place = Place::ReportHeader;
    std::string text;
    Style style = Style::Normal;
    Align align = Align::Center;
    std::string datePattern;  // non-empty: prints the print date by this pattern
    std::string prefix;
    bool hidden = false;  // starts suppressed; a site shows it with Suppress(name, false)
};

// One detail column: a field of the data, its caption, its width in
// characters and how its values print.
struct Column {
    std::string field;
    std::string caption;
    int width = 10;
    Align align = Align::Left;
    NumberFormat number;
    std::string datePattern;
    std::string name;  // object name; the field's name when empty
    // A text object whose text is the caption (a column-heading text field
    // that a site sets); the caption above when empty.
    std::string captionText;
    bool blankZero = false;  // a zero prints as nothing
    bool suppressRepeats =
        false;  // a value equal to the one above it in the group prints as nothing
    // The column says which row it is (a barcode, a number, a name, a
    // description): its values print whole on paper; the other columns give
    // way first. Txt sets it from the field's name (IdentifiesRow).
    bool identifies = false;
    // A long text of words (a description, a name, a narration): where the
    // page is short of room it wraps onto more lines, and so gives its room
    // before a short text (a pack, a book number, a count) is cut. Txt sets
    // it from the field's name (LongText).
    bool wraps = false;
};

// Whether a text field names the row it is on: a barcode, a description, a
// name, an account or an item, a number ("...No", "...Code", "...ID"), the
// line number "R".
bool IdentifiesRow(std::string_view field);

// Whether a text field holds words that may wrap: a description, a name,
// an account, an item, a narration, an address; not a number or a code
// ("...No", "...Code", "...ID").
bool LongText(std::string_view field);

// Compact column makers for designs.
Column Txt(std::string field, std::string caption, int width = 20);
// Right-aligned number with fixed decimals and thousands grouping.
Column Num(std::string field, std::string caption, int width = 12, int decimals = 2,
           bool thousands = true);
Column Day(std::string field, std::string caption, std::string pattern = "dd/mm/yyyy",
           int width = 10);

// A heading over several adjacent columns (a figure shown as three values,
// say). Suppressing the band hides its heading and all its columns.
struct Band {
    std::string name;
    std::string caption;
    std::vector<std::string> columns;  // column object names
};

// A summary over the rows of a group or of the whole report. It prints under
// the column that shows its field; a summary whose field has no column (and a
// count over no field) prints after the columns with its label.
struct Summary {
    std::string field;  // empty with Count: counts the rows
    Agg agg = Agg::Sum;
    std::string name;                    // object name; "<Agg>Of<field>" when empty
    std::string label;                   // used when it has no column to print under
    std::optional<NumberFormat> number;  // the column's format when unset
};

// Compact summary makers.
Summary Sum(std::string field, std::string name = {});
Summary Average(std::string field, std::string name = {});
Summary Min(std::string field, std::string name = {});
Summary Max(std::string field, std::string name = {});
// Counts the rows (field empty) or the rows whose field is not null.
Summary Count(std::string name = {}, std::string label = "Count", std::string field = {});

// A group level: the rows that share a field's value, with a header that
// prints the value and a footer with the group's summaries. Levels are listed
// outermost first; the sections are named GroupHeader1 / GroupFooter1 for the
// outermost level, GroupHeader2 / GroupFooter2 for the next, and so on.
struct Group {
    std::string field;
    std::string caption;                  // printed before the value in the header
    std::vector<Summary> totals;          // printed in the footer
    std::string footerCaption = "Total";  // footer label: "<footerCaption> <value>"
    Order order = Order::Ascending;       // Original keeps the order of first appearance
    std::string datePattern;              // how a date value prints in header and footer
    bool newPage = false;                 // each group after the first starts a page
};

// A table of one value summed over two fields: a row per value of rowField,
// a column per value of columnField (dates by day), with row and column
// totals.
struct CrossTab {
    std::string name = "CrossTab";
    std::string rowField;
    std::string columnField;
    std::string valueField;
    std::string rowCaption;                // heading of the row labels
    std::string rowDatePattern;            // how date row labels print
    std::string columnDatePattern = "dd";  // how date column headings print
    NumberFormat number{2, true};
    Agg agg = Agg::Sum;
    bool rowTotals = true;
    bool columnTotals = true;
    std::string totalCaption = "Total";
    Place place = Place::ReportHeader;
};

// A group level in one call: By("DepartmentName", "Department: ", {Sum("Total")}).
Group By(std::string field, std::string caption = {}, std::vector<Summary> totals = {},
         std::string footerCaption = "Total", Order order = Order::Ascending);

class Design;

// A design printed inside another one. ShowReport feeds it the rows of its
// parent when sameRows is set.
struct Subreport {
    std::string name;
    std::shared_ptr<Design> design;
    Place place = Place::ReportFooter;
    bool sameRows = true;
};

// Text objects that carry the same thing go by the same name in every
// design: "ShopName", "ShopAddress", "ShopPhone", "Title", "DateRange",
// "Period".
//
// A report design: named objects (texts, columns, summaries, cross-tabs,
// subreports) and named sections, given its rows as a recordset. An instance
// keeps its texts and flags until they are set again; its rows until
// DiscardSavedData or the next SetDataSource.
class Design {
  public:
    explicit Design(std::string name);
    // Its rows, where it holds the last of a long report's, are freed off
    // the window's thread (LetRowsGo).
    ~Design();
    Design(const Design&) = default;
    Design& operator=(const Design&) = default;

    const std::string& Name() const { return name_; }

    // --- declaring (compact, chainable) ---
    Design& Text(TextObject t);
    Design& Text(std::string name, Place place, std::string text = {}, Style style = Style::Normal,
                 Align align = Align::Center);
    Design& Columns(std::vector<Column> columns);
    Design& AddColumn(Column c);
    Design& AddBand(Band b);
    Design& GroupBy(Group g);
    Design& Totals(std::vector<Summary> totals, std::string caption = "Grand Total");
    Design& Cross(CrossTab c);
    Design& AddSubreport(std::string name, std::shared_ptr<Design> design,
                         Place place = Place::ReportFooter, bool sameRows = true);
    // Rows the design fetches itself when it is shown without data handed over.
    Design& StoredQuery(std::string sql);
    Design& Landscape(bool on = true);
    // Its rows keep every field of the query, not only those it prints: for
    // a design whose rows are read beyond what it prints (SharedRs after
    // the run, checked field by field).
    Design& HoldEveryField(bool on = true);
    bool HoldsEveryField() const { return everyField_; }

    // --- using an instance ---
    // The text of a text object; DesignError when the design has no such object.
    void SetText(const std::string& object, std::string text);
    const std::string& GetText(const std::string& object) const;
    // Hides or shows one object: a text, a column (its caption, values and
    // the summaries under it), a summary, a cross-tab or a subreport.
    void Suppress(const std::string& object, bool on = true);
    bool IsSuppressed(const std::string& object) const;
    // Hides or shows a whole section: "ReportHeader", "PageHeader",
    // "GroupHeader<n>", "Details", "GroupFooter<n>", "ReportFooter",
    // "PageFooter" (the page numbers). Names match ignoring case and the
    // word "Section": "GroupHeaderSection1", "DetailSection1" work too.
    void SuppressSection(const std::string& section, bool on = true);
    bool IsSectionSuppressed(const std::string& section) const;

    // Drops the rows the instance holds.
    void DiscardSavedData();
    // Gives the instance a copy of the rows (the caller's recordset may move on
    // or be replaced afterwards without touching them).
    void SetDataSource(const sql::Recordset& rows);
    void SetDataSource(std::shared_ptr<const sql::Recordset> rows);
    bool HasData() const { return rows_ != nullptr; }
    const std::shared_ptr<const sql::Recordset>& Data() const { return rows_; }
    const std::string& StoredQueryText() const { return storedQuery_; }
    // The fields of its rows that the design reads: those of its columns
    // (shown or not: a site may show one after the rows came), group levels,
    // summaries and cross-tabs, and of the subreports fed the same rows;
    // each once, in the order first named. Empty when it reads none, or
    // holds every field (HoldEveryField).
    std::vector<std::string> FieldsRead() const;

    Design& Subreport(const std::string& name);
    const std::vector<report::Subreport>& Subreports() const { return subreports_; }

    // A copy of the instance as it stands (its texts, flags and rows, its
    // subreports copied too): what a run lays out off the window's thread,
    // so that the instance itself (a shared one) may be given new texts or
    // rows meanwhile without touching what that thread reads.
    std::shared_ptr<Design> Snapshot() const;

    // The day print-date texts show; today when unset.
    void SetPrintDate(QDate d) { printDate_ = d; }

    // A line printed above everything else on the sheet, for one run (the
    // showing sequence sets it on every run, "" for none): what makes the
    // figures not final, say.
    void SetNotice(std::string text) { notice_ = std::move(text); }
    const std::string& Notice() const { return notice_; }

    // Read by the renderers.
    const std::vector<TextObject>& TextObjects() const { return texts_; }
    const std::vector<Column>& ColumnList() const { return columns_; }
    const std::vector<Group>& Groups() const { return groups_; }
    const std::vector<Band>& Bands() const { return bands_; }
    // The band a column sits under, or null.
    const Band* BandOf(const Column& c) const;
    // Whether a column prints: neither it nor its band is suppressed.
    bool ColumnShown(const Column& c) const;
    const std::vector<Summary>& ReportTotals() const { return totals_; }
    const std::string& TotalsCaption() const { return totalsCaption_; }
    const std::vector<CrossTab>& CrossTabs() const { return crossTabs_; }
    bool IsLandscape() const { return landscape_; }
    QDate PrintDate() const;

  private:
    enum class Kind { Text, Column, Summary, CrossTab, Subreport, Band };
    void Declare(const std::string& object, Kind kind);
    static std::string Key(const std::string& s);

    std::string name_;
    std::vector<TextObject> texts_;
    std::vector<Column> columns_;
    std::vector<Group> groups_;
    std::vector<Band> bands_;
    std::vector<Summary> totals_;
    std::string totalsCaption_ = "Grand Total";
    std::vector<CrossTab> crossTabs_;
    std::vector<report::Subreport> subreports_;
    std::string storedQuery_;
    bool landscape_ = false;
    bool everyField_ = false;
    QDate printDate_;
    std::string notice_;

    std::map<std::string, Kind> objects_;     // by lower-case name
    std::map<std::string, bool> suppressed_;  // objects, by lower-case name
    std::map<std::string, bool> sections_;    // sections, by lower-case name
    std::shared_ptr<const sql::Recordset> rows_;
    void LetRowsGo();
};

// The name a summary goes by when the design gives it none: "SumOfTotal".
std::string SummaryName(const Summary& s);

}  // namespace report
