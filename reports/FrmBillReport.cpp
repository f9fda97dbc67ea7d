/*
 * Builds and runs the bill report window. The constructor lays out one grid of filter boxes, each
 * paired with its "All" box, then a lower row of buttons and a memo box. Form_Load fills the lists
 * from the session's main connection, reading the item list off the window's thread. Print works
 * in order: it settles the Shift and User lists, collects every box into one BillReportBoxes, and
 * asks ReportOfCode for the report of the chosen print row. Delete hands the counter, first bill
 * number, from-date and sale type to the deletion rule, which asks its question through the
 * window's prompt.
 */
#include "reports/FrmBillReport.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cmath>

#include "core/Errors.h"
#include "core/ListFill.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/ui/Clock.h"
#include "core/ui/Keys.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "core/ui/WindowRoutines.h"
#include "reports/frmPurchaseReportDetail.h"
#include "rules/BillDeletion.h"
#include "rules/PostingLock.h"

namespace reports {

namespace {

// The window's size as designed (7485 x 9135 twips).
constexpr int kWidth = 499;
// At 15 twips a pixel: 7485 / 15 = 499 and 9135 / 15 = 609.
constexpr int kHeight = 609;

// Labels made here get a null object name.
ui::Label* LabelOf(QWidget* parent, const char* text) {
    return new ui::Label(parent, nullptr, QString::fromUtf8(text));
}

// The starting tick is set here, so each "All" box opens in its designed state.
ui::CheckBox* Tick(QWidget* parent, const char* name, const char* caption, bool ticked) {
    auto* c = new ui::CheckBox(parent, name, QString::fromUtf8(caption));
    c->setChecked(ticked);
    return c;
}

// A time box of the window: Enter moves on like Tab, as in the date boxes
// beside it, and Tab and Shift+Tab leave the box at once rather than step
// through the hours, minutes and seconds (typed digits move on by themselves).
class BillReportTimeBox : public QTimeEdit {
  public:
    using QTimeEdit::QTimeEdit;

  protected:
    // Enter with Control or Alt held falls through to QTimeEdit's own handling.
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ui::FocusNext(*this);
            e->accept();
            return;
        }
        QTimeEdit::keyPressEvent(e);
    }
    // Calls QWidget's version directly, skipping QDateTimeEdit's, which would spend Tab on moving
    // between the time's sections.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// The 24-hour HH:mm:ss format lets TTime show 23:59:59 and FTime its default 00:00:00.
QTimeEdit* TimeBox(QWidget* parent, const char* name) {
    auto* t = new BillReportTimeBox(parent);
    t->setObjectName(QString::fromUtf8(name));
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return t;
}

// A list row's value in a column, "" when the list has no such column yet.
std::string ChosenValue(const ui::DataCombo& list, const char* column) {
    // A bound combo has columns only once its source has been read, so DepartmentID asked before
    // adoDepartment's refresh gives "" rather than failing.
    return list.FindColumn(column) >= 0 ? list.Value(column) : std::string();
}

}  // namespace

const std::string& FrmBillReport::WindowCaption() {
    static const std::string caption = std::string(53, ' ') + "Bill Report";
    return caption;
}

FrmBillReport::FrmBillReport(core::Session& session, QWidget* parent)
    : core::SessionWindow(session, parent) {
    setObjectName(QStringLiteral("FrmBillReport"));
    // Fixed in size: single border, no minimise, maximise or control box.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Equal minimum and maximum pin the window at 499 x 609, whatever size the layout asks for.
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kHeight);
    SetCaption(WindowCaption());

    auto* frame = new QGroupBox(QStringLiteral("Daily Report"), this);
    OptCash = new ui::OptionButton(frame, "OptCash", QStringLiteral("Cash Sale"));
    OptCredit = new ui::OptionButton(frame, "OptCredit", QStringLiteral("Credit Sale"));
    OptCrbills = new ui::OptionButton(frame, "OptCrbills", QStringLiteral("Cr Bill Sale"));
    OptReturn = new ui::OptionButton(frame, "OptReturn", QStringLiteral("Sale Return"));
    // Option buttons start with Cash chosen; Boxes also falls back to Cash when none of the other
    // three is checked.
    OptCash->setChecked(true);
    chkAllSale = Tick(frame, "chkAllSale", "All", true);
    FDate = new ui::DateBox(frame, "FDate");
    TDate = new ui::DateBox(frame, "TDate");
    AllDa = Tick(frame, "AllDa", "All Date", false);
    FTime = TimeBox(frame, "FTime");
    TTime = TimeBox(frame, "TTime");
    // With FTime left at 00:00:00, the default range covers the whole day once "All Time" is
    // cleared.
    TTime->setTime(QTime(23, 59, 59));
    AllT = Tick(frame, "AllT", "All Time", true);
    TimeOrder = Tick(frame, "TimeOrder", "", true);
    TimeOrder->setToolTip(QStringLiteral("Order the bills by their time"));
    CounterList = new ui::DataCombo(frame, "CounterList");
    CounterList->SetColumns({"CounterName"});
    AllC = Tick(frame, "AllC", "All Counter", true);
    ShiftID = new ui::DataCombo(frame, "ShiftID");
    // Two columns, showing the shift's name; Boxes reads the ShiftID column through ChosenValue.
    ShiftID->SetColumns({"ShiftID", "ShiftName"});
    ShiftID->SetDisplayColumn("ShiftName");
    AllS = Tick(frame, "AllS", "All Shifts", true);
    UserList = new ui::DataCombo(frame, "UserList");
    UserList->SetColumns({"UserId", "UserName"});
    UserList->SetDisplayColumn("UserName");
    AllU = Tick(frame, "AllU", "All User", true);
    FBill = new ui::NumberBox(frame, "FBill");
    LBill = new ui::NumberBox(frame, "LBill");
    AllB = Tick(frame, "AllB", "All Bill", true);
    adoDepartment = new ui::Adodc(this, "adoDepartment");
    DepartmentID = new ui::BoundCombo(frame, "DepartmentID");
    DepartmentID->SetDataSource(adoDepartment);
    AllD = Tick(frame, "AllD", "All Department", true);
    adoItem = new ui::Adodc(this, "adoItem");
    Items = new ui::BoundCombo(frame, "Items");
    Items->SetDataSource(adoItem);
    Items->setToolTip(QStringLiteral("One barcode, or several separated by commas"));
    AllI = Tick(frame, "AllI", "All Items", true);
    Total1 = new ui::NumberBox(frame, "Total1");
    Total2 = new ui::NumberBox(frame, "Total2");
    AllValue = Tick(frame, "AllValue", "All Value", true);
    dbPrint = new ui::DataCombo(frame, "dbPrint");
    dbPrint->SetColumns({"PrintNo", "PrintReport"});
    dbPrint->SetDisplayColumn("PrintNo");
    // Column 1 is PrintReport, the report's name, widened beside the short PrintNo that the box
    // displays.
    dbPrint->SetColumnWidth(1, 260);

    // Grid columns: 0 label, 1 first box, 2 second label, 3 second box, 4 the "All" box; row
    // counts the lines added.
    auto* g = new QGridLayout(frame);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    int row = 0;
    auto* types = new QGridLayout;
    types->addWidget(OptCash, 0, 0);
    types->addWidget(OptCredit, 0, 1);
    types->addWidget(OptCrbills, 1, 0);
    types->addWidget(OptReturn, 1, 1);
    g->addLayout(types, row, 1, 1, 3);
    g->addWidget(chkAllSale, row++, 4);
    // With no second box, the first spans columns 1 to 3. An extra widget shares column 4 with the
    // "All" box in a row of its own, and a null "All" box (PrintType) leaves column 4 empty.
    auto add = [&](const char* label, QWidget* a, const char* label2, QWidget* b, QWidget* all,
                   QWidget* extra = nullptr) {
        g->addWidget(LabelOf(frame, label), row, 0);
        if (b) {
            g->addWidget(a, row, 1);
            g->addWidget(LabelOf(frame, label2), row, 2, Qt::AlignRight);
            g->addWidget(b, row, 3);
        } else {
            g->addWidget(a, row, 1, 1, 3);
        }
        if (all) {
            if (extra) {
                auto* h = new QHBoxLayout;
                h->addWidget(all);
                h->addWidget(extra);
                h->addStretch(1);
                g->addLayout(h, row, 4);
            } else {
                g->addWidget(all, row, 4);
            }
        }
        ++row;
    };
    add("From", FDate, "To", TDate, AllDa);
    add("From", FTime, "To", TTime, AllT, TimeOrder);
    add("Counter", CounterList, nullptr, nullptr, AllC);
    add("Shift", ShiftID, nullptr, nullptr, AllS);
    add("User Name", UserList, nullptr, nullptr, AllU);
    add("Bill  From", FBill, "To", LBill, AllB);
    add("Department", DepartmentID, nullptr, nullptr, AllD);
    add("ITEM", Items, nullptr, nullptr, AllI);
    add("Value  From", Total1, "To", Total2, AllValue);
    add("PrintType", dbPrint, nullptr, nullptr, nullptr);
    // Only the two box columns grow, so the labels and "All" boxes keep their width.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    auto* lower = new QGroupBox(this);
    chkDiscount = Tick(lower, "chkDiscount", "Discount", true);
    optStock = Tick(lower, "optStock", "Stocked", true);
    BtnPrint = new ui::CommandButton(lower, "BtnPrint", QStringLiteral("&Print"));
    btnClose = new ui::CommandButton(lower, "btnClose", QStringLiteral("&Close"));
    btnDelete = new ui::CommandButton(lower, "btnDelete", QStringLiteral("Delete"));
    btnDelete->setToolTip(QStringLiteral("Marks the bill of \"Bill From\" deleted"));
    auto* lh = new QHBoxLayout(lower);
    lh->addWidget(chkDiscount);
    lh->addWidget(optStock);
    lh->addStretch(1);
    lh->addWidget(BtnPrint);
    lh->addWidget(btnDelete);
    lh->addWidget(btnClose);

    qText = new ui::MemoBox(this, "qText");
    qText->setPlaceholderText(QStringLiteral("F9: the last query"));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->addWidget(frame);
    v->addWidget(lower);
    // Stretch 1 gives the memo box all the height left over.
    v->addWidget(qText, 1);

    BtnPrint->Click = [this] { BtnPrint_Click(); };
    btnClose->Click = [this] { btnClose_Click(); };
    btnDelete->Click = [this] { btnDelete_Click(); };
    qText->KeyStroke = [this](int& k, int s) { qText_KeyStroke(k, s); };
    // Close serves as the window's cancel button.
    SetCancelButton(btnClose);
    SetFirstFocus(FDate);
}

FrmBillReport::~FrmBillReport() = default;

void FrmBillReport::Form_Load() {
    auto& s = Session();
    FDate->SetValue(ui::Today());
    TDate->SetValue(ui::Today());
    // Both data sources get the main connection before any record source is set or refreshed.
    adoItem->SetConnectionSlot(&s.MainConnection);
    adoItem->SetConnectionString(s.MainConnectionString);
    adoDepartment->SetConnectionSlot(&s.MainConnection);
    adoDepartment->SetConnectionString(s.MainConnectionString);
    CounterList->RemoveAll();
    // Counters are the fixed texts "1" to "12"; Boxes reads the typed or chosen text, not a
    // column.
    for (int n = 1; n <= 12; ++n) CounterList->AddItem(std::to_string(n));
    ShiftID->RemoveAll();
    // The tab splits each row into the ShiftID and ShiftName columns, so choosing "Morning" gives
    // ChosenValue "1".
    ShiftID->AddItem("1\tMorning");
    ShiftID->AddItem("2\tEvening");
    dbPrint->RemoveAll();
    // A first row with both columns empty, the row whose code ChosenCode gives as 0.
    dbPrint->AddItem("\t");
    for (const std::string& r : rules::reports::PrintListRows()) dbPrint->AddItem(r);
    ui::FillCombo(*UserList, core::MainConnectionOf(s), rules::reports::kUserListQuery);
    UserList->SetDisplayColumn("UserName");
    adoDepartment->SetRecordSource(rules::reports::kDepartmentListQuery);
    adoDepartment->Refresh();
    // Set only when the department query has produced a DepartmentName column.
    if (DepartmentID->FindColumn("DepartmentName") >= 0)
        DepartmentID->SetDisplayColumn("DepartmentName");
    btnDelete->show();
    // Every item of the shop: read off the window's thread, the item box
    // waiting until the list is whole, so the window opens at once on a
    // shop of any size.
    adoItem->SetRecordSource(rules::reports::kItemListQuery);
    ShowItemsWhenRead();
}

// The callback runs once adoItem's rows are in and shows barcodes only if that column came back.
void FrmBillReport::ShowItemsWhenRead() {
    core::RefreshOffThread(*adoItem, {}, [this] {
        if (Items->FindColumn("BarCode") >= 0) Items->SetDisplayColumn("BarCode");
    });
}

// Each field is read straight from its box. Sale type is tried in the order Credit, Cr Bill,
// Return; anything else counts as Cash.
rules::reports::BillReportBoxes FrmBillReport::Boxes() const {
    rules::reports::BillReportBoxes b;
    b.saleType = OptCredit->isChecked()    ? rules::reports::SaleType::Credit
                 : OptCrbills->isChecked() ? rules::reports::SaleType::CrBill
                 : OptReturn->isChecked()  ? rules::reports::SaleType::Return
                                           : rules::reports::SaleType::Cash;
    b.allSale = chkAllSale->isChecked();
    b.from = FDate->Value();
    b.to = TDate->Value();
    b.allDates = AllDa->isChecked();
    b.fromTime = FTime->time();
    b.toTime = TTime->time();
    b.allTimes = AllT->isChecked();
    b.timeOrder = TimeOrder->isChecked();
    b.counter = CounterList->Text();
    b.allCounters = AllC->isChecked();
    b.shiftId = ChosenValue(*ShiftID, "ShiftID");
    b.allShifts = AllS->isChecked();
    b.userId = ChosenValue(*UserList, "UserId");
    b.allUsers = AllU->isChecked();
    b.fromBill = FBill->Text();
    b.toBill = LBill->Text();
    b.allBills = AllB->isChecked();
    // Both the typed department text and the chosen row's id go to the rules, the id "" when the
    // list has no columns yet.
    b.department = DepartmentID->Text();
    b.departmentId = ChosenValue(*DepartmentID, "DepartmentID");
    b.allDepartments = AllD->isChecked();
    b.items = Items->Text();
    b.allItems = AllI->isChecked();
    b.fromValue = Total1->Text();
    b.toValue = Total2->Text();
    b.allValues = AllValue->isChecked();
    b.discount = chkDiscount->isChecked();
    b.stocked = optStock->isChecked();
    return b;
}

// PrintNo's leading number, rounded by lround (halves away from zero): a row whose PrintNo reads
// "3" gives 3.
int FrmBillReport::ChosenCode() const {
    return static_cast<int>(std::lround(sql::LeadingNumber(ChosenValue(*dbPrint, "PrintNo"))));
}

// Shift is checked before User Name, and the first list that fails gives the message. A ticked
// "All" box skips its list. Example: Shift typed "Night" with "All Shifts" cleared gives: Shift:
// "Night" is not in the list...
std::string FrmBillReport::SettleLists() {
    struct List {
        ui::DataCombo* combo;
        ui::CheckBox* all;
        const char* caption;
        const char* key;
        const char* allCaption;
    };
    for (const List& l : {List{ShiftID, AllS, "Shift", "ShiftID", "All Shifts"},
                          List{UserList, AllU, "User Name", "UserId", "All User"}}) {
        if (l.all->isChecked() || l.combo->SettleText(l.key)) continue;
        // Without this the row chosen before would filter the report while
        // the box shows another text.
        return std::string(l.caption) + ": \"" + sql::TrimBlanksAndTabs(l.combo->Text()) +
               "\" is not in the list. Choose one of its entries or tick \"" + l.allCaption + "\".";
    }
    return {};
}

// Lists are settled before the boxes are read, so the report filters on the rows the boxes show. A
// refusal is shown, an empty result returns silently, and only a report over bills takes the
// posting looks.
void FrmBillReport::BtnPrint_Click() {
    if (const std::string why = SettleLists(); !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    const rules::reports::BuiltReport built =
        ReportOfCode(ChosenCode(), Boxes(), Session().ShopName);
    if (built.Refused()) {
        Prompt().Message(built.refusal, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    if (built.Empty()) return;
    ui::BusyCursor busy;
    // Copied because built is const and the looks are set only on this run.
    core::ReportRun run = built.run;
    if (built.overBills)
        run.looks = rules::day_closing::PostingLooks(core::MainConnectionOf(Session()));
    core::RunReport(Session(), run);
}

void FrmBillReport::btnClose_Click() {
    Unload();
}

// Only key code 120 (F9, the key the placeholder names) acts; it puts the session's last SQL text
// into the box.
void FrmBillReport::qText_KeyStroke(int& keyCode, int /*shift*/) {
    if (keyCode != 120) return;
    try {
        qText->SetText(Session().SqlText);
    } catch (const std::exception& e) {
        Prompt().Message(core::DescribeError(e), ui::Buttons::Ok, ui::Icon::None, Caption());
    }
}

// Passes the "All Department" tick, text and id to the rule's query, then reads the items again
// off the thread.
void FrmBillReport::FillItemsByDepartment() {
    adoItem->SetRecordSource(rules::reports::ItemsOfDepartmentQuery(
        AllD->isChecked(), DepartmentID->Text(), ChosenValue(*DepartmentID, "DepartmentID")));
    ShowItemsWhenRead();
}

// Only the first bill number, the from-date, the counter text and the sale type are sent; the
// other boxes play no part in a deletion.
void FrmBillReport::btnDelete_Click() {
    rules::reports::DeletionRequest request;
    request.counter = CounterList->Text();
    request.billNumber = FBill->Text();
    request.day = FDate->Value();
    request.type = Boxes().saleType;
    rules::reports::DeletionOutcome outcome;
    {
        ui::BusyCursor busy;
        core::CounterAccess counters(Session());
        outcome = rules::reports::DeleteBillFromReport(
            core::MainConnectionOf(Session()), counters, request, [&](const std::string& question) {
                // The busy cursor goes before the question, so the user answers with the normal
                // pointer while the counters stay held.
                busy.Release();
                return Prompt().AskDestructive(question, ui::Icon::Question, Caption()) ==
                       ui::Answer::Yes;
            });
    }
    // An empty message ends the click with nothing shown; Information is used only for a Deleted
    // outcome.
    if (outcome.message.empty()) return;
    Prompt().Message(outcome.message, ui::Buttons::Ok,
                     outcome.kind == rules::reports::DeletionOutcome::Kind::Deleted
                         ? ui::Icon::Information
                         : ui::Icon::Exclamation,
                     Caption());
}

// Each opening gets a new FrmBillReport made with no parent; the factory ignores the host.
void RegisterWindows(core::WindowRegistry& registry) {
    registry.Register("FrmBillReport", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new FrmBillReport(s);
    });
    RegisterPurchaseReportWindow(registry);
}

}  // namespace reports

#include "moc_FrmBillReport.cpp"
