/*
 * Builds the SQL text and the messages shared by the sales, purchase and stock reports.
 * FilterQuery appends the fragments made by the Date, Number, Range, Text and Codes builders to a
 * base query. ReadBoxNumber and ReadCodeList turn a box's text either into values for those
 * builders or into a refusal that names the box. The date helpers write the refusal, period and
 * heading texts. RefillWorkTable asks KindOfWorkTable how to treat a table, then either rebuilds a
 * kept table inside one transaction or fills a private copy, and returns the rows of the list
 * query.
 */
#include "rules/ReportFilters.h"

#include <QString>
#include <stdexcept>

#include "core/ItemTools.h"
#include "core/PrivateTable.h"
#include "core/QueryRoutines.h"
#include "core/TypedNumbers.h"
#include "core/report/Format.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"

namespace rules::documents {

// ---- The filter text ----

std::string FilterQuery(std::string_view base, const std::vector<Filter>& filters,
                        std::string_view tail) {
    std::string out(base);
    // A filter whose "All" box is ticked adds nothing, so the base query and the tail join
    // directly. Example: base "select * from t where 1=1", NumberFilter("CounterID", 3) unticked,
    // a ticked date filter and tail " order by BillNo" give "select * from t where 1=1 and
    // CounterID=3 order by BillNo".
    for (const Filter& f : filters)
        if (!f.all) out += f.fragment;
    out += tail;
    return out;
}

// SQL between includes both ends, so a range whose From equals its To keeps that single day.
std::string DateFilter(std::string_view column, const QDate& from, const QDate& to) {
    return " and (" + std::string(column) + " between " + core::SqlDateLiteral(from) + " and " +
           core::SqlDateLiteral(to) + ")";
}

std::string NumberFilter(std::string_view column, double value) {
    return " and " + std::string(column) + "=" + sql::NumberLiteral(value);
}

std::string RangeFilter(std::string_view column, double from, double to) {
    return " and " + std::string(column) + " Between " + sql::NumberLiteral(from) + " and " +
           sql::NumberLiteral(to);
}

std::string TextFilter(std::string_view column, std::string_view text) {
    return " and " + std::string(column) + "=" + sql::QuoteN(text);
}

// The codes are written by core::BarcodeListText, and the blank before ")" is part of the text the
// reports write.
std::string CodesFilter(std::string_view column, const std::vector<long long>& codes) {
    return " and " + std::string(column) + " in (" + core::BarcodeListText(codes) + " )";
}

// ---- The boxes' values ----

BoxNumber ReadBoxNumber(std::string_view text, std::string_view boxName) {
    BoxNumber out;
    // The whole text must pass the typed-number rule before any value is taken. The refusal then
    // quotes the trimmed text rather than the raw one, so surrounding blanks do not show in the
    // message.
    if (!core::ReadTypedNumber(text).readsWhole) {
        out.refusal = "\"" + std::string(boxName) + "\" must hold a number; it holds \"" +
                      sql::TrimWhite(text) + "\".";
        return out;
    }
    // Only a text already accepted as a number reaches this line. It is read with
    // sql::LeadingNumber, and a refused box keeps the default value of 0.
    out.value = sql::LeadingNumber(text);
    return out;
}

CodeList ReadCodeList(std::string_view text, std::string_view boxName, EmptyList empty) {
    CodeList out;
    const std::string trimmed = sql::TrimWhite(text);
    // Emptiness is tested on the trimmed text, so a box holding only blanks counts as empty and
    // never reaches the parser.
    if (trimmed.empty()) {
        if (empty == EmptyList::MeansAll)
            out.all = true;
        else
            out.refusal = "\"" + std::string(boxName) +
                          "\" is empty: type the numbers separated by commas, for example 15,13, "
                          "or tick its \"All\" box.";
        return out;
    }
    // The parser returns nothing for a text that is not a comma list of whole numbers, for example
    // "15;13" or "1.5", and that case falls through to the refusal below.
    if (auto codes = core::ParseBarcodeList(trimmed)) {
        out.codes = std::move(*codes);
        return out;
    }
    out.refusal = "\"" + std::string(boxName) +
                  "\" must hold whole numbers separated by commas, for example 15,13; it "
                  "holds \"" +
                  trimmed + "\".";
    return out;
}

// ---- The date texts ----

std::string FromAfterToRefusal(const QDate& from, const QDate& to, std::string_view what,
                               std::string_view allBox) {
    // Equal days are accepted as a one-day range. The empty string means "no refusal", so callers
    // test the result with empty().
    if (from <= to) return {};
    return "The date \"From\" " + core::ScreenDate(from) + " is after \"To\" " +
           core::ScreenDate(to) + ": no " + std::string(what) +
           " can fall between them. Put the earlier day in \"From\", or tick \"" +
           std::string(allBox) + "\".";
}

std::string PeriodWords(const QDate& from, const QDate& to, bool allDates, std::string_view all) {
    // When the "All" tick is set, the dates are never formatted, so they need not be valid.
    if (allDates) return std::string(all);
    return "from " + core::ScreenDate(from) + " to " + core::ScreenDate(to);
}

std::string ReportDateRange(const QDate& from, const QDate& to) {
    // Only the pattern differs between this and SummaryDateRange: slashes here and dashes there.
    // report::FormatDate expands both patterns.
    return "From: " + report::FormatDate(from, "DDDD/DD/MMMM/YYYY") +
           " To: " + report::FormatDate(to, "DDDD/DD/MMMM/YYYY");
}

std::string SummaryDateRange(const QDate& from, const QDate& to) {
    return "From " + report::FormatDate(from, "DDDD-DD-MMMM-YYYY") + " To " +
           report::FormatDate(to, "DDDD-DD-MMMM-YYYY");
}

std::string MonthHeading(const QDate& day) {
    return report::FormatDate(day, "YYYY-MMMM");
}

// ---- Work tables ----

std::optional<WorkTableKind> KindOfWorkTable(std::string_view table) {
    struct Known {
        const char* name;
        WorkTableKind kind;
    };
    // The name list is the only place that decides a table's kind. A table missing from it is
    // rejected by RefillWorkTable before any SQL runs.
    static const Known known[] = {
        {"DepartmentNetPurchaseSale", WorkTableKind::Kept},
        {"stockreport", WorkTableKind::Kept},
        {"BARS2", WorkTableKind::Kept},
        {"DeptPurchaseSale", WorkTableKind::Kept},
        {"MixInvoice", WorkTableKind::Kept},
        {"tempgrns", WorkTableKind::Private},
        {"MartBackeryDiffrence", WorkTableKind::Private},
        {"DepartmentNetSale", WorkTableKind::Private},
        {"SaleTable", WorkTableKind::Private},
        {"balance2", WorkTableKind::Private},
        {"TempVoucher", WorkTableKind::Private},
    };
    // The explicit length is passed because a string_view need not end in a null character.
    const QString wanted = QString::fromUtf8(table.data(), static_cast<int>(table.size()));
    // A linear scan of the eleven entries, matching names regardless of case, so "STOCKREPORT" is
    // found as a kept table.
    for (const Known& k : known)
        if (wanted.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return k.kind;
    return std::nullopt;
}

sql::Recordset RefillWorkTable(sql::Connection& main, const std::string& table,
                               const std::function<void(sql::Connection&)>& fill,
                               const std::string& listQuery, const sql::RunWatch& watch) {
    const std::optional<WorkTableKind> kind = KindOfWorkTable(table);
    // The table name is spliced into the delete text below, so only names found in the known list
    // reach it.
    if (!kind) throw std::invalid_argument(table + " is no work table of the reports");
    if (*kind == WorkTableKind::Kept) {
        // The delete, the fill and the read all happen before Commit, so the rows returned are the
        // ones this run wrote, and no other run's rows can appear between the delete and the read.
        sql::Transaction tx(main);
        main.Execute("delete from " + table + " ");
        // An empty fill is allowed: the kept table is then emptied and the read sees no rows of
        // it.
        if (fill) fill(main);
        sql::Recordset rows = watch.Read(main, listQuery);
        tx.Commit();
        return rows;
    }
    // The private copy starts empty and goes at the end of the block: what
    // the fill wrote into it never reaches the database's table, and a
    // failed fill leaves nothing behind. No write transaction is taken, so
    // that stations running the same report do not wait for each other.
    core::PrivateTable copy(main, table);
    // The copy object must stay alive until the read below has run, because its rows go when it is
    // destroyed at the end of the block.
    if (fill) fill(main);
    return watch.Read(main, listQuery);
}

}  // namespace rules::documents
