/*
 * Checks and saves the customer window's entries into Customer and keeps a matching Parties
 * voucher row per customer code. Save first runs RefusalOf, which checks the boxes against the
 * columns' sizes and number types. Inside one transaction it then checks the picked snapshot,
 * chooses the code, and reads the totals, main head and area to carry over. After that it deletes
 * and re-inserts the Customer row and builds the Parties row from the row as stored. The query
 * builders return SQL text for the customer list. RebuildParties and AddMissingParties regenerate
 * Parties rows from Customer, and GivePictureFolder adds a NicTable row for a computer that has
 * none.
 */
#include "rules/Customers.h"

#include <QString>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "core/ItemRules.h"
#include "core/PartyRows.h"
#include "core/QueryRoutines.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/Vouchers.h"

namespace rules::accounts {

namespace {

using sql::TrimBlanksAndTabs;

// The number a box reads as, as SQL text (blank: 0). The save has checked
// that it reads whole.
std::string Number(const std::string& text) {
    return sql::NumberLiteral(sql::LeadingNumber(text));
}

// Counts UTF-16 units through QString rather than bytes, so "é" counts 1 (it is 2 bytes in UTF-8),
// while a character outside the Basic Multilingual Plane counts 2.
int Characters(const std::string& text) {
    return static_cast<int>(QString::fromUtf8(text.data(), static_cast<int>(text.size())).size());
}

// A text box, the field the operator knows it by and the columns it feeds.
struct TextField {
    // Pointer to the CustomerEntry box that the field's length check reads.
    std::string CustomerEntry::*member;
    const char* field;
    const char* customerColumn;
    const char* partiesColumn;  // null: none
};
// Drives the length checks in RefusalOf. A field with a Parties column must fit both columns; the
// name, for example, must fit both SupplierName and PNAME.
const TextField kTextFields[] = {
    {&CustomerEntry::name, "Customer", "SupplierName", "PNAME"},
    {&CustomerEntry::contact, "Contact Person", "ContactPerson", nullptr},
    {&CustomerEntry::address, "Address", "Address", "ADR2"},
    {&CustomerEntry::phone, "Phones", "Phone", nullptr},
    {&CustomerEntry::mobile, "Mobile", "Mobile", nullptr},
    {&CustomerEntry::fax, "Faxes", "Fax", nullptr},
    {&CustomerEntry::type, "Types", "Country", "Country"},
    {&CustomerEntry::city, "City", "City", "CITY"},
    {&CustomerEntry::nic, "NIC #", "ZipCode", nullptr},
    {&CustomerEntry::email, "EMail", "Email", nullptr},
    {&CustomerEntry::web, "Web Site", "WebSite", nullptr},
};

// The area of the account of a code, as stored: the first area other than
// '-' among its rows, else '-'. Areas are set outside the customer window,
// so the rows written for a code again keep it.
std::string StoredArea(sql::Connection& c, long long code) {
    // Null areas and blank or '-' areas are passed over, so rows with '-', null and "North" yield
    // "North"; only when no row has another area is '-' returned.
    sql::Recordset rs = c.Execute("select Area from Parties where " + PartyCodeIs("PCode", code));
    std::string area = "-";
    for (; !rs.Eof(); rs.MoveNext()) {
        if (rs.Field(0).IsNull()) continue;
        const std::string a = TrimBlanksAndTabs(rs.Field(0).Text());
        if (!a.empty() && a != "-") return a;
    }
    return area;
}

// The stored areas of every account whose code is a number, by code.
std::map<long long, std::string> StoredAreas(sql::Connection& c) {
    std::map<long long, std::string> out;
    sql::Recordset rs = c.Execute("select " + PartyCodeNumber("PCode") +
                                  " as Code, Area from Parties where Area is not null");
    for (; !rs.Eof(); rs.MoveNext()) {
        if (rs.Field(0).IsNull()) continue;
        const std::string a = TrimBlanksAndTabs(rs.Field(1).Text());
        if (a.empty() || a == "-") continue;
        // emplace keeps the first area read for a code, so a later row of the same code does not
        // overwrite it.
        out.emplace(rs.Field(0).Int(), a);
    }
    return out;
}

// The highest stored code plus one, floored first: a maximum of 41.7 gives 42, and an empty table
// gives 1. Save calls it inside its transaction.
long long NextCode(sql::Connection& c) {
    sql::Recordset rs = c.Execute("select Max(SupplierId) from Customer");
    if (rs.Eof() || rs.Field(0).IsNull()) return 1;
    return static_cast<long long>(std::floor(rs.Field(0).Number())) + 1;
}

}  // namespace

const char* const kAllCustomers = " Select * from Customer order by SupplierName";

std::string RefusalOf(sql::Connection& c, const CustomerEntry& e) {
    // A blank name returns at once, without the other checks being run.
    if (TrimBlanksAndTabs(e.name).empty()) return "Information Missing ";
    std::vector<std::string> faults;
    const std::string code = TrimBlanksAndTabs(e.code);
    if (!code.empty()) {
        const double n = sql::LeadingNumber(code);
        // The code must read wholly as a number, be at least 1 and be whole: "0", "12.5" and "12a"
        // are refused here, and a whole code above kLargestCode is refused by the next branch.
        if (!core::IsNumberText(code) || n < 1 || n != std::floor(n))
            faults.push_back("Customer code: \"" + code +
                             "\" is no customer code. Leave it empty for a new customer.");
        else if (n > static_cast<double>(core::kLargestCode))
            faults.push_back("Customer code: " + code +
                             " is more than this field can hold. The largest is " +
                             std::to_string(core::kLargestCode) + ".");
    }
    // Both amounts are checked, the balance included, even though Save writes PaymentBal from the
    // stored totals; `continue` keeps one fault per field when the text is not a number.
    for (auto [text, field, column] : {std::tuple<const std::string*, const char*, const char*>{
                                           &e.creditLimit, "Credit Limit", "CreditLimit"},
                                       {&e.balance, "Balance", "PaymentBal"}}) {
        const std::string t = TrimBlanksAndTabs(*text);
        if (!t.empty() && !core::IsNumberText(t)) {
            faults.push_back(std::string(field) + ": \"" + t + "\" is no number.");
            continue;
        }
        const std::string why =
            core::TypedNumberRefusal(field, t, core::NumericColumnOf(c, "Customer", column));
        if (!why.empty()) faults.push_back(why);
    }
    for (const TextField& f : kTextFields) {
        // Lengths are counted after trimming. When both columns report a length, the smaller one
        // is the limit: Customer 100 and Parties 50 allow 50. A length of 0 means no limit is
        // applied.
        const int has = Characters(TrimBlanksAndTabs(e.*f.member));
        int most = core::ColumnTextLength(c, "Customer", f.customerColumn);
        if (f.partiesColumn) {
            const int p = core::ColumnTextLength(c, "Parties", f.partiesColumn);
            if (p > 0 && (most == 0 || p < most)) most = p;
        }
        if (most > 0 && has > most)
            faults.push_back(std::string(f.field) + ": " + std::to_string(has) +
                             " characters; it holds at most " + std::to_string(most) + ".");
    }
    std::string out;
    // Faults are joined with newlines and carry no trailing newline; an empty result means the
    // entry can be saved.
    for (const std::string& f : faults) out += (out.empty() ? "" : "\n") + f;
    return out;
}

rules::records::Snapshot StoredCustomer(long long code) {
    const std::string k = std::to_string(code);
    rules::records::Snapshot s("Customer " + k, {"select * from Customer where SupplierID=" + k},
                               {"Dr", "Cr", "PaymentBal", "Balance"});
    s.SetNextSteps("Pick the customer from the list again to see it as stored.",
                   "Empty the code box and save to enter it again as a new customer.");
    return s;
}

CustomerSaveResult Save(sql::Connection& c, const CustomerEntry& e) {
    CustomerSaveResult r;
    // The field checks run before the transaction starts; the check against the stored snapshot
    // runs inside it, together with the writes it protects.
    r.refusal = RefusalOf(c, e);
    if (!r.refusal.empty()) return r;
    auto text = [](const std::string& t) { return sql::QuoteN(TrimBlanksAndTabs(t)); };

    sql::Transaction t(c);
    if (std::string why = e.stored.ChangedSince(c); !why.empty()) {
        r.refusal = why;
        return r;
    }
    const std::string typed = TrimBlanksAndTabs(e.code);
    // RefusalOf has already ensured that a typed code is whole, so the cast only drops a ".0".
    const long long code =
        typed.empty() ? NextCode(c) : static_cast<long long>(sql::LeadingNumber(typed));
    // After a stored code at the top of the range no next one is left that
    // the vouchers could use.
    if (code > core::kLargestCode) {
        r.refusal = "The next customer code would be " + std::to_string(code) +
                    ", more than a code can be (the largest is " +
                    std::to_string(core::kLargestCode) +
                    "): nothing was saved. Type a free code in the Customer box.";
        return r;
    }
    const std::string k = std::to_string(code);
    // The voucher totals stay as the vouchers made them, and the main head
    // and the account's area as they were set: the window has no box for
    // them.
    double dr = 0, cr = 0;
    std::string mainHeads = "-";
    {
        // The old row is read before the deletes below; a new code keeps 0, 0 and '-'.
        sql::Recordset rs =
            c.Execute("select Dr, Cr, MainHeads from Customer where SupplierId=" + k);
        if (!rs.Eof()) {
            dr = rs.Field("Dr").IsNull() ? 0 : rs.Field("Dr").Number();
            cr = rs.Field("Cr").IsNull() ? 0 : rs.Field("Cr").Number();
            if (!rs.Field("MainHeads").IsNull()) mainHeads = rs.Field("MainHeads").Text();
        }
    }
    // Read before the Parties rows of the code are deleted; otherwise the area would be lost.
    const std::string area = StoredArea(c, code);
    // Every Customer row and every Parties row of the code is removed, and one of each is
    // inserted, so any duplicates of the code are collapsed.
    c.Execute("delete from Customer where SupplierId=" + k);
    c.Execute("delete from Parties where " + PartyCodeIs("Pcode", code));
    // PaymentBal comes from the stored totals rounded half-even to 2 places, whatever the window
    // typed: Dr 100.125 and Cr 0 store 100.12. PartyName is always '-'.
    c.Execute(
        " INSERT INTO Customer (Dr,Cr,MainHeads, PartyName,SupplierID, SupplierName, "
        "ContactPerson, Address, Phone, Mobile, Fax, Country, City, SDate, CreditLimit, "
        "PaymentBal, ZipCode, Email, WebSite)  VALUES (" +
        sql::NumberLiteral(dr) + "," + sql::NumberLiteral(cr) + "," + sql::QuoteN(mainHeads) +
        ",N'-'," + k + "," + text(e.name) + "," + text(e.contact) + "," + text(e.address) + "," +
        text(e.phone) + "," + text(e.mobile) + "," + text(e.fax) + "," + text(e.type) + "," +
        text(e.city) + "," + core::SqlDateLiteral(e.date) + "," + Number(e.creditLimit) + "," +
        sql::NumberLiteral(core::RoundHalfEven(dr - cr, 2)) + "," + text(e.nic) + "," +
        text(e.email) + "," + text(e.web) + ")");
    // The Parties row is built from the row as the database stored it, so it carries the stored
    // values rather than the typed ones.
    sql::Recordset stored = c.Execute("Select * from Customer where Supplierid=" + k);
    // Throwing here skips Commit, so the deletes and the insert above are not kept.
    if (stored.Eof()) throw sql::DbError("The customer " + k + " was not stored.");
    c.Execute(core::PartiesRowInsertInArea(stored, area));
    t.Commit();
    r.code = code;
    return r;
}

std::string CustomerRangeQuery(const std::string& from, const std::string& to) {
    // Either end blank gives "", so the caller keeps its current query.
    if (TrimBlanksAndTabs(from).empty() || TrimBlanksAndTabs(to).empty()) return {};
    return " SELECT     *   FROM         Customer  WHERE     (SupplierID >= " + Number(from) +
           ") AND (SupplierID <= " + Number(to) + ")   ORDER BY SupplierID ";
}

std::string CustomerSearchQuery(const std::string& typed) {
    const std::string t = TrimBlanksAndTabs(typed);
    // The code part takes the whole part of the leading number: "12.9" matches Supplierid=12, or a
    // name or address containing "12.9".
    return "Select * from Customer Where SupplierName like " + sql::QuoteN("%" + t + "%") +
           " or Supplierid=" + sql::NumberLiteral(std::trunc(sql::LeadingNumber(typed))) +
           " or Address like " + sql::QuoteN("%" + t + "%") + " Order by SupplierName";
}

int RebuildParties(sql::Connection& c) {
    sql::Transaction t(c);
    // The areas are read before Parties is emptied. A customer with a null code, or with no stored
    // area, gets '-'.
    const std::map<long long, std::string> areas = StoredAreas(c);
    c.Execute("delete from parties");
    sql::Recordset rs = c.Execute("Select * from Customer order by Supplierid ");
    int made = 0;
    // `made` counts every Customer row, the ones with a null code included.
    for (; !rs.Eof(); rs.MoveNext(), ++made) {
        const sql::Value& code = rs.Field("SupplierID");
        const auto area = code.IsNull() ? areas.end() : areas.find(code.Int());
        c.Execute(core::PartiesRowInsertInArea(rs, area == areas.end() ? "-" : area->second));
    }
    t.Commit();
    return made;
}

int AddMissingParties(sql::Connection& c) {
    sql::Transaction t(c);
    sql::Recordset rs = c.Execute("Select * from Customer order by Supplierid ");
    int added = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        // A null code is skipped, since no Parties row can be matched to it.
        const sql::Value& code = rs.Field("SupplierID");
        if (code.IsNull()) continue;
        sql::Recordset has =
            c.Execute("select count(*) from Parties where " + PartyCodeIs("PCode", code.Int()));
        if (!has.Eof() && has.Field(0).Number() > 0) continue;
        // Added rows use PartiesRowInsert without an area, unlike Save and RebuildParties.
        c.Execute(core::PartiesRowInsert(rs));
        ++added;
    }
    t.Commit();
    return added;
}

bool GivePictureFolder(sql::Connection& c, const std::string& computer, const std::string& folder) {
    // The name is upper-cased through QString before both the check and the insert, so "till1" and
    // "TILL1" are the same computer.
    const std::string name = QString::fromStdString(computer).toUpper().toStdString();
    sql::Recordset rs =
        c.Execute("select count(*) from NicTable where Computers=" + sql::Quote(name));
    // An existing row of the computer is left untouched, even when its folder differs, and false
    // is returned.
    if (!rs.Eof() && rs.Field(0).Number() > 0) return false;
    c.Execute("insert into NicTable (Computers, NicPath, Deleted) values (" + sql::Quote(name) +
              ", " + sql::Quote(folder) + ", 0)");
    return true;
}

}  // namespace rules::accounts
