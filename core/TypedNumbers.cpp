#include "core/TypedNumbers.h"

#include <QLineEdit>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/ItemRules.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Rounding.h"
#include "core/sql/StoredValue.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"

namespace core {

namespace {

// "nvarchar(50)" however it is spelt: "NVarChar (50)".
std::string LowerWithoutBlanks(std::string_view s) {
    std::string out;
    for (char ch : s)
        if (ch != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// Names compare without case, as the catalog's do.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The column's type as the catalog declares it ("numeric REAL(18,3)").
std::string CatalogType(sql::Connection& c, std::string_view table, std::string_view column) {
    sql::Recordset rs = c.Execute("select xtype from syscolumns where id = " + sql::Quote(table) +
                                  " and name = " + sql::Quote(column));
    return rs.Eof() ? std::string() : rs.Field(0).Text();
}

bool DigitsAlone(std::string_view s) {
    for (const char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// The whole text is the number (an optional sign, digits, at most one
// point), or blank, which reads as 0. "1,500", "7abc", "1e3" and "abc" are
// no numbers: reading their leading digits would store another value.
bool WholeTextIsNumber(std::string_view text) {
    const std::string_view t = sql::TrimBlanksAndTabsView(text);
    return t.empty() || IsNumberText(t);
}

NumericColumn Whole(double largest, std::string text) {
    return {largest, std::move(text), 0, 0};
}

// The range a column of this declared type holds, read as the database
// layer reads it when it stores a value: "money REAL", "numeric REAL(18,3)"
// as SQLite reports the shop's columns, "numeric(18,3)" as SQL Server does.
std::optional<NumericColumn> NumericColumnOfType(std::string_view type) {
    const sql::StoreRule rule = sql::StoreRuleOf(type);
    if (rule.kind == sql::StoreRule::Kind::Whole) {
        // bigint's largest is no double: the text tells it
        if (rule.max > 2147483647LL) return Whole(9223372036854775807.0, "9223372036854775807");
        return Whole(static_cast<double>(rule.max), std::to_string(rule.max));
    }
    if (rule.kind != sql::StoreRule::Kind::Exact) return std::nullopt;
    NumericColumn n;
    n.scale = rule.scale;
    n.below = rule.limit;
    if (rule.name == "money" || rule.name == "smallmoney") {
        n.largestText = rule.name == "money" ? "922337203685477.5807" : "214748.3647";
    } else {
        // numeric(p, s): p digits, s of them after the point
        const int whole = static_cast<int>(std::lround(std::log10(rule.limit)));
        n.largestText = whole > 0 ? std::string(static_cast<size_t>(whole), '9') : "0";
        if (n.scale > 0) n.largestText += "." + std::string(static_cast<size_t>(n.scale), '9');
    }
    // money's largest, 922337203685477.5807, is no double: the largest
    // double within the type is the bound
    n.largest = rule.high > rule.low ? rule.high : std::strtod(n.largestText.c_str(), nullptr);
    return n;
}

}  // namespace

std::optional<NumericColumn> NumericColumnOfDeclared(std::string_view type) {
    return NumericColumnOfType(type);
}

std::optional<NumericColumn> NumericColumnOf(sql::Connection& c, std::string_view table,
                                             std::string_view column) {
    return NumericColumnOfType(CatalogType(c, table, column));
}

std::vector<std::optional<NumericColumn>> NumericColumnsOf(sql::Connection& c,
                                                           const std::vector<ColumnName>& columns) {
    std::vector<std::optional<NumericColumn>> out(columns.size());
    if (columns.empty()) return out;
    // A read of the catalog costs about the same for one column as for every
    // column of several tables, so all the tables asked for are read at once.
    // Only the columns asked for come back (the catalog compares names
    // without case, as SameName does).
    std::string tables, names;
    auto add = [](std::string& list, std::string_view name) {
        const std::string quoted = sql::Quote(name);
        if (list.find(quoted) == std::string::npos) list += (list.empty() ? "" : ", ") + quoted;
    };
    for (const ColumnName& n : columns) {
        add(tables, n.table);
        add(names, n.column);
    }
    sql::Recordset rs = c.Execute("select id, name, xtype from syscolumns where id in (" + tables +
                                  ") and name in (" + names + ")");
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string table = rs.Field(0).Text(), name = rs.Field(1).Text();
        for (size_t i = 0; i < columns.size(); ++i)
            if (SameName(columns[i].table, table) && SameName(columns[i].column, name))
                out[i] = NumericColumnOfType(rs.Field(2).Text());
    }
    return out;
}

int ColumnTextLength(sql::Connection& c, std::string_view table, std::string_view column) {
    const std::string type = LowerWithoutBlanks(CatalogType(c, table, column));
    if (type.find("char") == std::string::npos) return 0;
    const size_t open = type.find('(');
    if (open == std::string::npos) return type.find("char") == 0 || type.find("nchar") == 0 ? 1 : 0;
    const double n = sql::LeadingNumber(std::string_view(type).substr(open + 1));
    return n >= 1 && n <= 8000 ? static_cast<int>(n) : 0;
}

void LimitToColumns(sql::Connection& c, std::string_view table,
                    std::initializer_list<std::pair<QLineEdit*, const char*>> boxes) {
    for (const auto& [box, column] : boxes)
        if (const int n = ColumnTextLength(c, table, column); n > 0 && box) box->setMaxLength(n);
}

TypedNumber ReadTypedNumber(std::string_view text) {
    // Digits alone (nearly every typed quantity and amount), up to fifteen
    // of them, spell a whole number a double holds exactly: the number the
    // general reading gives, and it reads whole. A blank box reads as 0.
    if (text.size() <= 15 && DigitsAlone(text)) {
        long long v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        return {static_cast<double>(v), true};
    }
    return {sql::LeadingNumber(text), WholeTextIsNumber(text)};
}

bool ColumnHolds(const NumericColumn& column, double value) {
    // A whole-number column would cut a fraction off (-1.5 stored as -1,
    // which is another value, not a rounding of the typed one).
    if (FractionOfWhole(column, value)) return false;
    // The column keeps the value rounded to its scale; a whole number (most
    // typed quantities are) is its own rounding.
    const double stored = value == std::trunc(value) && std::fabs(value) < 1e15
                              ? value
                              : sql::RoundHalfAwayFromZero(value, column.scale);
    return std::isfinite(value) && std::fabs(stored) <= column.largest &&
           (column.below <= 0 || std::fabs(stored) < column.below);
}

bool FractionOfWhole(const NumericColumn& column, double value) {
    return column.scale == 0 && std::isfinite(value) && value != std::trunc(value);
}

std::string TypedNumberRefusal(const std::string& field, std::string_view text,
                               const std::optional<NumericColumn>& column) {
    if (!WholeTextIsNumber(text))
        return field + ": \"" + std::string(sql::TrimBlanksAndTabsView(text)) +
               "\" is not a number this box can take. Type the number alone, without grouping "
               "commas, letters or other text.";
    if (!column) return {};
    const double value = sql::LeadingNumber(text);
    if (ColumnHolds(*column, value)) return {};
    if (FractionOfWhole(*column, value))
        return field + ": \"" + std::string(sql::TrimBlanksAndTabsView(text)) +
               "\" is not a whole number, and this field holds whole numbers only. Type it "
               "without a fraction.";
    return field + ": " + std::string(sql::TrimBlanksAndTabsView(text)) +
           " is more than this field can hold. The largest is " + column->largestText + ".";
}

std::string NumberAloneRefusal(const std::string& field, std::string_view text,
                               const std::optional<NumericColumn>& column) {
    return TypedNumberRefusal(field, text, column);
}

std::string CodeRefusal(const std::string& field, std::string_view text) {
    static const std::optional<NumericColumn> codes = NumericColumnOfDeclared("int");
    return TypedNumberRefusal(field, text, codes);
}

std::optional<DateColumn> DateColumnOf(sql::Connection& c, std::string_view table,
                                       std::string_view column) {
    const sql::StoreRule rule = sql::StoreRuleOf(CatalogType(c, table, column));
    if (rule.kind != sql::StoreRule::Kind::Date) return std::nullopt;
    const QDate last(9999, 12, 31);
    switch (rule.date) {
        case 's':
            return DateColumn{QDate(1900, 1, 1), QDate(2079, 6, 6)};
        case 'd':
            return DateColumn{QDate(1, 1, 1), last};
        default:
            return DateColumn{QDate(1753, 1, 1), last};
    }
}

std::string DateRefusal(const std::string& field, const QDate& date,
                        const std::optional<DateColumn>& column) {
    if (!column || !date.isValid() || (date >= column->first && date <= column->last)) return {};
    auto screen = [](const QDate& d) {
        return d.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    };
    return field + ": " + screen(date) + " is outside the dates this column holds (" +
           screen(column->first) + " to " + screen(column->last) + ").";
}

std::optional<long long> BarcodeOf(std::string_view text) {
    // Read exactly, never through a double: "123456789012345678.0" is that
    // number, not the double nearest to it. Digits with an optional point
    // and exponent ("12.0", "1.2e3") name a whole number when nothing but
    // zeros lies past the point.
    std::string_view t = sql::TrimBlanksAndTabsView(text);
    // digits alone, up to 18 of them, are the number they spell
    if (!t.empty() && t.size() <= 18 && DigitsAlone(t)) {
        long long v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        return v;
    }
    const bool negative = !t.empty() && t.front() == '-';
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
    auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    std::string digits;
    size_t i = 0;
    while (i < t.size() && digit(t[i])) digits += t[i++];
    long long shift = 0;  // the power of ten the digits are multiplied by
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && digit(t[i]); ++i) {
            digits += t[i];
            --shift;
        }
    }
    if (digits.empty()) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        const bool down = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (i == t.size()) return std::nullopt;
        long long e = 0;
        for (; i < t.size() && digit(t[i]); ++i) e = std::min(e * 10 + (t[i] - '0'), 100000LL);
        shift += down ? -e : e;
    }
    if (i != t.size()) return std::nullopt;
    for (; shift < 0; ++shift) {
        if (digits.back() != '0') return std::nullopt;  // a fraction
        digits.pop_back();
        if (digits.empty()) digits = "0";
    }
    const size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    if (digits != "0" && digits.size() + static_cast<size_t>(shift) > 19) return std::nullopt;
    if (digits != "0") digits.append(static_cast<size_t>(shift), '0');
    if (negative) digits.insert(digits.begin(), '-');
    long long v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return v;
}

std::string BarcodeRefusal(const std::string& field, std::string_view text) {
    if (sql::TrimBlanksAndTabsView(text).empty() || BarcodeOf(text)) return {};
    return field + ": \"" + std::string(sql::TrimBlanksAndTabsView(text)) +
           "\" is no barcode. A barcode is a whole number up to 9223372036854775807.";
}

}  // namespace core
