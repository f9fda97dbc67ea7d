#include "labels/LabelRuns.h"

#include <QFileInfo>
#include <QProcess>
#include <cstdlib>

#include "core/Errors.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/Connection.h"
#include "core/sql/DataSources.h"
#include "core/ui/DataGrid.h"
#include "labels/Delivery.h"
#include "labels/LabelSettings.h"
#include "labels/LabelText.h"
#include "labels/Zpl.h"

namespace labels {

namespace {

constexpr const char* kUnfilteredReadBack = "Select * from PoBarCode  Order by R desc";

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : ", ") + l;
    return out;
}

// What the operator is told about lines whose labels will not scan as the
// item: no barcode at all, or a barcode longer than the symbol holds (the
// TSC barcode label keeps the last six characters, the ZPL symbol the last
// ten); `symbol` is 0 when the labels carry no symbol.
std::string LineNotes(const std::vector<QueuedLine>& lines, int symbol) {
    std::vector<std::string> none, cut;
    for (const QueuedLine& l : lines) {
        if (NumberValue(l.barcode) == 0)
            none.push_back(l.line);
        else if (symbol > 0 && Length(l.barcode) > symbol)
            cut.push_back(l.line);
    }
    std::string msg;
    if (!none.empty())
        msg += "Lines without a barcode were printed with barcode 0: " + JoinLines(none) + ".";
    if (!cut.empty())
        msg += std::string(msg.empty() ? "" : "\n") + "The barcode symbol holds only the last " +
               (symbol == 6 ? std::string("six") : std::string("ten")) +
               " characters of the barcode of lines " + JoinLines(cut) +
               ": those labels will not scan as the item.";
    return msg;
}

constexpr int kTscSymbol = 6;
constexpr int kZplSymbol = 10;

constexpr const char* kNothingToPrint =
    "Nothing was printed: no line gives a label (a label count, a price of 5 or more or "
    "\"Rs.5\", and the P or Pu choice).";

// The label counts of the order window's lines as they stood before a run
// marked them: put back when the labels never reached the printer, so a
// second attempt prints them.
class MarkedCounts {
  public:
    explicit MarkedCounts(ui::DataGrid& grid) : grid_(grid) {
        for (int i = 0; i < grid.Rows(); ++i) counts_.push_back(grid.CellText(i, "BarQty"));
    }
    void PutBack() {
        for (int i = 0; i < grid_.Rows() && i < static_cast<int>(counts_.size()); ++i)
            grid_.SetCellText(i, "BarQty", counts_[static_cast<size_t>(i)]);
        grid_.Refresh();
    }

  private:
    ui::DataGrid& grid_;
    std::vector<std::string> counts_;
};

// Where the label files of a run go: the label folder of the settings (made
// when missing, the owner's alone as every folder the program makes), else
// the working folder. The printer's name starts the file's name; it cannot
// lead out of the folder.
std::string LabelFilePath(const core::Session& session, const std::string& name) {
    std::string plain = name;
    for (char& c : plain)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    const std::string folder = session.settings ? session.settings->LabelFolder() : std::string();
    if (folder.empty()) return plain;
    if (!sql::MakePrivateFolder(folder))
        throw LabelError("No labels were written: the label folder " + folder + " cannot be made.");
    return folder + "/" + plain;
}

// A label file of the run, replaced whole; like every file the program makes,
// the owner's alone (a stricter mode the operator gave it stays).
void WriteLabelFile(const std::string& path, const QByteArray& bytes) {
    WriteFileReplacing(path, bytes);
    sql::KeepPrivate(path);
}

// How far left of and below its setting each route draws a label's fields,
// in dots: the settings must keep every field on the label.
struct Reach {
    double left[3];  // per position across
};

Reach ReachOf(bool tsc, LabelKind kind, bool art) {
    if (art) return {{-38, -38, -38}};
    if (tsc) return kind == LabelKind::Price ? Reach{{-8, -8, -8}} : Reach{{-3, -3, -3}};
    return kind == LabelKind::Price ? Reach{{-45, -70, -70}} : Reach{{-35, -35, -35}};
}

// Refuses a run whose settings would put a field outside the label, naming
// the setting, before anything is queued or marked.
void CheckPositions(const core::Session& s, bool tsc, LabelKind kind, bool art) {
    const Reach reach = ReachOf(tsc, kind, art);
    const sql::Value* xs[3] = {&s.LabelX1, &s.LabelX2, &s.LabelX3};
    const double widthDots = s.LabelX0.Number() * 8;  // 203 dots an inch, 8 a millimetre
    auto refuse = [](const std::string& setting, double value, const std::string& why) {
        throw LabelRunRefused("No labels were printed: the label setting " + setting + " (" +
                              DecimalText(value) + ") " + why +
                              " Correct this computer's row of the label settings (TscSetting).");
    };
    for (int i = 0; i < 3; ++i) {
        const double x = xs[i]->Number();
        const std::string name = "X" + std::to_string(i + 1);
        if (x + reach.left[i] < 0)
            refuse(name, x,
                   "puts a field " + DecimalText(-(x + reach.left[i])) +
                       " dots left of the label's edge: it must be at least " +
                       DecimalText(-reach.left[i]) + ".");
        if (widthDots > 0 && x >= widthDots)
            refuse(name, x,
                   "lies beyond the label's width X0 (" + DecimalText(s.LabelX0.Number()) +
                       " mm, " + DecimalText(widthDots) + " dots).");
    }
    const std::pair<const char*, const sql::Value*> ys[3] = {
        {"Y1", &s.LabelY1}, {"Y2", &s.LabelY2}, {"Y3", &s.LabelY3}};
    for (const auto& [name, y] : ys)
        if ((tsc || std::string(name) == "Y1") && y->Number() < 0)
            refuse(name, y->Number(), "puts a field above the label's top edge.");
}

void WriteZplFiles(const core::Session& session, sql::Connection& c,
                   const std::vector<QueueRow>& rows, const std::vector<LabelLines>& labels,
                   const std::string& printerName, const std::string& copyTarget) {
    const std::string txt = LabelFilePath(session, printerName + "zebra.txt");
    const std::string bat = LabelFilePath(session, printerName + "zebra.bat");
    // Barcode holds the labels of the files just written: emptied and
    // refilled in one transaction, committed once both files are in place.
    sql::Transaction t(c);
    c.Execute("Delete from Barcode");
    for (const QueueRow& row : rows) c.Execute(BarcodeRowSql(row));
    WriteLabelFile(txt, ZplCommandFile(labels));
    WriteLabelFile(bat, ZplBatchFile(copyTarget));
    t.Commit();
}

}  // namespace

TscLayout TscLayoutOf(const core::Session& session) {
    TscLayout layout;
    layout.printerName = session.LabelPrinterName;
    layout.width = session.LabelX0.Text();
    layout.height = session.LabelY0.Text();
    layout.x1 = session.LabelX1.Number();
    layout.x2 = session.LabelX2.Number();
    layout.x3 = session.LabelX3.Number();
    layout.y1 = session.LabelY1.Number();
    layout.y2 = session.LabelY2.Number();
    layout.y3 = session.LabelY3.Number();
    layout.fontName = session.LabelFontName;
    layout.shopName = session.ShopName;
    return layout;
}

std::string ComputerName(const core::Session& session) {
    if (session.settings) return session.settings->ComputerName();
    const char* env = std::getenv("COMPUTERNAME");
    return env ? env : "";
}

RunResult RunOrderLabels(core::Session& session, ui::DataGrid& grid, const RunOptions& options,
                         LabelKind kind, TscPort* tscPort) {
    sql::Connection& c = core::MainConnectionOf(session);
    bool tsc = false;
    PrinterTarget printer;
    try {
        LoadLabelSettings(session, ComputerName(session));
        tsc = IsTscRoute(session.LabelPrinterName, session.DbServerName);
        if (tsc && !tscPort)
            printer = ParseTarget(
                RequireTscTarget(session.settings, session.LabelPrinterName, session.DbServerName));
    } catch (const LabelRunRefused&) {
        throw;
    } catch (const std::exception& e) {
        throw LabelRunRefused(core::DescribeError(e));
    }
    CheckPositions(session, tsc, kind, false);

    MarkedCounts counts(grid);
    std::vector<QueuedLine> queued;
    std::vector<QueueRow> rows;
    {
        PrivateLabelQueue queue(c);
        queued = FillLabelQueue(c, grid, options, tsc,
                                tsc ? BlankLineNumber::Zero : BlankLineNumber::RowPosition);
        session.SqlText = ReadBackSql(options);
        rows = ReadQueue(c, session.SqlText);
    }
    if (rows.empty()) {
        counts.PutBack();
        // The files and Barcode rows of the run before would print its
        // labels again: a run without labels leaves an empty command file
        // and an empty Barcode.
        if (!tsc)
            WriteZplFiles(session, c, {}, {}, session.LabelPrinterName, session.LabelFontName);
        return {kNothingToPrint, {}};
    }

    // The lines stay marked only when the labels reached the printer or
    // their files: otherwise their counts are put back for the next attempt.
    try {
        if (tsc) {
            const TscLayout layout = TscLayoutOf(session);
            // The strips are gathered and the printer gets the whole run as
            // one stream: a file holds every strip, a pipe or a connection
            // is opened once.
            TsplPort tspl([](const std::string&, const QByteArray&) {});
            PrintTsc(rows, kind, layout, tscPort ? *tscPort : static_cast<TscPort&>(tspl));
            if (!tscPort) Deliver(printer, tspl.Sent());
            return {LineNotes(queued, kind == LabelKind::Barcode ? kTscSymbol : 0), rows};
        }
        const double xs[3] = {session.LabelX1.Number(), session.LabelX2.Number(),
                              session.LabelX3.Number()};
        const double y = session.LabelY1.Number();
        std::vector<LabelLines> labels;
        for (size_t i = 0; i < rows.size(); ++i) {
            const int pos = static_cast<int>(i % 3) + 1;
            labels.push_back(kind == LabelKind::Price
                                 ? ZplPriceLabel(rows[i], pos, xs[pos - 1], y)
                                 : ZplBarcodeLabel(rows[i], pos, xs[pos - 1], y));
        }
        WriteZplFiles(session, c, rows, labels, session.LabelPrinterName, session.LabelFontName);
    } catch (...) {
        counts.PutBack();
        throw;
    }
    return {LineNotes(queued, kind == LabelKind::Barcode ? kZplSymbol : 0), rows};
}

RunResult RunArtLabels(core::Session& session) {
    sql::Connection& c = core::MainConnectionOf(session);
    LoadLabelSettings(session, ComputerName(session));
    CheckPositions(session, false, LabelKind::Price, true);
    std::vector<QueueRow> rows;
    {
        PrivateLabelQueue queue(c);
        FillArtLabelQueue(c);
        session.SqlText = kUnfilteredReadBack;
        rows = ReadQueue(c, session.SqlText);
    }
    if (rows.empty()) {
        // As the order window's run: no labels of an earlier run are left
        // to be printed again.
        WriteZplFiles(session, c, {}, {}, session.LabelPrinterName, session.LabelFontName);
        return {kNothingToPrint, {}};
    }
    const double xs[3] = {session.LabelX1.Number(), session.LabelX2.Number(),
                          session.LabelX3.Number()};
    const double y = session.LabelY1.Number();
    std::vector<LabelLines> labels;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int pos = static_cast<int>(i % 3) + 1;
        labels.push_back(ZplArtLabel(rows[i], pos, xs[pos - 1], y));
    }
    WriteZplFiles(session, c, rows, labels, session.LabelPrinterName, session.LabelFontName);
    c.Execute(" delete  from tblArt  ");
    return {{}, rows};
}

RunResult RunFloorLabels(core::Session& session, ui::DataGrid& grid, const RunOptions& options) {
    sql::Connection& c = core::MainConnectionOf(session);
    std::vector<QueuedLine> queued;
    std::vector<QueueRow> rows;
    {
        PrivateLabelQueue queue(c);
        queued = FillFloorLabelQueue(c, grid, options);
        session.SqlText = ReadBackSql(options);
        rows = ReadQueue(c, session.SqlText);
    }
    if (rows.empty()) return {kNothingToPrint, {}};
    std::vector<LabelLines> labels;
    for (size_t i = 0; i < rows.size(); ++i)
        labels.push_back(ZplFloorLabel(rows[i], static_cast<int>(i % 3) + 1));

    const std::string path = LabelFilePath(session, kFloorLabelFile);
    WriteLabelFile(path, ZplCommandFile(labels));

    const std::string command =
        session.settings ? session.settings->Value(kFloorCommandSetting) : std::string();
    if (command.empty())
        throw LabelError("The labels were written to " + path +
                         ", but nothing sends them to the printer: set " + kFloorCommandSetting +
                         " in the program's settings.");
    // The installation's program, with the file as its one argument; never
    // a shell.
    if (!QProcess::startDetached(QString::fromStdString(command),
                                 {QFileInfo(QString::fromStdString(path)).absoluteFilePath()}))
        throw LabelError("The labels were written to " + path + ", but the command " + command +
                         " (" + kFloorCommandSetting + ") could not be started.");
    return {LineNotes(queued, kZplSymbol), rows};
}

}  // namespace labels
