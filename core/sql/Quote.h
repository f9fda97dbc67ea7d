#pragma once

#include <string>
#include <string_view>

namespace sql {

// Text typed by the operator reaches SQL only through these.
// 'O''Brien' : the text between single quotes, each quote inside doubled.
std::string Quote(std::string_view text);
// N'...' : the same as a Unicode literal.
std::string QuoteN(std::string_view text);
// A number as a plain decimal literal (no exponent, no grouping).
std::string NumberLiteral(double v);

}  // namespace sql
