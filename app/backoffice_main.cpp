// backoffice: the desktop program. Reads the installation's settings, starts
// (the start-up statements on the back-office database), shows the log-on
// window and, after a successful log-on, the main window.

#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTime>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main/OnScreen.h"
#include "app/startup/Main.h"
#include "app/startup/ProgramSettings.h"
#include "app/wiring/RunningProgram.h"
#include "core/Session.h"
#include "core/Settings.h"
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
    // Every folder's designs and windows, the start-up and the log-on; the
    // windows go before the session they use.
    core::wiring::RunningProgram program(session);
    // Ending before the event loop runs exits at once (ui::EndProgram); an
    // end without it is a failed start.
    if (program.Start(*settings) != core::startup::StartOutcome::LogOnShown) return 1;
    return app.exec();
}
