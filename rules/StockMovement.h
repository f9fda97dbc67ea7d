#pragma once
// The floor window's stock movement table: for a chosen set of items, one
// row per item in the work table stockreport with its stock date, opening
// quantity, department and description and what moved: received from
// suppliers, returned to them, adjusted short or excess, sold, returned by
// customers, and on request the average purchase cost and sale price. BARS2
// holds the item set's source lines (row number, barcode) from which each
// item's row number is written.
//
// Both tables are kept work tables shared by every station. A run does its
// long work in tables of its own connection and puts the result in with one
// short write transaction, so that other stations' saves do not wait for it,
// a reader sees the last whole table, and a run that fails leaves both tables
// as the last whole run left them. One build or refresh runs at a time on a
// shop: a second station is refused, told who is running one. A backend
// without tables of a connection's own fills the work tables in one write
// transaction instead.
#include <QDate>
#include <functional>
#include <optional>
#include <string>

namespace sql {
class Connection;
}

namespace rules::stock {

// The item sets of the floor window's dbStock (its code column).
enum class StockItemSet {
    PoItems = 1,     // "Po Item": the lines of purchase order PoNo
    Party = 2,       // "Party": the items of the supplier in SupplierID
    Department = 3,  // "Department Wise": the stocked items of one department
    AllItems = 4,    // "All Items"
};

// What a build reads from the window.
struct StockMovementInput {
    std::string code;            // dbStock's code column of the chosen row
    std::string poNoText;        // PoNo
    std::string supplierText;    // SupplierID (the supplier's name)
    std::string departmentText;  // DepartmentId's text
    // Column 0 (the department number) of the chosen DepartmentId row;
    // nothing when no row of the list is chosen.
    std::optional<long long> departmentId;
    bool stockedOnly = false;  // ChkStock ("Stock")
    bool amount = false;       // ChkAmount ("Amount")
    bool datewise = false;     // chkDate ("Datewise")
    QDate from, to;            // FDate, TDate
    // Who runs the build, as another station that tries meanwhile is told
    // (core::LockHolderText).
    std::string holder;
};

struct StockMovementOutcome {
    enum class State {
        NoItemSet,  // no item set chosen: nothing changed
        Refused,    // a box holds what cannot be read, or another station is running a
                    // build or refresh: `refusal` says which; nothing changed
        EmptyBox,   // the item set's box is blank: both tables are left empty
        Done,
    } state = State::NoItemSet;
    std::string refusal;
    int rows = 0;  // rows of stockreport after the run
};

// The table as the floor window shows it, in the item set's order, the stock
// date as DD/MM/YYYY.
inline constexpr const char* kStockMovementList =
    "Select Rno, BarCode, Description, Department, CONVERT(varchar(10), StockDate, 103) as "
    "StockDate, OpenQty, PQty, PRQty, Change, Sale, SReturn, PCost, SPrice from stockreport "
    "order by Rno, BarCode";

// How far a run is: `done` of `total` steps (stockreport's rows).
using StockProgress = std::function<void(int done, int total)>;

// The build. Purchases count from each item's stock date to the From date,
// both days included: without "Amount" the received (types 1 and 9),
// supplier-returned (0, negated into PRQty) and short/excess (7) quantities;
// with it the quantity of 1, 0 and 9 together and its average cost. Sales
// count in the same span, or with "Amount" and "Datewise" from the From to
// the To date: without "Amount" sold (bill types 1, 2, 3, 6) and returned
// (0, 4) apart; with it together with their average price. A sum of 0 under
// "Amount" leaves quantity and average as they were; a column without lines
// keeps its value from the insert. "Department Wise" takes stocked items only.
// Statement errors throw sql::DbError with both tables as they were.
StockMovementOutcome BuildStockMovementTable(sql::Connection& c, const StockMovementInput& in,
                                             const StockProgress& progress = {});

// The refresh of the rows stockreport holds for the period after `from` up
// to and including `to`: received (1, 9) into PQty, supplier-returned (0)
// into PRQty as the lines give it (not negated, unlike the build), sold and
// returned by customers; a column without lines in the period keeps its
// value. Row numbers are written again from BARS2.
StockMovementOutcome RefreshStockMovementPeriod(sql::Connection& c, const QDate& from,
                                                const QDate& to, const StockProgress& progress = {},
                                                const std::string& holder = {});

}  // namespace rules::stock
