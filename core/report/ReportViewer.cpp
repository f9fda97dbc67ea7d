#include "core/report/ReportViewer.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <exception>
#include <functional>
#include <thread>

#include "core/report/PageView.h"
#include "core/report/Pages.h"
#include "core/report/Render.h"

namespace report {

namespace {

// A toolbar button the keyboard reaches: by Tab (a click leaves the keyboard
// where it was), by its access key, and pressed by Enter as well as Space.
class BarButton : public QToolButton {
  public:
    BarButton(const QString& caption, const QString& tip, QWidget* parent) : QToolButton(parent) {
        setText(caption);
        setToolTip(tip);
        setAutoRaise(true);
        setFocusPolicy(Qt::TabFocus);
    }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            !(e->modifiers() & ~Qt::KeypadModifier)) {
            e->accept();
            click();
            return;
        }
        QToolButton::keyPressEvent(e);
    }
};

const int kZooms[] = {50, 75, 95, 100, 125, 150, 200};
// Lines counted before the first page shows, and in each slice after.
const size_t kFirstSlice = 4000;
const size_t kSlice = 40000;

// The memory a report's lines and pages took goes back to the system: the
// allocator keeps what is freed for the process otherwise (and the thread
// that laid the report out had heaps of its own).
void GiveMemoryBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
}  // namespace

// A report laid out and fitted to its pages off the window's thread. The
// thread holds the job (and the design) until it ends; the window takes
// what it made when `done` is set.
struct ReportViewer::Job {
    LayWatch watch;
    long long rows = 0;
    std::atomic<bool> done{false};
    std::atomic<bool> fitting{false};             // laid out: the columns are fitted
    std::shared_ptr<PagedReport::Fitted> fitted;  // when laid out
    std::exception_ptr error;                     // when it failed
    bool landscape = false;                       // set on a landscape page
    std::thread thread;
};

namespace {

// A stream read through as it is, keeping a copy of its first rows (every
// field) and handing them over once there are `count` of them, or at its
// end when there are fewer.
class FirstRowsStream : public sql::RowStream {
  public:
    FirstRowsStream(std::unique_ptr<sql::RowStream> rows, int count,
                    std::function<void(sql::Recordset)> give)
        : rows_(std::move(rows)), count_(count), give_(std::move(give)) {}
    int FieldCount() const override { return rows_->FieldCount(); }
    const std::string& FieldName(int index) const override { return rows_->FieldName(index); }
    bool Next() override {
        const bool more = rows_->Next();
        if (!give_) return more;
        if (more) {
            if (!started_) {
                std::vector<std::string> names;
                for (int f = 0; f < FieldCount(); ++f) names.push_back(FieldName(f));
                first_ = sql::Recordset(std::move(names));
                started_ = true;
            }
            std::vector<sql::Value> row;
            row.reserve(static_cast<size_t>(FieldCount()));
            for (int f = 0; f < FieldCount(); ++f) row.push_back(rows_->Field(f));
            first_.AddRow(std::move(row));
        }
        if (!more || first_.RecordCount() >= count_) {
            if (started_) give_(std::move(first_));
            give_ = nullptr;
        }
        return more;
    }
    const sql::Value& Field(int index) const override { return rows_->Field(index); }
    long long RecordsAffected() const override { return rows_->RecordsAffected(); }

  private:
    std::unique_ptr<sql::RowStream> rows_;
    int count_;
    std::function<void(sql::Recordset)> give_;
    sql::Recordset first_;
    bool started_ = false;
};

}  // namespace

std::shared_ptr<const sql::Recordset> RowsRead::FirstRows() {
    std::lock_guard<std::mutex> hold(lock_);
    return first_;
}

std::shared_ptr<RowsRead> RowsRead::Start(std::shared_ptr<sql::Connection> reader, Fetch fetch,
                                          long long rows, int waitMs) {
    std::shared_ptr<RowsRead> read(new RowsRead);
    read->reader_ = std::move(reader);
    RowsRead* r = read.get();  // the thread ends before the object (Stop)
    read->thread_ = std::thread([r, fetch = std::move(fetch)] {
        const Watch watch = [r](std::unique_ptr<sql::RowStream> stream) {
            return std::make_unique<FirstRowsStream>(
                std::move(stream), kFirstRows, [r](sql::Recordset first) {
                    auto held = std::make_shared<const sql::Recordset>(std::move(first));
                    std::lock_guard<std::mutex> hold(r->lock_);
                    r->first_ = std::move(held);
                });
        };
        try {
            r->read_ = std::make_shared<const sql::Recordset>(
                fetch(*r->reader_, &r->rows_, &r->stop_, watch));
            r->rows_ = r->read_->RecordCount();
        } catch (...) {
            if (!r->stop_) r->error_ = std::current_exception();
        }
        {
            // the connection goes here, on the thread that used it
            std::lock_guard<std::mutex> hold(r->lock_);
            r->reader_.reset();
            r->done_ = true;
        }
        r->ended_.notify_all();
    });
    QElapsedTimer waited;
    waited.start();
    while (!read->done_ && read->rows_ < rows && waited.elapsed() < waitMs) {
        {
            std::unique_lock<std::mutex> hold(read->lock_);
            read->ended_.wait_for(hold, std::chrono::milliseconds(20),
                                  [&] { return read->done_.load(); });
        }
        if (!read->done_ && waited.elapsed() >= 200)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (read->done_ && read->thread_.joinable()) read->thread_.join();
    return read;
}

namespace {
std::atomic<long long> shortRows{RowsRead::kShortRows};
std::atomic<int> shortWait{RowsRead::kShortWait};
}  // namespace

RowsRead::ShortRead::ShortRead(long long rows, int waitMs) {
    shortRows = rows;
    shortWait = waitMs;
}
RowsRead::ShortRead::~ShortRead() {
    shortRows = kShortRows;
    shortWait = kShortWait;
}
long long RowsRead::ShortRead::Rows() {
    return shortRows;
}
int RowsRead::ShortRead::WaitMs() {
    return shortWait;
}

RowsRead::~RowsRead() {
    Stop();
}

void RowsRead::Stop() {
    if (!done_) {
        stop_ = true;
        std::lock_guard<std::mutex> hold(lock_);
        if (reader_) reader_->Interrupt();
    }
    if (thread_.joinable()) thread_.join();
}

std::shared_ptr<const sql::Recordset> RowsRead::Rows() {
    if (thread_.joinable()) thread_.join();
    if (error_) std::rethrow_exception(error_);
    return read_;
}

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent) {
    printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    SetUpPage(*printer_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The pages first in the window's Tab order: the keyboard is on them
    // when the report window opens, and Tab goes on to the toolbar.
    preview_ = new PageView(this);
    bar_ = new QToolBar(this);
    // The buttons are reached by Tab and by their access keys as well as by
    // the mouse (a toolbar's own buttons take no keyboard). The letters
    // leave out the main window's menus (Accounts, Window, Help): the report
    // window is one of its children.
    const auto button = [this](const QString& caption, const QString& tip, auto run) {
        auto* b = new BarButton(caption, tip, bar_);
        keyed_.push_back({b, caption});
        connect(b, &QToolButton::clicked, this, run);
        return bar_->addWidget(b);
    };
    button("&Print", "Print the report (Alt+P)", [this] { PrintReport(); });
    button("&Export", "Write the report as a PDF file (Alt+E)", [this] { ExportReport(); });
    bar_->addSeparator();
    button("|< &First", "The first page (Alt+F, Home, Ctrl+Home)", [this] { FirstPage(); });
    button("< Pre&vious", "The previous page (Alt+V, PgUp)", [this] { PreviousPage(); });
    button("&Next >", "The next page (Alt+N, PgDn)", [this] { NextPage(); });
    button("&Last >|", "The last page (Alt+L, End, Ctrl+End)", [this] { LastPage(); });
    pageLabel_ = new QLabel(this);
    bar_->addWidget(pageLabel_);
    bar_->addSeparator();
    zoomBox_ = new QComboBox(this);
    zoomBox_->setFocusPolicy(Qt::StrongFocus);
    zoomBox_->setToolTip("Zoom (Alt+Z)");
    zoomBox_->addItem("Page Width", 0);
    for (int z : kZooms) zoomBox_->addItem(QString::number(z) + "%", z);
    auto* zoomLabel = new QLabel("&Zoom ", this);
    zoomLabel->setBuddy(zoomBox_);
    keyed_.push_back({zoomLabel, zoomLabel->text()});
    bar_->addWidget(zoomLabel);
    bar_->addWidget(zoomBox_);
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int index) { SetZoom(zoomBox_->itemData(index).toInt()); });
    // what the work is and how far, where the bar cannot say it (a bar
    // that only moves while the total is not known)
    progressText_ = new QLabel(this);
    progressTextAction_ = bar_->addWidget(progressText_);
    progressTextAction_->setVisible(false);
    progress_ = new QProgressBar(this);
    progress_->setMinimumWidth(260);
    progressAction_ = bar_->addWidget(progress_);
    cancelAction_ = button("&Cancel", "Stop the work under way (Alt+C)", [this] { Cancel(); });
    progressAction_->setVisible(false);
    cancelAction_->setVisible(false);
    layout->addWidget(bar_);

    // The buttons update the counter themselves; a scroll the view reports.
    connect(preview_, &PageView::CurrentPageChanged, this, [this] { UpdatePageCounter(); });
    UpdatePageCounter();
    layout->addWidget(preview_, 1);

    ticker_ = new QTimer(this);
    connect(ticker_, &QTimer::timeout, this, [this] { Tick(); });

    // The page keys move through the pages wherever the keyboard is in the
    // viewer (the view itself would only scroll by a screenful).
    const struct {
        QKeySequence keys;
        void (ReportViewer::*move)();
    } pageKeys[] = {
        {QKeySequence(Qt::Key_Home), &ReportViewer::FirstPage},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), &ReportViewer::FirstPage},
        {QKeySequence(Qt::Key_End), &ReportViewer::LastPage},
        {QKeySequence(Qt::CTRL | Qt::Key_End), &ReportViewer::LastPage},
        {QKeySequence(Qt::Key_PageUp), &ReportViewer::PreviousPage},
        {QKeySequence(Qt::Key_PageDown), &ReportViewer::NextPage},
    };
    for (const auto& k : pageKeys) {
        auto* shortcut = new QShortcut(k.keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, k.move);
    }
    preview_->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(preview_);
}

ReportViewer::~ReportViewer() {
    if (read_) read_->Stop();
    if (job_) {
        job_->watch.stop = true;
        if (job_->thread.joinable()) job_->thread.join();
    }
    preview_->SetPages(nullptr, {}, {}, 96);
    paged_.reset();
    lines_.reset();
    whole_.reset();
    source_.reset();
    GiveMemoryBack();
}

namespace {
// The letter of a caption's access key ("&Print": P), 0 when it has none.
int AccessLetter(const QString& caption) {
    const QKeySequence k = QKeySequence::mnemonic(caption);
    return k.isEmpty() ? 0 : static_cast<int>(k[0].key());
}
}  // namespace

// A viewer in a window of its own holds every letter; one inside another
// window (a checking or day-closing window) leaves the letters that window's
// own buttons, pages and boxes already use, and the letters of the main
// window's menus are never used: the same Alt+letter on two controls of a
// window presses neither.
void ReportViewer::PlaceAccessKeys() {
    QWidget* scope = this;
    while (scope->parentWidget() && !qobject_cast<QMdiSubWindow*>(scope) && !scope->isWindow())
        scope = scope->parentWidget();
    std::set<int> taken;
    const auto mine = [this](QWidget* w) { return w == this || isAncestorOf(w); };
    for (QAbstractButton* b : scope->findChildren<QAbstractButton*>())
        if (!mine(b)) taken.insert(AccessLetter(b->text()));
    for (QLabel* l : scope->findChildren<QLabel*>())
        if (!mine(l) && l->buddy()) taken.insert(AccessLetter(l->text()));
    for (QTabBar* t : scope->findChildren<QTabBar*>())
        for (int i = 0; !mine(t) && i < t->count(); ++i) taken.insert(AccessLetter(t->tabText(i)));
    if (QWidget* top = window())
        for (QMenuBar* bar : top->findChildren<QMenuBar*>())
            for (QAction* menu : bar->actions()) taken.insert(AccessLetter(menu->text()));
    for (const auto& [widget, caption] : keyed_) {
        const bool free = !taken.count(AccessLetter(caption));
        QString shown = caption;
        if (!free) shown.remove('&');
        if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
            if (b->text() != shown) b->setText(shown);
        } else if (auto* l = qobject_cast<QLabel*>(widget)) {
            if (l->text() != shown) l->setText(shown);
        }
    }
}

void ReportViewer::showEvent(QShowEvent* e) {
    PlaceAccessKeys();
    QWidget::showEvent(e);
}

void ReportViewer::SetUpPage(QPrinter& printer) const {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

void ReportViewer::SetReportSource(std::shared_ptr<Design> design) {
    source_ = std::move(design);
}

bool ReportViewer::Busy() const {
    return read_ != nullptr || job_ != nullptr || printing_ || (paged_ && !paged_->Counted());
}

void ReportViewer::ShowProgress(const QString& what, long long done, long long total) {
    const QLocale english(QLocale::English);
    if (total <= 0) {
        // how much there is is not known yet (the database is still
        // sorting, or the rows are still coming): a moving bar, the words
        // beside it
        progress_->setRange(0, 0);
        progress_->setFormat(done > 0 ? what + ": " + english.toString(done) : what);
        progressText_->setText(" " + progress_->format() + " ");
        progressTextAction_->setVisible(true);
    } else {
        progressTextAction_->setVisible(false);
        // the bar counts in thousands past what an int holds
        const int scale = total > 1000000000 ? 1000 : 1;
        progress_->setRange(0, static_cast<int>(std::max<long long>(1, total / scale)));
        progress_->setValue(static_cast<int>(std::min(done, total) / scale));
        progress_->setFormat(what + ": " + english.toString(done) + " of " +
                             english.toString(total));
    }
    progressAction_->setVisible(true);
    cancelAction_->setVisible(true);
    emit Progress(what, done, total);
}

void ReportViewer::HideProgress() {
    progressAction_->setVisible(false);
    progressTextAction_->setVisible(false);
    cancelAction_->setVisible(false);
}

// Nothing shown: no pages, no lines, no search.
void ReportViewer::Clear() {
    firstShown_ = false;
    preview_->SetPages(nullptr, {}, {}, 96);
    const bool held = paged_ || lines_ || whole_;
    paged_.reset();
    lines_.reset();
    whole_.reset();
    if (held) GiveMemoryBack();
    foundAt_ = 0;
    foundEnd_ = 0;
    foundLine_.clear();
    foundPage_ = 0;
    UpdatePageCounter();
}

// Stops the work under way for a report that is not to be shown.
void ReportViewer::StopWork() {
    ticker_->stop();
    if (read_) {
        read_->Stop();
        read_.reset();
    }
    feed_ = nullptr;
    reading_.reset();
    if (job_) {
        job_->watch.stop = true;
        if (job_->thread.joinable()) job_->thread.join();
        job_.reset();
    }
    stopPrinting_ = printing_;
    HideProgress();
}

void ReportViewer::Cancel() {
    if (printing_) {
        stopPrinting_ = true;
        return;
    }
    if (!read_ && !job_ && !(paged_ && !paged_->Counted())) return;
    StopWork();
    Clear();
    emit Cancelled();
}

void ReportViewer::ViewReport() {
    StopWork();
    landscape_ = source_ && source_->IsLandscape();
    SetUpPage(*printer_);
    const QSizeF page(printer_->width(), printer_->height());
    // A table that does not fit across a portrait page even in small type
    // is set across a landscape one before any of its texts wraps.
    QSizeF wide = page;
    if (!landscape_) {
        QPrinter other(QPrinter::ScreenResolution);
        landscape_ = true;
        SetUpPage(other);
        landscape_ = false;
        wide = QSizeF(other.width(), other.height());
    }
    const long long rows = source_ && source_->Data() ? source_->Data()->RecordCount() : 0;
    if (rows < backgroundFrom_) {
        Layout laid;
        // a design that does not fit its rows leaves the report shown as it was
        if (source_) laid = Lay(*source_);
        Clear();
        std::function<QSizeF()> wider;
        if (!landscape_)
            wider = [this, wide] {
                landscape_ = true;
                return wide;
            };
        auto fitted = PagedReport::Fit(std::move(laid), page, wider);
        SetUpPage(*printer_);
        Begin(std::move(fitted));
        while (!paged_->Counted()) paged_->Count(kSlice);
        Tick();
        return;
    }
    // Off the window's thread: the window stays usable, the bar tells how
    // far it is. A first page shown from the first rows stays meanwhile.
    if (!firstShown_) Clear();
    auto job = std::make_shared<Job>();
    job->rows = rows;
    const bool portrait = !landscape_;
    job->thread = std::thread([job, design = source_, page, wide, portrait] {
        try {
            Layout laid = Lay(*design, &job->watch);
            job->fitting = true;
            std::function<QSizeF()> wider;
            if (portrait)
                wider = [job, wide] {
                    job->landscape = true;
                    return wide;
                };
            job->fitted = PagedReport::Fit(std::move(laid), page, wider, &job->watch.stop);
        } catch (const LayStopped&) {
        } catch (...) {
            job->error = std::current_exception();
        }
        job->done = true;
    });
    job_ = job;
    ShowProgress("Reading rows", 0, rows);
    if (job_) ticker_->start(30);
}

void ReportViewer::ViewRead(std::shared_ptr<Design> design, std::shared_ptr<RowsRead> read,
                            RowsFeed feed) {
    StopWork();
    firstTried_ = false;
    firstShown_ = false;
    read_ = std::move(read);
    feed_ = std::move(feed);
    reading_ = std::move(design);
    if (read_->Done()) {
        ReadDone();
        return;
    }
    ShowProgress("Reading rows", read_->RowsSoFar(), 0);
    ticker_->start(30);
}

// The first page from the first rows, while the rest are read: shown only
// where it is the report's own first page whatever the rest holds. The
// groups keep the order their values come in (a sorted group's first value
// may come last), the page holds rows of one run of the innermost group and
// no footer or total (which would sum only the rows read so far), and the
// design has no subreport or cross-tab. The columns are fitted to the rows
// read so far: the report's own first page, fitted to every row, takes its
// place once they are in. The counter says "1 / ..." meanwhile.
void ReportViewer::ShowFirstPage(const std::shared_ptr<const sql::Recordset>& first) {
    if (!reading_ || !reading_->Subreports().empty() || !reading_->CrossTabs().empty()) return;
    for (const Group& g : reading_->Groups())
        if (g.order != Order::Original) return;
    Layout laid;
    const std::shared_ptr<const sql::Recordset> held = reading_->Data();
    try {
        reading_->SetDataSource(first);
        laid = Lay(*reading_);
    } catch (const std::exception&) {
        reading_->SetDataSource(held);
        return;
    }
    reading_->SetDataSource(held);
    const bool landscape = reading_->IsLandscape();
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    auto paged = std::make_shared<PagedReport>(
        PagedReport::Fit(std::move(laid), QSizeF(printer.width(), printer.height())));
    if (paged->Overflows()) return;  // it may go onto a wider page
    while (paged->PageCount() < 1 && !paged->Counted()) paged->Count(64);
    // the rows read so far end on page 1: the page may not be whole
    if (paged->PageCount() < 1 || paged->Counted()) return;
    bool detail = false;
    for (size_t line = 0; line < paged->LinesOnPage(1); ++line) {
        const LineKind kind = paged->KindOf(line);
        if (kind == LineKind::GroupFooter || kind == LineKind::Totals ||
            kind == LineKind::CrossRow || kind == LineKind::CrossTotals)
            return;
        if (kind == LineKind::GroupHeader && detail) return;
        detail = detail || kind == LineKind::Detail;
    }
    landscape_ = landscape;
    SetUpPage(*printer_);
    paged_ = std::move(paged);
    lines_.reset();
    whole_.reset();
    const QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
    preview_->SetPages(paged_.get(), paper.size(),
                       printer_->pageRect(QPrinter::DevicePixel).translated(-paper.topLeft()),
                       printer_->resolution());
    firstShown_ = true;
    UpdatePageCounter();
}

// The rows are in: they go to the design and the report is laid out as
// ViewReport does; a failed read is told and nothing is shown.
void ReportViewer::ReadDone() {
    std::shared_ptr<RowsRead> read = std::move(read_);
    read_.reset();
    RowsFeed give = std::move(feed_);
    feed_ = nullptr;
    std::shared_ptr<Design> shown = std::move(reading_);
    reading_.reset();
    std::shared_ptr<const sql::Recordset> rows;
    QString why;
    try {
        rows = read->Rows();
    } catch (const std::exception& e) {
        why = QString::fromStdString(e.what());
    } catch (...) {
        why = "The report's rows could not be read.";
    }
    read.reset();
    if (!why.isEmpty() || !rows || (give && !give(rows))) {
        ticker_->stop();
        HideProgress();
        Clear();
        if (!why.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, "Report", why, QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
        }
        emit Cancelled();
        return;
    }
    SetReportSource(std::move(shown));
    ViewReport();
}

// The report fitted to its pages: the pages counted so far are shown, from
// the top of the first (a report shown after the operator had scrolled
// through the last one does not open where that one was left).
void ReportViewer::Begin(std::shared_ptr<PagedReport::Fitted> fitted) {
    firstShown_ = false;
    lines_.reset();
    whole_.reset();
    paged_ = std::make_shared<PagedReport>(std::move(fitted));
    paged_->Count(kFirstSlice);
    const QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
    preview_->SetPages(paged_.get(), paper.size(),
                       printer_->pageRect(QPrinter::DevicePixel).translated(-paper.topLeft()),
                       printer_->resolution());
    UpdatePageCounter();
}

// One step of the work under way: the rows laid out so far, or the next
// slice of the count.
void ReportViewer::Tick() {
    if (read_) {
        if (!read_->Done()) {
            if (!firstTried_)
                if (std::shared_ptr<const sql::Recordset> first = read_->FirstRows()) {
                    firstTried_ = true;
                    ShowFirstPage(first);
                }
            ShowProgress("Reading rows", read_->RowsSoFar(), 0);
            return;
        }
        ticker_->stop();
        ReadDone();
        return;
    }
    if (job_) {
        if (!job_->done) {
            if (job_->fitting)
                ShowProgress("Fitting the columns", job_->rows, job_->rows);
            else
                ShowProgress("Reading rows", job_->watch.rows, job_->rows);
            return;
        }
        std::shared_ptr<Job> job = std::move(job_);
        job_.reset();
        if (job->thread.joinable()) job->thread.join();
        if (job->error || !job->fitted) {
            ticker_->stop();
            HideProgress();
            Clear();
            if (job->error) {
                QString why = "The report could not be laid out.";
                try {
                    std::rethrow_exception(job->error);
                } catch (const std::exception& e) {
                    why = QString::fromStdString(e.what());
                }
                QMessageBox box(QMessageBox::Warning, "Report", why, QMessageBox::Ok, this);
                box.setTextFormat(Qt::PlainText);
                box.exec();
            }
            emit Cancelled();
            return;
        }
        landscape_ = job->landscape || landscape_;
        SetUpPage(*printer_);
        Begin(std::move(job->fitted));
        ticker_->start(0);
    }
    if (!paged_) return;
    if (!paged_->Counted()) {
        paged_->Count(kSlice);
        preview_->PagesAdded();
        UpdatePageCounter();
        if (!paged_->Counted()) {
            ShowProgress("Setting pages", static_cast<long long>(paged_->LinesCounted()),
                         static_cast<long long>(paged_->LineTotal()));
            return;
        }
    }
    ticker_->stop();
    HideProgress();
    preview_->PagesAdded();
    UpdatePageCounter();
    emit Shown();
}

bool ReportViewer::SearchText(const QString& text) {
    if (!paged_ || text.isEmpty()) return false;
    const size_t total = paged_->LinesCounted();
    // from where the last search found its text, then from the top again
    for (const bool again : {false, true}) {
        if (again && foundAt_ == 0 && foundEnd_ == 0) break;
        const size_t from = again ? 0 : foundAt_;
        for (size_t line = from; line < total; ++line) {
            const QString shown = paged_->LineText(line);
            const int start = !again && line == foundAt_ ? foundEnd_ : 0;
            const int at = static_cast<int>(shown.indexOf(text, start, Qt::CaseInsensitive));
            if (at < 0) continue;
            foundAt_ = line;
            foundEnd_ = at + static_cast<int>(text.size());
            foundLine_ = shown;
            foundPage_ = paged_->PageOfLine(line);
            GoToPage(foundPage_);
            return true;
        }
    }
    foundLine_.clear();
    foundPage_ = 0;
    return false;
}

QTextDocument* ReportViewer::Document() const {
    if (!paged_) return nullptr;
    if (!whole_) whole_ = paged_->WholeDocument();
    return whole_.get();
}

const std::vector<std::string>& ReportViewer::ShownLines() const {
    if (!lines_) lines_ = paged_ ? TextLines(paged_->Laid()) : std::vector<std::string>{};
    return *lines_;
}

void ReportViewer::SetZoom(int percent) {
    zoom_ = percent > 0 ? percent : 0;
    if (zoom_ == 0)
        preview_->FitToWidth();
    else
        preview_->SetZoomFactor(zoom_ / 100.0);
    int i = zoomBox_->findData(zoom_);
    if (i < 0) {
        zoomBox_->addItem(QString::number(zoom_) + "%", zoom_);
        i = zoomBox_->count() - 1;
    }
    zoomBox_->setCurrentIndex(i);
}

int ReportViewer::PageCount() const {
    return paged_ ? paged_->PageCount() : 0;
}

bool ReportViewer::Counted() const {
    return paged_ && paged_->Counted();
}

int ReportViewer::CurrentPage() const {
    return PageCount() == 0 ? 0 : std::clamp(preview_->CurrentPage(), 1, PageCount());
}

QString ReportViewer::PageCounterText() const {
    if (paged_ && !paged_->Counted())
        return QStringLiteral(" %1 / \u2026 ").arg(std::max(1, CurrentPage()));
    return QStringLiteral(" %1 / %2 ").arg(CurrentPage()).arg(PageCount());
}

void ReportViewer::UpdatePageCounter() {
    pageLabel_->setText(PageCounterText());
}

void ReportViewer::GoToPage(int page) {
    if (PageCount() > 0) preview_->SetCurrentPage(std::clamp(page, 1, PageCount()));
    UpdatePageCounter();
}

void ReportViewer::FirstPage() {
    GoToPage(1);
}
void ReportViewer::PreviousPage() {
    GoToPage(CurrentPage() - 1);
}
void ReportViewer::NextPage() {
    GoToPage(CurrentPage() + 1);
}
void ReportViewer::LastPage() {
    GoToPage(PageCount());
}

QString ReportViewer::ExportFolder() const {
    if (!exportFolder_.isEmpty()) return exportFolder_;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

bool ReportViewer::PrintTo(QPrinter& printer) {
    if (!paged_ || printing_) return false;
    printCancelled_ = false;
    // the pages under way are counted first: each says "of" how many
    std::shared_ptr<PagedReport> pages = paged_;
    while (!pages->Counted()) pages->Count(kSlice);
    const QSizeF page = pages->PageSize();
    const int count = pages->PageCount();
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    QPainter p(&printer);
    if (!p.isActive()) return false;
    printing_ = true;
    stopPrinting_ = false;
    // the pages were set for the preview printer: scale to this one
    const qreal scale = std::min(printer.width() / page.width(), printer.height() / page.height());
    for (int n = from; n <= to; ++n) {
        if (n > from) printer.newPage();
        p.save();
        p.scale(scale, scale);
        pages->Paint(p, n);
        p.restore();
        // the window keeps answering, and Cancel can end the run
        ShowProgress("Printing pages", n - from + 1, to - from + 1);
        QCoreApplication::processEvents();
        if (stopPrinting_) break;
    }
    const bool whole = !stopPrinting_;
    if (!whole) printer.abort();
    p.end();
    printing_ = false;
    stopPrinting_ = false;
    HideProgress();
    printCancelled_ = !whole;
    // the count under way (if any) goes on
    if (paged_ && !ticker_->isActive() && (job_ || !paged_->Counted())) ticker_->start(0);
    return whole;
}

void ReportViewer::PrintReport() {
    if (!paged_) return;
    QPrinter printer(QPrinter::HighResolution);
    SetUpPage(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() == QDialog::Accepted) PrintTo(printer);
}

bool ReportViewer::ExportPdf(const QString& path) {
    if (!paged_ || path.isEmpty()) return false;
    // Written beside the file under another name and renamed when whole:
    // a cancelled or failed export leaves neither.
    const QFileInfo target(path);
    const QString part = target.dir().filePath("." + target.fileName() + ".part");
    {
        // QPrinter says nothing when it cannot write; find out first.
        QFile probe(part);
        if (!probe.open(QIODevice::WriteOnly)) return false;
    }
    bool whole = false;
    {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(part);
        SetUpPage(pdf);
        whole = PrintTo(pdf);
    }
    if (!whole || QFileInfo(part).size() == 0) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

void ReportViewer::ExportReport() {
    if (!paged_) return;
    QString name =
        source_ ? QString::fromStdString(source_->Name()) + ".pdf" : QString("report.pdf");
    QString path = QFileDialog::getSaveFileName(this, "Export", QDir(ExportFolder()).filePath(name),
                                                "PDF (*.pdf)");
    if (!path.isEmpty() && !ExportPdf(path) && !QFileInfo::exists(path)) {
        // a cancelled export says nothing more
        if (printCancelled_) return;
        QMessageBox box(QMessageBox::Warning, "Export",
                        "The report could not be written to " + path, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);  // the path as typed
        box.exec();
    }
}

}  // namespace report
