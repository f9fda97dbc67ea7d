#include "core/PrivateTable.h"

#include "core/sql/Connection.h"

namespace core {

PrivateTable::PrivateTable(sql::Connection& c, std::string table)
    : c_(c), table_(std::move(table)) {
    c_.BeginPrivateTable(table_);
}

PrivateTable::~PrivateTable() {
    try {
        c_.EndPrivateTable(table_);
    } catch (...) {
        // a connection that lost its database dropped the copy with it
    }
}

}  // namespace core
