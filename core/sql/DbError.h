#pragma once

#include <stdexcept>
#include <string>

namespace sql {

// The error number the program tests for a duplicate key, as the SQL Server
// provider reports it.
inline constexpr int kDuplicateKeyError = -2147217873;
// Any other failure of the database.
inline constexpr int kGeneralError = -2147467259;
// The embedded database's disk has no room for what was written (the
// message names the disk and what to do).
inline constexpr int kDiskFullError = -2147467258;

// A failure of the database or of the layer, carrying the database's message.
class DbError : public std::runtime_error {
  public:
    explicit DbError(const std::string& description, int number = kGeneralError)
        : std::runtime_error(description), number_(number) {}
    int Number() const { return number_; }
    std::string Description() const { return what(); }

  private:
    int number_;
};

}  // namespace sql
