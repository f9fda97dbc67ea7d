#pragma once
// What a print run or export of the report viewer holds (PrintRun.cpp), for
// the viewer's own files: the viewer asks it at every step of its work.
#include <QMessageBox>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QString>
#include <memory>

#include "core/report/Pages.h"
#include "core/report/PartFile.h"
#include "core/report/ReportViewer.h"

namespace report {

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

}  // namespace report
