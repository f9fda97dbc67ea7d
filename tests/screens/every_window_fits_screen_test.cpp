// Every window of the program opens whole on a 1366x768 screen: the main
// window filling the screen below a title bar, each window opened from its
// registry entry stands inside the main window's window area at its opening
// size, asks for no more room than that, and shows each caption whole.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <string>

#include "app/wiring/Wiring.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

// The screen less a window manager's title bar over the main window.
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
constexpr int kTitleBar = 32;

// The captions of a window that do not fit the room they were given: a
// label or button narrower than its text asks.
std::string CutCaptions(QWidget& window) {
    std::string cut;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        QString text;
        int need = 0;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() || l->text().trimmed().isEmpty() || !l->pixmap().isNull()) continue;
            text = l->text();
            need = l->minimumSizeHint().width();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().trimmed().isEmpty()) continue;
            text = b->text();
            // The text itself (an access key's & takes no room) and a
            // little margin: the style's least button width is no caption.
            need = b->fontMetrics().horizontalAdvance(QString(text).remove('&')) + 6;
        } else {
            continue;
        }
        if (w->width() + 1 < need)
            cut += " \"" + text.toStdString() + "\" (" + w->objectName().toStdString() + " " +
                   std::to_string(w->width()) + " of " + std::to_string(need) + ")";
    }
    return cut;
}

TEST(EveryWindowFits, EachRegisteredWindowOpensWholeOnA1366x768Screen) {
    screens::DemoScreen screen("fits_1366", {core::wiring::RegisterEveryWindow});
    screen.main->resize(kScreenWidth, kScreenHeight - kTitleBar);
    Settle();
    QMdiArea* area = screen.main->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    const QSize room = area->viewport()->size();
    int checked = 0;
    for (const std::string& name : screen.registry.Names()) {
        SCOPED_TRACE(name);
        screen.prompt.Clear();
        screen.prompt.answers = {ui::Answer::No, ui::Answer::No};
        screen.session.OptionTable = "Status";
        screen.session.OptionKeyColumn = "StatusID";
        QPointer<QWidget> w = screen.main->ShowShared(name);
        Settle();
        if (!w || !w->isVisible()) continue;
        ++checked;
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        if (frame && !(frame->windowState() & Qt::WindowMaximized)) {
            EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(frame->geometry()))
                << "frame " << frame->geometry().x() << "," << frame->geometry().y() << " "
                << frame->width() << "x" << frame->height() << " in " << room.width() << "x"
                << room.height();
            const QSize decorations = frame->size() - w->size();
            const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize()) + decorations;
            EXPECT_LE(least.width(), room.width()) << least.width() << "x" << least.height();
            EXPECT_LE(least.height(), room.height()) << least.width() << "x" << least.height();
        } else if (!frame) {
            // A window of its own stands on the screen.
            EXPECT_LE(w->frameGeometry().width(), kScreenWidth);
            EXPECT_LE(w->frameGeometry().height(), kScreenHeight);
        }
        EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << "the window area scrolls";
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "the window area scrolls";
        EXPECT_EQ(CutCaptions(*w), "");
        if (auto* window = dynamic_cast<ui::Window*>(w.data())) window->Unload();
        Settle();
        if (w)
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->close();
        Settle();
    }
    EXPECT_GE(checked, 15) << "windows opened";
    screen.main.reset();
    Settle();
}

}  // namespace
