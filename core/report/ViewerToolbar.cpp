// The viewer's toolbar: its buttons and their access keys, the page counter
// and the moves through the pages, the zoom, and the row of the work under
// way (its words, bar and Cancel).
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "core/report/PageView.h"
#include "core/report/ReportViewer.h"

namespace report {

namespace {

// A toolbar button the keyboard reaches: by Tab (a click leaves the keyboard
// where it was), by its access key, and pressed by Enter as well as Space.
class BarButton : public QToolButton {
  public:
    BarButton(const QString& caption, const QString& tip, QWidget* parent) : QToolButton(parent) {
        setText(caption);
        setToolTip(tip);
        setAutoRaise(true);
        setFocusPolicy(Qt::TabFocus);
    }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            !(e->modifiers() & ~Qt::KeypadModifier)) {
            e->accept();
            click();
            return;
        }
        QToolButton::keyPressEvent(e);
    }
};

const int kZooms[] = {50, 75, 95, 100, 125, 150, 200};

// The letter of a caption's access key ("&Print": P), 0 when it has none.
int AccessLetter(const QString& caption) {
    const QKeySequence k = QKeySequence::mnemonic(caption);
    return k.isEmpty() ? 0 : static_cast<int>(k[0].key());
}
}  // namespace

// A viewer in a window of its own holds every letter; one inside another
// window (a checking or day-closing window) leaves the letters that window's
// own buttons, pages and boxes already use, and the letters of the main
// window's menus are never used: the same Alt+letter on two controls of a
// window presses neither.
void ReportViewer::PlaceAccessKeys() {
    QWidget* scope = this;
    while (scope->parentWidget() && !qobject_cast<QMdiSubWindow*>(scope) && !scope->isWindow())
        scope = scope->parentWidget();
    std::set<int> taken;
    const auto mine = [this](QWidget* w) { return w == this || isAncestorOf(w); };
    for (QAbstractButton* b : scope->findChildren<QAbstractButton*>())
        if (!mine(b)) taken.insert(AccessLetter(b->text()));
    for (QLabel* l : scope->findChildren<QLabel*>())
        if (!mine(l) && l->buddy()) taken.insert(AccessLetter(l->text()));
    for (QTabBar* t : scope->findChildren<QTabBar*>())
        for (int i = 0; !mine(t) && i < t->count(); ++i) taken.insert(AccessLetter(t->tabText(i)));
    if (QWidget* top = window())
        for (QMenuBar* bar : top->findChildren<QMenuBar*>())
            for (QAction* menu : bar->actions()) taken.insert(AccessLetter(menu->text()));
    for (const auto& [widget, caption] : keyed_) {
        const bool free = !taken.count(AccessLetter(caption));
        QString shown = caption;
        if (!free) shown.remove('&');
        if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
            if (b->text() != shown) b->setText(shown);
        } else if (auto* l = qobject_cast<QLabel*>(widget)) {
            if (l->text() != shown) l->setText(shown);
        }
    }
}

void ReportViewer::showEvent(QShowEvent* e) {
    PlaceAccessKeys();
    QWidget::showEvent(e);
}

void ReportViewer::ShowProgress(const QString& what, long long done, long long total) {
    const QLocale english(QLocale::English);
    if (total <= 0) {
        // how much there is is not known yet (the database is still
        // sorting, or the rows are still coming): a moving bar, the words
        // beside it
        progress_->setRange(0, 0);
        progress_->setFormat(done > 0 ? what + ": " + english.toString(done) : what);
        progressText_->setText(" " + progress_->format() + " ");
        progressText_->setVisible(true);
    } else {
        progressText_->setVisible(false);
        // the bar counts in thousands past what an int holds
        const int scale = total > 1000000000 ? 1000 : 1;
        progress_->setRange(0, static_cast<int>(std::max<long long>(1, total / scale)));
        progress_->setValue(static_cast<int>(std::min(done, total) / scale));
        progress_->setFormat(what + ": " + english.toString(done) + " of " +
                             english.toString(total));
    }
    work_->setVisible(true);
    emit Progress(what, done, total);
}

void ReportViewer::HideProgress() {
    work_->setVisible(false);
    progressText_->setVisible(false);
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

int ReportViewer::CurrentPage() const {
    return PageCount() == 0 ? 0 : std::clamp(preview_->CurrentPage(), 1, PageCount());
}

QString ReportViewer::PageCounterText() const {
    if (paged_ && !paged_->Counted())
        return QStringLiteral(" %1 / \u2026 ").arg(std::max(1, CurrentPage()));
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

// The toolbar and, under it, the row of the work under way: after the pages
// in the window's Tab order.
void ReportViewer::BuildToolbar(QVBoxLayout& layout) {
    bar_ = new QToolBar(this);
    // The buttons are reached by Tab and by their access keys as well as by
    // the mouse (a toolbar's own buttons take no keyboard). The letters
    // leave out the main window's menus (Accounts, Window, Help): the report
    // window is one of its children.
    const auto button = [this](const QString& caption, const QString& tip, auto run) {
        auto* b = new BarButton(caption, tip, bar_);
        keyed_.push_back({b, caption});
        connect(b, &QToolButton::clicked, this, run);
        return bar_->addWidget(b);
    };
    printAction_ = button("&Print", "Print the report (Alt+P)", [this] { PrintReport(); });
    exportAction_ =
        button("&Export", "Write the report as a PDF file (Alt+E)", [this] { ExportReport(); });
    bar_->addSeparator();
    button("|< &First", "The first page (Alt+F, Home, Ctrl+Home)", [this] { FirstPage(); });
    button("< Pre&vious", "The previous page (Alt+V, PgUp)", [this] { PreviousPage(); });
    button("&Next >", "The next page (Alt+N, PgDn)", [this] { NextPage(); });
    button("&Last >|", "The last page (Alt+L, End, Ctrl+End)", [this] { LastPage(); });
    pageLabel_ = new QLabel(this);
    bar_->addWidget(pageLabel_);
    bar_->addSeparator();
    zoomBox_ = new QComboBox(this);
    zoomBox_->setFocusPolicy(Qt::StrongFocus);
    zoomBox_->setToolTip("Zoom (Alt+Z)");
    zoomBox_->addItem("Page Width", 0);
    for (int z : kZooms) zoomBox_->addItem(QString::number(z) + "%", z);
    auto* zoomLabel = new QLabel("&Zoom ", this);
    zoomLabel->setBuddy(zoomBox_);
    keyed_.push_back({zoomLabel, zoomLabel->text()});
    bar_->addWidget(zoomLabel);
    bar_->addWidget(zoomBox_);
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int index) { SetZoom(zoomBox_->itemData(index).toInt()); });
    layout.addWidget(bar_);
    // The work under way has a row of its own under the toolbar, so that
    // Cancel and the bar show whole however narrow the window is (at the
    // toolbar's end they went into its overflow menu).
    work_ = new QWidget(this);
    auto* workRow = new QHBoxLayout(work_);
    workRow->setContentsMargins(6, 2, 6, 2);
    // what the work is and how far, where the bar cannot say it (a bar
    // that only moves while the total is not known)
    progressText_ = new QLabel(work_);
    progressText_->setVisible(false);
    progress_ = new QProgressBar(work_);
    progress_->setMinimumWidth(80);
    auto* cancel = new BarButton("&Cancel", "Stop the work under way (Alt+C)", work_);
    keyed_.push_back({cancel, cancel->text()});
    connect(cancel, &QToolButton::clicked, this, [this] { Cancel(); });
    workRow->addWidget(progressText_);
    workRow->addWidget(progress_, 1);
    workRow->addWidget(cancel);
    work_->setVisible(false);
    layout.addWidget(work_);
}

}  // namespace report
