#pragma once

#include <exception>
#include <string>

namespace core {

// The text an error shows the operator: a database error's description (the
// database's own message), else the error's text.
std::string DescribeError(const std::exception& e);
std::string DescribeError(const std::exception_ptr& e);

// The error of work that needs the back-office connection when there is none:
// the provider's error for a closed connection.
inline constexpr const char* kNoMainConnectionText =
    "Operation is not allowed when the object is closed.";

}  // namespace core
