#include "core/report/ReportViewer.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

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
    bar_->addAction("|<", this, [this] { preview_->setCurrentPage(1); });
    bar_->addAction("<", this, [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    bar_->addAction(">", this, [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    bar_->addAction(">|", this, [this] { preview_->setCurrentPage(preview_->pageCount()); });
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
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { Paint(p); });
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, [this] {
        pageLabel_->setText(QStringLiteral(" %1 / %2 ").arg(preview_->currentPage()).arg(preview_->pageCount()));
    });
    layout->addWidget(preview_, 1);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::SetUpPage(QPrinter& printer) const {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

void ReportViewer::SetReportSource(std::shared_ptr<Design> design) { source_ = std::move(design); }

void ReportViewer::ViewReport() {
    auto doc = std::make_unique<QTextDocument>();
    std::vector<std::string> lines;
    if (source_) {
        Layout laid = Lay(*source_);
        landscape_ = laid.landscape;
        lines = TextLines(laid);
        doc->setHtml(QString::fromStdString(RenderHtml(laid)));
    }
    doc_ = std::move(doc);
    lines_ = std::move(lines);
    SetUpPage(*printer_);
    preview_->updatePreview();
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

int ReportViewer::PageCount() const { return preview_->pageCount(); }

void ReportViewer::Paint(QPrinter* printer) {
    if (doc_) doc_->print(printer);
}

void ReportViewer::PrintTo(QPrinter& printer) {
    if (doc_) doc_->print(&printer);
}

void ReportViewer::PrintReport() {
    if (!doc_) return;
    QPrinter printer(QPrinter::HighResolution);
    SetUpPage(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) PrintTo(printer);
}

bool ReportViewer::ExportPdf(const QString& path) {
    if (!doc_ || path.isEmpty()) return false;
    {
        // QPrinter says nothing when it cannot write; find out first.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) return false;
    }
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    SetUpPage(pdf);
    doc_->print(&pdf);
    return QFileInfo(path).size() > 0;
}

void ReportViewer::ExportReport() {
    if (!doc_) return;
    QString name = source_ ? QString::fromStdString(source_->Name()) + ".pdf" : QString("report.pdf");
    QString path = QFileDialog::getSaveFileName(this, "Export", name, "PDF (*.pdf)");
    if (!path.isEmpty() && !ExportPdf(path))
        QMessageBox::warning(this, "Export", "The report could not be written to " + path);
}

}  // namespace report
