// Every report design of the program on paper with the widest values its
// columns hold (13-digit barcodes, 9-digit figures, long Arabic-script
// names): no column that says which row it is comes out cut.

#include <gtest/gtest.h>

#include <QTextDocument>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/startup/DemoShop.h"
#include "app/wiring/Wiring.h"
#include "core/Connections.h"
#include "core/DocumentReport.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/sql/Connection.h"
#include "core/sql/DataSources.h"
#include "core/sql/Recordset.h"
#include "fixtures/PdfText.h"
#include "fixtures/TempFolder.h"
#include "items/ItemReports.h"
#include "rules/DocumentLines.h"

namespace {

const char* const kLongName = "شركة الأغذية المتحدة للتجارة والتوزيع المحدودة فرع لاهور";

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The texts a filling puts in the name and the other text fields.
struct Texts {
    std::string name = kLongName;
    std::string party = kLongName;  // suppliers' and customers' names
    std::string other = "Cartons of twelve";
    double figure = 999999999.99;
    int number = 123456789;
    std::string pack = "(24x99999+23)+12";  // a pack text as the entry windows write it
};

// What a field holds at its widest, row by row (two rows, so that the
// barcodes and numbers differ).
struct Widest {
    enum Kind { Figure, Date, Barcode, Number, Name, Party, Pack, Other } kind = Other;
    sql::Value At(int row, const Texts& texts = {}) const {
        switch (kind) {
            case Figure:
                return sql::Value(texts.figure - row);
            case Date:
                return sql::Value::Date(row ? "2026-03-09 23:59:00" : "2026-03-08 00:01:00");
            case Barcode:
                return sql::Value(row ? "8960001000127" : "8960001000110");
            case Number:
                return sql::Value(std::to_string(texts.number - row));
            case Name:
                return sql::Value(texts.name + (row ? " 2" : " 1"));
            case Party:
                return sql::Value(texts.party + (row ? " 2" : " 1"));
            case Pack:
                return sql::Value(texts.pack);
            case Other:
                return sql::Value(texts.other);
        }
        return {};
    }
};

// The fields a design and its subreports read, with what each holds.
void Fields(const report::Design& d, std::map<std::string, Widest>& out) {
    auto add = [&](const std::string& f, Widest::Kind k) {
        if (f.empty()) return;
        auto [it, fresh] = out.emplace(Lower(f), Widest{k});
        if (!fresh && k == Widest::Figure) it->second.kind = k;
    };
    auto textKind = [](const std::string& field, const std::string& caption = {}) {
        const std::string l = Lower(field);
        // a pack text, a book number
        if (l == "p" || l.find("pack") != std::string::npos) return Widest::Pack;
        if (Lower(caption).find("book") != std::string::npos) return Widest::Number;
        if (!report::IdentifiesRow(field)) return Widest::Other;
        if (l.find("barcode") != std::string::npos) return Widest::Barcode;
        if ((l.find("supplier") != std::string::npos || l.find("customer") != std::string::npos) &&
            l.find("name") != std::string::npos)
            return Widest::Party;
        if (l.find("name") != std::string::npos || l.find("description") != std::string::npos ||
            l.find("account") != std::string::npos || l.find("item") != std::string::npos)
            return Widest::Name;
        return Widest::Number;
    };
    for (const auto& c : d.ColumnList())
        add(c.field, c.align == report::Align::Right ? Widest::Figure
                     : !c.datePattern.empty()        ? Widest::Date
                                                     : textKind(c.field, c.caption));
    for (const auto& g : d.Groups()) {
        add(g.field, g.datePattern.empty() ? textKind(g.field) : Widest::Date);
        for (const auto& s : g.totals) add(s.field, Widest::Figure);
    }
    for (const auto& s : d.ReportTotals()) add(s.field, Widest::Figure);
    for (const auto& x : d.CrossTabs()) {
        add(x.rowField, x.rowDatePattern.empty() ? Widest::Name : Widest::Date);
        add(x.columnField,
            Lower(x.columnField).find("date") != std::string::npos ? Widest::Date : Widest::Number);
        add(x.valueField, Widest::Figure);
    }
    for (const auto& s : d.Subreports())
        if (s.design) Fields(*s.design, out);
}

void Feed(report::Design& d, const std::shared_ptr<const sql::Recordset>& rows) {
    d.SetDataSource(rows);
    for (const auto& s : d.Subreports())
        if (s.design) Feed(*s.design, rows);
}

bool Ascii(const QString& t) {
    for (const QChar ch : t)
        if (ch.unicode() >= 0x80) return false;
    return true;
}

// What a design's rows look like read back from its PDF: no text cut short
// (an ellipsis), every shown column's caption whole, and each detail row's
// figures, dates and short texts (everything but its long texts of words,
// which may wrap) whole on one line of one page: no amount moved to a line
// of its own, no pack or book number cut.
void ExpectWholeOnPaper(const QString& pdf, const report::Design& d) {
    std::vector<fixtures::PdfWord> words = fixtures::PdfWords(pdf);
    ASSERT_FALSE(words.empty()) << pdf.toStdString();
    for (const fixtures::PdfWord& w : words)
        EXPECT_FALSE(w.text.contains(QChar(0x2026)))
            << "\"" << w.text.toStdString() << "\" is cut on page " << w.page;
    // as typed: the PDF's ligatures ("fi" in "Profit") apart
    for (fixtures::PdfWord& w : words) w.text = w.text.normalized(QString::NormalizationForm_KC);
    auto has = [&](const QString& word) {
        return std::any_of(words.begin(), words.end(),
                           [&](const fixtures::PdfWord& w) { return w.text == word; });
    };
    std::vector<const report::Column*> shown;
    for (const auto& c : d.ColumnList())
        if (d.ColumnShown(c)) shown.push_back(&c);
    if (!d.IsSectionSuppressed("PageHeader"))
        for (const report::Column* c : shown) {
            const std::string caption =
                c->captionText.empty() ? c->caption : d.GetText(c->captionText);
            for (const QString& w : QString::fromStdString(caption).split(' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(has(w)) << "the caption " << caption << " is not whole\n"
                                    << fixtures::PdfLayoutText(pdf).toStdString();
        }
    if (d.IsSectionSuppressed("Details") || !d.Data()) return;
    const sql::Recordset& rows = *d.Data();
    for (int r = 0; r < rows.RecordCount(); ++r) {
        QStringList expected;
        for (const report::Column* c : shown) {
            if (c->wraps) continue;
            const int f = rows.FieldIndex(c->field);
            if (f < 0) continue;
            const sql::Value v = rows.At(r, f);
            if (v.IsNull()) continue;
            if (c->blankZero && c->align == report::Align::Right && v.Number() == 0) continue;
            if (c->suppressRepeats) continue;
            const QString text =
                QString::fromStdString(report::FormatValue(v, c->number, c->datePattern));
            for (const QString& w : text.split(' ', Qt::SkipEmptyParts))
                if (Ascii(w)) expected << w;
        }
        if (expected.isEmpty()) continue;
        bool oneLine = false;
        for (const fixtures::PdfWord& first : words) {
            if (first.text != expected.front()) continue;
            oneLine = std::all_of(expected.begin(), expected.end(), [&](const QString& e) {
                return std::any_of(words.begin(), words.end(), [&](const fixtures::PdfWord& w) {
                    return w.page == first.page && std::abs(w.yMin - first.yMin) < 2 && w.text == e;
                });
            });
            if (oneLine) break;
        }
        EXPECT_TRUE(oneLine) << "row " << r + 1
                             << " is not whole on one line: " << expected.join(" | ").toStdString()
                             << "\n"
                             << fixtures::PdfLayoutText(pdf).toStdString();
    }
}

TEST(EveryDesignOnPaper, NoColumnThatSaysWhichRowItIsIsCut) {
    report::Reports reports;
    core::wiring::DeclareEveryDesign(reports);
    fixtures::TempFolder folder("designs");
    const std::vector<std::string> names = reports.Names();
    ASSERT_GE(names.size(), 30u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto d = reports.New(name);
        std::map<std::string, Widest> fields;
        Fields(*d, fields);
        std::vector<std::string> columns;
        for (const auto& [f, w] : fields) columns.push_back(f);
        auto rows = std::make_shared<sql::Recordset>(columns);
        for (int r = 0; r < 2; ++r) {
            std::vector<sql::Value> row;
            for (const auto& [f, w] : fields) row.push_back(w.At(r));
            rows->AddRow(std::move(row));
        }
        Feed(*d, rows);

        report::ReportViewer viewer;
        viewer.SetReportSource(d);
        viewer.ViewReport();
        // On the page: every value of a column that says which row it is,
        // whole (a wrapped one word by word), and no text cut short.
        ASSERT_NE(viewer.Document(), nullptr);
        const QString shown = viewer.Document()->toPlainText();
        std::set<std::string> keyFields;
        for (const auto& c : d->ColumnList())
            if (c.identifies && c.align != report::Align::Right && c.datePattern.empty() &&
                d->ColumnShown(c))
                keyFields.insert(Lower(c.field));
        for (const std::string& f : keyFields)
            for (int r = 0; r < 2; ++r) {
                const QString value = QString::fromStdString(fields[f].At(r).Text());
                for (const QString& word : value.split(' ', Qt::SkipEmptyParts))
                    EXPECT_TRUE(shown.contains(word))
                        << f << ": " << word.toStdString() << " of " << value.toStdString()
                        << " is not on the page";
            }

        // Read back from the PDF: the barcodes and numbers whole, on the page.
        const QString pdf = QString::fromStdString(folder.File(name + ".pdf"));
        ASSERT_TRUE(viewer.ExportPdf(pdf));
        if (name == "AllBillReport" || name == "DepartmentNetPurchaseRpt" ||
            name == "PurchaseReport" || name == "ItemReports" || name == "PoReport")
            fixtures::KeepForLooking(pdf, (name + "_widest.pdf").c_str());
        const QString text = fixtures::PdfLayoutText(pdf);
        for (const std::string& f : keyFields) {
            if (fields[f].kind != Widest::Barcode && fields[f].kind != Widest::Number) continue;
            for (int r = 0; r < 2; ++r)
                EXPECT_TRUE(text.contains(QString::fromStdString(fields[f].At(r).Text())))
                    << f << " " << fields[f].At(r).Text() << "\n"
                    << text.toStdString();
        }
        for (const fixtures::PdfWord& w : fixtures::PdfWords(pdf))
            EXPECT_LE(w.xMax, w.pageWidth) << w.text.toStdString() << " runs off page " << w.page;
    }
}

// A design filled with the texts given, two rows, and shown.
struct Filled {
    std::shared_ptr<report::Design> design;
    std::map<std::string, Widest> fields;
};

Filled Fill(report::Reports& reports, const std::string& name, const Texts& texts) {
    Filled f;
    f.design = reports.New(name);
    Fields(*f.design, f.fields);
    std::vector<std::string> columns;
    for (const auto& [field, w] : f.fields) columns.push_back(field);
    auto rows = std::make_shared<sql::Recordset>(columns);
    for (int r = 0; r < 2; ++r) {
        std::vector<sql::Value> row;
        for (const auto& [field, w] : f.fields) row.push_back(w.At(r, texts));
        rows->AddRow(std::move(row));
    }
    Feed(*f.design, rows);
    return f;
}

// Every text column of every design, filled with a shop's names, pack
// texts and figures, prints whole where the page has room for them,
// whatever its group footers' labels say ("Total <supplier>" runs on over
// the empty cells after it and widens no column).
TEST(EveryDesignOnPaper, EveryTextWholeWhereThePageHasRoom) {
    report::Reports reports;
    core::wiring::DeclareEveryDesign(reports);
    fixtures::TempFolder folder("texts");
    const struct {
        const char* what;
        Texts texts;
    } fillings[] = {
        {"shop names",
         {"Royal Dairies Milk 1L Pouch", "Royal Dairies Distribution Company (Pvt) Ltd",
          "Cartons of twelve", 999.99, 1234, "(12x2+6)+1"}},
        {"Arabic names",
         {"حليب المراعي كامل الدسم لتر", "شركة الأغذية المتحدة للتجارة والتوزيع", "(24x1+12)+2",
          999.99, 1234, "(24x1+12)+2"}},
    };
    for (const auto& filling : fillings)
        for (const std::string& name : reports.Names()) {
            SCOPED_TRACE(name + " with " + filling.what);
            Filled f = Fill(reports, name, filling.texts);
            report::ReportViewer viewer;
            viewer.SetReportSource(f.design);
            viewer.ViewReport();
            ASSERT_NE(viewer.Document(), nullptr);
            const QString shown = viewer.Document()->toPlainText();
            for (const auto& c : f.design->ColumnList()) {
                if (c.align == report::Align::Right || !c.datePattern.empty() ||
                    !f.design->ColumnShown(c))
                    continue;
                for (int r = 0; r < 2; ++r) {
                    const QString value = QString::fromStdString(
                        f.fields[Lower(c.field)].At(r, filling.texts).Text());
                    // a long text of words may wrap under its column
                    const QStringList parts =
                        c.wraps ? value.split(' ', Qt::SkipEmptyParts) : QStringList{value};
                    for (const QString& part : parts)
                        EXPECT_TRUE(shown.contains(part))
                            << c.field << " (" << c.caption << "): " << part.toStdString() << " of "
                            << value.toStdString() << " is not whole on the page\n"
                            << shown.toStdString();
                }
            }
            // Read back from its PDF: nothing cut, every row on its line.
            const QString pdf = QString::fromStdString(
                folder.File(name + (filling.texts.name[0] == 'R' ? "-latin" : "-arabic") + ".pdf"));
            ASSERT_TRUE(viewer.ExportPdf(pdf));
            ExpectWholeOnPaper(pdf, *f.design);
            if (name != "PoReport") continue;
            // The order and floor documents' print.
            fixtures::KeepForLooking(pdf,
                                     (std::string("80-document-") +
                                      (filling.texts.name[0] == 'R' ? "latin" : "arabic") + ".pdf")
                                         .c_str());
            const QString text = fixtures::PdfLayoutText(pdf);
            EXPECT_TRUE(text.contains(QString::fromStdString(filling.texts.pack)))
                << filling.texts.pack << " is cut in the PDF\n"
                << text.toStdString();
        }
}

// The widest values a shop stores, in every design: 9-digit figures and
// numbers, 13-digit barcodes, 60-letter descriptions in Arabic and English
// script, long pack texts. On a portrait page where it holds them, else on
// a landscape one: nothing cut, and each row whole on its line.
TEST(EveryDesignOnPaper, TheWidestValuesPrintWholeOnTheirRows) {
    report::Reports reports;
    core::wiring::DeclareEveryDesign(reports);
    fixtures::TempFolder folder("widest");
    Texts widest;
    widest.name = "حليب المراعي كامل الدسم Royal Full Cream Milk Pouch 1Litre";  // 60 with " 1"
    widest.party = "شركة الأغذية المتحدة للتجارة Royal Dairies Distribution Ltd";
    widest.pack = "(144x9999999+143)+99";
    for (const std::string& name : reports.Names()) {
        SCOPED_TRACE(name);
        Filled f = Fill(reports, name, widest);
        report::ReportViewer viewer;
        viewer.SetReportSource(f.design);
        viewer.ViewReport();
        const QString pdf = QString::fromStdString(folder.File(name + ".pdf"));
        ASSERT_TRUE(viewer.ExportPdf(pdf));
        if (name == "PoReport" || name == "ItemPurchaseReport")
            fixtures::KeepForLooking(pdf, (name + "_widest_values.pdf").c_str());
        ExpectWholeOnPaper(pdf, *f.design);
    }
}

// The demo shop's own order, as the order window prints it: Royal Dairies'
// first order, 4000001, whose descriptions are the demo's longest.
TEST(EveryDesignOnPaper, TheDemoShopsOwnOrderPrintsWhole) {
    fixtures::TempFolder folder("demo_order");
    core::Settings settings = core::Settings::Defaults(folder.File("data"));
    core::startup::DemoOptions options;
    options.adminPassword = "demo-order-1";
    core::startup::CreateDemoShop(settings, options);
    core::Session session;
    settings.ApplyTo(session);
    auto connection =
        sql::DataSources(settings.DataSourceConfig()).Make(core::MainProperties(session));
    connection->Open();
    const sql::Recordset lines = rules::documents::WithLineTotals(
        connection->Execute(" Select * from PoReport Where not  Cost*Qty=0 and   types=1 and "
                            "PoNo=4000001  Order by R "));
    ASSERT_EQ(lines.RecordCount(), 7);
    ASSERT_EQ(lines.At(0, lines.FieldIndex("SupplierName")).Text(), "Royal Dairies");

    report::Reports reports;
    core::DeclareDocumentDesigns(reports);
    auto design = reports.New("PoReport");
    design->SetText("ShopName", "Brivalto Stores");
    design->SetText("PoNo", "Order No. 1");
    design->SetDataSource(lines);
    report::ReportViewer viewer;
    viewer.SetReportSource(design);
    viewer.ViewReport();
    const QString pdf = QString::fromStdString(folder.File("order-4000001.pdf"));
    ASSERT_TRUE(viewer.ExportPdf(pdf));
    fixtures::KeepForLooking(pdf, "demo_order_4000001.pdf");
    ExpectWholeOnPaper(pdf, *design);
    // every pack as the order holds it, whole
    const QString text = fixtures::PdfLayoutText(pdf);
    for (int r = 0; r < lines.RecordCount(); ++r) {
        const QString pack = QString::fromStdString(lines.At(r, lines.FieldIndex("P")).Text());
        EXPECT_TRUE(text.contains(pack)) << pack.toStdString() << "\n" << text.toStdString();
    }
}

// The order window's stock lists end with the count of their items: with
// a hundred items or more, the purchased and sold quantities shown and the
// shop's long descriptions, the count prints whole ("Items 112") on the
// totals' line, though its column holds short figures.
TEST(EveryDesignOnPaper, AStockListsClosingCountPrintsWhole) {
    report::Reports reports;
    items::DeclareItemDesigns(reports);
    fixtures::TempFolder folder("stock_list");
    auto rows = std::make_shared<sql::Recordset>(std::vector<std::string>{
        "BARCODE", "Description", "COST", "Price", "PurchaseQty", "SaleQty"});
    for (int i = 0; i < 112; ++i)
        rows->AddRow({sql::Value(std::to_string(8960001000000LL + i)),
                      sql::Value("Royal Full Cream Milk Pouch family pack 1 litre no " +
                                 std::to_string(i + 1)),
                      sql::Value(4.5 + i % 7), sql::Value(5.25 + i % 7), sql::Value(i % 5),
                      sql::Value(i % 3)});
    auto design = reports.New("ItemReports");
    // as the order window's stock lists show it
    design->SetText("Title", "Stock List");
    for (const char* shown : {"PurchaseQty", "SaleQty", "PrintDate"})
        design->Suppress(shown, false);
    design->SetDataSource(rows);
    report::ReportViewer viewer;
    viewer.SetReportSource(design);
    viewer.ViewReport();
    const QString pdf = QString::fromStdString(folder.File("stock.pdf"));
    ASSERT_TRUE(viewer.ExportPdf(pdf));
    ExpectWholeOnPaper(pdf, *design);
    const std::vector<fixtures::PdfWord> words = fixtures::PdfWords(pdf);
    const auto items = std::find_if(words.begin(), words.end(),
                                    [](const fixtures::PdfWord& w) { return w.text == "Items"; });
    ASSERT_NE(items, words.end()) << fixtures::PdfLayoutText(pdf).toStdString();
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](const fixtures::PdfWord& w) {
        return w.text == "112" && w.page == items->page && std::abs(w.yMin - items->yMin) < 2 &&
               w.xMin > items->xMax;
    })) << fixtures::PdfLayoutText(pdf).toStdString();
}

}  // namespace
