#pragma once

namespace items {

// The selection every list of the bulk-change grid starts with; a condition
// and an order follow it.
inline constexpr const char* kBulkSelection =
    "select Row,cRate as Fix,iDiscount,Uan,BarCode,Description,Packing,Cost,Less,Price,GPrice,"
    "Stocked,StockDate,OpeningQty,Departmentid,Categoryid,Sectionid from items";

}  // namespace items
