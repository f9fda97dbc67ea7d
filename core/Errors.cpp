#include "core/Errors.h"

#include "core/sql/DbError.h"

namespace core {

std::string DescribeError(const std::exception& e) {
    if (auto* db = dynamic_cast<const sql::DbError*>(&e)) return db->Description();
    return e.what();
}

}  // namespace core
