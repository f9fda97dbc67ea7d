#pragma once
// The finders of the goods-received window's lists: the queries that the list
// grid GrnGrid, the document picker GrnNo, the supplier list and the purchase
// list get from the month, book number, unfiled, day, column-pick, line search
// and check-date finders. Every typed value is read as what it is (a date, a
// number) before it reaches the text; a searched text is quoted.
#include <QDate>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rules::goods_received {

// The queries one finder gives; an empty text leaves that control's query.
struct FinderQueries {
    std::string list;       // adoGrnList (GrnGrid)
    std::string picker;     // adoGrn (the document picker GrnNo)
    std::string suppliers;  // AdoSuppliers (SupplierLIst)
};

// The book number typed into a box: the number its text begins with, 0 when
// none, as a plain decimal.
std::string BookNumberOf(std::string_view typed);

// G double-click: the documents of the month of `day`.
FinderQueries MonthFinder(int type, const QDate& day);
// F4 in G (and a double-click on PurchaseList): the documents of a book number.
FinderQueries BookFinder(int type, std::string_view typedBook);
// FileNo double-click: the month's documents not yet filed.
FinderQueries UnfiledFinder(int type, const QDate& day);
// GrnDate chosen: the documents of the day, and every supplier with a
// document of that day (of any type).
FinderQueries DayFinder(int type, const QDate& day);
// A column of GrnGrid picked: the day's list sorted by it; nothing for a
// column without a sort of its own (the list is refreshed as it is).
std::optional<std::string> DaySortQuery(int type, const QDate& day, std::string_view column);

// The line search: the documents having a line whose column equals the value.
// The column must be one of `columns` (the names of PurchaseReport as the
// list offers them; case ignored, the list's spelling used); `kind` is its
// kind there ("date", "number", "text", or "" when the column declares no
// type: then a value that is a plain number is a number). A date is read as
// the screens write it (day first) and a number as a number; a text is
// quoted.
struct SearchFilter {
    std::string filter;  // " and GrnNo in (...)"; empty when `error` is set
    std::string error;   // why the value or column cannot be searched
};
SearchFilter LineSearchFilter(int type, std::string_view column, std::string_view value,
                              const std::vector<std::string>& columns, std::string_view kind);
// The list and picker queries of a search filter.
FinderQueries SearchFinder(int type, const std::string& filter);

// The purchase list (tab "Purchase LIst") of the check dates: the month of the
// first check date, or the days between the two.
std::string CheckMonthQuery(int type, const QDate& day);
std::string CheckRangeQuery(int type, const QDate& from, const QDate& to);

// The kind of a column by its declared type: "date", "number" or "text";
// "" for no declared type.
std::string ColumnKind(std::string_view declaredType);

}  // namespace rules::goods_received
