// The viewer's print runs and exports: asked for by the toolbar or a caller,
// the pages painted a slice at a time between the window's events, a file
// written through a part file beside it.
#include "core/report/PrintRun.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "core/report/PartFile.h"
#include "core/report/ReportViewer.h"

namespace report {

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

void ReportViewer::SetUpPage(QPagedPaintDevice& device) const {
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

namespace {
// The folder the operator's last export went to, for every report window of
// the program while it runs.
QString& LastExport() {
    static QString folder;
    return folder;
}
}  // namespace

QString ReportViewer::LastExportFolder() {
    return LastExport();
}

void ReportViewer::RememberExportFolder(const QString& folder) {
    LastExport() = folder;
}

// Where the last export went, else the Documents folder where there is one,
// else the home folder: never the program's working folder (the file
// dialog's own choice for a folder that does not exist).
QString ReportViewer::ExportFolder() const {
    if (!exportFolder_.isEmpty()) return exportFolder_;
    if (const QString& last = LastExport(); !last.isEmpty() && QDir(last).exists()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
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

// A print run or export asked for by the operator: it starts at once where
// every page of the report is counted, else once they are (the bar tells
// the work it waits for, and Cancel ends the wait). One under way before
// stops.
void ReportViewer::Request(std::unique_ptr<Output> out) {
    if (doing_.PrintAsked()) StopOutput("another print run or export was started");
    problem_.clear();
    out_ = std::move(out);
    doing_.printWaits = true;
    if (doing_.state == State::Shown) {
        if (StartOutput()) ticker_->start(0);
        return;
    }
    if (doing_.state == State::Empty) {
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
    doing_.printWaits = false;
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
        if (!self || !doing_.PrintAsked()) return false;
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
        QMessageBox::Question, o.Printer() ? "Print" : "Export",
        o.path + " was written meanwhile, after you chose it. Do you want to replace it?",
        QMessageBox::Yes | QMessageBox::No, over ? over : this);
    box->setDefaultButton(QMessageBox::No);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("ReportViewerReplace");
    o.asking = box;
    connect(box, &QMessageBox::finished, this, [this, box](int answer) {
        if (!doing_.PrintAsked() || out_->asking != box) return;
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
    if (!doing_.PrintAsked()) return;
    std::unique_ptr<Output> o = std::move(out_);
    doing_.printWaits = false;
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
    if (doing_.state == State::Printing) {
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
    if (doing_.PrintAsked() || !WaitForPages()) return false;
    out_ = std::move(out);
    doing_.printWaits = true;
    if (!StartOutput()) return false;
    while (doing_.PrintAsked() && !out_->cancelled && out_->next <= out_->to)
        if (!PrintPages(1)) return false;
    if (!doing_.PrintAsked()) return false;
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
    if (doing_.PrintAsked()) return false;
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
    if (path.isEmpty() || doing_.PrintAsked()) return false;
    auto out = std::make_unique<Output>();
    out->quiet = true;
    if (!OpenFile(*out, path)) return false;
    return RunOutput(std::move(out));
}

void ReportViewer::PrintReport() {
    if (doing_.state == State::Empty) return;
    auto out = std::make_unique<Output>();
    out->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    SetUpPage(*out->printer);
    // The dialog runs the window's events: the viewer may close meanwhile,
    // and takes the dialog with it.
    QPointer<ReportViewer> self(this);
    const QPointer<QWidget> had = QApplication::focusWidget();
    QPointer<QPrintDialog> dialog = new QPrintDialog(out->printer.get(), this);
    dialog->setMinMax(
        1, doing_.state == State::Shown || doing_.state == State::Printing ? PageCount() : 9999);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange);
    const int answer = dialog->exec();
    if (!self) return;
    delete dialog.data();
    ViewerKeyboardBack(*this, had);
    if (answer != QDialog::Accepted || doing_.state == State::Empty) return;
    // Print to File keeps every promise of the Export: the printer only
    // says which pages
    if (PrintsToFile(*out->printer) && !OpenFile(*out, out->printer->outputFileName())) return;
    Request(std::move(out));
}

void ReportViewer::ExportReport() {
    if (doing_.state == State::Empty) return;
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
    if (path.isEmpty()) return;
    RememberExportFolder(QFileInfo(path).absolutePath());
    if (doing_.state == State::Empty) return;
    auto out = std::make_unique<Output>();
    if (!OpenFile(*out, path)) return;
    Request(std::move(out));
}

}  // namespace report
