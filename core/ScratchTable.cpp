#include "core/ScratchTable.h"

#include "core/sql/Connection.h"

namespace core {

void WithScratchTable(sql::Connection& c, const std::string& table, std::string_view fillSql,
                      const std::function<void()>& use) {
    sql::Transaction t(c);
    c.Execute(" if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[" + table +
              "]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[" + table + "] ");
    c.Execute(fillSql);
    use();
    t.Rollback();
}

}  // namespace core
