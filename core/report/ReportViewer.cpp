#include "core/report/ReportViewer.h"

#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "core/report/PageView.h"
#include "core/report/Pages.h"
#include "core/report/PartFile.h"
#include "core/report/PrintRun.h"
#include "core/report/Render.h"
#include "core/sql/Freeing.h"
#include "core/sql/LockWait.h"
#include "core/sql/sqlite/SqlServerRuntime.h"

namespace report {

namespace {

// A slice also ends once it has held the window's thread this long: a line
// whose texts are measured (a scaled or wrapping table) takes tens of
// microseconds, and 40,000 of them would hold it for a second. The clock
// is looked at every kCountStep lines.
const int kSliceMs = 40;

const size_t kCountStep = 500;

std::atomic<int> sliceMs{kSliceMs};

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

ReportViewer::SliceTime::SliceTime(int ms) : before_(sliceMs.exchange(ms)) {}
ReportViewer::SliceTime::~SliceTime() {
    sliceMs = before_;
}

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The pages first in the window's Tab order: the keyboard is on them
    // when the report window opens, and Tab goes on to the toolbar.
    preview_ = new PageView(this);
    BuildToolbar(*layout);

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
    if (Busy() && doing_.state != State::Printing) TellCancelled();
    StopFollow("the report window was closed");
    // a print run or export under way ends first (an export leaves no file)
    StopOutput({});
    if (read_) read_->Stop();
    if (job_) {
        job_->watch.stop = true;
        if (job_->thread.joinable()) job_->thread.join();
    }
    std::vector<std::shared_ptr<const void>> held;
    // the design goes here; its rows, and those of its subreports, with the
    // report's lines
    for (const std::shared_ptr<Design>& d : {source_, reading_}) {
        if (!d) continue;
        held.push_back(d->Data());
        for (const Subreport& sub : d->Subreports())
            if (sub.design) held.push_back(sub.design->Data());
    }
    held.push_back(std::move(job_));
    held.push_back(std::move(read_));
    source_.reset();
    reading_.reset();
    LetGo(std::move(held));
}

// The report shown leaves the view, and what holds its lines and rows (with
// `held`) is freed off the window's thread, the memory given back to the
// system there: on the window's thread, a year's lines held it most of a
// second. Every thread that read them has ended (StopWork, the layout's
// joined): what is handed over is held only here.
void ReportViewer::LetGo(std::vector<std::shared_ptr<const void>> held) {
    preview_->SetPages(nullptr, {}, {}, 96);
    if (paged_) held.push_back(paged_->Bulk());
    if (lines_)
        held.push_back(std::make_shared<const std::vector<std::string>>(std::move(*lines_)));
    const bool any = paged_ || lines_ || whole_ ||
                     std::any_of(held.begin(), held.end(), [](const auto& h) { return h; });
    paged_.reset();
    lines_.reset();
    whole_.reset();
    held.erase(std::remove(held.begin(), held.end(), nullptr), held.end());
    if (any) sql::FreeElsewhere(std::move(held));
}

void ReportViewer::SetState(State state) {
    doing_.state = state;
    if (state == State::Empty || state == State::Shown)
        trimLater_.reset();
    else if (!trimLater_)
        trimLater_ = std::make_unique<sql::TrimLater>();
    // nothing to print without a report, whether shown or under way
    printAction_->setEnabled(state != State::Empty);
    exportAction_->setEnabled(state != State::Empty);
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
    return doing_.state != State::Empty && doing_.state != State::Shown;
}

// Nothing shown: no pages, no lines, no search.
void ReportViewer::Clear() {
    LetGo({});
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
    // rows read, or a layout made, before the stop go as a shown report's
    // do: off the window's thread
    std::vector<std::shared_ptr<const void>> held;
    if (read_) {
        read_->Stop();
        held.push_back(std::move(read_));
    }
    feed_ = nullptr;
    failed_ = nullptr;
    noticeSoFar_ = nullptr;
    reading_.reset();
    if (job_) {
        job_->watch.stop = true;
        if (job_->thread.joinable()) job_->thread.join();
        held.push_back(std::move(job_));
    }
    if (!held.empty()) sql::FreeElsewhere(std::move(held));
    HideProgress();
}

void ReportViewer::Cancel() {
    if (doing_.PrintAsked()) {
        // the print run or export the operator asked for last; the report
        // goes on
        if (doing_.state == State::Printing) {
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
    if (doing_.state == State::Empty || doing_.state == State::Shown) return;
    follow_.reset();  // the report never shows: what follows it never starts
    StopWork();
    Clear();
    SetState(State::Empty);
    TellCancelled();
    emit Cancelled();
}

void ReportViewer::WhenCancelled(std::function<void()> told) {
    whenCancelled_ = Busy() && doing_.state != State::Printing ? std::move(told) : nullptr;
}

void ReportViewer::TellCancelled() {
    std::function<void()> told = std::exchange(whenCancelled_, nullptr);
    if (told) QTimer::singleShot(0, QCoreApplication::instance(), std::move(told));
}

void ReportViewer::StopAll() {
    StopFollow("the report window was closed");
    if (doing_.state != State::Shown && doing_.state != State::Empty) {
        follow_.reset();
        TellCancelled();
    }
    StopOutput({});
    StopWork();
    if (doing_.state != State::Shown) {
        Clear();
        SetState(State::Empty);
    }
}

void ReportViewer::StopRunOf(const Design& design) {
    const bool ours =
        (reading_ && reading_.get() == &design) || (source_ && source_.get() == &design && Busy());
    if (!ours) return;
    if (doing_.PrintAsked()) StopOutput("the report was run again");
    StopWork();
    if (paged_ && paged_->Counted() && doing_.state != State::EarlyPage) {
        SetState(State::Shown);
    } else {
        Clear();
        SetState(State::Empty);
    }
}

void ReportViewer::ViewReport() {
    StopFollow("another report was run in the report window");
    whenCancelled_ = nullptr;
    if (doing_.PrintAsked()) StopOutput("the report was run again");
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
    if (doing_.state != State::EarlyPage) Clear();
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
                            RowsFeed feed, std::function<std::string()> noticeSoFar,
                            ReadFailed failed) {
    StopFollow("another report was run in the report window");
    whenCancelled_ = nullptr;
    if (doing_.PrintAsked()) StopOutput("the report was run again");
    StopWork();
    // The report shown before goes at once: left under the new run's bar, its
    // figures would pass for the new ones until the rows are in.
    Clear();
    firstTried_ = false;
    read_ = std::move(read);
    feed_ = std::move(feed);
    failed_ = std::move(failed);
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
    ReadFailed failed = std::move(failed_);
    failed_ = nullptr;
    noticeSoFar_ = nullptr;
    std::shared_ptr<Design> shown = std::move(reading_);
    reading_.reset();
    std::shared_ptr<const sql::Recordset> rows;
    QString why;
    std::exception_ptr error;
    try {
        rows = read->Rows();
    } catch (const std::exception& e) {
        why = QString::fromStdString(e.what());
        error = std::current_exception();
    } catch (...) {
        why = "The report's rows could not be read.";
        error = std::current_exception();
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
        if (doing_.PrintAsked()) StopOutput("the report has nothing to print");
        if (error && failed) {
            failed(error);
            if (!self) return;
        } else if (!why.isEmpty() && !Warn(why)) {
            return;
        }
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
        if (doing_.PrintAsked()) StopOutput("the report could not be laid out");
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

    if (doing_.state == State::Printing) {
        if (out_->asking) return;
        // as many pages as a moment takes, then the window's events
        QElapsedTimer slice;
        slice.start();
        while (doing_.PrintAsked() && !out_->cancelled && out_->next <= out_->to &&
               slice.elapsed() < 50)
            if (!PrintPages(1)) break;
        if (!doing_.PrintAsked()) return;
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
    if (doing_.printWaits && doing_.state == State::Shown && StartOutput()) ticker_->start(0);
    if (follow_ && !follow_->work && doing_.state == State::Shown) StartFollow();
}

void ReportViewer::FollowWith(const QString& what, std::function<std::shared_ptr<RowsRead>()> start,
                              FollowEnded ended) {
    StopFollow("another report was run in the report window");
    follow_ = std::make_shared<Follow>();
    follow_->what = what;
    follow_->start = std::move(start);
    follow_->ended = std::move(ended);
    if (doing_.state == State::Shown) StartFollow();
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
    if (!doing_.PrintAsked()) ShowProgress(f->what, 0, 0);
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
    if (!doing_.PrintAsked() && doing_.state == State::Shown) HideProgress();
    if (f->ended) TellFollowEnded(std::move(f->ended), end, why, 0);
}

// What the caller does at the end (a note shown, a list read again) waits
// while a save of the window's thread waits for the write lock or holds
// it: a note's box would keep the lock until it is answered.
void ReportViewer::TellFollowEnded(FollowEnded ended, FollowEnd end, std::string why, int afterMs) {
    QTimer::singleShot(afterMs, QCoreApplication::instance(),
                       [ended = std::move(ended), end, why = std::move(why)]() mutable {
                           if (sql::WriteUnderWayHere()) {
                               TellFollowEnded(std::move(ended), end, std::move(why), 50);
                               return;
                           }
                           ended(end, why);
                       });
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

int ReportViewer::PageCount() const {
    return paged_ ? paged_->PageCount() : 0;
}

bool ReportViewer::Counted() const {
    return paged_ && paged_->Counted();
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

// The report's work that remains, done here and now (the rows read, laid
// out, every page counted), without the window's events; true when there
// are pages to print.
bool ReportViewer::WaitForPages() {
    while (doing_.state != State::Shown && doing_.state != State::Empty &&
           doing_.state != State::Printing) {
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
    return doing_.state == State::Shown && paged_;
}

}  // namespace report

#include "moc_ReportViewer.cpp"
