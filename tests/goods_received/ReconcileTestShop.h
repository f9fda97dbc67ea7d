#pragma once
// A shop database and an accounts database for the reconciliation: the shop
// in the fixtures' folder, the accounts database where the settings put it
// (the data folder of a settings object of the test's own).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/Connections.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/DataSources.h"
#include "core/sql/Recordset.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/ShopDb.h"
#include "fixtures/TempFolder.h"

namespace recontest {

// The rows of a recordset, each as its values joined by "|", a number without
// decimals when it is whole.
inline std::vector<std::string> RowTexts(const sql::Recordset& rs,
                                         const std::vector<std::string>& columns) {
    std::vector<std::string> out;
    for (const auto& row : rs.Rows()) {
        std::string line;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) line += "|";
            const sql::Value& v = row[static_cast<size_t>(rs.FieldIndex(columns[i]))];
            line += v.IsNull() ? std::string("NULL") : v.Text();
        }
        out.push_back(line);
    }
    return out;
}

inline std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class ReconcileShop : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> n{0};
        name = "recon_" + std::to_string(n++);
        auto c = fixtures::NewShopDatabase(name);
        shopFile = c->FilePath();
        session.MainConnection = std::move(c);
        session.prompt = &prompt;
        session.settings = &settings;
        session.ShopName = "Brivalto";
        accounts = sql::DataSources(settings.DataSourceConfig())
                       .MakeCreating(core::AccountsProperties(session));
        accounts->Open();
        core::BuildAccountsSchema(*accounts, BACKOFFICE_SCHEMA_DIR);
    }

    void Shop(const std::string& sql) { session.MainConnection->Execute(sql); }
    void Accounts(const std::string& sql) { accounts->Execute(sql); }

    // A goods-received header the way the save writes it (discount, tax and
    // deduction 0, so the net total is the total).
    void Note(long long grnNo, int types, const std::string& date, int supplier, int book,
              double total) {
        session.MainConnection->Execute(
            "insert into Purchase (Fileno, NetProfit, EntryDate, G, PLess, Less, BillNo, Post, "
            "GrnNo, GrnDate, PoNO, PoDate, SupplierId, Discount, PayDays, Gst, Remarks, Types, "
            "UserName, Total, Pdisc, GTotal, NetTotal) values ('0', 0, ?, ?, 0, 0, '', 0, ?, ?, "
            "0, ?, ?, 0, 0, 0, '', ?, 'Manager', ?, 0, 0, ?)",
            {sql::Value::Date(date), book, static_cast<std::int64_t>(grnNo), sql::Value::Date(date),
             sql::Value::Date(date), supplier, types, total, total});
    }
    void Voucher(const std::string& date, int vtypes, const std::string& supplier,
                 const std::string& grn, const std::string& cheque, double cr) {
        accounts->Execute(
            "insert into Vouchers (GrnDate, VTypes, SupplierName, Grn, Cheque, Dr, Cr) values "
            "(?, ?, ?, ?, ?, 0, ?)",
            {sql::Value::Date(date), vtypes, supplier, grn, cheque, cr});
    }

    fixtures::TempFolder folder{"reconcile"};
    core::Settings settings = core::Settings::Defaults(folder.File("data"));
    fixtures::ScriptedPrompt prompt;
    core::Session session;
    std::unique_ptr<sql::Connection> accounts;
    std::string name, shopFile;
};

}  // namespace recontest
