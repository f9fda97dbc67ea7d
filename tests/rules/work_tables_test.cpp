// The work tables a run fills and a later run reuses, called directly: the
// kept lines of a document written back, and the MixInvoice refill.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "fixtures/RulesShop.h"
#include "rules/KeptLines.h"
#include "rules/MixInvoice.h"

namespace {

using WorkTablesTest = rulestest::RulesShop;

// Two lines are stored under one document, but only the one whose BarCode 555 has no ITEMS row is
// expected back, so the item added just above is what keeps the first line out of the kept set.
TEST_F(WorkTablesTest, KeptLinesAreReadAndWrittenBackUnderTheSavedNumber) {
    AddItem(1001, "Rice", 10, 12);
    Exec(
        "insert into PODetail (PoNo, Types, BarCode, R, Qty, Cost, Discount, P) values "
        "(4000001, 1, 1001, 1, 2, 10, 0, 'a')");
    Exec(
        "insert into PODetail (PoNo, Types, BarCode, R, Qty, Cost, Discount, P) values "
        "(4000001, 1, 555, 2, 3, 2.5, 10, 'gone')");  // its item no longer exists
    const rules::documents::KeptLines kept = rules::documents::ReadUnshownLines(*db, 1, "4000001");
    ASSERT_EQ(kept.Count(), 1);
    // The expected 6.75 is quantity 3 times cost 2.5, giving 7.5, less the line's Discount of 10
    // percent.
    EXPECT_DOUBLE_EQ(kept.Total(), 6.75);
    // The copy is stored with type 5 while the source row stays under 4000001, and the leading
    // blank of the saved number does not reach PoNo: the expected rows read 4000009.
    rules::documents::WriteKeptLines(*db, kept, 5, " 4000009");
    EXPECT_EQ(Rows("select PoNo, Types, BarCode, R, Qty, Cost, Discount, P from PODetail "
                   "where BarCode=555 order by PoNo"),
              (std::vector<std::string>{"4000001|1|555|2|3|2.5|10|gone",
                                        "4000009|5|555|2|3|2.5|10|gone"}));
    // A zero count yields no text at all.
    EXPECT_EQ(rules::documents::UnshownLinesMessage(0), "");
    EXPECT_NE(rules::documents::UnshownLinesMessage(2, "document").find("2 lines of this document"),
              std::string::npos);
}

TEST_F(WorkTablesTest, MixInvoiceIsEmptiedFilledAndReadInOneRun) {
    // This stale row must be gone after the refill, since the expected rows below list only the
    // two new ones.
    Exec("insert into MixInvoice (SupplierName, BookNo, Total, ACIT) values ('Old', 1, 5, 'G')");
    // The callback fills the table through the connection it is handed, and the rows of the final
    // query come back once the filling is done.
    sql::Recordset rows = rules::documents::RefillMixInvoice(
        *db,
        [](sql::Connection& c) {
            // The date text is read month first, as MONTH and DAY below give 3 and 4, and the
            // apostrophe in the name must survive quoting.
            rules::documents::InsertMixInvoiceRow(c, sql::Value("03/04/2026"), "Acme's", 12, 100,
                                                  "G");
            rules::documents::InsertMixInvoiceRow(c, sql::Value("03/04/2026"), "Acme's", 12, -100,
                                                  "A");
        },
        "select SupplierName, BookNo, sum(Total) as T from MixInvoice group by SupplierName, "
        "BookNo");
    ASSERT_FALSE(rows.Eof());
    EXPECT_EQ(rows.Text("SupplierName"), "Acme's");
    // Both rows share supplier and book number, so they group into one row whose sum is 100 +
    // (-100) = 0.
    EXPECT_EQ(rows.Number("T"), 0);
    EXPECT_EQ(Rows("select SupplierName, BookNo, Total, ACIT, MONTH(GrnDate), DAY(GrnDate) from "
                   "MixInvoice order by Total"),
              (std::vector<std::string>{"Acme's|12|-100|A|3|4", "Acme's|12|100|G|3|4"}));
}

TEST_F(WorkTablesTest, AFailedRefillLeavesTheTableAsItWas) {
    Exec("insert into MixInvoice (SupplierName, BookNo, Total, ACIT) values ('Old', 1, 5, 'G')");
    // The filler inserts a row and then fails, so the refill must throw DbError and undo both the
    // emptying and that insert.
    EXPECT_THROW(rules::documents::RefillMixInvoice(
                     *db,
                     [](sql::Connection& c) {
                         rules::documents::InsertMixInvoiceRow(c, sql::Value("03/04/2026"), "New",
                                                               2, 7, "G");
                         c.Execute("select * from NoSuchTable");
                     },
                     "select * from MixInvoice"),
                 sql::DbError);
    // Only the old row remains afterwards.
    EXPECT_EQ(Rows("select SupplierName, BookNo, Total from MixInvoice"),
              std::vector<std::string>{"Old|1|5"});
}

}  // namespace
