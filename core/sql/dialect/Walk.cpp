/*
 * Turns one expression's token range into a flat list of Items for Xl. Walk reads from w.i: a Word
 * is first offered to its keyword handler, and if that handler declines, the token's kind handler
 * reads it instead. Each handler appends items and moves w.i past what it read. Nested constructs
 * (CASE bodies, parentheses, calls, IN lists) re-enter Expr, Select or Call, and DepthGuard on
 * depth_ bounds that recursion. Walker.inFrom decides whether a parenthesised SELECT is a derived
 * table, and convertDates, set around a date column's IN list, makes string literals stored date
 * text.
 */
#include "core/sql/DateText.h"
#include "core/sql/DbError.h"
#include "core/sql/dialect/Translator.h"

namespace sql::dialect {

namespace {

// Before "(", these words are read as keywords and never as function calls, so "exists (" or "in
// (" is not a call.
const std::unordered_set<std::string>& NonFunctionWords() {
    static const std::unordered_set<std::string> s{
        "in",     "exists",     "values",   "as",        "on",      "and",    "or",     "not",
        "where",  "then",       "else",     "when",      "from",    "join",   "select", "between",
        "like",   "is",         "key",      "check",     "default", "unique", "over",   "all",
        "any",    "some",       "distinct", "using",     "into",    "set",    "by",     "having",
        "return", "union",      "except",   "intersect", "case",    "end",    "top",    "table",
        "view",   "references", "with",     "escape",    "order",   "group"};
    return s;
}

// A table hint: WITH (NOLOCK)
bool IsTableHint(const Token& t) {
    // A comma counts as a hint, so "WITH (NOLOCK, ROWLOCK)" is accepted as a whole.
    return t.kind == TK::Comma ||
           IsWordIn(t, {"nolock", "readpast", "rowlock", "updlock", "holdlock", "readuncommitted",
                        "readcommitted", "tablock", "nowait"});
}

// Bounds the nesting of a walk: a typed text must not exhaust the stack.
class DepthGuard {
  public:
    explicit DepthGuard(int& depth) : depth_(depth) {
        // The count is restored before throwing, because the destructor does not run when the
        // constructor throws.
        if (++depth_ > 200) {
            --depth_;
            throw DbError("The statement is nested too deeply.");
        }
    }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

  private:
    int& depth_;
};

Item OperandItem(std::string text, ColumnType type = ColumnType::Unknown) {
    Item it;
    it.kind = Item::Operand;
    it.text = std::move(text);
    it.type = type;
    return it;
}

Item OtherItem(std::string text) {
    Item it;
    it.text = std::move(text);
    return it;
}

}  // namespace

// The keywords with a construct of their own. Any other word is a function
// call, a keyword of the surrounding syntax or a name (WalkWordOrName).
const std::unordered_map<std::string, Xl::Handler>& Xl::KeywordHandlers() {
    // Keyed by lower-case word; Walk lowers the token before the lookup.
    static const std::unordered_map<std::string, Handler> handlers{
        {"select", &Xl::WalkSelect},   {"case", &Xl::WalkCase},
        {"null", &Xl::WalkNull},       {"current_timestamp", &Xl::WalkCurrentTimestamp},
        {"collate", &Xl::WalkCollate}, {"with", &Xl::WalkTableHints},
        {"in", &Xl::WalkInList},
    };
    return handlers;
}

Xl::Handler Xl::KindHandler(TokenKind kind) {
    switch (kind) {
        case TK::Word:
        case TK::Name:
            return &Xl::WalkWordOrName;
        case TK::String:
            return &Xl::WalkString;
        case TK::Number:
            return &Xl::WalkNumber;
        case TK::Variable:
            return &Xl::WalkVariable;
        case TK::Param:
            return &Xl::WalkParam;
        case TK::Op:
            return &Xl::WalkOp;
        case TK::LParen:
            return &Xl::WalkParen;
        case TK::RParen:
            return &Xl::WalkStrayParen;
        case TK::Comma:
            return &Xl::WalkComma;
        case TK::Semicolon:
            return &Xl::WalkSemicolon;
        case TK::Dot:
            return &Xl::WalkDot;
    }
    // Reached only for a kind outside the switch; WalkDot reports a syntax error.
    return &Xl::WalkDot;
}

std::vector<Item> Xl::Walk(std::size_t b, std::size_t e) {
    DepthGuard guard(depth_);
    // Each range starts outside FROM, so inFrom never carries into a nested walk.
    Walker w{b, e, {}, false};
    while (w.i < w.e) {
        const Token& tk = t_[w.i];
        if (tk.kind == TK::Word) {
            const auto& keywords = KeywordHandlers();
            auto h = keywords.find(Lower(tk.text));
            // When the handler declines, the same token falls through to its kind handler below.
            if (h != keywords.end() && (this->*(h->second))(w)) continue;
        }
        (this->*KindHandler(tk.kind))(w);
    }
    return std::move(w.items);
}

// SELECT: the rest of the range is the query.
bool Xl::WalkSelect(Walker& w) {
    // The SELECT takes the rest of the range, so nothing after it is walked here; the item stays
    // of kind Other.
    Item it;
    it.text = Select(w.i, w.e);
    w.items.push_back(std::move(it));
    w.i = w.e;
    return true;
}

// CASE ... END, nested CASEs counted.
bool Xl::WalkCase(Walker& w) {
    // Counts CASE/END pairs until the END that closes the first CASE. "CASE WHEN a THEN CASE WHEN
    // b THEN 1 END END" counts 1, 2, 1, 0 and stops at the second END.
    int open = 0;
    std::size_t j = w.i;
    for (; j < w.e; ++j) {
        if (t_[j].Is("case"))
            ++open;
        else if (t_[j].Is("end") && --open == 0)
            break;
    }
    if (j >= w.e) throw DbError("Incorrect syntax: CASE without END.");
    w.items.push_back(OperandItem("CASE " + Expr(w.i + 1, j).text + " END"));
    w.i = j + 1;
    return true;
}

bool Xl::WalkNull(Walker& w) {
    w.items.push_back(OperandItem("NULL"));
    ++w.i;
    return true;
}

bool Xl::WalkCurrentTimestamp(Walker& w) {
    w.items.push_back(OperandItem("getdate()", ColumnType::Date));
    ++w.i;
    return true;
}

// COLLATE name: SQL Server's collation names map to the layer's own.
bool Xl::WalkCollate(Walker& w) {
    // COLLATE must be followed by a name; otherwise the syntax error points at the token after it.
    if (w.i + 1 >= w.e || !t_[w.i + 1].IsIdent()) Syntax(t_, w.i + 1);
    w.items.push_back(OtherItem("COLLATE " + MapCollation(t_[w.i + 1].text)));
    w.i += 2;
    return true;
}

// Table hints, WITH (NOLOCK): dropped. Any other WITH is a keyword.
bool Xl::WalkTableHints(Walker& w) {
    // A declined WITH is read by WalkWordOrName, which keeps it as a keyword since it is in
    // NonFunctionWords.
    if (!(w.i + 1 < w.e && t_[w.i + 1].kind == TK::LParen)) return false;
    std::size_t close = MatchParen(t_, w.i + 1, w.e);
    // Empty parentheses are not a hint list.
    bool hints = close > w.i + 2;
    for (std::size_t k = w.i + 2; k < close; ++k)
        if (!IsTableHint(t_[k])) hints = false;
    if (!hints) return false;
    w.i = close + 1;
    return true;
}

// [NOT] IN (...) after a column: a text column against a list of numbers
// compares as numbers; against a date column the list's literals are dates.
// Any other IN is a keyword.
bool Xl::WalkInList(Walker& w) {
    std::size_t i = w.i, e = w.e;
    auto& items = w.items;
    // A preceding item is required, and k steps back over a NOT so that "col NOT IN (...)" finds
    // col.
    if (!(i + 1 < e && t_[i + 1].kind == TK::LParen && !items.empty())) return false;
    std::size_t k = items.size() - 1;
    if (items[k].kind == Item::Other && EqualsNoCase(items[k].text, "NOT") && k > 0) --k;
    if (items[k].kind == Item::Operand && items[k].type == ColumnType::Text &&
        !items[k].column.empty()) {
        std::size_t close = MatchParen(t_, i + 1, e);
        // Only numbers, commas and minus signs make a numeric list. "code IN (1, 2.5)" turns
        // [code] into bo_convert('float', [code]). This rewrite stays on the item even when the
        // handler then declines.
        bool numbers = close > i + 2, whole = true;
        for (std::size_t q = i + 2; q < close; ++q) {
            if (!(t_[q].kind == TK::Number || t_[q].kind == TK::Comma || t_[q].IsOp("-")))
                numbers = false;
            if (t_[q].kind == TK::Number && t_[q].text.find_first_of(".eE") != std::string::npos)
                whole = false;
        }
        if (numbers) items[k].text = TextAsNumber(items[k].text, whole);
    }
    // Lists for other columns are declined and read as the keyword IN followed by a parenthesised
    // expression.
    if (!(items[k].kind == Item::Operand && items[k].type == ColumnType::Date &&
          !items[k].column.empty()))
        return false;
    std::size_t close = MatchParen(t_, i + 1, e);
    items.push_back(OtherItem("IN"));
    Item list;
    list.kind = Item::Operand;
    if (i + 2 < close && t_[i + 2].Is("select")) {
        list.text = "(" + Select(i + 2, close) + ")";
    } else {
        // Literals in the list become stored date text only while the list is translated; the
        // previous setting is restored afterwards.
        bool saved = convertDates;
        convertDates = true;
        list.text = "(" + Expr(i + 2, close).text + ")";
        convertDates = saved;
    }
    items.push_back(std::move(list));
    w.i = close + 1;
    return true;
}

// A word or name: a function call, a keyword of the surrounding syntax, or a
// (dotted) name.
bool Xl::WalkWordOrName(Walker& w) {
    const Token& tk = t_[w.i];
    // A Name token before "(" is always a call; a Word before "(" is a call unless it is one of
    // the listed keywords.
    if (w.i + 1 < w.e && t_[w.i + 1].kind == TK::LParen &&
        (tk.kind == TK::Name || !NonFunctionWords().count(Lower(tk.text))))
        return WalkCall(w, w.i, w.i + 1);
    if (tk.kind == TK::Word && NonFunctionWords().count(Lower(tk.text))) return WalkKeyword(w);
    return WalkName(w);
}

// name(...): the call reaches to the ")" matching open.
bool Xl::WalkCall(Walker& w, std::size_t name, std::size_t open) {
    std::size_t close = MatchParen(t_, open, w.e);
    Typed c = Call(name, open, close);
    w.items.push_back(OperandItem(std::move(c.text), c.type));
    w.i = close + 1;
    return true;
}

// A keyword of the surrounding syntax, kept as written. FROM and JOIN start
// the table list, where a subquery is a derived table.
bool Xl::WalkKeyword(Walker& w) {
    const Token& tk = t_[w.i];
    // FROM/JOIN set inFrom until a clause keyword after the table list clears it.
    if (IsWordIn(tk, {"from", "join"}))
        w.inFrom = true;
    else if (IsWordIn(tk, {"on", "where", "group", "having", "order", "union", "except",
                           "intersect", "set", "values"}))
        w.inFrom = false;
    w.items.push_back(OtherItem(tk.text));
    ++w.i;
    return true;
}

// A (dotted) name: dbo. dropped, INFORMATION_SCHEMA.TABLES, T.*, dbo.fn(...),
// and a column whose type the catalog knows.
bool Xl::WalkName(Walker& w) {
    const Token& tk = t_[w.i];
    std::size_t e = w.e;
    std::vector<const Token*> parts{&tk};
    std::size_t j = w.i + 1;
    bool star = false;
    // Collects dotted parts and stops after ".*". "a..b" is refused.
    while (j + 1 < e && t_[j].kind == TK::Dot) {
        if (t_[j + 1].IsIdent()) {
            parts.push_back(&t_[j + 1]);
            j += 2;
        } else if (t_[j + 1].IsOp("*")) {
            star = true;
            j += 2;
            break;
        } else if (t_[j + 1].kind == TK::Dot) {
            Unsupported("the name " + tk.text + "..");
        } else {
            break;
        }
    }
    // Only a leading dbo is dropped, and only when something follows it, so a lone column named
    // dbo stays.
    if (parts.size() >= 2 && IsDbo(*parts[0])) parts.erase(parts.begin());
    if (parts.size() == 2 && EqualsNoCase(parts[0]->text, "INFORMATION_SCHEMA")) {
        if (!EqualsNoCase(parts[1]->text, "TABLES"))
            Unsupported("INFORMATION_SCHEMA." + parts[1]->text);
        w.items.push_back(OperandItem("INFORMATION_SCHEMA_TABLES"));
        w.i = j;
        return true;
    }
    // the catalog's list of indexes
    if (!star && parts.size() == 2 && EqualsNoCase(parts[0]->text, "sys") &&
        EqualsNoCase(parts[1]->text, "indexes") && !(j < e && t_[j].kind == TK::LParen)) {
        w.items.push_back(OperandItem("sys_indexes"));
        w.i = j;
        return true;
    }
    // More than three parts (two with a star) is refused, as is a three-part name whose middle
    // part is dbo, such as "db.dbo.T".
    if (parts.size() > (star ? 2u : 3u) || (parts.size() == 3 && !star && IsDbo(*parts[1])))
        Unsupported("the cross-database name " + tk.text + "." + parts[1]->text);
    // The last name part, at j - 1, is passed as the function's name.
    if (j < e && t_[j].kind == TK::LParen) return WalkCall(w, j - 1, j);  // dbo.fn(...)
    Item it;
    it.kind = Item::Operand;
    for (std::size_t k = 0; k < parts.size(); ++k) it.text += (k ? "." : "") + NamePart(*parts[k]);
    if (star) {
        it.text += ".*";
    } else {
        // The column is the last part as written. Its type comes from the statement's tables
        // through Ctx, so "T.price" is typed by the column price. A star names no column.
        it.column = parts.back()->text;
        it.type = ctx_.TypeOf(it.column);
    }
    w.items.push_back(std::move(it));
    w.i = j;
    return true;
}

// A string literal; in a list of dates it is a date.
bool Xl::WalkString(Walker& w) {
    const Token& tk = t_[w.i];
    Item it;
    it.kind = Item::Operand;
    it.isString = true;
    it.str = tk.text;
    if (convertDates) {
        std::string stored;
        // A literal ParseDateText does not accept is kept as written.
        if (ParseDateText(tk.text, stored)) it.str = stored;
    }
    it.text = QuoteText(it.str);
    // The type stays Text even when the literal was turned into a date.
    it.type = ColumnType::Text;
    w.items.push_back(std::move(it));
    ++w.i;
    return true;
}

bool Xl::WalkNumber(Walker& w) {
    const Token& tk = t_[w.i];
    // "12" is Integer, while "1.5" and "1e3" are Number.
    Item it = OperandItem(tk.text, tk.text.find_first_of(".eE") == std::string::npos
                                       ? ColumnType::Integer
                                       : ColumnType::Number);
    it.isNumber = true;
    w.items.push_back(std::move(it));
    ++w.i;
    return true;
}

// @@IDENTITY and @@ROWCOUNT; other variables are not supported.
bool Xl::WalkVariable(Walker& w) {
    const Token& tk = t_[w.i];
    // Matching is case-insensitive. @@IDENTITY becomes last_insert_rowid() and @@ROWCOUNT becomes
    // changes().
    std::string v = Lower(tk.text);
    if (v == "@@identity")
        w.items.push_back(OperandItem("last_insert_rowid()"));
    else if (v == "@@rowcount")
        w.items.push_back(OperandItem("changes()"));
    else
        Unsupported("the variable " + tk.text);
    ++w.i;
    return true;
}

bool Xl::WalkParam(Walker& w) {
    // Parameters stay "?" in the output and are counted from the translated text.
    w.items.push_back(OperandItem("?"));
    ++w.i;
    return true;
}

bool Xl::WalkOp(Walker& w) {
    Item it;
    it.kind = Item::Op;
    it.text = t_[w.i].text;
    w.items.push_back(std::move(it));
    ++w.i;
    return true;
}

// ( ... ): a subquery or a parenthesised expression. A subquery whose one
// value is used (not after IN, EXISTS, ANY, ALL, SOME or AS, nor in FROM) is
// a scalar subquery.
bool Xl::WalkParen(Walker& w) {
    std::size_t close = MatchParen(t_, w.i, w.e);
    Item it;
    it.kind = Item::Operand;
    // "x = (SELECT max(y) FROM T)" goes to ScalarSelect. "FROM (SELECT ...) d" goes to Select
    // because inFrom is set, as does a subquery after IN, EXISTS, ANY, ALL, SOME or AS.
    if (w.i + 1 < close && t_[w.i + 1].Is("select")) {
        const auto& items = w.items;
        bool scalar =
            !w.inFrom &&
            !(!items.empty() && items.back().kind == Item::Other &&
              (EqualsNoCase(items.back().text, "in") || EqualsNoCase(items.back().text, "exists") ||
               EqualsNoCase(items.back().text, "any") || EqualsNoCase(items.back().text, "all") ||
               EqualsNoCase(items.back().text, "some") || EqualsNoCase(items.back().text, "as")));
        it.text = "(" + (scalar ? ScalarSelect(w.i + 1, close) : Select(w.i + 1, close)) + ")";
    } else {
        Typed in = Expr(w.i + 1, close);
        it.text = "(" + in.text + ")";
        // A parenthesised expression keeps its inner expression's type.
        it.type = in.type;
    }
    w.items.push_back(std::move(it));
    w.i = close + 1;
    return true;
}

bool Xl::WalkStrayParen(Walker&) {
    // Matched parentheses are always skipped whole, so a ")" reached here has no "(" in the range.
    throw DbError("Incorrect syntax near ')'.");
}

bool Xl::WalkComma(Walker& w) {
    Item it = OtherItem(",");
    it.isComma = true;
    w.items.push_back(std::move(it));
    ++w.i;
    return true;
}

bool Xl::WalkSemicolon(Walker& w) {
    // Semicolons are dropped from the items.
    ++w.i;
    return true;
}

bool Xl::WalkDot(Walker& w) {
    // A dot that no name consumed is a syntax error.
    Syntax(t_, w.i);
}

}  // namespace sql::dialect
