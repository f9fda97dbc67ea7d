#pragma once
// The printed order: the report design of an order's lines and the number
// it prints.
#include <string>

namespace report {
class Reports;
}

namespace purchase_orders {

// Declares the order designs ("PoReport") into the program's reports.
void DeclareOrderDesigns(report::Reports& reports);

// The number an order prints: the document number without the supplier id
// it begins with (the first as many characters as the id has; none when no
// supplier is current), as a plain number. 12000005 of supplier 12 prints 5.
std::string PrintedOrderNumber(const std::string& number, long long supplierId);

}  // namespace purchase_orders
