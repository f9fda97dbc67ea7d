#pragma once
// The item tools the document windows carry beside their entry grid (the
// order window and the floor window): lists of items that replace the grid's
// lines, the query box with its barcode lists, the narrowing of the item
// drop-down, the document's items by cost, and the clean-up of the item
// catalogue. The windows' handlers read their boxes and call these, so both
// windows list, refuse and ask the same way.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ProperCase.h"

namespace sql {
class Connection;
class Recordset;
}  // namespace sql

namespace ui {
class DataGrid;
class Prompt;
}  // namespace ui

namespace core {

struct Session;

// ---- Lists of items for an entry grid ----

// The items whose barcodes lie between two numbers, in barcode order.
std::string BarcodeRangeQuery(double from, double to);
// The price-1 items of ItemView whose description begins with the word and
// a blank, in barcode order. The word is quoted.
std::string DescriptionWordQuery(std::string_view word);
// The items of an inner list (barcodes, or a query returning barcodes).
enum class ListOrder { Barcode, Description };
std::string BarcodeListQuery(std::string_view innerList, ListOrder order);
// The items of the ErrorPrice list, in description order.
inline constexpr const char* kErrorPriceQuery =
    "select * from items where barcode in(select * from ErrorPrice) order by Description";

// What a list line shows in its Description cell.
enum class ListDescription { Item, Dash };

// Replaces the entry grid's rows by one line per record, in the query's
// order: R (1, 2, ...), BarCode (plain decimal), Description (the item's or
// "-") and Packing; the other cells stay empty. Painting is suspended while
// the rows go in. Returns the number of lines.
int FillEntryGrid(ui::DataGrid& grid, sql::Recordset& items, ListDescription description);

// The barcode-repeat tool: one line per copy, R 1..count, the same barcode.
// Counts above the maximum are refused rather than building a grid of
// millions of lines.
inline constexpr long long kMaxRepeatCount = 32767;
// The count a box's text asks for: the number it begins with, to the nearest
// whole number (halves to the even one); 0 for none or a negative number.
long long RepeatCountOf(std::string_view boxText);
std::string RepeatRefusedMessage(long long count);
// Why the list tools' boxes make no lines: a count or barcode typed with
// text beside its digits ("3x", "1,500", "4006381333931a"), or a barcode
// with a fraction, is a slip, not another number, and is named; empty when
// each box is blank or holds its number alone (a count's fraction is
// rounded). The repeat tool's two boxes, and the barcode range's From and
// To.
std::string RepeatBoxesRefusal(std::string_view count, std::string_view barcode);
std::string BarcodeRangeRefusal(std::string_view from, std::string_view to);
void FillRepeatedBarcode(ui::DataGrid& grid, long long count, double barcode);

// The lines of an entry grid as one text (rows with a barcode, every cell;
// in a grid without a barcode column, rows with anything typed in them), to
// tell whether the grid still holds what was saved, opened or listed.
std::string LinesSnapshot(const ui::DataGrid& grid);
// Whether a list may replace the grid's lines: yes when the grid holds no
// line or the lines of the snapshot; otherwise the operator is asked (No is
// the default), the question counting the lines that differ from the
// snapshot.
bool MayReplaceLines(ui::Prompt& prompt, const ui::DataGrid& grid, const std::string& snapshot,
                     const std::string& title);
// Whether the window may close: the same test and question, about closing.
bool MayCloseWithLines(ui::Prompt& prompt, const ui::DataGrid& grid, const std::string& snapshot,
                       const std::string& title);
// Whether Clear or New may empty the grid: the same test and question.
bool MayClearLines(ui::Prompt& prompt, const ui::DataGrid& grid, const std::string& snapshot,
                   const std::string& title);

// ---- The query box ----

// A typed list of barcodes: numbers separated by commas, blanks and line
// breaks around each allowed ("15, 13"). Anything else (an empty piece, a
// letter, a decimal, a sub-query) gives nothing.
std::optional<std::vector<long long>> ParseBarcodeList(std::string_view text);
std::string BarcodeListText(const std::vector<long long>& barcodes);

// The rule for SQL the operator types: only an administrator may run it, and
// only after confirming a question that names the statement (No is the
// default). A non-administrator is told. True when it may run.
bool ConfirmTypedSql(Session& session, ui::Prompt& prompt, std::string_view statement,
                     const std::string& title);
std::string TypedSqlQuestion(std::string_view statement);
inline constexpr const char* kTypedSqlRefused =
    "Only an administrator may run SQL typed into this box.";

// The inner list of a barcode-list tool, from the box's text: the parsed
// barcodes, or, under the typed-SQL rule, the typed sub-query (which then
// runs read-only). Nothing when refused or declined; the operator has been
// told.
struct TypedList {
    std::string inner;
    bool typedSql = false;
};
std::optional<TypedList> BarcodeListOf(Session& session, ui::Prompt& prompt,
                                       std::string_view boxText, const std::string& title);
inline constexpr const char* kNotABarcodeList =
    "Type the barcodes separated by commas, for example 15,13.";

// ---- The item drop-down of the entry grid ----

enum class ItemDropDown { All, NewItems, SupplierItems };
// The drop-down's query; the supplier's name (quoted) for SupplierItems.
std::string ItemDropDownQuery(ItemDropDown list, std::string_view supplierName = {});

// ---- The supplier-item search ----

// The description conditions of a search text: one " and description like
// N'%word%'" per word, the text split at every blank (two blanks in a row
// give an empty word, which matches every row). Each word is quoted.
std::string DescriptionWordConditions(std::string_view text);

// ---- The document's items ("Change Items") ----

// The selection of the bulk-change grid; a condition and an order follow it.
inline constexpr const char* kItemChangeSelection =
    "select Row,cRate as Fix,iDiscount,Uan,BarCode,Description,Packing,Cost,Less,Price,GPrice,"
    "Stocked,StockDate,OpeningQty,Departmentid,Categoryid,Sectionid from items";
inline constexpr const char* kByCost = "order by Cost ";
inline constexpr const char* kByRowAndDescription = "order by Row,Description ";
// The items of a saved document's lines (number and type), in an order.
std::string DocumentItemsQuery(double number, int type, std::string_view order);

// Where a window keeps the column layout of its grid: a file of the user's
// data folder (the settings' data folder, else the user's application data).
std::string GridLayoutPath(const Session& session, std::string_view fileName);
// Writes a grid's layout there, making the folder when missing; folder and
// file are the owner's alone. A failure is only reported by the result: the
// list the layout belongs to stands.
bool SaveGridLayoutQuietly(const ui::DataGrid& grid, const std::string& path);

// ---- The item clean-up ----

enum class CleanUpScope {
    AllItems,       // every item may become an alias item
    UnmarkedItems,  // only items not marked '-' or '.'
};
struct CleanUpCounts {
    int aliases = 0;       // items marked as alias items
    int descriptions = 0;  // descriptions rewritten
};
// Marks the items whose description is a number as alias items (ItemCode
// '.'), then writes every description of an item with a barcode above 0 in
// proper case (a missing description becomes empty). One transaction: all of
// it or nothing. ChangeRate records nothing of it.
CleanUpCounts CleanUpItems(sql::Connection& c, CleanUpScope scope);
inline constexpr const char* kCleanUpQuestion =
    "Mark every item whose description is a number as an alias item and rewrite every item "
    "description with capital first letters?";
std::string CleanUpDoneMessage(const CleanUpCounts& counts);

}  // namespace core
