/*
 * Turns SQL Server text into a flat vector of tokens, and turns tokens back into SQLite text.
 * Tokenize walks the text once with a single cursor i, skipping blanks and comments and branching
 * on the first character. Quotes and brackets go through readQuoted; digits, @ and identifier
 * starts consume their whole run; everything else is single or paired punctuation. Each token
 * keeps its start offset in the source. Render and RenderToken go the other way: they requote
 * strings and names with QuoteText and QuoteIdent, and put blanks only where neighbouring tokens
 * need them.
 */
#include "core/sql/dialect/SqlTokenizer.h"

#include <cctype>

#include "core/sql/DbError.h"

namespace sql {

namespace {

// Bytes 0x80 and up count as letters, so UTF-8 names pass through whole. '#' may start a word, so
// #t reads as one Word.
bool IsIdentStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c == '#' || c >= 0x80;
}
// $ and @ may follow the first character but never start a word; a leading @ is taken earlier as a
// Variable.
bool IsIdentChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '#' || c == '$' || c == '@' || c >= 0x80;
}

// Error context: at most 40 characters starting at from, with '...' added when more text follows;
// from must be at most text.size().
std::string Snippet(std::string_view text, std::size_t from) {
    std::string s(text.substr(from, 40));
    if (text.size() - from > 40) s += "...";
    return s;
}

}  // namespace

// Compares byte by byte after std::tolower on unsigned char, so only the C locale's letters fold.
// Strings of different lengths fail at once.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Lower(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string Upper(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Names and strings never match, so [select] or 'select' is never taken for the keyword.
bool Token::Is(std::string_view kw) const {
    return kind == TokenKind::Word && EqualsNoCase(text, kw);
}

Tokens Tokenize(std::string_view s) {
    Tokens out;
    out.reserve(s.size() / 4 + 4);  // about a token in four characters
    std::size_t i = 0, n = s.size();
    // Every token passes through here; at is the token's first byte and is stored as its offset.
    auto push = [&](TokenKind k, std::string text, std::size_t at, bool unicode = false) {
        Token t{k, std::move(text), unicode, at};
        out.push_back(std::move(t));
    };
    // Reads up to the closing character, a doubled one standing for itself;
    // false when the text ends first.
    auto readQuoted = [&](char close, std::string& v) {
        while (i < n) {
            if (s[i] == close) {
                // A doubled closing character yields one copy of it and reading goes on. For
                // example 'it''s' gives it's, and [a]]b] gives a]b.
                if (i + 1 < n && s[i + 1] == close) {
                    v += close;
                    i += 2;
                    continue;
                }
                ++i;
                return true;
            }
            v += s[i++];
        }
        return false;
    };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        // comments
        if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            std::size_t start = i;
            int depth = 0;  // block comments nest in T-SQL
            while (i < n) {
                if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') {
                    ++depth;
                    i += 2;
                } else if (s[i] == '*' && i + 1 < n && s[i + 1] == '/') {
                    --depth;
                    i += 2;
                    if (depth == 0) break;
                } else {
                    ++i;
                }
            }
            if (depth != 0)
                throw DbError("Missing end comment mark '*/' for the comment starting at " +
                              Snippet(s, start));
            continue;
        }
        // start marks the token's first byte, used both for its offset and for error snippets.
        std::size_t start = i;
        // strings, N'..' strings
        if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'')) {
            // uni is true for N'...'; that prefix is two characters long, so the content begins at
            // start + 2.
            bool uni = c != '\'';
            i += uni ? 2 : 1;
            std::string v;
            const bool closed = readQuoted('\'', v);
            if (!closed)
                throw DbError("Unclosed quotation mark after the character string '" +
                              Snippet(s, start + (uni ? 2 : 1)) + "'.");
            push(TokenKind::String, std::move(v), start, uni);
            continue;
        }
        // The brackets are not kept in the token text; the name is stored bare and requoted on
        // rendering.
        if (c == '[') {
            std::string v;
            ++i;
            const bool closed = readQuoted(']', v);
            if (!closed)
                throw DbError("Unclosed bracket in the name beginning " + Snippet(s, start) + ".");
            push(TokenKind::Name, std::move(v), start);
            continue;
        }
        // Double-quoted text is an identifier here, not a string.
        if (c == '"') {
            ++i;
            std::string v;
            const bool closed = readQuoted('"', v);
            if (!closed)
                throw DbError("Unclosed quotation mark in the name beginning " + Snippet(s, start) +
                              ".");
            push(TokenKind::Name, std::move(v), start);
            continue;
        }
        // A number starts with a digit, or with a dot followed by a digit, so .5 is a Number while
        // a lone . becomes a Dot.
        if (std::isdigit(c) ||
            (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // Hex literal: 0x followed by any number of hex digits; 0x with no digits still yields
            // the token 0x.
            if (c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
                i += 2;
                while (i < n && std::isxdigit(static_cast<unsigned char>(s[i]))) ++i;
            } else {
                while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
                // Trace for .5: the integer loop stops at once on '.', this branch consumes the
                // dot and the 5, and the token is .5.
                if (i < n && s[i] == '.') {
                    ++i;
                    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
                }
                // The exponent is taken only when a digit follows the e and its optional sign. So
                // 1e+5 is one Number, but in 1e the e is left to start a Word.
                if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                    std::size_t j = i + 1;
                    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
                    if (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) {
                        i = j;
                        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
                    }
                }
            }
            push(TokenKind::Number, std::string(s.substr(start, i - start)), start);
            continue;
        }
        // @x and @@x become one Variable whose text includes the @ signs; a bare @ gives the token
        // @.
        if (c == '@') {
            ++i;
            if (i < n && s[i] == '@') ++i;
            while (i < n && IsIdentChar(static_cast<unsigned char>(s[i]))) ++i;
            push(TokenKind::Variable, std::string(s.substr(start, i - start)), start);
            continue;
        }
        // Words keep their original spelling; keyword tests go through Token::Is.
        if (IsIdentStart(c)) {
            while (i < n && IsIdentChar(static_cast<unsigned char>(s[i]))) ++i;
            push(TokenKind::Word, std::string(s.substr(start, i - start)), start);
            continue;
        }
        // From here on the token is punctuation; i already points past c, so s[i] is the possible
        // second character.
        ++i;
        switch (c) {
            case '(':
                push(TokenKind::LParen, "(", start);
                continue;
            case ')':
                push(TokenKind::RParen, ")", start);
                continue;
            case ',':
                push(TokenKind::Comma, ",", start);
                continue;
            case ';':
                push(TokenKind::Semicolon, ";", start);
                continue;
            case '.':
                push(TokenKind::Dot, ".", start);
                continue;
            case '?':
                push(TokenKind::Param, "?", start);
                continue;
            case '<':
                // <> and <= are two-character operators; any other following character leaves a
                // plain <.
                if (i < n && (s[i] == '>' || s[i] == '=')) {
                    push(TokenKind::Op, std::string("<") + s[i], start);
                    ++i;
                } else {
                    push(TokenKind::Op, "<", start);
                }
                continue;
            case '>':
                if (i < n && s[i] == '=') {
                    push(TokenKind::Op, ">=", start);
                    ++i;
                } else {
                    push(TokenKind::Op, ">", start);
                }
                continue;
            // ! is accepted only in pairs, stored in one spelling: != as <>, !< as >=, !> as <=. A
            // lone ! falls through to the error below.
            case '!':
                if (i < n && s[i] == '=') {
                    push(TokenKind::Op, "<>", start);
                    ++i;
                    continue;
                }
                if (i < n && s[i] == '<') {
                    push(TokenKind::Op, ">=", start);
                    ++i;
                    continue;
                }
                if (i < n && s[i] == '>') {
                    push(TokenKind::Op, "<=", start);
                    ++i;
                    continue;
                }
                break;
            case '=':
                if (i < n && s[i] == '=') ++i;  // tolerated as in SQLite
                push(TokenKind::Op, "=", start);
                continue;
            case '+':
            case '-':
            case '*':
            case '/':
            case '%':
            case '&':
            case '^':
            case '~':
                // Single-character operators; - and / reach here only when they do not begin a
                // comment.
                push(TokenKind::Op, std::string(1, static_cast<char>(c)), start);
                continue;
            case '|':
                if (i < n && s[i] == '|') {
                    // not SQL Server's, but the program's own SQLite-minded texts use it
                    push(TokenKind::Op, "||", start);
                    ++i;
                    continue;
                }
                push(TokenKind::Op, "|", start);
                continue;
            default:
                break;
        }
        // Any character with no case above, and a lone !, ends tokenizing with this error.
        throw DbError("Incorrect syntax near '" + std::string(1, static_cast<char>(c)) + "' in " +
                      Snippet(s, start));
    }
    return out;
}

// A name without ] is bracketed. A name holding ] is double-quoted instead, with embedded double
// quotes doubled: a]b becomes "a]b".
std::string QuoteIdent(std::string_view name) {
    if (name.find(']') == std::string_view::npos) return "[" + std::string(name) + "]";
    std::string r = "\"";
    for (char ch : name) {
        if (ch == '"') r += '"';
        r += ch;
    }
    return r + "\"";
}

// Single quotes inside are doubled: it's becomes 'it''s'.
std::string QuoteText(std::string_view text) {
    std::string r = "'";
    for (char ch : text) {
        if (ch == '\'') r += '\'';
        r += ch;
    }
    return r + "'";
}

// A String or Name gets its quotes back. A Word holding #, $ or @ is bracketed, e.g. #tmp becomes
// [#tmp]. Every other token is emitted as its stored text.
std::string RenderToken(const Token& t) {
    switch (t.kind) {
        case TokenKind::String:
            return QuoteText(t.text);
        case TokenKind::Name:
            return QuoteIdent(t.text);
        case TokenKind::Word:
            for (char ch : t.text)
                if (ch == '#' || ch == '$' || ch == '@') return QuoteIdent(t.text);
            return t.text;
        default:
            return t.text;
    }
}

// Renders the half-open range [b, e); b == e gives an empty string.
std::string Render(const Tokens& t, std::size_t b, std::size_t e) {
    std::string r;
    for (std::size_t i = b; i < e; ++i) {
        if (i > b) {
            const Token& p = t[i - 1];
            const Token& c = t[i];
            // No blank before a dot, comma or ), and none after a dot or (. So dbo . T ( a , b )
            // renders as dbo.T (a, b).
            bool tight = c.kind == TokenKind::Dot || p.kind == TokenKind::Dot ||
                         c.kind == TokenKind::Comma || c.kind == TokenKind::RParen ||
                         p.kind == TokenKind::LParen;
            if (!tight) r += ' ';
        }
        r += RenderToken(t[i]);
    }
    return r;
}

std::string Render(const Tokens& t) {
    return Render(t, 0, t.size());
}

}  // namespace sql
