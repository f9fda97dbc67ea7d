#pragma once
// Fonts for the accounts windows' texts in Arabic script (captions, party
// names): the named font when it is installed, else the base font when it
// covers the script, else the first installed font that does.
#include <QFont>
#include <QString>

namespace customer_accounts {

QFont ArabicCapableFont(const QFont& base, const QString& preferred = {});

}  // namespace customer_accounts
