#include "app/main/CashDrawer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

#include "MainTestSupport.h"
#include "app/main/frmMessage.h"
#include "core/Settings.h"
#include "fixtures/ScriptedPrompt.h"

namespace {

// A pseudo-terminal pair: the slave side stands in for a serial port, the
// master side is the cash drawer that reads what the port was sent.
class PtyPair {
  public:
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const char* name = ptsname(master_);
        if (name) slave_ = QString::fromLocal8Bit(name);
        // Keep the slave open once so the master does not see a hang-up before
        // the port is first opened, then let go of it.
        int fd = ::open(name, O_RDWR | O_NOCTTY);
        if (fd >= 0) {
            termios t{};
            tcgetattr(fd, &t);
            cfmakeraw(&t);
            tcsetattr(fd, TCSANOW, &t);
            ::close(fd);
        }
    }
    ~PtyPair() {
        if (master_ >= 0) ::close(master_);
    }
    bool ok() const { return master_ >= 0 && !slave_.isEmpty(); }
    const QString& slave() const { return slave_; }

    // Everything the port was sent so far; stops at the hang-up that follows
    // the port being closed (reported through hungUp).
    QByteArray Drain(bool* hungUp = nullptr) {
        QByteArray out;
        if (hungUp) *hungUp = false;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            int r = ::poll(&p, 1, 200);
            if (r <= 0) break;
            char buf[256];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, n);
                continue;
            }
            if (hungUp) *hungUp = true;  // EIO: nobody holds the slave side open
            break;
        }
        return out;
    }

  private:
    int master_ = -1;
    QString slave_;
};

TEST(CashDrawer, KickWritesTheTextOnceAndClosesThePort) {
    PtyPair port;
    ASSERT_TRUE(port.ok());
    QString error;
    ASSERT_TRUE(core::CashDrawer::Kick(port.slave(), &error)) << error.toStdString();
    bool hungUp = false;
    EXPECT_EQ(port.Drain(&hungUp), QByteArray("Hello"));
    EXPECT_TRUE(hungUp) << "the port is closed after the write";
    // Closed ports open again for the next kick.
    ASSERT_TRUE(core::CashDrawer::Kick(port.slave(), &error)) << error.toStdString();
    EXPECT_EQ(port.Drain(), QByteArray("Hello"));
}

TEST(CashDrawer, KickBothOpensPortOneThenPortTwo) {
    PtyPair one, two;
    ASSERT_TRUE(one.ok() && two.ok());
    QString error;
    int pendingRuns = 0;
    ASSERT_TRUE(core::CashDrawer::KickBoth(one.slave(), two.slave(), &error, [&] {
        ++pendingRuns;
    })) << error.toStdString();
    EXPECT_EQ(one.Drain(), QByteArray("Hello"));
    EXPECT_EQ(two.Drain(), QByteArray("Hello"));
    EXPECT_GE(pendingRuns, 2) << "pending window events run between the ports";
}

TEST(CashDrawer, AMissingPortOneStopsTheKickAndSaysWhy) {
    PtyPair two;
    ASSERT_TRUE(two.ok());
    QString error;
    EXPECT_FALSE(core::CashDrawer::KickBoth("/nonexistent/ttyS0", two.slave(), &error));
    EXPECT_TRUE(error.contains("/nonexistent/ttyS0")) << error.toStdString();
    EXPECT_TRUE(two.Drain().isEmpty()) << "port 2 is not tried";
    EXPECT_FALSE(core::CashDrawer::Kick("", &error));
}

TEST(CashDrawer, TheMessageWindowKicksTheConfiguredDevicesAndReportsAFailure) {
    PtyPair one, two;
    ASSERT_TRUE(one.ok() && two.ok());
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    session.prompt = &prompt;
    core::MessageSettings settings;
    settings.SerialPort1 = one.slave().toStdString();
    settings.SerialPort2 = two.slave().toStdString();
    auto window = std::make_unique<core::frmMessage>(session, settings);
    // A second click while the first kick lets window events run is ignored.
    QTimer::singleShot(0, window.get(), [&] { window->CashDraw_Click(); });
    window->CashDraw_Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(one.Drain(), QByteArray("Hello"));
    EXPECT_EQ(two.Drain(), QByteArray("Hello"));
    EXPECT_EQ(prompt.Count(), 0);

    settings.SerialPort1 = "/nonexistent/ttyS0";
    window = std::make_unique<core::frmMessage>(session, settings);
    window->CashDraw_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("cash drawer was not opened"), std::string::npos);
    EXPECT_TRUE(two.Drain().isEmpty());
}

// Window events run between the ports, so the operator may close the window
// in the middle of a kick: the kick ends with the window gone, and its
// failure is still reported.
TEST(CashDrawer, ClosingTheMessageWindowDuringTheKickLeavesNothingBehind) {
    PtyPair one;
    ASSERT_TRUE(one.ok());
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    session.prompt = &prompt;
    core::MessageSettings settings;
    settings.SerialPort1 = one.slave().toStdString();
    settings.SerialPort2 = "/nonexistent/ttyS1";
    auto* window = new core::frmMessage(session, settings);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QPointer<core::frmMessage> alive(window);
    QTimer::singleShot(0, window, [window] { window->close(); });
    window->CashDraw_Click();
    EXPECT_FALSE(alive) << "the window went while the kick ran";
    maintest::FlushDeletes();
    EXPECT_EQ(one.Drain(), QByteArray("Hello"));
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("/nonexistent/ttyS1"), std::string::npos)
        << prompt.Last().text;
}

// A session without settings (the command-line tool, a test) uses the same
// devices and port as an installation whose settings file is empty.
TEST(CashDrawer, WithoutSettingsTheDevicesAreTheInstallationDefaults) {
    core::Session bare;
    core::Settings defaults = core::Settings::Defaults("/tmp");
    core::Session installed;
    installed.settings = &defaults;
    const core::MessageSettings a = core::MessageSettingsOf(bare);
    const core::MessageSettings b = core::MessageSettingsOf(installed);
    EXPECT_EQ(a.SerialPort1, b.SerialPort1);
    EXPECT_EQ(a.SerialPort2, b.SerialPort2);
    EXPECT_EQ(a.MessagePort, b.MessagePort);
    EXPECT_EQ(a.CodePage, b.CodePage);
    EXPECT_EQ(a.CounterHostPrefix, b.CounterHostPrefix);
}

}  // namespace
