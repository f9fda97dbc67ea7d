// The TSC route's calls, recorded, against the route's edge cases.
#include "labels/LabelRuns.h"
#include "labels/LabelSettings.h"
#include "labels/LabelTestShop.h"
#include "labels/Tsc.h"

namespace labeltest {
namespace {

using Calls = std::vector<std::string>;

// Builds a queue row in the order barcode, description, price, line number; the tests below vary
// one field at a time to reach one branch of the TSC route.
labels::QueueRow TscRow(std::int64_t barcode, const std::string& description, double price, int r) {
    return {sql::Value(barcode), description, sql::Value(price), sql::Value(r)};
}

// One fixed layout for every recorded test, so expected calls can be written out; x1, x2 and x3
// become the left edges of a strip's three labels (16, 288 and 560 in PositionsFollowTheStrip),
// and width and height open setup as "104","25".
labels::TscLayout TscLayoutFor() {
    labels::TscLayout l;
    l.printerName = "TSC TTP-244 Plus";
    l.width = "104";
    l.height = "25";
    l.x1 = 16;
    l.x2 = 288;
    l.x3 = 560;
    l.y1 = 10;
    l.y2 = 40;
    l.y3 = 85;
    l.fontName = "Arial";
    l.shopName = "Brivalto";
    return l;
}

// The recorder keeps each call PrintTsc makes as text, in order, so a test can compare the whole
// sequence or pick a call by its index.
Calls Record(const std::vector<labels::QueueRow>& rows, labels::LabelKind kind) {
    labels::TscRecorder rec;
    labels::PrintTsc(rows, kind, TscLayoutFor(), rec);
    return rec.calls;
}

// The calls' names only: the strip and port sequence.
Calls Names(const Calls& calls) {
    Calls out;
    // Keeps the text before the first '(': openport("TSC TTP-244 Plus") becomes openport.
    for (const std::string& c : calls) out.push_back(c.substr(0, c.find('(')));
    return out;
}

// The two clearbuffer calls are the run's, after setup, and the first strip's; the leading blanks
// of the description are dropped, and the price label draws the description in one line of twenty
// characters.
TEST(TscRoute, OnePriceLabelIsOneStripWithItsLeftLabel) {
    EXPECT_EQ(Record({TscRow(987, "  Basmati Rice Premium Quality 5kg", 120, 4)},
                     labels::LabelKind::Price),
              (Calls{
                  R"(openport("TSC TTP-244 Plus"))",
                  R"(setup("104","25","3","10","0","3","0"))",
                  "clearbuffer()",
                  "clearbuffer()",
                  R"(windowsfont(16,20,25,0,2,0,"Arial","Brivalto"))",
                  R"(windowsfont(16,40,70,0,0,0,"Arial"," Rs.120"))",
                  R"(windowsfont(8,105,23,0,2,0,"Arial","Basmati Rice Premium"))",
                  R"(windowsfont(16,130,26,0,2,0,"Arial","       987(4)  "))",
                  R"(printlabel("1","1"))",
                  "closeport()",
              }));
}

// The barcode symbol is the barcode right-aligned in six characters, "   987", and the description
// is drawn on two lines, at 85 and 105.
TEST(TscRoute, OneBarcodeLabelDrawsTheLastSixCharactersAndTwoDescriptionLines) {
    EXPECT_EQ(Record({TscRow(987, "Basmati Rice Premium Quality 5kg", 120, 4)},
                     labels::LabelKind::Barcode),
              (Calls{
                  R"(openport("TSC TTP-244 Plus"))",
                  R"(setup("104","25","3","10","0","3","0"))",
                  "clearbuffer()",
                  "clearbuffer()",
                  R"(windowsfont(16,10,25,0,2,0,"Arial","Brivalto"))",
                  R"(barcode("16","40","39","40","0","0","2","4","   987"))",
                  R"(windowsfont(16,125,26,0,2,0,"Arial","987(4)      Rs.120"))",
                  R"(windowsfont(16,85,21,0,0,0,"Arial","Basmati Rice Premium"))",
                  R"(windowsfont(16,105,21,0,0,0,"Arial","Quality 5kg"))",
                  R"(printlabel("1","1"))",
                  "closeport()",
              }));
}

// Strips: a full strip is printed at its third label and the port closed;
// every later strip opens the port again; a part strip is printed at the end.
TEST(TscRoute, StripsOpenPrintAndCloseThePort) {
    // Each price label is four windowsfont calls: shop name, price, description and code line.
    const Calls price4 = {"windowsfont", "windowsfont", "windowsfont", "windowsfont"};
    // The first strip uses the port the run opened; a full strip of three labels ends with an
    // extra clearbuffer after printlabel.
    auto strip = [&](int labels, bool first, bool full) {
        Calls c;
        if (!first) c.push_back("openport");
        c.push_back("clearbuffer");
        for (int i = 0; i < labels; ++i) c.insert(c.end(), price4.begin(), price4.end());
        c.push_back("printlabel");
        if (full) c.push_back("clearbuffer");
        c.push_back("closeport");
        return c;
    };
    // Every run with rows starts with openport, setup and clearbuffer before its strips.
    auto run = [&](std::initializer_list<Calls> strips) {
        Calls c = {"openport", "setup", "clearbuffer"};
        for (const Calls& s : strips) c.insert(c.end(), s.begin(), s.end());
        return c;
    };
    const struct {
        int rows;
        Calls expected;
    } cases[] = {
        {1, run({strip(1, true, false)})},
        {3, run({strip(3, true, true)})},
        {4, run({strip(3, true, true), strip(1, false, false)})},
        {7, run({strip(3, true, true), strip(3, false, true), strip(1, false, false)})},
    };
    for (const auto& c : cases) {
        std::vector<labels::QueueRow> rows(c.rows, TscRow(123, "Salt", 20, 1));
        EXPECT_EQ(Names(Record(rows, labels::LabelKind::Price)), c.expected) << c.rows << " rows";
    }
    // With no rows the port is never opened, so no call at all is made.
    EXPECT_TRUE(Record({}, labels::LabelKind::Price).empty());
}

TEST(TscRoute, PositionsFollowTheStrip) {
    const Calls calls = Record({TscRow(1, "A", 9, 1), TscRow(2, "B", 9, 1), TscRow(3, "C", 9, 1)},
                               labels::LabelKind::Price);
    // Indices 0 to 3 are the run's opening and the strip's clearbuffer; each label then takes four
    // calls, so the labels start at 4, 8 and 12, each at its own x.
    EXPECT_EQ(calls[4].rfind("windowsfont(16,", 0), 0u);
    EXPECT_EQ(calls[8].rfind("windowsfont(288,", 0), 0u);
    EXPECT_EQ(calls[12].rfind("windowsfont(560,", 0), 0u);
}

// The text is " Rs." and the price, cut to its last seven characters: " Rs.5" is shorter and kept
// whole, " Rs.12500" loses " R", and 12.5 keeps its decimals.
TEST(TscRoute, PriceTextsKeepTheirLastSevenCharacters) {
    const struct {
        double price;
        const char* text;
    } cases[] = {
        {120, " Rs.120"}, {5, " Rs.5"}, {1250, "Rs.1250"}, {12500, "s.12500"}, {12.5, "Rs.12.5"}};
    for (const auto& c : cases) {
        const Calls calls = Record({TscRow(1, "Salt", c.price, 1)}, labels::LabelKind::Price);
        EXPECT_EQ(calls[5], std::string(R"(windowsfont(16,40,70,0,0,0,"Arial",")") + c.text + "\")")
            << c.price;
    }
}

// The symbol is the barcode's last six characters; the code line is "barcode(r)" cut to ten
// characters, padded to twelve, then the price: 8964000123456 gives "8964000123" and 12345678
// gives "12345678(4"; r 0 still prints "(0)".
TEST(TscRoute, BarcodeLabelContentAndCodeLine) {
    const struct {
        std::int64_t barcode;
        int r;
        const char* symbol;
        const char* codeLine;
    } cases[] = {
        {123, 4, "   123", "123(4)      Rs.120"},
        {8964000123456, 4, "123456", "8964000123  Rs.120"},
        {12345678, 4, "345678", "12345678(4  Rs.120"},
        {55, 0, "    55", "55(0)       Rs.120"},
    };
    for (const auto& c : cases) {
        const Calls calls =
            Record({TscRow(c.barcode, "Salt", 120, c.r)}, labels::LabelKind::Barcode);
        EXPECT_EQ(calls[5], std::string(R"(barcode("16","40","39","40","0","0","2","4",")") +
                                c.symbol + "\")");
        EXPECT_EQ(calls[6],
                  std::string(R"(windowsfont(16,125,26,0,2,0,"Arial",")") + c.codeLine + "\")");
    }
}

TEST(TscRoute, BarcodeLabelDescriptionLines) {
    const std::string twenty(20, 'a'), twentyOne(21, 'b'), thirty = std::string(26, 'c') + "dddd";
    const std::string sixty = std::string(26, 'e') + std::string(26, 'f') + "gggggggg";
    // Keeps only the description calls, from index 7 up to printlabel and closeport.
    auto descriptionCalls = [](const std::string& d) {
        const Calls calls = Record({TscRow(1, d, 9, 1)}, labels::LabelKind::Barcode);
        return Calls(calls.begin() + 7, calls.end() - 2);
    };
    // Twenty characters or fewer fit one line in the larger font, drawn from x 13; from 21
    // characters the smaller font is used, and longer text breaks into lines of 26 characters, the
    // second line also cut at 26, so the sixty-character text loses its last eight.
    EXPECT_EQ(descriptionCalls(twenty),
              (Calls{"windowsfont(13,85,25,0,0,0,\"Arial\",\"" + twenty + "\")"}));
    EXPECT_EQ(descriptionCalls(twentyOne),
              (Calls{"windowsfont(16,85,21,0,0,0,\"Arial\",\"" + twentyOne + "\")"}));
    EXPECT_EQ(descriptionCalls(thirty),
              (Calls{"windowsfont(16,85,21,0,0,0,\"Arial\",\"" + std::string(26, 'c') + "\")",
                     "windowsfont(16,105,21,0,0,0,\"Arial\",\"dddd\")"}));
    EXPECT_EQ(descriptionCalls(sixty),
              (Calls{"windowsfont(16,85,21,0,0,0,\"Arial\",\"" + std::string(26, 'e') + "\")",
                     "windowsfont(16,105,21,0,0,0,\"Arial\",\"" + std::string(26, 'f') + "\")"}));
}

// TSPL strings carry a double quote as \["], so a description cannot end
// the string and add commands.
TEST(TscRoute, TsplEscapesQuotesAndSendsEachOpening) {
    std::vector<QByteArray> batches;
    // The port hands each batch to this callback; four rows are a full strip and a part strip, so
    // two openings and two batches, each with one PRINT.
    labels::TsplPort tspl([&](const std::string&, const QByteArray& b) { batches.push_back(b); });
    std::vector<labels::QueueRow> rows(4, TscRow(123, "12\" PIZZA\"\r\nPRINT 99", 20, 1));
    labels::PrintTsc(rows, labels::LabelKind::Price, TscLayoutFor(), tspl);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].left(60).toStdString(),
              "SIZE 104 mm,25 mm\r\nGAP 3 mm,0 mm\r\nSPEED 3\r\nDENSITY 10\r\nCODEP");
    // The quotes become \["] and carriage return and line feed each become a blank, so "PRINT 99"
    // stays inside the string.
    EXPECT_NE(batches[0].indexOf("\"12\\[\"] PIZZA\\[\"]  PRINT 99\""), -1)
        << batches[0].toStdString();
    EXPECT_EQ(batches[0].count("PRINT 1,1\r\n"), 1);
    EXPECT_EQ(batches[1].count("PRINT 1,1\r\n"), 1);
    // Sent returns every batch, joined in the order sent.
    EXPECT_EQ(tspl.Sent(), batches[0] + batches[1]);
}

// A whole TSC run: "All" gives lines their quantity, a line without a
// number prints (0) and comes last, the settings row gives the positions.
class TscRun : public LabelShop {};

TEST_F(TscRun, AllAndABlankLineNumberThroughTheWholeRun) {
    // The setting row gives the printer name, the three left edges 20, 300 and 580, the row's y
    // value and the font.
    AddSetting(kComputer, "tsc ttp-244 plus", 20, 300, 580, 100, "Tahoma");
    AddLine("", "55", "tea", "1", "", "9");
    AddLine("2", "66", "milk", "2", "5", "9");
    labels::RunOptions o;
    o.all = true;
    labels::TscRecorder rec;
    const labels::RunResult run =
        labels::RunOrderLabels(session, grid, o, labels::LabelKind::Price, &rec);
    ASSERT_EQ(run.labels.size(), 3u);
    EXPECT_EQ(rec.calls[0], R"(openport("tsc ttp-244 plus"))");
    EXPECT_EQ(rec.calls[1], R"(setup("104","25","3","10","0","3","0"))");
    // Line 2 twice (its quantity, not its count), then the unnumbered line.
    EXPECT_EQ(rec.calls[7], R"(windowsfont(20,220,26,0,2,0,"Tahoma","       66(2)  "))");
    EXPECT_EQ(rec.calls[11], R"(windowsfont(300,220,26,0,2,0,"Tahoma","       66(2)  "))");
    EXPECT_EQ(rec.calls[15], R"(windowsfont(580,220,26,0,2,0,"Tahoma","       55(0)  "))");
    EXPECT_EQ(rec.calls.back(), "closeport()");
    // Both lines are marked printed with "-".
    EXPECT_EQ(reftest::Column(grid, "BarQty"), (std::vector<std::string>{"-", "-"}));
}

// A row without the label's size (made cell by cell before the save held
// it to its size) is refused at the run, naming the cell: the printer is
// never sent "SIZE  mm, mm" and no line is marked printed.
TEST_F(TscRun, ARowWithoutItsSizeIsRefusedNamingTheCell) {
    // Each round nulls one size column of an otherwise complete settings row, after the delete
    // leaves only the new row.
    for (const char* size : {"X0", "Y0"}) {
        SCOPED_TRACE(size);
        session.MainConnection->Execute("delete from TscSetting");
        AddSetting(kComputer, "tsc ttp-244 plus", 20, 300, 580, 100, "Tahoma");
        session.MainConnection->Execute(std::string("update TscSetting set ") + size + " = null");
        // The grid is cleared so each round has only its one line.
        grid.RemoveAll();
        AddLine("1", "55", "tea", "1", "", "9");
        labels::RunOptions o;
        o.all = true;
        labels::TscRecorder rec;
        try {
            labels::RunOrderLabels(session, grid, o, labels::LabelKind::Price, &rec);
            ADD_FAILURE() << "the run went on";
        } catch (const labels::LabelRunRefused& e) {
            EXPECT_EQ(std::string(e.what()).rfind(
                          std::string("No labels were printed: the label setting ") + size, 0),
                      0u)
                << e.what();
        }
        // Refused before the port opens: nothing recorded and BarQty left blank, as it was.
        EXPECT_TRUE(rec.calls.empty());
        EXPECT_EQ(reftest::Column(grid, "BarQty"), (std::vector<std::string>{""}));
    }
}

}  // namespace
}  // namespace labeltest
