#pragma once
// A table of the database made private to one connection for a block of
// code: the scratch tables a check or a label run fills and reads (PoTesting,
// PoBarCode). Inside the block the connection's SQL text that names the table
// reaches a copy of its own, empty at the start, that no other connection
// sees, so two stations running the same check or label run at once each see
// only their own rows; the database's table stays as it was. Without a table
// of that name in the database, the name is the connection's own for a
// CREATE TABLE or SELECT ... INTO. The copy goes at the end of the block.
//
// Where the backend cannot do that (SQL Server), the block is one
// transaction that is rolled back at its end: every change made in it is
// undone, so make lasting changes outside the block
// (see sql::Connection::BeginPrivateTable).
#include <string>

namespace sql {
class Connection;
}

namespace core {

class PrivateTable {
  public:
    PrivateTable(sql::Connection& c, std::string table);
    ~PrivateTable();
    PrivateTable(const PrivateTable&) = delete;
    PrivateTable& operator=(const PrivateTable&) = delete;

    const std::string& Name() const { return table_; }

  private:
    sql::Connection& c_;
    std::string table_;
};

}  // namespace core
