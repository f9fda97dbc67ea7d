#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <memory>
#include <vector>

#include "app/main/frmMain.h"
#include "core/WindowRegistry.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/RefTestDb.h"

namespace reftest {

// A shop database with the main window open over the windows a test
// registers: how the menus and the lookup keys reach the windows.
class MainWindowTest : public ShopTest {
  protected:
    // The windows this main window offers, registered before it opens.
    virtual void RegisterWindows(core::WindowRegistry& windows) = 0;

    void SetUp() override {
        ShopTest::SetUp();
        RegisterWindows(registry);
        main = std::make_unique<core::frmMain>(session, registry);
        main->show();
    }
    void TearDown() override {
        main.reset();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The open child windows of one class.
    template <class W>
    std::vector<W*> Open() {
        std::vector<W*> out;
        for (QWidget* w : main->ChildWindows())
            if (auto* x = dynamic_cast<W*>(w)) out.push_back(x);
        return out;
    }

    core::WindowRegistry registry;
    fixtures::EndProgramRecorder ending;  // the main window closes in TearDown
    std::unique_ptr<core::frmMain> main;
};

}  // namespace reftest
