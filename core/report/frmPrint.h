#pragma once

#include <QWidget>

#include "core/report/ReportViewer.h"

namespace report {

// The report window: one viewer, CRV, which always fills the window. One
// shared instance for the program (Reports::Viewer); closing it deletes it,
// and the next report opens it anew.
class frmPrint : public QWidget {
    Q_OBJECT
  public:
    explicit frmPrint(QWidget* parent = nullptr);

    ReportViewer* CRV = nullptr;

    void Form_Load();
    void Form_Resize();

  protected:
    void resizeEvent(QResizeEvent* e) override;
    // Esc closes the viewer, as it closes a viewer everywhere.
    void keyPressEvent(QKeyEvent* e) override;
    // However the window closes (Esc, Ctrl+F4, its frame, the main window),
    // a print run or export under way stops first (an export leaves no
    // file, an earlier one stays) and the report's work ends.
    void closeEvent(QCloseEvent* e) override;
};

}  // namespace report
