#include "core/report/ReportViewer.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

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

    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setZoomMode(QPrintPreviewWidget::FitToWidth);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* p) { PaintPages(*p); });
    // The preview reports a new layout; scrolling through the pages it does
    // not report, so the buttons update the counter themselves.
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, [this] { UpdatePageCounter(); });
    // Fitting a page to the width sets a new scale, and the preview's view
    // keeps the point at its centre where it was: a report of another page
    // size, or a window resized, would slide down the page. Keep the scroll
    // position instead, so a page shown from its top stays at its top.
    if (auto* view = preview_->findChild<QGraphicsView*>())
        view->setTransformationAnchor(QGraphicsView::NoAnchor);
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
    paged_ = std::make_unique<PagedReport>(laid, QSizeF(printer_->width(), printer_->height()));
    // A table that does not fit across a portrait page even in small type
    // is set again across a landscape one before any of its texts wraps.
    if (paged_->Overflows() && !landscape_) {
        landscape_ = true;
        SetUpPage(*printer_);
        paged_ = std::make_unique<PagedReport>(laid, QSizeF(printer_->width(), printer_->height()));
    }
    lines_ = TextLines(laid);
    foundEnd_ = 0;
    foundLine_.clear();
    foundPage_ = 0;
    preview_->updatePreview();
    GoToPage(1);
    // The preview scrolls only when its page number changes, and a new
    // report starts on page 1 like the one before it: a report shown after
    // the operator had scrolled through the last one would open where that
    // one was left, in the middle of an empty page. Start at the top.
    if (auto* view = preview_->findChild<QGraphicsView*>()) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    }
    UpdatePageCounter();
}

bool ReportViewer::SearchText(const QString& text) {
    QTextDocument* doc = Document();
    if (!doc || text.isEmpty()) return false;
    QTextCursor found = doc->find(text, foundEnd_);
    if (found.isNull() && foundEnd_ > 0) found = doc->find(text, 0);
    if (found.isNull()) {
        foundLine_.clear();
        foundPage_ = 0;
        return false;
    }
    foundEnd_ = found.selectionEnd();
    foundLine_ = found.block().text();
    foundPage_ = paged_->PageOfPosition(found.selectionStart());
    GoToPage(foundPage_);
    return true;
}

QTextDocument* ReportViewer::Document() const {
    return paged_ ? paged_->Document() : nullptr;
}

void ReportViewer::SetZoom(int percent) {
    zoom_ = percent > 0 ? percent : 0;
    if (zoom_ == 0) {
        preview_->setZoomMode(QPrintPreviewWidget::FitToWidth);
    } else {
        preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
        preview_->setZoomFactor(zoom_ / 100.0);
    }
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
    return PageCount() == 0 ? 0 : std::clamp(preview_->currentPage(), 1, PageCount());
}

QString ReportViewer::PageCounterText() const {
    return QStringLiteral(" %1 / %2 ").arg(CurrentPage()).arg(PageCount());
}

void ReportViewer::UpdatePageCounter() {
    pageLabel_->setText(PageCounterText());
}

void ReportViewer::GoToPage(int page) {
    if (PageCount() > 0) preview_->setCurrentPage(std::clamp(page, 1, PageCount()));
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

void ReportViewer::PaintPages(QPrinter& printer) {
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

void ReportViewer::PrintTo(QPrinter& printer) {
    PaintPages(printer);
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
    PaintPages(pdf);
    return QFileInfo(path).size() > 0;
}

void ReportViewer::ExportReport() {
    if (!paged_) return;
    QString name =
        source_ ? QString::fromStdString(source_->Name()) + ".pdf" : QString("report.pdf");
    QString path = QFileDialog::getSaveFileName(this, "Export", QDir(ExportFolder()).filePath(name),
                                                "PDF (*.pdf)");
    if (!path.isEmpty() && !ExportPdf(path))
        QMessageBox::warning(this, "Export", "The report could not be written to " + path);
}

}  // namespace report
