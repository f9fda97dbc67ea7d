// The one rule for matching names, and trimming.

#include "core/sql/Names.h"

#include <gtest/gtest.h>

#include <string>

#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"

namespace {

// Identifiers as SQL Server's catalog matches them under the default
// case-insensitive collation.
struct NameCase {
    const char* a;
    const char* b;
    bool same;
};

const NameCase kNameCases[] = {
    {"ItemCode", "ITEMCODE", true},                              // case ignored
    {"itemcode", "ItemCode", true},   {"Shop", "Shop  ", true},  // trailing blanks ignored
    {"Shop  ", "SHOP", true},         {"", "   ", true},        {"", "", true},
    {" Shop", "Shop", false},                                   // leading blanks count
    {"Item Code", "ItemCode", false},                           // inner blanks count
    {"Shop\t", "Shop", false},                                  // only blanks are padding
    {"ÉCOLE", "école", true},                                   // Unicode letters fold
    {"ΩMEGA", "ωmega ", true},        {"Café", "Cafe", false},  // accents count
    {"Item_Code", "ItemCode", false}, {"Qty1", "Qty2", false},  {"master", "Master", true},
};

TEST(Names, SameNameFollowsTheCatalogRule) {
    for (const NameCase& c : kNameCases) {
        EXPECT_EQ(sql::SameName(c.a, c.b), c.same) << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(sql::SameName(c.b, c.a), c.same)
            << "symmetric: \"" << c.b << "\" vs \"" << c.a << '"';
    }
    // an empty view holds no bytes at all (a box never typed in)
    EXPECT_TRUE(sql::SameName(std::string_view(), ""));
    EXPECT_FALSE(sql::SameName(std::string_view(), "a"));
    EXPECT_FALSE(sql::SameName("a", std::string_view()));
}

// The three trims, each on the same texts: what one keeps, the next drops.
TEST(Trim, EachVariantDropsItsOwnCharactersAtBothEndsOnly) {
    struct Case {
        const char* in;
        const char* blanks;
        const char* blanksAndTabs;
        const char* white;
    };
    const Case cases[] = {
        {"  Milk 1L  ", "Milk 1L", "Milk 1L", "Milk 1L"},
        {"Milk", "Milk", "Milk", "Milk"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"\tMilk ", "\tMilk", "Milk", "Milk"},
        {" a  b\t", "a  b\t", "a  b", "a  b"},
        {"Note\r\n", "Note\r\n", "Note\r\n", "Note"},
        {"\n \tTwo\nlines \r\n", "\n \tTwo\nlines \r\n", "\n \tTwo\nlines \r\n", "Two\nlines"},
        {" \t\r\n", "\t\r\n", "\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE('"' + std::string(c.in) + '"');
        EXPECT_EQ(sql::TrimBlanks(c.in), c.blanks);
        EXPECT_EQ(sql::TrimBlanksView(c.in), c.blanks);
        EXPECT_EQ(sql::TrimBlanksAndTabs(c.in), c.blanksAndTabs);
        EXPECT_EQ(sql::TrimBlanksAndTabsView(c.in), c.blanksAndTabs);
        EXPECT_EQ(sql::TrimWhite(c.in), c.white);
        EXPECT_EQ(sql::TrimWhiteView(c.in), c.white);
    }
}

TEST(Names, RecordsetFieldsAreFoundByTheSameRule) {
    sql::Recordset rs({"ItemCode", "Qty ", "Description"}, {"", "", ""});
    rs.AddRow({sql::Value(std::string("A1")), sql::Value(std::int64_t{3}),
               sql::Value(std::string("Milk"))});
    rs.MoveFirst();
    for (const NameCase& c : kNameCases) {
        sql::Recordset one({c.a}, {""});
        EXPECT_EQ(one.FieldIndex(c.b), c.same ? 0 : -1) << '"' << c.a << "\" vs \"" << c.b << '"';
    }
    EXPECT_EQ(rs.FieldIndex("itemcode"), 0);
    EXPECT_EQ(rs.FieldIndex("QTY"), 1);
    EXPECT_EQ(rs.FieldIndex("description  "), 2);
    EXPECT_EQ(rs.FieldIndex("Price"), -1);
}

}  // namespace
