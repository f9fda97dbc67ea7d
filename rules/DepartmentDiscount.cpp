#include "rules/DepartmentDiscount.h"

#include <utility>
#include <vector>

#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"

namespace rules::items {

namespace {

// The department's discount for its items (0 for an item priced 0 or
// below) and no range, written only where the item does not hold them
// already, so that the rows written are the items the discount changed.
const char* const kDepartmentDiscount =
    "Update items set DisRange=0, iDiscount=case when price<=0 then 0 else ? end where "
    "departmentid=? and (DisRange is null or DisRange<>0 or iDiscount is null or iDiscount <> "
    "case when price<=0 then 0 else ? end)";
// Items of no listed department priced 0 or below lose their discount too.
const char* const kNoDiscountWithoutPrice =
    "update items set idiscount=0 where price<=0 and (idiscount is null or idiscount<>0)";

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

// Gives the items their departments' discounts; returns how many items
// changed.
long long Apply(sql::Connection& c, const std::vector<std::pair<sql::Value, double>>& discounts) {
    long long changed = 0;
    for (const auto& [department, discount] : discounts)
        changed +=
            c.Execute(kDepartmentDiscount, {sql::Value(discount), department, sql::Value(discount)})
                .RecordsAffected();
    changed += c.Execute(kNoDiscountWithoutPrice).RecordsAffected();
    return changed;
}

}  // namespace

CounterReport ApplyDepartmentDiscounts(sql::Connection& main, core::CounterAccess& s,
                                       const std::string& counterList, const CounterOpener& open) {
    CounterReport report;
    report.departmentDiscount = true;
    if (counterList.find_first_not_of(' ') == std::string::npos) return report;
    const auto discounts = Discounts(main);
    {
        sql::Transaction t(main);
        report.backOfficeDiscounted = Apply(main, discounts);
        t.Commit();
    }
    RunCounterLoop(
        s, counterList, core::ZeroHost::Local, open,
        [&](sql::Connection& till, CounterOutcome& o) { o.discounted = Apply(till, discounts); },
        report);
    return report;
}

}  // namespace rules::items
