/*
 * Runs the voucher entry window: vouchers are typed into one grid row by row, Enter walks each row
 * column by column, and party codes are looked up as they are typed. Save hands the grid's rows to
 * rules::accounts::Save and writes the stored values back into the rows. The search refills the
 * grid with vouchers found off the window's thread. Three maps (own_, shownRows_, stored_) record,
 * for each voucher the grid shows from the store, its row text and its stored snapshot, and each
 * save is measured against them. keptLines_ is the grid as last reset, saved or searched; closing,
 * clearing and searching ask before dropping rows that differ from it. The other pages hold the
 * live and void voucher lists and the trial summary, party ledger and profit and expense reports.
 */
#include "customer_accounts/frmVouchers.h"

#include <QDate>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "core/ItemTools.h"
#include "core/ListFill.h"
#include "core/QueryRoutines.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/Format.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/LockWait.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Clock.h"
#include "core/ui/Keys.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "core/ui/WindowHost.h"
#include "core/ui/WindowRoutines.h"
#include "customer_accounts/ArabicFont.h"

namespace customer_accounts {

namespace {

// The voucher grid's columns in their order (the key walk moves by index):
// name, caption, shown.
struct GridColumn {
    // The column's name, which the code looks up with ColumnAt, Text and SetText; the caption is
    // only what the header shows.
    const char* name;
    const char* caption;
    // False keeps the column in the grid but hidden; in kGridColumns only Vid is hidden, and
    // VO_RowChosen fills it.
    bool shown;
};
// Enter moves to col + 1 in this order: Vname goes to DD, Narration to DrCode, DR to CrCode and CR
// to Amount. The DrCode and CrCode lookups jump by name, to CrCode and Amount, so reordering the
// entries changes the walk.
constexpr GridColumn kGridColumns[] = {
    {"VCode", "\xda\xa9\xd9\x88\xda\x88", true},                  // کوڈ
    {"vDate", "\xd8\xaa\xd8\xa7\xd8\xb1\xd9\x8a\xd8\xae", true},  // تاريخ
    {"Vname", "Voucher Types", true},
    {"DD", "DD", true},
    {"MM", "MM", true},
    {"YYYY", "YYYY", true},
    {"Narration", "\xd8\xaa\xd9\x81\xd8\xb5\xd9\x8a\xd9\x84", true},  // تفصيل
    {"DrCode", "DrCode", true},
    {"DR", "DR", true},
    {"CrCode", "CrCode", true},
    {"CR", "CR", true},
    {"Amount", "\xd8\xb1\xd9\x82\xd9\x85", true},  // رقم
    {"Vid", "Vid", false},
    {"BillNo", "\xd8\xae\xd8\xaa\xd9\x85", true},  // ختم
    {"cDate", "cDate", true},
    {"RNo", "Sr#", true},
    {"DrBalance", "DrBalance", true},
    {"CrBalance", "CrBalance", true},
};

// The columns of the two voucher lists, in their order, with their captions.
constexpr std::pair<const char*, const char*> kListColumns[] = {
    {"VCode", "\xda\xa9\xd9\x88\xda\x88"},
    {"Date", "\xd8\xaa\xd8\xa7\xd8\xb1\xd9\x8a\xd8\xae"},
    {"Vname", "-"},
    {"Narration", "\xd8\xaa\xd9\x81\xd8\xb5\xd9\x8a\xd9\x84"},
    {"ADr", "Dr"},
    {"ACr", "Cr"},
    {"Amount", "\xd8\xb1\xd9\x82\xd9\x85"},
    {"DR", "DR"},
    {"CR", "CR"},
    {"TransType", "TransType"},
    {"BILLNO", "BILLNO"},
};

// Strips only spaces and tabs from both ends, not line breaks; an all-blank or empty input gives
// an empty string.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

// Amounts and balances shown in the grid all go through this one formatter, so found, looked-up
// and saved rows print their numbers alike.
std::string Num(double v) {
    return sql::FormatNumber(v);
}

// Twips as pixels (the window's size follows the main window's in twips).
int TwipPixels(int twips) {
    // 1440 twips make an inch and the screen is taken as 96 pixels an inch. For example, 180 twips
    // give 12 pixels, and 1580 give 151680 / 1440 = 105 after integer division.
    return twips * 96 / 1440;
}

}  // namespace

// Checks and reformats a date typed into the vDate cell. cellText is what the cell should hold and
// label is what lblError shows. Only accepted lets Enter move on.
DateCheck CheckTypedDate(const std::string& typed) {
    DateCheck r;
    r.cellText = typed;
    // Characters as the operator sees them.
    QString t = QString::fromStdString(typed);
    // Fewer than eight characters returns before checked is set, so the caller leaves the cell and
    // the error label as they are.
    if (t.size() < 8) return r;
    r.checked = true;
    // Exactly eight characters are read as two, two and four digits and slashed. For example,
    // "12345678" becomes "12/34/5678", and this new text goes back into the cell.
    if (t.size() == 8) {
        t = t.mid(0, 2) + "/" + t.mid(2, 2) + "/" + t.mid(4, 4);
        r.cellText = t.toStdString();
    }
    const std::optional<QDate> date = core::ReadScreenDate(r.cellText);
    // Until the date is accepted, the label only says whether the text reads as a screen date at
    // all.
    r.label = date ? "True" : "False";
    const double month = sql::LeadingNumber(t.mid(3, 2).toStdString());
    // Characters 3 and 4 must also be a number no larger than 12. In the "12/34/5678" example they
    // read 34, so the cell is rejected whatever the date reader said, and the label stays "True"
    // or "False".
    if (!date || month > 12) return r;
    const QLocale english(QLocale::English);
    // Day and month names come from the English locale, whatever the machine's own locale is.
    r.label = english.toString(*date, QStringLiteral("dd-MM-yyyy  ddd-MMM-yyyy")).toStdString();
    r.accepted = true;
    return r;
}

frmVouchers::frmVouchers(core::Session& session, QWidget* parent)
    : core::SessionWindow(session, parent) {
    setObjectName(QStringLiteral("frmVouchers"));
    SetCaption("Vouchers");
    // No border or title bar of its own inside the main window's area.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    btnOkU.SetCaption("&\xd8\xb3");      // س
    btnClru.SetCaption("&\xda\x86");     // چ
    btnCancelU.SetCaption("&\xd8\xb5");  // ص
    QFont big = lblError.font();
    big.setPointSize(16);
    big.setBold(true);
    lblError.setFont(big);
    lblSetting.setCursor(Qt::PointingHandCursor);
    // These widgets carry captions and names that need the font ArabicCapableFont derives from
    // each widget's own.
    for (QWidget* w : std::initializer_list<QWidget*>{&Grd, &VoucherList, &VoucherDelList, &DD, &VO,
                                                      &btnOkU, &btnClru, &btnCancelU})
        w->setFont(ArabicCapableFont(w->font()));
    SearchV.setToolTip(
        "Enter or Double Click: find the vouchers (Ctrl+Enter or a double-click on a grid "
        "cell first chooses what to search by)");
    ColCap.setToolTip("Double Click or Ctrl+Enter: the chosen column gets this caption");

    BuildGridColumns();
    BuildLayout();
    // The window has no header: the vouchers are typed straight into the grid.
    SetFirstFocus(&Grd);

    // The Ledger List page's small buttons run the same handlers as the top row's Save, Clear and
    // Exit.
    btnOK.Click = [this] { btnOK_Click(); };
    btnClr.Click = [this] { btnClr_Click(); };
    btnCancel.Click = [this] { btnCancel_Click(); };
    cmdClose.Click = [this] { cmdClose_Click(); };
    btnOkU.Click = [this] { btnOK_Click(); };
    btnClru.Click = [this] { btnClr_Click(); };
    btnCancelU.Click = [this] { btnCancel_Click(); };
    Command1.Click = [this] { Command1_Click(); };
    lblSetting.Click = [this] { lblSetting_Click(); };
    AddLabelKey(lblSetting, QKeySequence(Qt::Key_F12),
                "keep the voucher grid's columns as they are now");
    Grd.InitColumns = [this] { Grd_InitColumns(); };
    Grd.CellChosen = [this](int, int) { Grd_CellChosen(); };
    Grd.KeyStroke = [this](int& k, int s) { Grd_KeyStroke(k, s); };
    Grd.CellEdited = [this](int c) { Grd_CellEdited(c); };
    Grd.DblClick = [this] { Grd_DblClick(); };
    VO.RowChosen = [this] { VO_RowChosen(); };
    DD.RowChosen = [this] { DD_RowChosen(); };
    // All three date-part drop-downs share one handler, which rebuilds vDate from the current
    // row's parts.
    for (ui::DataCombo* part : {&ddDay, &ddMonth, &ddYear})
        part->RowChosen = [this] { DatePart_RowChosen(); };
    ColCap.DblClick = [this] { ColCap_DblClick(); };
    SearchV.DblClick = [this] { SearchV_DblClick(); };
    SearchV.KeyPress = [this](int& k) { SearchV_KeyPress(k); };
    AllArea.Click = [this] { AllArea_Change(); };
    dbArea.RowChosen = [this] { dbArea_RowChosen(); };
    dbArea.Change = [this] { dbArea_TextChanged(); };
    dbParty.RowChosen = [this] { dbParty_RowChosen(); };
    cmdSummary.Click = [this] { cmdSummary_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    PrintR.Click = [this] { PrintR_Click(); };
    Profit.Click = [this] { Profit_Click(); };
    lblSummaryNote.SetCaption(
        "Summry: the balances of all live vouchers (With Date does not apply to it). "
        "Print: the chosen party's ledger. Profit: the chosen area's accounts.");
    // No cancel button: Esc leaves a cell and never closes the window with
    // the rows typed in it.
    VO_InitColumns();
    Grd.FireInitColumns();
}

// Setting the column count to zero first means rebuilding never appends a second set of columns.
void frmVouchers::BuildGridColumns() {
    Grd.SetColumnCount(0);
    for (const GridColumn& c : kGridColumns) {
        const int i = Grd.AddColumn(c.name, c.caption);
        Grd.SetColumnVisible(i, c.shown);
    }
    // what Save and the search fill in, and what is only shown
    for (const char* locked : {"VCode", "RNo", "DrBalance", "CrBalance"})
        Grd.SetColumnLocked(Grd.ColumnAt(locked), true);
    Grd.SetColumnWidth(Grd.ColumnAt("Narration"), 220);
    Grd.SetColumnWidth(Grd.ColumnAt("Vname"), 190);
    for (const char* part : {"DD", "MM"}) Grd.SetColumnWidth(Grd.ColumnAt(part), 40);
    Grd.SetColumnWidth(Grd.ColumnAt("YYYY"), 56);
    for (const char* name : {"DR", "CR"}) Grd.SetColumnWidth(Grd.ColumnAt(name), 150);

    // VO's rows come from VoucherTypes, with the code column hidden; picking a row copies the code
    // into the hidden Vid cell.
    VO.SetColumns({"VType", "VName"});
    for (const rules::accounts::VoucherType& t : rules::accounts::VoucherTypes())
        VO.AddRow({t.code, t.caption});
    VO.SetDisplayColumn("VName");
    // ReadPartyList fills this list. Its code and balance columns are what DD_RowChosen copies
    // into the row.
    DD.SetColumns({"PCode", "PNAME", "Balance"});
    DD.SetDisplayColumn("PNAME");
    // Pads to two digits: 1 gives "01" and 10 stays "10".
    auto twoDigits = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    ddDay.SetColumns({"DD"});
    for (int d = 1; d <= 31; ++d) ddDay.AddRow({twoDigits(d)});
    ddMonth.SetColumns({"MM"});
    for (int m = 1; m <= 12; ++m) ddMonth.AddRow({twoDigits(m)});
    ddYear.SetColumns({"YYYY"});
    // The year list runs up to the year after the current one, so it grows by itself each year.
    for (int y = 2007; y <= ui::Today().year() + 1; ++y) ddYear.AddRow({std::to_string(y)});

    // Only Options shows; the hidden columns carry each report option's voucher types, summary and
    // area fields, filled in ResetReportPage.
    dbOption.SetColumns({"Options", "vtypes", "Summry", "Area"});
    dbOption.SetDisplayColumn("Options");
    for (const char* hidden : {"vtypes", "Summry", "Area"})
        dbOption.SetColumnVisible(dbOption.ColumnAt(hidden), false);
    dbArea.SetColumns({"Area"});
    dbArea.SetDisplayColumn("Area");
    dbParty.SetColumns({"PCode", "Pname", "Area", "Balance"});
    dbParty.SetDisplayColumn("PCode");

    // Both lists are read-only and share kListColumns' order; ReadVoucherLists shows and captions
    // these columns once each list's rows are in.
    for (ui::DataGrid* list : {&VoucherList, &VoucherDelList}) {
        list->SetAllowUpdate(false);
        list->SetAllowAddNew(false);
        std::vector<std::string> order;
        for (const auto& [name, caption] : kListColumns) order.push_back(name);
        list->SetColumnOrder(order);
    }
}

void frmVouchers::BuildLayout() {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    auto* head = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{&btnClr, &btnOK, &btnCancel})
        head->addWidget(w);
    head->addSpacing(16);
    head->addWidget(&lblSearch);
    head->addWidget(&SearchV, 1);
    head->addWidget(&lblSetting);
    head->addSpacing(16);
    head->addWidget(&lblError, 2);
    top->addLayout(head);
    top->addWidget(&SSIndexTab1, 1);
    // SearchH is never shown. It holds what the search is by, and Grd_DblClick sets it.
    SearchH.hide();

    {
        QWidget* p = SSIndexTab1.AddPage("Entry");
        auto* l = new QVBoxLayout(p);
        l->addWidget(&Grd);
    }
    {
        QWidget* p = SSIndexTab1.AddPage("Ledger List");
        auto* l = new QVBoxLayout(p);
        l->addWidget(&VoucherList, 1);
        auto* keys = new QHBoxLayout;
        for (QWidget* w :
             std::initializer_list<QWidget*>{&btnOkU, &btnClru, &btnCancelU, &Command1}) {
            keys->addWidget(w);
        }
        for (QWidget* w : std::initializer_list<QWidget*>{&btnOkU, &btnClru, &btnCancelU})
            w->setMaximumWidth(40);
        btnOkU.setToolTip("Save");
        btnClru.setToolTip("Clear");
        btnCancelU.setToolTip("Exit");
        keys->addStretch(1);
        l->addLayout(keys);
    }
    {
        QWidget* p = SSIndexTab1.AddPage("Delete Records History");
        auto* l = new QVBoxLayout(p);
        l->addWidget(&VoucherDelList);
    }
    {
        QWidget* p = SSIndexTab1.AddPage("Report List");
        auto* l = new QVBoxLayout(p);
        auto* pick = new QGridLayout;
        pick->addWidget(&lblFDate, 0, 0);
        pick->addWidget(&FDate, 0, 1);
        pick->addWidget(&lblTDate, 0, 2);
        pick->addWidget(&TDate, 0, 3);
        pick->addWidget(&WithDate, 0, 4);
        pick->addWidget(&lblOption, 1, 0);
        pick->addWidget(&dbOption, 1, 1, 1, 3);
        pick->addWidget(&lblArea, 2, 0);
        pick->addWidget(&dbArea, 2, 1, 1, 3);
        pick->addWidget(&AllArea, 2, 4);
        pick->addWidget(&lblParty, 3, 0);
        pick->addWidget(&dbParty, 3, 1, 1, 3);
        pick->addWidget(&AllAccount, 3, 4);
        pick->setColumnStretch(5, 1);
        l->addLayout(pick);
        auto* buttons = new QHBoxLayout;
        for (QWidget* w : std::initializer_list<QWidget*>{&cmdSummary, &PrintR, &Profit})
            buttons->addWidget(w);
        buttons->addStretch(1);
        l->addLayout(buttons);
        lblSummaryNote.setWordWrap(true);
        l->addWidget(&lblSummaryNote);
        l->addSpacing(12);
        auto* editor = new QGridLayout;
        editor->addWidget(&lblColNameCaption, 0, 0);
        editor->addWidget(&lblColName, 0, 1);
        editor->addWidget(&lblcolNo, 0, 2);
        editor->addWidget(&ColCap, 1, 0, 1, 3);
        editor->setColumnStretch(1, 1);
        l->addLayout(editor);
        l->addStretch(1);
        auto* close = new QHBoxLayout;
        close->addStretch(1);
        close->addWidget(&cmdClose);
        l->addLayout(close);
    }
    // The window always opens on the Entry page, where the vouchers are typed.
    SSIndexTab1.SetTab(0);
    // VO, DD and the date-part combos appear only as the grid's drop-downs. Command2 stays hidden,
    // so the older summary form has no visible button.
    for (QWidget* w :
         std::initializer_list<QWidget*>{&VO, &DD, &ddDay, &ddMonth, &ddYear, &Command2})
        w->hide();
}

// ---- Window ----

void frmVouchers::Form_Load() {
    // Sizing comes before the reads, so an error message shows over a window of its final size.
    ui::MoveFormToOrigin(*this);
    Form_Resize();
    try {
        // A failed party read is reported, and the window still resets, with its party drop-down
        // empty.
        ReadPartyList();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
    ResetForm();
}

void frmVouchers::Form_Activate() {
    // Each activation reloads the saved column layout, so a layout kept with F12 applies again
    // whenever the window comes back to the front.
    LoadGridLayout();
}

// For example, a main area of 1200 by 800 pixels gives 1188 by 695. A result under 200 on either
// side leaves the size alone.
void frmVouchers::Form_Resize() {
    // As big as the main window's area allows: its height less 1580 twips,
    // its width less 180.
    ui::WindowHost* host = ui::HostOf(*this);
    if (!host || !host->HostWidget()) return;
    const QSize main = host->HostWidget()->size();
    const QSize want(main.width() - TwipPixels(180), main.height() - TwipPixels(1580));
    if (want.width() < 200 || want.height() < 200) return;
    // Inside an MDI area the frame is resized, not the window inside it, so the frame keeps
    // fitting around the window.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* target = frame ? frame : static_cast<QWidget*>(this);
    if (target->size() != want) target->resize(want);
}

void frmVouchers::Form_Unload(int& cancel) {
    // Exit, Close and the close box all come here.
    if (!core::MayCloseWithLines(Prompt(), Grd, keptLines_, Caption())) {
        cancel = 1;
        return;
    }
    // Drops the session's shared recordset, which the save and the search set.
    Session().SharedRs = sql::Recordset();
}

// Empties the grid, refreshes the lists and the report page, and counts the empty grid as
// unchanged.
void frmVouchers::ResetForm() {
    // The grid is made editable again, with new rows allowed.
    Grd.SetAllowUpdate(true);
    Grd.SetAllowAddNew(true);
    Grd.SetRedraw(false);
    Grd.RemoveAll();
    Grd.SetRedraw(true);
    Grd.setFocus();
    Grd.Refresh();
    // Column 1 is vDate in kGridColumns' order, so typing starts at the date.
    Grd.SetCurrentCell(0, 1);
    MarkGridClean();
    try {
        // A failure in either read is told in one message, and the grid is already cleared by
        // then.
        ReadVoucherLists();
        ResetReportPage();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

void frmVouchers::ResetReportPage() {
    // Both report dates start at today, the area list is read again, and dbParty starts with the
    // parties of every area (no area named, all areas true).
    FDate.SetToday();
    TDate.SetToday();
    auto& c = core::MainConnectionOf(Session());
    ui::FillCombo(dbArea, c, rules::accounts::kAreaList);
    ReadPartyAccounts(rules::accounts::PartiesOfArea({}, true));
    dbOption.SetRedraw(false);
    dbOption.RemoveAll();
    for (const rules::accounts::ReportOption& o : rules::accounts::ReportOptions())
        dbOption.AddRow({o.options, o.vtypes, o.summry, o.area});
    dbOption.SetRedraw(true);
}

void frmVouchers::LoadGridLayout() {
    // A missing or unreadable layout leaves the grid as it is.
    Grd.LoadLayout(core::GridLayoutPath(Session(), "VoucherList.grd"));
    // Run after loading, so the drop-downs are attached to the columns as loaded.
    Grd.FireInitColumns();
}

// Codes and names are trimmed and balances are kept as read. A failed Execute throws to the
// caller.
void frmVouchers::ReadPartyList() {
    sql::Recordset rs = core::MainConnectionOf(Session()).Execute(rules::accounts::kPartyList);
    DD.SetRedraw(false);
    DD.RemoveAll();
    for (; !rs.Eof(); rs.MoveNext())
        DD.AddRow({Trim(rs.Field("PCode").Text()), Trim(rs.Field("PNAME").Text()),
                   rs.Field("Balance").Text()});
    DD.SetRedraw(true);
}

void frmVouchers::ReadVoucherLists() {
    auto& c = core::MainConnectionOf(Session());
    // A year's vouchers are hundreds of thousands of rows: the lists are
    // read off the window's thread, each waiting disabled until it is whole.
    for (auto [list, sql] :
         {std::pair<ui::DataGrid*, const char*>{&VoucherList, rules::accounts::kLiveVoucherList},
          {&VoucherDelList, rules::accounts::kVoidVoucherList}}) {
        // The list pointer is copied into its own capture because a structured binding cannot be
        // captured by a lambda before C++20.
        core::FillGridOffThread(*list, c, sql, [list = list] {
            // Every column is hidden first, so only kListColumns show; a name the query did not
            // return is skipped.
            for (int i = 0; i < list->Cols(); ++i) list->SetColumnVisible(i, false);
            for (const auto& [name, caption] : kListColumns) {
                const int i = list->FindColumn(name);
                if (i < 0) continue;
                list->SetColumnVisible(i, true);
                list->SetColumnCaption(i, caption);
            }
        });
    }
}

void frmVouchers::btnCancel_Click() {
    Unload();
}

void frmVouchers::cmdClose_Click() {
    Unload();
}

// Dropping the grid's rows needs the operator's answer, and only then does the window reset.
void frmVouchers::btnClr_Click() {
    // Clear drops the grid's rows: typed ones that are not saved go only
    // when the operator says so.
    if (!core::MayClearLines(Prompt(), Grd, keptLines_, Caption())) return;
    ResetForm();
    // "a.grd" keeps a party list's columns; nothing reads it.
    WritePartyListLayout();
}

void frmVouchers::Command1_Click() {
    WritePartyListLayout();
}

// DD's columns are copied into a throwaway grid only so that the grid layout writer can save them.
// A failed write is ignored.
void frmVouchers::WritePartyListLayout() {
    // The party list's columns in a grid's layout form.
    ui::DataGrid columns;
    for (int i = 0; i < DD.Cols(); ++i) {
        const int c = columns.AddColumn(DD.ColumnName(i), DD.ColumnCaption(i));
        columns.SetColumnVisible(c, DD.ColumnVisible(i));
    }
    core::SaveGridLayoutQuietly(columns, core::GridLayoutPath(Session(), "a.grd"));
}

// Writes the layout that Form_Activate and LoadGridLayout read back. A failed write is told,
// naming the file.
void frmVouchers::lblSetting_Click() {
    const std::string path = core::GridLayoutPath(Session(), "VoucherList.grd");
    if (!core::SaveGridLayoutQuietly(Grd, path))
        Prompt().Message("The grid's layout could not be written to " + path + ".", ui::Buttons::Ok,
                         ui::Icon::Exclamation, Caption());
}

// ---- The grid ----

void frmVouchers::Grd_InitColumns() {
    // DR and CR share one party drop-down; DD_RowChosen tells the two sides apart by the current
    // column.
    Grd.SetColumnDropDown("Vname", &VO);
    Grd.SetColumnDropDown("DR", &DD);
    Grd.SetColumnDropDown("CR", &DD);
    Grd.SetColumnDropDown("DD", &ddDay);
    Grd.SetColumnDropDown("MM", &ddMonth);
    Grd.SetColumnDropDown("YYYY", &ddYear);
}

void frmVouchers::VO_InitColumns() {
    VO.SetColumnVisible(VO.ColumnAt("VType"), false);
}

// Fills the column caption editor on the Report List page with the current column's name, caption
// and index.
void frmVouchers::Grd_CellChosen() {
    const int col = Grd.Col();
    if (col < 0) return;
    lblColName.SetCaption(Grd.ColumnName(col));
    ColCap.SetText(Grd.ColumnCaption(col));
    lblcolNo.SetCaption(std::to_string(col));
}

// The index comes back from lblcolNo. For example, "6" renames Narration's header in kGridColumns'
// order, and an index out of range does nothing. The caption lasts only until the next layout load
// unless F12 keeps it.
void frmVouchers::ColCap_DblClick() {
    const double n = sql::LeadingNumber(lblcolNo.Caption());
    if (n < 0 || n >= Grd.Cols()) return;
    Grd.SetColumnCaption(static_cast<int>(n), ColCap.Text());
}

void frmVouchers::GoToColumn(int col) {
    Grd.Refresh();
    // A column past the last one, for example col + 1 at the last column, leaves the cursor where
    // it is.
    if (col < 0 || col >= Grd.Cols()) return;
    Grd.SetCurrentCell(Grd.Row(), col);
    ui::SelectCellText(Grd);
}

// Looks up the party whose code was typed in codeColumn and fills in its name and balance.
void frmVouchers::CodeLookup(const char* codeColumn, const char* nameColumn,
                             const char* balanceColumn, const char* nextColumn) {
    const std::string code = Grd.Text(codeColumn);
    const double n = sql::LeadingNumber(code);
    // A blank code, or one whose leading number is zero, leaves the cursor in the code cell.
    if (Trim(code).empty() || n == 0) return;
    const int row = Grd.Row();
    // The cursor moves on before the lookup, so an unknown code still leaves the cell, and the
    // name and balance stay as they were. The row is read before the move so the results land on
    // the row typed in.
    GoToColumn(Grd.ColumnAt(nextColumn));
    sql::Recordset rs = core::MainConnectionOf(Session()).Execute(
        "Select * from Customer where Supplierid=" + sql::NumberLiteral(std::trunc(n)));
    if (rs.Eof()) return;
    Grd.SetCellText(row, nameColumn, Trim(rs.Field("SupplierName").Text()));
    Grd.SetCellText(row, balanceColumn, Num(rs.Field("PaymentBal").Number()));
}

// Setting keyCode to 0 keeps the grid from also acting on a key handled here.
void frmVouchers::Grd_KeyStroke(int& keyCode, int shift) {
    const int col = Grd.Col();
    if (col < 0) return;
    // F3 reads the party list again, so parties saved elsewhere since the window opened appear in
    // the drop-down.
    if (keyCode == ui::kKeyF3) {
        ReadPartyList();
        return;
    }
    if (keyCode == ui::kKeyDelete && (shift & ui::kCtrlMask)) {
        keyCode = 0;
        RemoveCurrentRow();
        return;
    }
    if (keyCode != ui::kKeyEnter) return;
    keyCode = 0;
    const std::string name = Grd.ColumnName(col);
    // Enter in vDate moves on only when CheckTypedDate accepts the date. A rejected date keeps the
    // cursor in the cell and shows why in lblError.
    if (name == "vDate") {
        Grd.Refresh();
        const DateCheck d = CheckTypedDate(Grd.Text("vDate"));
        if (!d.checked) return;
        if (d.cellText != Grd.Text("vDate")) Grd.SetText("vDate", d.cellText);
        lblError.SetCaption(d.label);
        if (d.accepted) GoToColumn(col + 1);
        return;
    }
    for (const char* walk : {"DD", "MM", "YYYY", "Vname", "Narration", "DR", "CR"}) {
        if (name == walk) {
            GoToColumn(col + 1);
            return;
        }
    }
    // A code column looks up the typed party, fills in its name and balance, and jumps on.
    if (col == ui::GridColumnIndex(Grd, "DrCode")) {
        CodeLookup("DrCode", "DR", "DrBalance", "CrCode");
    } else if (col == ui::GridColumnIndex(Grd, "CrCode")) {
        CodeLookup("CrCode", "CR", "CrBalance", "Amount");
    } else if (name == "Amount") {
        // The next row (past the last one, the line where a new row
        // begins), at its voucher type.
        Grd.Refresh();
        Grd.SetCurrentCell(Grd.Row() + 1, Grd.ColumnAt("Vname"));
        ui::SelectCellText(Grd);
    }
}

// Ctrl+Delete: removes the current row unless it holds a voucher that is still live in the store.
void frmVouchers::RemoveCurrentRow() {
    const int row = Grd.Row();
    // Row == Rows() is the line where a new row begins, and it has nothing to remove.
    if (row < 0 || row >= Grd.Rows()) return;  // the line where a new row begins
    const std::string number = Trim(Grd.CellText(row, "VCode"));
    // A voucher voided or deleted since the row was read is changed no
    // more: its row leaves the grid, the stored voucher stays as it is.
    const bool live = !number.empty() && core::IsNumberText(number) &&
                      !core::MainConnectionOf(Session())
                           .Execute("select VCode from Vouchers where VCode=" +
                                    sql::NumberLiteral(ui::NumberOf(number)) + " and not BILLNO=" +
                                    std::to_string(rules::accounts::kVoidBillNo))
                           .Eof();
    if (live) {
        Prompt().Message("Row " + std::to_string(row + 1) + " holds voucher " + number +
                             ", which is saved, so it stays in the grid. To void it, type -1 "
                             "in its " +
                             Grd.ColumnCaption(Grd.ColumnAt("BillNo")) + " cell and save.",
                         ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    const int col = Grd.Col();
    Grd.RemoveItem(row);
    // The cursor stays at the same row index, clamped to Rows(). Removing the last row lands it on
    // the new-row line.
    Grd.SetCurrentCell(std::min(row, Grd.Rows()), col);
}

// Any edit to DD, MM or YYYY rewrites vDate as the trimmed parts joined by slashes, unpadded as
// typed. vDate is then shown in case a layout hid it.
void frmVouchers::Grd_CellEdited(int col) {
    if (col < 0 || col >= Grd.Cols()) return;
    const std::string name = Grd.ColumnName(col);
    if (name != "DD" && name != "MM" && name != "YYYY") return;
    Grd.SetText("vDate",
                Trim(Grd.Text("DD")) + "/" + Trim(Grd.Text("MM")) + "/" + Trim(Grd.Text("YYYY")));
    Grd.SetColumnVisible(Grd.ColumnAt("vDate"), true);
}

void frmVouchers::DatePart_RowChosen() {
    Grd_CellEdited(Grd.Col());
}

// The type's code goes into the hidden Vid cell, which Save reads as the voucher's type.
void frmVouchers::VO_RowChosen() {
    Grd.SetText("Vid", VO.Value("VType"));
}

// The picked party's code and balance go to the side the cursor is on. In any other column nothing
// is copied.
void frmVouchers::DD_RowChosen() {
    const int col = Grd.Col();
    if (col < 0) return;
    const std::string name = Grd.ColumnName(col);
    if (name == "DR") {
        Grd.SetText("DrCode", DD.Value("PCode"));
        Grd.SetText("DrBalance", DD.Value("Balance"));
    } else if (name == "CR") {
        Grd.SetText("CrCode", DD.Value("PCode"));
        Grd.SetText("CrBalance", DD.Value("Balance"));
    }
}

// ---- Save ----

void frmVouchers::MarkGridClean() {
    // GridChanged, closing and clearing all compare against this snapshot, so it is taken after
    // each reset, save and search.
    keptLines_ = core::LinesSnapshot(Grd);
}

bool frmVouchers::GridChanged() const {
    return core::LinesSnapshot(Grd) != keptLines_;
}

// Every cell, hidden ones included, followed by a tab. It tells whether a row the store filled has
// been edited since.
std::string frmVouchers::RowText(int row) const {
    std::string text;
    for (int c = 0; c < Grd.Cols(); ++c) text += Grd.CellText(row, c) + '\t';
    return text;
}

// The three maps are keyed by voucher number and handed to Save: own_ lists the numbers the grid
// may overwrite, shownRows_ the row text shown, and stored_ the stored snapshot read with it.
void frmVouchers::RowShowsStored(int row, long long number, rules::records::Snapshot stored) {
    own_.insert(number);
    shownRows_[number] = RowText(row);
    stored_[number] = std::move(stored);
}

rules::accounts::VoucherSave frmVouchers::VouchersOnGrid() const {
    rules::accounts::VoucherSave s;
    s.own = own_;
    s.stored = stored_;
    // Rows whose every cell is blank are skipped. gridRow keeps each line's row, so Save's results
    // map back to the grid.
    for (int r = 0; r < Grd.Rows(); ++r) {
        bool typed = false;
        for (int c = 0; c < Grd.Cols() && !typed; ++c) typed = !Trim(Grd.CellText(r, c)).empty();
        if (!typed) continue;
        auto cell = [&](const char* col) { return Grd.CellText(r, col); };
        rules::accounts::VoucherLine l;
        l.number = cell("VCode");
        l.dateText = Trim(cell("vDate"));
        // A date that does not read gives an invalid QDate, with the text kept alongside, so Save
        // can judge it.
        l.date = core::ReadScreenDate(l.dateText).value_or(QDate());
        l.typeCaption = cell("Vname");
        l.narration = cell("Narration");
        l.debitCode = cell("DrCode");
        l.creditCode = cell("CrCode");
        l.amount = cell("Amount");
        l.typeCode = cell("Vid");
        l.billNo = cell("BillNo");
        const std::string second = Trim(cell("cDate"));
        l.secondDateTyped = !second.empty();
        l.secondDate = core::ReadScreenDate(second).value_or(QDate());
        l.secondDateText = second;
        l.rowNumber = cell("RNo");
        l.gridRow = r;
        const auto shown = shownRows_.find(static_cast<long long>(sql::LeadingNumber(l.number)));
        // A row counts as changed when no shown text is kept under its number, as with a new row,
        // or when its text differs from what was shown.
        l.changed = shown == shownRows_.end() || shown->second != RowText(r);
        s.lines.push_back(std::move(l));
    }
    return s;
}

void frmVouchers::btnOK_Click() {
    ui::BusyCursor busy;
    Grd.MoveFirst();
    Grd.Refresh();
    const rules::accounts::VoucherSave s = VouchersOnGrid();
    rules::accounts::VoucherSaveResult r;
    try {
        r = rules::accounts::Save(core::MainConnectionOf(Session()), s);
    } catch (const sql::LockNotTaken& e) {
        // the write lock never taken: said in plain words, nothing written
        Session().SharedRs = sql::Recordset();
        Prompt().Message(e.Description(), ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    } catch (const sql::DbError& e) {
        Session().SharedRs = sql::Recordset();
        Prompt().Message(std::to_string(e.Number()) + "\n" + e.Description(), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    }
    // A refusal leaves the grid untouched and still unsaved, so closing or clearing will still
    // ask.
    if (!r.refusal.empty()) {
        Prompt().Message(r.refusal, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    // The rows show what was stored under the numbers they were saved under:
    // the rounded amount, the codes as numbers, the type of the list.
    Grd.SetRedraw(false);
    // r.saved runs parallel to s.lines. Rows not written, or whose index is no longer in the grid,
    // keep what was typed.
    for (size_t i = 0; i < r.saved.size() && i < s.lines.size(); ++i) {
        const int row = s.lines[i].gridRow;
        if (row < 0 || row >= Grd.Rows()) continue;
        const rules::accounts::SavedVoucher& v = r.saved[i];
        if (!v.written) continue;
        Grd.SetCellText(row, "VCode", std::to_string(v.number));
        Grd.SetCellText(row, "RNo", std::to_string(v.rowNumber));
        Grd.SetCellText(row, "cDate", core::ScreenDate(v.secondDate));
        Grd.SetCellText(row, "Amount", Num(v.amount));
        Grd.SetCellText(row, "DrCode", std::to_string(v.debitCode));
        Grd.SetCellText(row, "CrCode", std::to_string(v.creditCode));
        Grd.SetCellText(row, "Vname", v.typeCaption);
        Grd.SetCellText(row, "Vid", v.typeCode);
        const auto now = r.stored.find(v.number);
        // The new stored snapshot becomes the base the next save compares with; a number missing
        // from r.stored gets an empty snapshot.
        RowShowsStored(row, v.number,
                       now != r.stored.end() ? now->second : rules::records::Snapshot());
    }
    Grd.SetColumnVisible(Grd.ColumnAt("vDate"), true);
    Grd.MoveFirst();
    Grd.SetRedraw(true);
    Grd.Refresh();
    // Taken after the write-back, so the saved rows count as unchanged.
    MarkGridClean();
    // Saved: the keyboard goes back to where the vouchers are typed.
    FocusFirstBox();
}

// ---- The search ----

void frmVouchers::Grd_DblClick() {
    const int col = Grd.Col();
    if (col < 0) return;
    const std::string name = Trim(Grd.ColumnName(col));
    SearchH.SetText(Grd.ColumnName(col));
    SearchV.SetText(Grd.Text());
    // For a party code column such as "DrCode", the search is by side "Dr" and uses the party name
    // in "DR"; VCode is searched as itself.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "Code") == 0 && name != "VCode") {
        const std::string side = name.substr(0, 2);
        SearchH.SetText(side);
        SearchV.SetText(Grd.Text(side == "Dr" ? "DR" : "CR"));
    }
    // Any date part searches by the whole vDate.
    if (name == "DD" || name == "MM" || name == "YYYY") {
        SearchH.SetText("vDate");
        SearchV.SetText(Grd.Text("vDate"));
    }
}

// Enter in the search box runs the search, as a double-click there does.
void frmVouchers::SearchV_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;
    SearchV_DblClick();
}

// Searches the vouchers by SearchH and SearchV and, once the operator agrees, replaces the grid's
// rows with those found.
void frmVouchers::SearchV_DblClick() {
    auto& s = Session();
    auto& c = core::MainConnectionOf(s);
    // "1=4" is always false, so the shared recordset gets the table's columns and no rows.
    s.SharedRs = c.Execute("Select * from MultiVouchers where 1=4");
    const rules::accounts::VoucherSearchPlan plan =
        rules::accounts::PlanVoucherSearch(SearchH.Text(), SearchV.Text());
    // A plan that does not run and gives no refusal ends quietly.
    if (!plan.run) {
        if (!plan.refusal.empty())
            Prompt().Message(plan.refusal, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    // Anything but Yes keeps the typed rows and runs nothing.
    if (GridChanged() &&
        Prompt().AskDestructive("The grid holds rows that were typed or changed and are not "
                                "saved. Replace them with the vouchers found?",
                                ui::Icon::Question, Caption()) != ui::Answer::Yes)
        return;
    // A search of the view by a party's name or a type reads every voucher
    // of a year: it runs off the window's thread, the grid waiting disabled
    // until it is in. The vouchers found and their stored rows are read as
    // one view of the database, so that a later save compares with what the
    // grid shows (where the search is read on this connection itself, inside
    // a transaction).
    auto found = std::make_shared<rules::accounts::FoundVouchers>();
    sql::Connection* main = &c;
    // count and stop let the grid show progress and cancel the read. The finish callback runs only
    // with the read complete and takes the found vouchers by move.
    core::ListFill::StartRead(
        Grd, &Grd, c,
        [found, main, query = plan.sql](sql::Connection& on, std::atomic<long long>& count,
                                        const std::atomic<bool>& stop) {
            if (&on != main) {
                *found = rules::accounts::FindVouchersAsStored(on, query, &count, &stop);
                return;
            }
            sql::Transaction t(on);
            *found = rules::accounts::FindVouchersAsStored(on, query, &count, &stop);
            t.Commit();
        },
        [this, found] { ShowFoundVouchers(std::move(*found)); }, {&Grd});
}

// Each cell is placed by FindColumn, so the rows fit the columns as laid out, and a column the
// grid lacks is skipped.
void frmVouchers::ShowFoundVouchers(rules::accounts::FoundVouchers found) {
    Grd.MoveFirst();
    Grd.SetRedraw(false);
    Grd.RemoveAll();
    for (const rules::accounts::ListedVoucher& v : found.vouchers) {
        std::vector<std::string> cells(static_cast<size_t>(Grd.Cols()));
        auto set = [&](const char* col, std::string text) {
            const int i = Grd.FindColumn(col);
            if (i >= 0) cells[static_cast<size_t>(i)] = std::move(text);
        };
        set("VCode", std::to_string(v.number));
        set("vDate", core::ScreenDate(v.date));
        set("Vname", v.typeCaption);
        set("DD", v.date.isValid() ? std::to_string(v.date.day()) : "");
        set("MM", v.date.isValid() ? std::to_string(v.date.month()) : "");
        set("YYYY", v.date.isValid() ? std::to_string(v.date.year()) : "");
        set("Narration", v.narration);
        set("DrCode", std::to_string(v.debitCode));
        set("DR", v.debitName);
        set("CrCode", std::to_string(v.creditCode));
        set("CR", v.creditName);
        set("Amount", Num(v.amount));
        set("Vid", v.typeCode);
        set("cDate", core::ScreenDate(v.secondDate));
        set("RNo", v.rowNumber);
        Grd.AddRow(std::move(cells));
        // Each row is registered with its stored snapshot, so a later save can tell edited rows
        // from untouched ones.
        RowShowsStored(Grd.Rows() - 1, v.number, found.stored[v.number]);
    }
    Grd.MoveFirst();
    Grd.SetRedraw(true);
    Grd.Refresh();
    // The found rows count as unchanged until they are edited.
    MarkGridClean();
}

// ---- The reports ----

void frmVouchers::ReadPartyAccounts(const std::string& sql) {
    ui::FillCombo(dbParty, core::MainConnectionOf(Session()), sql);
}

// Ticking All Areas clears the area and lists every party; unticking lists the parties of the area
// shown.
void frmVouchers::AllArea_Change() {
    if (AllArea.Value()) dbArea.SetText("");
    ReadPartyAccounts(rules::accounts::PartiesOfArea(dbArea.Text(), AllArea.Value() != 0));
}

void frmVouchers::dbArea_RowChosen() {
    ReadPartyAccounts(rules::accounts::PartiesOfArea(dbArea.Text(), AllArea.Value() != 0));
}

void frmVouchers::dbArea_TextChanged() {
    // The party's own area written in keeps the party.
    if (areaFromParty_) return;
    dbParty.SetText("");
    dbParty.ClearValues();
}

void frmVouchers::dbParty_RowChosen() {
    areaFromParty_ = true;
    dbArea.SetText(dbParty.Value("Area"));
    areaFromParty_ = false;
}

// Collects the report page's choices. partyCode is empty when no party is chosen.
rules::accounts::ReportSelection frmVouchers::Selection() const {
    rules::accounts::ReportSelection s;
    s.option = dbOption.Text();
    s.area = dbArea.Text();
    s.allAccounts = AllAccount.Value() != 0;
    s.partyCode = dbParty.Value("PCode");
    s.withDate = WithDate.Value() != 0;
    s.from = FDate.Value();
    s.to = TDate.Value();
    return s;
}

// Runs a summary report whose rows come from fill. When written is given, the run knows fill
// writes balances, and a cancel after it was set is told with writtenNote.
void frmVouchers::ShowSummary(const char* what, const rules::accounts::AccountReport& r,
                              const char* design, report::TextValues texts, core::FillRows fill,
                              std::shared_ptr<std::atomic<bool>> written) {
    core::Session& session = Session();
    core::ReportRun run;
    run.what = what;
    run.design = design;
    run.texts = std::move(texts);
    run.fillRewrites = written != nullptr;
    run.written = std::move(written);
    run.writtenNote =
        "The parties' balances were recalculated and saved before the summary "
        "was cancelled; the summary was not shown.";
    // SqlText keeps what it held: no one query makes these rows.
    // A shop of years of vouchers takes seconds to sum: the work table is
    // filled and read on a connection of its own, off the window's thread,
    // with the report window's bar and Cancel (here where the database gives
    // no such connection). A sheet of nothing is told instead, with the
    // window's caption.
    run.fill = std::move(fill);
    // Session is captured by reference, and the caption and empty text by value. With no rows the
    // report is not shown: the empty text is told, in the session's prompt or else the desktop's.
    run.done = [&session, empty = r.empty, caption = Caption()](const sql::Recordset& rows) {
        if (rows.RecordCount() > 0) return true;
        ui::Prompt& p = session.prompt ? *session.prompt : ui::DesktopPrompt();
        p.Message(empty, ui::Buttons::Ok, ui::Icon::Information, caption);
        return false;
    };
    core::RunReport(session, run);
}

void frmVouchers::RunTrialSummary(rules::accounts::SummaryForm form) {
    // All Accounts clears the party before Selection reads it, so the summary covers every party.
    if (AllAccount.Value()) {
        dbParty.SetText("");
        dbParty.ClearValues();
    }
    const rules::accounts::ReportSelection s = Selection();
    ui::BusyCursor busy;
    const rules::accounts::AccountReport r = rules::accounts::PlanTrialSummary(s);
    // A refusal is told even when the plan still runs, so a message can come before the report.
    if (!r.refusal.empty())
        Prompt().Message(r.refusal, ui::Buttons::Ok, ui::Icon::Information, Caption());
    if (!r.run) return;
    // Recalculating the balances scans the vouchers twice for every party:
    // seconds on a shop of years. It is done with the rows, on a connection
    // that may write the balances, off the window's thread with the bar and
    // Cancel; a Cancel before the balances are committed leaves them as they
    // were.
    auto written = std::make_shared<std::atomic<bool>>(false);
    ShowSummary(
        "The trial summary", r,
        form == rules::accounts::SummaryForm::Older ? "VoucherSumRpt5" : "VoucherSumRpt",
        {{"ShopName", Session().ShopName}, {"Title", r.title}},
        [s, form, written](sql::Connection& c, const sql::RunWatch& w) {
            // The flag is set only once the recalculated balances are written, so a cancel before
            // this point gets no writtenNote.
            rules::accounts::RecalcTrialBalances(c, s, form, w);
            *written = true;
            return rules::accounts::TrialSummaryRows(c, s, form, w);
        },
        written);
}

void frmVouchers::cmdSummary_Click() {
    RunTrialSummary(rules::accounts::SummaryForm::Current);
}

void frmVouchers::Command2_Click() {
    RunTrialSummary(rules::accounts::SummaryForm::Older);
}

void frmVouchers::PrintR_Click() {
    const rules::accounts::ReportSelection s = Selection();
    // A refused ledger is told and nothing is read.
    if (const std::string refusal = rules::accounts::PartyLedgerRefusal(s); !refusal.empty()) {
        Prompt().Message(refusal, ui::Buttons::Ok, ui::Icon::Information, Caption());
        return;
    }
    ui::BusyCursor busy;
    core::Session& session = Session();
    auto design = session.reports->New("VoucherRpt");
    report::TextValues texts = {{"ShopName", session.ShopName},
                                {"PartyCode", dbParty.Text()},
                                {"PartyName", dbParty.Value("Pname")},
                                {"Text5", ""}};
    // The date labels and values are printed only with With Date ticked.
    if (s.withDate) {
        texts.push_back({"FromDate", core::FormatDate(s.from, 1)});
        texts.push_back({"ToDate", core::FormatDate(s.to, 1)});
        for (const char* label : {"lblFrom", "lblTo", "FromDate", "ToDate"})
            design->Suppress(label, false);
    }
    // Run on every path once the ledger is read: it keeps the last statement in SqlText and prints
    // the opening balance with two decimals.
    auto shown = [&session, design](const rules::accounts::PartyLedger& l) {
        session.SqlText = l.lastStatement;
        // as the amounts under it are printed: a sum of years of vouchers
        // carries a double's noise past the cents
        design->SetText("OpeningBalance",
                        report::FormatNumber(l.openingBalance, report::NumberFormat{2, true}));
    };
    // A party of years of vouchers takes seconds to list: its work table is
    // filled and read on a connection of its own, off the window's thread,
    // with the report window's bar and Cancel. Where the database gives no
    // such connection, here.
    // Written by the worker, read here once its rows are in.
    auto ledger = std::make_shared<rules::accounts::PartyLedger>();
    std::shared_ptr<report::RowsRead> read = report::StartFillingRows(
        core::MainConnectionOf(session),
        [s, ledger](sql::Connection& c, const sql::RunWatch& w) {
            *ledger = rules::accounts::PartyLedgerRows(c, s, w);
            return ledger->rows;
        },
        *design);
    // No worker was started, so the ledger is read here on the main connection and shown at once.
    if (!read) {
        const rules::accounts::PartyLedger l =
            rules::accounts::PartyLedgerRows(core::MainConnectionOf(session), s);
        shown(l);
        session.SharedRs = l.rows;
        report::ShowReport(session, design, l.rows, texts);
        return;
    }
    // The rows were already in: the viewer gets its own copy, and the ledger's copy is dropped
    // before it is shown.
    if (read->Done()) {
        const sql::Recordset rows = *read->Rows();
        ledger->rows = sql::Recordset();
        shown(*ledger);
        session.SharedRs = rows;
        report::ShowReport(session, design, rows, texts);
        return;
    }
    // Otherwise the viewer opens now and shows the rows when they arrive; accept fills in the
    // opening balance then.
    report::ShowRequest request;
    request.design = design;
    request.read = std::move(read);
    request.accept = [shown, ledger](const sql::Recordset&) {
        shown(*ledger);
        ledger->rows = sql::Recordset();  // the viewer holds them
        return true;
    };
    request.texts = texts;
    request.options.keepRows = true;
    report::Show(session, std::move(request));
}

void frmVouchers::Profit_Click() {
    const rules::accounts::ReportSelection s = Selection();
    ui::BusyCursor busy;
    // As in the trial summary, a refusal is told and the report still runs when the plan says so.
    // The date range is printed only with With Date ticked.
    const rules::accounts::AccountReport r = rules::accounts::PlanProfitExpenseSummary(s);
    if (!r.refusal.empty())
        Prompt().Message(r.refusal, ui::Buttons::Ok, ui::Icon::Information, Caption());
    if (!r.run) return;
    report::TextValues texts = {{"ShopName", Session().ShopName}, {"Title", r.title}};
    if (s.withDate) texts.push_back({"DateRange", rules::accounts::ProfitExpenseDates(s)});
    ShowSummary("The profit and expense summary", r, "ExpenseSumRpt", std::move(texts),
                [s](sql::Connection& c, const sql::RunWatch& w) {
                    return rules::accounts::ProfitExpenseRows(c, s, w);
                });
}

}  // namespace customer_accounts

#include "moc_frmVouchers.cpp"
