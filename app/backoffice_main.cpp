// backoffice: the desktop program. Reads the installation's settings, starts
// (the start-up statements on the back-office database), shows the log-on
// window and, after a successful log-on, the main window.

#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTime>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/main/OnScreen.h"
#include "app/main/frmMain.h"
#include "app/startup/Main.h"
#include "app/startup/ProgramSettings.h"
#include "app/startup/frmODBCLogon.h"
#include "app/wiring/Wiring.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "core/report/Reports.h"
#include "core/ui/Program.h"
#include "core/ui/QtPrompt.h"

int main(int argc, char** argv) {
    // The usage needs no window system.
    if (core::startup::AsksForHelp(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(core::startup::ProgramUsage(), stdout);
        return 0;
    }
    // Databases, backups and the data folder hold users' passwords: every
    // folder and file the program makes is the owner's alone.
    ::umask(077);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("backoffice");
    // The program ends through its own ending call (a refused log-on, Close,
    // Exit), not when the log-on window gives way to the main window.
    app.setQuitOnLastWindowClosed(false);

    // BACKOFFICE_HEARTBEAT set: every pause of the window's thread over
    // 100 ms (no event handled meanwhile) is written to the standard error
    // output, to see that long work leaves the windows answering.
    QElapsedTimer beat;
    QTimer heartbeat;
    if (qEnvironmentVariableIsSet("BACKOFFICE_HEARTBEAT")) {
        beat.start();
        QObject::connect(&heartbeat, &QTimer::timeout, [&beat] {
            const qint64 gap = beat.restart();
            if (gap > 100)
                std::fprintf(stderr, "heartbeat: %s the window did not answer for %lld ms\n",
                             QTime::currentTime().toString("HH:mm:ss.zzz").toUtf8().constData(),
                             static_cast<long long>(gap));
        });
        heartbeat.start(20);
    }

    ui::QtPrompt prompt;
    // The lock wait's box, and an error of a window without a prompt of its
    // own in a message box.
    core::ProgramOnScreen onScreen(ui::DesktopPrompt());
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<core::Settings> settings = core::startup::LoadProgramSettings(args, prompt);
    if (!settings) return 2;
    prompt.SetProgramTitle(settings->ShopName() + " Inventory");

    core::Session session;
    session.prompt = &prompt;
    session.reports = std::make_unique<report::Reports>();
    core::wiring::DeclareEveryDesign(*session.reports);

    core::WindowRegistry registry;
    core::wiring::RegisterEveryWindow(registry);

    std::unique_ptr<core::startup::frmODBCLogon> logon;
    std::unique_ptr<core::frmMain> mainWindow;
    core::startup::StartHooks hooks;
    hooks.showLogOn = [&](core::Session& s) {
        logon = std::make_unique<core::startup::frmODBCLogon>(s);
        logon->OpenMainWindow = [&] {
            mainWindow = std::make_unique<core::frmMain>(s, registry);
            mainWindow->ShowMain();
        };
        logon->Show();
        // The operator starts typing the user's name straight away.
        logon->activateWindow();
        logon->UserNames->setFocus();
    };
    // Ending before the event loop runs exits at once (ui::EndProgram); an
    // end without it is a failed start.
    if (core::startup::Main(session, *settings, hooks) != core::startup::StartOutcome::LogOnShown)
        return 1;
    const int code = app.exec();
    // Windows go before the session they use.
    mainWindow.reset();
    logon.reset();
    return code;
}
