#pragma once
// The order check: lines at or below cost, duplicate lines and shared UANs,
// listed from the connection's own PoTesting copy of the saved document.
#include <string>

namespace purchase_orders {

// A description with the first letter of every blank-separated word in
// capitals and all other letters small.
std::string ProperCase(const std::string& text);

}  // namespace purchase_orders
