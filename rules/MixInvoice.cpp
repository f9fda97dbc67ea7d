#include "rules/MixInvoice.h"

#include <cstdint>

#include "core/sql/Connection.h"
#include "rules/ReportFilters.h"

namespace core {

sql::Recordset RefillMixInvoice(sql::Connection& main,
                                const std::function<void(sql::Connection&)>& fill,
                                const std::string& listQuery) {
    return RefillWorkTable(main, "MixInvoice", fill, listQuery);
}

void InsertMixInvoiceRow(sql::Connection& main, const sql::Value& date, const std::string& supplier,
                         long long bookNo, double total, const std::string& mark) {
    main.Execute(
        "INSERT INTO MixInvoice   (GrnDate, SupplierName, BookNo, Total,ACIT)   VALUES     (?, ?, "
        "?, ?, ?)",
        {date, sql::Value(supplier), sql::Value(static_cast<std::int64_t>(bookNo)),
         sql::Value(total), sql::Value(mark)});
}

}  // namespace core
