#pragma once
// The demo shop's goods-received notes: a few of its purchase orders
// received through the note save, and the accounts program's vouchers of
// their bills, so that the reconciliation with the accounts has something to
// show: one note whose bill agrees and one whose bill differs (the demo's
// other vouchers have no note).
#include <QDate>

namespace sql {
class Connection;
}

namespace goods_received {

struct DemoNotes {
    int notes = 0;
    int vouchers = 0;
};

// Receives the demo orders on `shop` (as saved by the order window) and
// writes the vouchers into the accounts database `accounts` (its Vouchers
// table): the two oldest orders not yet received. Errors of either database
// reach the caller (sql::DbError).
DemoNotes ReceiveDemoOrders(sql::Connection& shop, sql::Connection& accounts, const QDate& today);

}  // namespace goods_received
