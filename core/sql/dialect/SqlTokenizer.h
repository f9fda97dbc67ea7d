#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sql {

// The tokens of SQL Server text, as the dialect translator sees them.
enum class TokenKind {
    Word,      // keyword or plain identifier, as written
    Name,      // [bracketed] or "quoted" identifier; text holds the name unquoted
    String,    // '...' or N'...'; text holds the content with quotes undoubled
    Number,    // 12, 7.5, .5, 1e3, 0x1F
    Variable,  // @x, @@identity
    Param,     // ?
    Op,        // = <> != < > <= >= + - * / % & | ^ ~ (!< and !> are stored as >= and <=)
    LParen,
    RParen,
    Comma,
    Semicolon,
    Dot,
};

struct Token {
    TokenKind kind;
    std::string text;
    bool unicode = false;  // N'...'
    std::size_t offset = 0;

    // A keyword test: a Word equal to kw ignoring case (kw in any case).
    bool Is(std::string_view kw) const;
    bool IsOp(std::string_view op) const { return kind == TokenKind::Op && text == op; }
    // Word or Name: something that can name a table or a column.
    bool IsIdent() const { return kind == TokenKind::Word || kind == TokenKind::Name; }
};

using Tokens = std::vector<Token>;

// Splits SQL Server text into tokens; comments are dropped. A number glued to a
// word ("5and") gives two tokens. An unterminated string, bracketed name,
// quoted name or block comment throws DbError naming it.
Tokens Tokenize(std::string_view text);

// SQLite text for one token: strings single-quoted with quotes doubled, names
// bracketed.
std::string RenderToken(const Token& t);
// SQLite text for a run of tokens, blanks between them where SQL needs them.
std::string Render(const Tokens& t, std::size_t begin, std::size_t end);
std::string Render(const Tokens& t);

// Quoting for generated SQLite text.
std::string QuoteIdent(std::string_view name);
std::string QuoteText(std::string_view text);

// ASCII case-insensitive equality, and lower-casing.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string Lower(std::string_view s);
std::string Upper(std::string_view s);

}  // namespace sql
