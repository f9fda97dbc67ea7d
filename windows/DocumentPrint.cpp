#include "windows/DocumentPrint.h"

#include <memory>
#include <optional>
#include <utility>

#include "core/DocumentReport.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/RunWatch.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "rules/DocumentLines.h"

namespace core {

void PrintOrderDocument(Session& s, OrderDocumentPrint p) {
    ReportRun run;
    run.what = p.what;
    run.design = "PoReport";
    run.zoom = 95;
    run.keepQuery = false;
    run.texts = {
        {"ShopName", s.ShopName}, {"ShopAddress", s.ShopAddress}, {"ShopPhone", s.ShopPhone}};
    for (auto& t : p.texts) run.texts.push_back(std::move(t));
    run.texts.push_back({"Errors", p.errors});
    run.textsOfRows = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    // Written by the worker, read here once the lines are in.
    auto saved = std::make_shared<std::optional<SavedTotals>>();
    run.fill = [query = p.query, type = p.type, number = p.number, saved](sql::Connection& c,
                                                                          const sql::RunWatch& w) {
        w.Check();
        // The lines with their totals as the windows work them out,
        // counted for the bar and packed as they come; a stop is seen
        // between rows.
        const std::unique_ptr<sql::RowStream> rows =
            rules::documents::WithLineTotals(c.Stream(query));
        sql::Recordset lines = sql::Recordset::Packed(*rows, {}, w.rows, w.stop);
        w.Check();
        // The document's date, discount and net as saved under its lines.
        if (!lines.Eof()) *saved = OrderTotals(c, type, number, lines);
        return lines;
    };
    run.done = [&s, saved, texts = run.textsOfRows, what = p.what,
                window = p.window](const sql::Recordset& lines) {
        if (lines.RecordCount() == 0) {
            s.SharedRs = lines;
            // Said, rather than leave the operator waiting for a sheet
            // that never comes.
            ui::Prompt& prompt =
                window ? window->Prompt() : (s.prompt ? *s.prompt : ui::DesktopPrompt());
            prompt.Message(what +
                               " has nothing to print: it has no line with both a cost "
                               "and a quantity.",
                           ui::Buttons::Ok, ui::Icon::Information,
                           window ? window->Caption() : std::string());
            return false;
        }
        if (*saved)
            for (auto& t : DocumentTotals(**saved)) texts->push_back(std::move(t));
        return true;
    };
    RunReport(s, run);
}

}  // namespace core
