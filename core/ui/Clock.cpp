#include "core/ui/Clock.h"

namespace ui {

namespace {
QDate& Fixed() {
    static QDate fixed;
    return fixed;
}
}  // namespace

QDate Today() {
    return Fixed().isValid() ? Fixed() : QDate::currentDate();
}

FixedToday::FixedToday(const QDate& date) : before_(Fixed()) {
    Fixed() = date;
}

FixedToday::~FixedToday() {
    Fixed() = before_;
}

}  // namespace ui
