#pragma once
// The statements of the floor window's item tools, built here so that every
// typed value reaches them quoted or as a number.
#include <string>

namespace floor_transfers {

// The items of a department (by its id), in description order.
std::string DepartmentItemsQuery(double departmentId);

// The price range of the supplier-item search from the range grid's cells and
// its current column: a sale range in columns 0 and 1, a cost range in
// columns 2 and 3 (both filter the column Price), nothing when the pair's
// "from" cell is blank. Cells are read as numbers (a blank "to" is 0).
std::string PriceRangeCondition(int rateColumn, const std::string& fSale, const std::string& tSale,
                                const std::string& fCost, const std::string& tCost);

// The supplier-item search of a key (F4 to F7; empty for another key): the
// supplier's items matching the words and the range (F4), all the
// supplier's items (F5), every supplier's items matching the words (F6),
// catalogue items matching the words (F7). The supplier name is quoted.
std::string SupplierItemSearch(int key, const std::string& supplier, const std::string& words,
                               const std::string& range);

// The value of saved lines `from` to `to` of a document: quantity times cost.
std::string LineRangeTotalQuery(double number, int type, double from, double to);

}  // namespace floor_transfers
