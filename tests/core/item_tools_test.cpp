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
#include "fixtures/TempFolder.h"

namespace {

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
    EXPECT_EQ(core::BarcodeListText({15, -5, 0}), "15,-5,0");
}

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

TEST(ItemTools, QueriesCarryTypedTextQuotedAndNumbersPlain) {
    EXPECT_EQ(core::DescriptionWordQuery("O'Neil"),
              "Select * from ItemView where Description like N'O''Neil %' and Price=1 Order by "
              "BarCode ");
    EXPECT_NE(core::ItemDropDownQuery(core::ItemDropDown::SupplierItems, "O'Brien")
                  .find("where SupplierName=N'O''Brien') ORDER BY Description"),
              std::string::npos);
    EXPECT_EQ(core::BarcodeRangeQuery(1e12, 13.0),
              "select * from  items where barcode>=1000000000000 and barcode<=13  order by "
              "Barcode ");
    EXPECT_EQ(core::DocumentItemsQuery(4000001, 5, core::kByCost),
              std::string(core::kItemChangeSelection) +
                  " where barcode in (select barcode from poDetail where Pono=4000001 and "
                  "Types=5) order by Cost ");
}

TEST(ItemTools, ALayoutThatCannotBeWrittenOnlyReportsFalse) {
    fixtures::TempFolder folder;
    ui::DataGrid grid;
    grid.SetColumns({"Row", "BarCode"});
    const auto good = folder.Path() / "new" / "folder" / "a.grd";
    EXPECT_TRUE(core::SaveGridLayoutQuietly(grid, good.string()));
    EXPECT_TRUE(std::filesystem::exists(good));
    const auto blocker = folder.Path() / "file";
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(core::SaveGridLayoutQuietly(grid, (blocker / "a.grd").string()));
}

}  // namespace
