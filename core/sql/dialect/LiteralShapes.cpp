#include <array>
#include <cstring>

#include "core/sql/dialect/Translator.h"

namespace sql {

namespace {

// What a character starts, as the tokenizer reads it.
enum class Lex : unsigned char {
    Other,    // one character of its own (an operator, a parenthesis, ...)
    Space,    // blank
    Control,  // a control character: left to the tokenizer
    Word,     // a letter, '_', '#' or a byte of a multi-byte character
    Prefix,   // N or n: a word, or the start of N'...'
    Digit,
    Point,     // '.': a number when a digit follows
    Quote,     // '
    Bracket,   // [
    DQuote,    // "
    Minus,     // '-': a comment when doubled
    Slash,     // '/': a comment before '*'
    Variable,  // @
};

constexpr std::array<Lex, 256> MakeLexTable() {
    std::array<Lex, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = Lex::Control;
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        t[static_cast<unsigned char>(c)] = Lex::Space;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = Lex::Word;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = Lex::Word;
    for (int c = 0x80; c < 0x100; ++c) t[c] = Lex::Word;
    t['_'] = t['#'] = Lex::Word;
    t['N'] = t['n'] = Lex::Prefix;
    for (int c = '0'; c <= '9'; ++c) t[c] = Lex::Digit;
    t['.'] = Lex::Point;
    t['\''] = Lex::Quote;
    t['['] = Lex::Bracket;
    t['"'] = Lex::DQuote;
    t['-'] = Lex::Minus;
    t['/'] = Lex::Slash;
    t['@'] = Lex::Variable;
    return t;
}
constexpr std::array<Lex, 256> kLex = MakeLexTable();

Lex LexOf(char c) {
    return kLex[static_cast<unsigned char>(c)];
}
bool IsDigit(char c) {
    return LexOf(c) == Lex::Digit;
}
// What may follow a word's first character (the tokenizer's IsIdentChar).
constexpr std::array<bool, 256> MakeWordTable() {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = kLex[c] == Lex::Word || kLex[c] == Lex::Prefix || kLex[c] == Lex::Digit ||
               c == '$' || c == '@';
    return t;
}
constexpr std::array<bool, 256> kWordChar = MakeWordTable();
bool IsWordChar(char c) {
    return kWordChar[static_cast<unsigned char>(c)];
}
bool IsHexDigit(char c) {
    return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

// The marks a literal leaves in a key. The pass refuses control characters
// outside literals, so no other character of a key is one of them.
constexpr char kNumberMark = '\x01';
constexpr char kStringMark = '\x02';
constexpr char kUnicodeMark = '\x03';

bool IsLiteral(const Token& t) {
    return t.kind == TokenKind::String || t.kind == TokenKind::Number;
}

// A string literal's value from its text between the quotes.
Value StringValue(std::string_view written) {
    if (written.find('\'') == std::string_view::npos) return Value(written);
    std::string v;
    v.reserve(written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        v += written[i];
        if (written[i] == '\'') ++i;  // doubled
    }
    return Value(std::string_view(v));
}

// A literal's value as a shape binds it, negated when a minus sign before it
// is its own.
bool ReadLiteral(TokenKind kind, std::string_view written, bool negated, Value& out) {
    if (kind == TokenKind::String) {
        out = StringValue(written);
        return !negated;
    }
    return ReadNumber(written, negated, out);
}
bool ReadLiteral(const Token& t, bool negated, Value& out) {
    if (t.kind == TokenKind::String) {
        out = Value(std::string_view(t.text));
        return !negated;
    }
    return ReadNumber(t.text, negated, out);
}

// The same value to the bit (0.0 is not -0.0).
bool SameValue(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Value::Kind::Null:
            return true;
        case Value::Kind::Integer:
            return a.AsInteger() == b.AsInteger();
        case Value::Kind::Real: {
            const double x = a.AsReal(), y = b.AsReal();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        default:
            return a.StringView() == b.StringView();
    }
}

}  // namespace

bool LiteralShapes::Scan(std::string_view s, std::string& key, std::vector<Literal>& literals) {
    key.clear();
    literals.clear();
    const std::size_t n = s.size();
    std::size_t i = 0, copied = 0;  // s[copied, i) is still to go into the key
    auto literal = [&](std::size_t start, char mark, TokenKind kind, std::string_view written) {
        key.append(s, copied, start - copied);
        key += mark;
        literals.push_back({kind, written});
    };
    // up to the closing character, a doubled one standing for itself
    auto closeAt = [&](char close) {
        while (i < n) {
            if (s[i] == close) {
                if (i + 1 < n && s[i + 1] == close) {
                    i += 2;
                    continue;
                }
                return true;
            }
            if (close != '\'' && LexOf(s[i]) == Lex::Control) return false;
            ++i;
        }
        return false;
    };
    while (i < n) {
        const std::size_t start = i;
        switch (LexOf(s[i])) {
            case Lex::Control:
                return false;
            case Lex::Space:
            case Lex::Other:
                ++i;
                break;
            case Lex::Minus:
                if (i + 1 < n && s[i + 1] == '-') return false;
                ++i;
                break;
            case Lex::Slash:
                if (i + 1 < n && s[i + 1] == '*') return false;
                ++i;
                break;
            case Lex::Prefix:
                if (i + 1 < n && s[i + 1] == '\'') {
                    i += 2;
                    const std::size_t from = i;
                    if (!closeAt('\'')) return false;
                    literal(start, kUnicodeMark, TokenKind::String, s.substr(from, i - from));
                    copied = ++i;
                    break;
                }
                [[fallthrough]];
            case Lex::Word:
                ++i;
                while (i < n && IsWordChar(s[i])) ++i;
                break;
            case Lex::Variable:
                ++i;
                if (i < n && s[i] == '@') ++i;
                while (i < n && IsWordChar(s[i])) ++i;
                break;
            case Lex::Quote: {
                const std::size_t from = ++i;
                if (!closeAt('\'')) return false;
                literal(start, kStringMark, TokenKind::String, s.substr(from, i - from));
                copied = ++i;
                break;
            }
            case Lex::Bracket:
                ++i;
                if (!closeAt(']')) return false;
                ++i;
                break;
            case Lex::DQuote:
                ++i;
                if (!closeAt('"')) return false;
                ++i;
                break;
            case Lex::Point:
                if (!(i + 1 < n && IsDigit(s[i + 1]))) {
                    ++i;
                    break;
                }
                [[fallthrough]];
            case Lex::Digit:
                if (s[i] == '0' && i + 1 < n && (s[i + 1] | 0x20) == 'x') {
                    i += 2;
                    while (i < n && IsHexDigit(s[i])) ++i;
                } else {
                    while (i < n && IsDigit(s[i])) ++i;
                    if (i < n && s[i] == '.') {
                        ++i;
                        while (i < n && IsDigit(s[i])) ++i;
                    }
                    if (i < n && (s[i] | 0x20) == 'e') {
                        std::size_t j = i + 1;
                        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
                        if (j < n && IsDigit(s[j])) {
                            i = j;
                            while (i < n && IsDigit(s[i])) ++i;
                        }
                    }
                }
                literal(start, kNumberMark, TokenKind::Number, s.substr(start, i - start));
                copied = i;
                break;
        }
    }
    key.append(s, copied, n - copied);
    return true;
}

bool LiteralShapes::Shape(std::string_view text, Catalog& catalog, std::string& shape,
                          std::vector<Value>& values) {
    if (!Scan(text, key_, literals_)) return false;
    if (const auto it = known_.find(key_); it != known_.end()) {
        const Known& k = it->second;
        if (!k.shaped) return false;
        values.clear();
        values.reserve(literals_.size());
        for (std::size_t n = 0; n < literals_.size(); ++n) {
            Value v;
            // a literal the shape cannot bind (a number too large, 0x1F,
            // a real for a text column): the text runs as written
            if (!ReadLiteral(literals_[n].kind, literals_[n].text, k.negated[n], v) ||
                (k.intoText[n] && v.kind() == Value::Kind::Real))
                return false;
            values.push_back(std::move(v));
        }
        shape = k.shape;
        return true;
    }
    const Tokens t = Tokenize(text);
    if (t.empty()) return false;
    Known k;
    k.shaped = t[0].Is("insert") ? LiteralInsertShape(t, catalog, shape, values, k.intoText)
                                 : LiteralChangeShape(t, catalog, shape, values, k.intoText);
    if (k.shaped) {
        // Kept only where each literal became the bound value of the same
        // place, in order, with or without the minus before it, and the
        // pass found the tokenizer's literals: then every text of the key
        // takes this shape with its own literals.
        std::size_t n = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (!IsLiteral(t[i])) continue;
            if (n >= values.size() || n >= literals_.size()) return true;
            Value asIs, negated, scanned;
            if (!ReadLiteral(t[i], false, asIs) ||
                !ReadLiteral(literals_[n].kind, literals_[n].text, false, scanned) ||
                !SameValue(asIs, scanned))
                return true;
            const bool plain = SameValue(asIs, values[n]);
            const bool minus = i > 0 && t[i - 1].IsOp("-") && ReadLiteral(t[i], true, negated) &&
                               SameValue(negated, values[n]);
            if (plain == minus) return true;  // neither, or no telling (a zero)
            k.negated.push_back(minus);
            ++n;
        }
        if (n != values.size() || n != literals_.size()) return true;
        k.shape = shape;
    }
    const bool shaped = k.shaped;
    if (known_.size() >= kMostKeys) known_.clear();
    known_.emplace(key_, std::move(k));
    return shaped;
}

}  // namespace sql
