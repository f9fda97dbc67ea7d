/*
 * Splits a token stream into statements and hands each one to a translator chosen by its first
 * word. SplitStatements first bounds nesting over the whole text, then SplitInto walks it: it
 * skips semicolons and GO, flattens BEGIN ... END blocks, and asks StatementEnd where each
 * statement stops. StatementEnd finds the boundary at the next top-level word that starts a
 * statement. IfConditionEnd, BodyEnd and BlockEnd cover IF ... ELSE and blocks, and their mutual
 * recursion is bounded by a thread-local NestGuard. TranslateStatement then picks a handler by the
 * lower-cased first word.
 */
#include "core/sql/DbError.h"
#include "core/sql/dialect/Translator.h"

namespace sql::dialect {

namespace {

// Skips a BEGIN ... END block at b; returns the index after END.
std::size_t BlockEnd(const Tokens& t, std::size_t b, std::size_t e) {
    // BEGIN and CASE both open a level and END closes one, so a CASE ... END inside the block does
    // not end it. Expects b at the BEGIN and returns one past the END that brings depth back to
    // zero; running into e first throws.
    int depth = 0;
    for (std::size_t i = b; i < e; ++i) {
        if (t[i].Is("begin") || t[i].Is("case"))
            ++depth;
        else if (t[i].Is("end") && --depth == 0)
            return i + 1;
    }
    throw DbError("Incorrect syntax: BEGIN without END.");
}

}  // namespace

// b is the IF token; returns the index where the statement controlled by the IF begins.
std::size_t IfConditionEnd(const Tokens& t, std::size_t b, std::size_t e) {
    std::size_t i = b + 1;
    if (i < e && t[i].Is("not")) ++i;
    // IF [NOT] EXISTS (...): the condition is exactly the parenthesized part, and the body starts
    // right after its closing paren.
    if (i < e && t[i].Is("exists")) {
        ++i;
        if (i >= e || t[i].kind != TK::LParen) Syntax(t, i);
        return MatchParen(t, i, e) + 1;
    }
    // Otherwise the condition runs up to the first statement-starting word outside parentheses: IF
    // @x > 1 PRINT 'y' stops at PRINT, while a SELECT inside (...) stays in the condition.
    int depth = 0;
    for (i = b + 1; i < e; ++i) {
        if (t[i].kind == TK::LParen)
            ++depth;
        else if (t[i].kind == TK::RParen)
            --depth;
        else if (depth == 0 &&
                 IsWordIn(t[i], {"select", "insert", "update", "delete", "create", "alter", "drop",
                                 "begin", "exec", "execute", "print", "truncate", "set", "return"}))
            return i;
    }
    throw DbError("Incorrect syntax: IF without a statement.");
}

// The body of an IF or ELSE is a BEGIN block, but BEGIN TRAN counts as an ordinary statement. An
// empty range throws.
std::size_t BodyEnd(const Tokens& t, std::size_t b, std::size_t e) {
    if (b >= e)
        throw DbError("Incorrect syntax near the end of the statement: a statement is missing.");
    if (t[b].Is("begin") && !(b + 1 < e && IsWordIn(t[b + 1], {"tran", "transaction"})))
        return BlockEnd(t, b, e);
    return StatementEnd(t, b, e);
}

namespace {

// Bounds the nesting of IF and BEGIN ... END while a text is split.
struct NestGuard {
    // One counter per thread, shared by every guard across the StatementEnd and SplitInto
    // recursion.
    static int& Depth() {
        thread_local int d = 0;
        return d;
    }
    NestGuard() {
        // Undoes its own increment before throwing, because no destructor runs for an object whose
        // constructor threw.
        if (++Depth() > 200) {
            --Depth();
            throw DbError("The statement is nested too deeply.");
        }
    }
    ~NestGuard() { --Depth(); }
    NestGuard(const NestGuard&) = delete;
    NestGuard& operator=(const NestGuard&) = delete;
};

}  // namespace

// Returns where the statement at b stops: at a top-level semicolon, at a top-level END, at the
// next statement-starting word, or at e. Words inside parentheses or CASE ... END are never
// boundaries.
std::size_t StatementEnd(const Tokens& t, std::size_t b, std::size_t e) {
    NestGuard guard;
    // IF: condition, body, an optional semicolon, then an optional ELSE body. The bodies call back
    // into this function, so deep nesting is stopped by the guard.
    if (t[b].Is("if")) {
        std::size_t i = BodyEnd(t, IfConditionEnd(t, b, e), e);
        if (i < e && t[i].kind == TK::Semicolon) ++i;
        if (i < e && t[i].Is("else")) i = BodyEnd(t, i + 1, e);
        return i;
    }
    // WITH x AS (...) SELECT|INSERT|UPDATE|DELETE ...: one statement
    bool withPending = t[b].Is("with");
    bool isInsert = t[b].Is("insert");
    bool isUpdate = t[b].Is("update");
    // An INSERT may take one SELECT as its source; after that SELECT, or after VALUES, another
    // SELECT starts a new statement. INSERT INTO T SELECT a FROM U SELECT 1 splits before the
    // second SELECT.
    bool seenSelectOrValues = false;
    int depth = 0, cases = 0;
    for (std::size_t i = b + 1; i < e; ++i) {
        const Token& k = t[i];
        if (k.kind == TK::LParen) {
            ++depth;
            continue;
        }
        if (k.kind == TK::RParen) {
            --depth;
            continue;
        }
        if (depth > 0) continue;
        if (k.kind == TK::Semicolon) return i;
        if (k.kind != TK::Word) continue;
        if (k.Is("case")) {
            ++cases;
            continue;
        }
        // An END that closes no CASE belongs to an enclosing block; it stops the statement and is
        // not consumed.
        if (k.Is("end")) {
            if (cases > 0) {
                --cases;
                continue;
            }
            return i;
        }
        if (cases > 0) continue;  // inside CASE ... END
        // The loop starts at b + 1, so t[i - 1] always exists.
        const Token* prev = &t[i - 1];
        const Token* next = i + 1 < e ? &t[i + 1] : nullptr;
        if (withPending && IsWordIn(k, {"select", "insert", "update", "delete"})) {
            withPending = false;
            isInsert = k.Is("insert");
            isUpdate = k.Is("update");
            continue;
        }
        if (k.Is("select")) {
            // SELECT after AS (a view or CTE body) or after a set operator continues the same
            // query.
            if (IsWordIn(*prev, {"as", "union", "all", "except", "intersect"})) continue;
            if (isInsert && !seenSelectOrValues) {
                seenSelectOrValues = true;
                continue;
            }
            return i;
        }
        if (k.Is("values")) {
            seenSelectOrValues = true;
            continue;
        }
        if (IsWordIn(k, {"insert", "update", "delete"})) {
            // After ON, FOR or INSTEAD these words are trigger events or referential actions, such
            // as ON DELETE CASCADE, not new statements.
            if (prev->Is("on") || prev->Is("for") || prev->Is("instead")) continue;
            return i;
        }
        if (IsWordIn(k, {"alter", "drop"})) {
            // ALTER TABLE T DROP COLUMN c and ALTER ... DROP CONSTRAINT stay within the ALTER.
            if (next && IsWordIn(*next, {"column", "constraint"})) continue;
            return i;
        }
        if (k.Is("if") && IsWordIn(*prev, {"table", "view", "index", "trigger"}))
            continue;  // IF [NOT] EXISTS
        if (k.Is("set")) {
            // SET continues an UPDATE and forms such as ON DELETE SET NULL; anywhere else it
            // starts a new SET statement.
            if (isUpdate || prev->Is("delete") || prev->Is("update") || prev->Is("on")) continue;
            return i;
        }
        if (IsWordIn(k, {"create", "if", "use", "backup", "restore", "truncate", "declare", "exec",
                         "execute", "print", "go", "else", "begin", "return", "grant"}))
            return i;
    }
    // No boundary was found, so the statement runs to e.
    return e;
}

// Appends each statement found in [b, e) to out as its own token vector.
void SplitInto(const Tokens& t, std::size_t b, std::size_t e, std::vector<Tokens>& out) {
    NestGuard guard;
    std::size_t i = b;
    while (i < e) {
        if (t[i].kind == TK::Semicolon) {
            ++i;
            continue;
        }
        if (t[i].Is("go")) {
            ++i;
            continue;
        }
        // A block is replaced by its statements: the recursion covers the tokens between BEGIN and
        // END, and those two tokens are dropped.
        if (t[i].Is("begin") && !(i + 1 < e && IsWordIn(t[i + 1], {"tran", "transaction"}))) {
            std::size_t end = BlockEnd(t, i, e);
            SplitInto(t, i + 1, end - 1, out);
            i = end;
            continue;
        }
        // An ELSE or END at the start of a statement has no IF or BEGIN to belong to.
        if (t[i].Is("else")) throw DbError("Incorrect syntax near the keyword 'ELSE'.");
        if (t[i].Is("end")) throw DbError("Incorrect syntax near the keyword 'END'.");
        std::size_t end = StatementEnd(t, i, e);
        // Guarantees the loop advances by at least one token.
        if (end == i) end = i + 1;
        out.emplace_back(t.begin() + i, t.begin() + end);
        i = end;
    }
}

}  // namespace sql::dialect

namespace sql {

using namespace dialect;

// The counts are running totals over the whole text, so more than 200 open parentheses, or more
// than 200 BEGIN/CASE levels at any point, fails before the recursive split can go that deep.
std::vector<Tokens> SplitStatements(const Tokens& text) {
    // Nesting is bounded before anything is split or translated.
    int parens = 0, blocks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Token& k = text[i];
        if (k.kind == TK::LParen)
            ++parens;
        else if (k.kind == TK::RParen)
            --parens;
        else if (k.Is("case") ||
                 (k.Is("begin") &&
                  !(i + 1 < text.size() && IsWordIn(text[i + 1], {"tran", "transaction"}))))
            ++blocks;
        else if (k.Is("end"))
            --blocks;
        if (parens > 200 || blocks > 200) throw DbError("The statement is nested too deeply.");
    }
    std::vector<Tokens> out;
    SplitInto(text, 0, text.size(), out);
    return out;
}

namespace {

// A statement the backend runs without a translation: PRINT, GO.
Translation TranslateNoop(const Tokens&, Ctx&) {
    return translated::Noop{};
}

// WITH x AS (...) SELECT ...
Translation TranslateWith(const Tokens& t, Ctx& ctx) {
    Xl x(t, ctx);
    return Simple(x.Expr(0, t.size()).text);
}

// SQLite's own maintenance statements, as the program's tools send them.
Translation TranslateMaintenance(const Tokens& t, Ctx&) {
    // The tokens are rendered back as they stand, without translation.
    return Simple(Render(t), true);
}

using StatementHandler = Translation (*)(const Tokens&, Ctx&);

// The statements by their first word.
const std::unordered_map<std::string, StatementHandler>& StatementHandlers() {
    // Built once on first use; keys are lower case.
    static const std::unordered_map<std::string, StatementHandler> handlers{
        {"select", &TranslateSelect},
        {"with", &TranslateWith},
        {"insert", &TranslateInsert},
        {"update", &TranslateUpdate},
        {"delete", &TranslateDelete},
        {"truncate", &TranslateTruncate},
        {"if", &TranslateIf},
        {"create", &TranslateCreate},
        {"alter", &TranslateAlter},
        {"drop", &TranslateDrop},
        {"use", &TranslateUse},
        {"print", &TranslateNoop},
        {"go", &TranslateNoop},
        {"pragma", &TranslateMaintenance},
        {"vacuum", &TranslateMaintenance},
        {"analyze", &TranslateMaintenance},
        {"reindex", &TranslateMaintenance},
        {"backup", &TranslateBackup},
        {"restore", &TranslateRestore},
        {"set", &TranslateSet},
    };
    return handlers;
}

}  // namespace

// An empty statement is a no-op. Otherwise a fresh context over catalog is filled by CollectTables
// before any handler runs.
Translation TranslateStatement(const Tokens& t, Catalog& catalog) {
    if (t.empty()) return translated::Noop{};
    Ctx ctx{catalog, {}};
    CollectTables(t, ctx);
    const Token& f = t[0];
    // A statement that starts with ( is taken as a parenthesized query.
    if (f.kind == TK::LParen) return TranslateSelect(t, ctx);
    if (f.kind == TK::Word) {
        const auto& handlers = StatementHandlers();
        // The first word is lowered to match the keys. An unknown word is refused, with its name
        // shown in upper case.
        auto h = handlers.find(Lower(f.text));
        if (h != handlers.end()) return h->second(t, ctx);
        Unsupported("the statement " + Upper(f.text));
    }
    // Any other first token is a syntax error; Unsupported and Syntax both throw, so no path runs
    // off the end.
    Syntax(t, 0);
}

}  // namespace sql
