#include "core/TypedNumbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Rounding.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"

namespace core {

namespace {

std::string DeclaredType(sql::Connection& c, std::string_view table, std::string_view column) {
    // The catalog gives the type as declared ("numeric(18, 3)").
    sql::Recordset rs = c.Execute("select xtype from syscolumns where id = " + sql::Quote(table) +
                                  " and name = " + sql::Quote(column));
    if (rs.Eof()) return {};
    std::string type = rs.Field(0).Text();
    std::string out;
    for (char ch : type)
        if (ch != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

NumericColumn Whole(double largest, const char* text) {
    return {largest, text, 0};
}

}  // namespace

std::optional<NumericColumn> NumericColumnOf(sql::Connection& c, std::string_view table,
                                             std::string_view column) {
    const std::string type = DeclaredType(c, table, column);
    // the largest double within money's range: 922337203685477.5807 itself
    // reads as ...477.625, beyond it
    if (type == "money") return NumericColumn{922337203685477.5, "922337203685477.5807", 4};
    if (type == "smallmoney") return NumericColumn{214748.3647, "214748.3647", 4};
    if (type == "bigint") return Whole(9223372036854775807.0, "9223372036854775807");
    if (type == "int") return Whole(2147483647, "2147483647");
    if (type == "smallint") return Whole(32767, "32767");
    if (type == "tinyint") return Whole(255, "255");
    if (type.rfind("numeric", 0) != 0 && type.rfind("decimal", 0) != 0) return std::nullopt;
    // numeric(p, s): p digits, s of them after the point; numeric alone is
    // numeric(18, 0)
    int p = 18, s = 0;
    const size_t open = type.find('(');
    if (open != std::string::npos) {
        p = static_cast<int>(sql::LeadingNumber(std::string_view(type).substr(open + 1)));
        const size_t comma = type.find(',', open);
        if (comma != std::string::npos)
            s = static_cast<int>(sql::LeadingNumber(std::string_view(type).substr(comma + 1)));
    }
    if (p < 1 || p > 38 || s < 0 || s > p) return std::nullopt;
    NumericColumn n;
    n.scale = s;
    n.largestText = std::string(static_cast<size_t>(p - s), '9');
    if (n.largestText.empty()) n.largestText = "0";
    if (s > 0) n.largestText += "." + std::string(static_cast<size_t>(s), '9');
    n.largest = std::strtod(n.largestText.c_str(), nullptr);
    return n;
}

int ColumnTextLength(sql::Connection& c, std::string_view table, std::string_view column) {
    const std::string type = DeclaredType(c, table, column);
    if (type.find("char") == std::string::npos) return 0;
    const size_t open = type.find('(');
    if (open == std::string::npos) return type.find("char") == 0 || type.find("nchar") == 0 ? 1 : 0;
    const double n = sql::LeadingNumber(std::string_view(type).substr(open + 1));
    return n >= 1 && n <= 8000 ? static_cast<int>(n) : 0;
}

std::string TypedNumberRefusal(const std::string& field, std::string_view text,
                               const std::optional<NumericColumn>& column) {
    const std::string shown(sql::TrimBlanksAndTabsView(text));
    if (!sql::ReadsWhole(text))
        return field + ": \"" + shown +
               "\" is not a number this box can take. Type the number alone, without grouping "
               "commas or other text between its digits.";
    if (!column) return {};
    const double v = sql::LeadingNumber(text);
    // the column keeps the value rounded to its scale
    const double stored = sql::RoundHalfAwayFromZero(v, column->scale);
    if (!std::isfinite(v) || std::fabs(stored) > column->largest)
        return field + ": " + shown + " is more than this field can hold. The largest is " +
               column->largestText + ".";
    return {};
}

std::optional<long long> BarcodeOf(std::string_view text) {
    // Read exactly, never through a double: "123456789012345678.0" is that
    // number, not the double nearest to it. Digits with an optional point
    // and exponent ("12.0", "1.2e3") name a whole number when nothing but
    // zeros lies past the point.
    std::string_view t = sql::TrimBlanksAndTabsView(text);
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
