/*
 * Converts between bytes and QString for a code page named by a setting: PageOf reduces the name
 * to one of three pages, UTF-8 and Latin-1 go through Qt, and Windows-1252 uses a 32-entry table
 * for bytes 0x80..0x9F in both directions.
 */
#include "core/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace core {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five unassigned
// bytes map to the control character of the same value, as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

enum class Page { Cp1252, Latin1, Utf8 };

Page PageOf(const std::string& name) {
    // The name is trimmed, lowercased and stripped of '-', '_' and spaces, so "ISO-8859-1" becomes
    // "iso88591"; unknown names fall to Cp1252.
    QString n = QString::fromStdString(name).trimmed().toLower();
    n.remove(QLatin1Char('-')).remove(QLatin1Char('_')).remove(QLatin1Char(' '));
    if (n == "utf8") return Page::Utf8;
    if (n == "latin1" || n == "iso88591") return Page::Latin1;
    return Page::Cp1252;
}

}  // namespace

QString DecodeText(const QByteArray& bytes, const std::string& codePage) {
    switch (PageOf(codePage)) {
        case Page::Utf8: {
            QStringDecoder d(QStringConverter::Utf8);
            return d(bytes);
        }
        case Page::Latin1:
            return QString::fromLatin1(bytes);
        case Page::Cp1252:
            break;
    }
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        // A byte in 0x80..0x9F indexes the table at b - 0x80 (0x93 reads entry 19); every other
        // byte becomes the code point of the same value.
        if (b >= 0x80 && b <= 0x9F)
            out.append(QChar(kCp1252High[b - 0x80]));
        else
            out.append(QChar(char16_t(b)));
    }
    return out;
}

QByteArray EncodeText(const QString& text, const std::string& codePage) {
    switch (PageOf(codePage)) {
        case Page::Utf8:
            return text.toUtf8();
        case Page::Latin1: {
            QByteArray out;
            out.reserve(text.size());
            // Each UTF-16 unit below 0x100 is written as its byte; others become '?', so a
            // surrogate pair gives two.
            for (QChar c : text) out.append(c.unicode() < 0x100 ? char(c.unicode()) : '?');
            return out;
        }
        case Page::Cp1252:
            break;
    }
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        char16_t u = c.unicode();
        // ASCII and 0xA0..0xFF pass through; anything else is searched in the table, a match at
        // index i giving byte 0x80 + i and none giving '?'.
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            out.append(char(u));
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i) {
            if (kCp1252High[i] == u) {
                b = char(0x80 + i);
                break;
            }
        }
        out.append(b);
    }
    return out;
}

}  // namespace core
