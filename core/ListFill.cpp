/*
 * Reads a list's rows on a reader connection of their own and hands them to the window's thread,
 * keeping the controls that show the list disabled until then. Start wraps a query in a Read
 * closure that fills a shared Rows object. StartRead builds the ListFill, then either runs the
 * read at once when no reader exists, or passes it to report::RowsRead with a wait budget and
 * polls every 20 ms through ticker_. Finish and Stop both end in Release and deleteLater, and
 * done_ lets only the first of them act. The free functions apply this to a data control or a
 * grid, or ask whether a window is still filling.
 */
#include "core/ListFill.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <stdexcept>

#include "core/report/ReportViewer.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Program.h"
#include "core/ui/WindowRoutines.h"

namespace core {

namespace {

// Process-wide flag read by StartRead: while it is true, StartRead gives RowsRead::Start zero rows
// and zero milliseconds to wait.
std::atomic<bool> alwaysOffThread{false};

// A list is waited for as long as it takes to read this many rows or this
// long, whichever comes first: a short list is in before the window shows.
constexpr long long kWaitRows = 2000;

// Shown as the placeholder of an editable combo held by a fill; Release sets the placeholder back
// to empty.
const char* const kReadingText = "Reading the list\u2026";

// With trimmed, a null becomes an empty cell; without it, a null goes through Text() like any
// other non-text value. Text values are passed as a view of the value's own string, and other
// values are turned into text first.
void AddCell(ui::RowBatch& rows, const sql::Value& v, bool trimmed) {
    if (v.IsNull() && trimmed) {
        rows.AddCell({});
    } else if (v.IsText()) {
        rows.AddCell(trimmed ? sql::TrimBlanksView(v.StringView()) : v.StringView());
    } else {
        const std::string text = v.Text();
        rows.AddCell(trimmed ? sql::TrimBlanksView(text) : std::string_view(text));
    }
}

}  // namespace

// The previous value is kept so that nested guards restore in order: with two alive, ending the
// inner one leaves the flag true.
ListFill::AlwaysOffThread::AlwaysOffThread() : before_(alwaysOffThread.exchange(true)) {}
ListFill::AlwaysOffThread::~AlwaysOffThread() {
    alwaysOffThread = before_;
}

// Takes ownership under owner, so destroying owner also destroys the fill, and its destructor
// stops the read.
ListFill::ListFill(QObject& owner, QWidget* origin, std::function<void()> then,
                   std::vector<QWidget*> held)
    : QObject(&owner), origin_(origin), then_(std::move(then)) {
    // one fill at a time: a later one of the same list stops the one before
    for (ListFill* other : owner.findChildren<ListFill*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != this) other->Stop();
    // Null entries are skipped, so callers may pass controls that may not exist.
    for (QWidget* w : held) {
        if (!w) continue;
        // only a control that was enabled is enabled again
        const bool mine = !w->testAttribute(Qt::WA_ForceDisabled);
        // Kept through QPointer, so a control deleted before the fill ends is skipped by Release.
        held_.emplace_back(w, mine);
        if (!mine) continue;
        w->setEnabled(false);
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            combo->lineEdit()->setPlaceholderText(QString::fromUtf8(kReadingText));
    }
}

// read_ is still set only when neither Finish nor Stop ran, for example when the owner is
// destroyed mid-read.
ListFill::~ListFill() {
    if (read_) read_->Stop();
}

ListFill* ListFill::Start(QObject& owner, QWidget* origin, sql::Connection& db, std::string query,
                          bool trimmed, Put put, std::vector<QWidget*> held) {
    // Shared by the reader closure, which fills it on the reader's thread, and the put closure,
    // which moves it into put on the window's thread.
    auto rows = std::make_shared<Rows>();
    Read read = [query = std::move(query), trimmed, rows](
                    sql::Connection& c, std::atomic<long long>& n, const std::atomic<bool>& stop) {
        const std::unique_ptr<sql::RowStream> rs = c.Stream(query);
        const int fields = rs->FieldCount();
        for (int f = 0; f < fields; ++f) rows->names.push_back(rs->FieldName(f));
        long long k = 0;
        while (true) {
            // Before the first row and after every 1024, the count is published and the stop flag
            // is checked. With 2500 rows, it publishes 0, 1024 and 2048 in the loop, then 2500
            // after it.
            if (k % 1024 == 0) {
                n.store(k);
                // Throwing abandons the stream part way; the fill receives nothing of the rows
                // already read.
                if (stop.load()) throw sql::ReadStopped();
            }
            if (!rs->Next()) break;
            for (int f = 0; f < fields; ++f) AddCell(rows->rows, rs->Field(f), trimmed);
            rows->rows.EndRow();
            ++k;
        }
        // Publishes the total, which includes the last partial block.
        n.store(k);
    };
    return StartRead(
        owner, origin, db, std::move(read), [rows, put = std::move(put)] { put(std::move(*rows)); },
        std::move(held));
}

ListFill* ListFill::StartRead(QObject& owner, QWidget* origin, sql::Connection& db, Read read,
                              std::function<void()> then, std::vector<QWidget*> held) {
    auto* fill = new ListFill(owner, origin, std::move(then), std::move(held));
    // A null reader means the database offers no separate connection here.
    std::shared_ptr<sql::Connection> reader(db.NewReader());
    if (!reader) {
        // no reader to be had: read here, as before
        try {
            std::atomic<long long> n{0};
            std::atomic<bool> stop{false};
            // Runs on the calling thread on db itself, with flags nobody sets. A failure is stored
            // and rethrown from Finish, so it is reported the same way as a failure on the reader.
            read(db, n, stop);
        } catch (...) {
            fill->error_ = std::current_exception();
        }
        fill->Finish();
        return fill;
    }
    // Adapts Read to the fetch RowsRead expects. The rows live in the closure's own state, so an
    // empty Recordset is returned.
    auto fetch = [read = std::move(read)](sql::Connection& c, std::atomic<long long>* n,
                                          const std::atomic<bool>* stop,
                                          const report::RowsRead::Watch&) {
        read(c, *n, *stop);
        return sql::Recordset();
    };
    const bool wait = !alwaysOffThread;
    fill->read_ = report::RowsRead::Start(std::move(reader), std::move(fetch), wait ? kWaitRows : 0,
                                          wait ? kWaitMs : 0);
    // a list made to come late (AlwaysOffThread) comes late however soon
    // its read ends
    if (fill->read_->DoneAtOnce()) {
        fill->Finish();
        return fill;
    }
    // The timer is a child of the fill, so it goes with the fill.
    fill->ticker_ = new QTimer(fill);
    connect(fill->ticker_, &QTimer::timeout, fill, &ListFill::Tick);
    fill->ticker_->start(20);
    return fill;
}

void ListFill::Tick() {
    if (read_ && read_->Done()) Finish();
}

void ListFill::Stop() {
    // Stop runs neither then_ nor Filled; the list keeps what it had.
    if (done_) return;
    done_ = true;
    if (ticker_) ticker_->stop();
    if (read_) {
        read_->Stop();
        read_.reset();
    }
    Release();
    deleteLater();
}

// The rows are in: they go to the list (or the read's failure is told), the
// controls held are given back.
void ListFill::Finish() {
    if (done_) return;
    done_ = true;
    if (ticker_) ticker_->stop();
    if (read_) {
        try {
            // Called only so that a read failure is rethrown and kept in error_; the rows
            // themselves reach then_ through the Read closure.
            read_->Rows();
        } catch (...) {
            error_ = std::current_exception();
        }
        read_.reset();
    }
    Release();
    // The handler may destroy this fill, so then_ and error_ are moved into locals, and self tells
    // whether the fill still exists before the signal is emitted.
    std::function<void()> then = std::move(then_);
    std::exception_ptr error = error_;
    QPointer<ListFill> self(this);
    // Runs from origin_, so a failure is reported as an error in a handler of that window.
    ui::RunHandler(origin_, [&] {
        if (error) std::rethrow_exception(error);
        then();
    });
    if (!self) return;
    emit Filled();
    deleteLater();
}

void ListFill::Release() {
    for (auto& [w, mine] : held_) {
        if (!w || !mine) continue;
        w->setEnabled(true);
        if (auto* combo = qobject_cast<QComboBox*>(w.data()); combo && combo->lineEdit())
            combo->lineEdit()->setPlaceholderText({});
    }
    // Clearing held_ makes a second Release do nothing.
    held_.clear();
}

ListFill* RefreshOffThread(ui::Adodc& data, std::vector<QWidget*> held,
                           std::function<void()> then) {
    sql::Connection* db = data.Connection();
    if (!db)
        throw sql::DbError("The data control " + data.objectName().toStdString() +
                           " has no connection");
    if (data.RecordSource().empty())
        throw sql::DbError("The data control " + data.objectName().toStdString() +
                           " has no record source");
    // Every BoundCombo and BoundGrid anywhere in the window whose DataSource is this control is
    // held, in addition to the caller's controls.
    auto* window = qobject_cast<QWidget*>(data.parent());
    if (window) {
        for (auto* c : window->findChildren<ui::BoundCombo*>())
            if (c->DataSource() == &data) held.push_back(c);
        for (auto* g : window->findChildren<ui::BoundGrid*>())
            if (g->DataSource() == &data) held.push_back(g);
    }
    const std::string source = data.RecordSource();
    QPointer<ui::Adodc> target(&data);
    ListFill* fill = ListFill::Start(
        data, window, *db, source, false,
        [target, source, then = std::move(then)](ListFill::Rows rows) {
            // If the data control is gone when the rows arrive, nothing is shown and then does not
            // run.
            if (!target) return;
            target->ShowRows(source, std::move(rows.names), std::move(rows.rows));
            if (then) then();
        },
        std::move(held));
    // A refresh of the data control meanwhile (on the window's thread) is
    // newer than the rows being read: they are dropped.
    if (!fill->Done()) QObject::connect(&data, &ui::Adodc::Refreshed, fill, &ListFill::Stop);
    return fill;
}

ListFill* FillGridOffThread(ui::DataGrid& grid, sql::Connection& db, std::string query,
                            std::function<void()> then) {
    // The grid is owner, origin and the only held control, and the texts are trimmed as list
    // fillers trim them.
    QPointer<ui::DataGrid> target(&grid);
    return ListFill::Start(grid, &grid, db, std::move(query), true,
                           [target, then = std::move(then)](ListFill::Rows rows) {
                               if (!target) return;
                               ui::PutListRows(*target, std::move(rows.names),
                                               std::move(rows.rows));
                               if (then) then();
                           },
                           {&grid});
}

bool FillingLists(const QWidget& window) {
    // findChildren searches at every depth, so fills owned by controls inside the window count
    // too.
    for (const ListFill* f : window.findChildren<ListFill*>())
        if (!f->Done()) return true;
    return false;
}

}  // namespace core

#include "moc_ListFill.cpp"
