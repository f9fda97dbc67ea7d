// The finders of the goods-received window's lists, run on a small shop.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <map>

#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "goods_received/frmPurchase.h"
#include "rules/NoteFinders.h"

namespace {

// Notes of type 1 (goods received) and one opening-stock document:
//   GrnNo    date        book  supplier  net    file  user
//   1000001  04/07/2011  512   Acme      1000   '0'   Bilal
//   1000002  04/07/2011  300   Acme      250.6  'F7'  Asad
//   2000001  04/07/2011  77    Zenith    4000   '0'   Asad
//   2000002  09/07/2011  512   Zenith    90     '0'   Bilal
//   2000003  03/08/2011  512   Zenith    60     '0'   Bilal
//   1000003  04/07/2011  512   Acme      500    '0'   (deleted: type 13)
//   1000001  04/07/2011  512   Acme      700    '0'   (opening stock: type 4)
class Finders : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        // This runs after ShopTest::SetUp, which supplies db and session.MainConnection used
        // below.
        fixtures::Shop shop(*db);
        shop.AddSupplier(1, "Acme")
            .AddSupplier(2, "Zenith")
            .AddSupplier(3, "Nova")
            .AddDepartment(1, "Grocery", 1);
        // The apostrophe in "O'Brien Tea" is there so that the line search must handle a quote in
        // a typed value.
        for (const auto& [barcode, description] :
             {std::pair<long long, const char*>{101, "O'Brien Tea"}, {102, "Rice"}}) {
            fixtures::ItemRow item = fixtures::BareItem(barcode, description);
            item.itemCode = "--";
            item.category = item.section = 1;
            item.cost = item.price = 1;
            item.packing = "1";
            shop.AddItem(item);
        }
        // The arguments run grnNo, types, day, book, supplier, net, file, user, barcode and qty.
        // Book and supplier come in the other order from the table above.
        Note(1000001, 1, "2011-07-04", 512, 1, 1000, "0", "Bilal", 101, 12);
        Note(1000002, 1, "2011-07-04", 300, 1, 250.6, "F7", "Asad", 102, 3);
        Note(2000001, 1, "2011-07-04", 77, 2, 4000, "0", "Asad", 102, 12);
        Note(2000002, 1, "2011-07-09", 512, 2, 90, "0", "Bilal", 102, 5);
        Note(2000003, 1, "2011-08-03", 512, 2, 60, "0", "Bilal", 102, 5);
        // As type 13, this note must drop out of every type-1 finder below.
        Note(1000003, 13, "2011-07-04", 512, 1, 500, "0", "Bilal", 102, 12);
        // It shares GrnNo 1000001 with the type-1 note, so finders must filter on type to tell
        // them apart.
        Note(1000001, 4, "2011-07-04", 512, 1, 700, "0", "Bilal", 101, 12);
        // This second opening-stock document, of supplier 3, falls in the same month as the other.
        // The type-4 month and check cases expect it.
        Note(3000001, 4, "2011-07-05", 512, 3, 700, "0", "Bilal", 101, 12);
    }

    void Note(long long grnNo, int types, const std::string& day, int book, int supplier,
              double net, const std::string& file, const std::string& user, long long barcode,
              double qty) {
        // One value serves as GrnDate, PoDate and the line's Expirey. Because of this, searching
        // Expirey for 09/07/2011 finds only 2000002.
        const sql::Value date = sql::Value::Date(day + " 00:00:00");
        // Total and NetTotal both get net, with Discount, Gst and Less at 0.
        session.MainConnection->Execute(
            "insert into Purchase (Fileno, G, GrnNo, GrnDate, PoDate, SupplierId, Types, Total, "
            "Discount, Gst, Less, NetTotal, UserName, Post, BillNo) values (?, ?, ?, ?, ?, ?, ?, "
            "?, 0, 0, 0, ?, ?, 0, 'B1')",
            {file, book, static_cast<std::int64_t>(grnNo), date, date, supplier, types, net, net,
             user});
        // Each note gets one line with R 1, AcceptQty equal to Qty, cost 2, price 3 and Total 20.
        // This is why the GTotal = 20 search expects all five live type-1 notes.
        session.MainConnection->Execute(
            "insert into PurchaseDetail (R, GrnNo, BarCode, Qty, FreeQty, AcceptQty, Cost, Price, "
            "Total, Discount, ItemCode, types, Expirey) values (1, ?, ?, ?, 0, ?, 2, 3, 20, 0, "
            "'--', ?, ?)",
            {static_cast<std::int64_t>(grnNo), static_cast<std::int64_t>(barcode), qty, qty, types,
             date});
    }

    // The first column of each row of a query.
    std::vector<std::string> Firsts(const std::string& sql) {
        std::vector<std::string> out;
        // A row with no "|" gives npos from find, and substr then keeps the whole row.
        for (const std::string& row : Rows(sql)) out.push_back(row.substr(0, row.find('|')));
        return out;
    }
    std::vector<std::string> Column(const std::string& sql, const std::string& name) {
        std::vector<std::string> out;
        sql::Recordset rs = session.MainConnection->Execute(sql);
        // This reads the named field of every record, walking from the first record until Eof.
        for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs.Field(name).Text());
        return out;
    }
    using V = std::vector<std::string>;
};

TEST_F(Finders, MonthBookUnfiledAndDayListTheRightNotes) {
    const QDate jul4(2011, 7, 4);
    struct Case {
        const char* what;
        rules::goods_received::FinderQueries q;
        V list, picker;
    };
    // Month: the four July type-1 notes, leaving out the deleted note and 2000003 from August.
    // Book: " 512 " and "512abc" still mean book 512, and an empty book lists nothing. Unfiled:
    // drops 1000002, whose file is 'F7'. Opening stock: only type 4.
    const Case cases[] = {
        {"month",
         rules::goods_received::MonthFinder(1, jul4),
         {"2000001", "1000002", "1000001", "2000002"},
         {"1000001", "1000002", "2000001", "2000002"}},
        {"book 512",
         rules::goods_received::BookFinder(1, " 512 "),
         {"1000001", "2000002", "2000003"},
         {"1000001", "2000002", "2000003"}},
        {"book 512 typed with a tail",
         rules::goods_received::BookFinder(1, "512abc"),
         {"1000001", "2000002", "2000003"},
         {"1000001", "2000002", "2000003"}},
        {"empty book", rules::goods_received::BookFinder(1, ""), {}, {}},
        {"unfiled",
         rules::goods_received::UnfiledFinder(1, jul4),
         {"2000001", "1000001", "2000002"},
         {"1000001", "2000001", "2000002"}},
        {"day",
         rules::goods_received::DayFinder(1, jul4),
         {"2000001", "1000002", "1000001"},
         {"1000001", "1000002", "2000001"}},
        {"opening stock of the month",
         rules::goods_received::MonthFinder(4, jul4),
         {"1000001", "3000001"},
         {"1000001", "3000001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        V list = Firsts(c.q.list), picker = Column(c.q.picker, "GrnNo");
        // Only a query containing "Order by" has a fixed order, so an unordered one is sorted
        // before comparison. The test matches "Order by" with that exact case.
        if (c.q.list.find("Order by") == std::string::npos) std::sort(list.begin(), list.end());
        // Sorting is skipped only for an ordered day picker, so that is the one picker order the
        // test checks.
        if (c.q.picker.find("Order by") == std::string::npos)
            std::sort(picker.begin(), picker.end());
        else if (std::string(c.what) != "day")
            std::sort(picker.begin(), picker.end());
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(picker, c.picker);
    }
    // The list's columns, the net total as a whole number.
    EXPECT_EQ(Rows(rules::goods_received::BookFinder(1, "300").list).front().substr(0, 8),
              "1000002|");
    // A net of 250.6 is listed as "250", not "251".
    EXPECT_EQ(Column(rules::goods_received::BookFinder(1, "300").list, "NetTotal"), V{"250"});
    // The day's suppliers: every supplier with a document of that day, any type.
    EXPECT_EQ(Column(rules::goods_received::DayFinder(1, jul4).suppliers, "SupplierName"),
              (V{"Acme", "Zenith"}));
}

TEST_F(Finders, AColumnPickSortsTheDay) {
    const QDate jul4(2011, 7, 4);
    struct Case {
        const char* column;
        V rows;
    };
    const Case cases[] = {
        {"NetTotal", {"1000002", "1000001", "2000001"}},
        {"SupplierName", {"2000001", "1000002", "1000001"}},
        {"Grn", {"2000001", "1000002", "1000001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Sorting by NetTotal runs 250.6, then 1000, then 4000, which gives 1000002, 1000001,
        // 2000001. Grn puts the higher note numbers first.
        auto q = rules::goods_received::DaySortQuery(1, jul4, c.column);
        ASSERT_TRUE(q);
        EXPECT_EQ(Firsts(*q), c.rows);
    }
    auto byUser = rules::goods_received::DaySortQuery(1, jul4, "UserName");
    ASSERT_TRUE(byUser);
    EXPECT_EQ(Column(*byUser, "UserName"), (V{"Asad", "Asad", "Bilal"}));
    // Unknown names, an empty name and "netTotal" give no query. The column name has to match in
    // its exact case.
    for (const char* other : {"GR", "PoDate", "netTotal", ""})
        EXPECT_FALSE(rules::goods_received::DaySortQuery(1, jul4, other)) << other;
}

TEST_F(Finders, TheLineSearchReadsTheValueAsItsColumnsKind) {
    // The "where 1=0" condition returns no rows, only PurchaseReport's column names and types. The
    // field types are turned into the kinds that LineSearchFilter takes.
    sql::Recordset shape =
        session.MainConnection->Execute("select * from PurchaseReport where 1=0");
    V columns;
    std::map<std::string, std::string> kinds;
    for (int i = 0; i < shape.FieldCount(); ++i) {
        columns.push_back(shape.FieldName(i));
        kinds[shape.FieldName(i)] = rules::goods_received::ColumnKind(shape.FieldType(i));
    }
    struct Case {
        const char* column;
        const char* value;
        V notes;
    };
    // " rice " matches "Rice" with spaces and case ignored, and it leaves out the deleted 1000003.
    // "12.0 pcs" is read as the number 12. A value with quotes matches only as text and finds
    // nothing.
    const Case cases[] = {
        {"Description", "O'Brien Tea", {"1000001"}},
        {"description", " rice ", {"1000002", "2000001", "2000002", "2000003"}},
        {"Qty", "12", {"1000001", "2000001"}},
        {"Qty", "12.0 pcs", {"1000001", "2000001"}},
        {"Expirey", "09/07/2011", {"2000002"}},
        {"BarCode", "101", {"1000001"}},
        {"GTotal", "20", {"1000001", "1000002", "2000001", "2000002", "2000003"}},
        {"NetCost", "x", {}},
        {"Description", "x') or ('1'='1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.value);
        std::string kind;
        // The kind is looked up without regard to case, so "description" gets the kind of
        // Description. The filter itself still gets the column exactly as typed.
        for (const auto& [name, k] : kinds)
            if (QString::fromStdString(name).compare(c.column, Qt::CaseInsensitive) == 0) kind = k;
        rules::goods_received::SearchFilter f =
            rules::goods_received::LineSearchFilter(1, c.column, c.value, columns, kind);
        ASSERT_TRUE(f.error.empty()) << f.error;
        rules::goods_received::FinderQueries q = rules::goods_received::SearchFinder(1, f.filter);
        V list = Firsts(q.list), picker = Column(q.picker, "GrnNo");
        // With two notes sharing a date and supplier, their relative order is not fixed, so both
        // lists are sorted.
        if (std::string(c.column) == "GTotal") {  // two notes share date and supplier
            std::sort(list.begin(), list.end());
            std::sort(picker.begin(), picker.end());
        }
        EXPECT_EQ(list, c.notes);
        EXPECT_EQ(picker, c.notes);
    }
    // What cannot be searched is said, and no text is made.
    struct Bad {
        const char* column;
        const char* value;
        const char* kind;
    };
    // An empty column, a column name with extra text, "many" as a number and "soon" as a date must
    // each give an error and no filter text.
    for (const Bad& b : {Bad{"", "x", "text"}, Bad{"Qty; drop table Purchase", "1", "number"},
                         Bad{"Qty", "many", "number"}, Bad{"Expirey", "soon", "date"}}) {
        rules::goods_received::SearchFilter f =
            rules::goods_received::LineSearchFilter(1, b.column, b.value, columns, b.kind);
        EXPECT_FALSE(f.error.empty()) << b.column;
        EXPECT_TRUE(f.filter.empty());
    }
}

TEST_F(Finders, TheCheckDatesListThePurchaseList) {
    // Any day of July 2011 gives the four July type-1 notes by book number. The range cases show
    // both end days are included: 5 July to 3 August keeps only 2000002 and 2000003.
    EXPECT_EQ(Column(rules::goods_received::CheckMonthQuery(1, QDate(2011, 7, 9)), "G"),
              (V{"77", "300", "512", "512"}));
    EXPECT_EQ(
        Column(rules::goods_received::CheckRangeQuery(1, QDate(2011, 7, 4), QDate(2011, 7, 9)),
               "G"),
        (V{"77", "300", "512", "512"}));
    EXPECT_EQ(
        Column(rules::goods_received::CheckRangeQuery(1, QDate(2011, 7, 5), QDate(2011, 8, 3)),
               "G"),
        (V{"512", "512"}));
    EXPECT_EQ(
        Column(rules::goods_received::CheckRangeQuery(4, QDate(2011, 7, 5), QDate(2011, 7, 5)),
               "G"),
        V{"512"});
}

// The finders as the window's controls start them: each list and the picker
// show the same notes.
TEST_F(Finders, TheWindowsControlsStartTheFinders) {
    // The mode is set before the window is built, and it is what gives the window's finders type
    // 1.
    session.PurchaseFormMode = 1;
    goods_received::frmPurchase w(session);
    w.Load();
    auto grid = [&w] { return reftest::Column(w.GrnGrid, "GrnNo"); };
    // The picker is read from adoGrn's recordset and sorted. The grid column, in contrast, is kept
    // in the list's own order.
    auto picker = [&w] {
        V out;
        sql::Recordset& rs = w.adoGrn.Recordset();
        for (const auto& row : rs.Rows()) out.push_back(row[rs.FieldIndex("GrnNo")].Text());
        std::sort(out.begin(), out.end());
        return out;
    };
    const QDate jul4(2011, 7, 4);

    // Choosing a date runs the day finder, and it also fills the supplier list with that day's
    // suppliers.
    w.GrnDate.ChooseDate(jul4);
    EXPECT_EQ(grid(), (V{"2000001", "1000002", "1000001"}));
    EXPECT_EQ(picker(), (V{"1000001", "1000002", "2000001"}));
    EXPECT_EQ(reftest::Column(w.SupplierLIst, "SupplierName"), (V{"Acme", "Zenith"}));
    // Picking the grid's NetTotal column gives the same order as DaySortQuery for NetTotal.
    w.GrnGrid.ColumnPicked(w.GrnGrid.ColumnAt("NetTotal"));
    EXPECT_EQ(grid(), (V{"1000002", "1000001", "2000001"}));

    w.G.SetText("512");
    int f4 = 115;
    // Key 115 is F4, and in G it runs the book finder on the typed "512".
    w.G.KeyStroke(f4, 0);
    EXPECT_EQ(grid(), (V{"1000001", "2000002", "2000003"}));
    EXPECT_EQ(picker(), (V{"1000001", "2000002", "2000003"}));
    EXPECT_TRUE(w.GrnNo.isEnabled());

    // A double-click on G lists the month and one on FileNo lists the unfiled notes, with the same
    // results as the month and unfiled cases above.
    w.G.DblClick();
    EXPECT_EQ(grid(), (V{"2000001", "1000002", "1000001", "2000002"}));
    w.FileNo.DblClick();
    EXPECT_EQ(grid(), (V{"2000001", "1000001", "2000002"}));

    // The line search, with the quote of a typed text doubled.
    ASSERT_TRUE(w.SearchH.ChooseRowWhere(w.SearchH.ColumnName(0), "Description"));
    // The quote must be doubled inside the query, or "O'Brien Tea" would not find 1000001.
    w.SearchV.SetText("O'Brien Tea");
    f4 = 115;
    w.SearchV.KeyStroke(f4, 0);
    EXPECT_EQ(grid(), V{"1000001"});
    EXPECT_EQ(picker(), V{"1000001"});
    w.SearchV.SetText("nothing like it");
    f4 = 115;
    w.SearchV.KeyStroke(f4, 0);
    EXPECT_TRUE(grid().empty());
    EXPECT_TRUE(picker().empty());

    // The check dates fill the purchase list; a double-click there lists its
    // book number and writes it into G.
    w.Finders.Check.lblCheck_DblClick();
    EXPECT_FALSE(w.Finders.Check.CheckFrame.isHidden());
    w.Finders.Check.FChkGrn.ChooseDate(QDate(2011, 7, 9));
    EXPECT_EQ(reftest::Column(w.PurchaseList, "G"), (V{"77", "300", "512", "512"}));
    w.PurchaseList.SetCurrentCell(1, 0);
    // Row 1 holds book 300. Double-clicking it writes "300" into G and lists only that book's
    // note, 1000002.
    w.PurchaseList.DblClick();
    EXPECT_EQ(w.G.Text(), "300");
    EXPECT_EQ(grid(), V{"1000002"});

    // A listed note goes to the picker.
    w.GrnGrid.SetCurrentCell(0, 0);
    // A double-clicked row of the list puts its note number into the GrnNo picker.
    w.GrnGrid.DblClick();
    EXPECT_EQ(w.GrnNo.Text(), "1000002");
}

}  // namespace
