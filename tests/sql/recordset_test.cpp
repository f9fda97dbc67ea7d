#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Value.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/TempFolder.h"

namespace {

std::filesystem::path TempDb(const char* name) {
    static fixtures::TempFolder dir("sql");
    auto p = dir.Path() / name;
    std::filesystem::remove(p);
    return p;
}

TEST(FormatNumber, PlainDecimalsWithoutExponent) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {{0, "0"},
                          {12, "12"},
                          {7.5, "7.5"},
                          {-3.25, "-3.25"},
                          {0.00001, "0.00001"},
                          {1e20, "100000000000000000000"},
                          {0.1 + 0.2, "0.3"},
                          {123456789.5, "123456789.5"}};
    for (const auto& c : cases) EXPECT_EQ(sql::FormatNumber(c.v), c.text) << c.v;
}

TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double v;
    };
    const Case cases[] = {{"750 ml", 750}, {"  -12.5x", -12.5}, {"abc", 0}, {"", 0},
                          {".5", 0.5},     {"1e3", 1000},       {"2e", 2},  {"-", 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(sql::LeadingNumber(c.text), c.v) << c.text;
}

TEST(LeadingNumber, ReadsTheSameDoubleAsStrtod) {
    // the leading number's text, as strtod reads it: the same double to the
    // last bit, also beyond a double's range
    const std::pair<const char*, const char*> cases[] = {
        {"0.1", "0.1"},
        {" +3.25 kg", "3.25"},
        {"5.", "5."},
        {"-.75", "-.75"},
        {"922337203685477.5807", "922337203685477.5807"},
        {"0.30000000000000004441", "0.30000000000000004441"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"2.2250738585072011e-308", "2.2250738585072011e-308"},
        {"1e400", "1e400"},
        {"-1e400", "-1e400"},
        {"1e-400", "1e-400"},
        {"4.9e-324x", "4.9e-324"}};
    for (const auto& [text, number] : cases) {
        const double want = std::strtod(number, nullptr);
        const double got = sql::LeadingNumber(text);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text << ": " << got << " " << want;
    }
}

TEST(Quote, DoublesQuotesInside) {
    EXPECT_EQ(sql::Quote("O'Brien"), "'O''Brien'");
    EXPECT_EQ(sql::QuoteN("a''b"), "N'a''''b'");
    EXPECT_EQ(sql::Quote(""), "''");
}

TEST(ConnectionString, NeverCarriesThePassword) {
    sql::ConnectionProperties p;
    p.DataSource = "SERVER";
    p.InitialCatalog = "Shop";
    p.UserId = "sa";
    p.Password = "secret-value";
    std::string s = p.ConnectionString();
    EXPECT_NE(s.find("Initial Catalog=Shop"), std::string::npos);
    EXPECT_NE(s.find("Data Source=SERVER"), std::string::npos);
    EXPECT_EQ(s.find("secret-value"), std::string::npos);
}

TEST(SqliteConnection, MissingFileFailsToOpen) {
    sql::ConnectionProperties p;
    p.InitialCatalog = "Till3";
    sql::SqliteConnection c(p, TempDb("missing.sqlite").string());
    EXPECT_THROW(c.Open(), sql::DbError);
    EXPECT_FALSE(c.IsOpen());
}

TEST(SqliteConnection, RecordsetReadsFieldsByNameIgnoringCase) {
    sql::SqliteConnection c({}, TempDb("rs.sqlite").string(), true);
    c.Open();
    c.Execute("create table T (Code int, Name varchar(20), Amount real)");
    c.Execute("insert into T values (1, 'a', 2.5); insert into T values (2, null, 3)");
    auto rs = c.Execute("select Code, Name, Amount from T order by Code");
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Field("code").Text(), "1");
    EXPECT_EQ(rs["NAME"].Text(), "a");
    EXPECT_DOUBLE_EQ(rs.Number("amount"), 2.5);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsNull("Name"));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.Field("Code"), sql::DbError);
    rs.MoveFirst();
    EXPECT_THROW(rs.Field("NoSuchField"), sql::DbError);
}

TEST(SqliteConnection, DuplicateKeyCarriesTheProviderNumber) {
    sql::SqliteConnection c({}, TempDb("dup.sqlite").string(), true);
    c.Open();
    c.Execute("create table T (Code int primary key)");
    c.Execute("insert into T values (1)");
    try {
        c.Execute("insert into T values (1)");
        FAIL() << "no error";
    } catch (const sql::DbError& e) {
        EXPECT_EQ(e.Number(), sql::kDuplicateKeyError);
    }
}

TEST(SqliteConnection, SeveralStatementsRunWholeOrNotAtAll) {
    sql::SqliteConnection c({}, TempDb("batch.sqlite").string(), true);
    c.Open();
    c.Execute("create table T (Code int primary key)");
    EXPECT_THROW(c.Execute("insert into T values (1); insert into T values (1)"), sql::DbError);
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 0);
}

TEST(SqliteConnection, TransactionRollsBackWhenNotCommitted) {
    sql::SqliteConnection c({}, TempDb("tx.sqlite").string(), true);
    c.Open();
    c.Execute("create table T (Code int)");
    {
        sql::Transaction tx(c);
        c.Execute("insert into T values (1)");
    }
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 0);
    {
        sql::Transaction tx(c);
        c.Execute("insert into T values (2)");
        tx.Commit();
    }
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 1);
    EXPECT_EQ(c.TransactionDepth(), 0);
}

}  // namespace

// A report's rows and SharedRs are copies of one recordset: they share their
// rows (a year of bill lines is held once), and a row added to one copy is
// not added to the other.
TEST(Recordset, CopiesShareTheirRowsUntilOneAddsARow) {
    sql::Recordset read({"BarCode", "Description", "Total"});
    read.AddRow({sql::Value("4006381333931"), sql::Value("\u0632\u064a\u062a 1 \u0644\u062a\u0631"),
                 sql::Value(123456789.25)});
    read.AddRow({sql::Value("4006381333948"), sql::Value("Brown loaf"), sql::Value(7.5)});
    const sql::Recordset shared = read;
    sql::Recordset kept = read;
    EXPECT_EQ(&shared.Rows(), &read.Rows());
    EXPECT_EQ(&kept.Rows(), &read.Rows());

    kept.AddRow({sql::Value("4006381333955"), sql::Value("Olive oil 1l"), sql::Value(12.25)});
    EXPECT_NE(&kept.Rows(), &read.Rows());
    EXPECT_EQ(kept.RecordCount(), 3);
    EXPECT_EQ(read.RecordCount(), 2);
    EXPECT_EQ(shared.RecordCount(), 2);
    EXPECT_EQ(read.Rows()[1][1].Text(), "Brown loaf");
    EXPECT_EQ(kept.Rows()[2][1].Text(), "Olive oil 1l");
    // the cursor is each copy's own
    kept.MoveLast();
    EXPECT_EQ(kept.Text("Description"), "Olive oil 1l");
    EXPECT_EQ(read.Text("description"), "\u0632\u064a\u062a 1 \u0644\u062a\u0631");

    const sql::Recordset empty({"BarCode"});
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_TRUE(empty.Rows().empty());
    EXPECT_TRUE(empty.Eof());
}

namespace {

// Values of every kind a report's rows carry, and the edges of their packing:
// integers at the byte boundaries, reals that are and are not short decimals,
// texts either side of the 14 bytes a Value holds in place.
std::vector<sql::Value> EveryKind() {
    const std::string arabic =
        "\u0632\u064a\u062a \u0632\u064a\u062a\u0648\u0646 1 \u0644\u062a\u0631";
    const std::string blob("\x00\x01\xff\x7f", 4);
    return {sql::Value(),
            sql::Value(0),
            sql::Value(-1),
            sql::Value(std::int64_t{127}),
            sql::Value(std::int64_t{-129}),
            sql::Value(std::int64_t{1} << 31),
            sql::Value(-(std::int64_t{1} << 53)),
            sql::Value(INT64_MAX),
            sql::Value(INT64_MIN),
            sql::Value(std::int64_t{4006381333931}),
            sql::Value(0.0),
            sql::Value(-0.0),
            sql::Value(1.0),
            sql::Value(-7.0),
            sql::Value(123456789.125),
            sql::Value(987654321.5),
            sql::Value(12.35),
            sql::Value(-0.125),
            sql::Value(0.1 + 0.2),
            sql::Value(1.0 / 3),
            sql::Value(1e300),
            sql::Value(5e-324),
            sql::Value(9007199254740993.0),
            sql::Value(""),
            sql::Value(std::string(14, 'x')),
            sql::Value(std::string(15, 'y')),
            sql::Value(std::string(300, 'z')),
            sql::Value(arabic),
            sql::Value("4006381333931"),
            sql::Value::Date("2024-03-07 00:00:00"),
            sql::Value::Date("2024-11-05 13:04:59"),
            sql::Value(blob, sql::Value::Kind::Blob)};
}

// Equal as held: the same kind, the same integer, the same double to the bit
// (-0.0 is not 0.0), the same bytes.
::testing::AssertionResult SameValue(const sql::Value& a, const sql::Value& b) {
    if (a.kind() != b.kind())
        return ::testing::AssertionFailure()
               << "kind " << static_cast<int>(a.kind()) << " vs " << static_cast<int>(b.kind());
    if (a.kind() == sql::Value::Kind::Real) {
        const double x = a.AsReal(), y = b.AsReal();
        if (std::memcmp(&x, &y, sizeof x) != 0)
            return ::testing::AssertionFailure() << std::hexfloat << x << " vs " << y;
        return ::testing::AssertionSuccess();
    }
    if (!(a == b)) return ::testing::AssertionFailure() << a.Text() << " vs " << b.Text();
    return ::testing::AssertionSuccess();
}

// The rows of `plain` read forward, as a report reads its query.
sql::Recordset PackedCopy(const sql::Recordset& plain, const std::vector<std::string>& keep = {},
                          std::atomic<long long>* read = nullptr,
                          const std::atomic<bool>* stop = nullptr) {
    sql::RecordsetStream rows(plain);
    return sql::Recordset::Packed(rows, keep, read, stop);
}

}  // namespace

// Each value packed and read back through every way a recordset is read is
// the value that went in: a row per value, a second field the value's row
// number, so that a misread length shows in the next field.
TEST(PackedRecordset, GivesBackEveryValueAsItCame) {
    const std::vector<sql::Value> values = EveryKind();
    sql::Recordset plain({"Value", "Line"});
    for (size_t i = 0; i < values.size(); ++i)
        plain.AddRow({values[i], sql::Value(static_cast<std::int64_t>(i))});
    // the same values side by side in one row too
    sql::Recordset wide(std::vector<std::string>(values.size(), "F"));
    wide.AddRow(values);

    const sql::Recordset packed = PackedCopy(plain);
    ASSERT_TRUE(packed.IsPacked());
    ASSERT_EQ(packed.RecordCount(), static_cast<int>(values.size()));
    ASSERT_EQ(packed.FieldCount(), 2);
    sql::Recordset cursor = packed;
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        const int r = static_cast<int>(i);
        EXPECT_TRUE(SameValue(packed.At(r, 0), values[i]));
        EXPECT_TRUE(SameValue(packed.At(r, 1), sql::Value(static_cast<std::int64_t>(i))));
        cursor.Move(r);
        EXPECT_TRUE(SameValue(cursor.Field(0), values[i]));
        EXPECT_TRUE(SameValue(cursor["value"], values[i]));
        EXPECT_EQ(cursor.Text("Value"), values[i].Text());
        EXPECT_EQ(cursor.IsNull("Value"), values[i].IsNull());
        EXPECT_EQ(cursor.Number("LINE"), static_cast<double>(i));
        EXPECT_TRUE(SameValue(packed.Rows()[i][0], values[i]));
    }

    const sql::Recordset packedWide = PackedCopy(wide);
    ASSERT_EQ(packedWide.RecordCount(), 1);
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameValue(packedWide.At(0, static_cast<int>(i)), values[i]));
        EXPECT_TRUE(SameValue(packedWide.Field(static_cast<int>(i)), values[i]));
    }
    // A field held whole by the rows stays readable after the cursor's copy goes.
    const std::string_view held = packed.At(26, 0).StringView();
    EXPECT_EQ(held, std::string(300, 'z'));
}

// A query read through the layer packs what Execute reads: dates as dates,
// whole reals as reals, the cursor walking the rows.
TEST(PackedRecordset, ReadsAQueryAsExecuteDoes) {
    sql::ConnectionProperties p;
    p.InitialCatalog = "Shop";
    sql::SqliteConnection c(p, TempDb("packed.sqlite").string(), true);
    c.Open();
    c.Execute(
        "CREATE TABLE Lines (BillDate DATETIME, BarCode TEXT, Description TEXT, Qty REAL, "
        "Price REAL, BillNo INTEGER)");
    c.Execute("INSERT INTO Lines VALUES (?, ?, ?, ?, ?, ?)",
              {sql::Value::Date("2024-03-07 00:00:00"), sql::Value("4006381333931"),
               sql::Value("\u062d\u0644\u064a\u0628 \u0637\u0627\u0632\u062c 1 \u0644\u062a\u0631"),
               sql::Value(2.0), sql::Value(123456789.125), sql::Value(57)});
    c.Execute("INSERT INTO Lines VALUES (?, ?, ?, ?, ?, ?)",
              {sql::Value::Date("2024-11-05 13:04:59"), sql::Value("0000000000017"),
               sql::Value("Brown loaf"), sql::Value(0.1 + 0.2), sql::Value(7.5), sql::Value()});
    const std::string query = "SELECT * FROM Lines ORDER BY BillDate";
    const sql::Recordset plain = c.Execute(query);
    const auto rows = c.Stream(query);
    sql::Recordset packed = sql::Recordset::Packed(*rows);
    ASSERT_EQ(packed.RecordCount(), 2);
    ASSERT_EQ(packed.FieldCount(), plain.FieldCount());
    int r = 0;
    for (packed.MoveFirst(); !packed.Eof(); packed.MoveNext(), ++r)
        for (int f = 0; f < plain.FieldCount(); ++f) {
            SCOPED_TRACE(plain.FieldName(f) + " of row " + std::to_string(r));
            EXPECT_EQ(packed.FieldName(f), plain.FieldName(f));
            EXPECT_TRUE(SameValue(packed.Field(f), plain.Rows()[r][f]));
        }
    EXPECT_EQ(r, 2);
}

// A report's rows read from the database as a shop keeps its bill lines:
// days of 12 or less that are no month's number, several lines of each
// department and day, names in Arabic script, every bill type, and a
// narration of every line of its own. Packed, each row is the row the
// query gives, read every way a recordset is read; a department's name and
// a day that repeat are held once (two rows read the same bytes), while
// the narrations, which seldom repeat, and a code too short to gain stay
// in the rows.
TEST(PackedRecordset, HoldsRepeatedTextsOnceAndGivesBackEveryRowOfTheQuery) {
    sql::ConnectionProperties p;
    p.InitialCatalog = "Shop";
    sql::SqliteConnection c(p, TempDb("packed_shop.sqlite").string(), true);
    c.Open();
    c.Execute(
        "CREATE TABLE Lines (BillDate DATETIME, Types INTEGER, DepartmentName TEXT, Code TEXT, "
        "Description TEXT, Narration TEXT, Qty REAL, Total REAL)");
    const char* days[] = {"2024-03-07 00:00:00", "2024-07-03 00:00:00", "2024-11-12 00:00:00",
                          "2024-12-11 09:30:00"};
    const char* departments[] = {
        "Grocery", "\u0623\u0644\u0628\u0627\u0646",
        "\u062e\u0636\u0631\u0648\u0627\u062a \u0648\u0641\u0648\u0627\u0643\u0647", "Tea"};
    const char* items[] = {"Rice 5kg",
                           "\u062d\u0644\u064a\u0628 \u0637\u0627\u0632\u062c 1 \u0644\u062a\u0631",
                           "Brown loaf", "\u0632\u064a\u062a 1 \u0644\u062a\u0631"};
    sql::Transaction t(c);
    int line = 0;
    for (const char* day : days)
        for (const char* department : departments)
            for (int types = 0; types <= 6; ++types)
                for (int k = 0; k < 40; ++k, ++line)
                    c.Execute("INSERT INTO Lines VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                              {sql::Value::Date(day), sql::Value(types), sql::Value(department),
                               sql::Value(std::string(k % 2 ? "A1" : "B22")),
                               sql::Value(std::string(items[(k + types) % 4])),
                               line % 9 == 0
                                   ? sql::Value()
                                   : sql::Value("\u062f\u0641\u0639\u0629 " + std::to_string(line)),
                               sql::Value(1.0 + k % 3), sql::Value(0.25 * line)});
    t.Commit();
    const std::string query =
        "SELECT BillDate, Types, DepartmentName, Code, Description, Narration, Qty, Total FROM "
        "Lines ORDER BY BillDate, DepartmentName, Types, rowid";
    const sql::Recordset plain = c.Execute(query);
    const auto stream = c.Stream(query);
    sql::Recordset packed = sql::Recordset::Packed(*stream);
    ASSERT_EQ(packed.RecordCount(), line);
    ASSERT_EQ(plain.RecordCount(), line);
    int r = 0;
    for (packed.MoveFirst(); !packed.Eof(); packed.MoveNext(), ++r)
        for (int f = 0; f < plain.FieldCount(); ++f) {
            SCOPED_TRACE(plain.FieldName(f) + " of row " + std::to_string(r));
            ASSERT_TRUE(SameValue(packed.Field(f), plain.Rows()[r][f]));
            ASSERT_TRUE(SameValue(packed.At(r, f), plain.Rows()[r][f]));
            ASSERT_TRUE(SameValue(packed.Rows()[r][f], plain.Rows()[r][f]));
        }
    EXPECT_EQ(r, line);
    // every row of a day, a department, an item reads the one copy of its
    // text (texts of up to 14 bytes are copied into the value read: only
    // the longer ones show where they are held)
    for (const int f : {0, 2, 4}) {
        std::map<std::string, const char*> held;
        int longer = 0;
        for (int row = 0; row < line; ++row) {
            const sql::Value v = packed.At(row, f);
            if (v.StringView().size() <= 14) continue;
            ++longer;
            const auto [at, first] =
                held.emplace(std::string(v.StringView()), v.StringView().data());
            if (!first) {
                ASSERT_EQ(v.StringView().data(), at->second)
                    << plain.FieldName(f) << " of row " << row;
            }
        }
        EXPECT_GT(longer, static_cast<int>(held.size())) << plain.FieldName(f);
    }
}

// A report keeps only the fields its design reads: named in any case, in the
// query's order; a name the query lacks is passed over, and none named keeps
// them all.
TEST(PackedRecordset, KeepsOnlyTheFieldsNamed) {
    sql::Recordset plain({"BillDate", "BarCode", "Description", "Qty", "Total", "CounterID"});
    plain.AddRow({sql::Value::Date("2024-03-07 00:00:00"), sql::Value("4006381333931"),
                  sql::Value("\u0632\u064a\u062a 1 \u0644\u062a\u0631"), sql::Value(2.0),
                  sql::Value(123456789.125), sql::Value(1)});
    plain.AddRow({sql::Value::Date("2024-11-05 13:04:59"), sql::Value("4006381333948"),
                  sql::Value("Brown loaf"), sql::Value(3.0), sql::Value(22.5), sql::Value(2)});

    const sql::Recordset kept =
        PackedCopy(plain, {"total", "BARCODE", "NoSuchField", "description"});
    ASSERT_EQ(kept.FieldCount(), 3);
    EXPECT_EQ(kept.FieldName(0), "BarCode");
    EXPECT_EQ(kept.FieldName(1), "Description");
    EXPECT_EQ(kept.FieldName(2), "Total");
    EXPECT_FALSE(kept.HasField("BillDate"));
    EXPECT_FALSE(kept.HasField("NoSuchField"));
    ASSERT_EQ(kept.RecordCount(), 2);
    EXPECT_EQ(kept.Text("barcode"), "4006381333931");
    EXPECT_EQ(kept.At(1, 1).Text(), "Brown loaf");
    EXPECT_TRUE(SameValue(kept.At(0, 2), sql::Value(123456789.125)));
    EXPECT_TRUE(SameValue(kept.At(1, 2), sql::Value(22.5)));
    EXPECT_EQ(kept.Rows()[0].size(), 3u);

    const sql::Recordset all = PackedCopy(plain);
    ASSERT_EQ(all.FieldCount(), 6);
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < 6; ++f) EXPECT_TRUE(SameValue(all.At(r, f), plain.Rows()[r][f]));
}

// Copies of packed rows share them (the rows, their plain form, the bytes a
// view points at); a row added to a copy turns that copy plain, the others
// keep theirs.
TEST(PackedRecordset, CopiesShareTheirRowsUntilOneAddsARow) {
    sql::Recordset plain({"BarCode", "Description", "Total"});
    plain.AddRow(
        {sql::Value("4006381333931"), sql::Value(std::string(40, 'd')), sql::Value(123456789.25)});
    plain.AddRow({sql::Value("4006381333948"), sql::Value("Brown loaf"), sql::Value(7.5)});
    const sql::Recordset read = PackedCopy(plain);
    const sql::Recordset shared = read;
    sql::Recordset kept = read;
    EXPECT_EQ(shared.At(0, 1).StringView().data(), read.At(0, 1).StringView().data());
    EXPECT_EQ(&shared.Rows(), &read.Rows());
    EXPECT_EQ(&kept.Rows(), &read.Rows());

    kept.AddRow({sql::Value("4006381333955"), sql::Value("Olive oil 1l"), sql::Value(12.25)});
    EXPECT_FALSE(kept.IsPacked());
    EXPECT_TRUE(read.IsPacked());
    EXPECT_NE(&kept.Rows(), &read.Rows());
    EXPECT_EQ(kept.RecordCount(), 3);
    EXPECT_EQ(read.RecordCount(), 2);
    EXPECT_EQ(shared.RecordCount(), 2);
    EXPECT_EQ(kept.Rows()[0][1].Text(), std::string(40, 'd'));
    EXPECT_EQ(kept.Rows()[2][1].Text(), "Olive oil 1l");
    kept.MoveLast();
    EXPECT_EQ(kept.Text("Description"), "Olive oil 1l");
    EXPECT_EQ(read.Text("description"), std::string(40, 'd'));
}

// The rows read so far are told as the reading goes and at its end; a stop
// ends the reading with ReadStopped at the next look.
TEST(PackedRecordset, TellsItsProgressAndStopsWhenAsked) {
    sql::Recordset plain({"Line", "Description"});
    for (int i = 0; i < 5000; ++i)
        plain.AddRow({sql::Value(i), sql::Value("Line " + std::to_string(i))});

    std::atomic<long long> read{-1};
    std::atomic<bool> stop{false};
    const sql::Recordset all = PackedCopy(plain, {}, &read, &stop);
    EXPECT_EQ(read.load(), 5000);
    EXPECT_EQ(all.RecordCount(), 5000);
    EXPECT_EQ(all.At(4999, 1).Text(), "Line 4999");

    // A stream that raises the stop flag once 1,500 rows are read, as a
    // Cancel pressed meanwhile does.
    class Stopping : public sql::RecordsetStream {
      public:
        Stopping(sql::Recordset rs, std::atomic<bool>& stop)
            : RecordsetStream(std::move(rs)), stop_(stop) {}
        bool Next() override {
            if (++n_ == 1500) stop_ = true;
            return RecordsetStream::Next();
        }

      private:
        std::atomic<bool>& stop_;
        int n_ = 0;
    };
    read = -1;
    Stopping rows(plain, stop);
    EXPECT_THROW(sql::Recordset::Packed(rows, {}, &read, &stop), sql::ReadStopped);
    EXPECT_EQ(read.load(), 2048);  // the look after the stop
}
