#pragma once

#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/report/Design.h"
#include "core/report/Pages.h"
#include "core/report/PartFile.h"
#include "core/report/RowsRead.h"
#include "core/sql/Connection.h"

class QPrinter;
class QPageLayout;
class QPagedPaintDevice;
class QTextDocument;
class QComboBox;
class QLabel;
class QProgressBar;
class QTimer;
class QToolBar;
class QVBoxLayout;
class QAction;

namespace sql {
class TrimLater;
}

namespace report {

class PageView;

// The report viewer: a paged preview of one report with its own toolbar
// (pages, zoom, print, export to PDF).
//
// A long report is read, laid out and fitted off the window's thread and its
// pages are counted in slices between the window's events: the first page
// shows as soon as it is counted ("1 / ..." until the count is done), a
// progress bar tells the pass under way and how far it is, and Cancel (or a
// new report) stops the work and shows nothing half-made.
//
// What the viewer is doing is one state (State), which every action asks.
// Print and Export never run the window's events inside a loop of their
// own: the pages are painted a slice at a time between the window's events,
// as they are counted, so a key or a close in the middle finds the viewer
// whole. Pressed while the report is still read, fitted or counted, they
// wait (the bar and Cancel stay) and then print the report's own pages. An
// export writes a part file of its own beside the file, checks every write
// and the close, and replaces the file only by renaming a whole part file
// over it; one that stops leaves no part file and says why.
class ReportViewer : public QWidget {
    Q_OBJECT
  public:
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    enum class State {
        Empty,      // no report
        Reading,    // the rows are read (the report shown before is gone)
        EarlyPage,  // the rows are read; a first look at page 1 is shown
        Fitting,    // the report is laid out and fitted to its pages
        Counting,   // its pages are counted; those counted so far are shown
        Shown,      // every page is counted and shown
        Printing,   // its pages go to a printer or a PDF file
    };
    State CurrentState() const { return doing_.state; }

    // The report to show; it replaces the one shown before at ViewReport.
    void SetReportSource(std::shared_ptr<Design> design);
    const std::shared_ptr<Design>& ReportSource() const { return source_; }
    // Lays the report out and shows it: at once for a report of fewer rows
    // than BackgroundFrom(), else off the window's thread (it returns at
    // once; Shown or Cancelled follows). A print run or export of the report
    // shown before stops (and says so).
    void ViewReport();
    long long BackgroundFrom() const { return backgroundFrom_; }
    void SetBackgroundFrom(long long rows) { backgroundFrom_ = rows; }
    // The lines counted before the first page shows, and in each slice of
    // the window's thread after it; smaller slices let a short report pass
    // through every state a long one does.
    void SetCountSlices(size_t first, size_t slice) {
        firstSlice_ = first;
        slice_ = slice;
    }

    // The report of `design` over rows being read off the window's thread
    // (RowsRead): the report shown before goes at once (an empty sheet under
    // the bar, never the last run's figures); once they are in,
    // `feed` (on the window's thread) gives them to the design (or says,
    // false, that nothing is to be shown: the viewer is then Cancelled), the
    // design becomes the report source, and the report is laid out and
    // shown as ViewReport does. Meanwhile the bar tells the rows read and
    // Cancel stops the read itself; a read that fails is told in a message.
    // A first look at page 1 from the first rows may show meanwhile: it says
    // plainly that it is one, and carries the design's line above the sheet
    // (Design::Notice), or the one `noticeSoFar` gives as far as it can be
    // told yet.
    // `failed`, when given, says why a read failed in the caller's own words
    // and through its prompt, as it says it when the read fails at once;
    // without it the viewer says so in a box of its own.
    using RowsFeed = std::function<bool(const std::shared_ptr<const sql::Recordset>& rows)>;
    using ReadFailed = std::function<void(const std::exception_ptr& error)>;
    void ViewRead(std::shared_ptr<Design> design, std::shared_ptr<RowsRead> read, RowsFeed feed,
                  std::function<std::string()> noticeSoFar = {}, ReadFailed failed = {});
    // The line a first look at page 1 starts with.
    static const char* const kFirstLook;

    // Work that is part of the run of a report and comes after it is on
    // screen (the margins a profit report writes from the sums it shows):
    // `start` begins it off the window's thread once the report under way
    // is shown whole (at once, when it is shown already); its words and a
    // moving bar show with Cancel under the toolbar meanwhile, the report
    // staying usable. `ended` is told, on the window's thread after the
    // viewer's own work, how it ended: Done, Failed (`why` the error), or
    // Stopped (`why`: Cancel pressed, the report window closed, another
    // report run in it). A report that is cancelled, or never shown, starts
    // nothing and tells nothing. One at a time: a later one replaces one
    // not yet started.
    enum class FollowEnd { Done, Failed, Stopped };
    using FollowEnded = std::function<void(FollowEnd end, const std::string& why)>;
    void FollowWith(const QString& what, std::function<std::shared_ptr<RowsRead>()> start,
                    FollowEnded ended);
    // Whether such work waits for the report or runs.
    bool Following() const { return follow_ != nullptr; }
    // What to do if the run under way is cancelled before its report is
    // shown (Cancel, the report window closed): `told` runs on the window's
    // thread after the viewer's own work (a run that wrote something before
    // its report was shown says so). Dropped once the report is shown or
    // another run starts; nothing when no run is under way.
    void WhenCancelled(std::function<void()> told);

    // A run about to give `design` (a shared instance) new texts or rows:
    // the work of the run under way on it stops first (a print or export
    // waiting for it says so); what is shown stays where it is whole.
    void StopRunOf(const Design& design);

    // Whether a report is being read, laid out, counted or printed.
    bool Busy() const;
    // Stops what is under way: a print run or export ends where it is (an
    // export leaves no file; the report stays); else a report being read,
    // laid out or counted is not shown (Cancelled).
    void Cancel();
    // Stops everything at once, print run or export and the report's work
    // (the window that holds the viewer is closing).
    void StopAll();

    // Zoom in percent; 0 returns to the viewer's own (page width).
    void SetZoom(int percent);
    int Zoom() const { return zoom_; }

    // What is shown: the laid-out lines (as the text renderer gives them) and
    // the whole report in one document (null before the first report). Both
    // are made when first asked for: the pages need neither.
    const std::vector<std::string>& ShownLines() const;
    QTextDocument* Document() const;
    // The pages counted so far (all of them once the count is done).
    int PageCount() const;
    bool Counted() const;

    // The pages, as the toolbar's buttons move through them; the counter
    // shows "current / count" ("0 / 0" for a report without pages,
    // "current / ..." while the pages are being counted).
    void FirstPage();
    void PreviousPage();
    void NextPage();
    void LastPage();
    int CurrentPage() const;
    QString PageCounterText() const;

    // Where the export dialog opens, unless a folder is set here: the
    // folder the operator's last export went to (in any report window while
    // the program runs), else the user's documents folder where it exists,
    // else the home folder.
    QString ExportFolder() const;
    void SetExportFolder(const QString& folder) { exportFolder_ = folder; }
    // The folder of the last export, for every report window ("" forgets it).
    static QString LastExportFolder();
    static void RememberExportFolder(const QString& folder);

    // Draws the report's pages on a printer as set up (a real one, a PDF)
    // with "Page n of m" under each page, as the screen draws them
    // (PageView), and returns when done: the rows still read, laid out or
    // counted are waited for first; the bar tells each page, and Cancel
    // (from a Progress handler) ends the run. False when cancelled, when the
    // printer refuses, or while a print run of the toolbar is under way.
    bool PrintTo(QPrinter& printer);
    // Writes the report as a PDF file the same way: a part file beside it,
    // renamed over it when whole; false when the file cannot be written or
    // the export is cancelled (the earlier file is left as it was, no part
    // file is left). OutputProblem() says why.
    bool ExportPdf(const QString& path);
    // The toolbar's Print and Export: ask for the printer (and pages) or the
    // file, then print between the window's events; what stops them is said
    // in a message.
    void PrintReport();
    void ExportReport();
    // What the last print run or export that did not end whole said ("" when
    // it ended whole or the operator cancelled it).
    const QString& OutputProblem() const { return problem_; }

    // While one lives, every PDF file the viewers write refuses its writes
    // past `bytes` bytes as a full disk does (a test's disk without room).
    class FailingWrites {
      public:
        explicit FailingWrites(long long bytes);
        ~FailingWrites();
        FailingWrites(const FailingWrites&) = delete;
        FailingWrites& operator=(const FailingWrites&) = delete;

      private:
        std::unique_ptr<PartFile::UseCalls> calls_;
    };

    // While one lives, a slice of the page count ends once it has held the
    // window's thread `ms` milliseconds (0: after its first step), whatever
    // the machine: a test's as slow as a shop's.
    class SliceTime {
      public:
        explicit SliceTime(int ms);
        ~SliceTime();
        SliceTime(const SliceTime&) = delete;
        SliceTime& operator=(const SliceTime&) = delete;

      private:
        int before_;
    };

    // The pages on the screen.
    PageView* Preview() const { return preview_; }
    // The lines page n shows (PagedReport::PageLines), from the top down.
    QStringList PageLines(int n) const { return paged_ ? paged_->PageLines(n) : QStringList(); }

    // Finds a text in the shown report (case ignored), after the place the
    // last search found it and from the top again past the end, and shows
    // the page that holds it. False when the report does not hold it.
    bool SearchText(const QString& text);
    // The line of the report where the last search found its text (its
    // cells joined by tabs); empty when it found none or a new report is
    // shown.
    QString FoundLine() const { return foundLine_; }
    int FoundPage() const { return foundPage_; }

  signals:
    // Work under way: what ("Reading rows", "Laying out rows", "Fitting the
    // columns", "Setting pages", "Printing pages"), how far, out of how many.
    // Each pass of a run has words of its own, and the count under them only
    // goes up.
    void Progress(const QString& what, long long done, long long total);
    // Every page of the report is counted and shown.
    void Shown();
    // The report being laid out or counted was cancelled: nothing is shown.
    void Cancelled();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    struct Job;
    struct Output;
    void SetState(State state);
    void BuildToolbar(QVBoxLayout& layout);
    void StartLayout();
    void PlaceAccessKeys();
    void ReadDone();
    void JobDone();
    void ShowFirstPage(const std::shared_ptr<const sql::Recordset>& first);
    void SetUpPage(QPagedPaintDevice& device) const;
    static QPageLayout PageOf(bool landscape);
    static int ScreenDpi();
    static QSizeF ScreenPage(bool landscape);
    void ShowPagesOnView();
    void GoToPage(int page);
    void UpdatePageCounter();
    void Clear();
    void LetGo(std::vector<std::shared_ptr<const void>> held);
    void Begin(std::shared_ptr<PagedReport::Fitted> fitted);
    void Tick();
    void AllCounted();
    void StopWork();
    bool WaitForPages();
    void ShowProgress(const QString& what, long long done, long long total);
    void HideProgress();
    // print runs and exports
    void Request(std::unique_ptr<Output> out);
    bool StartOutput();
    bool PrintPages(int pages);
    bool EndOutput();
    void AskToReplace();
    bool PutFileInPlace();
    bool OutputDone();
    bool OpenFile(Output& out, const QString& path);
    void StopOutput(const QString& why);
    bool RunOutput(std::unique_ptr<Output> out);
    void Say(const QString& title, const QString& text);
    bool Warn(const QString& why);

    // What the viewer does: the one value every action asks. A print run
    // or export asked for while the report is still read, fitted or
    // counted waits for its pages (printWaits); it then prints in
    // State::Printing. out_ holds that run while it waits or prints.
    struct Doing {
        State state = State::Empty;
        bool printWaits = false;
        bool PrintAsked() const { return printWaits || state == State::Printing; }
    };
    Doing doing_;
    // held while the report's work is under way: the heap's pages are given
    // back once the window's thread is idle (sql::TrimLater)
    std::unique_ptr<sql::TrimLater> trimLater_;
    std::shared_ptr<Design> source_;
    std::shared_ptr<PagedReport> paged_;
    mutable std::optional<std::vector<std::string>> lines_;
    mutable std::unique_ptr<QTextDocument> whole_;
    PageView* preview_ = nullptr;
    QToolBar* bar_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QWidget* work_ = nullptr;  // the row of the work under way: its words, bar, Cancel
    QTimer* ticker_ = nullptr;
    bool ticking_ = false;  // inside Tick
    // the controls with an access key, and their captions with it
    std::vector<std::pair<QWidget*, QString>> keyed_;
    struct Follow;
    void StartFollow();
    void FollowTick();
    void EndFollow(FollowEnd end, const std::string& why);
    static void TellFollowEnded(FollowEnded ended, FollowEnd end, std::string why, int afterMs);
    void StopFollow(const std::string& why);
    std::shared_ptr<Follow> follow_;       // work after the report, waiting or under way
    std::function<void()> whenCancelled_;  // the run under way's, see WhenCancelled
    void TellCancelled();
    QTimer* followTicker_ = nullptr;
    std::shared_ptr<Job> job_;        // a report being laid out off the thread
    std::shared_ptr<RowsRead> read_;  // its rows being read off the thread
    RowsFeed feed_;
    ReadFailed failed_;
    std::function<std::string()> noticeSoFar_;
    std::shared_ptr<Design> reading_;  // the design whose rows are being read
    bool firstTried_ = false;          // a first look at page 1 was tried this read
    std::unique_ptr<Output> out_;      // the print run or export asked for (Doing)
    QString problem_;
    long long backgroundFrom_ = 20000;
    size_t firstSlice_ = 4000;
    size_t slice_ = 40000;
    QString exportFolder_;
    int zoom_ = 0;
    bool landscape_ = false;
    size_t foundAt_ = 0;  // the line and place in it where the next search starts
    int foundEnd_ = 0;
    QString foundLine_;
    int foundPage_ = 0;
};

}  // namespace report
