#include "core/ProperCase.h"

#include <QByteArray>
#include <QString>
#include <cctype>

namespace core {

namespace {

bool SeparatesWords(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\0';
}

}  // namespace

std::string ProperCase(std::string_view text) {
    const QString in = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (in.toUtf8() != QByteArray(text.data(), static_cast<qsizetype>(text.size()))) {
        // Not UTF-8 (a description from an older code page): change only the
        // letters of the basic alphabet, so no byte is lost.
        std::string out(text);
        bool start = true;
        for (char& ch : out) {
            const auto u = static_cast<unsigned char>(ch);
            if (SeparatesWords(ch)) {
                start = true;
                continue;
            }
            if (u < 0x80) ch = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
            start = false;
        }
        return out;
    }
    QString out;
    out.reserve(in.size());
    bool wordStart = true;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (c.unicode() < 0x80 && SeparatesWords(static_cast<char>(c.unicode()))) {
            out.append(c);
            wordStart = true;
            continue;
        }
        // A pair of surrogates is one character: keep it as it is.
        if (c.isHighSurrogate() && i + 1 < in.size()) {
            out.append(c).append(in[++i]);
        } else {
            out.append(wordStart ? c.toUpper() : c.toLower());
        }
        wordStart = false;
    }
    return out.toStdString();
}

}  // namespace core
