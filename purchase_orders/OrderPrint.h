#pragma once
// The printed order: the number it prints (the design is the shared
// core/DocumentReport).
#include <string>

namespace purchase_orders {

// The number an order prints: the document number without the supplier id
// it begins with (the first as many characters as the id has; none when no
// supplier is current), as a plain number. 12000005 of supplier 12 prints 5.
std::string PrintedOrderNumber(const std::string& number, long long supplierId);

}  // namespace purchase_orders
