// The customer rules called directly on a small shop: the save of the
// customer window with its Customer and Parties rows, the party list
// rebuilds and the list queries.
#include "rules/Customers.h"

#include <gtest/gtest.h>

#include <QDate>
#include <functional>
#include <string>

#include "core/sql/DbError.h"
#include "fixtures/FailingConnection.h"
#include "tests/rules/AccountsShop.h"

namespace {

using Rows_ = std::vector<std::string>;
using rules::accounts::CustomerEntry;

// Runs the customer rules on an AccountsShop; SetUp gives customer 101 voucher totals in both
// Customer and its Parties account, so each test can see whether a save keeps them or resets them.
class CustomerRulesTest : public rulestest::AccountsShop {
  protected:
    void SetUp() override {
        AccountsShop::SetUp();
        // the vouchers' totals of 101, as the recalculation left them
        Exec("update Customer set Dr = 100, Cr = 40, PaymentBal = 60 where SupplierID = 101");
        Exec("update Parties set Dr = 100, Cr = 40 where PCode = '101'");
    }
    // Fills every box with fixed text; the contact is padded with spaces, and the stored rows show
    // it trimmed to "Asif".
    static CustomerEntry Entry(const std::string& code, const std::string& name) {
        CustomerEntry e;
        e.code = code;
        e.name = name;
        e.contact = " Asif ";
        e.address = "12 Mall Road";
        e.phone = "042-111";
        e.mobile = "0300-1";
        e.fax = "-";
        e.type = "Retail";
        e.city = "Lahore";
        e.date = QDate(2011, 5, 6);
        e.creditLimit = "5000";
        e.balance = "250.5";
        e.nic = "35202-1";
        e.email = "a@b.pk";
        e.web = "www.b.pk";
        return e;
    }
    // The Customer columns joined by "|" as one text, in the order the cases' expected rows are
    // written.
    std::string CustomerRow(long long code) {
        return Scalar(
            "select SupplierID, SupplierName, ContactPerson, Address, Phone, Mobile, Fax, "
            "Country, City, SDate, CreditLimit, PaymentBal, ZipCode, Email, WebSite, PartyName, "
            "MainHeads, Dr, Cr from Customer where SupplierID = " +
            std::to_string(code));
    }
    Rows_ PartyRows() {
        return Rows(
            "select PCode, PNAME, ADR2, CITY, Country, Phone, Email, Fax, Area, Dr, Cr from "
            "Parties order by PCode");
    }
    // Every Customer row followed by every Parties row prefixed "p:", so one comparison shows
    // whether a refused or failed save touched either table.
    Rows_ Everything() {
        Rows_ r = Rows("select * from Customer order by SupplierID");
        for (const std::string& p : PartyRows()) r.push_back("p:" + p);
        return r;
    }
};

TEST_F(CustomerRulesTest, SavesAndRefusals) {
    struct Case {
        const char* why;
        CustomerEntry entry;
        std::string refusal;  // a part of it; empty: saved
        long long code;
        std::string customer;  // the stored Customer row
        std::string party;     // the Parties row of the code
    };
    // The payment balance is the stored debit less credit, whatever was typed
    // in its box (250.5): 0 for a new customer, 100 - 40 for customer 101.
    auto row = [](const char* balance) {
        return std::string("|Asif|12 Mall Road|042-111|0300-1|-|Retail|Lahore|2011-05-06|5000|") +
               balance + "|35202-1|a@b.pk|www.b.pk|-|-|";
    };
    const std::string kRow = row("0");
    // Each entry below changes one box from the valid Entry, so each case's refusal has a single
    // cause.
    CustomerEntry edited = Entry("101", "Karim Stores");
    CustomerEntry quoted = Entry("", "Ali's Mart");
    CustomerEntry longEmail = Entry("101", "Karim Stores");
    longEmail.email = std::string(26, 'e');
    CustomerEntry longWeb = Entry("101", "Karim Stores");
    longWeb.web = std::string(31, 'w');
    CustomerEntry fullEmail = Entry("101", "Karim Stores");
    fullEmail.email = std::string(25, 'e');
    CustomerEntry amount = Entry("101", "Karim Stores");
    amount.creditLimit = "12abc";
    CustomerEntry balance = Entry("101", "Karim Stores");
    balance.balance = "1,250";
    CustomerEntry code = Entry("abc", "Karim Stores");
    CustomerEntry blank = Entry("101", "   ");
    CustomerEntry urdu = Entry("", "\xd9\x83\xd8\xb1\xd9\x8a\xd9\x85");  // كريم
    // The new code 501 is the highest stored code, 500, plus one. The limits tested are 25
    // characters for the e-mail, 30 for the web address and 50 for the name, and 2147483647 for
    // the code, the largest 32-bit signed integer.
    const Case cases[] = {
        {"a new customer takes the highest code plus one; its totals start at 0",
         Entry("", "Noor Bakery"), "", 501, "501|Noor Bakery" + kRow + "0|0",
         "501|Noor Bakery|12 Mall Road|Lahore|Retail|0|0|0|-|0|0"},
        {"a customer saved again keeps the totals its vouchers made", edited, "", 101,
         "101|Karim Stores" + row("60") + "100|40",
         "101|Karim Stores|12 Mall Road|Lahore|Retail|0|0|0|-|100|40"},
        {"a quoted name", quoted, "", 501, "501|Ali's Mart" + kRow + "0|0",
         "501|Ali's Mart|12 Mall Road|Lahore|Retail|0|0|0|-|0|0"},
        {"a name in Arabic script", urdu, "", 501,
         "501|\xd9\x83\xd8\xb1\xd9\x8a\xd9\x85" + kRow + "0|0",
         "501|\xd9\x83\xd8\xb1\xd9\x8a\xd9\x85|12 Mall Road|Lahore|Retail|0|0|0|-|0|0"},
        {"an e-mail of 25 fits", fullEmail, "", 101, "", ""},
        {"an e-mail of 26 is refused", longEmail, "EMail: 26 characters; it holds at most 25", 0,
         "", ""},
        {"a web address of 31 is refused", longWeb, "Web Site: 31 characters; it holds at most 30",
         0, "", ""},
        {"a name of 51 fits Customer but not the account", Entry("", std::string(51, 'n')),
         "Customer: 51 characters; it holds at most 50", 0, "", ""},
        {"an amount that does not read whole", amount, "Credit Limit: \"12abc\" is no number", 0,
         "", ""},
        {"a balance with a grouping comma", balance, "Balance: \"1,250\" is no number", 0, "", ""},
        {"a code that is no number", code, "Customer code: \"abc\"", 0, "", ""},
        {"a code the vouchers cannot keep", Entry("99999999999", "Karim Stores"),
         "Customer code: 99999999999 is more than this field can hold. The largest is "
         "2147483647.",
         0, "", ""},
        {"the largest code the vouchers keep", Entry("2147483647", "Top Stores"), "", 2147483647,
         "", ""},
        {"a blank name", blank, "Information Missing ", 0, "", ""},
    };
    // TearDown and SetUp give each case a fresh shop, so a saved case can't change what the next
    // one finds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        const Rows_ before = Everything();
        const rules::accounts::CustomerSaveResult r = rules::accounts::Save(*db, c.entry);
        // A refusal must carry the expected text and leave both tables exactly as before.
        if (!c.refusal.empty()) {
            EXPECT_NE(r.refusal.find(c.refusal), std::string::npos) << r.refusal;
            EXPECT_EQ(Everything(), before);
            continue;
        }
        ASSERT_EQ(r.refusal, "");
        EXPECT_EQ(r.code, c.code);
        // Cases with no expected row still require exactly one Customer row for the saved code.
        if (!c.customer.empty()) {
            EXPECT_EQ(CustomerRow(c.code), c.customer);
        }
        if (!c.party.empty()) {
            EXPECT_EQ(Rows("select PCode, PNAME, ADR2, CITY, Country, Phone, Email, Fax, Area, "
                           "Dr, Cr from Parties where PCode = '" +
                           std::to_string(c.code) + "'"),
                      Rows_{c.party});
        }
        EXPECT_EQ(
            Scalar("select count(*) from Customer where SupplierID = " + std::to_string(c.code)),
            "1");
    }
}

// After the largest code no next one is left that the vouchers could use: a
// new customer without a code is refused, and a free code typed is saved.
TEST_F(CustomerRulesTest, NoNextCodeAfterTheLargest) {
    // With 2147483647 stored, the highest code plus one no longer fits, so a save without a code
    // is refused with nothing written, while a typed free code is still accepted.
    ASSERT_EQ(rules::accounts::Save(*db, Entry("2147483647", "Top Stores")).refusal, "");
    const Rows_ before = Everything();
    const rules::accounts::CustomerSaveResult r = rules::accounts::Save(*db, Entry("", "Noor"));
    EXPECT_EQ(r.refusal,
              "The next customer code would be 2147483648, more than a code can be (the largest "
              "is 2147483647): nothing was saved. Type a free code in the Customer box.");
    EXPECT_EQ(Everything(), before);
    const rules::accounts::CustomerSaveResult typed =
        rules::accounts::Save(*db, Entry("777", "Noor"));
    EXPECT_EQ(typed.refusal, "");
    EXPECT_EQ(typed.code, 777);
}

// The typed code is trimmed to 101. Name and rows are replaced, but Dr 100 and Cr 40 stay, and
// PaymentBal and Balance are 100 - 40 = 60 in both tables.
TEST_F(CustomerRulesTest, ATypedCodeOfAnotherStoredCustomerKeepsItsTotals) {
    // 101 typed by hand, never picked: its rows are replaced, its voucher
    // totals stay
    const rules::accounts::CustomerSaveResult r =
        rules::accounts::Save(*db, Entry(" 101 ", "Karim"));
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(Scalar("select SupplierName, Dr, Cr, PaymentBal, Balance from Customer where "
                     "SupplierID = 101"),
              "Karim|100|40|60|60");
    EXPECT_EQ(Rows("select PCode, Dr, Cr, Balance from Parties where PNAME = 'Karim'"),
              (Rows_{"101|100|40|60"}));
}

// The area of an account and the main head of a customer are set outside
// the customer window; a save or a rebuild of a code that already has them
// keeps them, and only a new code starts at '-'.
TEST_F(CustomerRulesTest, SavesAndRebuildsKeepTheAreaAndMainHeadOfAStoredCode) {
    const std::string debtors = "\xd9\x85\xd8\xaf\xd9\x8a\xd9\x86";  // مدين
    // Lists each account's Area with the MainHeads of the customer having the same code; NULL
    // where the account has no customer.
    auto areas = [&] {
        return Rows(
            "select p.PCode, p.Area, c.MainHeads from Parties p left join Customer c on "
            "c.SupplierID = p.PCode order by p.PCode");
    };
    struct Case {
        const char* what;
        std::function<void(sql::Connection&)> run;
        Rows_ after;
    } cases[] = {
        {"a stored customer saved again",
         [](sql::Connection& shop) {
             ASSERT_EQ(rules::accounts::Save(shop, Entry("101", "Karim Stores")).refusal, "");
         },
         {"007|Cash|NULL", "101|" + debtors + "|Sundry Debtors", "102|Creditors|NULL", "499|-|NULL",
          "500|-|NULL", "A1|-|NULL"}},
        {"a code typed for the account 007",
         [](sql::Connection& shop) {
             // Typing 7 saves onto the account "007": it becomes PCode "7", keeps its Area "Cash",
             // and the new customer 7 gets MainHeads '-'.
             ASSERT_EQ(rules::accounts::Save(shop, Entry("7", "Cash")).refusal, "");
         },
         {"101|" + debtors + "|Sundry Debtors", "102|Creditors|NULL", "499|-|NULL", "500|-|NULL",
          "7|Cash|-", "A1|-|NULL"}},
        {"a new customer starts at '-'",
         [](sql::Connection& shop) {
             ASSERT_EQ(rules::accounts::Save(shop, Entry("", "Noor Bakery")).refusal, "");
         },
         {"007|Cash|NULL", "101|" + debtors + "|Sundry Debtors", "102|Creditors|NULL", "499|-|NULL",
          "500|-|NULL", "501|-|-", "A1|-|NULL"}},
        {"\"Supplier List\"",
         [](sql::Connection& shop) { EXPECT_EQ(rules::accounts::RebuildParties(shop), 4); },
         {"101|" + debtors + "|Sundry Debtors", "102|Creditors|NULL", "499|-|NULL", "500|-|NULL"}},
    };
    // Every case starts from a fresh shop with the same areas and main head set, so each expected
    // list stands alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Exec("update Parties set Area = " + sql::QuoteN(debtors) + " where PCode = '101'");
        Exec("update Parties set Area = 'Creditors' where PCode = '102'");
        Exec("update Parties set Area = 'Cash' where PCode = '007'");
        Exec("update Customer set MainHeads = 'Sundry Debtors' where SupplierID = 101");
        c.run(*db);
        EXPECT_EQ(areas(), c.after);
    }
}

// In an empty Customer table the first code is 1; customer 7 and the account "007" end as a single
// account "7".
TEST_F(CustomerRulesTest, TheFirstCustomerAndAnAccountWithLeadingZeros) {
    Exec("delete from Customer");
    const rules::accounts::CustomerSaveResult first =
        rules::accounts::Save(*db, Entry("", "First"));
    EXPECT_EQ(first.code, 1);
    // the account "007" is code 7: saving customer 7 leaves it one account
    const rules::accounts::CustomerSaveResult cash = rules::accounts::Save(*db, Entry("7", "Cash"));
    EXPECT_EQ(cash.code, 7);
    EXPECT_EQ(Rows("select PCode, PNAME from Parties where PNAME = 'Cash'"), (Rows_{"7|Cash"}));
}

// The last FaultRun's failAt is above 4, so the save was faulted at more than four statements;
// each fault must leave both tables unchanged, and only the final run without a fault changes
// them.
TEST_F(CustomerRulesTest, AFaultAtEveryStatementLeavesBothTablesUnchanged) {
    const Rows_ before = Everything();
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        *db,
        [&](sql::Connection& c) {
            const rules::accounts::CustomerSaveResult r =
                rules::accounts::Save(c, Entry("101", "Karim Stores"));
            EXPECT_EQ(r.refusal, "");
        },
        [&](const fixtures::FaultRun& run) {
            // The error that reached the runner must be the injected one, not one raised by the
            // save itself.
            EXPECT_NE(run.thrown.find("injected fault"), std::string::npos) << run.thrown;
            EXPECT_EQ(Everything(), before);
            return true;
        });
    EXPECT_GT(last.failAt, 4);
    EXPECT_NE(Everything(), before);
}

// A second account for 101 and zeroed totals for 102 check that the rebuild makes one account per
// customer, with the name and Dr/Cr taken from Customer; 007 and A1, which have no customer, are
// dropped.
TEST_F(CustomerRulesTest, TheRebuildLeavesOneAccountPerCustomer) {
    Exec(
        "insert into Parties (PCode, PNAME, Area, Dr, Cr) values ('101', 'Karim twice', '-', 9, "
        "9)");
    Exec("update Customer set Dr = 0, Cr = 0 where SupplierID = 102");
    EXPECT_EQ(rules::accounts::RebuildParties(*db), 4);
    EXPECT_EQ(
        PartyRows(),
        (Rows_{"101|Karim Stores|-|-||0|0|0|-|100|40", "102|Bilal Traders|-|-||0|0|0|-|0|0",
               "499|Sales Account|-|-||0|0|0|-|0|0", "500|Purchase Account|-|-||0|0|0|-|0|0"}));
    // no customers: no accounts
    Exec("delete from Customer");
    // With no customers the rebuild makes no accounts and returns 0.
    EXPECT_EQ(rules::accounts::RebuildParties(*db), 0);
    EXPECT_EQ(PartyRows(), Rows_{});
}

// A null Dr on customer 500 makes both the rebuild and the add of 500's missing account throw, and
// each leaves Parties as it was.
TEST_F(CustomerRulesTest, ARebuildThatFailsLeavesTheAccounts) {
    Exec("update Customer set Dr = null where SupplierID = 500");
    const Rows_ before = PartyRows();
    EXPECT_THROW(rules::accounts::RebuildParties(*db), sql::DbError);
    EXPECT_EQ(PartyRows(), before);
    EXPECT_EQ(rules::accounts::AddMissingParties(*db), 0);  // 500 has its account
    Exec("delete from Parties where PCode = '500'");
    const Rows_ without500 = PartyRows();
    EXPECT_THROW(rules::accounts::AddMissingParties(*db), sql::DbError);
    EXPECT_EQ(PartyRows(), without500);
}

// 102 and 499 lose their accounts; customer 7 counts as having one through "007", so exactly two
// are added, and a second call adds none.
TEST_F(CustomerRulesTest, SaveAllAddsOnlyMissingCodes) {
    Exec("delete from Parties where PCode in ('102', '499')");
    AddCustomer(7, "Cash Account");  // its account is there as "007"
    Exec("delete from Parties where PCode = '7'");
    EXPECT_EQ(rules::accounts::AddMissingParties(*db), 2);
    EXPECT_EQ(rules::accounts::AddMissingParties(*db), 0);
    EXPECT_EQ(Rows("select PCode, count(*) from Parties group by PCode order by PCode"),
              (Rows_{"007|1", "101|1", "102|1", "499|1", "500|1", "A1|1"}));
    // on an empty table it makes what the rebuild makes
    Exec("delete from Parties");
    rules::accounts::AddMissingParties(*db);
    const Rows_ added = PartyRows();
    rules::accounts::RebuildParties(*db);
    EXPECT_EQ(PartyRows(), added);
}

TEST_F(CustomerRulesTest, TheListQueries) {
    AddCustomer(15, "Fifteen Traders");
    AddCustomer(7, "Shop 15 Mart");
    AddCustomer(0, "Nobody");
    // Runs a query as a derived table and joins the codes it returns with commas, lowest first.
    auto codes = [&](const std::string& sql) {
        std::string out;
        for (const std::string& r :
             Rows("select SupplierID from (" + sql + ") x order by SupplierID"))
            out += (out.empty() ? "" : ",") + r;
        return out;
    };
    auto strip = [](std::string sql) {
        // a derived table takes no ORDER BY on every backend
        const auto at = sql.rfind("Order by");
        return at == std::string::npos ? sql : sql.substr(0, at);
    };
    // "15" finds code 15 and also code 7 through its name "Shop 15 Mart"; the quote in "Ali's"
    // must not break the query.
    EXPECT_EQ(codes(strip(rules::accounts::CustomerSearchQuery("15"))), "7,15");
    EXPECT_EQ(codes(strip(rules::accounts::CustomerSearchQuery("Ali's"))), "0");  // code 0
    // A blank bound on either side gives no query text at all.
    EXPECT_EQ(rules::accounts::CustomerRangeQuery("101", " "), "");
    EXPECT_EQ(rules::accounts::CustomerRangeQuery("", "200"), "");
    const std::string range = rules::accounts::CustomerRangeQuery("100", "499");
    // 100 to 499 takes 101, 102 and 499, but not 500; reversed bounds take nothing.
    EXPECT_EQ(Rows(range).size(), 3u);
    EXPECT_EQ(Rows(rules::accounts::CustomerRangeQuery("499", "100")).size(), 0u);
    EXPECT_EQ(Rows(rules::accounts::CustomerRangeQuery("abc", "7")).size(), 2u);  // 0 and 7
}

}  // namespace
