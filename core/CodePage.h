#pragma once

#include <QByteArray>
#include <QString>
#include <string>

namespace core {

// 8-bit text in an ANSI code page: what the counters send and expect, and
// what label printers are sent. The code
// page is a setting; "Windows-1252" (the default), "ISO-8859-1"/"Latin1" and
// "UTF-8" are known; any other name is read as Windows-1252.
QString DecodeText(const QByteArray& bytes, const std::string& codePage);
// Characters the code page lacks are written as '?'.
QByteArray EncodeText(const QString& text, const std::string& codePage);

}  // namespace core
