#pragma once

// Text semantics of SQL Server's default collation (SQL_Latin1_General_CP1_CI_AS)
// for the SQLite runtime: case-insensitive (Unicode letters too), accent
// sensitive, trailing blanks ignored. Texts are UTF-8.

#include <cstddef>
#include <string_view>
#include <vector>

namespace sql::runtimetext {

// Decodes one UTF-8 character at p (p < end) and advances p. A byte that does
// not start a valid sequence stands for itself as U+DC00+byte, so that every
// byte string has one reading and the collation stays a total order.
char32_t Decode(const unsigned char*& p, const unsigned char* end);
// The character with letter case removed (lower case for ASCII).
char32_t Fold(char32_t c);

// Compares as SQL Server compares under a case-insensitive collation: the
// shorter text is padded with blanks, characters compare after folding, by
// code point. <0, 0, >0. A total order whose equality ignores case and
// trailing blanks.
int CompareCi(const void* a, int na, const void* b, int nb);

// Number of characters of a UTF-8 text.
size_t CharCount(std::string_view s);
// Byte offset of the character with index n (or s.size() when there are fewer).
size_t ByteOffsetOfChar(std::string_view s, size_t n);
// s without trailing blanks (U+0020 only, as SQL Server pads).
std::string_view TrimTrailingBlanks(std::string_view s);

// A LIKE pattern compiled once per statement.
class LikePattern {
  public:
    // escape: 0 for none.
    LikePattern(std::string_view pattern, char32_t escape);
    bool Matches(std::string_view text) const;
    char32_t Escape() const { return escape_; }

  private:
    enum class Kind : unsigned char { Literal, AnyOne, Class, Star };
    struct Token {
        Kind kind;
        bool negate = false;
        char32_t ch = 0;                // Literal: the folded character
        unsigned first = 0, count = 0;  // Class: ranges_[first .. first+count)
    };
    bool ClassMatches(const Token& t, char32_t folded) const;

    std::vector<Token> tokens_;
    std::vector<std::pair<char32_t, char32_t>> ranges_;
    char32_t escape_ = 0;
    bool valid_ = true;  // an unclosed '[' or a dangling escape matches nothing
};

// 1-based character position of find in s at or after character start (1-based),
// comparing case-insensitively; 0 when absent or when find is empty.
long long CharIndexCi(std::string_view find, std::string_view s, long long start);

}  // namespace sql::runtimetext
