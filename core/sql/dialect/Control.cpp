/*
 * Translates the control and session statements of the SQL Server dialect (IF, USE, BACKUP and
 * RESTORE DATABASE, SET) from a statement's tokens into Translation values, with the statement's
 * keyword at index 0. DatabaseName and DiskPath read the database name and the file path that USE,
 * BACKUP and RESTORE share. IF becomes a one-row SELECT that yields its condition, and its
 * branches are split into statements with SplitInto. SET accepts a fixed list of options as no-ops
 * and refuses any other.
 */
#include "core/sql/DbError.h"
#include "core/sql/dialect/Translator.h"

namespace sql::dialect {

namespace {

// Reads an identifier at i. A variable is refused, and so is a name that is empty or holds '/',
// '\', ':' or "..", such as "a..b" or "c:x".
std::string DatabaseName(const Tokens& t, std::size_t i) {
    if (i >= t.size()) Syntax(t, i);
    if (t[i].kind == TK::Variable) Unsupported("a variable as database name");
    if (!t[i].IsIdent()) Syntax(t, i);
    const std::string& n = t[i].text;
    if (n.empty() || n.find_first_of("/\\:") != std::string::npos ||
        n.find("..") != std::string::npos)
        throw DbError("Invalid database name '" + n + "'.");
    return n;
}

// Scans from `from` for the three tokens DISK = 'path'; the first match wins. Stopping at i + 2
// keeps the path token in range. DISK followed by anything but a string, and a statement with no
// DISK at all, both go to Unsupported.
std::string DiskPath(const Tokens& t, std::size_t from) {
    for (std::size_t i = from; i + 2 < t.size(); ++i)
        if (t[i].Is("disk") && t[i + 1].IsOp("=")) {
            if (t[i + 2].kind != TK::String) Unsupported("a backup device other than a file path");
            return t[i + 2].text;
        }
    Unsupported("a backup device other than DISK");
}

}  // namespace

Translation TranslateIf(const Tokens& t, Ctx& ctx) {
    // condEnd is the first token after the condition, where the THEN body starts; index 0 is IF
    // itself.
    std::size_t condEnd = IfConditionEnd(t, 0, t.size());
    Xl x(t, ctx);
    translated::If tr;
    std::size_t i = 1;
    bool negate = false;
    // NOT counts as negation only when EXISTS follows it; "IF NOT @a > 1" falls to the general
    // case with NOT left inside the expression.
    if (t[i].Is("not") && i + 1 < condEnd && t[i + 1].Is("exists")) {
        negate = true;
        ++i;
    }
    if (t[i].Is("exists")) {
        // The subquery must fill the rest of the condition: its '(' right after EXISTS and its ')'
        // at condEnd - 1, with SELECT as the first token inside.
        std::size_t open = i + 1;
        std::size_t close = condEnd - 1;
        if (!(open + 1 < close && t[open + 1].Is("select"))) Syntax(t, open + 1);
        tr.condition = std::string("SELECT ") + (negate ? "NOT " : "") + "EXISTS (" +
                       x.Select(open + 1, close) + ")";
    } else {
        // Any other condition yields 1 or 0; IF @n > 3 becomes SELECT CASE WHEN <translated @n >
        // 3> THEN 1 ELSE 0 END.
        tr.condition = "SELECT CASE WHEN " + x.Expr(1, condEnd).text + " THEN 1 ELSE 0 END";
    }
    std::size_t bodyEnd = BodyEnd(t, condEnd, t.size());
    SplitInto(t, condEnd, bodyEnd, tr.thenBody);
    std::size_t j = bodyEnd;
    // One semicolon between the THEN body and ELSE is allowed; any token after the body other than
    // ELSE is refused.
    if (j < t.size() && t[j].kind == TK::Semicolon) ++j;
    if (j < t.size() && t[j].Is("else"))
        SplitInto(t, j + 1, t.size(), tr.elseBody);
    else if (j != t.size())
        Syntax(t, j);
    return tr;
}

// USE: the connection stays on its database; the backend refuses a switch
// to another one.
Translation TranslateUse(const Tokens& t, Ctx&) {
    translated::Noop tr;
    tr.database = DatabaseName(t, 1);
    // Nothing may follow the database name.
    if (t.size() > 2) Syntax(t, 2);
    return tr;
}

Translation TranslateBackup(const Tokens& t, Ctx&) {
    if (t.size() < 2 || !t[1].Is("database"))
        Unsupported("BACKUP " + (t.size() > 1 ? Upper(t[1].text) : ""));
    translated::Backup tr;
    tr.database = DatabaseName(t, 2);
    std::size_t to = FindWord(t, 3, t.size(), "to");
    if (to == t.size()) Syntax(t, to);
    tr.path = DiskPath(t, to);
    // INIT or FORMAT anywhere after WITH sets init; when there is no WITH, FindWord returns
    // t.size() and the loop does not run.
    std::size_t with = FindWord(t, to, t.size(), "with");
    for (std::size_t i = with; i < t.size(); ++i)
        if (t[i].Is("init") || t[i].Is("format")) tr.init = true;
    return tr;
}

Translation TranslateRestore(const Tokens& t, Ctx&) {
    if (t.size() < 2 || !t[1].Is("database"))
        Unsupported("RESTORE " + (t.size() > 1 ? Upper(t[1].text) : ""));
    translated::Restore tr;
    tr.database = DatabaseName(t, 2);
    std::size_t from = FindWord(t, 3, t.size(), "from");
    if (from == t.size()) Syntax(t, from);
    // Only the DISK path is read; any tokens after it are not examined.
    tr.path = DiskPath(t, from);
    return tr;
}

Translation TranslateSet(const Tokens& t, Ctx&) {
    // These options pass as no-ops whatever value follows them.
    if (t.size() >= 2 &&
        IsWordIn(t[1], {"nocount", "ansi_nulls", "quoted_identifier", "ansi_padding",
                        "ansi_warnings", "arithabort", "xact_abort", "identity_insert",
                        "concat_null_yields_null", "numeric_roundabort", "lock_timeout"}))
        return translated::Noop{};
    // DATEFORMAT is accepted only as MDY; any other format, like any unlisted option, is refused
    // with the option's name.
    if (t.size() >= 3 && t[1].Is("dateformat") && t[2].Is("mdy")) return translated::Noop{};
    Unsupported("SET " + (t.size() > 1 ? t[1].text : std::string()));
}

}  // namespace sql::dialect
