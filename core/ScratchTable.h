#pragma once
// Scratch tables that one run fills and reads (the document checks'
// PoTesting): the table lives only inside a transaction of the run's own
// connection that is always rolled back, so no other connection ever sees
// it and two stations checking at once each list their own document.
#include <functional>
#include <string>
#include <string_view>

namespace sql {
class Connection;
}

namespace core {

// Drops `table` when it exists, runs `fillSql` (which builds it, usually a
// SELECT ... INTO), calls `use` to read it, and then rolls everything back.
// Changes made by `use` are rolled back too: make lasting changes outside.
void WithScratchTable(sql::Connection& c, const std::string& table, std::string_view fillSql,
                      const std::function<void()>& use);

}  // namespace core
