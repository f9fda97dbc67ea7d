#pragma once

#include <QDate>

namespace ui {

// Today's date as the program uses it (date boxes, the status bar, report
// and backup dates): the computer's date, unless a test has fixed it, so
// that no test depends on the day it runs or fails across midnight.
QDate Today();

// Fixes Today() for the life of the object (tests); the date before comes
// back afterwards.
class FixedToday {
  public:
    explicit FixedToday(const QDate& date);
    ~FixedToday();
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;

  private:
    QDate before_;
};

}  // namespace ui
