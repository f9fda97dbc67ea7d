// The one rule for matching names, and trimming.

#include "core/sql/Names.h"

#include <gtest/gtest.h>

#include <string>

#include "core/sql/Recordset.h"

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
}

TEST(Names, TrimmedDropsBlanksAtBothEndsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"  Milk 1L  ", "Milk 1L"}, {"Milk", "Milk"}, {"   ", ""}, {"", ""},
        {"\tMilk ", "\tMilk"},      {"a  b", "a  b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(sql::Trimmed(in), out) << '"' << in << '"';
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
