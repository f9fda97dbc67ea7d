#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/report/Design.h"

class QPrinter;
class QTextDocument;
class QComboBox;
class QLabel;
class QToolBar;

namespace report {

class PagedReport;
class PageView;

// The report viewer: a paged preview of one report with its own toolbar
// (pages, zoom, print, export to PDF).
class ReportViewer : public QWidget {
    Q_OBJECT
  public:
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // The report to show; it replaces the one shown before at ViewReport.
    void SetReportSource(std::shared_ptr<Design> design);
    const std::shared_ptr<Design>& ReportSource() const { return source_; }
    // Lays the report out and shows it.
    void ViewReport();

    // Zoom in percent; 0 returns to the viewer's own (page width).
    void SetZoom(int percent);
    int Zoom() const { return zoom_; }

    // What is shown: the laid-out lines (as the text renderer gives them) and
    // the document behind the preview (null before the first report).
    // The lines are joined when first asked for, the document set whole
    // (one long document, in pages) when first asked for.
    const std::vector<std::string>& ShownLines() const;
    QTextDocument* Document() const;
    int PageCount() const;

    // The pages, as the toolbar's buttons move through them; the counter
    // shows "current / count" ("0 / 0" for a report without pages).
    void FirstPage();
    void PreviousPage();
    void NextPage();
    void LastPage();
    int CurrentPage() const;
    QString PageCounterText() const;

    // Where the export dialog opens: the user's documents folder unless a
    // folder is set.
    QString ExportFolder() const;
    void SetExportFolder(const QString& folder) { exportFolder_ = folder; }

    // Draws the pages on a printer as set up (a real one, a PDF) with
    // "Page n of m" under each page, as the screen draws them (PageView);
    // PrintReport() asks with the print dialog.
    void PrintTo(QPrinter& printer);
    void PrintReport();
    // Writes the report as a PDF file; false when the file cannot be written.
    bool ExportPdf(const QString& path);
    void ExportReport();

    // The pages on the screen.
    PageView* Preview() const { return preview_; }

    // Finds a text in the shown report (case ignored), after the place the
    // last search found it and from the top again past the end, and shows
    // the page that holds it. False when the report does not hold it.
    bool SearchText(const QString& text);
    // The line of the report where the last search found its text; empty
    // when it found none or a new report is shown.
    QString FoundLine() const { return foundLine_; }
    int FoundPage() const { return foundPage_; }

  private:
    void SetUpPage(QPrinter& printer) const;
    void GoToPage(int page);
    void UpdatePageCounter();

    std::shared_ptr<Design> source_;
    std::unique_ptr<PagedReport> paged_;
    mutable std::optional<std::vector<std::string>> lines_;
    mutable std::unique_ptr<QTextDocument> whole_;
    std::unique_ptr<QPrinter> printer_;
    PageView* preview_ = nullptr;
    QToolBar* bar_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QString exportFolder_;
    int zoom_ = 0;
    bool landscape_ = false;
    size_t foundAt_ = 0;  // the line and place in it where the next search starts
    int foundEnd_ = 0;
    QString foundLine_;
    int foundPage_ = 0;
};

}  // namespace report
