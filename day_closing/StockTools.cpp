// The stock tools of the day-closing window: the ledger rebuilds, the month
// checks, the alias and pack conversion, the closing stock and the cost
// rate. The handlers read the boxes, call the rules and show what they
// return.

#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Value.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "day_closing/FrmDailyReport.h"
#include "rules/ClosingStock.h"
#include "rules/StockRebuild.h"

namespace day_closing {

void FrmDailyReport::WireStockTools() {
    dbBillDate->SetColumns({"BillDate"});
    CheckGrid->SetColumns(MonthCheckColumns());
    CheckGrid->SetAllowUpdate(false);
    btnPostStock->Click = [this] { btnPostStock_Click(); };
    btnPurchase->Click = [this] { btnPurchase_Click(); };
    btnSaleStock->Click = [this] { btnSaleStock_Click(); };
    btnStockDate->Click = [this] { btnStockDate_Click(); };
    btnStockDateP->Click = [this] { btnStockDateP_Click(); };
    CheckGrid->DblClick = [this] { CheckGrid_DblClick(); };
    for (auto* b : {btnPacking, btnPacking2}) b->Click = [this, b] { NotYet(b->Caption()); };
    btnClosing->Click = [this] { btnClosing_Click(); };
    btnRate->Click = [this] { btnRate_Click(); };
}

void FrmDailyReport::ShowNotes(const std::string& title, const std::vector<std::string>& notes) {
    if (notes.empty()) return;
    std::string text;
    for (const std::string& n : notes) text += n + "\n";
    Prompt().MessageWithDetails(title, text, ui::Icon::Information);
}

std::optional<YearMonth> FrmDailyReport::MonthToRebuild() {
    const std::string text = dbBillDate->Text();
    if (MonthTextBlank(text)) return std::nullopt;
    const std::string refusal = MonthTextRefusal(text);
    if (!refusal.empty()) {
        Prompt().Message(refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
        return std::nullopt;
    }
    return ReadMonthText(text);
}

// ---- The ledger rebuilds ----

void FrmDailyReport::btnPostStock_Click() {
    StockRebuild r;
    {
        ui::BusyCursor busy;
        r = PostStock(*Session().MainConnection);
    }
    ShowNotes("Post Stock rebuilt the stock of " + std::to_string(r.days.size()) +
                  " day(s). Some source lines need a look:",
              r.notes);
}

void FrmDailyReport::btnPurchase_Click() {
    const std::optional<YearMonth> month = MonthToRebuild();
    if (!month) return;
    StockRebuild r;
    {
        ui::BusyCursor busy;
        r = RebuildPurchaseMonth(*Session().MainConnection, *month);
    }
    dbBillDate->SetText("");
    btnStockDateP_Click();
    ShowNotes("The month's goods received are rebuilt. Some source lines need a look:", r.notes);
}

void FrmDailyReport::btnSaleStock_Click() {
    const std::optional<YearMonth> month = MonthToRebuild();
    if (!month) return;
    StockRebuild r;
    {
        ui::BusyCursor busy;
        r = RebuildSaleMonth(*Session().MainConnection, *month);
    }
    dbBillDate->SetText("");
    btnStockDate_Click();
    ShowNotes("The month's sales are rebuilt. Some source lines need a look:", r.notes);
}

// ---- The month checks ----

namespace {

void Fill(ui::DataGrid& grid, const std::vector<MonthCheckRow>& rows) {
    grid.RemoveAll();
    for (const MonthCheckRow& r : rows) grid.AddRow(r.Cells());
}

}  // namespace

void FrmDailyReport::btnStockDate_Click() {
    std::vector<MonthCheckRow> rows;
    {
        ui::BusyCursor busy;
        rows = SaleMonthCheck(*Session().MainConnection);
    }
    Fill(*CheckGrid, rows);
}

void FrmDailyReport::btnStockDateP_Click() {
    std::vector<MonthCheckRow> rows;
    {
        ui::BusyCursor busy;
        rows = PurchaseMonthCheck(*Session().MainConnection);
    }
    Fill(*CheckGrid, rows);
}

void FrmDailyReport::CheckGrid_DblClick() {
    if (CheckGrid->Row() < 0 || CheckGrid->Row() >= CheckGrid->Rows()) return;
    dbBillDate->SetText(CheckGrid->Text("Date"));
}

// ---- The closing stock and the cost rate ----

void FrmDailyReport::btnClosing_Click() {
    const QDate date = ClosingDate->Value();
    const std::string refusal = ClosingRefusal(date);
    if (!refusal.empty()) {
        Prompt().Message(refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    ClosingResult r;
    {
        ui::BusyCursor busy;
        r = Closing(*Session().MainConnection, date);
    }
    ShowNotes("The closing stock of " + r.month + " is written. Some ledger rows need a look:",
              r.notes);
}

void FrmDailyReport::btnRate_Click() {
    const std::string refusal = RateRefusal(Session().UserAdmin);
    if (!refusal.empty()) {
        Prompt().Message(refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    const RatePlan plan = PlanRate(*Session().MainConnection);
    if (Prompt().AskDestructive("Rate sets the cost of " + std::to_string(plan.lines) +
                                " bill line(s) of " + std::to_string(plan.items) +
                                " item(s), of every date, to the last closing's cost. "
                                "Continue?") != ui::Answer::Yes)
        return;
    {
        ui::BusyCursor busy;
        Rate(*Session().MainConnection);
    }
}

}  // namespace day_closing
