#pragma once
// The item change log ChangeRate: one row for each change of an item's cost,
// price or description, written by the item window, its bulk-change grid and
// the document saves that change prices. Every writer goes through here.
#include <QDate>
#include <string>

namespace sql {
class Connection;
}

namespace core {

struct ItemChange {
    std::string name;  // who the change is logged under (the salesman, "Bill" for a document)
    std::string oldDescription, newDescription;
    std::string user;  // the logged-on user
    long long barcode = 0;
    double cost = 0, price = 0;        // after the change
    double oldCost = 0, oldPrice = 0;  // before it
    QDate date;                        // the item's new ItemDate
    bool deleted = false;              // Deleted = 1
};

// Adds the change's row to ChangeRate, texts and numbers as bound values.
// Errors of the database reach the caller.
void LogItemChange(sql::Connection& c, const ItemChange& change);

}  // namespace core
