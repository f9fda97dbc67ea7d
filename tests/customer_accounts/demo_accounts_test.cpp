// The demo shop's accounts: customers with their voucher accounts, vouchers
// of several types between them, one void, and balances that agree with the
// vouchers.
#include <gtest/gtest.h>

#include <QDate>

#include "core/sql/Recordset.h"
#include "customer_accounts/DemoAccounts.h"
#include "fixtures/ShopDb.h"
#include "rules/Vouchers.h"

namespace {

TEST(DemoAccounts, CustomersVouchersAndBalancesThatAgree) {
    auto db = fixtures::NewShopDatabase("demo_accounts");
    const QDate today(2011, 7, 12);
    const customer_accounts::DemoAccounts r = customer_accounts::FillDemoAccounts(*db, today);
    EXPECT_EQ(r.customers, 8);
    EXPECT_EQ(r.voided, 1);
    auto scalar = [&](const std::string& q) { return db->Execute(q).Field(0).Text(); };
    // every customer has its account, under its number
    EXPECT_EQ(scalar("select count(*) from Customer"), "8");
    EXPECT_EQ(scalar("select count(*) from Parties p join Customer c on p.PCode = c.SupplierID"),
              "8");
    // the lists: every live voucher, and the void one
    EXPECT_EQ(rules::accounts::FindVouchers(*db, rules::accounts::kLiveVoucherList).size(),
              static_cast<size_t>(r.vouchers - 1));
    EXPECT_EQ(rules::accounts::FindVouchers(*db, rules::accounts::kVoidVoucherList).size(), 1u);
    EXPECT_EQ(scalar("select count(distinct TransType) from Vouchers"), "10");  // every type
    EXPECT_EQ(scalar("select max(VDate) from Vouchers"), "2011-07-11");
    // each party's totals are the sums of its live vouchers
    sql::Recordset rs = db->Execute(
        "select p.PCode, p.Dr, p.Cr, c.PaymentBal, "
        "(select isnull(sum(Amount), 0) from Vouchers where DR = c.SupplierID and BILLNO = 0), "
        "(select isnull(sum(Amount), 0) from Vouchers where CR = c.SupplierID and BILLNO = 0) "
        "from Parties p join Customer c on p.PCode = c.SupplierID");
    int parties = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++parties) {
        SCOPED_TRACE(rs.Field(0).Text());
        EXPECT_EQ(rs.Field(1).Number(), rs.Field(4).Number());
        EXPECT_EQ(rs.Field(2).Number(), rs.Field(5).Number());
        EXPECT_EQ(rs.Field(3).Number(), rs.Field(4).Number() - rs.Field(5).Number());
    }
    EXPECT_EQ(parties, 8);
    // the canteen's sale counts once, not with its void copy
    EXPECT_EQ(scalar("select Dr from Parties where PCode = N'104'"), "4775");
}

}  // namespace
