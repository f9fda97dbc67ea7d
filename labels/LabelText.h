#pragma once
// Text rules shared by every label route: character counts (labels are fitted
// by counting characters, never by measuring), the numbers as labels print
// them, label counts, and the 8-bit text printers are sent.
#include <QByteArray>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/sql/Rounding.h"

namespace labels {

// A label run that cannot go on; the text is what the operator is told.
class LabelError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A run refused before it began (this computer's settings could not be read,
// or its printer has no target): nothing was queued, marked or printed.
class LabelRunRefused : public LabelError {
  public:
    using LabelError::LabelError;
};

// Character counts on UTF-8 text (a character is one code point).
std::string Left(std::string_view text, int count);
std::string Right(std::string_view text, int count);
// `count` characters from the 1-based position `start`.
std::string Mid(std::string_view text, int start, int count);
int Length(std::string_view text);

// The number a cell or field reads as: its leading number, 0 for none.
double NumberValue(std::string_view text);
// A number as plain decimal text: 120, 12.5, a 13-digit barcode in full.
std::string DecimalText(double v);
// A label count from a number: rounded half to even and checked against the
// inclusive range [lowest, highest]; outside it, LabelError with `what`.
int LabelCount(double v, int lowest, int highest, const std::string& what);

// ZPL field data: '^' and '~' start printer commands, and control characters
// (a line break, a NUL) would break the command file, so a text field cannot
// carry them; each is replaced by a blank (the character count stays).
std::string ZplFieldText(std::string_view text);

// The bytes a printer or a command file gets for a text: Windows-1252, a
// character outside it written as '?'.
QByteArray PrinterBytes(std::string_view utf8);

// Whether Windows-1252 holds every character of the text. A text it does not
// hold (Arabic script, say) goes to the printer in its UTF-8 mode, never as
// question marks.
bool FitsPrinterCodePage(std::string_view utf8);

// A description over two label lines of `width` characters: broken at the
// last blank that lets the first line hold `width` characters at most (a
// word longer than a line is cut where the line ends), the second line the
// rest up to `width` characters, again ending at a blank where one is.
struct TwoLines {
    std::string first, second;
};
TwoLines SplitAtBlank(std::string_view text, int width);

}  // namespace labels
