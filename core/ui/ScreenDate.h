#pragma once
// The screen's one rule for reading a date the operator types or a screen
// shows. The date boxes read their typing with it; the services and rules
// reach it as core::ReadScreenDate.
#include <QDate>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// Day first ("05/03/2026", "5-3-26", "05.03.2026", "5 Mar 2026"), or year
// first ("2026-03-05", "20260305"); a time after it is ignored. Two-digit
// years 00-29 are 2000-2029, 30-99 are 1930-1999. Nothing when the text is
// no date: a text that is no date day first is never taken month first.
std::optional<QDate> ReadScreenDate(std::string_view text);

// The one wording for a typed text that is no date, naming the place:
// "Po.Date: 31/04/2026 is not a date. Type a day the month has, its month
// and year."
std::string NotADate(const std::string& field, std::string_view typed);

}  // namespace ui
