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
#include "rules/PackConversion.h"
#include "rules/StockRebuild.h"

namespace day_closing {

// Gives dbBillDate its single BillDate column and CheckGrid the month check's columns, read-only,
// then ties each stock tool button and the grid's double click to its handler here in this file.
void FrmDailyReport::WireStockTools() {
    dbBillDate->SetColumns({"BillDate"});
    CheckGrid->SetColumns(rules::stock::MonthCheckColumns());
    CheckGrid->SetAllowUpdate(false);
    btnPostStock->Click = [this] { btnPostStock_Click(); };
    btnPurchase->Click = [this] { btnPurchase_Click(); };
    btnSaleStock->Click = [this] { btnSaleStock_Click(); };
    btnStockDate->Click = [this] { btnStockDate_Click(); };
    btnStockDateP->Click = [this] { btnStockDateP_Click(); };
    CheckGrid->DblClick = [this] { CheckGrid_DblClick(); };
    btnPacking->Click = [this] { btnPacking_Click(); };
    btnPacking2->Click = [this] { btnPacking2_Click(); };
    btnClosing->Click = [this] { btnClosing_Click(); };
    btnRate->Click = [this] { btnRate_Click(); };
}

// An empty list shows nothing, so a rebuild with no line to look at ends silently. Each note takes
// its own line: notes {"a", "b"} give the text "a\nb\n" under the title.
void FrmDailyReport::ShowNotes(const std::string& title, const std::vector<std::string>& notes) {
    if (notes.empty()) return;
    std::string text;
    for (const std::string& n : notes) text += n + "\n";
    Prompt().MessageWithDetails(title, text, ui::Icon::Information);
}

// Three ends: a blank box gives nothing with no message, a refused text gives nothing after a
// warning, any other text gives its month. Callers cannot tell the first two apart and simply
// stop.
std::optional<rules::stock::YearMonth> FrmDailyReport::MonthToRebuild() {
    const std::string text = dbBillDate->Text();
    if (rules::stock::MonthTextBlank(text)) return std::nullopt;
    const std::string refusal = rules::stock::MonthTextRefusal(text);
    if (!refusal.empty()) {
        Prompt().Message(refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
        return std::nullopt;
    }
    return rules::stock::ReadMonthText(text);
}

// ---- The ledger rebuilds ----

void FrmDailyReport::btnPostStock_Click() {
    rules::stock::StockRebuild r;
    {
        ui::BusyCursor busy;
        r = rules::stock::PostStock(*Session().MainConnection, core::LockHolderText(Session()));
    }
    // A non-empty busy text is shown as a warning and ends the click; the notes are not shown
    // then.
    if (!r.busy.empty()) {
        Prompt().Message(r.busy, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // The day count is the size of r.days: three rebuilt days read "the stock of 3 day(s)". Since
    // ShowNotes drops an empty list, this title appears only with notes.
    ShowNotes("Post Stock rebuilt the stock of " + std::to_string(r.days.size()) +
                  " day(s). Some source lines need a look:",
              r.notes);
}

// Unlike the sale rebuild, this one is not handed the lock holder text, and no busy text is looked
// at afterwards.
void FrmDailyReport::btnPurchase_Click() {
    const std::optional<rules::stock::YearMonth> month = MonthToRebuild();
    if (!month) return;
    rules::stock::StockRebuild r;
    {
        ui::BusyCursor busy;
        r = rules::stock::RebuildPurchaseMonth(*Session().MainConnection, *month);
    }
    // The box is emptied and the purchase month check rerun, so the grid shows the rebuilt months
    // and the next rebuild needs a month chosen again.
    dbBillDate->SetText("");
    btnStockDateP_Click();
    ShowNotes("The month's goods received are rebuilt. Some source lines need a look:", r.notes);
}

void FrmDailyReport::btnSaleStock_Click() {
    const std::optional<rules::stock::YearMonth> month = MonthToRebuild();
    if (!month) return;
    rules::stock::StockRebuild r;
    {
        ui::BusyCursor busy;
        r = rules::stock::RebuildSaleMonth(*Session().MainConnection, *month,
                                           core::LockHolderText(Session()));
    }
    if (!r.busy.empty()) {
        Prompt().Message(r.busy, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // The same as for purchases: the box is emptied and the sale month check refills the shared
    // grid.
    dbBillDate->SetText("");
    btnStockDate_Click();
    ShowNotes("The month's sales are rebuilt. Some source lines need a look:", r.notes);
}

// ---- The month checks ----

namespace {

// The grid is emptied first because both month checks fill the same CheckGrid; rows of the other
// check would otherwise stay.
void Fill(ui::DataGrid& grid, const std::vector<rules::stock::MonthCheckRow>& rows) {
    grid.RemoveAll();
    for (const rules::stock::MonthCheckRow& r : rows) grid.AddRow(r.Cells());
}

}  // namespace

// The sale and purchase checks share CheckGrid, so it shows whichever ran last.
void FrmDailyReport::btnStockDate_Click() {
    std::vector<rules::stock::MonthCheckRow> rows;
    {
        ui::BusyCursor busy;
        rows = rules::stock::SaleMonthCheck(*Session().MainConnection);
    }
    Fill(*CheckGrid, rows);
}

void FrmDailyReport::btnStockDateP_Click() {
    std::vector<rules::stock::MonthCheckRow> rows;
    {
        ui::BusyCursor busy;
        rows = rules::stock::PurchaseMonthCheck(*Session().MainConnection);
    }
    Fill(*CheckGrid, rows);
}

void FrmDailyReport::CheckGrid_DblClick() {
    // With no current row (a negative index) or one past the end, the box is left as it is.
    // Otherwise the row's Date goes to dbBillDate, where MonthToRebuild reads it.
    if (CheckGrid->Row() < 0 || CheckGrid->Row() >= CheckGrid->Rows()) return;
    dbBillDate->SetText(CheckGrid->Text("Date"));
}

// ---- The alias and pack conversion ----

void FrmDailyReport::btnPacking_Click() {
    rules::day_closing::PackingResult r;
    {
        ui::BusyCursor busy;
        r = rules::day_closing::Packing(*Session().MainConnection);
    }
    // Packing2 is enabled only once Packing has run; a successful Packing2 disables it again.
    btnPacking2->setEnabled(true);
    ShowNotes("The items' alias and pack marks are renewed. Some items need a look:", r.notes);
}

void FrmDailyReport::btnPacking2_Click() {
    // Administrators only: the refusal is checked before anything is read.
    const std::string refusal = rules::day_closing::Packing2Refusal(Session().UserAdmin);
    if (!refusal.empty()) {
        Prompt().Message(refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    rules::day_closing::Packing2Plan plan;
    {
        ui::BusyCursor busy;
        plan = rules::day_closing::PlanPacking2(*Session().MainConnection);
    }
    // The plan is read first so the question can count and list the lines; anything but Yes leaves
    // the data untouched.
    if (Prompt().AskDestructive("Packing2 moves " + std::to_string(plan.Lines()) +
                                " line(s) to other items for good:\n\n" + plan.Text() +
                                "\nMove them?") != ui::Answer::Yes)
        return;
    rules::day_closing::Packing2Plan done;
    {
        ui::BusyCursor busy;
        // The move is run afresh, and its own result, not the plan, gives the count reported
        // below.
        done = rules::day_closing::Packing2(*Session().MainConnection,
                                            core::LockHolderText(Session()));
    }
    // On a busy text the button stays enabled, so the move can be tried again.
    if (!done.busy.empty()) {
        Prompt().Message(done.busy, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    btnPacking2->setEnabled(false);
    Prompt().MessageWithDetails("Packing2 moved " + std::to_string(done.Lines()) + " line(s).",
                                done.Text(), ui::Icon::Information);
}

// ---- The closing stock and the cost rate ----

void FrmDailyReport::btnClosing_Click() {
    const QDate date = ClosingDate->Value();
    // The date is checked before any work; a refused date writes nothing.
    const std::string refusal = rules::day_closing::ClosingRefusal(date);
    if (!refusal.empty()) {
        Prompt().Message(refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    rules::day_closing::ClosingResult r;
    {
        ui::BusyCursor busy;
        r = rules::day_closing::Closing(*Session().MainConnection, date);
    }
    // r.month names the month written, and the title appears only when there are notes.
    ShowNotes("The closing stock of " + r.month + " is written. Some ledger rows need a look:",
              r.notes);
}

void FrmDailyReport::btnRate_Click() {
    const std::string refusal = rules::day_closing::RateRefusal(Session().UserAdmin);
    if (!refusal.empty()) {
        Prompt().Message(refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // The plan is read without a busy cursor; its line and item counts only feed the question.
    const rules::day_closing::RatePlan plan =
        rules::day_closing::PlanRate(*Session().MainConnection);
    if (Prompt().AskDestructive("Rate sets the cost of " + std::to_string(plan.lines) +
                                " bill line(s) of " + std::to_string(plan.items) +
                                " item(s), of every date, to the last closing's cost. "
                                "Continue?") != ui::Answer::Yes)
        return;
    rules::day_closing::RatePlan done;
    {
        ui::BusyCursor busy;
        done = rules::day_closing::Rate(*Session().MainConnection, core::LockHolderText(Session()));
    }
    // A finished run shows nothing; only a busy text brings up a message.
    if (!done.busy.empty()) Prompt().Message(done.busy, ui::Buttons::Ok, ui::Icon::Exclamation);
}

}  // namespace day_closing
