// Every report design of the program on paper with the widest values its
// columns hold (13-digit barcodes, 9-digit figures, long Arabic-script
// names): no column that says which row it is comes out cut.

#include <gtest/gtest.h>

#include <QTextDocument>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/DocumentReport.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/sql/Recordset.h"
#include "customer_accounts/AccountDesigns.h"
#include "day_closing/CounterReport.h"
#include "fixtures/PdfText.h"
#include "fixtures/TempFolder.h"
#include "goods_received/GrnPrint.h"
#include "goods_received/ReconcileReports.h"
#include "items/ItemReports.h"
#include "purchase_orders/OrderDesigns.h"
#include "reports/ReportDesigns.h"

namespace {

const char* const kLongName = "شركة الأغذية المتحدة للتجارة والتوزيع المحدودة فرع لاهور";

void DeclareEveryDesign(report::Reports& reports) {
    items::DeclareItemDesigns(reports);
    core::DeclareDocumentDesigns(reports);
    goods_received::DeclareReconcileDesigns(reports);
    goods_received::DeclareGoodsReceivedDesigns(reports);
    customer_accounts::DeclareAccountDesigns(reports);
    day_closing::DeclareDayClosingDesigns(reports);
    reports::DeclareReportDesigns(reports);
    purchase_orders::DeclareOrderDesigns(reports);
}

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
};

// What a field holds at its widest, row by row (two rows, so that the
// barcodes and numbers differ).
struct Widest {
    enum Kind { Figure, Date, Barcode, Number, Name, Party, Other } kind = Other;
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
    auto textKind = [](const std::string& field) {
        const std::string l = Lower(field);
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
                                                     : textKind(c.field));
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

TEST(EveryDesignOnPaper, NoColumnThatSaysWhichRowItIsIsCut) {
    report::Reports reports;
    DeclareEveryDesign(reports);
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
    DeclareEveryDesign(reports);
    fixtures::TempFolder folder("texts");
    const struct {
        const char* what;
        Texts texts;
    } fillings[] = {
        {"shop names",
         {"Royal Dairies Milk 1L Pouch", "Royal Dairies Distribution Company (Pvt) Ltd",
          "(12x2+6)+1", 999.99, 1234}},
        {"Arabic names",
         {"حليب المراعي كامل الدسم لتر", "شركة الأغذية المتحدة للتجارة والتوزيع", "(24x1+12)+2",
          999.99, 1234}},
    };
    for (const auto& filling : fillings)
        for (const std::string& name : reports.Names()) {
            SCOPED_TRACE(name + " with " + filling.what);
            // Twelve columns: at these values their widest texts need more
            // than a portrait page, so only the figures, dates and the texts
            // that say which row it is are sure to print whole.
            if (name == "ItemPurchaseReport") continue;
            Filled f = Fill(reports, name, filling.texts);
            report::ReportViewer viewer;
            viewer.SetReportSource(f.design);
            viewer.ViewReport();
            const QString shown = viewer.Document()->toPlainText();
            for (const auto& c : f.design->ColumnList()) {
                if (c.align == report::Align::Right || !c.datePattern.empty() ||
                    !f.design->ColumnShown(c))
                    continue;
                for (int r = 0; r < 2; ++r) {
                    const QString value = QString::fromStdString(
                        f.fields[Lower(c.field)].At(r, filling.texts).Text());
                    EXPECT_TRUE(shown.contains(value))
                        << c.field << " (" << c.caption << "): " << value.toStdString()
                        << " is not whole on the page\n"
                        << shown.toStdString();
                }
            }
            if (name != "PoReport") continue;
            // The order and floor documents' print, read back from its PDF.
            const QString pdf = QString::fromStdString(folder.File(name + ".pdf"));
            ASSERT_TRUE(viewer.ExportPdf(pdf));
            fixtures::KeepForLooking(pdf,
                                     (std::string("80-document-") +
                                      (filling.texts.name[0] == 'R' ? "latin" : "arabic") + ".pdf")
                                         .c_str());
            const QString text = fixtures::PdfLayoutText(pdf);
            EXPECT_TRUE(text.contains(QString::fromStdString(filling.texts.other)))
                << filling.texts.other << " is cut in the PDF\n"
                << text.toStdString();
        }
}

}  // namespace
