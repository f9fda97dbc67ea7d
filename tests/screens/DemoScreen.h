#pragma once
// A copy of the demo shop (60 items; fixtures::ScreenShopData) in a fresh
// data folder, logged on as the administrator, under a 1280x800 main window
// whose registry holds the windows of the given folders: what the screen
// tests look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/main/frmMain.h"
#include "core/Connections.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "core/sql/DataSources.h"
#include "fixtures/DemoShops.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/TempFolder.h"

namespace screens {

inline void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Saves a picture of the widget in the folder that BACKOFFICE_SCREENSHOTS
// names, to be looked at; nothing when it names none.
inline void SaveShot(QWidget& w, const char* file) {
    const QString folder = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    EXPECT_TRUE(w.grab().save(QDir(folder).filePath(QString::fromUtf8(file)))) << file;
}

struct DemoScreen {
    using Registration = void (*)(core::WindowRegistry&);

    DemoScreen(const std::string& name, std::initializer_list<Registration> folders)
        : folder(name), settings(core::Settings::Defaults(folder.File("data"))) {
        fixtures::CopyDataFolder(fixtures::ScreenShopData(), folder.File("data"));

        session.prompt = &prompt;
        session.settings = &settings;
        settings.ApplyTo(session);
        session.MainConnection =
            sql::DataSources(settings.DataSourceConfig()).Make(core::MainProperties(session));
        session.MainConnection->Open();
        session.MainConnectionString = session.MainConnection->ConnectionString();
        session.LoggedUserName = "Administrator";
        session.UserAdmin = 1;

        for (Registration r : folders) r(registry);
        main = std::make_unique<core::frmMain>(session, registry);
        main->resize(1280, 800);
        main->show();
        Settle();
    }

    // The open child window of type W, or null.
    template <class W>
    W* Child() const {
        W* found = nullptr;
        for (QWidget* x : main->ChildWindows())
            if (auto* w = dynamic_cast<W*>(x)) found = w;
        return found;
    }

    fixtures::TempFolder folder;
    core::Settings settings;
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    fixtures::EndProgramRecorder ending;
    core::WindowRegistry registry;
    std::unique_ptr<core::frmMain> main;  // last: closed before the session goes
};

}  // namespace screens
