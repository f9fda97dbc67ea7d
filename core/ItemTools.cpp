/*
 * Builds the SQL texts and grid contents behind the document windows' item tools, and guards an
 * entry grid against losing lines that differ from what was saved, opened or listed. The query
 * builders only return text for the callers to run. FillEntryGrid and FillRepeatedBarcode replace
 * every grid row with painting suspended. LinesSnapshot turns a grid into text; the caller keeps
 * that text and later passes it to the May... checks, which compare it line by line, as a
 * multiset, with a fresh snapshot. CleanUpItems reads its rows first and then runs its updates,
 * all inside one transaction.
 */
#include "core/ItemTools.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <memory>

#include "core/ItemRules.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/DataSources.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Prompt.h"

namespace core {

namespace {

// Blanks, tabs and line breaks count as white; an all-white text trims to an empty view.
bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimWhite(std::string_view s) {
    while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
    return s;
}

// A whole number of at most 18 digits with an optional sign.
std::optional<long long> WholeNumber(std::string_view piece) {
    size_t i = 0;
    bool negative = false;
    if (!piece.empty() && (piece[0] == '-' || piece[0] == '+')) {
        negative = piece[0] == '-';
        i = 1;
    }
    // A bare sign or an empty piece has no digits and is refused. The 18-digit cap keeps v * 10 +
    // digit below the long long maximum (about 9.22e18). For example, "-42" gives i = 1, v = 42
    // and returns -42.
    if (i == piece.size() || piece.size() - i > 18) return std::nullopt;
    long long v = 0;
    for (; i < piece.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(piece[i]))) return std::nullopt;
        v = v * 10 + (piece[i] - '0');
    }
    return negative ? -v : v;
}

}  // namespace

// ---- Lists of items for an entry grid ----

std::string BarcodeRangeQuery(double from, double to) {
    return "select * from  items where barcode>=" + sql::NumberLiteral(from) +
           " and barcode<=" + sql::NumberLiteral(to) + "  order by Barcode ";
}

std::string DescriptionWordQuery(std::string_view word) {
    // The word is followed by a blank, so "Milk" matches "Milk 1L" but neither "Milkshake" nor a
    // description that is only "Milk".
    return "Select * from ItemView where Description like " +
           sql::QuoteN(std::string(word) + " %") + " and Price=1 Order by BarCode ";
}

std::string BarcodeListQuery(std::string_view innerList, ListOrder order) {
    // The inner list is placed between the parentheses as it stands, so both "15,13" and a
    // sub-query fit the same frame.
    return "select * from items where barcode in(" + std::string(innerList) +
           (order == ListOrder::Barcode ? ") order by Barcode" : ") order by Description");
}

int FillEntryGrid(ui::DataGrid& grid, sql::Recordset& items, ListDescription description) {
    // A column the grid lacks comes back negative; put then skips it, and that cell is simply not
    // filled.
    const int r = grid.FindColumn("R"), b = grid.FindColumn("BarCode"),
              d = grid.FindColumn("Description"), p = grid.FindColumn("Packing");
    const size_t cols = static_cast<size_t>(grid.Cols());
    grid.SetRedraw(false);
    grid.RemoveAll();
    int count = 0;
    // The loop reads from the recordset's current position to Eof and leaves it at Eof. count
    // numbers the R column from 1.
    for (; !items.Eof(); items.MoveNext()) {
        ++count;
        std::vector<std::string> row(cols);
        auto put = [&](int col, std::string text) {
            if (col >= 0) row[static_cast<size_t>(col)] = std::move(text);
        };
        put(r, std::to_string(count));
        put(b, sql::NumberLiteral(items.Number("BarCode")));
        put(d, description == ListDescription::Dash ? std::string("-") : items.Text("Description"));
        put(p, items.Text("Packing"));
        grid.AddRow(std::move(row));
    }
    grid.SetRedraw(true);
    return count;
}

long long RepeatCountOf(std::string_view boxText) {
    // The default rounding of the floating-point unit: halves to the even one.
    const double n = std::nearbyint(sql::LeadingNumber(boxText));
    // The test is written as !(n > 0) so that NaN, zero and negatives all give 0.
    if (!(n > 0)) return 0;
    // The cap at 9e18 stays below the long long maximum so the cast cannot overflow. A count that
    // large is still refused later against kMaxRepeatCount.
    if (n >= 9e18) return std::numeric_limits<long long>::max();
    return static_cast<long long>(n);
}

namespace {
// A barcode is a whole number.
std::string BarcodeRefusal(const char* field, std::string_view text) {
    // The column description is built once, on the first call. Declaring it "bigint" makes the
    // check a whole-number check.
    static const std::optional<NumericColumn> whole = NumericColumnOfDeclared("bigint");
    return TypedNumberRefusal(field, text, whole);
}
}  // namespace

std::string RepeatBoxesRefusal(std::string_view count, std::string_view barcode) {
    // the count may have a fraction: it is rounded (RepeatCountOf)
    if (std::string why = TypedNumberRefusal("Repeat", count, std::nullopt); !why.empty())
        return why;
    return BarcodeRefusal("Bar Code", barcode);
}

std::string BarcodeRangeRefusal(std::string_view from, std::string_view to) {
    if (std::string why = BarcodeRefusal("From Bar Code", from); !why.empty()) return why;
    return BarcodeRefusal("To Bar Code", to);
}

std::string RepeatRefusedMessage(long long count) {
    return "At most " + std::to_string(kMaxRepeatCount) + " lines can be made at once; " +
           std::to_string(count) + " were asked for.";
}

void FillRepeatedBarcode(ui::DataGrid& grid, long long count, double barcode) {
    const int r = grid.FindColumn("R"), b = grid.FindColumn("BarCode");
    const size_t cols = static_cast<size_t>(grid.Cols());
    const std::string code = sql::NumberLiteral(barcode);
    grid.SetRedraw(false);
    grid.RemoveAll();
    // At most kMaxRepeatCount rows are made whatever the count. A count of 0 or less leaves the
    // grid empty.
    for (long long i = 1; i <= count && i <= kMaxRepeatCount; ++i) {
        std::vector<std::string> row(cols);
        if (r >= 0) row[static_cast<size_t>(r)] = std::to_string(i);
        if (b >= 0) row[static_cast<size_t>(b)] = code;
        grid.AddRow(std::move(row));
    }
    grid.SetRedraw(true);
}

std::string LinesSnapshot(const ui::DataGrid& grid) {
    std::string out;
    const int b = grid.FindColumn("BarCode");
    // With a barcode column, only the barcode cell decides whether a row counts; without one, any
    // non-blank cell does.
    auto typed = [&](int row) {
        if (b >= 0) return !TrimWhite(grid.CellText(row, b)).empty();
        for (int col = 0; col < grid.Cols(); ++col)
            if (!TrimWhite(grid.CellText(row, col)).empty()) return true;
        return false;
    };
    for (int row = 0; row < grid.Rows(); ++row) {
        if (!typed(row)) continue;
        // Cells go in untrimmed and tab-separated, with one '\n' after each row. A grid with no
        // typed row gives "".
        for (int col = 0; col < grid.Cols(); ++col) {
            if (col) out += '\t';
            out += grid.CellText(row, col);
        }
        out += '\n';
    }
    return out;
}

namespace {

// The lines of a snapshot, one text each.
std::vector<std::string_view> SnapshotLines(std::string_view snapshot) {
    std::vector<std::string_view> out;
    // The loop stops when at reaches the end, so a final '\n' adds no empty line: "a\nb\n" gives
    // {"a", "b"}. The views point into snapshot, which must outlive them.
    for (size_t at = 0; at < snapshot.size();) {
        const size_t end = snapshot.find('\n', at);
        out.push_back(snapshot.substr(at, end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return out;
}

constexpr const char* kLabelCountColumn = "BarQty";
constexpr const char* kCloseQuestion = "Close the window and lose them?";
constexpr const char* kClearQuestion = "Clear the grid and lose them?";

// The lines of the grid that differ from a line of the snapshot in their
// label count alone, when every line that differs does; else 0.
int LinesWithOtherLabelCounts(const ui::DataGrid& grid, const std::string& snapshot) {
    const int col = grid.FindColumn(kLabelCountColumn);
    // Without a BarQty column, no difference can be a difference in label count alone.
    if (col < 0) return 0;
    // a snapshot line with its label count left out
    auto withoutCount = [col](std::string_view line) {
        std::string out;
        int at = 0;
        for (size_t start = 0;; ++at) {
            const size_t tab = line.find('\t', start);
            if (at > 0) out += '\t';
            if (at != col) out += line.substr(start, tab - start);
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        return out;
    };
    // the lines kept as they are first, then the rest by all but the count
    std::map<std::string_view, int> whole;
    // changed holds views into now, so now has to live until the function returns.
    const std::string now = LinesSnapshot(grid);
    for (std::string_view line : SnapshotLines(snapshot)) ++whole[line];
    std::vector<std::string_view> changed;
    for (std::string_view line : SnapshotLines(now)) {
        auto at = whole.find(line);
        // Each grid line cancels one equal snapshot line. Grid lines left without a partner are
        // the changed ones.
        if (at != whole.end() && at->second > 0)
            --at->second;
        else
            changed.push_back(line);
    }
    std::map<std::string, int> rest;
    for (const auto& [line, left] : whole)
        if (left > 0) rest[withoutCount(line)] += left;
    for (std::string_view line : changed) {
        auto at = rest.find(withoutCount(line));
        // Every changed line must pair with a left-over snapshot line that is equal apart from the
        // count. One failure gives 0. For example, snapshot "15\t2" and grid "15\t5" give one
        // changed line, rest {"15\t": 1}, and a result of 1.
        if (at == rest.end() || at->second <= 0) return 0;
        --at->second;
    }
    return static_cast<int>(changed.size());
}

bool MayLoseLines(ui::Prompt& prompt, const ui::DataGrid& grid, const std::string& snapshot,
                  const std::string& title, std::string question) {
    const std::string now = LinesSnapshot(grid);
    // An empty grid holds nothing typed, so it is let go even when the snapshot had lines.
    if (now.empty() || now == snapshot) return true;
    // Only the lines that differ from what was saved, opened or listed are
    // not saved: a saved line the grid still holds as it was is not counted.
    std::map<std::string_view, int> kept;
    for (std::string_view line : SnapshotLines(snapshot)) ++kept[line];
    int lines = 0;
    // Duplicates are counted by how many there are: a snapshot holding "A" once and a grid holding
    // "A" twice gives lines = 1.
    for (std::string_view line : SnapshotLines(now)) {
        auto at = kept.find(line);
        if (at != kept.end() && at->second > 0)
            --at->second;
        else
            ++lines;
    }
    // Only saved lines taken out: nothing typed is lost, but the grid no
    // longer shows what is saved.
    std::string what =
        lines == 0 ? std::string("The grid's lines were changed and the change is not saved. ")
                   : "The grid holds " + std::to_string(lines) +
                         (lines == 1 ? " line that is" : " lines that are") + " not saved. ";
    // Label counts are no part of a document (no save keeps them): where
    // they are all that changed, the lines are saved and the counts are
    // what is lost.
    if (const int counts = LinesWithOtherLabelCounts(grid, snapshot);
        counts > 0 && lines > 0 && counts == lines) {
        const int col = grid.FindColumn(kLabelCountColumn);
        what = "Only the label counts typed in " + grid.ColumnCaption(col) + " on " +
               std::to_string(counts) + (counts == 1 ? " line" : " lines") +
               " changed: they are not printed yet, and no save keeps them. ";
        // The question is compared by content with the two constants. Any other question, which is
        // the replace one here, gets the replace wording.
        question = question == kCloseQuestion   ? "Close the window and lose the label counts?"
                   : question == kClearQuestion ? "Clear the grid and lose the label counts?"
                                                : "Replace the lines and lose the label counts?";
    }
    // Only a Yes answer lets the caller go on.
    return prompt.AskDestructive(what + question, ui::Icon::Question, title) == ui::Answer::Yes;
}

}  // namespace

bool MayReplaceLines(ui::Prompt& prompt, const ui::DataGrid& grid, const std::string& snapshot,
                     const std::string& title) {
    // The close and clear wrappers pass the named constants, which is what lets MayLoseLines
    // reword their questions for label counts.
    return MayLoseLines(prompt, grid, snapshot, title, "Replace them with the list?");
}

bool MayCloseWithLines(ui::Prompt& prompt, const ui::DataGrid& grid, const std::string& snapshot,
                       const std::string& title) {
    return MayLoseLines(prompt, grid, snapshot, title, kCloseQuestion);
}

bool MayClearLines(ui::Prompt& prompt, const ui::DataGrid& grid, const std::string& snapshot,
                   const std::string& title) {
    return MayLoseLines(prompt, grid, snapshot, title, kClearQuestion);
}

// ---- The query box ----

std::optional<std::vector<long long>> ParseBarcodeList(std::string_view text) {
    std::vector<long long> out;
    for (;;) {
        const size_t comma = text.find(',');
        // Each piece between commas is trimmed and then parsed. An empty text, "15,,13" or a
        // trailing comma gives an empty piece and so no list. "15, 13" gives {15, 13}.
        const std::optional<long long> n = WholeNumber(TrimWhite(text.substr(0, comma)));
        if (!n) return std::nullopt;
        out.push_back(*n);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

std::string BarcodeListText(const std::vector<long long>& barcodes) {
    std::string out;
    for (const long long b : barcodes) {
        if (!out.empty()) out += ',';
        // The list is joined again with no blanks, so {15, 13} gives "15,13". The text holds only
        // digits, signs and commas.
        out += std::to_string(b);
    }
    return out;
}

std::string TypedSqlQuestion(std::string_view statement) {
    return "Run this statement on the database?\n\n" + std::string(TrimWhite(statement));
}

bool ConfirmTypedSql(Session& session, ui::Prompt& prompt, std::string_view statement,
                     const std::string& title) {
    // Only UserAdmin equal to 1 counts as an administrator.
    if (session.UserAdmin != 1) {
        prompt.Message(kTypedSqlRefused, ui::Buttons::Ok, ui::Icon::Exclamation, title);
        return false;
    }
    return prompt.AskDestructive(TypedSqlQuestion(statement), ui::Icon::Question, title) ==
           ui::Answer::Yes;
}

std::optional<TypedList> BarcodeListOf(Session& session, ui::Prompt& prompt,
                                       std::string_view boxText, const std::string& title) {
    const std::string_view text = TrimWhite(boxText);
    // A text that parses as a list is taken before the SQL path, so an administrator typing
    // numbers is never asked anything.
    if (const auto list = ParseBarcodeList(text)) return TypedList{BarcodeListText(*list), false};
    // Not a plain list: a sub-query, which only an administrator may run.
    if (session.UserAdmin != 1) {
        // A non-administrator gets the barcode-list hint rather than kTypedSqlRefused.
        prompt.Message(kNotABarcodeList, ui::Buttons::Ok, ui::Icon::Exclamation, title);
        return std::nullopt;
    }
    if (prompt.AskDestructive(TypedSqlQuestion(text), ui::Icon::Question, title) != ui::Answer::Yes)
        return std::nullopt;
    // The trimmed statement becomes the inner list, and typedSql tells the caller that it is typed
    // SQL.
    return TypedList{std::string(text), true};
}

// ---- The item drop-down ----

std::string ItemDropDownQuery(ItemDropDown list, std::string_view supplierName) {
    const std::string columns =
        " SELECT  BARCODE,UAN,Description,DepartmentName,CategoryName,SectionName,COST,Price,"
        "ItemCode  FROM ItemView ";
    switch (list) {
        case ItemDropDown::NewItems:
            // New items are the ones whose description begins with '.'.
            return columns + " where description like '.%' ORDER BY Description ";
        case ItemDropDown::SupplierItems:
            return columns +
                   " where barcode in ( SELECT  BarCode From SupplierItemViews where "
                   "SupplierName=" +
                   sql::QuoteN(supplierName) + ") ORDER BY Description ";
        case ItemDropDown::All:
            // All, and any other value, falls through to the plain listing ordered by description.
            break;
    }
    return columns + "  ORDER BY Description ";
}

// ---- The document's items ----

std::string DocumentItemsQuery(double number, int type, std::string_view order) {
    // The order text is appended as given, for example kByCost. The type goes in as an integer.
    return std::string(kItemChangeSelection) +
           " where barcode in (select barcode from poDetail where Pono=" +
           sql::NumberLiteral(number) + " and Types=" + std::to_string(type) + ") " +
           std::string(order);
}

std::string GridLayoutPath(const Session& session, std::string_view fileName) {
    QString folder;
    if (session.settings) folder = QString::fromStdString(session.settings->DataFolder());
    // The fallback applies when there are no settings or their data folder is empty. It is Qt's
    // generic data location, or ~/.local/share when Qt gives none, followed by "/backoffice/data".
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (folder.isEmpty()) folder = QDir::homePath() + "/.local/share";
        folder += "/backoffice/data";
    }
    return (folder + "/layouts/" +
            QString::fromUtf8(fileName.data(), static_cast<int>(fileName.size())))
        .toStdString();
}

bool SaveGridLayoutQuietly(const ui::DataGrid& grid, const std::string& path) {
    try {
        // The data folder is the owner's alone (it holds the shop's
        // passwords): what is made in it is too.
        const QFileInfo file(QString::fromStdString(path));
        // The folder is made, and kept private, before the grid writes into it.
        if (!sql::MakePrivateFolder(file.absolutePath().toStdString())) return false;
        const bool saved = grid.SaveLayout(path);
        // KeepPrivate runs even when SaveLayout returned false. Only the save's result is
        // returned.
        sql::KeepPrivate(path);
        return saved;
    } catch (const std::exception&) {
        // Any standard exception from making the folder, saving or keeping the file private
        // becomes false, so the caller's list stands.
        return false;
    }
}

// ---- The item clean-up ----

CleanUpCounts CleanUpItems(sql::Connection& c, CleanUpScope scope) {
    CleanUpCounts counts;
    // Commit is reached only after both passes. An exception before it leaves the transaction
    // uncommitted.
    sql::Transaction t(c);
    std::vector<std::int64_t> aliases;
    {
        std::unique_ptr<sql::RowStream> rows = c.Stream(
            scope == CleanUpScope::AllItems ? "Select BARCODE, Description, ItemCode from items"
                                            : "Select BARCODE, Description, ItemCode from items "
                                              "where itemcode not in('-','.') ");
        // The barcodes are gathered and the stream is closed at the end of the block before any
        // update runs. Items already marked "." are skipped, so counts.aliases counts only new
        // marks.
        while (rows->Next())
            if (IsNumberText(rows->Field(1).Text()) && rows->Field(2).Text() != ".")
                aliases.push_back(static_cast<std::int64_t>(rows->Field(0).Number()));
    }
    for (const std::int64_t b : aliases)
        c.Execute("Update items set ItemCode='.' where barcode=?", {sql::Value(b)});
    counts.aliases = static_cast<int>(aliases.size());

    std::vector<std::pair<std::int64_t, std::string>> rewrites;
    {
        std::unique_ptr<sql::RowStream> rows =
            c.Stream("Select BARCODE, Description from items where barcode>0 Order by Barcode ");
        while (rows->Next()) {
            const sql::Value& d = rows->Field(1);
            const std::string was = d.Text();
            std::string now = ProperCase(was);
            // A null description is rewritten even when its proper-cased text equals its text.
            // counts.descriptions counts rows rewritten, not rows read.
            if (d.IsNull() || now != was)
                rewrites.emplace_back(static_cast<std::int64_t>(rows->Field(0).Number()),
                                      std::move(now));
        }
    }
    for (const auto& [b, text] : rewrites)
        c.Execute("Update items set Description=? where barcode=?",
                  {sql::Value(text), sql::Value(b)});
    counts.descriptions = static_cast<int>(rewrites.size());
    t.Commit();
    return counts;
}

std::string CleanUpDoneMessage(const CleanUpCounts& counts) {
    return "Items marked as alias items: " + std::to_string(counts.aliases) +
           "\nDescriptions rewritten: " + std::to_string(counts.descriptions);
}

std::string DescriptionWordConditions(std::string_view text) {
    std::string out;
    size_t start = 0;
    for (;;) {
        // The split is at every single blank: "red wine" gives one condition for "%red%" and one
        // for "%wine%". Each condition starts with " and", so the result is added after a where
        // clause that already holds a condition. An empty text gives a single "%%" condition.
        const size_t blank = text.find(' ', start);
        const std::string_view word = text.substr(
            start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
        out += " and description like " + sql::QuoteN("%" + std::string(word) + "%");
        if (blank == std::string_view::npos) break;
        start = blank + 1;
    }
    return out;
}

}  // namespace core
