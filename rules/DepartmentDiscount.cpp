#include "rules/DepartmentDiscount.h"

#include <utility>
#include <vector>

#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"

namespace rules::items {

namespace {

const char* const kDepartmentDiscount =
    "Update items set  DisRange= 0 , iDiscount=? where departmentid=?";
const char* const kNoDiscountWithoutPrice = "update items set idiscount=0 where price<=0";

// Each department's id and discount; a department without a discount gives
// its items 0 (the item's own discount never stays).
std::vector<std::pair<sql::Value, double>> Discounts(sql::Connection& main) {
    std::vector<std::pair<sql::Value, double>> out;
    sql::Recordset rs = main.Execute(
        " SELECT     DepartmentID, DepartmentName, DDiscount    FROM         Department   ");
    for (; !rs.Eof(); rs.MoveNext()) {
        if (rs.Field(0).IsNull()) continue;  // matches no item
        out.emplace_back(rs.Field(0), rs.Field(2).Number());
    }
    return out;
}

void Apply(sql::Connection& c, const std::vector<std::pair<sql::Value, double>>& discounts) {
    for (const auto& [department, discount] : discounts)
        c.Execute(kDepartmentDiscount, {sql::Value(discount), department});
    c.Execute(kNoDiscountWithoutPrice);
}

}  // namespace

CounterReport ApplyDepartmentDiscounts(sql::Connection& main, core::CounterAccess& s,
                                       const std::string& counterList, const CounterOpener& open) {
    CounterReport report;
    if (counterList.find_first_not_of(' ') == std::string::npos) return report;
    const auto discounts = Discounts(main);
    {
        sql::Transaction t(main);
        Apply(main, discounts);
        t.Commit();
    }
    RunCounterLoop(
        s, counterList, core::ZeroHost::Local, open,
        [&](sql::Connection& till, CounterOutcome& o) { Apply(till, discounts); }, report);
    return report;
}

}  // namespace rules::items
