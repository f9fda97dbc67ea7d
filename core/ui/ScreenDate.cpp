/*
 * Reads a typed date, day first or year first, into a QDate. ReadDayFirst splits the text into at
 * most three runs of digits or letters between separator characters and requires that nothing or a
 * time follows. It then chooses the layout by which runs are numbers, widens one- or two-digit
 * years and checks that the day exists in that month. Any failure yields an empty optional, and
 * NotADate builds the message for it.
 */
#include "core/ui/ScreenDate.h"

#include <QDate>
#include <cctype>
#include <string>
#include <vector>

namespace ui {

namespace {

struct Token {
    bool number = false;
    std::string text;
};

bool IsSep(char c) {
    return c == ' ' || c == '-' || c == '/' || c == '.' || c == ',';
}

// Case-blind: a full name, its first three letters, or "sept"; anything else, e.g. "Marc", gives
// 0, which ValidDate rejects.
int MonthFromName(std::string word) {
    static const char* names[] = {"january",   "february", "march",    "april",
                                  "may",       "june",     "july",     "august",
                                  "september", "october",  "november", "december"};
    for (auto& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word.size() < 3) return 0;
    for (int i = 0; i < 12; ++i) {
        std::string n = names[i];
        if (word == n || word == n.substr(0, 3) || (word == "sept" && i == 8)) return i + 1;
    }
    return 0;
}

// What may follow the date: nothing, or a time "hh:mm[:ss[.fff]]" with an
// optional AM/PM, after blanks or a "T".
bool IsTimeTail(std::string_view rest) {
    // Only the shape is checked and hours and minutes are not range-checked: " 2:5 pm" and
    // "T14:05:09.123" both pass.
    size_t i = 0;
    while (i < rest.size() && rest[i] == ' ') ++i;
    if (i == rest.size()) return true;
    // With no blank first, only a T may touch the date: "4/3/2011x" fails.
    if (i == 0 && rest[i] != 'T' && rest[i] != 't') return false;
    if (rest[i] == 'T' || rest[i] == 't') ++i;
    auto digits = [&](int maxCount) {
        int n = 0;
        while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])) &&
               n < maxCount) {
            ++i;
            ++n;
        }
        return n;
    };
    if (digits(2) == 0) return false;
    if (i >= rest.size() || rest[i] != ':') return false;
    ++i;
    if (digits(2) == 0) return false;
    if (i < rest.size() && rest[i] == ':') {
        ++i;
        if (digits(2) == 0) return false;
        if (i < rest.size() && rest[i] == '.') {
            ++i;
            if (digits(9) == 0) return false;
        }
    }
    while (i < rest.size() && rest[i] == ' ') ++i;
    // The AM or PM mark is taken only when both letters are there; a lone "P" is left over and
    // fails the end check.
    if (i + 2 <= rest.size()) {
        char a = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[i])));
        char m = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[i + 1])));
        if ((a == 'A' || a == 'P') && m == 'M') i += 2;
    }
    while (i < rest.size() && rest[i] == ' ') ++i;
    return i == rest.size();
}

bool ValidDate(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 1900-02-29 is rejected (a century not divisible by 400), and 2000-02-29 is
    // accepted.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int dim = days[m - 1] + (m == 2 && leap ? 1 : 0);
    return d <= dim;
}

// A year written with one or two digits.
int WindowYear(const std::string& digits) {
    int y = std::stoi(digits);
    // Two digits or fewer: 29 gives 2029, 30 gives 1930 and 7 gives 2007; longer years are taken
    // as written.
    if (digits.size() <= 2) return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

struct CalendarDate {
    int year = 0, month = 0, day = 0;
};

// The screen's rule: day first, or year first; never month first.
std::optional<CalendarDate> ReadDayFirst(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::vector<Token> toks;
    while (i < text.size() && toks.size() < 3) {
        if (!toks.empty()) {
            size_t seps = 0;
            while (i < text.size() && IsSep(text[i])) {
                ++i;
                ++seps;
            }
            if (i >= text.size()) break;
            // Only two digit runs need a separator: a word may touch a number, so 4Mar2011 reads
            // as 4, Mar, 2011.
            bool digit = std::isdigit(static_cast<unsigned char>(text[i]));
            // Two numbers need a separator between them.
            if (seps == 0 && digit && toks.back().number) return std::nullopt;
        }
        Token t;
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            t.number = true;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                t.text += text[i++];
        } else if (std::isalpha(static_cast<unsigned char>(text[i]))) {
            while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
                t.text += text[i++];
        } else {
            return std::nullopt;
        }
        // Nine digits at most keeps every later stoi within int range (999999999).
        if (t.text.size() > 9) return std::nullopt;
        toks.push_back(std::move(t));
        // "20110304"
        if (toks.size() == 1 && toks[0].number && toks[0].text.size() == 8) break;
    }
    // Whatever follows the tokens must be empty or a time, so "4/3/2011/" fails on its last slash.
    if (!IsTimeTail(text.substr(i))) return std::nullopt;

    int y = 0, m = 0, d = 0;
    auto num = [&](int k) { return std::stoi(toks[k].text); };
    // Eight digits are read as yyyymmdd: 20110304 gives 4 March 2011, while 04032011 gives month
    // 20 and is rejected.
    if (toks.size() == 1 && toks[0].number && toks[0].text.size() == 8) {
        const std::string& s = toks[0].text;
        y = std::stoi(s.substr(0, 4));
        m = std::stoi(s.substr(4, 2));
        d = std::stoi(s.substr(6, 2));
        if (!ValidDate(y, m, d)) return std::nullopt;
        return CalendarDate{y, m, d};
    }
    // Two tokens, such as "4 Mar", are refused: a year is always needed.
    if (toks.size() != 3) return std::nullopt;
    auto yearOk = [](const Token& t) {
        return t.number && (t.text.size() <= 2 || t.text.size() == 4);
    };
    if (toks[0].number && toks[1].number && toks[2].number) {
        if (toks[0].text.size() == 4) {  // year first
            y = num(0), m = num(1), d = num(2);
        } else {
            // Otherwise the order is day, month, year, with day and month of at most two digits:
            // "04.03.11" gives 4 March 2011, and a three-digit year fails yearOk.
            if (!yearOk(toks[2]) || toks[0].text.size() > 2 || toks[1].text.size() > 2)
                return std::nullopt;
            y = WindowYear(toks[2].text);
            d = num(0), m = num(1);
        }
    } else if (toks[0].number && !toks[1].number && toks[2].number) {  // 4 Mar 2011
        if (!yearOk(toks[2]) || toks[0].text.size() > 2) return std::nullopt;
        d = num(0), m = MonthFromName(toks[1].text), y = WindowYear(toks[2].text);
    } else if (!toks[0].number && toks[1].number && toks[2].number) {  // Mar 4 2011
        if (!yearOk(toks[2]) || toks[1].text.size() > 2) return std::nullopt;
        m = MonthFromName(toks[0].text), d = num(1), y = WindowYear(toks[2].text);
    } else {
        // Any other mix, e.g. two words or a word last, is not a date.
        return std::nullopt;
    }
    if (!ValidDate(y, m, d)) return std::nullopt;
    return CalendarDate{y, m, d};
}

}  // namespace

std::optional<QDate> ReadScreenDate(std::string_view text) {
    const auto c = ReadDayFirst(text);
    if (!c) return std::nullopt;
    // ValidDate has already passed the values, so the QDate built here is valid.
    return QDate(c->year, c->month, c->day);
}

std::string NotADate(const std::string& field, std::string_view typed) {
    return field + ": " + std::string(typed) +
           " is not a date. Type a day the month has, its month and year.";
}

}  // namespace ui
