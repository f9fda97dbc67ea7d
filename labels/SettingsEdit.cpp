/*
 * Checks and stores one typed cell of the TscSetting grid. SettingRefusal looks the column up in
 * kColumns and returns the operator's reason for refusing the text, or an empty text when it is
 * accepted. SaveSetting refuses with that reason, then inside a transaction either adds a row for
 * a computer that has none or updates one column of an existing row after confirming the stored
 * value still matches what the grid showed. Each save returns the row as stored afterwards, every
 * field as text, so the grid can show it.
 */
#include "labels/SettingsEdit.h"

#include <QRegularExpression>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Shown.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "labels/LabelText.h"

namespace labels {

namespace {

struct Column {
    const char* name;
    const char* meaning;
    bool number;
    // Only X0 and Y0 set it, so a width or height of 0 is refused while a position of 0 is
    // allowed.
    bool aboveZero;  // numbers: a size, not a position
};

const Column kColumns[] = {
    {"X0", "the label's width", true, true},
    {"Y0", "the label's height", true, true},
    {"X1", "the left label's position across", true, false},
    {"Y1", "the first text line's position down", true, false},
    {"X2", "the middle label's position across", true, false},
    {"X3", "the right label's position across", true, false},
    {"ComputerName", "the computer the row is for", false, false},
    {"PrinterName", "the printer", false, false},
    {"FontNames", "the font or copy target", false, false},
};

constexpr int kTextLength = 100;  // varchar(100)

const Column* ColumnNamed(std::string_view name) {
    const QString n = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const Column& c : kColumns)
        if (n.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

std::string Cell(const Column& c) {
    return std::string("The label setting ") + c.name + " (" + c.meaning + ")";
}

// A plain decimal number of at most three decimals that numeric(18,3) holds.
bool IsSettingNumber(const std::string& text) {
    // Fifteen whole digits and up to three decimals match numeric(18,3): "60.5" and "60." pass,
    // "1e3" and "60.1234" do not.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,15}(\\.[0-9]{0,3})?$"));
    return number.match(QString::fromStdString(text)).hasMatch();
}

sql::Value Key(const std::string& srNo) {
    const std::string key(sql::TrimBlanks(srNo));
    // At most 18 digits keeps the value below the 19-digit range of a 64-bit integer, so
    // std::stoll cannot go out of range.
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,18}$"));
    if (!whole.match(QString::fromStdString(key)).hasMatch())
        throw LabelError("This row of the label settings has no number: nothing was saved.");
    return sql::Value(static_cast<std::int64_t>(std::stoll(key)));
}

// The value stored for a typed text the column accepts.
sql::Value StoredValue(const Column& c, const std::string& text) {
    // Only called after SettingRefusal accepted the text, so std::stod sees a plain decimal.
    if (c.number) return sql::Value(std::stod(std::string(sql::TrimBlanks(text))));
    return sql::Value(text);
}

SettingRow RowOf(const sql::Recordset& rs) {
    SettingRow row;
    for (int f = 0; f < rs.FieldCount(); ++f) row.emplace_back(rs.FieldName(f), rs.Field(f).Text());
    return row;
}

// Another row than `except` for the computer (case ignored, as a run
// matches); its number, if any.
std::optional<std::string> OtherRowOf(sql::Connection& c, const std::string& computer,
                                      const std::optional<sql::Value>& except) {
    sql::Recordset rs = c.Execute("select SrNO, ComputerName from TscSetting");
    const QString wanted = QString::fromStdString(computer).toUpper();
    for (; !rs.Eof(); rs.MoveNext()) {
        if (rs.IsNull("ComputerName")) continue;
        if (QString::fromStdString(rs.Text("ComputerName")).toUpper() != wanted) continue;
        // SrNO is compared as text, so the row being edited does not count as its own duplicate.
        if (except && rs["SrNO"].Text() == except->Text()) continue;
        // The first other row found is reported; rows with a null ComputerName are never counted.
        return rs.Text("SrNO");
    }
    return std::nullopt;
}

}  // namespace

std::string SettingRefusal(std::string_view column, const std::string& text) {
    const Column* c = ColumnNamed(column);
    if (!c)
        return "The column " + std::string(column) +
               " of the label settings is not typed: nothing was saved.";
    const std::string why = Cell(*c);
    if (c->number) {
        const std::string value(sql::TrimBlanks(text));
        if (value.empty()) return why + " is empty: a label needs a number there.";
        if (!value.empty() && value[0] == '-') return why + " cannot be below 0: \"" + text + "\".";
        if (!IsSettingNumber(value))
            return why + " must be a plain number of at most 3 decimals (such as 60 or 60.5): \"" +
                   text + "\" is not.";
        // For a size, "0.000" also counts as 0 because the value is compared as a number.
        if (c->aboveZero && std::stod(value) == 0) return why + " cannot be 0.";
        return {};
    }
    if (Length(text) > kTextLength)
        return why + " holds at most " + std::to_string(kTextLength) + " characters.";
    // Checked byte by byte; every byte of a non-ASCII UTF-8 character is 0x80 or above, so only
    // ASCII control characters are refused.
    for (unsigned char ch : text)
        if (ch < 0x20 || ch == 0x7f)
            return why + " cannot hold a tab, a line break or another control character.";
    if (std::string(c->name) == "ComputerName") {
        if (sql::TrimBlanks(text).empty()) return why + " is empty: name this computer.";
        // A run compares ComputerName upper-cased but untrimmed, so a name typed with a leading
        // blank would never equal this computer's name.
        if (sql::TrimBlanks(text).size() != text.size())
            return why + " has blanks around \"" + std::string(sql::TrimBlanks(text)) +
                   "\": a label run would never find the row.";
    }
    if (std::string(c->name) == "FontNames" && text.find_first_of("&|<>^%") != std::string::npos)
        return why +
               " cannot hold & | < > ^ or %: they would make the batch file's copy line "
               "another command.";
    return {};
}

SettingRow SaveSetting(sql::Connection& c, const SettingEdit& edit,
                       const std::string& computerName) {
    if (std::string why = SettingRefusal(edit.column, edit.text); !why.empty())
        throw LabelError(why + " Nothing was saved.");
    // Never null here: SettingRefusal has already refused any column not in kColumns.
    const Column& col = *ColumnNamed(edit.column);
    const std::string name = col.name;
    const bool naming = name == "ComputerName";
    sql::Transaction t(c);
    sql::Value key;
    if (sql::TrimBlanks(edit.srNo).empty()) {
        // Typing ComputerName into a new row names that row's computer; any other column creates
        // the row for this computer.
        const std::string computer = naming ? edit.text : computerName;
        if (sql::TrimBlanks(computer).empty())
            throw LabelError(
                "This computer has no name, so no row of label settings can be added for it: "
                "type the computer's name into ComputerName. Nothing was saved.");
        // Checked before inserting so a computer never gets a second row, of which a run would
        // read only the last.
        if (std::optional<std::string> other = OtherRowOf(c, computer, std::nullopt))
            throw LabelError("Computer \"" + computer +
                             "\" already has a row of label settings (number " + *other +
                             "): change that row. Nothing was saved.");
        if (naming)
            c.Execute("insert into TscSetting (ComputerName) values (?)", {sql::Value(computer)});
        else
            c.Execute("insert into TscSetting (ComputerName, " + name + ") values (?, ?)",
                      {sql::Value(computer), StoredValue(col, edit.text)});
        // SCOPE_IDENTITY returns the identity value made by the insert just above in the same
        // scope, used as the new row's key.
        key = c.Execute("SELECT SCOPE_IDENTITY()").Field(0);
    } else {
        // Key throws before any query when the number, blanks trimmed, is not 1 to 18 digits.
        key = Key(edit.srNo);
        sql::Recordset stored = c.Execute("select * from TscSetting where SrNO=?", {key});
        if (stored.Eof())
            throw LabelError("Row " + key.Text() +
                             " of the label settings is no longer stored (deleted on another "
                             "computer): nothing was saved.");
        // Compared as the grid compares a cell with the stored row.
        if (!sql::ShownAs(stored[name], edit.shown))
            throw SettingChanged("The label setting " + name + " of row " + key.Text() +
                                     " was changed in another window or on another computer "
                                     "to \"" +
                                     stored.Text(name) + "\" after this grid showed \"" +
                                     edit.shown +
                                     "\": nothing was saved. The grid shows the stored value "
                                     "now: type it again to change it.",
                                 RowOf(stored));
        // Only a rename needs the duplicate check, and this row itself is excluded by its key.
        if (naming)
            if (std::optional<std::string> other = OtherRowOf(c, edit.text, key))
                throw LabelError("Computer \"" + edit.text +
                                 "\" already has a row of label settings (number " + *other +
                                 "): a run would read only one of them. Nothing was saved.");
        // The column name comes from kColumns, not from the typed edit, so only a listed column is
        // written.
        c.Execute("update TscSetting set " + name + "=? where SrNO=?",
                  {StoredValue(col, edit.text), key});
    }
    // Read back before Commit, so the grid receives the row as the database now holds it; Commit
    // is reached only when every check passed.
    sql::Recordset row = c.Execute("select * from TscSetting where SrNO=?", {key});
    SettingRow out = RowOf(row);
    t.Commit();
    return out;
}

}  // namespace labels
