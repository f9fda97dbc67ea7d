// A party's code is text (Parties.PCode) and a voucher names it by number.
// The condition the balance recalculation compares them with matches '007'
// to 7 and never converts a code that is no number ('A1'), on every backend
// path; the plain comparison fails on such a code as SQL Server fails.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/odbc/OdbcConnection.h"
#include "fixtures/OdbcPaths.h"
#include "fixtures/ShopDb.h"
#include "rules/Vouchers.h"

namespace {

// Runs one test over three backends: the embedded database, ODBC over SQLite and ODBC over SQL
// Server. SetUp opens a connection for the chosen path and fills a fresh BoPartyCodes table with
// six codes. Names selects the names whose code passes rules::accounts::PartyCodeIs, and TearDown
// drops the table. A path whose driver or server is missing is skipped before any connection is
// made.
enum class PartyPath { Embedded, OdbcSqlite, OdbcSqlServer };

class PartyCodePath : public ::testing::TestWithParam<PartyPath> {
  protected:
    void SetUp() override {
        // The counter gives each test instance its own database name, such as party_code1, then
        // party_code2.
        static int n = 0;
        const std::string name = "party_code" + std::to_string(++n);
        switch (GetParam()) {
            case PartyPath::Embedded:
                db = fixtures::NewShopDatabase(name);
                break;
            case PartyPath::OdbcSqlite: {
                const std::string missing = fixtures::OdbcSqliteMissing();
                // GTEST_SKIP returns from SetUp with db still null, which is why TearDown checks
                // db before using it.
                if (!missing.empty()) GTEST_SKIP() << "ODBC+SQLite skipped: " << missing;
                db = fixtures::NewOdbcShopDatabase(name);
                break;
            }
            case PartyPath::OdbcSqlServer: {
                const std::string missing = fixtures::SqlServerMissing();
                if (!missing.empty()) GTEST_SKIP() << "ODBC+SQL Server skipped: " << missing;
                db = std::make_unique<sql::OdbcConnection>(fixtures::SqlServerProperties(),
                                                           fixtures::SqlServerOptions());
                db->Open();
                break;
            }
        }
        // Drops any BoPartyCodes left from before, so the CREATE below does not fail on an
        // existing table.
        db->Execute(
            "if exists (select * from sysobjects where name = 'BoPartyCodes') drop table "
            "BoPartyCodes");
        db->Execute("CREATE TABLE BoPartyCodes (PCode nvarchar(50) NOT NULL, PNAME nvarchar(50))");
        // Leading zeros, letters, padding spaces, a sign, an empty code and a fraction, each with
        // its own name, so a match shows which code passed.
        for (const char* row : {"N'007', N'Cash'", "N'A1', N'Old Ledger'", "N' 0499 ', N'Sales'",
                                "N'-3', N'Minus'", "N'', N'Blank'", "N'7.5', N'Fraction'"})
            db->Execute(std::string("INSERT INTO BoPartyCodes (PCode, PNAME) VALUES (") + row +
                        ")");
    }
    void TearDown() override {
        if (db && db->IsOpen()) db->Execute("DROP TABLE BoPartyCodes");
    }
    std::string Names(long long code) {
        std::string out;
        sql::Recordset rs =
            db->Execute("SELECT PNAME FROM BoPartyCodes WHERE " +
                        rules::accounts::PartyCodeIs("PCode", code) + " ORDER BY PNAME");
        // Names are joined with '|' in PNAME order; no match gives the empty string.
        for (; !rs.Eof(); rs.MoveNext()) out += (out.empty() ? "" : "|") + rs.Field(0).Text();
        return out;
    }
    std::unique_ptr<sql::Connection> db;
};

TEST_P(PartyCodePath, DigitsMatchTheirNumberAndOtherCodesNothing) {
    // Only 'Cash' is expected, so neither '7.5' nor ' 0499 ' may pass as 7.
    EXPECT_EQ(Names(7), "Cash");
    EXPECT_EQ(Names(499), "Sales");
    EXPECT_EQ(Names(-3), "Minus");
    // The empty code must not pass as 0.
    EXPECT_EQ(Names(0), "");
    // 'A1' must not pass as 1.
    EXPECT_EQ(Names(1), "");
    // the plain comparison converts every code, and 'A1' cannot be converted
    EXPECT_THROW(db->Execute("SELECT PNAME FROM BoPartyCodes WHERE PCode = 7"), sql::DbError);
}

INSTANTIATE_TEST_SUITE_P(Backends, PartyCodePath,
                         ::testing::Values(PartyPath::Embedded, PartyPath::OdbcSqlite,
                                           PartyPath::OdbcSqlServer),
                         [](const ::testing::TestParamInfo<PartyPath>& p) {
                             // Gives each instance a readable name suffix, such as
                             // Backends/PartyCodePath.…/OdbcSqlite.
                             return p.param == PartyPath::Embedded ? std::string("Embedded")
                                    : p.param == PartyPath::OdbcSqlite
                                        ? std::string("OdbcSqlite")
                                        : std::string("OdbcSqlServer");
                         });

}  // namespace
