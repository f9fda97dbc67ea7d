#pragma once
// A small shop with accounts for the voucher rules' tests: customers 101
// (Karim Stores), 102 (Bilal Traders), 499 (Sales Account) and 500
// (Purchase Account), each with its Parties row; a Parties row "007" (Cash,
// no customer) that holds code 7 with leading zeros, and a Parties row "A1"
// whose code is no number.
#include <QDate>
#include <string>
#include <vector>

#include "core/QueryRoutines.h"
#include "core/sql/Quote.h"
#include "fixtures/RulesShop.h"
#include "fixtures/Shop.h"
#include "rules/Vouchers.h"

namespace rulestest {

class AccountsShop : public RulesShop {
  protected:
    void SetUp() override {
        RulesShop::SetUp();
        AddCustomer(101, "Karim Stores");
        AddCustomer(102, "Bilal Traders");
        AddCustomer(499, "Sales Account");
        AddCustomer(500, "Purchase Account");
        AddParty("007", "Cash");
        AddParty("A1", "Old Ledger");
    }

  public:
    using RulesShop::Exec;

    void AddCustomer(long long code, const std::string& name) {
        fixtures::Shop(*db).AddCustomer(code, name);
    }
    void AddParty(const std::string& code, const std::string& name) {
        fixtures::Shop(*db).AddParty(code, name);
    }
    // A stored voucher, written as the save writes one.
    void AddVoucher(int number, const QDate& date, const std::string& narration, int dr, int cr,
                    double amount, const std::string& billNo = "0") {
        Exec(
            "INSERT INTO Vouchers (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
            "TransType, Store, cDates, Post, RNo) VALUES (" +
            std::to_string(number) + "," + core::SqlDateLiteral(date) + ", N'Journal Voucher', " +
            sql::QuoteN(narration) + "," + std::to_string(dr) + "," + std::to_string(cr) + "," +
            sql::NumberLiteral(amount) + "," + billNo + ",N'JV',N'Main Store'," +
            core::SqlDateLiteral(date) + ",0,0)");
    }

    // Vouchers as
    // "VCode|VDate|Vname|Narration|DR|CR|Amount|BILLNO|TransType|Store|cDates|Post|RNo".
    std::vector<std::string> Vouchers() {
        return Rows(
            "select VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, TransType, Store, "
            "cDates, Post, RNo from Vouchers order by VCode");
    }
    // Every party's totals: "PCode|Dr|Cr|Balance" of Parties, then
    // "c:SupplierID|Dr|Cr|PaymentBal|Balance" of Customer.
    std::vector<std::string> Balances() {
        std::vector<std::string> out =
            Rows("select PCode, Dr, Cr, Balance from Parties order by PNAME");
        for (const std::string& r : Rows("select SupplierID, Dr, Cr, PaymentBal, Balance from "
                                         "Customer order by SupplierID"))
            out.push_back("c:" + r);
        return out;
    }
};

}  // namespace rulestest
