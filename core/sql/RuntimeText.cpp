#include "core/sql/RuntimeText.h"

#include <QChar>
#include <cstring>

namespace sql::runtimetext {

namespace {

struct LowerTable {
    unsigned char t[128];
    constexpr LowerTable() : t() {
        for (int i = 0; i < 128; ++i)
            t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    }
};
constexpr LowerTable kLower;

inline char32_t FoldNext(const unsigned char*& p, const unsigned char* end) {
    if (*p < 0x80) return kLower.t[*p++];
    return Fold(Decode(p, end));
}

}  // namespace

char32_t Decode(const unsigned char*& p, const unsigned char* end) {
    const unsigned char c = *p;
    if (c < 0x80) {
        ++p;
        return c;
    }
    int len;
    char32_t cp, min;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        ++p;
        return 0xDC00 + c;
    }
    if (end - p < len) {
        ++p;
        return 0xDC00 + c;
    }
    for (int k = 1; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80) {
            ++p;
            return 0xDC00 + c;
        }
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++p;
        return 0xDC00 + c;
    }
    p += len;
    return cp;
}

char32_t Fold(char32_t c) {
    if (c < 0x80) return kLower.t[c];
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    return QChar::toCaseFolded(c);
}

int CompareCi(const void* a, int na, const void* b, int nb) {
    // the same bytes are the same text (index entries of one key meet often)
    // (an empty text may come without any bytes at all: memcmp is not told)
    if (na == nb && (na == 0 || std::memcmp(a, b, static_cast<size_t>(na)) == 0)) return 0;
    const unsigned char* pa = static_cast<const unsigned char*>(a);
    const unsigned char* pb = static_cast<const unsigned char*>(b);
    const unsigned char* ea = pa + na;
    const unsigned char* eb = pb + nb;
    while (pa < ea && pb < eb) {
        const unsigned char ca = *pa, cb = *pb;
        if ((ca | cb) < 0x80) {
            if (ca != cb) {
                const unsigned char fa = kLower.t[ca], fb = kLower.t[cb];
                if (fa != fb) return fa < fb ? -1 : 1;
            }
            ++pa;
            ++pb;
            continue;
        }
        const char32_t fa = FoldNext(pa, ea), fb = FoldNext(pb, eb);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    // The shorter text counts as padded with blanks.
    while (pa < ea) {
        const char32_t f = FoldNext(pa, ea);
        if (f != U' ') return f < U' ' ? -1 : 1;
    }
    while (pb < eb) {
        const char32_t f = FoldNext(pb, eb);
        if (f != U' ') return f < U' ' ? 1 : -1;
    }
    return 0;
}

size_t CharCount(std::string_view s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* e = p + s.size();
    size_t n = 0;
    while (p < e) {
        if (*p < 0x80)
            ++p;
        else
            Decode(p, e);
        ++n;
    }
    return n;
}

size_t ByteOffsetOfChar(std::string_view s, size_t n) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* p = b;
    const unsigned char* e = b + s.size();
    while (n > 0 && p < e) {
        if (*p < 0x80)
            ++p;
        else
            Decode(p, e);
        --n;
    }
    return static_cast<size_t>(p - b);
}

std::string_view TrimTrailingBlanks(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

// ---------------------------------------------------------------------------
// LIKE
//
// SQL Server's rules as this runtime applies them:
//  - letters compare as under the default collation (case-insensitive,
//    Unicode letters too, accents significant);
//  - % any run of characters, _ one character, [abc] [a-f] one of a set or
//    range, [^abc] one character outside it; '[' with no closing ']' makes a
//    pattern that matches nothing (to look for '[' write '[[]');
//  - trailing blanks in the PATTERN are significant ('abc' LIKE 'abc ' is
//    false), while trailing blanks of the tested TEXT are ignored
//    ('abc ' LIKE 'abc' is true). That is SQL Server's rule for char and
//    varchar data (its nchar/nvarchar rule keeps them significant); the
//    program's text columns are char/varchar, and padded char columns must
//    still match patterns written without the padding.

LikePattern::LikePattern(std::string_view pattern, char32_t escape) : escape_(escape) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern.data());
    const unsigned char* e = p + pattern.size();
    while (p < e) {
        char32_t c = Decode(p, e);
        if (escape != 0 && c == escape) {
            if (p >= e) {
                valid_ = false;
                return;
            }
            tokens_.push_back({Kind::Literal, false, Fold(Decode(p, e))});
            continue;
        }
        if (c == U'%') {
            if (tokens_.empty() || tokens_.back().kind != Kind::Star)
                tokens_.push_back({Kind::Star});
        } else if (c == U'_') {
            tokens_.push_back({Kind::AnyOne});
        } else if (c == U'[') {
            Token t{Kind::Class};
            t.first = static_cast<unsigned>(ranges_.size());
            if (p < e && *p == '^') {
                t.negate = true;
                ++p;
            }
            bool closed = false;
            while (p < e) {
                char32_t lo = Decode(p, e);
                if (lo == U']') {
                    closed = true;
                    break;
                }
                char32_t hi = lo;
                if (p + 1 < e && *p == '-' && p[1] != ']') {
                    ++p;
                    hi = Decode(p, e);
                }
                ranges_.push_back({Fold(lo), Fold(hi)});
            }
            if (!closed) {
                valid_ = false;
                return;
            }
            t.count = static_cast<unsigned>(ranges_.size()) - t.first;
            tokens_.push_back(t);
        } else {
            tokens_.push_back({Kind::Literal, false, Fold(c)});
        }
    }
}

bool LikePattern::ClassMatches(const Token& t, char32_t folded) const {
    bool in = false;
    for (unsigned k = t.first; k < t.first + t.count; ++k) {
        if (folded >= ranges_[k].first && folded <= ranges_[k].second) {
            in = true;
            break;
        }
    }
    return in != t.negate;
}

bool LikePattern::Matches(std::string_view text) const {
    if (!valid_) return false;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const te = t + text.size();
    const size_t n = tokens_.size();
    size_t pi = 0;
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t starPi = kNone;
    const unsigned char* starT = nullptr;
    for (;;) {
        if (pi < n && tokens_[pi].kind == Kind::Star) {
            starPi = ++pi;
            starT = t;
            if (pi == n) return true;  // a final % takes the rest
            continue;
        }
        if (pi == n) {
            // The pattern is used up: what is left of the text may only be blanks.
            const unsigned char* r = t;
            while (r < te && *r == ' ') ++r;
            if (r == te) return true;
        } else if (t < te) {
            const unsigned char* save = t;
            const char32_t c = FoldNext(t, te);
            const Token& tok = tokens_[pi];
            bool ok;
            switch (tok.kind) {
                case Kind::Literal:
                    ok = c == tok.ch;
                    break;
                case Kind::AnyOne:
                    ok = true;
                    break;
                default:
                    ok = ClassMatches(tok, c);
                    break;
            }
            if (ok) {
                ++pi;
                continue;
            }
            t = save;
        }
        // Mismatch: let the last % take one more character.
        if (starPi == kNone || starT >= te) return false;
        if (*starT < 0x80)
            ++starT;
        else
            Decode(starT, te);
        t = starT;
        pi = starPi;
    }
}

long long CharIndexCi(std::string_view find, std::string_view s, long long start) {
    if (find.empty()) return 0;
    if (start < 1) start = 1;
    const unsigned char* fb = reinterpret_cast<const unsigned char*>(find.data());
    const unsigned char* fe = fb + find.size();
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* e = b + s.size();
    const unsigned char* p = b + ByteOffsetOfChar(s, static_cast<size_t>(start - 1));
    long long pos = start;
    while (p < e) {
        const unsigned char* q = p;
        const unsigned char* f = fb;
        bool same = true;
        while (f < fe) {
            if (q >= e || FoldNext(f, fe) != FoldNext(q, e)) {
                same = false;
                break;
            }
        }
        if (same) return pos;
        if (*p < 0x80)
            ++p;
        else
            Decode(p, e);
        ++pos;
    }
    return 0;
}

}  // namespace sql::runtimetext
