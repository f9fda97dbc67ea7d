#pragma once
// The shop's credit customers (Customer) and, beside each, its voucher
// account (the Parties row whose PCode is the customer's code): the save of
// the customer window and the rebuilds of the party list.
#include <QDate>
#include <string>

#include "rules/StoredRecord.h"

namespace sql {
class Connection;
}

namespace rules::accounts {

// The customer window's boxes as the operator left them.
struct CustomerEntry {
    std::string code;  // blank: a new customer, numbered by the save
    std::string name;
    std::string contact;
    std::string address;
    std::string phone;
    std::string mobile;
    std::string fax;
    std::string type;  // the "Types" box, stored in Country
    std::string city;
    QDate date;
    std::string creditLimit;
    std::string balance;  // the "Payment Bal" box: shown only, the save works it out
    std::string nic;      // ZipCode: the identity-card number
    std::string email;
    std::string web;
    // The customer of `code` as the window read it when it was picked
    // (StoredCustomer); not taken for a customer typed in. The save refuses
    // when another computer changed or deleted it since.
    rules::records::Snapshot stored;
};

// The Customer row of `code` without its voucher totals (Dr, Cr, PaymentBal,
// Balance), which the vouchers keep and a customer's save carries over:
// named "Customer 101" to the operator; not yet read.
rules::records::Snapshot StoredCustomer(long long code);

// Why the entry cannot be saved, naming the field the operator knows
// ("Credit Limit", "EMail"): a blank name, a code that is not a whole number
// above 0, an amount that does not read whole as a number ("12abc"), a text
// longer than its column in Customer or in Parties (a name of more than 50).
// Empty when it can.
std::string RefusalOf(sql::Connection& c, const CustomerEntry& e);

struct CustomerSaveResult {
    std::string refusal;  // nothing was written
    long long code = 0;   // the code saved under
};

// Replaces the customer's Customer row and its Parties row (all rows of the
// code) in one transaction: a new customer takes the highest code plus one
// inside it; the debit and credit totals stored for the code are carried
// over (0 for a new code), and the payment balance is their difference as
// stored, whatever the window shows. A picked customer that another computer
// changed or deleted since (`stored`) is refused, naming it. A refusal or an
// error leaves both tables as they were.
CustomerSaveResult Save(sql::Connection& c, const CustomerEntry& e);

// The customer list narrowed to a code range, both ends included: "" when
// either end is blank (the list keeps its query).
std::string CustomerRangeQuery(const std::string& from, const std::string& to);
// The customer list's search (F4) on the name box's text: the name or the
// address containing it, or the code it reads as.
std::string CustomerSearchQuery(const std::string& typed);
extern const char* const kAllCustomers;

// "Supplier List": Parties emptied and made again, one row per customer, in
// one transaction (a failure leaves it as it was). Returns the rows made.
int RebuildParties(sql::Connection& c);
// "SaveAll": a Parties row for every customer whose code has none, in one
// transaction. Returns the rows added.
int AddMissingParties(sql::Connection& c);

// Gives a computer (its name in capitals) a row of NicTable naming its folder
// of identity-card pictures, when it has none; nothing in the windows writes
// that table. True when a row was added.
bool GivePictureFolder(sql::Connection& c, const std::string& computer, const std::string& folder);

}  // namespace rules::accounts
