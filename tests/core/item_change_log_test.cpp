// The item change log's one writer: every field lands in its column as the
// readers of ChangeRate expect it.

#include <gtest/gtest.h>

#include <QDate>
#include <string>

#include "core/ItemChangeLog.h"
#include "fixtures/ShopDb.h"

namespace {

// Row reads every ChangeRate row into one string, fields joined by "|" and each row ended by ";".
// ItemDate goes through convert style 101, so QDate(2011, 3, 7) must read back as "03/07/2011" and
// a month/day swap would show.
std::string Row(sql::Connection& c) {
    sql::Recordset rs = c.Execute(
        "select Name, OldDescription, NewDescription, userid, BarCode, Cost, Price, "
        "convert(varchar(10), ItemDate, 101) as D, Deleted, OldCost, OldPrice from ChangeRate");
    std::string out;
    for (; !rs.Eof(); rs.MoveNext()) {
        for (int i = 0; i < rs.FieldCount(); ++i) out += (i ? "|" : "") + rs.Field(i).Text();
        out += ";";
    }
    return out;
}

TEST(ItemChangeLog, WritesEveryFieldAsTheLogIsRead) {
    auto db = fixtures::NewBaseDatabase("change_log");
    struct Case {
        core::ItemChange change;
        const char* row;
    };
    core::ItemChange priced;
    priced.name = "O'Brien";
    priced.oldDescription = "Rice 1kg";
    priced.newDescription = "Rice 1 kg";
    priced.user = "Manager";
    priced.barcode = 4501234567890;
    priced.cost = 40.25;
    priced.price = 55;
    priced.oldCost = 39.5;
    priced.oldPrice = 54.75;
    priced.date = QDate(2011, 3, 7);
    // dropped copies every field of priced and changes only deleted and date, so the two expected
    // rows differ just in the date and in Deleted going from 0 to 1.
    core::ItemChange dropped = priced;
    dropped.deleted = true;
    dropped.date = QDate(2011, 11, 2);
    const Case cases[] = {
        {priced,
         "O'Brien|Rice 1kg|Rice 1 kg|Manager|4501234567890|40.25|55|03/07/2011|0|39.5|54.75;"},
        {dropped,
         "O'Brien|Rice 1kg|Rice 1 kg|Manager|4501234567890|40.25|55|11/02/2011|1|39.5|54.75;"},
    };
    for (const Case& c : cases) {
        // Emptying the table first leaves Row with only the row this case wrote.
        db->Execute("delete from ChangeRate");
        core::LogItemChange(*db, c.change);
        EXPECT_EQ(Row(*db), c.row);
    }
}

}  // namespace
