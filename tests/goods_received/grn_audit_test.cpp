// The audit lists of the stock documents on a small shop, and the printed
// note.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <memory>
#include <string>

#include "core/Session.h"
#include "core/report/Render.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "fixtures/PdfText.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/Shop.h"
#include "fixtures/ShownReport.h"
#include "fixtures/Waits.h"
#include "goods_received/GrnPrint.h"
#include "goods_received/GrnShop.h"
#include "rules/GrnAudit.h"

namespace {

using grntest::GrnShopTest;
using rules::goods_received::GridRows;

// Takes the rows by value, sorts the copy by plain string order and returns it, so lists whose row
// order the query does not fix can be compared as sets with repeats kept.
std::vector<std::string> Sorted(GridRows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The first cells (barcode and description) of each row, in order.
std::vector<std::string> Items(const GridRows& rows) {
    std::vector<std::string> out;
    for (const std::string& r : rows) {
        // The first and second tab positions bound the second cell. For "400\tDates\t2…", a is 3
        // and b is 9, so substr(4, 5) gives "Dates" and the item reads "400 Dates". A row with
        // only one tab makes b npos, and the substring then runs to the end of the row.
        const size_t a = r.find('\t');
        const size_t b = r.find('\t', a + 1);
        out.push_back(r.substr(0, a) + " " + r.substr(a + 1, b - a - 1));
    }
    return out;
}

// Builds on the shop fixture by adding a "test" item and two type 1 notes. 4000001 (March, book
// 57) has repeated and below-cost lines. 4000002 (April, book 58) has one line below cost.
class GrnAuditTest : public GrnShopTest {
  protected:
    void SetUp() override {
        GrnShopTest::SetUp();
        // Item 600 costs 10 but sells at 5, so it is below cost. The note check still leaves it
        // out, which shows the "test" description decides that and not the prices.
        fixtures::ItemRow test = fixtures::BareItem(600, "test");
        test.itemCode = "--";
        test.cost = 10;
        test.price = 5;
        test.packing = "1";
        fixtures::Shop(*db).AddItem(test);
        // Note 4000001 of March: 100 twice (above cost), 200 at cost, 400 below
        // cost, the bakery's 300 twice, the test item 600 twice below cost.
        struct L {
            int r;
            long long barcode;
            double cost, price;
        };
        // Rows R 1 to 8 are all distinct, but barcodes 100, 300 and 600 each appear twice. Every
        // line gets the default quantity of 2, so the lines' net total is 80+60+10+20+20+20+20+80
        // = 310.
        for (const L& l :
             {L{1, 100, 40, 60}, L{2, 200, 30, 30}, L{3, 400, 5, 4}, L{4, 300, 10, 12},
              L{5, 300, 10, 12}, L{6, 600, 10, 5}, L{7, 600, 10, 5}, L{8, 100, 40, 60}})
            AddLine(4000001, 1, l.r, l.barcode, l.cost, l.price);
        // The date literal is month first, so this is the 5th of March. Later tests read it back
        // as March and compare header totals against it.
        AddHeader(4000001, 1, "03/05/2026", 57, 0);
        // A note of April with an item below cost.
        AddLine(4000002, 1, 1, 100, 40, 30);
        AddHeader(4000002, 1, "04/02/2026", 58, 0);
    }

    // Every header gets supplier 4, discount 0, PoNO 4000001, bill "B", Fileno '0' and Total equal
    // to NetTotal. Fileno '0' is what the unfiled lists treat as not yet filed.
    void AddHeader(long long grn, int type, const char* date, int book, double netTotal) {
        db->Execute(
            "insert into Purchase (GrnNo, Types, GrnDate, G, SupplierId, NetTotal, Total, "
            "Discount, Fileno, PoNO, BillNo) values (?, ?, ?, ?, 4, ?, ?, 0, '0', 4000001, 'B')",
            {sql::Value(static_cast<std::int64_t>(grn)), type, date, book, netTotal, netTotal});
    }
    // Qty and AcceptQty are equal and FreeQty is 0. Total and DNetTotal are both cost × qty, for
    // example 40 × 2 = 80. Each line's own date is fixed at 5 March whatever its header says, and
    // its expiry is '01/01/1900'.
    void AddLine(long long grn, int type, int r, long long barcode, double cost, double price,
                 double qty = 2) {
        db->Execute(
            "insert into PurchaseDetail (GrnNo, types, R, BarCode, Qty, FreeQty, AcceptQty, "
            "Cost, Price, Total, Discount, DNetTotal, GrnDate, Expirey) values (?, ?, ?, ?, ?, "
            "0, ?, ?, ?, ?, 0, ?, '03/05/2026', '01/01/1900')",
            {sql::Value(static_cast<std::int64_t>(grn)), type, r,
             sql::Value(static_cast<std::int64_t>(barcode)), qty, qty, cost, price, cost * qty,
             cost * qty});
    }
};

TEST_F(GrnAuditTest, TheNoteCheckListsBelowCostAndTwiceEnteredItems) {
    const auto check = rules::goods_received::CheckNote(*db, 1, 4000001);
    // 600 is below cost but described "test": it causes no listing.
    EXPECT_EQ(Items(check.price), (std::vector<std::string>{"200 Brown Rice", "400 Dates"}));
    // The full grid row: barcode, description, quantities 2, 0, 2, row 3, cost 5, price 4, total
    // 10 (5 × 2), discount 0 and net 10, then the trailing cells.
    EXPECT_EQ(check.price[1], "400\tDates\t2\t0\t2\t3\t5\t4\t10\t0\t10\t\t\t4\tGrocery");
    // Only the two repeated barcodes 100 and 300 are listed, each line once. The repeated test
    // item 600 is missing here too.
    EXPECT_EQ(Sorted(Items(check.duplicate)),
              (std::vector<std::string>{"100 Basmati Rice", "100 Basmati Rice", "300 Cream Cake",
                                        "300 Cream Cake"}));
    // The scratch table stays private to the check.
    EXPECT_TRUE(Rows("select * from sqlite_master where name like 'PoTesting'").empty());
    // A note that is not there lists nothing.
    const auto none = rules::goods_received::CheckNote(*db, 1, 0);
    EXPECT_TRUE(none.price.empty());
    EXPECT_TRUE(none.duplicate.empty());
}

// The check's scratch table is private to the connection it runs on: a
// worker connection, which may write nothing but its own temporary tables,
// lists the same lines and keeps no PoTesting afterwards.
TEST_F(GrnAuditTest, TheNoteCheckRunsAlikeOnAWorkerConnection) {
    std::unique_ptr<sql::Connection> worker = db->NewWorker();
    ASSERT_NE(worker, nullptr);
    // The same note is checked on both connections so the results can be compared cell by cell.
    const auto here = rules::goods_received::CheckNote(*db, 1, 4000001);
    const auto there = rules::goods_received::CheckNote(*worker, 1, 4000001);
    EXPECT_EQ(Items(there.price), (std::vector<std::string>{"200 Brown Rice", "400 Dates"}));
    EXPECT_EQ(there.price, here.price);
    EXPECT_EQ(Sorted(there.duplicate), Sorted(here.duplicate));
    EXPECT_EQ(there.duplicate.size(), 4u);
    // The worker's temporary schema holds no PoTesting after the check, so the scratch table is
    // dropped before CheckNote returns.
    EXPECT_EQ(
        grntest::RowsOf(*worker, "select name from sqlite_temp_master where name like 'PoTesting'"),
        std::vector<std::string>{});
    EXPECT_TRUE(Rows("select * from sqlite_master where name like 'PoTesting'").empty());
}

TEST_F(GrnAuditTest, TheRepeatedLinesListLeavesOutDotDepartments) {
    // Unlike CheckNote, this list keeps the test item 600 and leaves out the bakery's 300.
    const auto rows = rules::goods_received::DuplicateNoteLines(*db, 1, 4000001);
    EXPECT_EQ(Sorted(Items(rows)), (std::vector<std::string>{"100 Basmati Rice", "100 Basmati Rice",
                                                             "600 test", "600 test"}));
    // The view-based list shows the item mark and the expiry.
    EXPECT_NE(rows[0].find("\t01/01/1900\t"), std::string::npos);
    // Note 4000001 has no lines of type 4, so that type gives an empty grid.
    EXPECT_EQ(rules::goods_received::DuplicateNoteLines(*db, 4, 4000001), GridRows{});
}

TEST_F(GrnAuditTest, TheMonthListTakesBelowOrAtCostLinesOfTheMonth) {
    // The last argument picks at-cost (true) or below-cost (false) lines of the given month and
    // year. Unlike the note check, it keeps the "test" item.
    const auto below = rules::goods_received::MonthPriceLines(*db, 1, 3, 2026, false);
    EXPECT_EQ(Items(below), (std::vector<std::string>{"400 Dates", "600 test", "600 test"}));
    // After the description come the note number, 4000001 again and book 57 from the header, then
    // the line cells with expiry 01/01/1900 before the department.
    EXPECT_EQ(below[0],
              "400\tDates\t4000001\t4000001\t57\t0\t2\t3\t5\t4\t10\t0\t10\t\t01/01/1900\t4\t"
              "Grocery");
    EXPECT_EQ(Items(rules::goods_received::MonthPriceLines(*db, 1, 3, 2026, true)),
              std::vector<std::string>{"200 Brown Rice"});
    EXPECT_EQ(Items(rules::goods_received::MonthPriceLines(*db, 1, 4, 2026, false)),
              std::vector<std::string>{"100 Basmati Rice"});
    // Neither month note is of type 4, so nothing is listed.
    EXPECT_TRUE(rules::goods_received::MonthPriceLines(*db, 4, 3, 2026, false).empty());
}

TEST_F(GrnAuditTest, DoubleRowsAndTheErrorsListsFindTheirNotes) {
    // Note 4000003 repeats line 1; an opening document does too.
    AddLine(4000003, 1, 1, 100, 40, 60);
    // Note 4000003 has two lines both at R 1, a repeated row number. Note 4000001 repeats barcodes
    // but not row numbers, so it stays out of the list.
    AddLine(4000003, 1, 1, 200, 30, 45);
    AddHeader(4000003, 1, "03/09/2026", 59, 140);
    // Note 4000004 repeats its R too, but as type 4 it falls outside DoubleRowsQuery(1).
    AddLine(4000004, 4, 1, 100, 40, 60);
    AddLine(4000004, 4, 1, 100, 40, 60);
    AddHeader(4000004, 4, "03/09/2026", 60, 160);
    // The month-first literal "03/09/2026" reads back as 2026-03-09. 59 is the book number, B the
    // bill and 140 the header's net.
    EXPECT_EQ(Rows(rules::goods_received::DoubleRowsQuery(1)),
              std::vector<std::string>{"NULL|2026-03-09|59|B|140"});

    // The header against its lines' net total: 200 more, 500 less, equal.
    Exec("update Purchase set NetTotal = 310 + 200 where GrnNo=4000001");
    Exec("update Purchase set NetTotal = 80 - 500 where GrnNo=4000002");
    Exec("update Purchase set NetTotal = 140 where GrnNo=4000003");
    struct Case {
        int which;
        std::vector<std::string> notes;
    };
    for (const Case& c :
         {Case{1, {"4000001"}}, Case{2, {"4000002"}}, Case{3, {"4000001", "4000002", "4000003"}}}) {
        SCOPED_TRACE(c.which);
        std::vector<std::string> notes;
        for (const std::string& row : Rows(rules::goods_received::ErrorsQuery(1, c.which)))
            notes.push_back(row.substr(0, row.find('|')));
        EXPECT_EQ(notes, c.notes);
    }
    // Only choices 1 to 3 build a query; 4 throws before any SQL exists.
    EXPECT_THROW(rules::goods_received::ErrorsQuery(1, 4), std::invalid_argument);
}

TEST_F(GrnAuditTest, TheListsAfterASaveShowTheMonthOrTheBookNumber) {
    // 4000001 is of March and unfiled; a third note shares its book number.
    AddLine(4000005, 1, 1, 100, 40, 60);
    // The month-first "04/09/2026" is 9 April, so 4000005 shares book 57 but belongs to April.
    AddHeader(4000005, 1, "04/09/2026", 57, 80);
    // Note 4000006 is type 4 with no lines, so book 57 still counts two notes of type 1.
    AddHeader(4000006, 4, "03/09/2026", 57, 80);  // another type
    EXPECT_EQ(rules::goods_received::BookCount(*db, 1, 57), 2);
    EXPECT_EQ(rules::goods_received::BookCount(*db, 1, 99), 0);
    // Keeps each result row's first cell, the text before the first '|'.
    auto first = [&](const std::string& q) {
        std::vector<std::string> out;
        for (const std::string& row : Rows(q)) out.push_back(row.substr(0, row.find('|')));
        return out;
    };
    EXPECT_EQ(first(rules::goods_received::BookListQuery(1, 57)),
              (std::vector<std::string>{"4000001", "4000005"}));
    EXPECT_EQ(first(rules::goods_received::BookPickerQuery(1, 57)),
              (std::vector<std::string>{"4000001", "4000005"}));
    EXPECT_EQ(first(rules::goods_received::UnfiledListQuery(1, 3, 2026)),
              std::vector<std::string>{"4000001"});
    // Both April notes are unfiled, since every AddHeader writes Fileno '0'.
    EXPECT_EQ(first(rules::goods_received::UnfiledPickerQuery(1, 4, 2026)),
              (std::vector<std::string>{"4000002", "4000005"}));
    // Once 4000001 has a file number, March has no unfiled note of type 1.
    Exec("update Purchase set Fileno='F-1' where GrnNo=4000001");
    EXPECT_TRUE(first(rules::goods_received::UnfiledListQuery(1, 3, 2026)).empty());
}

TEST(GrnPrintNumbers, TheSerialFollowsTheSupplierId) {
    // The supplier id's digits lead the number and the rest, with leading zeros dropped, is the
    // serial. 4001012 loses its leading 4 to give "001012", printed as "1012". A number not led by
    // the id, or an id of 0, comes back whole.
    EXPECT_EQ(goods_received::SerialOf(4000012, 4), "12");
    EXPECT_EQ(goods_received::SerialOf(4001012, 4), "1012");
    EXPECT_EQ(goods_received::SerialOf(1234000017, 1234), "17");
    EXPECT_EQ(goods_received::SerialOf(7000009, 12), "7000009");  // not this supplier's
    EXPECT_EQ(goods_received::SerialOf(4000012, 0), "4000012");
}

class GrnPrintTest : public GrnShopTest {
  protected:
    void SetUp() override {
        GrnShopTest::SetUp();
        // The session takes over the fixture's connection, so the tests below reach the database
        // only through session.MainConnection.
        session.MainConnection = std::move(db);
        db.reset();
        session.prompt = &prompt;
        session.ShopName = "Brivalto Test";
        session.ShopAddress = "12 Mall Road";
        session.ShopPhone = "042-555";
        // The report registry has to exist before the goods-received designs can be declared into
        // it, and PrintNote then looks them up there.
        session.reports = std::make_unique<report::Reports>();
        goods_received::DeclareGoodsReceivedDesigns(*session.reports);
        rules::goods_received::GrnDocument d = grntest::SampleNote();
        // Lowering the third line's sale below its cost gives the below-cost selection a line to
        // print.
        d.lines[2].sale = "29";  // 200 now sells below its cost of 30
        rules::goods_received::Save(*session.MainConnection, d, QDate(2026, 3, 9));
    }
    std::vector<std::string> Shown() {
        // When no viewer is open, the result is an empty list instead of a dereferenced null.
        auto* v = session.reports->OpenViewer();
        return v ? fixtures::ShownLinesOf(*v->CRV) : std::vector<std::string>{};
    }
    // Why nothing of the note was printed: returned when its rows were in
    // before PrintNote returned, else told once they are (as the window's
    // print button has it said).
    std::string WhyNothingPrinted(const goods_received::PrintRequest& r) {
        // The text lives in shared storage held by the callback, so it stays valid however long
        // after this call the callback runs.
        auto later = std::make_shared<std::string>();
        const std::string why =
            goods_received::PrintNote(session, r, [later](const std::string& t) { *later = t; });
        if (!why.empty()) return why;
        // WaitUntil polls until the callback has written something; the empty-string check doubles
        // as the "not yet" signal.
        EXPECT_TRUE(fixtures::WaitUntil([&] { return !later->empty(); })) << "nothing was said";
        return *later;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    core::Session session;
    fixtures::ScriptedPrompt prompt;
};

TEST_F(GrnPrintTest, TheNotePrintsWithItsSevenTexts) {
    // The request gives type 1, note 4000001, description order, all lines, file number F-9 and
    // bill number B-1.
    goods_received::PrintRequest r{1, 4000001, false, false, "F-9", "B-1"};
    ASSERT_EQ(goods_received::PrintNote(session, r), "");
    const auto lines = Shown();
    // "GRN No: 1" shows the number printed as its serial, not the whole 4000001.
    for (const char* part :
         {"Brivalto Test", "12 Mall Road", "042-555", "GRN No: 1", "PO No: 1", "File No-> F-9",
          "Bill No-> B-1", "Supplier: Acme", "Basmati Rice", "Cream Cake"})
        EXPECT_TRUE(Has(lines, part)) << part;
    EXPECT_EQ(session.reports->OpenViewer()->CRV->Zoom(), 95);

    // Exported to PDF, the same texts come out.
    const QString path = QString::fromStdString(fixtures::Folder() + "/grn_print.pdf");
    ASSERT_TRUE(session.reports->OpenViewer()->CRV->ExportPdf(path));
    QProcess p;
    // With "-" as its output, pdftotext writes the page text, laid out, to standard output. The
    // wait allows up to 30 seconds.
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* part : {"Brivalto Test", "Goods Received Note", "GRN No: 1", "PO No: 1",
                             "File No-> F-9", "Bill No-> B-1", "Brown Rice", "790.00"})
        EXPECT_TRUE(text.contains(part)) << part << "\n" << text.toStdString();
}

// A discounted note on paper: its date, and under its lines its total, the
// note's discount and its net as saved (34,200 less 5 %: 1,710, net 32,490),
// read back from the PDF; the 13-digit barcode and the Arabic-script
// description whole.
TEST_F(GrnPrintTest, TheNotePrintsItsSavedDiscountNetAndDate) {
    fixtures::ItemRow oil;
    oil.barcode = 8964000123456;
    oil.description = "زيت زيتون بكر ممتاز عبوة خمسة لتر من الشركة المتحدة";
    oil.cost = 342;
    oil.price = 400;
    oil.less = 0;
    oil.netCost = 1;
    fixtures::Shop(*session.MainConnection).AddItem(oil);
    rules::goods_received::GrnDocument d = grntest::SampleNote();
    d.header.grnNo = "4000002";
    d.header.grnDate = QDate(2026, 3, 9);
    d.header.discount = "1710";
    d.header.poNo = "0";  // received without an order
    d.lines = {grntest::Line(0, "8964000123456", "100", "0", "100", "0", "342", "400", "34200")};
    const rules::goods_received::GrnSaveResult saved =
        rules::goods_received::Save(*session.MainConnection, d, QDate(2026, 3, 9));
    // An empty receivedOn is the sign of a successful save; anything else is streamed as the
    // failure message.
    ASSERT_TRUE(saved.receivedOn.empty()) << saved.receivedOn;
    ASSERT_EQ(saved.number, "4000002");
    // 34,200 less the 1,710 discount leaves 32,490. 1,710 ÷ 34,200 is the 5 % printed on the
    // "Less" line.
    ASSERT_EQ(grntest::RowsOf(*session.MainConnection,
                              "select Total, Discount, NetTotal from Purchase where GrnNo=4000002 "
                              "and Types=1"),
              std::vector<std::string>{"34200|1710|32490"});

    // Both orders of lines have to print the same saved total, discount, net and date.
    for (const bool byBarcode : {false, true}) {
        goods_received::PrintRequest r{1, 4000002, byBarcode, false, "", ""};
        ASSERT_EQ(goods_received::PrintNote(session, r), "");
        const QString path = QString::fromStdString(fixtures::Folder() + "/grn_discount.pdf");
        ASSERT_TRUE(session.reports->OpenViewer()->CRV->ExportPdf(path));
        fixtures::KeepForLooking(path, "grn_note_discounted.pdf");
        const QString text = fixtures::PdfLayoutText(path);
        for (const char* part : {"Date: 09/03/2026", "Total: 34,200.00", "Less 5 %: 1,710.00",
                                 "Net: 32,490.00", "8964000123456"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n"
                                                                << text.toStdString();
        // A net equal to the total would mean the discount was left out of the printed net.
        EXPECT_FALSE(text.contains("Net: 34,200.00")) << text.toStdString();
    }
}

// A note whose items have descriptions as long as the column holds (250
// letters, in two scripts) and the widest packs: the descriptions wrap,
// every pack prints whole beside them, read back from the PDF.
TEST_F(GrnPrintTest, APackPrintsWholeBesideADescriptionThatWraps) {
    const std::vector<std::string> latin = {"Chicken", "Tikka", "Masala", "Spice",
                                            "Mix",     "Hot",   "Family", "Pack"};
    const std::vector<std::string> mixed = {
        "Dates", "\u062a\u0645\u0631", "Ajwa", "Premium", "\u0645\u062f\u064a\u0646\u0629", "Box"};
    const std::string descriptions[] = {fixtures::LongDescription(250, latin),
                                        fixtures::LongDescription(250, mixed),
                                        fixtures::LongDescription(200, latin)};
    const std::vector<std::string>& packs = fixtures::WidestPacks();
    rules::goods_received::GrnDocument d = grntest::SampleNote();
    d.header.grnNo = "4000003";
    d.header.grnDate = QDate(2026, 3, 9);
    d.header.poNo = "0";
    d.lines.clear();
    for (int r = 0; r < 3; ++r) {
        fixtures::ItemRow item;
        item.barcode = 8964000123460 + r;
        item.description = descriptions[r];
        item.cost = 9999999.99;
        item.price = 9999999.99;
        // For r = 0, 1, 2 this picks packs[1], packs[0], packs[1]. That is why packs[1] must
        // appear twice in the text and packs[0] once.
        item.packing = packs[(r + 1) % 2];
        fixtures::Shop(*session.MainConnection).AddItem(item);
        d.lines.push_back(grntest::Line(r, std::to_string(item.barcode), "999999", "0", "999999",
                                        "0", "9999999.99", "9999999.99", "9999989990.00"));
    }
    const rules::goods_received::GrnSaveResult saved =
        rules::goods_received::Save(*session.MainConnection, d, QDate(2026, 3, 9));
    ASSERT_EQ(saved.number, "4000003");
    goods_received::PrintRequest r{1, 4000003, false, false, "", ""};
    ASSERT_EQ(goods_received::PrintNote(session, r), "");
    const QString path = QString::fromStdString(fixtures::Folder() + "/grn_long.pdf");
    ASSERT_TRUE(session.reports->OpenViewer()->CRV->ExportPdf(path));
    fixtures::KeepForLooking(path, "grn_long_description.pdf");
    const QString text = fixtures::PdfLayoutText(path);
    EXPECT_EQ(text.count(QString::fromStdString(packs[1])), 2) << text.toStdString();
    EXPECT_EQ(text.count(QString::fromStdString(packs[0])), 1) << text.toStdString();
    // No ellipsis character (U+2026) may appear, so no description is cut short.
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
    // The last word of the first 250-letter description has to reach the page, which shows the
    // wrap kept its end.
    const QString last = QString::fromStdString(descriptions[0]).section(' ', -1);
    EXPECT_TRUE(text.contains(last)) << last.toStdString() << "\n" << text.toStdString();
}

// A note whose net is made of more than its total and its discount (a sales
// tax and a deduction saved with it by another station): every amount the
// net is made of prints between the total and the net, so that the print
// adds up, read back from the PDF in the order printed.
TEST_F(GrnPrintTest, EveryAmountTheNetIsMadeOfIsPrinted) {
    rules::goods_received::GrnDocument d = grntest::SampleNote();
    d.header.grnNo = "4000002";
    d.header.grnDate = QDate(2026, 3, 9);
    d.header.discount = "10";
    d.header.poNo = "0";
    // Seven at 361.518 comes to 2,530.626, saved as 2,530.63. The discount of 10 is about 0.395 %
    // of it, printed as 0.4 %.
    d.lines = {grntest::Line(0, "100", "7", "0", "7", "0", "361.518", "400", "2530.63")};
    ASSERT_TRUE(rules::goods_received::Save(*session.MainConnection, d, QDate(2026, 3, 9))
                    .receivedOn.empty());
    struct Saved {
        const char* what;
        const char* gst;
        const char* less;
        const char* net;
        std::vector<const char*> printed;  // in this order
    };
    // The sales tax applies after the discount: 5 % of 2,520.63 is 126.03. So 2,520.63 + 126.03 −
    // 2.50 = 2,644.16, and without tax 2,520.63 − 2.50 = 2,518.13.
    for (const Saved& n :
         {Saved{"a deduction",
                "0",
                "2.5",
                "2518.13",
                {"Total: 2,530.63", "Less 0.4 %: 10.00", "Deduction: 2.50", "Net: 2,518.13"}},
          Saved{"a sales tax and a deduction",
                "5",
                "2.5",
                "2644.16",
                {"Total: 2,530.63", "Less 0.4 %: 10.00", "Sales Tax 5 %: 126.03", "Deduction: 2.50",
                 "Net: 2,644.16"}},
          Saved{"neither",
                "0",
                "0",
                "2520.63",
                {"Total: 2,530.63", "Less 0.4 %: 10.00", "Net: 2,520.63"}}}) {
        SCOPED_TRACE(n.what);
        // Gst, Less and NetTotal are written straight into the saved header, bypassing Save, as
        // another station's save would leave them.
        session.MainConnection->Execute("update Purchase set Gst=" + std::string(n.gst) +
                                        ", Less=" + n.less + ", NetTotal=" + n.net +
                                        " where GrnNo=4000002 and Types=1");
        goods_received::PrintRequest r{1, 4000002, false, false, "", ""};
        ASSERT_EQ(goods_received::PrintNote(session, r), "");
        const QString path = QString::fromStdString(fixtures::Folder() + "/grn_deduction.pdf");
        ASSERT_TRUE(session.reports->OpenViewer()->CRV->ExportPdf(path));
        const QString text = fixtures::PdfLayoutText(path);
        qsizetype at = 0;
        for (const char* part : n.printed) {
            // Each part is searched for from the previous match onward, so a part printed out of
            // order fails. A missing part gives -1, which also fails the check and leaves the
            // position unchanged.
            const qsizetype found = text.indexOf(QString::fromUtf8(part), at);
            EXPECT_GE(found, at) << part << "\n" << text.toStdString();
            if (found >= 0) at = found;
        }
        // A zero amount must leave its label off the print altogether, not print it as 0.00.
        if (std::string(n.less) == "0") {
            EXPECT_FALSE(text.contains("Deduction")) << text.toStdString();
        }
        if (std::string(n.gst) == "0") {
            EXPECT_FALSE(text.contains("Sales Tax")) << text.toStdString();
        }
    }
}

TEST_F(GrnPrintTest, TheSelectionsAndWhatCannotBePrinted) {
    // The cake's line becomes Zest Oil's, below its cost: its number sorts
    // before Brown Rice's, its name and its row after.
    fixtures::ItemRow oil;
    oil.barcode = 150;
    oil.description = "Zest Oil";
    oil.cost = 10;
    oil.price = 5;
    oil.less = 0;
    oil.netCost = 1;
    fixtures::Shop(*session.MainConnection).AddItem(oil);
    // Both type 1 lines of 300 in 4000001 now carry item 150, at cost 10 and sale 5.
    session.MainConnection->Execute(
        "update PurchaseDetail set BarCode=150, Cost=10, Price=5 where GrnNo=4000001 and "
        "BarCode=300");
    // Returns the index of the first shown line containing the part, or -1 if none does.
    const auto lineOf = [](const std::vector<std::string>& shown, const std::string& part) {
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    // Fourth field true: only below-cost lines, in description order. Basmati Rice is above cost
    // and drops out, and an empty file number prints no "File No->" label.
    goods_received::PrintRequest r{1, 4000001, false, true, "", ""};
    ASSERT_EQ(goods_received::PrintNote(session, r), "");
    auto lines = Shown();
    EXPECT_TRUE(Has(lines, "Brown Rice"));
    EXPECT_FALSE(Has(lines, "Basmati Rice"));
    EXPECT_FALSE(Has(lines, "File No->"));
    // the lines below cost by description
    ASSERT_GE(lineOf(lines, "Brown Rice"), 0);
    EXPECT_LT(lineOf(lines, "Brown Rice"), lineOf(lines, "Zest Oil"));

    // Every line in barcode order: 100, then 150, then 200.
    r.belowCost = false;
    r.byBarcode = true;
    ASSERT_EQ(goods_received::PrintNote(session, r), "");
    // every line, by item number
    lines = Shown();
    ASSERT_GE(lineOf(lines, "Basmati Rice"), 0);
    EXPECT_LT(lineOf(lines, "Basmati Rice"), lineOf(lines, "Zest Oil"));
    EXPECT_LT(lineOf(lines, "Zest Oil"), lineOf(lines, "Brown Rice"));

    // Items on several lines: only 100 is entered twice.
    r.duplicates = true;
    ASSERT_EQ(goods_received::PrintNote(session, r), "");
    lines = Shown();
    EXPECT_TRUE(Has(lines, "Basmati Rice"));
    EXPECT_FALSE(Has(lines, "Brown Rice"));
    r.duplicates = false;

    // The fixture saved only 4000001, so asking for 4000002 is refused by name.
    r.number = 4000002;
    EXPECT_NE(WhyNothingPrinted(r).find("no saved note 4000002"), std::string::npos);
    r.number = 4000001;
    // Note 4000001 exists only as type 1, so under type 4 nothing is found to print.
    r.type = 4;
    EXPECT_NE(WhyNothingPrinted(r).find("nothing was printed"), std::string::npos);
}

}  // namespace
