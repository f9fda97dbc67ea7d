#include "core/report/ReportViewer.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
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
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <thread>

#include "core/report/PageView.h"
#include "core/report/Pages.h"
#include "core/report/PartFile.h"
#include "core/report/Render.h"
#include "core/sql/sqlite/SqlServerRuntime.h"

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
// A slice also ends once it has held the window's thread this long: a line
// whose texts are measured (a scaled or wrapping table) takes tens of
// microseconds, and 40,000 of them would hold it for a second. The clock
// is looked at every kCountStep lines.
const int kSliceMs = 40;
const size_t kCountStep = 500;
std::atomic<int> sliceMs{kSliceMs};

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
        HoldWork::At(HoldWork::Work::Read, r->stop_);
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
std::mutex holdLock;
std::shared_ptr<const HoldWork::Hold> held;  // under holdLock
}  // namespace

HoldWork::HoldWork(Hold hold) {
    std::lock_guard<std::mutex> lock(holdLock);
    before_ = std::exchange(held, std::make_shared<const Hold>(std::move(hold)));
}

HoldWork::~HoldWork() {
    std::lock_guard<std::mutex> lock(holdLock);
    held = std::move(before_);
}

void HoldWork::At(Work work, const std::atomic<bool>& stop) {
    std::shared_ptr<const Hold> hold;
    {
        std::lock_guard<std::mutex> lock(holdLock);
        hold = held;
    }
    if (hold && *hold) (*hold)(work, stop);
}

namespace {
std::atomic<long long> shortRows{RowsRead::kShortRows};
std::atomic<int> shortWait{RowsRead::kShortWait};
}  // namespace

RowsRead::ShortRead::ShortRead(long long rows, int waitMs)
    : rowsBefore_(shortRows.exchange(rows)), waitBefore_(shortWait.exchange(waitMs)) {}
RowsRead::ShortRead::~ShortRead() {
    shortRows = rowsBefore_;
    shortWait = waitBefore_;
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
    stop_ = true;
    {
        // An interrupt reaches only a statement under way: one the thread
        // starts just after it (still opening its connection or preparing)
        // would run to its end, which for a long sort or sum is minutes. So
        // it is said again until the thread has ended.
        std::unique_lock<std::mutex> hold(lock_);
        while (!done_) {
            if (reader_) reader_->Interrupt();
            ended_.wait_for(hold, std::chrono::milliseconds(10), [this] { return done_.load(); });
        }
    }
    if (thread_.joinable()) thread_.join();
}

std::shared_ptr<const sql::Recordset> RowsRead::Rows() {
    if (thread_.joinable()) thread_.join();
    if (error_) std::rethrow_exception(error_);
    return read_;
}

// The disk refuses as a full one does: the writes past `bytes` bytes of a
// file are cut short, then fail.
ReportViewer::FailingWrites::FailingWrites(long long bytes)
    : calls_(std::make_unique<PartFile::UseCalls>(PartFile::Calls{
          [bytes](int fd, const void* data, size_t size) -> ssize_t {
              const off_t at = ::lseek(fd, 0, SEEK_CUR);
              if (at < 0) return -1;
              if (at >= bytes) {
                  errno = ENOSPC;
                  return -1;
              }
              return ::write(fd, data, std::min<size_t>(size, static_cast<size_t>(bytes - at)));
          },
          {},
          {}})) {}
ReportViewer::FailingWrites::~FailingWrites() = default;

ReportViewer::SliceTime::SliceTime(int ms) : before_(sliceMs.exchange(ms)) {}
ReportViewer::SliceTime::~SliceTime() {
    sliceMs = before_;
}

// A print run or an export: where it goes, and how far it is.
struct ReportViewer::Output {
    QString path;                       // an export's file (or a print's to a PDF file)
    std::unique_ptr<PartFile> file;     // its part file
    std::unique_ptr<QPdfWriter> pdf;    // what writes it
    QPointer<QMessageBox> asking;       // whether to replace a file written meanwhile
    std::unique_ptr<QPrinter> printer;  // a print run of the toolbar (its pages, for a file)
    QPrinter* external = nullptr;       // a printer PrintTo was given (the same)
    std::unique_ptr<QPainter> painter;
    std::shared_ptr<PagedReport> pages;
    int from = 1, to = 0, next = 1;
    qreal scale = 1;
    bool cancelled = false;
    bool quiet = false;  // done for a caller (PrintTo, ExportPdf), who is told

    QPagedPaintDevice* Device() const {
        if (pdf) return pdf.get();
        return external ? external : printer.get();
    }
    QPrinter* Printer() const { return external ? external : printer.get(); }
    // "The export to <file>" / "The print run on <printer>"
    QString What() const {
        if (!path.isEmpty())
            return (printer || external ? "The print to " : "The export to ") + path;
        const QString name = Printer() ? Printer()->printerName() : QString();
        return name.isEmpty() ? QString("The print run") : "The print run on " + name;
    }
};

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent) {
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
    printAction_ = button("&Print", "Print the report (Alt+P)", [this] { PrintReport(); });
    exportAction_ =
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
    layout->addWidget(bar_);
    // The work under way has a row of its own under the toolbar, so that
    // Cancel and the bar show whole however narrow the window is (at the
    // toolbar's end they went into its overflow menu).
    work_ = new QWidget(this);
    auto* workRow = new QHBoxLayout(work_);
    workRow->setContentsMargins(6, 2, 6, 2);
    // what the work is and how far, where the bar cannot say it (a bar
    // that only moves while the total is not known)
    progressText_ = new QLabel(work_);
    progressText_->setVisible(false);
    progress_ = new QProgressBar(work_);
    progress_->setMinimumWidth(80);
    auto* cancel = new BarButton("&Cancel", "Stop the work under way (Alt+C)", work_);
    keyed_.push_back({cancel, cancel->text()});
    connect(cancel, &QToolButton::clicked, this, [this] { Cancel(); });
    workRow->addWidget(progressText_);
    workRow->addWidget(progress_, 1);
    workRow->addWidget(cancel);
    work_->setVisible(false);
    layout->addWidget(work_);

    // The buttons update the counter themselves; a scroll the view reports.
    connect(preview_, &PageView::CurrentPageChanged, this, [this] { UpdatePageCounter(); });
    UpdatePageCounter();
    layout->addWidget(preview_, 1);

    ticker_ = new QTimer(this);
    connect(ticker_, &QTimer::timeout, this, [this] { Tick(); });
    followTicker_ = new QTimer(this);
    connect(followTicker_, &QTimer::timeout, this, [this] { FollowTick(); });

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
    SetState(State::Empty);
}

struct ReportViewer::Follow {
    QString what;
    std::function<std::shared_ptr<RowsRead>()> start;
    FollowEnded ended;
    std::shared_ptr<RowsRead> work;
};

ReportViewer::~ReportViewer() {
    if (Busy() && state_ != State::Printing) TellCancelled();
    StopFollow("the report window was closed");
    // a print run or export under way ends first (an export leaves no file)
    StopOutput({});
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

void ReportViewer::SetState(State state) {
    state_ = state;
    // nothing to print without a report, whether shown or under way
    printAction_->setEnabled(state != State::Empty);
    exportAction_->setEnabled(state != State::Empty);
}

void ReportViewer::SetUpPage(QPagedPaintDevice& device) const {
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

// The same page (SetUpPage) without a device. The screen's pages are worked out from it
// rather than from a printer: making the first printer loads the print
// system's libraries, which took most of a second from a cold disk on the
// window's thread the first time a report was shown.
QPageLayout ReportViewer::PageOf(bool landscape) {
    return QPageLayout(QPageSize(QPageSize::A4),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

// The dots per inch of a page on the screen, as a printer of the screen's
// resolution has them.
int ReportViewer::ScreenDpi() {
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 100;
}

// The room a page gives the report on the screen, in its pixels.
QSizeF ReportViewer::ScreenPage(bool landscape) {
    return QSizeF(PageOf(landscape).paintRectPixels(ScreenDpi()).size());
}

// The counted pages go to the view, on pages of the report's orientation.
void ReportViewer::ShowPagesOnView() {
    const QPageLayout page = PageOf(landscape_);
    const int dpi = ScreenDpi();
    preview_->SetPages(paged_.get(), QSizeF(page.fullRectPixels(dpi).size()),
                       QRectF(page.paintRectPixels(dpi)), dpi);
}

void ReportViewer::SetReportSource(std::shared_ptr<Design> design) {
    source_ = std::move(design);
}

bool ReportViewer::Busy() const {
    return state_ != State::Empty && state_ != State::Shown;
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
        progressText_->setVisible(true);
    } else {
        progressText_->setVisible(false);
        // the bar counts in thousands past what an int holds
        const int scale = total > 1000000000 ? 1000 : 1;
        progress_->setRange(0, static_cast<int>(std::max<long long>(1, total / scale)));
        progress_->setValue(static_cast<int>(std::min(done, total) / scale));
        progress_->setFormat(what + ": " + english.toString(done) + " of " +
                             english.toString(total));
    }
    work_->setVisible(true);
    emit Progress(what, done, total);
}

void ReportViewer::HideProgress() {
    work_->setVisible(false);
    progressText_->setVisible(false);
}

// Nothing shown: no pages, no lines, no search.
void ReportViewer::Clear() {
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

// Stops the report's work under way (the read, the layout, the count); a
// print run or export is left to the caller.
void ReportViewer::StopWork() {
    ticker_->stop();
    if (read_) {
        read_->Stop();
        read_.reset();
    }
    feed_ = nullptr;
    noticeSoFar_ = nullptr;
    reading_.reset();
    if (job_) {
        job_->watch.stop = true;
        if (job_->thread.joinable()) job_->thread.join();
        job_.reset();
    }
    HideProgress();
}

void ReportViewer::Cancel() {
    if (out_) {
        // the print run or export the operator asked for last; the report
        // goes on
        if (state_ == State::Printing) {
            out_->cancelled = true;
            if (!ticking_) StopOutput({});
        } else {
            StopOutput({});
            if (!ticker_->isActive()) ticker_->start(30);
        }
        return;
    }
    if (follow_ && follow_->work) {
        StopFollow("Cancel was pressed");
        return;
    }
    if (state_ == State::Empty || state_ == State::Shown) return;
    follow_.reset();  // the report never shows: what follows it never starts
    StopWork();
    Clear();
    SetState(State::Empty);
    TellCancelled();
    emit Cancelled();
}

void ReportViewer::WhenCancelled(std::function<void()> told) {
    whenCancelled_ = Busy() && state_ != State::Printing ? std::move(told) : nullptr;
}

void ReportViewer::TellCancelled() {
    std::function<void()> told = std::exchange(whenCancelled_, nullptr);
    if (told) QTimer::singleShot(0, QCoreApplication::instance(), std::move(told));
}

void ReportViewer::StopAll() {
    StopFollow("the report window was closed");
    if (state_ != State::Shown && state_ != State::Empty) {
        follow_.reset();
        TellCancelled();
    }
    StopOutput({});
    StopWork();
    if (state_ != State::Shown) {
        Clear();
        SetState(State::Empty);
    }
}

void ReportViewer::StopRunOf(const Design& design) {
    const bool ours =
        (reading_ && reading_.get() == &design) || (source_ && source_.get() == &design && Busy());
    if (!ours) return;
    if (out_) StopOutput("the report was run again");
    StopWork();
    if (paged_ && paged_->Counted() && state_ != State::EarlyPage) {
        SetState(State::Shown);
    } else {
        Clear();
        SetState(State::Empty);
    }
}

void ReportViewer::ViewReport() {
    StopFollow("another report was run in the report window");
    whenCancelled_ = nullptr;
    if (out_) StopOutput("the report was run again");
    StartLayout();
}

void ReportViewer::StartLayout() {
    StopWork();
    landscape_ = source_ && source_->IsLandscape();
    const QSizeF page = ScreenPage(landscape_);
    // A table that does not fit across a portrait page even in small type
    // is set across a landscape one before any of its texts wraps.
    const QSizeF wide = landscape_ ? page : ScreenPage(true);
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
        Begin(std::move(fitted));
        while (!paged_->Counted()) paged_->Count(slice_);
        AllCounted();
        return;
    }
    // Off the window's thread: the window stays usable, the bar tells how
    // far it is. A first page shown from the first rows stays meanwhile.
    // The thread lays out a copy of the design, which holds the rows: the
    // design itself (a shared instance) may take the next run's texts and
    // rows meanwhile.
    if (state_ != State::EarlyPage) Clear();
    auto job = std::make_shared<Job>();
    job->rows = rows;
    const bool portrait = !landscape_;
    job->thread = std::thread([job, design = source_->Snapshot(), page, wide, portrait] {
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
        HoldWork::At(HoldWork::Work::Layout, job->watch.stop);
        job->done = true;
    });
    job_ = job;
    SetState(State::Fitting);
    ShowProgress("Laying out rows", 0, rows);
    if (job_) ticker_->start(30);
}

const char* const ReportViewer::kFirstLook =
    "A first look at page 1 from the first rows, while the rest are read: the report's own "
    "pages follow.";

void ReportViewer::ViewRead(std::shared_ptr<Design> design, std::shared_ptr<RowsRead> read,
                            RowsFeed feed, std::function<std::string()> noticeSoFar) {
    StopFollow("another report was run in the report window");
    whenCancelled_ = nullptr;
    if (out_) StopOutput("the report was run again");
    StopWork();
    // The report shown before goes at once: left under the new run's bar, its
    // figures would pass for the new ones until the rows are in.
    Clear();
    firstTried_ = false;
    read_ = std::move(read);
    feed_ = std::move(feed);
    noticeSoFar_ = std::move(noticeSoFar);
    reading_ = std::move(design);
    SetState(State::Reading);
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
    try {
        std::shared_ptr<Design> look = reading_->Snapshot();
        look->SetDataSource(first);
        if (noticeSoFar_)
            if (std::string notice = noticeSoFar_(); !notice.empty())
                look->SetNotice(std::move(notice));
        laid = Lay(*look);
    } catch (const std::exception&) {
        return;
    }
    // it says what it is, above everything
    Block said;
    said.kind = Block::Kind::Text;
    said.text.kind = LineKind::Text;
    said.text.style = Style::Heading;
    said.text.cells.push_back({kFirstLook, Align::Left, 1});
    laid.blocks.insert(laid.blocks.begin(), std::move(said));
    const bool landscape = reading_->IsLandscape();
    auto paged =
        std::make_shared<PagedReport>(PagedReport::Fit(std::move(laid), ScreenPage(landscape)));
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
    paged_ = std::move(paged);
    lines_.reset();
    whole_.reset();
    ShowPagesOnView();
    SetState(State::EarlyPage);
    UpdatePageCounter();
}

// The rows are in: they go to the design and the report is laid out as
// ViewReport does; a failed read is told and nothing is shown.
void ReportViewer::ReadDone() {
    std::shared_ptr<RowsRead> read = std::move(read_);
    read_.reset();
    RowsFeed give = std::move(feed_);
    feed_ = nullptr;
    noticeSoFar_ = nullptr;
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
    // the feed may ask the operator (an empty report is said): the window's
    // events run meanwhile, and may close the viewer
    QPointer<ReportViewer> self(this);
    const bool fed = why.isEmpty() && rows && (!give || give(rows));
    if (!self) return;
    if (!fed) {
        follow_.reset();  // nothing shown: what follows the report never starts
        whenCancelled_ = nullptr;
        ticker_->stop();
        HideProgress();
        Clear();
        SetState(State::Empty);
        if (out_) StopOutput("the report has nothing to print");
        if (!why.isEmpty() && !Warn(why)) return;
        emit Cancelled();
        return;
    }
    SetReportSource(std::move(shown));
    StartLayout();
}

// The report fitted to its pages: the pages counted so far are shown, from
// the top of the first (a report shown after the operator had scrolled
// through the last one does not open where that one was left).
void ReportViewer::Begin(std::shared_ptr<PagedReport::Fitted> fitted) {
    lines_.reset();
    whole_.reset();
    paged_ = std::make_shared<PagedReport>(std::move(fitted));
    paged_->Count(firstSlice_);
    ShowPagesOnView();
    SetState(State::Counting);
    UpdatePageCounter();
}

// The layout off the window's thread ended: its pages are counted from here,
// or, where it failed, that is told and nothing is shown.
void ReportViewer::JobDone() {
    std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    if (job->thread.joinable()) job->thread.join();
    if (job->error || !job->fitted) {
        follow_.reset();
        whenCancelled_ = nullptr;
        ticker_->stop();
        HideProgress();
        Clear();
        SetState(State::Empty);
        if (out_) StopOutput("the report could not be laid out");
        QPointer<ReportViewer> self(this);
        if (job->error) {
            QString why = "The report could not be laid out.";
            try {
                std::rethrow_exception(job->error);
            } catch (const std::exception& e) {
                why = QString::fromStdString(e.what());
            } catch (...) {
            }
            if (!Warn(why)) return;
        }
        emit Cancelled();
        return;
    }
    landscape_ = job->landscape || landscape_;
    Begin(std::move(job->fitted));
    ticker_->start(0);
}

// One step of the work under way: the rows read or laid out so far, the
// next slice of the count, or the next pages of a print run or export. A
// print run or export waiting for the report starts once every page is
// counted.
void ReportViewer::Tick() {
    if (ticking_) return;
    ticking_ = true;
    QPointer<ReportViewer> self(this);
    struct Done {
        QPointer<ReportViewer>& self;
        ~Done() {
            if (self) self->ticking_ = false;
        }
    } done{self};

    if (state_ == State::Printing) {
        if (!out_) {
            SetState(State::Shown);
            return;
        }
        if (out_->asking) return;
        // as many pages as a moment takes, then the window's events
        QElapsedTimer slice;
        slice.start();
        while (out_ && !out_->cancelled && out_->next <= out_->to && slice.elapsed() < 50)
            if (!PrintPages(1)) break;
        if (!out_) return;
        if (out_->cancelled) {
            StopOutput({});
            return;
        }
        if (out_->next <= out_->to) return;
        EndOutput();
        return;
    }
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
            // the fit says not how far it is: a moving bar, not a full one
            if (job_->fitting)
                ShowProgress("Fitting the columns", 0, 0);
            else
                ShowProgress("Laying out rows", job_->watch.rows,
                             std::max<long long>(job_->watch.total, job_->rows));
            return;
        }
        JobDone();
        if (!self || !paged_) return;
    }
    if (!paged_) return;
    if (!paged_->Counted()) {
        QElapsedTimer slice;
        slice.start();
        for (size_t left = slice_; left > 0 && !paged_->Counted();) {
            const size_t step = std::min(left, kCountStep);
            paged_->Count(step);
            left -= step;
            if (slice.elapsed() >= sliceMs) break;
        }
        preview_->PagesAdded();
        UpdatePageCounter();
        if (!paged_->Counted()) {
            ShowProgress("Setting pages", static_cast<long long>(paged_->LinesCounted()),
                         static_cast<long long>(paged_->LineTotal()));
            return;
        }
    }
    AllCounted();
}

// Every page is counted: the report is shown whole, and a print run or
// export that waited for it starts.
void ReportViewer::AllCounted() {
    ticker_->stop();
    HideProgress();
    preview_->PagesAdded();
    UpdatePageCounter();
    SetState(State::Shown);
    whenCancelled_ = nullptr;
    QPointer<ReportViewer> self(this);
    emit Shown();
    if (!self) return;
    if (out_ && state_ == State::Shown && StartOutput()) ticker_->start(0);
    if (follow_ && !follow_->work && state_ == State::Shown) StartFollow();
}

void ReportViewer::FollowWith(const QString& what, std::function<std::shared_ptr<RowsRead>()> start,
                              FollowEnded ended) {
    StopFollow("another report was run in the report window");
    follow_ = std::make_shared<Follow>();
    follow_->what = what;
    follow_->start = std::move(start);
    follow_->ended = std::move(ended);
    if (state_ == State::Shown) StartFollow();
}

void ReportViewer::StartFollow() {
    std::shared_ptr<Follow> f = follow_;
    try {
        f->work = f->start();
    } catch (const std::exception& e) {
        EndFollow(FollowEnd::Failed, e.what());
        return;
    }
    if (!f->work) {
        EndFollow(FollowEnd::Failed, "the database gave no connection to do it on");
        return;
    }
    if (!out_) ShowProgress(f->what, 0, 0);
    followTicker_->start(30);
    FollowTick();
}

void ReportViewer::FollowTick() {
    if (!follow_ || !follow_->work || !follow_->work->Done()) return;
    try {
        // a run that stopped itself gives no rows
        if (!follow_->work->Rows()) {
            EndFollow(FollowEnd::Stopped, "it was stopped");
            return;
        }
    } catch (const std::exception& e) {
        EndFollow(FollowEnd::Failed, e.what());
        return;
    }
    EndFollow(FollowEnd::Done, {});
}

// Ends what follows the report: told after the viewer's own work, on the
// window's thread (the viewer may be going).
void ReportViewer::EndFollow(FollowEnd end, const std::string& why) {
    std::shared_ptr<Follow> f = std::move(follow_);
    follow_.reset();
    followTicker_->stop();
    if (!f) return;
    f->work.reset();
    if (!out_ && state_ == State::Shown) HideProgress();
    if (f->ended)
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [ended = std::move(f->ended), end, why] { ended(end, why); });
}

// Stops what follows the report: one not yet started is dropped untold;
// one under way is stopped (its writes undone) and told as stopped, unless
// it had ended whole meanwhile.
void ReportViewer::StopFollow(const std::string& why) {
    if (!follow_) return;
    if (!follow_->work) {
        follow_.reset();
        return;
    }
    follow_->work->Stop();
    if (follow_->work->Done()) {
        try {
            if (follow_->work->Rows()) {
                EndFollow(FollowEnd::Done, {});
                return;
            }
        } catch (...) {
        }
    }
    EndFollow(FollowEnd::Stopped, why);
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

// A report that cannot be shown says why, and waits for the answer; false
// when the viewer went meanwhile (the box goes with it).
bool ReportViewer::Warn(const QString& why) {
    QPointer<ReportViewer> self(this);
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Warning, "Report", why, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->exec();
    if (!self) return false;
    delete box.data();
    return true;
}

// A message that does not wait for its answer: it stays in front of the
// window while the program goes on (and outlives a report window that
// closes meanwhile).
void ReportViewer::Say(const QString& title, const QString& text) {
    QWidget* over = window();
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok,
                                over && over != this ? over : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);  // paths as typed
    box->setObjectName("ReportViewerMessage");
    box->open();
}

// The report's work that remains, done here and now (the rows read, laid
// out, every page counted), without the window's events; true when there
// are pages to print.
bool ReportViewer::WaitForPages() {
    while (state_ != State::Shown && state_ != State::Empty && state_ != State::Printing) {
        if (read_ && !read_->Done()) {
            try {
                read_->Rows();  // waits for the read to end
            } catch (...) {
            }
        }
        if (job_ && !job_->done && job_->thread.joinable()) job_->thread.join();
        QPointer<ReportViewer> self(this);
        Tick();
        if (!self) return false;
    }
    return state_ == State::Shown && paged_;
}

// A print run or export asked for by the operator: it starts at once where
// every page of the report is counted, else once they are (the bar tells
// the work it waits for, and Cancel ends the wait). One under way before
// stops.
void ReportViewer::Request(std::unique_ptr<Output> out) {
    if (out_) StopOutput("another print run or export was started");
    problem_.clear();
    out_ = std::move(out);
    if (state_ == State::Shown) {
        if (StartOutput()) ticker_->start(0);
        return;
    }
    if (state_ == State::Empty) {
        StopOutput("there is no report to print");
        return;
    }
    if (!ticker_->isActive()) ticker_->start(30);
}

// The report's pages go to the output from here: the range asked for, on
// pages set as the report's own. False (said) when the printer or file
// refuses to start.
bool ReportViewer::StartOutput() {
    Output& o = *out_;
    o.pages = paged_;
    const int count = o.pages->PageCount();
    o.from = 1;
    o.to = count;
    QPrinter* printer = o.Printer();
    if (printer && printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        o.from = std::max(1, printer->fromPage());
        o.to = std::min(count, printer->toPage() > 0 ? printer->toPage() : count);
    }
    o.next = o.from;
    QPagedPaintDevice* device = o.Device();
    if (o.pdf || o.printer) {
        // the page as the report is set: its size and the side it lies on
        SetUpPage(*device);
    }
    if (o.from > o.to) {
        StopOutput("the pages asked for are not in the report (it has " + QString::number(count) +
                   ")");
        return false;
    }
    o.painter = std::make_unique<QPainter>();
    if (!o.painter->begin(device)) {
        o.painter.reset();
        if (o.file && o.file->Failed())
            StopOutput(NotWritten(o.path, o.file->Errno()));
        else
            StopOutput(o.pdf ? o.path + " could not be written"
                             : QString("the printer refused it"));
        return false;
    }
    // the pages were set for the preview printer: scale to this one
    const QSizeF page = o.pages->PageSize();
    o.scale = std::min(device->width() / page.width(), device->height() / page.height());
    SetState(State::Printing);
    return true;
}

// The next `pages` pages; false when the output has failed (said, and
// stopped).
bool ReportViewer::PrintPages(int pages) {
    Output& o = *out_;
    for (int i = 0; i < pages && o.next <= o.to; ++i) {
        const int n = o.next;
        if (n > o.from && !o.Device()->newPage()) {
            StopOutput(o.file && o.file->Failed() ? NotWritten(o.path, o.file->Errno())
                                                  : QString("a new page could not be started"));
            return false;
        }
        o.painter->save();
        o.painter->scale(o.scale, o.scale);
        o.pages->Paint(*o.painter, n);
        o.painter->restore();
        ++o.next;
        if (o.file && o.file->Failed()) {
            StopOutput(NotWritten(o.path, o.file->Errno()));
            return false;
        }
        // the bar tells each page; a Cancel in answer ends the run
        QPointer<ReportViewer> self(this);
        ShowProgress("Printing pages", n - o.from + 1, o.to - o.from + 1);
        if (!self || !out_) return false;
    }
    return true;
}

// Every page printed: the printer takes the job, or the file, whole, takes
// the place of the one asked for (after asking again where one was written
// there meanwhile). False (said) when that fails.
bool ReportViewer::EndOutput() {
    Output& o = *out_;
    const bool whole = o.painter->end();
    o.painter.reset();
    if (!o.pdf) {
        if (!whole || o.Printer()->printerState() == QPrinter::Error) {
            StopOutput("the printer refused it");
            return false;
        }
        return OutputDone();
    }
    o.pdf.reset();  // writes the file's end
    if (!o.file->Finish() || !whole) {
        StopOutput(NotWritten(o.path, o.file->Errno() ? o.file->Errno() : EIO));
        return false;
    }
    // "Replace?" was answered for the file as it was then: one written
    // there since (another window's export of the same name) is asked for
    // again. A caller's own run is not asked: the caller chose the name.
    if (!o.quiet && o.file->TargetChanged()) {
        AskToReplace();
        return true;
    }
    return PutFileInPlace();
}

// The question, without a loop of its own: the report stays usable, and
// Cancel or a close meanwhile ends the run (the box goes with it).
void ReportViewer::AskToReplace() {
    Output& o = *out_;
    ticker_->stop();
    QWidget* over = window();
    auto* box = new QMessageBox(
        QMessageBox::Question, o.path.isEmpty() ? "Print" : "Export",
        o.path + " was written meanwhile, after you chose it. Do you want to replace it?",
        QMessageBox::Yes | QMessageBox::No, over ? over : this);
    box->setDefaultButton(QMessageBox::No);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("ReportViewerReplace");
    o.asking = box;
    connect(box, &QMessageBox::finished, this, [this, box](int answer) {
        if (!out_ || out_->asking != box) return;
        out_->asking = nullptr;
        if (answer == QMessageBox::Yes)
            PutFileInPlace();
        else
            StopOutput({});
    });
    box->open();
}

// The whole file takes the place of the one asked for.
bool ReportViewer::PutFileInPlace() {
    if (!out_->file->Keep()) {
        StopOutput(NotWritten(out_->path, out_->file->Errno()));
        return false;
    }
    return OutputDone();
}

bool ReportViewer::OutputDone() {
    out_.reset();
    HideProgress();
    SetState(State::Shown);
    return true;
}

// Ends the print run or export under way or waiting, where it is: no part
// file is left and an earlier file stays as it was. `why`, when given, is
// said (and kept in OutputProblem); a stop the operator asked for says
// nothing.
void ReportViewer::StopOutput(const QString& why) {
    if (!out_) return;
    std::unique_ptr<Output> o = std::move(out_);
    if (o->painter) {
        if (o->Printer() && o->path.isEmpty()) o->Printer()->abort();
        o->painter->end();
        o->painter.reset();
    }
    if (o->asking) o->asking->deleteLater();
    const QString what = o->What();
    const bool pdf = !o->path.isEmpty();
    const QString path = o->path;
    const bool quiet = o->quiet;
    const bool printer = o->Printer() != nullptr;
    o->pdf.reset();
    o->file.reset();  // removes the part file
    o.reset();
    if (state_ == State::Printing) {
        HideProgress();
        SetState(State::Shown);
    }
    if (why.isEmpty()) {
        problem_.clear();
        return;
    }
    QString text = what + " was stopped: " + why + ".";
    if (pdf && QFileInfo::exists(path)) text += " " + path + " was left as it was.";
    problem_ = text;
    if (!quiet) Say(pdf && !printer ? "Export" : "Print", text);
}

// A print run or export done here and now (PrintTo, ExportPdf): the report's
// pages are waited for, then printed one after another without the window's
// events.
bool ReportViewer::RunOutput(std::unique_ptr<Output> out) {
    problem_.clear();
    if (out_ || !WaitForPages()) return false;
    out_ = std::move(out);
    if (!StartOutput()) return false;
    while (out_ && !out_->cancelled && out_->next <= out_->to)
        if (!PrintPages(1)) return false;
    if (!out_) return false;
    if (out_->cancelled) {
        StopOutput({});
        return false;
    }
    return EndOutput();
}

namespace {
// A printer set to print to a PDF file (the print dialog's "Print to File").
bool PrintsToFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}
}  // namespace

// An export's file, or a print's to a PDF file: both written the same way,
// through a part file beside it. False (said) when the folder takes none.
bool ReportViewer::OpenFile(Output& out, const QString& path) {
    out.path = path;
    out.file = std::make_unique<PartFile>(path);
    if (!out.file->Create()) {
        problem_ = out.What() + " was stopped: " + NotWritten(path, out.file->Errno()) + ".";
        if (!out.quiet) Say(out.Printer() ? "Print" : "Export", problem_);
        return false;
    }
    out.pdf = std::make_unique<QPdfWriter>(out.file.get());
    out.pdf->setResolution(1200);
    out.pdf->setCreator("Back Office");
    return true;
}

bool ReportViewer::PrintTo(QPrinter& printer) {
    if (out_) return false;
    auto out = std::make_unique<Output>();
    out->external = &printer;
    out->quiet = true;
    if (PrintsToFile(printer) && !OpenFile(*out, printer.outputFileName())) return false;
    return RunOutput(std::move(out));
}

namespace {
// The keyboard goes back to the viewer's window the moment a dialog of its
// own closes (and with it the question whether to replace a file), to the
// control that had it: the desktop may be slow to activate the window again,
// and keys pressed meanwhile would reach nothing.
void ViewerKeyboardBack(QWidget& viewer, const QPointer<QWidget>& had) {
    viewer.window()->activateWindow();
    QWidget* to =
        had && had->isVisible() && had->window() == viewer.window() ? had.data() : &viewer;
    to->setFocus(Qt::ActiveWindowFocusReason);
}
}  // namespace

bool ReportViewer::ExportPdf(const QString& path) {
    if (path.isEmpty() || out_) return false;
    auto out = std::make_unique<Output>();
    out->quiet = true;
    if (!OpenFile(*out, path)) return false;
    return RunOutput(std::move(out));
}

void ReportViewer::PrintReport() {
    if (state_ == State::Empty) return;
    auto out = std::make_unique<Output>();
    out->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    SetUpPage(*out->printer);
    // The dialog runs the window's events: the viewer may close meanwhile,
    // and takes the dialog with it.
    QPointer<ReportViewer> self(this);
    const QPointer<QWidget> had = QApplication::focusWidget();
    QPointer<QPrintDialog> dialog = new QPrintDialog(out->printer.get(), this);
    dialog->setMinMax(1, state_ == State::Shown || state_ == State::Printing ? PageCount() : 9999);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange);
    const int answer = dialog->exec();
    if (!self) return;
    delete dialog.data();
    ViewerKeyboardBack(*this, had);
    if (answer != QDialog::Accepted || state_ == State::Empty) return;
    // Print to File keeps every promise of the Export: the printer only
    // says which pages
    if (PrintsToFile(*out->printer) && !OpenFile(*out, out->printer->outputFileName())) return;
    Request(std::move(out));
}

void ReportViewer::ExportReport() {
    if (state_ == State::Empty) return;
    const QString name =
        source_ || reading_
            ? QString::fromStdString((reading_ ? reading_ : source_)->Name()) + ".pdf"
            : QString("report.pdf");
    QPointer<ReportViewer> self(this);
    const QPointer<QWidget> had = QApplication::focusWidget();
    const QString path = QFileDialog::getSaveFileName(
        this, "Export", QDir(ExportFolder()).filePath(name), "PDF (*.pdf)");
    if (!self) return;
    ViewerKeyboardBack(*this, had);
    if (path.isEmpty() || state_ == State::Empty) return;
    auto out = std::make_unique<Output>();
    if (!OpenFile(*out, path)) return;
    Request(std::move(out));
}

}  // namespace report
