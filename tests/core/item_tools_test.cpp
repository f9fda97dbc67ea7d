// The shared item tools without a window: typed barcode lists, the repeat
// count, proper case, the layout file that never fails a list.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/ItemTools.h"
#include "core/ui/DataGrid.h"
#include "fixtures/RulesShop.h"
#include "fixtures/TempFolder.h"

namespace {

// A list passes only if every comma-separated item is an integer, with spaces, CR and LF allowed
// around it. Any empty item, decimal point, exponent, other separator or lone sign fails the whole
// list and gives nullopt. An 18-digit code passes but a 19-digit one is refused, even though it
// still fits in a long long.
TEST(ItemTools, BarcodeListsAreNumbersSeparatedByCommas) {
    using List = std::optional<std::vector<long long>>;
    const struct {
        const char* text;
        List expected;
    } cases[] = {
        {"15,13", std::vector<long long>{15, 13}},
        {" 15 ,\r\n 13 \n", std::vector<long long>{15, 13}},
        {"042", std::vector<long long>{42}},
        {"-5,0", std::vector<long long>{-5, 0}},
        {"999999999999999999", std::vector<long long>{999999999999999999}},
        {"", std::nullopt},
        {"15,,13", std::nullopt},
        {"15,", std::nullopt},
        {",15", std::nullopt},
        {"1.5", std::nullopt},
        {"15 13", std::nullopt},
        {"15;13", std::nullopt},
        {"1e5", std::nullopt},
        {"-", std::nullopt},
        {"1234567890123456789", std::nullopt},  // beyond any barcode
        {"select barcode from items", std::nullopt},
        {"13) or (1=1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(core::ParseBarcodeList(c.text), c.expected) << c.text;
    // Writing a list back puts commas with no spaces between the numbers and keeps their order and
    // signs.
    EXPECT_EQ(core::BarcodeListText({15, -5, 0}), "15,-5,0");
}

// RepeatCountOf reads the number a text begins with and ignores what follows ("3.4 copies" gives
// 3). Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Empty, non-numeric and
// negative texts give 0, and a value too large for a long long is held at its maximum.
TEST(ItemTools, RepeatCountIsTheNearestWholeNumber) {
    const struct {
        const char* text;
        long long count;
    } cases[] = {{"3", 3},
                 {" 042", 42},
                 {"2.5", 2},
                 {"3.5", 4},
                 {"3.4 copies", 3},
                 {"", 0},
                 {"abc", 0},
                 {"-4", 0},
                 {"0.4", 0},
                 {"99999999999", 99999999999},
                 {"1e300", std::numeric_limits<long long>::max()}};
    for (const auto& c : cases) EXPECT_EQ(core::RepeatCountOf(c.text), c.count) << c.text;
}

// Each word after a space, tab or newline gets its first letter raised and the rest lowered, and
// runs of spaces are kept. A word led by "." is not raised, two-byte UTF-8 letters are cased too,
// and bytes that are not UTF-8 pass through unchanged.
TEST(ItemTools, ProperCase) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"basmati RICE  5kg", "Basmati Rice  5kg"},
        {"", ""},
        {"tea\tbag\nBOX", "Tea\tBag\nBox"},
        {"\xc3\xa9LAN vital", "\xc3\x89lan Vital"},  // Élan Vital
        {".new TEA", ".new Tea"},
        {"ab\xff CD", "Ab\xff Cd"},  // not UTF-8: its bytes stay
    };
    for (const auto& c : cases) EXPECT_EQ(core::ProperCase(c.in), c.out) << c.in;
}

// The item lists' queries over a small shop: each selects the items its
// typed text or numbers name and no other. A quote is a character of a text;
// a number is read whole however long.
class ItemListRows : public rulestest::RulesShop {
  protected:
    // Descriptions with quotes, and one that holds SQL text, make sure each query treats a quote
    // as part of the text. The four codes above 10^12 test numbers that need more than 32 bits.
    // PODetail gives document 4000001 two rows of type 5 and one of type 6.
    void SetUp() override {
        RulesShop::SetUp();
        AddItem(101, "O'Neil tea", 0.5, 1);
        AddItem(102, "O'Neil soap", 1, 2);  // not at the price of one
        AddItem(103, "O'Neilson bread", 0.75, 1);
        AddItem(104, "Tea O'Neil mix", 0.25, 1);
        AddItem(105, "O'Neil' or 1=1 -- cake", 0.6, 1);
        AddItem(1000000000000LL, "Long code 0", 1, 2);
        AddItem(1000000000001LL, "Long code 1", 1, 2);
        AddItem(1000000000005LL, "Long code 5", 1, 2);
        AddItem(1000000000006LL, "Long code 6", 1, 2);
        Exec(
            "insert into SupplierItems (SupplierId, SupplierName, BarCode) values (8, N'O''Brien', "
            "103), (8, N'O''Brien', 101), (9, N'O''Brien''s', 102), (4, N'Acme', 104)");
        for (const char* line : {"(4000001, 5, 1, 103)", "(4000001, 5, 2, 101)",
                                 "(4000001, 6, 1, 102)", "(4000002, 5, 1, 104)"})
            Exec(std::string("insert into PODetail (PoNo, Types, R, BarCode) values ") + line);
    }

    // The BarCode column of the query's rows, in their order.
    std::vector<std::string> Barcodes(const std::string& query) {
        std::vector<std::string> out;
        for (sql::Recordset rs = db->Execute(query); !rs.Eof(); rs.MoveNext())
            out.push_back(rs.Text("BarCode"));
        return out;
    }
};

// "O'Neil" matches only 101. 103 ("O'Neilson") and 105 ("O'Neil'") have more characters after the
// word, 104 does not begin with it, and 102 is left out by its price. The SQL-looking texts match
// only as plain text, so the last one finds nothing.
TEST_F(ItemListRows, AWordTakesTheItemsAtThePriceOfOneWhoseDescriptionBeginsWithIt) {
    using Codes = std::vector<std::string>;
    EXPECT_EQ(Barcodes(core::DescriptionWordQuery("O'Neil")), Codes{"101"});
    EXPECT_EQ(Barcodes(core::DescriptionWordQuery("O'Neil' or 1=1 --")), Codes{"105"});
    EXPECT_EQ(Barcodes(core::DescriptionWordQuery("' or '1'='1")), Codes{});
}

// The supplier's name must match whole, so "O'Brien" does not take "O'Brien's" item 102. Its two
// items come back in description order, which here is also barcode order.
TEST_F(ItemListRows, ASuppliersNameTakesThatSuppliersItemsByDescription) {
    using Codes = std::vector<std::string>;
    const auto supplierItems = [&](const char* name) {
        return Barcodes(core::ItemDropDownQuery(core::ItemDropDown::SupplierItems, name));
    };
    EXPECT_EQ(supplierItems("O'Brien"), (Codes{"101", "103"}));
    EXPECT_EQ(supplierItems("O'Brien's"), Codes{"102"});
    EXPECT_EQ(supplierItems("O'Brien') or ('1'='1"), Codes{});
}

// Both ends are included, and doubles above 10^12 are read whole, not cut to 32 bits. A range
// whose low end is above its high end gives no rows.
TEST_F(ItemListRows, ABarcodeRangeTakesItsCodesWithBothEndsHoweverLong) {
    using Codes = std::vector<std::string>;
    EXPECT_EQ(Barcodes(core::BarcodeRangeQuery(1000000000001.0, 1000000000005.0)),
              (Codes{"1000000000001", "1000000000005"}));
    EXPECT_EQ(Barcodes(core::BarcodeRangeQuery(102, 104)), (Codes{"102", "103", "104"}));
    EXPECT_EQ(Barcodes(core::BarcodeRangeQuery(1e12, 13.0)), Codes{});
}

// Document 4000001 has both type 5 and type 6 rows, so the type filter is what keeps 102 out of
// the first query.
TEST_F(ItemListRows, ADocumentsItemsAreThoseOfItsNumberAndTypeInTheOrderAsked) {
    using Codes = std::vector<std::string>;
    EXPECT_EQ(Barcodes(core::DocumentItemsQuery(4000001, 5, core::kByCost)), (Codes{"101", "103"}));
    EXPECT_EQ(Barcodes(core::DocumentItemsQuery(4000001, 6, core::kByCost)), Codes{"102"});
    EXPECT_EQ(Barcodes(core::DocumentItemsQuery(4000002, 5, core::kByRowAndDescription)),
              Codes{"104"});
}

// SaveGridLayoutQuietly creates missing folders on the way to the file. When a folder cannot be
// created it returns false instead of throwing.
TEST(ItemTools, ALayoutThatCannotBeWrittenOnlyReportsFalse) {
    fixtures::TempFolder folder;
    ui::DataGrid grid;
    grid.SetColumns({"Row", "BarCode"});
    const auto good = folder.Path() / "new" / "folder" / "a.grd";
    EXPECT_TRUE(core::SaveGridLayoutQuietly(grid, good.string()));
    EXPECT_TRUE(std::filesystem::exists(good));
    const auto blocker = folder.Path() / "file";
    // A plain file named "file" stands where the path needs a folder, so the second save cannot
    // create its file.
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(core::SaveGridLayoutQuietly(grid, (blocker / "a.grd").string()));
}

}  // namespace
