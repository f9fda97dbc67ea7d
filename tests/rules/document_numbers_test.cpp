// Document numbers, called directly: the next number of a supplier's series
// and the number a save writes when another document holds the proposed one.
#include <gtest/gtest.h>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"
#include "fixtures/RulesShop.h"
#include "rules/DocumentNumbers.h"

namespace {

TEST(NextSeriesNumber, FirstOfASupplierThenOneMoreThanTheHighest) {
    struct Case {
        long long supplier;
        sql::Value highest;
        const char* next;
    } cases[] = {
        {4, sql::Value(), "4000001"},
        {12, sql::Value(), "12000001"},
        {4, sql::Value(static_cast<std::int64_t>(4000001)), "4000002"},
        {4, sql::Value(static_cast<std::int64_t>(4000999)), "4001000"},
        {4, sql::Value(static_cast<std::int64_t>(99)), "0000100"},  // at least seven digits
        {12, sql::Value(static_cast<std::int64_t>(12000009)), "12000010"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules::documents::NextSeriesNumber(c.supplier, c.highest), c.next) << c.supplier;
}

class NumberForSaveTest : public rulestest::RulesShop {
  protected:
    void Header(long long no, long long supplier, int type) {
        Exec("insert into PoMaster (PoNo, SupplierID, Types, PoDate) values (" +
             std::to_string(no) + "," + std::to_string(supplier) + "," + std::to_string(type) +
             ",'03/04/2026')");
    }
    // A further hold: here a set-aside version (type 12) of the number.
    const rules::documents::NumberSeries series{
        "PoMaster", "PoNo", "SupplierID", "Types", [](sql::Connection& c, long long number) {
            return !c.Execute("select PoNo from PoMaster where Types=12 and PoNo=" +
                              std::to_string(number))
                        .Eof();
        }};
};

TEST_F(NumberForSaveTest, AFreeOrOwnNumberStaysAndATakenOneMovesOn) {
    Header(4000001, 4, 1);
    Header(4000002, 4, 1);
    Header(4000003, 4, 5);   // another type does not hold the number
    Header(4000005, 4, 12);  // a version taken back still holds it
    Header(7000001, 7, 1);
    struct Case {
        const char* proposed;
        bool own;
        const char* number;
        bool moved;
    } cases[] = {
        {"4000004", false, "4000004", false},  // nobody holds it
        {"4000003", false, "4000003", false},  // held in another type only
        {"4000001", true, "4000001", false},   // the window's own document
        {"4000001", false, "4000003", true},   // another's: after the highest of the series
        {"4000005", false, "4000003", true},   // held by a set-aside version
        {" 7000001", false, "4000003", true},  // another supplier's: this supplier's series
    };
    for (const auto& c : cases) {
        sql::Transaction t(*db);
        const rules::documents::SaveNumber n =
            rules::documents::NumberForSave(*db, series, 4, 1, c.proposed, c.own);
        EXPECT_EQ(n.number, c.number) << c.proposed;
        EXPECT_EQ(n.moved, c.moved) << c.proposed;
    }
}

TEST_F(NumberForSaveTest, TheNextNumberSkipsOnesAnotherSeriesReachedInto) {
    Header(4000001, 4, 1);
    Header(4000002, 7, 1);  // another supplier's document under this series' next number
    sql::Transaction t(*db);
    const rules::documents::SaveNumber n =
        rules::documents::NumberForSave(*db, series, 4, 1, "4000001", false);
    EXPECT_EQ(n.number, "4000003");
    EXPECT_TRUE(n.moved);
}

TEST_F(NumberForSaveTest, AFirstDocumentOfASupplierStartsItsSeries) {
    Header(4000001, 7, 1);
    sql::Transaction t(*db);
    const rules::documents::SaveNumber n =
        rules::documents::NumberForSave(*db, series, 4, 1, "4000001", false);
    EXPECT_EQ(n.number, "4000002");  // 4000001 is taken by supplier 7
    EXPECT_TRUE(n.moved);
}

// The number is read under the save's write lock, which only its
// transaction holds: taken outside one, another computer could store a
// document under it first. Refused, and nothing read.
TEST_F(NumberForSaveTest, ANumberIsOnlyTakenInsideTheSavesTransaction) {
    Header(4000001, 4, 1);
    try {
        rules::documents::NumberForSave(*db, series, 4, 1, "4000001", false);
        ADD_FAILURE() << "a number was taken outside a transaction";
    } catch (const sql::DbError& e) {
        EXPECT_EQ(e.Description(),
                  "A document number is only taken inside its save's transaction.");
    }
    sql::Transaction t(*db);
    EXPECT_EQ(rules::documents::NumberForSave(*db, series, 4, 1, "4000001", false).number,
              "4000002");
}

}  // namespace
