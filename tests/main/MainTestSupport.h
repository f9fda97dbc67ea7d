#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "app/main/frmMain.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "core/ui/Prompt.h"
#include "core/ui/WindowHost.h"
#include "tests/fixtures/Waits.h"

namespace maintest {

// What a window saw of the hand-over values while it loaded.
struct Seen {
    std::string OptionTable, OptionKeyColumn, SqlText, OptionGridSql;
    int OrderFormMode = -1, PurchaseFormMode = -1;
};

// A window standing in for a subsystem's window: it takes the hand-over
// values when it is built, as the real windows do while they load.
class TestWindow : public QWidget {
  public:
    TestWindow(const std::string& windowKind, core::Session& s) : kind(windowKind) {
        seen.OptionTable = s.OptionTable;
        seen.OptionKeyColumn = s.OptionKeyColumn;
        seen.SqlText = s.SqlText;
        seen.OptionGridSql = s.OptionGridSql;
        seen.OrderFormMode = s.OrderFormMode;
        seen.PurchaseFormMode = s.PurchaseFormMode;
        setWindowTitle(QString::fromStdString(kind));
        auto* label = new QLabel("Category :", this);
        label->setObjectName("Label1");
    }
    std::string kind;
    Seen seen;
};

// Runs pending events until the condition holds or fixtures::WaitUntil's
// limit passes (a minute: a message between two sockets of one program
// reaches it only when it never comes); the tests then check the condition,
// never the time taken.
inline bool WaitFor(const std::function<bool()>& done) {
    return fixtures::WaitUntil(done);
}

// Windows closed with delete-on-close go away when the event loop gets to
// them; the tests run no loop of their own, so they deliver the deletes here.
inline void FlushDeletes() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A registry whose openers build TestWindows and count their calls.
struct TestRegistry {
    core::WindowRegistry registry;
    std::map<std::string, int> opened;

    void Add(const std::string& name,
             core::WindowPlacement placement = core::WindowPlacement::Child) {
        registry.Register(
            name,
            [this, name](core::Session& s, ui::WindowHost&) -> QWidget* {
                ++opened[name];
                return new TestWindow(name, s);
            },
            placement);
    }
};

}  // namespace maintest
