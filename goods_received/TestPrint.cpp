/*
 * Runs the checking window. A picker (CheckingReport) whose rows carry list IDs 1 to 3 fills
 * CheckedGrid with distinct documents from PurchaseReport for the window's document type, limited
 * to a date range when chkDate is ticked. Picking a grid row, by click or Enter, reads that
 * document's Purchase header and shows the PurchaseReport design in the window's own viewer CRV,
 * with the shop texts and the note totals. When the Errors list was the last one filled, the
 * viewer shows only the lines that cost more than they sell for. checkingType_ and
 * errorsListShown_ are the state that passes from the list fill to the pick, and SetCheckingType
 * resets both together with the grid. ShowCheckingWindow is how a goods-received window opens the
 * shared instance and gives it its own document type.
 */
#include "goods_received/TestPrint.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/Reports.h"
#include "core/sql/Connection.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/ui/Program.h"
#include "core/ui/WindowHost.h"
#include "core/ui/WindowRoutines.h"
#include "goods_received/GrnPrint.h"

namespace goods_received {

namespace {

// Turns the number into plain decimal text for building SQL, so 12 becomes "12".
std::string Integer(long long v) {
    return std::to_string(v);
}

// A department whose name holds a "." is left out of the price checks.
const char* kCheckedDepartments =
    "(SELECT     DepartmentID FROM         Department WHERE     NOT DepartmentName LIKE N'%.%')";

}  // namespace

// The clause starts with " and", so it is appended after a WHERE condition.
// CheckingReport_RowChosen passes an empty range instead when chkDate is off, and then the list
// has no date limit.
std::string CheckingRange(const QDate& from, const QDate& to) {
    return " and ( grndate>=" + core::SqlDateLiteral(from) +
           " and grndate<=" + core::SqlDateLiteral(to) + " )";
}

// Every list selects distinct (Grnno, G, SupplierName) triples, which feed the grid's first,
// second and fourth columns. Show All and Party Wise differ only in their sort: by supplier then
// book number G, or by supplier then Grnno. Errors keeps only documents that have a
// checked-department line whose Cost is above its Price and whose Description does not end in a
// dot. Any other ID, 0 included, gives an empty string, and the caller takes that as nothing to
// list.
std::string CheckingListQuery(int id, int checkingType, const std::string& range) {
    const std::string t = Integer(checkingType);
    switch (id) {
        case kCheckingShowAll:
            return "Select Distinct Grnno,G,SupplierName from PurchaseReport Where types=" + t +
                   " " + range + " Order by SupplierName,G";
        case kCheckingErrors:
            return "Select Distinct Grnno,G,SupplierName from PurchaseReport Where types=" + t +
                   " and Departmentid  in " + kCheckedDepartments + " and  types=" + t +
                   " and Cost>Price " + range +
                   " and Description not like '%.' Order by SupplierName,G";
        case kCheckingPartyWise:
            return "Select Distinct Grnno,G,SupplierName from PurchaseReport Where types=" + t +
                   "   " + range + " Order by SupplierName,Grnno";
        default:
            return {};
    }
}

// errorsOnly adds the same cost-above-price and checked-department filter as the Errors list, but
// not its Description test. Both forms sort by R. For example, type 1, note 45 and errorsOnly
// false give " Select * from  PurchaseReport Where types=1 and Grnno=45  order by R ".
std::string CheckingLinesQuery(int checkingType, long long grnNo, bool errorsOnly) {
    std::string q = " Select * from  PurchaseReport Where types=" + Integer(checkingType) +
                    " and Grnno=" + Integer(grnNo);
    if (!errorsOnly) return q + "  order by R ";
    return q + " AND cost > Price and departmentid in " + kCheckedDepartments + "  order by R ";
}

// The grid's third column, R#, is a running row number written while the list is filled; it is not
// a database field. Each picker item carries its caption and its ID, split by a tab.
TestPrint::TestPrint(core::Session& session, QWidget* parent)
    : core::SessionWindow(session, parent) {
    setObjectName("TestPrint");
    SetCaption("Checking Form");
    CRV = new report::ReportViewer(this);
    CRV->setObjectName("CRV");
    btnClose.SetCaption("&Close");
    txtSearch.setToolTip("F4: find the text in the note");
    txtSearch.setPlaceholderText("Find (F4)");
    CheckedGrid.SetColumns({"Grnno", "BookNo", "R#", "SupplierName"});
    CheckedGrid.SetColumnCaption(3, "Supplierr");
    CheckedGrid.SetAllowUpdate(false);
    CheckingReport.SetColumns({"Report", "ID"});
    CheckingReport.SetDisplayColumn("Report");
    BuildLayout();

    CheckingReport.RowChosen = [this] { CheckingReport_RowChosen(); };
    CheckedGrid.CellChosen = [this](int, int) { CheckedGrid_CellChosen(); };
    CheckedGrid.KeyPress = [this](int& k) { CheckedGrid_KeyPress(k); };
    txtSearch.KeyStroke = [this](int& k, int s) { txtSearch_KeyStroke(k, s); };
    btnClose.Click = [this] { btnClose_Click(); };
}

void TestPrint::BuildLayout() {
    // Tab 2 is added empty. Only the first two pages get controls: the picker, the date tick, the
    // search box and the grid on the first, and the date range on the second.
    QWidget* tab0 = SSIndexTab1.AddPage("Tab 0");
    QWidget* tab1 = SSIndexTab1.AddPage("Tab 1");
    SSIndexTab1.AddPage("Tab 2");

    auto* frame = new QGroupBox(tab0);
    auto* fl = new QGridLayout(frame);
    fl->addWidget(&CheckingReport, 0, 0, 1, 2);
    fl->addWidget(&chkDate, 1, 0);
    fl->addWidget(&txtSearch, 1, 1);
    auto* t0 = new QVBoxLayout(tab0);
    t0->addWidget(frame);
    t0->addWidget(&CheckedGrid, 1);

    auto* t1 = new QGridLayout(tab1);
    t1->addWidget(&lblFDate, 0, 0);
    t1->addWidget(&FDate, 0, 1);
    t1->addWidget(&lblTDate, 1, 0);
    t1->addWidget(&TDate, 1, 1);
    t1->setRowStretch(2, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(&SSIndexTab1, 1);
    left->addWidget(&btnClose);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 0);
    all->addWidget(CRV, 1);
    SSIndexTab1.setMinimumWidth(330);
    resize(1000, 620);
}

// Each item is loaded as "caption<TAB>ID". The first item, a lone tab, makes a blank row; its
// trimmed text is empty, so RowChosen ignores it. The type starts as the session's
// PurchaseFormMode until a caller sets its own.
void TestPrint::Form_Load() {
    ui::MoveFormToOrigin(*this);
    checkingType_ = Session().PurchaseFormMode;
    errorsListShown_ = 0;
    CheckingReport.RemoveAll();
    CheckingReport.AddItem("\t");
    CheckingReport.AddItem("Show All\t1");
    CheckingReport.AddItem("Errors\t2");
    CheckingReport.AddItem("Party Wise\t3");
    CheckingReport.AddItem("Exit\t0");
    FDate.SetToday();
    TDate.SetToday();
}

// Setting the same type again does nothing, so reopening from the same window keeps the list. A
// new type clears the grid, whose rows belong to the old type's documents.
void TestPrint::SetCheckingType(int type) {
    if (type == checkingType_) return;
    checkingType_ = type;
    CheckedGrid.RemoveAll();
    errorsListShown_ = 0;
}

void TestPrint::Form_Activate() {
    ui::MoveFormToOrigin(*this);
}

void TestPrint::CheckingReport_RowChosen() {
    // The range is read at the moment of the pick, so changing the dates or the tick afterwards
    // takes effect only when a list is picked again.
    const std::string range = chkDate.Value() ? CheckingRange(FDate.Value(), TDate.Value()) : "";
    const std::string text = sql::TrimBlanks(CheckingReport.Text());
    if (text.empty()) return;
    const std::string idText = sql::TrimBlanks(CheckingReport.Value("ID"));
    const int id = static_cast<int>(sql::LeadingNumber(idText));
    // Exit is recognised by its caption or by ID 0. The idText test stops a row with an empty ID
    // from counting as ID 0.
    if (text == "Exit" || (!idText.empty() && id == kCheckingExit)) {
        Unload();
        return;
    }
    const std::string query = CheckingListQuery(id, checkingType_, range);
    if (query.empty()) return;
    ui::BusyCursor busy;
    CheckedGrid.setEnabled(true);
    // The value is kept so that a later pick shows only the error lines of a document found
    // through the Errors list. Show All and Party Wise clear it.
    errorsListShown_ = id == kCheckingErrors ? 1 : 0;
    core::Session& s = Session();
    CheckedGrid.RemoveAll();
    CheckedGrid.SetRedraw(false);
    // The RedrawOn guard turns drawing back on whenever the function leaves, also when Execute
    // throws, so the grid never stays frozen.
    struct RedrawOn {
        ui::DataGrid& g;
        ~RedrawOn() { g.SetRedraw(true); }
    } redrawOn{CheckedGrid};
    // The rows go into the session's shared recordset, which other handlers also overwrite, so
    // they are read into the grid straight away.
    s.SharedRs = core::MainConnectionOf(s).Execute(query);
    int n = 0;
    for (const auto& row : s.SharedRs.Rows()) {
        auto text3 = [](const sql::Value& v) { return v.IsNull() ? std::string() : v.Text(); };
        // Null fields show as empty text. The third cell numbers the rows from 1 in the query's
        // order.
        CheckedGrid.AddRow({text3(row[0]), text3(row[1]), std::to_string(++n), text3(row[2])});
    }
    // No cell is current in a new list, so that a click on any row picks it.
    CheckedGrid.SetCurrentCell(0, -1);
    CheckedGrid.Refresh();
}

void TestPrint::CheckedGrid_CellChosen() {
    const int r = CheckedGrid.Row();
    // A row outside the grid, for example when the list is empty, does nothing.
    if (r < 0 || r >= CheckedGrid.Rows()) return;
    ui::BusyCursor busy;
    const long long n =
        static_cast<long long>(sql::LeadingNumber(CheckedGrid.CellText(r, "Grnno")));
    core::Session& s = Session();
    sql::Connection& main = core::MainConnectionOf(s);
    // Only the Purchase header is read here. The report's own line query, from PurchaseReport, is
    // built further down.
    s.SharedRs = main.Execute("Select * from Purchase Where types=" + Integer(checkingType_) +
                              "   and Grnno=" + Integer(n));
    // A document deleted or taken back for editing meanwhile: nothing to show.
    if (s.SharedRs.RecordCount() == 0) return;
    // Nothing is shown when the session has no report registry or the PurchaseReport design cannot
    // be made.
    auto design = s.reports ? s.reports->New("PurchaseReport") : nullptr;
    if (!design) return;
    report::ShowRequest request;
    request.design = design;
    request.query = CheckingLinesQuery(checkingType_, n, errorsListShown_ == 1);
    request.viewer = CRV;
    request.texts = {
        {"ShopName", s.ShopName}, {"ShopAddress", s.ShopAddress}, {"ShopPhone", s.ShopPhone}};
    // NoteTotals reads the header rows that are in SharedRs right now, so it has to run before
    // anything else replaces that recordset.
    for (auto& t : NoteTotals(s.SharedRs)) request.texts.push_back(std::move(t));
    request.options.zoom = 95;
    request.options.keepQuery = false;
    report::Show(s, std::move(request));
    CRV_ReportShown();
}

void TestPrint::CheckedGrid_KeyPress(int& keyAscii) {
    // 13 is the Enter key code, so Enter on a row picks it in the same way as a click.
    if (keyAscii == 13) CheckedGrid_CellChosen();
}

void TestPrint::txtSearch_KeyStroke(int& keyCode, int shift) {
    // 115 is the F4 key code. Any other key is left for the box to handle.
    if (keyCode != 115) return;
    CRV->SearchText(QString::fromStdString(txtSearch.Text()));
}

void TestPrint::CRV_ReportShown() {
    // The note is on screen: the list can be used again, with the normal
    // pointer (the hourglass of the pick ends with its scope).
    CheckedGrid.setEnabled(true);
}

void TestPrint::btnClose_Click() {
    Unload();
}

// The host's shared TestPrint is reused, so there is at most one checking window. Its type is set
// after it is shown, and the list is cleared only if that type differs. The result is null when
// there is no host or the shared window is not a TestPrint.
TestPrint* ShowCheckingWindow(QWidget& caller, int documentType) {
    ui::WindowHost* host = ui::HostOf(caller);
    if (!host) return nullptr;
    auto* w = qobject_cast<TestPrint*>(host->ShowShared("TestPrint"));
    if (w) w->SetCheckingType(documentType);
    return w;
}

}  // namespace goods_received

#include "moc_TestPrint.cpp"
