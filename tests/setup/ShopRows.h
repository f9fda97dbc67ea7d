#pragma once

#include "core/sql/Connection.h"

namespace setuptest {

// A few rows in the base tables the views and repair scripts read, written
// through the database layer as the program would write them.
//
// Suppliers 1 "Alpha Foods" (Lahore) and 2 "Beta Traders" (Karachi).
// Departments 1 "Grocery", 2 "Loose." (name ends with a point), 3 "Mr. Clean";
// category 1, section 1.
// Items: 1001 Tea, 1002 Sugar (dept 1), 1003 deleted ("-"), 1004 without a
// long description, 1005 of a missing category 9, 1006 in "Loose.", 1007 in
// "Mr. Clean".
void AddItems(sql::Connection& c);

// Goods-received notes, order headers and order lines (needs "Settings" and
// "10" for the added columns):
//   note 10123 for order 5, type 1: Total 1000, Discount 100, Gst 10, Less 40,
//     NetTotal 950, book 7
//   note 0 (left out of PurchaseMaster), note 20001 of type 3 (left out),
//   note 30002 of a missing supplier 99 (left out)
//   orders 5, 6, 8 (type 1, Total null); order 6 has lines 3 x 1.1 (10%
//   discount, old cost 1.0) and 2 x 5; order 8 has nothing.
void AddPurchases(sql::Connection& c);

}  // namespace setuptest
