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

// What a field holds at its widest, row by row (two rows, so that the
// barcodes and numbers differ).
struct Widest {
    enum Kind { Figure, Date, Barcode, Number, Name, Other } kind = Other;
    sql::Value At(int row) const {
        switch (kind) {
            case Figure:
                return sql::Value(999999999.99 - row);
            case Date:
                return sql::Value::Date(row ? "2026-03-09 23:59:00" : "2026-03-08 00:01:00");
            case Barcode:
                return sql::Value(row ? "8960001000127" : "8960001000110");
            case Number:
                return sql::Value(row ? "123456788" : "123456789");
            case Name:
                return sql::Value(std::string(kLongName) + (row ? " 2" : " 1"));
            case Other:
                return sql::Value("Cartons of twelve");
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

}  // namespace
