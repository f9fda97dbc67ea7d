#pragma once
// Vouchers: the double-entry lines between the shop's parties (one row of
// Vouchers each), the party balances that follow them, the save of the
// voucher window's grid, and the search and lists of saved vouchers.
//
// A voucher is live while its BILLNO is not -1; -1 voids it: it stays in
// Vouchers, counts in no balance and is only listed as void. No voucher is
// ever deleted otherwise.
#include <QDate>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/RunWatch.h"
#include "rules/StoredRecord.h"

namespace sql {
class Connection;
class Recordset;
}  // namespace sql

namespace rules::accounts {

// ---- Voucher types ----

// A voucher type: its code (stored in TransType) and its caption (stored in
// Vname).
struct VoucherType {
    const char* code;
    const char* caption;
};
// The ten voucher types in their fixed order, from "OV" "Opening" to
// "Purchase Return".
const std::vector<VoucherType>& VoucherTypes();
// The type whose caption a text is (blanks around it and case aside);
// null when it names none.
const VoucherType* VoucherTypeNamed(std::string_view caption);

inline constexpr long long kVoidBillNo = -1;
// The two accounts every recalculation also re-sums: the debit total of 499
// and the credit total of 500 (the shop's running totals).
inline constexpr std::int32_t kAccount499 = 499;
inline constexpr std::int32_t kAccount500 = 500;

// ---- Party balances ----

// An SQL condition that is true where the text column `column` (a party's
// code, such as Parties.PCode) holds the code `code` written as digits:
// '007' and ' 7 ' hold 7, 'A1', '' and '7.5' hold no code and match nothing.
// Unlike comparing the text with the number, it never fails on a code that
// is no number, on either backend.
std::string PartyCodeIs(std::string_view column, long long code);
// The code a text column holds, as an SQL expression: the whole number its
// digits (after a minus sign) make, or null when it holds no code ('A1',
// '', '7.5'). Never fails on a code that is no number, on either backend;
// a query compares it with the vouchers' number columns.
std::string PartyCodeNumber(std::string_view column);

// Recomputes one party's totals from its live vouchers: the debit total
// (DR) and credit total (CR) of its Parties row and of its Customer row, and
// the customer's PaymentBal (DR - CR). A side without live vouchers ends at
// 0; a party without a Customer (or Parties) row is no error. Accounts 499
// and 500 are recomputed the same way at every call. Runs in one
// transaction (a savepoint inside the caller's): a failure leaves every
// total as it was, and the error reaches the caller.
void RecalcPartyBalance(sql::Connection& c, std::int32_t code);
// The same for several parties at once: each of them, and 499 and 500,
// recomputed once. A run watched from another thread (a summary's bar and
// Cancel) looks at the stop before each party and counts the parties done:
// a stop ends it with sql::ReadStopped before the commit, and every total
// stays as it was.
void RecalcPartyBalances(sql::Connection& c, const std::set<std::int32_t>& codes,
                         const sql::RunWatch& watch = {});
// The same for work the program starts on its own (a summary's balances),
// which must not keep saves elsewhere waiting: the sums are read without
// the write lock, and the totals written in one short transaction, read
// again under the lock first if anything was committed since the reading
// began (a voucher saved meanwhile is never lost). Inside a transaction of
// the caller's, as RecalcPartyBalances. A stop before the commit leaves
// every total as it was.
void RefreshPartyBalances(sql::Connection& c, const std::set<std::int32_t>& codes,
                          const sql::RunWatch& watch = {});

// ---- The save ----

// One row of the voucher grid, as the operator left it. Numbers are the
// cells' texts; each must read whole as a number (blank reads as 0).
struct VoucherLine {
    std::string number;       // VCode: blank or 0 for a new voucher
    QDate date;               // vDate: a null date when the cell is blank or no date
    std::string dateText;     // vDate as the cell shows it, which a refusal names
    std::string typeCaption;  // Vname
    std::string narration;    // as typed, not trimmed
    std::string debitCode;    // DrCode
    std::string creditCode;   // CrCode
    std::string amount;       // rounded to whole units, half to even
    std::string typeCode;     // Vid
    std::string billNo;       // BillNo: blank or 0 live, -1 void
    // cDate: blank means the voucher date; a typed text that is no date is
    // refused.
    bool secondDateTyped = false;
    QDate secondDate;
    std::string secondDateText;  // cDate as the cell shows it
    std::string rowNumber;       // RNo: blank takes the row's position from 0
    // The grid row (from 0) the line was typed in, which refusals name and a
    // blank RNo takes; -1: its place among the lines. Rows with nothing
    // typed in them are no lines, so the two can differ.
    int gridRow = -1;
    // False for a stored voucher's row that the window shows as it loaded
    // or saved it: the save leaves that voucher as it is stored, so that
    // another computer's change of it (a void, a corrected amount) stays.
    bool changed = true;
};

struct VoucherSave {
    std::vector<VoucherLine> lines;  // the grid's rows, top to bottom
    // The numbers of the stored vouchers this window loaded or saved: the
    // only stored vouchers a row may replace.
    std::set<long long> own;
    // Those vouchers as the window read them (StoredVoucher): a changed row
    // of one that another computer changed or deleted since is refused.
    std::map<long long, rules::records::Snapshot> stored;
};

// The stored row of voucher `number`, named "Voucher 12" to the operator;
// not yet read.
rules::records::Snapshot StoredVoucher(long long number);

// What a saved row became, for the grid.
struct SavedVoucher {
    std::int32_t number = 0;
    std::int32_t rowNumber = 0;
    QDate secondDate;
    // What was stored from the typed texts: the rounded amount, the codes,
    // the voucher type.
    double amount = 0;
    std::int32_t debitCode = 0;
    std::int32_t creditCode = 0;
    std::string typeCaption;
    std::string typeCode;
    // False for a line that was not changed, which the save left as stored.
    bool written = true;
};

struct VoucherSaveResult {
    // Why nothing was saved, naming every row that is not valid; empty when
    // the save went through.
    std::string refusal;
    std::vector<SavedVoucher> saved;  // one per line, when saved
    std::set<std::int32_t> parties;   // the parties recalculated
    // The vouchers written, as the save left them: what the window's next
    // save compares with.
    std::map<long long, rules::records::Snapshot> stored;
};

// Why the rows cannot be saved as they stand, naming each row and column:
// no date, or one outside the dates the column holds; numbers that are not
// a number alone or exceed their column, an amount or a party's total that
// the party totals cannot hold; texts longer than their column; a voucher
// type that names no row of the list; two rows with one number. Empty when
// they can. Reads the columns' sizes and the parties' stored totals from
// the database.
std::string RefusalOf(sql::Connection& c, const VoucherSave& s);

// Saves the changed rows in one transaction: each replaces the stored
// voucher of its number (a new row takes the highest number plus one, in
// grid order), then the parties each row names, and those its stored voucher
// named before, are recalculated; a row not changed is not written. A typed
// number of a stored voucher that the window did not load is refused,
// naming it; so is a changed row of a voucher that another computer changed
// or deleted since the window read it. A refusal or an error leaves the
// database as it was; a database error names its row ("Row 3: ...").
VoucherSaveResult Save(sql::Connection& c, const VoucherSave& s);

// ---- Lists and the search ----

// The live and the void vouchers of the two list pages: the rows of the
// view MultiVouchers with BILLNO 0 and -1, in VCode order, read without
// the view's join of every voucher to every party.
extern const char* const kLiveVoucherList;
extern const char* const kVoidVoucherList;

// The party list of the voucher grid's drop-down.
extern const char* const kPartyList;

// The query of a search by a grid column's name and a typed text. Nothing
// runs for a blank text; a number or amount search whose text is no number
// is refused; a column that no search knows gives the empty result.
struct VoucherSearchPlan {
    bool run = false;     // false: leave the grid as it is
    std::string sql;      // the query when run
    std::string refusal;  // why the text cannot be searched
};
VoucherSearchPlan PlanVoucherSearch(std::string_view column, std::string_view text);

// A voucher as the list view MultiVouchers gives it.
struct ListedVoucher {
    std::int32_t number = 0;
    QDate date;
    std::string typeCaption;
    std::string narration;
    std::int32_t debitCode = 0;
    std::string debitName;
    std::int32_t creditCode = 0;
    std::string creditName;
    double amount = 0;
    std::string typeCode;
    QDate secondDate;
    std::string rowNumber;  // as stored; blank for null
};
std::vector<ListedVoucher> ReadListedVouchers(sql::Recordset& rs);
// Runs a planned search (or a list query) and reads its vouchers.
std::vector<ListedVoucher> FindVouchers(sql::Connection& c, const std::string& sql);

// The vouchers a search found, with each one's row as stored when it was
// found: what a later save of the grid compares with.
struct FoundVouchers {
    std::vector<ListedVoucher> vouchers;
    std::map<long long, rules::records::Snapshot> stored;
};
// Runs a planned search and reads each voucher found as stored while the
// search's rows are still being read: on the embedded database one read of
// it, so that the stored rows are the ones the search listed (a caller on a
// connection that reads a text whole holds a transaction around it).
// `found` counts the vouchers read; once `stop` is set the read ends with
// sql::ReadStopped.
FoundVouchers FindVouchersAsStored(sql::Connection& c, const std::string& sql,
                                   std::atomic<long long>* found = nullptr,
                                   const std::atomic<bool>* stop = nullptr);

}  // namespace rules::accounts
