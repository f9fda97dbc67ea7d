// The pages of a long report are counted line by line, not laid out in one
// document: the pages counted must be the pages the whole report set in one
// paginated document gives (the way every report was printed before), line
// for line, and the totals of the groups must stand on them.

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <map>

#include "core/report/Design.h"
#include "core/report/Pages.h"
#include "core/report/Render.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"

using namespace report;

namespace {

// A figure as the shop reads it: thousands grouped, two decimals.
std::string MoneyText(double v) {
    const long long cents = std::llround(std::fabs(v) * 100);
    std::string whole = std::to_string(cents / 100);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, ",");
    char tail[8];
    std::snprintf(tail, sizeof tail, ".%02lld", cents % 100);
    return (v < 0 ? "-" : "") + whole + tail;
}

// Bill lines of five counters over days whose day (1 to 12) is not their
// month, 13-digit bar codes, names in Latin and Arabic script, figures up to
// nine digits; the sums each counter's total must show.
struct LongBillLines {
    sql::Recordset rows{
        {"CounterID", "BillDate", "BillNo", "BarCode", "Description", "Qty", "Price", "Total"}};
    std::map<int, double> counterTotal;
    double grand = 0;
};

LongBillLines MakeBillLines(int count, bool longNames) {
    static const char* const names[] = {
        "Basmati rice 5kg",
        "\u0632\u064a\u062a \u0632\u064a\u062a\u0648\u0646 1 \u0644\u062a\u0631",
        "Olive oil 1l",
        "\u062e\u0628\u0632 \u0639\u0631\u0628\u064a",
        "Brown loaf",
        "\u0634\u0627\u064a \u0623\u062e\u0636\u0631 Green tea 100g"};
    LongBillLines b;
    const int perCounter = (count + 4) / 5;
    for (int i = 0; i < count; ++i) {
        const int counter = 1 + i / perCounter;
        const int day = 1 + (i / 97) % 12;
        const int month = day == 12 ? 1 : day + 1;  // never the day's own number
        char date[32];
        std::snprintf(date, sizeof date, "2026-%02d-%02d 00:00:00", month, day);
        std::string name = names[i % 6];
        if (longNames && i % 7 == 0)
            name +=
                " with a long description that runs on over several words \u0641\u064a "
                "\u0627\u0644\u0633\u0648\u0642";
        const double qty = 1 + i % 4;
        const double price = i % 53 == 0 ? 123456789.25 : 10.5 + i % 900;
        const double total = qty * price;
        b.rows.AddRow({sql::Value(counter), sql::Value::Date(date),
                       sql::Value(std::to_string(100000 + i / 6)),
                       sql::Value(std::to_string(4006381333931LL + i * 7LL)), sql::Value(name),
                       sql::Value(qty), sql::Value(price), sql::Value(total)});
        b.counterTotal[counter] += total;
        b.grand += total;
    }
    return b;
}

std::shared_ptr<Design> Listing(const sql::Recordset& rows, bool landscape, bool dayPerPage,
                                const std::string& title) {
    auto d = std::make_shared<Design>("LongListing");
    Group byDay = By("BillDate", "Day: ", {Sum("Total")}, "Day Total", Order::Original);
    byDay.datePattern = "dd/mm/yyyy";
    byDay.newPage = dayPerPage;
    d->Text("ShopName", Place::ReportHeader, "Brivalto", Style::Title)
        .Text("Title", Place::ReportHeader, title, Style::Heading)
        .Text("DateRange", Place::PageHeader, "From: 01/02/2026 To: 12/01/2026")
        .Columns({Day("BillDate", "Date"), Txt("BillNo", "Bill", 7), Txt("BarCode", "Bar Code", 14),
                  Txt("Description", "Description", 30), Num("Qty", "Qty", 9, 3),
                  Num("Price", "Price", 14), Num("Total", "Amount", 16)})
        .GroupBy(By("CounterID", "Counter: ", {Sum("Qty"), Sum("Total")}, "Counter Total",
                    Order::Original))
        .GroupBy(byDay)
        .Totals({Sum("Qty"), Sum("Total")}, "Grand Total");
    if (landscape) d->Landscape();
    d->SetDataSource(rows);
    return d;
}

// The printable area of an A4 sheet as the viewer sets its pages.
QSizeF A4Printable(bool landscape, qreal narrower = 1) {
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    return QSizeF(printer.width() * narrower, printer.height());
}

// The lines each page of the whole report in one paginated document shows,
// by the page each block's first line stands on.
std::vector<QStringList> PagesOfTheWholeDocument(QTextDocument& doc) {
    std::vector<QStringList> pages(doc.pageCount());
    const qreal height = doc.pageSize().height();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const qreal top =
            doc.documentLayout()->blockBoundingRect(b).top() + b.layout()->lineAt(0).y();
        const size_t page = static_cast<size_t>(top / height);
        if (page < pages.size()) pages[page] << b.text();
    }
    return pages;
}

struct ListingCase {
    const char* what;
    int rows;
    bool landscape;
    bool dayPerPage;
    bool longNames;
    qreal narrower;  // the page's width against A4's
    std::string title;
    bool everyPage;  // compare every page, else the first, one in the middle and the last
    bool wraps;      // the descriptions wrap under their column
    bool packed;     // the rows held packed, as a report read by query holds them
};

class LongReportPages : public ::testing::TestWithParam<ListingCase> {};

TEST_P(LongReportPages, AreThePagesOfTheWholeDocument) {
    const ListingCase& c = GetParam();
    const LongBillLines lines = MakeBillLines(c.rows, c.longNames);
    sql::Recordset data = lines.rows;
    if (c.packed) {
        sql::RecordsetStream stream(lines.rows);
        data = sql::Recordset::Packed(stream);
        ASSERT_TRUE(data.IsPacked());
    }
    const auto design = Listing(data, c.landscape, c.dayPerPage, c.title);
    PagedReport paged(Lay(*design), A4Printable(c.landscape, c.narrower));
    ASSERT_TRUE(paged.Counted());
    EXPECT_EQ(paged.Overflows(), c.wraps);
    auto whole = paged.WholeDocument();
    const std::vector<QStringList> expected = PagesOfTheWholeDocument(*whole);
    ASSERT_EQ(paged.PageCount(), static_cast<int>(expected.size()));
    ASSERT_GE(paged.PageCount(), 3);
    std::vector<int> pages;
    if (c.everyPage)
        for (int n = 1; n <= paged.PageCount(); ++n) pages.push_back(n);
    else
        pages = {1, paged.PageCount() / 2, paged.PageCount()};
    for (const int n : pages) EXPECT_EQ(paged.PageLines(n), expected[n - 1]) << "page " << n;
    if (c.packed) {
        // The same pages from the rows as they were made: a packed row read
        // back from another row's place (past the first of the index's
        // blocks, say) shows here, where the whole document, made from the
        // same packed rows, would show the same wrong line.
        PagedReport plain(Lay(*Listing(lines.rows, c.landscape, c.dayPerPage, c.title)),
                          A4Printable(c.landscape, c.narrower));
        ASSERT_EQ(plain.PageCount(), paged.PageCount());
        for (const int n : pages)
            EXPECT_EQ(paged.PageLines(n), plain.PageLines(n)) << "packed, page " << n;
    }

    // each counter's total stands on the page that holds it, as summed here
    for (const auto& [counter, total] : lines.counterTotal) {
        const QString label = QStringLiteral("Counter Total %1").arg(counter);
        bool found = false;
        for (size_t k = 0; k < paged.LineTotal() && !found; ++k) {
            if (!paged.LineText(k).startsWith(label)) continue;
            found = true;
            const QStringList shown = paged.PageLines(paged.PageOfLine(k));
            const QString figure = QString::fromStdString(MoneyText(total));
            EXPECT_TRUE(std::any_of(
                shown.begin(), shown.end(),
                [&](const QString& l) { return l.startsWith(label) && l.contains(figure); }))
                << label.toStdString() << " " << figure.toStdString() << " on page "
                << paged.PageOfLine(k);
        }
        EXPECT_TRUE(found) << label.toStdString();
    }
    const QStringList last = paged.PageLines(paged.PageCount());
    EXPECT_TRUE(std::any_of(last.begin(), last.end(), [&](const QString& l) {
        return l.startsWith("Grand Total") &&
               l.contains(QString::fromStdString(MoneyText(lines.grand)));
    }));
}

const std::string kLongTitle =
    "Bill Detail Report of every counter over the whole period, with the day totals under each "
    "day and the counter totals under each counter, printed for the office \u0641\u064a "
    "\u0627\u0644\u0645\u0643\u062a\u0628 and for the owner, who reads it at the end of the month";

INSTANTIATE_TEST_SUITE_P(
    Listings, LongReportPages,
    ::testing::Values(ListingCase{"landscape", 3000, true, false, false, 1, "Bill Detail Report",
                                  true, false, false},
                      ListingCase{"each day on a page of its own", 2500, false, true, false, 1,
                                  kLongTitle, true, false, false},
                      ListingCase{"names that wrap on a narrow page", 1500, false, false, true,
                                  0.55, kLongTitle, true, true, false},
                      ListingCase{"a year of lines", 200000, true, false, true, 1,
                                  "Bill Detail Report", false, false, true}),
    [](const ::testing::TestParamInfo<ListingCase>& param) {
        std::string n = param.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
