#include "core/report/frmPrint.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QResizeEvent>

namespace report {

frmPrint::frmPrint(QWidget* parent) : QWidget(parent) {
    setObjectName("frmPrint");
    setWindowTitle("Print Form");
    setAttribute(Qt::WA_DeleteOnClose);
    CRV = new ReportViewer(this);
    CRV->setObjectName("CRV");
    // A report cancelled while it was laid out or counted leaves no window.
    connect(CRV, &ReportViewer::Cancelled, this, [this] {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->close();
        else
            close();
    });
    resize(900, 650);
}

void frmPrint::Form_Load() {
    Form_Resize();
}

void frmPrint::Form_Resize() {
    // the viewer fills the window's inner area exactly
    CRV->setGeometry(0, 0, width(), height());
}

void frmPrint::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmPrint::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        // In the main window's area the frame closes with the report, so
        // that the window that showed it becomes the active one again and
        // the keyboard goes back there.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->close();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmPrint::closeEvent(QCloseEvent* e) {
    CRV->StopAll();
    QWidget::closeEvent(e);
}

}  // namespace report

#include "moc_frmPrint.cpp"
