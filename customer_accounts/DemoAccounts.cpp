/*
 * Seeds a shop database with sample customers, their voucher accounts, area titles and vouchers,
 * all inside one transaction. Customers are inserted first. RebuildParties then derives the
 * Parties rows, and each of those rows gets its customer's area. Four main-account titles follow,
 * and last all vouchers go through rules::accounts::Save in one call. A refusal throws before
 * Commit is reached, and the returned counts are tallied as rows are prepared rather than read
 * back.
 */
#include "customer_accounts/DemoAccounts.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Value.h"
#include "rules/Customers.h"
#include "rules/Vouchers.h"

namespace customer_accounts {

namespace {

// One sample customer: code becomes SupplierID and, as text, the PCode of its Parties row, while
// area is written only to Parties.
struct DemoCustomer {
    long long code;
    const char* name;
    const char* person;
    const char* address;
    const char* phone;
    const char* city;
    const char* area;
};

// 499 and 500 are the shop's running totals of cash received and of sales.
const DemoCustomer kCustomers[] = {
    {101, "Karim Stores", "Abdul Karim", "12 Mall Road", "042-3571 1001", "Lahore",
     "Retail Parties"},
    {102, "Bilal Traders", "Bilal Ahmed", "Shop 4, Akbari Mandi", "042-3765 2210", "Lahore",
     "Retail Parties"},
    {103, "Nadia Bakers", "Nadia Khan", "7 Jail Road", "042-3758 4420", "Lahore", "In Station"},
    {104, "City Hospital Canteen", "Imran Ali", "Ferozepur Road", "042-3592 0001", "Lahore",
     "Out Station"},
    {499, "Cash in Hand", "-", "-", "-", "Lahore", "Cash"},
    {500, "Sales", "-", "-", "-", "Lahore", "Income"},
    {501, "Purchases", "-", "-", "-", "Lahore", "Expenses"},
    {502, "Meezan Bank", "Branch Manager", "Gulberg III", "042-111 331 331", "Lahore", "Bank"},
};

struct DemoVoucher {
    int daysBack;
    // Used with at(), so an index past the end of VoucherTypes() throws std::out_of_range.
    int type;  // index into the voucher types
    const char* narration;
    // Codes from kCustomers for the debited and credited accounts.
    int debit, credit;
    const char* amount;
    const char* billNo;
};

// billNo "-1" marks the void line, a duplicate of the last row; it is still saved and counts
// toward both vouchers and voided.
const DemoVoucher kVouchers[] = {
    {12, 0, "Balance brought forward", 101, 500, "12000", "0"},
    {10, 6, "Bill 1041, flour and sugar", 103, 500, "8450", "0"},
    {9, 7, "Rice and pulses, bill 77", 501, 102, "15300", "0"},
    {8, 4, "Cash from Karim Stores", 499, 101, "5000", "0"},
    {7, 3, "Part payment of bill 77", 102, 499, "7000", "0"},
    {6, 1, "Cheque 114502", 102, 502, "8300", "0"},
    {5, 2, "Online transfer", 502, 103, "4000", "0"},
    {4, 5, "Balance moved to the canteen", 104, 101, "1500", "0"},
    {3, 8, "Damaged flour returned", 500, 103, "450", "0"},
    {2, 9, "Short supply returned", 102, 501, "600", "0"},
    {2, 6, "Canteen supplies, bill 1052 (entered twice)", 104, 500, "3275", "-1"},
    {1, 6, "Canteen supplies, bill 1052", 104, 500, "3275", "0"},
};

}  // namespace

DemoAccounts FillDemoAccounts(sql::Connection& c, const QDate& today) {
    DemoAccounts r;
    // Every statement below runs on this transaction, and it is committed only after the voucher
    // save comes back without a refusal.
    sql::Transaction t(c);
    for (const DemoCustomer& d : kCustomers) {
        // Balances and credit limit start at zero. SDate is today minus 30 days, which puts it
        // before every voucher date, since the oldest voucher is 12 days back.
        c.Execute(
            "INSERT INTO Customer (SupplierID, SupplierName, ContactPerson, Address, Phone, City, "
            "Country, SDate, PaymentBal, Dr, Cr, CreditLimit) VALUES (?, ?, ?, ?, ?, ?, "
            "'Pakistan', ?, 0, 0, 0, 0)",
            {sql::Value(static_cast<std::int64_t>(d.code)), d.name, d.person, d.address, d.phone,
             d.city, core::SqlDateValue(today.addDays(-30))});
        ++r.customers;
    }
    // Each customer's voucher account, in the area the account reports
    // group it under.
    rules::accounts::RebuildParties(c);
    // Runs after RebuildParties, since the Parties rows exist only from then on; PCode is matched
    // as text, so code 101 becomes "101".
    for (const DemoCustomer& d : kCustomers)
        c.Execute("update Parties set Area = ? where PCode = ?",
                  {std::string(d.area), std::to_string(d.code)});
    // Only In Station and Out Station are areas that the customers above use; Debtors and
    // Creditors get titles with no demo account under them.
    for (auto [area, title] : {std::pair<const char*, const char*>{"Debtors", "Trade Debtors"},
                               {"Creditors", "Trade Creditors"},
                               {"In Station", "Local Sales"},
                               {"Out Station", "Outstation Sales"}})
        c.Execute("insert into MainTitle (area, MainAccount) values (?, ?)",
                  {std::string(area), std::string(title)});
    rules::accounts::VoucherSave save;
    // Lines are gathered first and passed to a single Save call.
    for (const DemoVoucher& v : kVouchers) {
        const rules::accounts::VoucherType& type =
            rules::accounts::VoucherTypes().at(static_cast<size_t>(v.type));
        rules::accounts::VoucherLine l;
        // A daysBack of 12 gives today minus 12 days; two lines share day 2.
        l.date = today.addDays(-v.daysBack);
        l.typeCaption = type.caption;
        l.typeCode = type.code;
        l.narration = v.narration;
        l.debitCode = std::to_string(v.debit);
        l.creditCode = std::to_string(v.credit);
        l.amount = v.amount;
        l.billNo = v.billNo;
        save.lines.push_back(l);
        ++r.vouchers;
        // Compared as text, so only exactly "-1" counts as void.
        if (std::string(v.billNo) == "-1") ++r.voided;
    }
    const rules::accounts::VoucherSaveResult saved = rules::accounts::Save(c, save);
    // A refusal becomes a std::logic_error carrying its text, and the throw leaves before Commit.
    if (!saved.refusal.empty()) throw std::logic_error("demo vouchers refused: " + saved.refusal);
    t.Commit();
    return r;
}

}  // namespace customer_accounts
