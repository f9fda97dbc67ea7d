#include "core/report/ReportViewer.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "core/report/PageView.h"
#include "core/report/Pages.h"
#include "core/report/Render.h"

namespace report {

namespace {
const int kZooms[] = {50, 75, 95, 100, 125, 150, 200};
}

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent) {
    printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    SetUpPage(*printer_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new QToolBar(this);
    bar_->addAction("Print", this, [this] { PrintReport(); });
    bar_->addAction("Export", this, [this] { ExportReport(); });
    bar_->addSeparator();
    bar_->addAction("|<", this, [this] { FirstPage(); });
    bar_->addAction("<", this, [this] { PreviousPage(); });
    bar_->addAction(">", this, [this] { NextPage(); });
    bar_->addAction(">|", this, [this] { LastPage(); });
    pageLabel_ = new QLabel(this);
    bar_->addWidget(pageLabel_);
    bar_->addSeparator();
    zoomBox_ = new QComboBox(this);
    zoomBox_->addItem("Page Width", 0);
    for (int z : kZooms) zoomBox_->addItem(QString::number(z) + "%", z);
    bar_->addWidget(zoomBox_);
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int index) { SetZoom(zoomBox_->itemData(index).toInt()); });
    layout->addWidget(bar_);

    preview_ = new PageView(this);
    // The buttons update the counter themselves; a scroll the view reports.
    connect(preview_, &PageView::CurrentPageChanged, this, [this] { UpdatePageCounter(); });
    UpdatePageCounter();
    layout->addWidget(preview_, 1);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::SetUpPage(QPrinter& printer) const {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

void ReportViewer::SetReportSource(std::shared_ptr<Design> design) {
    source_ = std::move(design);
}

void ReportViewer::ViewReport() {
    Layout laid;
    if (source_) laid = Lay(*source_);
    landscape_ = laid.landscape;
    SetUpPage(*printer_);
    // Set in pages of the preview printer's size; printing and the PDF scale
    // those pages rather than setting the whole report again.
    // A table that does not fit across a portrait page even in small type
    // is set across a landscape one before any of its texts wraps.
    std::function<QSizeF()> landscape;
    if (!landscape_)
        landscape = [this] {
            landscape_ = true;
            SetUpPage(*printer_);
            return QSizeF(printer_->width(), printer_->height());
        };
    paged_ = std::make_unique<PagedReport>(
        std::move(laid), QSizeF(printer_->width(), printer_->height()), landscape);
    lines_.reset();
    whole_.reset();
    foundAt_ = 0;
    foundEnd_ = 0;
    foundLine_.clear();
    foundPage_ = 0;
    // The screen shows the same pages, on sheets of the printer's paper, from
    // the top of the first (a report shown after the operator had scrolled
    // through the last one does not open where that one was left).
    const QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
    preview_->SetPages(paged_.get(), paper.size(),
                       printer_->pageRect(QPrinter::DevicePixel).translated(-paper.topLeft()),
                       printer_->resolution());
    UpdatePageCounter();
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
            const int at = shown.indexOf(text, start, Qt::CaseInsensitive);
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

int ReportViewer::CurrentPage() const {
    return PageCount() == 0 ? 0 : std::clamp(preview_->CurrentPage(), 1, PageCount());
}

QString ReportViewer::PageCounterText() const {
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

void ReportViewer::PrintTo(QPrinter& printer) {
    if (!paged_) return;
    const QSizeF page = paged_->PageSize();
    const int count = paged_->PageCount();
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    QPainter p(&printer);
    if (!p.isActive()) return;
    // the pages were set for the preview printer: scale to this one
    const qreal scale = std::min(printer.width() / page.width(), printer.height() / page.height());
    for (int n = from; n <= to; ++n) {
        if (n > from) printer.newPage();
        p.save();
        p.scale(scale, scale);
        paged_->Paint(p, n);
        p.restore();
    }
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
    {
        // QPrinter says nothing when it cannot write; find out first.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) return false;
    }
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    SetUpPage(pdf);
    PrintTo(pdf);
    return QFileInfo(path).size() > 0;
}

void ReportViewer::ExportReport() {
    if (!paged_) return;
    QString name =
        source_ ? QString::fromStdString(source_->Name()) + ".pdf" : QString("report.pdf");
    QString path = QFileDialog::getSaveFileName(this, "Export", QDir(ExportFolder()).filePath(name),
                                                "PDF (*.pdf)");
    if (!path.isEmpty() && !ExportPdf(path)) {
        QMessageBox box(QMessageBox::Warning, "Export",
                        "The report could not be written to " + path, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);  // the path as typed
        box.exec();
    }
}

}  // namespace report
