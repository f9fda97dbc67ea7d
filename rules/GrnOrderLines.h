#pragma once
// An order's lines taken over by a stock document (a goods-received note,
// opening, closing or short/excess stock): the quantities take the sign of
// the document type, and the order's discount, a percent of the line,
// becomes the amount it comes to on the note's line.
#include <QDate>
#include <string>
#include <vector>

namespace sql {
class Connection;
}

namespace rules::goods_received {

// An order line as the order holds it.
struct OrderLineToTake {
    double barCode = 0;
    double r = 0;  // the line's position in the order
    std::string description, p, itemCode;
    double qty = 0, freeQty = 0, wQty = 0, cost = 0, price = 0;
    double discountPercent = 0;
    QDate expirey;  // null: none given
};

// The note's line it becomes, as the entry grid shows it.
struct NoteLineFromOrder {
    double barCode = 0;
    double row = 0;  // the order line's position
    std::string description, p, itemCode;
    double qty = 0, freeQty = 0, acceptQty = 0, wQty = 0;
    double fQty = 0;  // the floor part: accepted and free less the warehouse part
    double cost = 0, sale = 0;
    double total = 0;     // accepted quantity times cost, to 2 places (half to even)
    double discount = 0;  // the order's percent of the total, as an amount to 2 places
    double gTotal = 0;    // total less discount, never negated
    QDate expirey;
};

// The sign a taken-over order's quantities get in a document of that type:
// -1 for closing stock, +1 otherwise.
int QuantitySign(int documentType);

// One order line as the line of a document of that type.
NoteLineFromOrder NoteLineOf(const OrderLineToTake& line, int documentType);

// The purchase order's lines (types 1) whose items exist, in the order of R.
std::vector<OrderLineToTake> OrderLinesToTake(sql::Connection& c, long long orderNo);

// The order's lines as the lines of a document of that type.
std::vector<NoteLineFromOrder> NoteLinesFromOrder(sql::Connection& c, long long orderNo,
                                                  int documentType);

}  // namespace rules::goods_received
