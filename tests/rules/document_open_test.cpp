// Opening a saved order or floor document and copying an order's lines into
// a floor document, called directly on a small shop; and the arithmetic of
// an entry line after an edit.
#include <gtest/gtest.h>

#include <QDate>
#include <memory>

#include "core/sql/Connection.h"
#include "fixtures/RulesShop.h"
#include "rules/DocumentLines.h"
#include "rules/DocumentOpen.h"
#include "rules/DocumentTypes.h"

namespace {

using rulestest::RulesShop;

// Four items back every test: AddItem takes barcode, description, cost and price. Item 7 has cost
// 0, which exercises the no-percent margin. Item 55 is deleted in some tests to leave lines whose
// item is gone.
class DocumentOpenTest : public RulesShop {
  protected:
    void SetUp() override {
        RulesShop::SetUp();
        AddItem(101, "Tea", 20, 25);
        AddItem(124, "\xD8\xB4\xD8\xA7\xDB\x8C", 10, 12.5);  // a name in Arabic script
        AddItem(7, "Salt", 0, 8);
        AddItem(55, "Gone soon", 3, 4);
    }
    // Fills the header's other columns with fixed values (Net, Cash, 30, Open, Main). The date
    // text is read as month/day/year, so "03/11/2026" opens as March 11.
    void AddHeader(long long number, int type, long long supplier, const char* date,
                   const char* remarks, double discount, long long grnNo) {
        Exec(
            "insert into PoMaster (PoNo, Types, PoDate, SupplierID, Remarks, TermName, Discount, "
            "PayMode, PayDays, Status, BranchName, GrnNo) values (" +
            std::to_string(number) + ", " + std::to_string(type) + ", '" + date + "', " +
            std::to_string(supplier) + ", '" + remarks + "', 'Net', " +
            sql::FormatNumber(discount) + ", 'Cash', 30, 'Open', 'Main', " + std::to_string(grnNo) +
            ")");
    }
    // Qty, cost and price are spliced as SQL text, so "NULL" stores a null. Every line gets
    // FreeQty 1, Discount 10, OldCost 9, Ctn 1, Unit 3 and wQty 2. The expiry is null unless one
    // is given.
    void AddLine(long long number, int type, int r, long long barcode, const std::string& qty,
                 const std::string& cost, const std::string& price, const char* expiry = nullptr,
                 const char* p = "(12x1+3)+0") {
        Exec(
            "insert into PODetail (PoNo, Types, R, BarCode, Qty, FreeQty, Cost, Discount, Price, "
            "OldCost, ItemCode, P, Ctn, Unit, Bar, Expirey, wQty) values (" +
            std::to_string(number) + ", " + std::to_string(type) + ", " + std::to_string(r) + ", " +
            std::to_string(barcode) + ", " + qty + ", 1, " + cost + ", 10, " + price +
            ", 9, '--', '" + p + "', 1, 3, 0, " +
            (expiry ? "'" + std::string(expiry) + "'" : std::string("NULL")) + ", 2)");
    }
};

// A line whose total ends on half a cent (1 x 0.25 less 10 % = 0.225) reads
// back, is copied and prints with the total the entry grid gave it while
// typed: one rounding, halves to the even cent, not the view's ROUND.
TEST_F(DocumentOpenTest, AHalfCentLineTotalReadsBackAsTyped) {
    // Here 1 x 0.25 = 0.25 less 10% is 0.225, which is half a cent and goes to the even 0.22.
    const double typed = rules::documents::LineTotal(1, 0.25, 10);
    ASSERT_DOUBLE_EQ(typed, 0.22);
    AddHeader(40003, rules::documents::order::kPurchaseOrder, 4, "03/11/2026", "", 0, 0);
    AddLine(40003, rules::documents::order::kPurchaseOrder, 1, 101, "1", "0.25", "1");
    AddLine(40003, rules::documents::order::kPurchaseOrder, 2, 124, "3", "0.75", "1");  // 2.025

    // The opened totals equal what LineTotal gives. The second line is 3 x 0.75 = 2.25 less 10% =
    // 2.025, which becomes 2.02.
    const rules::documents::OpenedDocument d =
        rules::documents::OpenDocument(*db, rules::documents::order::kPurchaseOrder, 40003);
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0].total, typed);
    EXPECT_EQ(d.lines[1].total, rules::documents::LineTotal(3, 0.75, 10));
    EXPECT_EQ(d.lines[1].total, 2.02);

    const rules::documents::CopiedOrder c = rules::documents::CopyOrderLines(*db, 40003);
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(c.lines[0].total, typed);

    // WithLineTotals sets the Total field of the PoReport rows with the same rounding, so the
    // printed totals match the opened ones.
    const sql::Recordset printed = rules::documents::WithLineTotals(
        db->Execute("select * from PoReport where Types=1 and PoNo=40003 order by R"));
    ASSERT_EQ(printed.Rows().size(), 2u);
    EXPECT_DOUBLE_EQ(printed.Rows()[0][printed.FieldIndex("Total")].Number(), 0.22);
    EXPECT_DOUBLE_EQ(printed.Rows()[1][printed.FieldIndex("Total")].Number(), 2.02);

    // Read row by row and packed, as the print reads them off the window's
    // thread: the same totals, every other field as the view gives it.
    const std::unique_ptr<sql::RowStream> rows = rules::documents::WithLineTotals(
        db->Stream("select * from PoReport where Types=1 and PoNo=40003 order by R"));
    // Packed gathers the streamed rows into a recordset. The loop below then checks that every
    // field's text matches the recordset read in one go.
    const sql::Recordset packed = sql::Recordset::Packed(*rows);
    ASSERT_EQ(packed.RecordCount(), 2);
    ASSERT_EQ(packed.FieldCount(), printed.FieldCount());
    EXPECT_DOUBLE_EQ(packed.At(0, packed.FieldIndex("Total")).Number(), 0.22);
    EXPECT_DOUBLE_EQ(packed.At(1, packed.FieldIndex("Total")).Number(), 2.02);
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < printed.FieldCount(); ++f)
            EXPECT_EQ(packed.At(r, f).Text(), printed.At(r, f).Text())
                << printed.FieldName(f) << " of line " << r + 1;
}

// Number 40001 exists under the floor type and the order type, with different suppliers and dates.
// OpenDocument must pick by both number and type.
TEST_F(DocumentOpenTest, OpensTheHeaderAndLinesOfTheNumberAndTypeAsked) {
    // The same number under two types, and a second document of the type.
    AddHeader(40001, rules::documents::order::kSaleToFloor, 4, "03/11/2026", "first floor", 12.5,
              88);
    AddHeader(40001, rules::documents::order::kPurchaseOrder, 7, "11/03/2026", "the order", 0, 0);
    AddHeader(40002, rules::documents::order::kSaleToFloor, 7, "04/10/2026", "another", 0, 0);
    // R 2 is inserted before R 1, yet the opened lines come back in R order with barcode 101
    // first.
    AddLine(40001, rules::documents::order::kSaleToFloor, 2, 124, "15", "10", "12.5", "02/07/2027");
    AddLine(40001, rules::documents::order::kSaleToFloor, 1, 101, "27", "20", "25");
    AddLine(40001, rules::documents::order::kPurchaseOrder, 1, 7, "99", "5", "8");
    AddLine(40002, rules::documents::order::kSaleToFloor, 1, 7, "1", "5", "8");

    const rules::documents::OpenedDocument d =
        rules::documents::OpenDocument(*db, rules::documents::order::kSaleToFloor, 40001);
    ASSERT_TRUE(d.header.found);
    EXPECT_EQ(d.header.supplierId, 4);
    // The supplier name is looked up from the header's supplier id: 4 gives Acme here and 7 gives
    // Zenith below.
    EXPECT_EQ(d.header.supplierName, "Acme");
    EXPECT_EQ(d.header.remarks, "first floor");
    EXPECT_EQ(d.header.date, QDate(2026, 3, 11));
    EXPECT_EQ(d.header.termName, "Net");
    EXPECT_EQ(d.header.payMode, "Cash");
    EXPECT_EQ(d.header.status, "Open");
    EXPECT_EQ(d.header.branchName, "Main");
    EXPECT_DOUBLE_EQ(d.header.payDays, 30);
    EXPECT_DOUBLE_EQ(d.header.discount, 12.5);
    EXPECT_DOUBLE_EQ(d.header.grnNo, 88);
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0].barcode, 101);
    EXPECT_EQ(d.lines[0].r, 1);
    EXPECT_EQ(d.lines[0].description, "Tea");
    // A line stored with a null expiry opens with an invalid QDate, not a default date.
    EXPECT_FALSE(d.lines[0].expiry.isValid());
    EXPECT_EQ(d.lines[1].barcode, 124);
    EXPECT_EQ(d.lines[1].description, "\xD8\xB4\xD8\xA7\xDB\x8C");
    EXPECT_EQ(d.lines[1].qty, 15);
    EXPECT_EQ(d.lines[1].cost, 10);
    EXPECT_EQ(d.lines[1].price, 12.5);
    // wQty 2, freeQty 1, ctn 1, unit 3 and discount 10 are the fixed values AddLine writes.
    // oldCost, however, is not AddLine's stored 9.
    EXPECT_EQ(d.lines[1].wQty, 2);
    EXPECT_EQ(d.lines[1].freeQty, 1);
    EXPECT_EQ(d.lines[1].ctn, 1);
    EXPECT_EQ(d.lines[1].unit, 3);
    EXPECT_EQ(d.lines[1].discount, 10);
    EXPECT_EQ(d.lines[1].oldCost, 10);  // the item's cost now
    EXPECT_EQ(d.lines[1].retail, 12.5);
    EXPECT_EQ(d.lines[1].total, 135);  // 15 x 10 less 10%
    EXPECT_EQ(d.lines[1].packText, "(12x1+3)+0");
    EXPECT_EQ(d.lines[1].department, "Grocery");
    // The expiry text "02/07/2027" is read month first, giving February 7.
    EXPECT_EQ(d.lines[1].expiry, QDate(2027, 2, 7));
    // Every line's item exists here, so no line is kept apart.
    EXPECT_TRUE(d.kept.Empty());

    const rules::documents::OpenedDocument o =
        rules::documents::OpenDocument(*db, rules::documents::order::kPurchaseOrder, 40001);
    EXPECT_EQ(o.header.supplierName, "Zenith");
    EXPECT_EQ(o.header.date, QDate(2026, 11, 3));
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0].barcode, 7);

    // A number with no header under the asked type opens with found false and no lines.
    const rules::documents::OpenedDocument none =
        rules::documents::OpenDocument(*db, rules::documents::order::kDamageOnFloor, 40001);
    EXPECT_FALSE(none.header.found);
    EXPECT_TRUE(none.lines.empty());
}

// Item 55 is deleted after its line is written, so that line leaves the opened lines. It is
// counted in kept together with its total: 4 x 3 = 12 less 10% = 10.8. A null quantity opens as an
// empty optional rather than 0.
TEST_F(DocumentOpenTest, LinesWhoseItemIsGoneAreKeptApartAndNullsStayEmpty) {
    AddHeader(40001, rules::documents::order::kPurchaseOrder, 4, "05/06/2026", "x", 0, 0);
    AddLine(40001, rules::documents::order::kPurchaseOrder, 1, 101, "NULL", "20", "25");
    AddLine(40001, rules::documents::order::kPurchaseOrder, 2, 55, "4", "3", "4");
    AddLine(40001, rules::documents::order::kPurchaseOrder, 3, 124, "2", "10", "12.5");
    Exec("delete from ITEMS where BARCODE=55");
    const rules::documents::OpenedDocument d =
        rules::documents::OpenDocument(*db, rules::documents::order::kPurchaseOrder, 40001);
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0].barcode, 101);
    EXPECT_FALSE(d.lines[0].qty.has_value());
    EXPECT_EQ(d.lines[1].barcode, 124);
    ASSERT_EQ(d.kept.Count(), 1);
    EXPECT_NEAR(d.kept.Total(), 10.8, 1e-9);  // 4 x 3 less 10%
}

TEST_F(DocumentOpenTest, CopyTakesTheOrdersLinesAtTheItemsPresentCostAndSaysWhatItLeftOut) {
    AddHeader(7001, rules::documents::order::kPurchaseOrder, 7, "09/02/2026", "from the order", 5,
              0);
    AddLine(7001, rules::documents::order::kPurchaseOrder, 1, 101, "12", "18", "30");
    AddLine(7001, rules::documents::order::kPurchaseOrder, 2, 124, "6", "9",
            "NULL");  // no price: left out
    AddLine(7001, rules::documents::order::kPurchaseOrder, 3, 55, "4", "3", "4");  // its item goes
    AddLine(7001, rules::documents::order::kPurchaseOrder, 4, 7, "24", "5",
            "8");  // an item without cost
    // a floor document of the same number is not the order
    AddHeader(7001, rules::documents::order::kSaleToFloor, 4, "09/02/2026", "floor", 0, 0);
    AddLine(7001, rules::documents::order::kSaleToFloor, 1, 124, "1", "1", "1");
    Exec("delete from ITEMS where BARCODE=55");

    const rules::documents::CopiedOrder c = rules::documents::CopyOrderLines(*db, 7001);
    EXPECT_EQ(c.header.supplierName, "Zenith");
    EXPECT_EQ(c.header.remarks, "from the order");
    EXPECT_DOUBLE_EQ(c.header.discount, 5);
    ASSERT_EQ(c.lines.size(), 2u);
    const rules::documents::CopiedLine& tea = c.lines[0];
    EXPECT_EQ(tea.barcode, 101);
    EXPECT_EQ(tea.r, 1);
    EXPECT_EQ(tea.unit, 12);    // the ordered quantity, to move in units
    EXPECT_EQ(tea.cost, 20);    // the item's cost, not the order's 18
    EXPECT_EQ(tea.sale, 25);    // the item's price
    EXPECT_EQ(tea.margin, 50);  // the order's price 30 over the item's cost 20
    // The margins amount is the item's price less its cost: 25 - 20 gives 5 here, and Salt's 8 - 0
    // gives 8.
    EXPECT_EQ(tea.margins, 5);
    EXPECT_EQ(tea.description, "Tea");
    const rules::documents::CopiedLine& salt = c.lines[1];
    EXPECT_EQ(salt.barcode, 7);
    EXPECT_EQ(salt.margin, 0);  // no cost: no percent
    EXPECT_EQ(salt.margins, 8);
    ASSERT_EQ(c.notCopied.size(), 2u);
    EXPECT_EQ(c.notCopied[0],
              "line 3, bar code 55: its item or the item's department no longer "
              "exists");
    EXPECT_EQ(c.notCopied[1], "line 2, bar code 124: no value for Price");
    // The message states the count and puts one not-copied line per row. An empty list gives an
    // empty message, so nothing is shown.
    EXPECT_EQ(rules::documents::NotCopiedLinesMessage(c.notCopied),
              "2 lines of the order were not copied:\n" + c.notCopied[0] + "\n" + c.notCopied[1]);
    EXPECT_EQ(rules::documents::NotCopiedLinesMessage({}), "");
}

// The floor quantity is quantity plus free quantity less wQty. With the base it is 5 + 1 - 4 = 2,
// or 27 + 1 - 4 = 24 after a Unit edit. It is only expected when the margins flag is set. A
// Margins edit of 3.3 on cost 10 gives 33% and a sale of 13.3, which becomes 13. A Total or Margin
// edit without the flag changes nothing.
TEST(EntryLineArithmetic, AnEditChangesTheColumnsItsRuleNames) {
    rules::documents::EntryLineNumbers base;
    base.packing = 12;
    base.ctn = 2;
    base.unit = 3;
    base.qty = 5;  // as typed before the edit
    base.freeQty = 1;
    base.wQty = 4;
    base.cost = 10;
    base.discount = 10;
    base.total = 90;
    base.margin = 25;
    base.margins = 3.3;
    using C = rules::documents::EditedColumn;
    struct EditCase {
        C edited;
        bool margins;
        std::optional<double> qty, total, cost, floorQty, margin, margins_, sale;
    } cases[] = {
        // quantity 12x2+3 = 27, total 27 x 10 less 10%
        {C::Unit, true, 27, 243, {}, 24, {}, {}, {}},
        {C::Unit, false, 27, 243, {}, {}, {}, {}, {}},
        {C::Discount, false, 27, 243, {}, {}, {}, {}, {}},
        // Total 90 over 5 gives the cost
        {C::Total, true, {}, {}, 18, 2, {}, {}, {}},
        {C::Total, false, {}, {}, {}, {}, {}, {}, {}},
        {C::Margin, true, {}, {}, {}, 2, {}, 2.5, 12},  // 12.5 to the even 12
        {C::Margins, true, {}, {}, {}, 2, 33, {}, 13},
        {C::Margin, false, {}, {}, {}, {}, {}, {}, {}},
        {C::Other, true, {}, {}, {}, 2, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // Labels each case as the edited column's enum value times ten, plus one when the margins
        // flag is set.
        SCOPED_TRACE(static_cast<int>(c.edited) * 10 + (c.margins ? 1 : 0));
        const rules::documents::EntryLineChange r =
            rules::documents::LineAfterEdit(base, c.edited, c.margins);
        EXPECT_EQ(r.qty, c.qty);
        EXPECT_EQ(r.total, c.total);
        EXPECT_EQ(r.cost, c.cost);
        EXPECT_EQ(r.floorQty, c.floorQty);
        ASSERT_EQ(r.margin.has_value(), c.margin.has_value());
        if (c.margin) {
            EXPECT_NEAR(*r.margin, *c.margin, 1e-9);
        }
        ASSERT_EQ(r.margins.has_value(), c.margins_.has_value());
        if (c.margins_) {
            EXPECT_NEAR(*r.margins, *c.margins_, 1e-9);
        }
        EXPECT_EQ(r.sale, c.sale);
    }
}

// A line with no quantity gets 1, so the cost is the whole total: 37.456 rounds to 37.46. The
// floor quantity is then 1 + 2 free = 3.
TEST(EntryLineArithmetic, ATotalOnALineWithoutQuantityMakesItOne) {
    rules::documents::EntryLineNumbers l;
    l.total = 37.456;
    l.freeQty = 2;
    const rules::documents::EntryLineChange r =
        rules::documents::LineAfterEdit(l, rules::documents::EditedColumn::Total, true);
    EXPECT_EQ(r.qty, 1);
    EXPECT_EQ(r.cost, 37.46);
    EXPECT_EQ(r.floorQty, 3);
    // a margin amount on a line without cost leaves the percent
    const rules::documents::EntryLineChange m =
        rules::documents::LineAfterEdit(l, rules::documents::EditedColumn::Margins, true);
    // The line has neither cost nor margins amount, so the Margins edit leaves the percent unset
    // and the sale comes out as 0.
    EXPECT_FALSE(m.margin.has_value());
    EXPECT_EQ(m.sale, 0);
}

// Names are matched whatever their case. A column without its own rule, such as Qty, maps to
// Other.
TEST(EntryLineArithmetic, ColumnNamesAreReadWhateverTheirCase) {
    EXPECT_EQ(rules::documents::EditedColumnNamed("packing"),
              rules::documents::EditedColumn::Packing);
    EXPECT_EQ(rules::documents::EditedColumnNamed("MARGINS"),
              rules::documents::EditedColumn::Margins);
    EXPECT_EQ(rules::documents::EditedColumnNamed("Margin"),
              rules::documents::EditedColumn::Margin);
    EXPECT_EQ(rules::documents::EditedColumnNamed("Total"), rules::documents::EditedColumn::Total);
    EXPECT_EQ(rules::documents::EditedColumnNamed("Qty"), rules::documents::EditedColumn::Other);
}

// The pack is the number between the opening parenthesis and the first x, and an empty text gives
// an empty pack. The percent is (price - cost) over cost to two decimals, so (25 - 20) / 20 gives
// 25. A cost of 0 gives 0. The amount, 12.3456 - 10.1 = 2.2456, is left unrounded.
TEST(OpenedLineShow, PackOfThePackTextAndTheMargins) {
    EXPECT_EQ(rules::documents::PackOfPackText("(12x3+4)+1"), "12");
    EXPECT_EQ(rules::documents::PackOfPackText(""), "");
    EXPECT_DOUBLE_EQ(rules::documents::OpenedMarginPercent(25, 20), 25);
    EXPECT_DOUBLE_EQ(rules::documents::OpenedMarginPercent(1, 3), -66.67);
    EXPECT_DOUBLE_EQ(rules::documents::OpenedMarginPercent(8, 0), 0);
    EXPECT_DOUBLE_EQ(rules::documents::OpenedMarginAmount(12.3456, 10.1), 2.2456);
}

}  // namespace
