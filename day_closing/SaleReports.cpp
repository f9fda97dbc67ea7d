// The day-closing window's report list: the department sale sheet (with
// figures, blank, or per department) and the day-wise sale cross report,
// shown in the report window, not in the window's own viewer.
#include "day_closing/SaleReports.h"

#include <exception>

#include "core/Errors.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/Reports.h"
#include "core/sql/Trim.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "day_closing/FrmDailyReport.h"
#include "rules/DailySaleReports.h"
#include "rules/PostingLock.h"

namespace day_closing {

namespace {

using namespace report;

// One line per department group and type (or per department): the period's
// cash, card, credit-bill and return sales, the month's sale up to the To
// date and its average per day, with totals per type and for the sheet; the
// bill counts under it. The net figure the sheet is handed is always 0, so
// it is not printed; DepartmentID prints on the per-department sheet only.
void SaleSheetDesign(Design& d) {
    auto count = [&d](const char* name, const char* label) {
        TextObject t;
        t.name = name;
        t.place = Place::ReportFooter;
        t.align = Align::Left;
        t.prefix = label;
        d.Text(std::move(t));
    };
    d.Text("Title", Place::ReportHeader, "Department Wise Sale", Style::Title)
        .Text("DateRange", Place::PageHeader)
        .Columns({Txt("DepartmentID", "ID", 5), Txt("DepartmentName", "Department", 22),
                  Num("CashSale", "Cash"), Num("CreditSale", "Card"),
                  Num("CrBiills", "Credit Bills"), Num("ReturnSale", "Returns"),
                  Num("PerDay", "Per Day"), Num("TNetSale", "Month Sale")})
        .GroupBy(By("Types", "Position ",
                    {Sum("CashSale", "TypeCashSale"), Sum("CreditSale", "TypeCreditSale"),
                     Sum("CrBiills", "TypeCrBiills"), Sum("ReturnSale", "TypeReturnSale"),
                     Sum("PerDay", "TypePerDay"), Sum("TNetSale", "TypeTNetSale")},
                    "Total of Type", Order::Original))
        .Totals({Sum("CashSale"), Sum("CreditSale"), Sum("CrBiills"), Sum("ReturnSale"),
                 Sum("PerDay"), Sum("TNetSale")})
        .Landscape();
    count(kCashBillsText, "Cash Bills: ");
    count(kCardBillsText, "Card Bills: ");
    count(kCreditBillsText, "Credit Bills: ");
    count(kReturnBillsText, "Return Bills: ");
    count(kTotalBillsText, "Total Bills: ");
    count(kMonthBillsText, "Bills of the Month: ");
    d.SuppressSection("GroupHeader1");
    d.Suppress("DepartmentID");
}

}  // namespace

void DeclareSaleSheetDesign(Reports& reports) {
    reports.Declare(kSaleSheetDesign, SaleSheetDesign);
}

// ---- The window's procedures ----

rules::day_closing::SaleReportBoxes FrmDailyReport::SaleBoxes() const {
    rules::day_closing::SaleReportBoxes b;
    b.from = FDate->Value();
    b.to = TDate->Value();
    b.allDates = AllDa->Value() != 0;
    return b;
}

void FrmDailyReport::TellReportFailure(const std::exception& e) {
    Prompt().Message(core::DescribeError(e), ui::Buttons::Ok, ui::Icon::Critical, Caption());
}

void FrmDailyReport::ShowSaleSheet(rules::day_closing::SaleSheetKind kind) {
    core::Session& s = Session();
    rules::day_closing::SaleSheet sheet;
    try {
        ui::BusyCursor busy;
        sheet = BuildSaleSheet(core::MainConnectionOf(s), kind, SaleBoxes());
        if (!sheet.Refused()) {
            if (!sheet.monthQuery.empty()) s.SqlText = sheet.monthQuery;
            if (!s.reports) return;
            const std::shared_ptr<Design> design = s.reports->Shared(kSaleSheetDesign);
            design->Suppress("DepartmentID",
                             kind != rules::day_closing::SaleSheetKind::ByDepartment);
            ShowOptions o;
            o.keepQuery = false;
            o.notice = sheet.notice;
            // The date range is emptied with "All " ticked: a range a
            // former run left would not be the sheet's.
            ShowReport(s, design, sheet.rows,
                       {{"DateRange", sheet.dateRange},
                        {kCashBillsText, sheet.counts.cash},
                        {kCardBillsText, sheet.counts.card},
                        {kCreditBillsText, sheet.counts.credit},
                        {kReturnBillsText, sheet.counts.returns},
                        {kTotalBillsText, sheet.counts.total},
                        {kMonthBillsText, sheet.counts.month}},
                       o);
            return;
        }
    } catch (const std::exception& e) {
        TellReportFailure(e);
        return;
    }
    // The month check's own words in a plain box; a box without a date is
    // named with a warning.
    Prompt().Message(sheet.refusal, ui::Buttons::Ok,
                     sheet.refusal == rules::day_closing::kMonthCheckMessage
                         ? ui::Icon::None
                         : ui::Icon::Exclamation);
}

void FrmDailyReport::ShowSaleReport() {
    ShowSaleSheet(rules::day_closing::SaleSheetKind::Sale);
}

void FrmDailyReport::ShowBlankReport() {
    ShowSaleSheet(rules::day_closing::SaleSheetKind::Blank);
}

void FrmDailyReport::ShowSaleReportByDepartment() {
    ShowSaleSheet(rules::day_closing::SaleSheetKind::ByDepartment);
}

// The day-by-department design of the purchase reports, taken by its name.
constexpr const char* kCrossDesign = "CrossWeekReport";

void FrmDailyReport::ShowDayWiseSaleCrossReport() {
    core::Session& s = Session();
    const rules::day_closing::DayWiseSaleCross cross =
        rules::day_closing::PlanDayWiseSaleCross(SaleBoxes());
    if (cross.Refused()) {
        Prompt().Message(cross.refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    if (!s.reports) return;
    // A year of posted lines takes seconds to read and to cross: the report
    // window reads them off the window's thread with its bar and Cancel,
    // watching the posting lock meanwhile. The date range is emptied with
    // "All " ticked: the design is shared with the purchase cross report,
    // whose range would not be this report's.
    core::ReportRun run;
    run.what = "The day wise sale cross report";
    run.design = kCrossDesign;
    run.shared = true;
    run.query = cross.query;
    run.texts = {
        {"DateRange", cross.dateRange}, {"Title", cross.title}, {"Period", cross.monthHeading}};
    run.empty = cross.empty;
    ui::BusyCursor busy;
    core::RunReport(s, run, rules::day_closing::PostingLooks(core::MainConnectionOf(s)));
}

void FrmDailyReport::BtnPrint_Click() {
    // No report chosen, or a text that names no row of the list: say so.
    const int code = sql::TrimBlanksAndTabs(ReportList->Text()).empty()
                         ? 0
                         : static_cast<int>(ReportList->ValueNumber("Condition"));
    if (const std::string why = rules::day_closing::ReportChoiceRefusal(code); !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Information, Caption());
        return;
    }
    switch (code) {
        case rules::day_closing::kSaleReport:
            ShowSaleReport();
            break;
        case rules::day_closing::kDayWiseSaleCrossReport:
            ShowDayWiseSaleCrossReport();
            break;
        case rules::day_closing::kBlankReport:
            ShowBlankReport();
            break;
        default:
            break;
    }
}

}  // namespace day_closing
