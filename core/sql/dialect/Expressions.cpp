#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/sql/DateText.h"
#include "core/sql/DbError.h"
#include "core/sql/dialect/Translator.h"

namespace sql::dialect {

ColumnType Ctx::TypeOf(std::string_view column) const {
    ColumnType found = ColumnType::Unknown;
    bool any = false;
    for (const TableInfo* ti : tables) {
        const ColumnInfo* c = ti->Find(column);
        if (!c) continue;
        if (!any) {
            found = c->type;
            any = true;
        } else if (found != c->type) {
            return ColumnType::Unknown;
        }
    }
    return found;
}

std::string Ctx::DateBase(std::string_view column) const {
    std::string found;
    for (const TableInfo* ti : tables) {
        const ColumnInfo* c = ti->Find(column);
        if (!c) continue;
        std::string base = Lower(c->declType.substr(0, c->declType.find_first_of(" (")));
        if (!found.empty() && found != base) return "";
        found = base;
    }
    return found;
}

void CollectTables(const Tokens& t, Ctx& ctx) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!t[i].IsIdent()) continue;
        if (i + 1 < t.size() && t[i + 1].kind == TK::LParen && t[i].kind == TK::Word) continue;
        if (i > 0 && t[i - 1].kind == TK::Dot && !(i >= 2 && IsDbo(t[i - 2]))) continue;
        if (IsDbo(t[i])) continue;
        const TableInfo* ti = ctx.cat.FindTable(t[i].text);
        if (ti && std::find(ctx.tables.begin(), ctx.tables.end(), ti) == ctx.tables.end())
            ctx.tables.push_back(ti);
    }
}

namespace {

bool IsCompare(const Item& it) {
    return it.kind == Item::Op && (it.text == "=" || it.text == "<>" || it.text == "<" ||
                                   it.text == ">" || it.text == "<=" || it.text == ">=");
}

}  // namespace

Typed Xl::Expr(std::size_t b, std::size_t e) {
    std::vector<Item> items = Walk(b, e);
    return Join(items);
}

// A SELECT (with UNION members) over [b, e); t_[b] is SELECT or "(".
std::string Xl::Select(std::size_t b, std::size_t e) {
    bool top = std::exchange(viewTop_, false);
    std::vector<std::pair<std::size_t, std::size_t>> members;
    std::vector<std::size_t> seps;
    int depth = 0;
    std::size_t start = b;
    for (std::size_t i = b; i < e; ++i) {
        if (t_[i].kind == TK::LParen)
            ++depth;
        else if (t_[i].kind == TK::RParen)
            --depth;
        else if (depth == 0 && IsWordIn(t_[i], {"union", "except", "intersect"})) {
            members.emplace_back(start, i);
            std::size_t j = i + 1;
            if (j < e && t_[j].Is("all")) ++j;
            seps.push_back(i);
            start = j;
            i = j - 1;
        }
    }
    members.emplace_back(start, e);
    viewTop_ = top;
    if (members.size() == 1) return Member(b, e, true);
    std::string out;
    for (std::size_t m = 0; m < members.size(); ++m) {
        if (m) {
            std::size_t s = seps[m - 1];
            out += " " + Upper(t_[s].text);
            if (s + 1 < e && t_[s + 1].Is("all")) out += " ALL";
            out += " ";
        }
        viewTop_ = top;
        out += Member(members[m].first, members[m].second, false);
    }
    return out;
}

std::string Xl::ViewSelect(std::size_t b, std::size_t e) {
    viewTop_ = true;
    return Select(b, e);
}

std::string Xl::Member(std::size_t b, std::size_t e, bool alone) {
    bool top = std::exchange(viewTop_, false);
    if (b < e && t_[b].kind == TK::LParen) {
        std::size_t close = MatchParen(t_, b, e);
        viewTop_ = top;
        std::string inner = "(" + Select(b + 1, close) + ")";
        if (close + 1 < e) inner += " " + Expr(close + 1, e).text;
        return inner;
    }
    if (b >= e || !t_[b].Is("select")) Syntax(t_, b);
    std::size_t i = b + 1;
    std::string head = "SELECT";
    if (i < e && IsWordIn(t_[i], {"distinct", "all"})) {
        head += " " + Upper(t_[i].text);
        ++i;
    }
    std::string limit;
    if (i < e && t_[i].Is("top")) {
        ++i;
        std::string n;
        if (i < e && t_[i].kind == TK::LParen) {
            std::size_t close = MatchParen(t_, i, e);
            n = "(" + Expr(i + 1, close).text + ")";
            if (close == i + 2 && t_[i + 1].kind == TK::Number) n = t_[i + 1].text;
            i = close + 1;
        } else if (i < e && (t_[i].kind == TK::Number || t_[i].kind == TK::Param)) {
            n = t_[i].text;
            ++i;
        } else {
            Syntax(t_, i);
        }
        bool percent = i < e && t_[i].Is("percent");
        if (percent) {
            ++i;
            if (std::atof(n.c_str()) < 100) Unsupported("TOP " + n + " PERCENT");
        } else {
            limit = n;
        }
        if (i + 1 < e && t_[i].Is("with") && t_[i + 1].Is("ties")) Unsupported("TOP ... WITH TIES");
        if (!limit.empty() && !alone) Unsupported("TOP inside a UNION");
    }
    if (FindWord(t_, i, e, "into") < FindWord(t_, i, e, "from"))
        Unsupported("SELECT ... INTO inside a statement");
    std::string body = i < e ? Body(i, e, true, top) : "";
    std::string out = head + " " + body;
    if (!limit.empty()) out += " LIMIT " + limit;
    return out;
}

// A text expression that is not a column has no collation in SQLite; it
// gets the text columns' one where SQL Server compares, groups, sorts or
// removes duplicates.
static std::string WithCollation(const Typed& x, const Tokens& t, std::size_t b, std::size_t e) {
    bool plainColumn = true;
    for (std::size_t k = b; k < e; ++k)
        if (!(t[k].IsIdent() || t[k].kind == TK::Dot)) plainColumn = false;
    if (x.type == ColumnType::Text && !plainColumn) return x.text + " COLLATE " + kTextCollation;
    return x.text;
}

// A view's column computed by a numeric expression has no affinity in
// SQLite, so a quoted number compared with it ('810') compares as text and
// never matches, where SQL Server converts the text to the column's
// number type. CAST(... AS NUMERIC) leaves integer and real values as they
// are and gives the column NUMERIC affinity. Plain columns keep their own
// affinity; text, date and unknown expressions are left alone. An
// unnamed expression keeps the name SQLite gives it, its text.
static bool PlainColumn(const Tokens& t, std::size_t b, std::size_t e) {
    while (e - b >= 3 && t[b].kind == TK::LParen && MatchParen(t, b, e) == e - 1) ++b, --e;
    for (std::size_t k = b; k < e; ++k)
        if (!(t[k].IsIdent() || t[k].kind == TK::Dot)) return false;
    return b < e;
}
std::string Xl::ViewColumn(const Typed& x, std::size_t b, std::size_t e, bool named) const {
    if (!IsNumeric(x.type) || PlainColumn(t_, b, e)) return x.text;
    std::string r = "CAST(" + x.text + " AS NUMERIC)";
    if (!named) r += " AS " + QuoteIdent(x.text);
    return r;
}

// A date column grouped by its bytes. Every write stores a date in the one
// form "YYYY-MM-DD HH:MM:SS" (StoredValue.h), so two stored dates are the
// same day and time exactly when their texts are the same, and grouping by
// the bytes gives the groups the date collation gives. SQLite moves a
// condition on a grouped column from outside a grouped view or subquery
// into its WHERE (where the date index reaches it) only when the group
// compares as binary: without this, a month's query on a view over the
// bill lines groups the whole table before it picks the month.
static std::string GroupedDate(const Typed& x, const Tokens& t, std::size_t b, std::size_t e,
                               const std::string& v) {
    if (x.type != ColumnType::Date || !PlainColumn(t, b, e)) return v;
    return v + " COLLATE BINARY";
}

// A list of GROUP BY / ORDER BY terms, or a select list (a view's own
// when viewColumns).
std::string Xl::List(std::size_t b, std::size_t e, bool order, bool selectList, bool viewColumns) {
    std::string out;
    for (auto [ib, ie] : SplitCommas(t_, b, e)) {
        std::size_t xe = ie;
        std::string tail;
        if (order && xe > ib + 1 && IsWordIn(t_[xe - 1], {"asc", "desc"})) {
            tail = " " + Upper(t_[xe - 1].text);
            --xe;
        }
        if (selectList && ie - ib >= 3 && (t_[ib].IsIdent() || t_[ib].kind == TK::String) &&
            t_[ib + 1].IsOp("=")) {
            // SELECT Total = SUM(x): T-SQL's alias form
            Typed x = Expr(ib + 2, ie);
            std::string v = viewColumns ? ViewColumn(x, ib + 2, ie, true) : x.text;
            if (v == x.text) v = WithCollation(x, t_, ib + 2, ie);
            out += (out.empty() ? "" : ", ") + v + " AS " + QuoteIdent(t_[ib].text);
            continue;
        }
        if (selectList) {
            std::size_t as = FindWord(t_, ib, ie, "as");
            if (as < ie) {
                tail = " " + Expr(as, ie).text;
                xe = as;
            }
        }
        Typed x = Expr(ib, xe);
        std::string v = viewColumns ? ViewColumn(x, ib, xe, !tail.empty()) : x.text;
        if (v == x.text) v = WithCollation(x, t_, ib, xe);
        if (!order && !selectList) v = GroupedDate(x, t_, ib, xe, v);
        out += (out.empty() ? "" : ", ") + v + tail;
    }
    return out;
}

// The rest of a SELECT after its head: the select list, FROM ..., and
// the GROUP BY and ORDER BY lists.
std::string Xl::Body(std::size_t b, std::size_t e, bool selectList, bool viewColumns) {
    std::vector<std::size_t> marks;
    int depth = 0;
    for (std::size_t k = b; k + 1 < e; ++k) {
        if (t_[k].kind == TK::LParen)
            ++depth;
        else if (t_[k].kind == TK::RParen)
            --depth;
        else if (depth == 0 && (t_[k].Is("group") || t_[k].Is("order")) && t_[k + 1].Is("by"))
            marks.push_back(k);
        else if (depth == 0 && t_[k].Is("having"))
            marks.push_back(k);
    }
    std::size_t first = marks.empty() ? e : marks[0];
    std::string out;
    if (selectList) {
        std::size_t from = FindWord(t_, b, first, "from");
        out = List(b, from, false, true, viewColumns);
        if (from < first) out += " " + Expr(from, first).text;
    } else {
        out = Expr(b, first).text;
    }
    for (std::size_t m = 0; m < marks.size(); ++m) {
        std::size_t k = marks[m], end = m + 1 < marks.size() ? marks[m + 1] : e;
        if (t_[k].Is("having")) {
            out += " HAVING " + Expr(k + 1, end).text;
        } else {
            bool order = t_[k].Is("order");
            out += order ? " ORDER BY " : " GROUP BY ";
            out += List(k + 2, end, order, false);
        }
    }
    return out;
}

// Function call: name at n, "(" at open, ")" at close.
Typed Xl::Call(std::size_t n, std::size_t open, std::size_t close) {
    std::string name = Lower(t_[n].text);
    auto parts = SplitCommas(t_, open + 1, close);
    auto args = [&](std::size_t from) {
        std::vector<Typed> r;
        for (std::size_t k = from; k < parts.size(); ++k)
            r.push_back(Expr(parts[k].first, parts[k].second));
        return r;
    };
    auto join = [](const std::vector<Typed>& a) {
        std::string r;
        for (std::size_t k = 0; k < a.size(); ++k) r += (k ? ", " : "") + a[k].text;
        return r;
    };
    auto firstType = [](const std::vector<Typed>& a) {
        return a.empty() ? ColumnType::Unknown : a[0].type;
    };
    // Dates are stored as "YYYY-MM-DD HH:MM:SS": over a date column, the
    // parts of a date are pieces of its text (NULL stays NULL).
    // dateColumn: [b, e) names a date column; its text, else "".
    auto dateColumn = [&](std::size_t b, std::size_t e) -> std::string {
        if (b >= e || !t_[b].IsIdent()) return "";
        std::size_t k = b + 1;
        while (k + 1 < e && t_[k].kind == TK::Dot && t_[k + 1].IsIdent()) k += 2;
        if (k != e || ctx_.DateBase(t_[e - 1].text).empty()) return "";
        Typed c = Expr(b, e);
        return c.type == ColumnType::Date ? c.text : "";
    };
    // datePart: [b, e) is YEAR|MONTH|DAY(date column); the column's text,
    // and the part's first character in the stored text and its width.
    struct DatePiece {
        std::string column;
        int from = 0, width = 0;
    };
    auto datePart = [&](std::size_t b, std::size_t e) -> DatePiece {
        if (e < b + 4 || !IsWordIn(t_[b], {"year", "month", "day"}) ||
            t_[b + 1].kind != TK::LParen || MatchParen(t_, b + 1, e) != e - 1)
            return {};
        std::string c = dateColumn(b + 2, e - 1);
        if (c.empty()) return {};
        if (t_[b].Is("year")) return {c, 1, 4};
        return {c, t_[b].Is("month") ? 6 : 9, 2};
    };
    // "varchar(n)" / "nvarchar(n)" at [b, e): n (30 without one), else -1
    auto varcharLength = [&](std::size_t b, std::size_t e) -> long long {
        if (b >= e || !IsWordIn(t_[b], {"varchar", "nvarchar"})) return -1;
        if (e == b + 1) return 30;
        if (e == b + 4 && t_[b + 1].kind == TK::LParen && t_[b + 2].kind == TK::Number &&
            t_[b + 3].kind == TK::RParen)
            return std::atoll(t_[b + 2].text.c_str());
        return -1;
    };
    if ((name == "year" || name == "month" || name == "day") && parts.size() == 1) {
        DatePiece p = datePart(n, close + 1);
        if (!p.column.empty())
            return {"CAST(substr(" + p.column + ", " + std::to_string(p.from) + ", " +
                        std::to_string(p.width) + ") AS INTEGER)",
                    ColumnType::Integer};
    }
    if (name == "right" && parts.size() == 2 && parts[1].second == parts[1].first + 1 &&
        t_[parts[1].first].kind == TK::Number && t_[parts[1].first].text == "2") {
        // RIGHT('0' + CAST(MONTH(d) AS varchar(n)), 2): the month's two digits
        auto [b, e] = parts[0];
        if (e > b + 4 && t_[b].kind == TK::String && t_[b].text == "0" && t_[b + 1].IsOp("+") &&
            t_[b + 2].Is("cast") && t_[b + 3].kind == TK::LParen &&
            MatchParen(t_, b + 3, e) == e - 1) {
            std::size_t as = FindWord(t_, b + 4, e - 1, "as");
            DatePiece p = as < e - 1 ? datePart(b + 4, as) : DatePiece{};
            if (!p.column.empty() && p.width == 2 && varcharLength(as + 1, e - 1) >= 2)
                return {"substr(" + p.column + ", " + std::to_string(p.from) + ", 2)",
                        ColumnType::Text};
        }
    }
    if (name == "substring" && parts.size() == 3) {
        // SQLite's substr counts a negative start from the end and takes a
        // negative length backwards: only plain counts go to it
        auto plainCount = [&](std::pair<std::size_t, std::size_t> r) {
            return r.second == r.first + 1 && t_[r.first].kind == TK::Number &&
                   t_[r.first].text.find_first_not_of("0123456789") == std::string::npos;
        };
        auto a = args(0);
        return {std::string(plainCount(parts[1]) && plainCount(parts[2]) ? "substr("
                                                                         : "bo_substring(") +
                    join(a) + ")",
                ColumnType::Text};
    }
    if (name == "left" || name == "right") {
        auto a = args(0);
        return {"bo_" + name + "(" + join(a) + ")", ColumnType::Text};
    }
    if (name == "isnull") {
        auto a = args(0);
        if (a.size() != 2) throw DbError("The isnull function requires 2 argument(s).");
        return {"ifnull(" + join(a) + ")", firstType(a)};
    }
    if (name == "getdate" || name == "current_timestamp" || name == "sysdatetime")
        return {"getdate()", ColumnType::Date};
    if (name == "scope_identity") return {"last_insert_rowid()", ColumnType::Integer};
    if (name == "convert") {
        if (parts.size() < 2 || parts.size() > 3)
            throw DbError("CONVERT needs a type and a value.");
        std::size_t i = parts[0].first;
        std::string typeText;
        MappedType mt = ReadType(t_, i, parts[0].second, &typeText);
        if (i != parts[0].second) Syntax(t_, i);
        auto a = args(1);
        return {"bo_convert(" + QuoteText(typeText) + ", " + join(a) + ")", mt.type};
    }
    if (name == "cast") {
        std::size_t as = FindWord(t_, open + 1, close, "as");
        if (as == close || parts.size() != 1)
            throw DbError("CAST needs the form CAST(value AS type).");
        Typed x = Expr(open + 1, as);
        std::size_t i = as + 1;
        std::string typeText;
        MappedType mt = ReadType(t_, i, close, &typeText);
        if (i != close) Syntax(t_, i);
        std::string base = typeText.substr(0, typeText.find('('));
        // the text of a date part, straight from the stored date
        if (DatePiece p = datePart(open + 1, as);
            !p.column.empty() && varcharLength(as + 1, close) >= p.width) {
            std::string piece = "substr(" + p.column + ", " + std::to_string(p.from) + ", " +
                                std::to_string(p.width) + ")";
            return {p.width == 4 ? piece : "ltrim(" + piece + ", '0')", ColumnType::Text};
        }
        // a date column as a date type: the stored text, or its day
        if (std::string c = dateColumn(open + 1, as); !c.empty()) {
            std::string have = ctx_.DateBase(t_[as - 1].text);
            if (base == "date")
                return {"substr(" + c + ", 1, 10) || ' 00:00:00'", ColumnType::Date};
            if (base == "datetime" || base == "datetime2" ||
                (base == "smalldatetime" && have != "datetime" && have != "datetime2"))
                return {c, ColumnType::Date};
        }
        static const std::unordered_set<std::string> native{
            "int", "integer", "bigint", "smallint", "tinyint", "float", "real"};
        if (native.count(base)) return {"CAST(" + x.text + " AS " + typeText + ")", mt.type};
        return {"bo_cast(" + x.text + ", " + QuoteText(typeText) + ")", mt.type};
    }
    if (name == "datepart" || name == "datename" || name == "dateadd" || name == "datediff") {
        if (parts.empty()) throw DbError(name + " needs a date part.");
        auto [pb, pe] = parts[0];
        if (pe != pb + 1 || !(t_[pb].IsIdent() || t_[pb].kind == TK::String))
            throw DbError("Invalid parameter 1 specified for " + name + ".");
        std::vector<Typed> a{{QuoteText(Lower(t_[pb].text)), ColumnType::Text}};
        for (auto& x : args(1)) a.push_back(x);
        ColumnType rt = name == "datename"  ? ColumnType::Text
                        : name == "dateadd" ? ColumnType::Date
                                            : ColumnType::Integer;
        return {name + "(" + join(a) + ")", rt};
    }
    auto a = args(0);
    static const std::unordered_set<std::string> textFns{
        "substring", "substr", "ltrim", "rtrim", "upper", "lower",   "replace", "replicate",
        "space",     "char",   "nchar", "str",   "stuff", "reverse", "bo_left", "bo_right"};
    static const std::unordered_set<std::string> intFns{
        "len",   "charindex",  "year",     "month", "day",
        "count", "datalength", "patindex", "ascii", "unicode"};
    static const std::unordered_set<std::string> numFns{"round",   "abs",    "sum",  "avg",
                                                        "ceiling", "floor",  "sign", "power",
                                                        "sqrt",    "square", "exp",  "log"};
    ColumnType rt = ColumnType::Unknown;
    if (textFns.count(name))
        rt = ColumnType::Text;
    else if (intFns.count(name))
        rt = ColumnType::Integer;
    else if (numFns.count(name))
        rt = ColumnType::Number;
    else if (name == "max" || name == "min" || name == "coalesce" || name == "nullif")
        rt = firstType(a);

    std::string text = t_[n].kind == TK::Name ? QuoteIdent(t_[n].text) : t_[n].text;
    return {text + "(" + join(a) + ")", rt};
}

// A subquery whose one value is used: SQL Server refuses more than one
// row where SQLite would take the first.
std::string Xl::ScalarSelect(std::size_t b, std::size_t e) {
    std::size_t i = b + 1;
    if (i < e && IsWordIn(t_[i], {"distinct", "all"})) ++i;
    if (i < e && t_[i].Is("top")) return Select(b, e);  // TOP limits it
    for (auto w : {"union", "except", "intersect", "into"})
        if (FindWord(t_, b, e, w) < e) return Select(b, e);
    std::size_t from = FindWord(t_, i, e, "from");
    if (from == e) return Select(b, e);  // no table: one row
    for (std::size_t k = b; k + 1 < e; ++k)
        if (t_[k].Is("group") && t_[k + 1].Is("by")) return Select(b, e);
    auto list = SplitCommas(t_, i, from);
    if (list.size() != 1) return Select(b, e);
    auto [lb, le] = list[0];
    if (le - lb == 1 && t_[lb].IsOp("*")) return Select(b, e);
    // an aggregate without GROUP BY gives one row
    int depth = 0;
    for (std::size_t k = lb; k + 1 < le; ++k) {
        if (t_[k].kind == TK::LParen)
            ++depth;
        else if (t_[k].kind == TK::RParen)
            --depth;
        else if (depth == 0 && IsWordIn(t_[k], {"sum", "count", "max", "min", "avg"}) &&
                 t_[k + 1].kind == TK::LParen)
            return Select(b, e);
    }
    std::size_t as = FindWord(t_, lb, le, "as");
    std::size_t valueEnd = as < le ? as : le;
    if (valueEnd - lb >= 2 && t_[valueEnd - 1].IsIdent() && t_[valueEnd - 2].IsIdent())
        return Select(b, e);
    Tokens sub(t_.begin() + b, t_.begin() + (valueEnd));
    sub.push_back(Token{TK::Word, "AS"});
    sub.push_back(Token{TK::Name, "bo_v"});
    sub.insert(sub.end(), t_.begin() + le, t_.begin() + e);
    Xl x(sub, ctx_);
    x.depth_ = depth_;
    return "SELECT CASE WHEN count(*) > 1 THEN bo_scalar_error() ELSE min(bo_v) END FROM (" +
           x.Select(0, sub.size()) + ")";
}

static bool IsArith(const Item& it) {
    return it.kind == Item::Op &&
           (it.text == "*" || it.text == "/" || it.text == "%" || it.text == "&" ||
            it.text == "|" || it.text == "^" || it.text == "||");
}
static bool IsUnary(const Item& it) {
    return it.kind == Item::Op && (it.text == "-" || it.text == "+" || it.text == "~");
}

// A term at i: [unary]* operand ((*|/|%) [unary]* operand)*. Returns the
// end or i when there is no term.
static std::size_t Term(const std::vector<Item>& it, std::size_t i, Typed& out) {
    std::size_t j = i;
    bool arith = false;
    std::string text, op;
    while (true) {
        std::size_t k = j;
        while (k < it.size() && IsUnary(it[k])) ++k;
        if (k >= it.size() || it[k].kind != Item::Operand) return j == i ? i : j;
        std::string operand;
        for (std::size_t m = j; m < k; ++m) operand += it[m].text;
        if (k > j) arith = true;
        operand += it[k].text;
        if (op.empty()) {
            text = operand;
        } else if (op == "/" && !(it[k].isNumber && k == j && std::atof(it[k].text.c_str()) != 0)) {
            // SQL Server stops on a division by zero where SQLite gives NULL
            text = "bo_div(" + text + ", " + operand + ")";
        } else if (op == "%") {
            // SQL Server keeps the fraction (7.5 % 2 = 1.5) and stops on zero
            text = "bo_mod(" + text + ", " + operand + ")";
        } else {
            text += " " + op + " " + operand;
        }
        j = k + 1;
        op.clear();
        if (j < it.size() && IsArith(it[j]) && j + 1 < it.size()) {
            std::size_t q = j + 1;
            while (q < it.size() && IsUnary(it[q])) ++q;
            if (q < it.size() && it[q].kind == Item::Operand) {
                op = it[j].text;
                arith = true;
                ++j;
                continue;
            }
        }
        break;
    }
    out.text = text;
    out.type = arith ? ColumnType::Number : it[i].type;
    return j;
}

Typed Xl::Join(std::vector<Item>& items) {
    // Date-shaped literals meeting a date column become stored dates.
    // SQL Server converts the literal to the column's type: smalldatetime
    // keeps whole minutes, date whole days.
    auto toDate = [this](Item& s, const Item& col) {
        std::string stored;
        if (s.isString && ParseDateText(s.str, stored)) {
            s.str = stored;
            s.text = QuoteText(stored);
            s.type = ColumnType::Date;
            std::string base = ctx_.DateBase(col.column);
            if ((base == "smalldatetime" && stored.compare(17, 2, "00") != 0) ||
                (base == "date" && stored.compare(11, 8, "00:00:00") != 0))
                s.text = "bo_cast(" + s.text + ", '" + base + "')";
        }
    };
    auto isDateCol = [](const Item& x) {
        return x.kind == Item::Operand && x.type == ColumnType::Date && !x.column.empty();
    };
    auto isNumberLiteral = [](const Item& x) { return x.kind == Item::Operand && x.isNumber; };
    auto isTextCol = [](const Item& x) {
        return x.kind == Item::Operand && x.type == ColumnType::Text && !x.column.empty();
    };
    for (std::size_t i = 0; i + 2 < items.size() + 0; ++i) {
        if (IsCompare(items[i + 1]) && items[i].kind == Item::Operand &&
            items[i + 2].kind == Item::Operand && items[i].type == ColumnType::Text &&
            items[i + 2].type == ColumnType::Text && items[i].column.empty() &&
            items[i + 2].column.empty()) {
            // two text expressions compare as text columns do
            items[i].text += std::string(" COLLATE ") + kTextCollation;
        }
        if (IsCompare(items[i + 1])) {
            // a text column against a number compares as numbers, as
            // SQL Server converts the text ('007' = 7)
            if (isTextCol(items[i]) && isNumberLiteral(items[i + 2]))
                items[i].text =
                    TextAsNumber(items[i].text, items[i + 2].type == ColumnType::Integer);
            if (isNumberLiteral(items[i]) && isTextCol(items[i + 2]))
                items[i + 2].text =
                    TextAsNumber(items[i + 2].text, items[i].type == ColumnType::Integer);
            if (isDateCol(items[i]) && items[i + 2].isString) toDate(items[i + 2], items[i]);
            if (items[i].isString && isDateCol(items[i + 2])) toDate(items[i], items[i + 2]);
        }
        if (isDateCol(items[i])) {
            std::size_t k = i + 1;
            if (k < items.size() && EqualsNoCase(items[k].text, "not")) ++k;
            if (k + 3 < items.size() && EqualsNoCase(items[k].text, "between") &&
                items[k + 1].isString && EqualsNoCase(items[k + 2].text, "and") &&
                items[k + 3].isString) {
                toDate(items[k + 1], items[i]);
                toDate(items[k + 3], items[i]);
            }
        }
    }
    std::string out;
    ColumnType whole = ColumnType::Unknown;
    std::size_t pieces = 0;
    auto add = [&](const std::string& s, bool comma = false) {
        if (!out.empty() && !comma) out += ' ';
        out += s;
        ++pieces;
    };
    for (std::size_t i = 0; i < items.size();) {
        bool afterOperand = i > 0 && items[i - 1].kind == Item::Operand;
        Typed first;
        std::size_t j = afterOperand ? i : Term(items, i, first);
        if (j == i) {
            add(items[i].text, items[i].isComma);
            ++i;
            continue;
        }
        // an additive chain
        std::vector<std::pair<std::string, Typed>> rest;
        while (j + 1 < items.size() && items[j].kind == Item::Op &&
               (items[j].text == "+" || items[j].text == "-")) {
            Typed next;
            std::size_t k = Term(items, j + 1, next);
            if (k == j + 1) break;
            rest.emplace_back(items[j].text, next);
            j = k;
        }
        add(Chain(first, rest));
        whole = rest.empty() ? first.type : chainType_;
        i = j;
    }
    Typed r{out, pieces == 1 ? whole : ColumnType::Unknown};
    return r;
}

namespace {

// The text of a chain as it grows: wrapping it in a call only records the
// opening part, so that a long chain of terms is written once, not copied
// for every term.
class ChainText {
  public:
    explicit ChainText(std::string start) : body_(std::move(start)) {}
    void Append(std::string_view s) { body_ += s; }
    // wraps the text so far: head + text + tail
    void Wrap(std::string head, std::string_view tail) {
        heads_.push_back(std::move(head));
        body_ += tail;
    }
    std::string Take() {
        std::size_t n = body_.size();
        for (const auto& h : heads_) n += h.size();
        std::string out;
        out.reserve(n);
        for (auto it = heads_.rbegin(); it != heads_.rend(); ++it) out += *it;
        out += body_;
        return out;
    }

  private:
    std::vector<std::string> heads_;  // innermost first
    std::string body_;
};

}  // namespace

// SQL Server's "+": two texts concatenate; a number on either side adds
// (SQL Server converts the text to a number); a date plus a number adds
// days; when neither side is known to be a number and one side may be
// text, bo_plus decides on the values at run time.
std::string Xl::Chain(const Typed& first, const std::vector<std::pair<std::string, Typed>>& rest) {
    ChainText acc(first.text);
    ColumnType at = first.type;
    bool compound = false;
    // TextAsNumber(x) as a wrapping: its text before and after x
    auto asNumber = [&](bool whole) {
        const std::string probe = TextAsNumber("\x01", whole);
        const std::size_t at1 = probe.find('\x01');
        acc.Wrap(probe.substr(0, at1), probe.substr(at1 + 1));
    };
    for (const auto& [op, termIn] : rest) {
        Typed term = termIn;
        ColumnType bt = term.type;
        // a text meeting a number in arithmetic becomes that number's type
        if (at == ColumnType::Text && IsNumeric(bt)) {
            if (compound) acc.Wrap("(", ")");
            asNumber(bt == ColumnType::Integer);
            at = bt;
            compound = false;
        } else if (IsNumeric(at) && bt == ColumnType::Text) {
            term.text = TextAsNumber(term.text, at == ColumnType::Integer);
            bt = at;
        }
        if (op == "-") {
            if (at == ColumnType::Date && IsNumeric(bt)) {
                acc.Wrap("dateadd('dd', -(" + term.text + "), ", ")");
                compound = false;
                continue;
            }
            if (at == ColumnType::Date || bt == ColumnType::Date)
                Unsupported("subtraction of dates");
            acc.Append(" - ");
            acc.Append(term.text);
            at = (at == ColumnType::Integer && bt == ColumnType::Integer) ? ColumnType::Integer
                                                                          : ColumnType::Number;
            compound = true;
            continue;
        }
        if (at == ColumnType::Text && bt == ColumnType::Text) {
            if (compound) acc.Wrap("(", ")");
            acc.Append(" || ");
            acc.Append(term.text);
            compound = false;
        } else if (at == ColumnType::Date && IsNumeric(bt)) {
            acc.Wrap("dateadd('dd', " + term.text + ", ", ")");
            compound = false;
        } else if (IsNumeric(at) && bt == ColumnType::Date) {
            acc.Wrap("dateadd('dd', ", ", " + term.text + ")");
            at = ColumnType::Date;
            compound = false;
            continue;
        } else if (IsNumeric(at) || IsNumeric(bt)) {
            acc.Append(" + ");
            acc.Append(term.text);
            at = (at == ColumnType::Integer && bt == ColumnType::Integer) ? ColumnType::Integer
                                                                          : ColumnType::Number;
            compound = true;
            continue;
        } else {
            acc.Wrap("bo_plus(", ", " + term.text + ")");
            at = ColumnType::Unknown;
            compound = false;
            continue;
        }
    }
    chainType_ = at;
    return acc.Take();
}

}  // namespace sql::dialect
