/*
 * Probes a database for a column or an object before code that needs it runs; both ask the server
 * and turn the answer into a bool.
 */
#include "core/Catalog.h"

#include <string>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"

namespace core {

// A select that can return no rows; any sql::DbError, such as a missing table or column, reads as
// false.
bool HasColumn(sql::Connection& c, std::string_view table, std::string_view column) {
    try {
        c.Execute("select " + std::string(column) + " from " + std::string(table) + " where 1 = 0");
        return true;
    } catch (const sql::DbError&) {
        return false;
    }
}

bool HasObject(sql::Connection& c, std::string_view name) {
    // Counts sysobjects rows whose id matches the dbo-qualified, bracketed name; no row or a zero
    // count means absent.
    sql::Recordset rs = c.Execute("select count(*) from dbo.sysobjects where id = object_id(N" +
                                  sql::Quote("[dbo].[" + std::string(name) + "]") + ")");
    return !rs.Eof() && rs.Field(0).Number() > 0;
}

}  // namespace core
