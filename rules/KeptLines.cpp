/*
 * Keeps the saved lines of a document that the line view leaves out, so that a new save does not
 * lose them. ReadUnshownLines takes every column with its name, Total values the lines as the view
 * values its own, and WriteKeptLines inserts them again under the given type and number.
 * UnshownLinesMessage words the notice from the count.
 */
#include "rules/KeptLines.h"

#include <QString>
#include <cstdint>

#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Rounding.h"

namespace rules::documents {

KeptLines ReadUnshownLines(sql::Connection& c, int type, const std::string& number) {
    // A line is picked when no ITEMS row with its barcode joins a Department row, so a missing
    // item and a missing department both count. Ordering by R keeps the stored order.
    sql::Recordset rs = c.Execute(
        "select * from PODetail where Types=" + std::to_string(type) + " and PoNo=" + number +
        " and not exists (select ITEMS.BARCODE from ITEMS inner join Department on "
        "ITEMS.DepartmentID = Department.DepartmentID where ITEMS.BARCODE = PODetail.BarCode) "
        "order by R");
    KeptLines kept;
    // The column names travel with the rows so the write can name every stored column, whatever
    // PODetail holds.
    for (int f = 0; f < rs.FieldCount(); ++f) kept.columns.push_back(rs.FieldName(f));
    kept.rows = rs.Rows();
    return kept;
}

double KeptLines::Total() const {
    // As the line view values a line: quantity times cost less the discount
    // percent, rounded to cents.
    auto at = [this](const char* name) {
        // The columns are matched without regard to case; -1 marks a column that is absent.
        for (size_t i = 0; i < columns.size(); ++i)
            if (QString::fromStdString(columns[i])
                    .compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    };
    const int qty = at("Qty"), cost = at("Cost"), discount = at("Discount");
    // Without a quantity or cost column there is nothing to value, so the total is 0. A missing
    // Discount column only drops the deduction.
    if (qty < 0 || cost < 0) return 0;
    double sum = 0;
    for (const auto& row : rows) {
        const double value = row[qty].Number() * row[cost].Number();
        const double less = discount < 0 ? 0 : value * row[discount].Number() / 100;
        // Each line is rounded before it is added. For example, 3 at 2.50 with 10 percent gives
        // 7.50 less 0.75, so 6.75 is added.
        sum += sql::RoundHalfAwayFromZero(value - less, 2);
    }
    return sum;
}

void WriteKeptLines(sql::Connection& c, const KeptLines& lines, int type,
                    const std::string& number) {
    // With no rows there is nothing to insert and no statement is built.
    if (lines.Empty()) return;
    std::string names, marks;
    for (const std::string& col : lines.columns) {
        names += (names.empty() ? "" : ",") + col;
        marks += marks.empty() ? "?" : ",?";
    }
    const std::string text = "insert into PODetail (" + names + ") values (" + marks + ")";
    const auto no = static_cast<std::int64_t>(sql::LeadingNumber(number));
    // Each row is a copy, so setting PoNo and Types to the target leaves `lines` unchanged for a
    // later write.
    for (std::vector<sql::Value> row : lines.rows) {
        for (size_t i = 0; i < lines.columns.size(); ++i) {
            const QString col = QString::fromStdString(lines.columns[i]);
            if (col.compare(QLatin1String("PoNo"), Qt::CaseInsensitive) == 0) row[i] = no;
            if (col.compare(QLatin1String("Types"), Qt::CaseInsensitive) == 0) row[i] = type;
        }
        c.Execute(text, row);
    }
}

std::string UnshownLinesMessage(int count, std::string_view document) {
    // Zero or a negative count gives empty text, so the caller shows no message.
    if (count <= 0) return {};
    const std::string lines = count == 1 ? "1 line" : std::to_string(count) + " lines";
    return lines + " of this " + std::string(document) +
           " cannot be shown: " + (count == 1 ? "its" : "their") +
           " item or the item's department no longer exists. " +
           (count == 1 ? "It is" : "They are") + " kept with the " + std::string(document) +
           " and saved again with it; the totals shown leave " + (count == 1 ? "it" : "them") +
           " out.";
}

}  // namespace rules::documents
