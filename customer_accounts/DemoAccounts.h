#pragma once
// The demo shop's accounts: a few credit customers with their voucher
// accounts (Parties), and vouchers of several types between them, saved as
// the voucher window saves them, one of them void, so that the voucher
// window and the account reports have something to show.
#include <QDate>

namespace sql {
class Connection;
}

namespace customer_accounts {

struct DemoAccounts {
    int customers = 0;
    int vouchers = 0;  // the void one included
    int voided = 0;
};

// Adds the customers, their Parties rows and the vouchers, dated in the days
// before `today`, in one transaction. Errors reach the caller (sql::DbError).
DemoAccounts FillDemoAccounts(sql::Connection& shop, const QDate& today);

}  // namespace customer_accounts
