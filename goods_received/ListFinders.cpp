/*
 * Hooks list-finding handlers onto a frmPurchase's controls and owns its CheckFramePanel. Attach
 * moves the panel's label onto the check frame's page and, through Before, makes each handler run
 * ahead of whatever the event already did. Most handlers ask the rules for a FinderQueries pair,
 * and Apply sets that pair as the record sources of the note list adoGrnList and the picker adoGrn
 * and refreshes both. Attach wraps the handlers present when it runs, so a second call would run
 * each handler twice.
 */
#include "goods_received/ListFinders.h"

#include <QLayout>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "goods_received/frmPurchase.h"
#include "rules/NoteFinders.h"

namespace goods_received {

namespace {

// Puts `mine` in front of what the event did before.
template <class F, class G>
void Before(std::function<F>& event, G mine) {
    // The old handler is copied into the new closure. Arguments pass on as lvalues, so a key code
    // that `mine` changes through int& reaches the previous handler changed.
    auto previous = event;
    event = [mine, previous](auto&&... args) {
        mine(args...);
        if (previous) previous(args...);
    };
}

}  // namespace

// The panel gets the window's check frame, the window itself as the label's parent, a callable
// that reads the document type at each use, and adoPurchase.
ListFinders::ListFinders(frmPurchase& window)
    : Check(
          window, window.CheckFrame, window, [&window] { return window.DocumentType(); },
          window.adoPurchase),
      w_(window) {}

void ListFinders::Attach() {
    // The label moves only when the frame has a parent page with a layout; otherwise it stays
    // where the panel put it.
    if (QWidget* page = w_.CheckFrame.parentWidget(); page && page->layout())
        page->layout()->addWidget(&Check.lblCheck);
    Before(w_.G.DblClick, [this] { G_DblClick(); });
    Before(w_.G.KeyStroke, [this](int& k, int s) { G_KeyStroke(k, s); });
    Before(w_.PurchaseList.DblClick, [this] { PurchaseList_DblClick(); });
    Before(w_.FileNo.DblClick, [this] { FileNo_DblClick(); });
    Before(w_.GrnDate.DateChosen, [this] { GrnDate_DateChosen(); });
    Before(w_.GrnGrid.ColumnPicked, [this](int c) { GrnGrid_ColumnPicked(c); });
    Before(w_.SearchV.KeyStroke, [this](int& k, int s) { SearchV_KeyStroke(k, s); });
    Before(w_.GrnGrid.DblClick, [this] { GrnGrid_DblClick(); });
}

// pickerFirst refreshes the picker before the list; only FileNo_DblClick asks for that order.
void ListFinders::Apply(const std::string& list, const std::string& picker, bool pickerFirst) {
    w_.adoGrnList.SetRecordSource(list);
    w_.adoGrn.SetRecordSource(picker);
    if (pickerFirst) {
        w_.adoGrn.Refresh();
        w_.adoGrnList.Refresh();
    } else {
        w_.adoGrnList.Refresh();
        w_.adoGrn.Refresh();
    }
}

void ListFinders::G_DblClick() {
    const rules::goods_received::FinderQueries q =
        rules::goods_received::MonthFinder(w_.DocumentType(), w_.GrnDate.Value());
    Apply(q.list, q.picker);
}

void ListFinders::G_KeyStroke(int& keyCode, int shift) {
    // Only key code 115 searches; any other key goes straight to the previous handler.
    if (keyCode != 115) return;
    const rules::goods_received::FinderQueries q =
        rules::goods_received::BookFinder(w_.DocumentType(), w_.G.Text());
    Apply(q.list, q.picker);
    // A book search enables the order and note number boxes.
    w_.PoNo.setEnabled(true);
    w_.GrnNo.setEnabled(true);
}

void ListFinders::PurchaseList_DblClick() {
    const int r = w_.PurchaseList.Row();
    // With no row selected, or a row out of range, nothing changes.
    if (r < 0 || r >= w_.PurchaseList.Rows()) return;
    // The box and the lists agree on the book number.
    w_.G.SetText(rules::goods_received::BookNumberOf(w_.PurchaseList.CellText(r, "G")));
    const rules::goods_received::FinderQueries q =
        rules::goods_received::BookFinder(w_.DocumentType(), w_.G.Text());
    Apply(q.list, q.picker);
}

void ListFinders::FileNo_DblClick() {
    const rules::goods_received::FinderQueries q =
        rules::goods_received::UnfiledFinder(w_.DocumentType(), w_.GrnDate.Value());
    Apply(q.list, q.picker, true);
}

// The day's search also refreshes the supplier list, setting all three sources before refreshing
// any of them.
void ListFinders::GrnDate_DateChosen() {
    const rules::goods_received::FinderQueries q =
        rules::goods_received::DayFinder(w_.DocumentType(), w_.GrnDate.Value());
    w_.adoGrnList.SetRecordSource(q.list);
    w_.adoGrn.SetRecordSource(q.picker);
    w_.AdoSuppliers.SetRecordSource(q.suppliers);
    w_.adoGrnList.Refresh();
    w_.adoGrn.Refresh();
    w_.AdoSuppliers.Refresh();
}

void ListFinders::GrnGrid_ColumnPicked(int col) {
    // An out-of-range column is ignored. When DaySortQuery gives no query, the list is refreshed
    // on its old source.
    if (col < 0 || col >= w_.GrnGrid.Cols()) return;
    auto q = rules::goods_received::DaySortQuery(w_.DocumentType(), w_.GrnDate.Value(),
                                                 w_.GrnGrid.ColumnName(col));
    if (q) w_.adoGrnList.SetRecordSource(*q);
    w_.adoGrnList.Refresh();
}

void ListFinders::SearchV_KeyStroke(int& keyCode, int shift) {
    if (keyCode != 115) return;
    core::Session& s = w_.Session();
    // The columns the search offers, with their kinds, as the lines' view has them.
    sql::Recordset shape =
        core::MainConnectionOf(s).Execute("select * from PurchaseReport where 1=0");
    std::vector<std::string> columns;
    const std::string chosen = w_.SearchH.Value(w_.SearchH.ColumnName(0));
    std::string kind = "text";
    // The kind stays "text" unless a column name matches the chosen one, ignoring case and any
    // spaces around the chosen name.
    for (int i = 0; i < shape.FieldCount(); ++i) {
        columns.push_back(shape.FieldName(i));
        if (QString::fromStdString(shape.FieldName(i))
                .compare(QString::fromStdString(chosen).trimmed(), Qt::CaseInsensitive) == 0)
            kind = rules::goods_received::ColumnKind(shape.FieldType(i));
    }
    const rules::goods_received::SearchFilter f = rules::goods_received::LineSearchFilter(
        w_.DocumentType(), chosen, w_.SearchV.Text(), columns, kind);
    // When the search is refused, the message is shown and the lists are left as they were.
    if (!f.error.empty()) {
        w_.Prompt().Message(f.error, ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    s.SqlText = f.filter;
    const rules::goods_received::FinderQueries q =
        rules::goods_received::SearchFinder(w_.DocumentType(), f.filter);
    Apply(q.list, q.picker);
}

void ListFinders::GrnGrid_DblClick() {
    // Any exception while handing the number over is swallowed.
    try {
        const int r = w_.GrnGrid.Row();
        if (r < 0 || r >= w_.GrnGrid.Rows()) return;
        w_.GrnNo.SetText(w_.GrnGrid.CellText(r, "GrnNo"));
        if (w_.GrnNo.isEnabled()) w_.GrnNo.setFocus();
    } catch (...) {
        // the hand-over is a convenience: a failure leaves the picker as it was
    }
}

}  // namespace goods_received
