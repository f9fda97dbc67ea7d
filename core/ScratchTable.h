#pragma once
// Scratch tables that one run fills and reads (the document checks'
// PoTesting): the table is private to the run's own connection
// (core/PrivateTable.h), so two stations checking at once each list their
// own document and a table of that name in the database is never touched.
#include <functional>
#include <string>
#include <string_view>

namespace sql {
class Connection;
}

namespace core {

// Makes `table` private to the connection, runs `fillSql` (which builds it,
// usually a SELECT ... INTO `table`), calls `use` to read it, and drops it.
// Changes `use` makes to other tables are kept on the embedded backend but
// undone on a server backend that cannot keep a table private (see
// PrivateTable.h): make lasting changes outside.
void WithScratchTable(sql::Connection& c, const std::string& table, std::string_view fillSql,
                      const std::function<void()>& use);

}  // namespace core
