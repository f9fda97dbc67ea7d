// The day-closing window's report list: the department sale sheet (with
// figures, blank, or per department) and the day-wise sale cross report,
// shown in the report window, not in the window's own viewer.
#include "day_closing/SaleReports.h"

#include <memory>
#include <utility>

#include "core/Errors.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/Reports.h"
#include "core/sql/RunWatch.h"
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
    // SharedRs is left holding the sheet's rows, NetSale among them.
    d.HoldEveryField();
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

void FrmDailyReport::ShowSaleSheet(rules::day_closing::SaleSheetKind kind) {
    using rules::day_closing::SaleSheetKind;
    core::Session& s = Session();
    const rules::day_closing::SaleReportBoxes boxes = SaleBoxes();
    const rules::day_closing::SaleSheet plan = rules::day_closing::PlanSaleSheet(kind, boxes);
    if (plan.Refused()) {
        // The month check's own words in a plain box; a box without a date
        // is named with a warning.
        Prompt().Message(plan.refusal, ui::Buttons::Ok,
                         plan.refusal == rules::day_closing::kMonthCheckMessage
                             ? ui::Icon::None
                             : ui::Icon::Exclamation);
        return;
    }
    if (!s.reports) return;
    // A sheet with "All " ticked reads every bill line of the shop: it is
    // made on a connection of its own off the window's thread, with the
    // report window's bar and Cancel, watching the posting lock meanwhile
    // (the blank sheet carries no figure a Post could leave short).
    core::ReportRun run;
    run.what = "The department sale sheet";
    run.design = kSaleSheetDesign;
    run.shared = true;
    // The month query stays in SqlText for F9; the blank sheet leaves it.
    run.query = plan.monthQuery;
    (kind == SaleSheetKind::ByDepartment ? run.shown : run.hidden).push_back("DepartmentID");
    // The date range is emptied with "All " ticked: a range a former run
    // left would not be the sheet's. The counts are set once read.
    run.texts = {{"DateRange", plan.dateRange}};
    // Written by the worker, read here once its rows are in.
    auto sheet = std::make_shared<rules::day_closing::SaleSheet>(plan);
    const std::shared_ptr<Design> design = s.reports->Shared(kSaleSheetDesign);
    ui::BusyCursor busy;
    run.fill = [kind, boxes, sheet](sql::Connection& c, const sql::RunWatch& w) {
        rules::day_closing::FillSaleSheet(c, kind, boxes, *sheet, w);
        sql::Recordset rows = sheet->rows;
        sheet->rows = sql::Recordset();
        return rows;
    };
    run.done = [sheet, design](const sql::Recordset&) {
        const rules::day_closing::SaleSheetCounts& n = sheet->counts;
        for (const auto& [object, text] :
             {std::pair{kCashBillsText, &n.cash}, std::pair{kCardBillsText, &n.card},
              std::pair{kCreditBillsText, &n.credit}, std::pair{kReturnBillsText, &n.returns},
              std::pair{kTotalBillsText, &n.total}, std::pair{kMonthBillsText, &n.month}})
            design->SetText(object, *text);
        return true;
    };
    run.looks = kind == SaleSheetKind::Blank
                    ? nullptr
                    : rules::day_closing::PostingLooks(core::MainConnectionOf(s));
    core::RunReport(s, run);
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
    run.looks = rules::day_closing::PostingLooks(core::MainConnectionOf(s));
    core::RunReport(s, run);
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
