#include "core/ProperCase.h"

#include <QString>

namespace core {

namespace {

bool SeparatesWords(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' ||
           c == u'\0';
}

}  // namespace

std::string ProperCase(std::string_view text) {
    const QString in = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString out;
    out.reserve(in.size());
    bool wordStart = true;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (SeparatesWords(c.unicode())) {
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
