// Printing an order: the lines with a cost and a quantity in the PoReport
// design, its five texts, the order of the lines, and nothing printable.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTextDocument>

#include "core/DocumentReport.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "fixtures/PdfText.h"
#include "fixtures/ShopDb.h"
#include "fixtures/ShownReport.h"
#include "purchase_orders/OrderPrint.h"
#include "purchase_orders/OrderTestShop.h"

namespace {

using ordertest::OrderWindowTest;
using Strings = std::vector<std::string>;

class OrderPrintTest : public OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        session.reports = std::make_unique<report::Reports>();
        core::DeclareDocumentDesigns(*session.reports);
        session.ShopName = "Brivalto Test";
        session.ShopAddress = "12 Market Road";
        session.ShopPhone = "Ph 555-0100";
        AddItem(100, "Basmati Rice", 40, 60, "-", "12");
        AddItem(200, "Brown Rice", 30, 45, "-", "6");
        AddItem(300, "Sugar", 50, 55, "-", "4");
        Exec(
            "insert into PoMaster (PoNo, Types, SupplierID, GrnNo, PoDate) values "
            "(4000017, 1, 4, 0, '03/05/2024'), (4000018, 1, 4, 0, '03/05/2024')");
        // Line 2 has no quantity, so it is not printed; 4000018 prints nothing.
        const char* lines[] = {"4000017, 1, 300, 3, 50, 55", "4000017, 2, 100, 0, 40, 60",
                               "4000017, 3, 200, 6, 30, 30", "4000018, 1, 100, 5, 0, 60"};
        for (const char* l : lines)
            Exec(std::string("insert into PODetail (PoNo, R, BarCode, Qty, Cost, Price, Types, "
                             "FreeQty, Discount, P) values (") +
                 l + ", 1, 0, 0, '(1x0+0)+0')");
        w->chkAuto.SetValue(0);
        PickSupplier(*w, "Acme");
    }

    Strings Printed() {
        report::frmPrint* v = session.reports->OpenViewer();
        return v ? fixtures::ShownLinesOf(*v->CRV) : Strings{};
    }

    // The index of the first printed line holding a text; -1 for none.
    int LineOf(const std::string& part) {
        const Strings lines = Printed();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(OrderPrintTest, PrintsTheLinesWithTheFiveTextsToPdf) {
    w->PoNo.SetText("4000017");
    w->txtError.SetText(" Bar.2\r\nPrice= 1 ");
    w->BtnPrint_Click();
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->CRV->Zoom(), 95);
    const QString path = QString::fromStdString(fixtures::Folder() + "/order_print.pdf");
    ASSERT_TRUE(v->CRV->ExportPdf(path));
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* part :
         {"Brivalto Test", "12 Market Road", "Ph 555-0100", "Order No. 17", "Bar.2", "Price= 1",
          "Acme", "Sugar", "Brown Rice", "150.00", "180.00", "330.00"})
        EXPECT_TRUE(text.contains(part)) << part << "\n" << text.toStdString();
    // The line without a quantity is left out.
    EXPECT_FALSE(text.contains("Basmati")) << text.toStdString();
    EXPECT_FALSE(text.contains("4000017")) << text.toStdString();
}

// The page cuts a text too wide for its column: a 13-digit bar code is not
// one of them.
TEST_F(OrderPrintTest, AThirteenDigitBarcodePrintsWhole) {
    AddItem(8901234500013LL, "Green Tea", 10, 12, "-", "12");
    Exec(
        "insert into PODetail (PoNo, R, BarCode, Qty, Cost, Price, Types, FreeQty, Discount, P) "
        "values (4000017, 4, 8901234500013, 2, 10, 12, 1, 0, 0, '(1x0+0)+0')");
    w->PoNo.SetText("4000017");
    w->BtnPrint_Click();
    ASSERT_TRUE(fixtures::ReportRunEnded(*session.reports));
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->CRV->Document(), nullptr);
    const QString page = v->CRV->Document()->toPlainText();
    EXPECT_TRUE(page.contains("8901234500013")) << page.toStdString();
    EXPECT_FALSE(page.contains(QChar(0x2026))) << page.toStdString();
}

// The widest order a shop writes on a portrait page: costs and sales of
// 9,999,999.99, 9-digit quantities, descriptions in two scripts and a pack
// of 22 digits, wider than a pack's room in the report's own type. The
// pack prints whole on every line in a smaller type rather than cut, read
// back from the PDF.
TEST_F(OrderPrintTest, TheWidestOrderPrintsItsPackWhole) {
    Exec("delete from PODetail where PoNo=4000017");
    const char* names[] = {"Sunny Milk \u062d\u0644\u064a\u0628 1 Litre",
                           "Basmati \u0623\u0631\u0632 Rice 500 g",
                           "Sunflower Oil \u0632\u064a\u062a 1.5 L"};
    const std::string pack = "(144x99999999999999+143)+99";
    for (int r = 1; r <= 3; ++r) {
        const long long barcode = 8901234500010LL + r;
        AddItem(barcode, names[r - 1], 9999999.99, 9999999.99, "-", "144");
        Exec(
            "insert into PODetail (PoNo, R, BarCode, Qty, Cost, Price, Types, FreeQty, Discount, "
            "P) values (4000017, " +
            std::to_string(r) + ", " + std::to_string(barcode) +
            ", 999999999, 9999999.99, 9999999.99, 1, 0, 0, '" + pack + "')");
    }
    w->PoNo.SetText("4000017");
    w->BtnPrint_Click();
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    const QString path = QString::fromStdString(fixtures::Folder() + "/widest_order.pdf");
    ASSERT_TRUE(v->CRV->ExportPdf(path));
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(text.count(QString::fromStdString(pack)), 3) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
    for (int r = 1; r <= 3; ++r)
        EXPECT_TRUE(text.contains(QString::number(8901234500010LL + r))) << text.toStdString();
    EXPECT_TRUE(text.contains("9,999,999.99")) << text.toStdString();
}

// Descriptions as long as the column holds (250 letters, in two scripts)
// beside the widest packs: the descriptions wrap over several lines and
// every pack prints whole beside them, read back from the PDF, never cut
// to make room the wrapped description has given.
TEST_F(OrderPrintTest, APackPrintsWholeBesideADescriptionThatWraps) {
    Exec("delete from PODetail where PoNo=4000017");
    const std::vector<std::string> latin = {"Extra",   "Long", "Grain", "Basmati",  "Rice",
                                            "Premium", "Aged", "Sella", "Parboiled"};
    const std::vector<std::string> mixed = {"Sunflower",
                                            "\u0632\u064a\u062a",
                                            "Cooking",
                                            "Oil",
                                            "\u0646\u0628\u0627\u062a\u064a",
                                            "Refined",
                                            "Bottle"};
    const std::string descriptions[] = {fixtures::LongDescription(250, latin),
                                        fixtures::LongDescription(250, mixed),
                                        fixtures::LongDescription(150, latin)};
    const std::vector<std::string>& packs = fixtures::WidestPacks();
    for (int r = 1; r <= 3; ++r) {
        const long long barcode = 8901234500020LL + r;
        AddItem(barcode, descriptions[r - 1], 9999999.99, 9999999.99, "-", "144");
        Exec(
            "insert into PODetail (PoNo, R, BarCode, Qty, Cost, Price, Types, FreeQty, Discount, "
            "P) values (4000017, " +
            std::to_string(r) + ", " + std::to_string(barcode) +
            ", 999999999, 9999999.99, 9999999.99, 1, 0, 0, '" + packs[r % 2] + "')");
    }
    w->PoNo.SetText("4000017");
    w->BtnPrint_Click();
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    const QString path = QString::fromStdString(fixtures::Folder() + "/long_description.pdf");
    ASSERT_TRUE(v->CRV->ExportPdf(path));
    fixtures::KeepForLooking(path, "order_long_description.pdf");
    const QString text = fixtures::PdfLayoutText(path);
    EXPECT_EQ(text.count(QString::fromStdString(packs[1])), 2) << text.toStdString();
    EXPECT_EQ(text.count(QString::fromStdString(packs[0])), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
    // the descriptions wrap whole: the Latin one's last word is there
    const QString last = QString::fromStdString(descriptions[0]).section(' ', -1);
    EXPECT_TRUE(text.contains(last)) << last.toStdString() << "\n" << text.toStdString();
    for (int r = 1; r <= 3; ++r)
        EXPECT_TRUE(text.contains(QString::number(8901234500020LL + r))) << text.toStdString();
}

TEST_F(OrderPrintTest, RowWiseOrdersTheLinesByBarcode) {
    w->PoNo.SetText("4000017");
    w->BtnPrint_Click();
    EXPECT_LT(LineOf("Sugar"), LineOf("Brown Rice"));  // by line number: 300 is line 1
    w->chkRow.SetValue(1);
    w->BtnPrint_Click();
    EXPECT_GT(LineOf("Sugar"), LineOf("Brown Rice"));  // by barcode: 200 before 300
    EXPECT_GE(LineOf("Brown Rice"), 0);
}

TEST_F(OrderPrintTest, NothingPrintableIsSaid) {
    struct Case {
        const char* name;
        const char* number;
        const char* said;
    };
    const Case cases[] = {
        {"every line without a cost", "4000018", "nothing to print"},
        {"no such order", "4000099", "nothing to print"},
        {"an empty number box", "", "No order is chosen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        w->PoNo.SetText(c.number);
        w->BtnPrint_Click();
        // the lines are read off the window's thread: on a busy machine it
        // is said once they are in
        ASSERT_TRUE(fixtures::WaitUntil([&] { return prompt.Count() > 0; }));
        EXPECT_TRUE(fixtures::NoReportWindowLeft(*session.reports));
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_NE(prompt.Last().text.find(c.said), std::string::npos) << prompt.Last().text;
    }
}

TEST_F(OrderPrintTest, TheAutoCheckRunsBeforeThePrintAndFeedsItsResults) {
    w->chkAuto.SetValue(1);
    w->PoNo.SetText("4000017");
    w->BtnPrint_Click();
    EXPECT_EQ(w->txtError.Text(), "\r\nPrice= 1");  // line 3 sells at cost
    EXPECT_GE(LineOf("Price= 1"), 0);
}

TEST_F(OrderPrintTest, ThePrintedNumberLeavesOutTheSupplierId) {
    struct Case {
        const char* number;
        long long supplier;
        const char* printed;
    };
    const Case cases[] = {
        {"1234000017", 1234, "17"}, {"7000012", 7, "12"}, {"12000005", 12, "5"},
        {"4000017", 0, "4000017"},  {"4000000", 4, "0"},  {"12", 123, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(purchase_orders::PrintedOrderNumber(c.number, c.supplier), c.printed)
            << c.number << " of " << c.supplier;
}

}  // namespace
