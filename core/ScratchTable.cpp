#include "core/ScratchTable.h"

#include "core/PrivateTable.h"
#include "core/sql/Connection.h"

namespace core {

void WithScratchTable(sql::Connection& c, const std::string& table, std::string_view fillSql,
                      const std::function<void()>& use) {
    PrivateTable scratch(c, table);
    // the private copy of a table of that name goes, so that the fill makes it anew
    c.Execute(" if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[" + table +
              "]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[" + table + "] ");
    c.Execute(fillSql);
    use();
}

}  // namespace core
