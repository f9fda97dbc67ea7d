/*
 * Only the family ever changes, so size, weight and style stay the base font's; when no installed
 * family covers Arabic, the base comes back unchanged.
 */
#include "customer_accounts/ArabicFont.h"

#include <QFontDatabase>
#include <QList>
#include <QStringList>

namespace customer_accounts {

QFont ArabicCapableFont(const QFont& base, const QString& preferred) {
    QFont f = base;
    // An empty preferred name skips straight to the check of the base family.
    if (!preferred.isEmpty() && QFontDatabase::hasFamily(preferred)) {
        f.setFamily(preferred);
        return f;
    }
    if (QFontDatabase::writingSystems(base.family()).contains(QFontDatabase::Arabic)) return base;
    const QStringList families = QFontDatabase::families(QFontDatabase::Arabic);
    if (families.isEmpty()) return base;
    f.setFamily(families.front());
    return f;
}

}  // namespace customer_accounts
