/*
 * Tests text conversion through code pages and both ends of the counter messaging. The main
 * window's CounterListener accepts TCP connections from counters and shows each text it receives
 * in a box titled Server. frmMessage connects to one counter host and sends the text of its
 * message box. ListenerTest starts a real frmMain listening on a free loopback port, plays the
 * counters with QTcpSockets and reads what was shown through the scripted prompt.
 * MessageWindowTest is the reverse: a local QTcpServer stands for the counter and collects every
 * byte it receives. Both depend on WaitFor running the event loop until the socket traffic has
 * been handled.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "MainTestSupport.h"
#include "app/main/CoreWindows.h"
#include "app/main/CounterListener.h"
#include "app/main/OnScreen.h"
#include "app/main/frmMessage.h"
#include "core/CodePage.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/LockWait.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/TempFolder.h"

using maintest::WaitFor;

namespace {

// --- code pages ---

TEST(CodePage, Windows1252MapsItsOwnCharactersBothWays) {
    // One row per check: the bytes as they travel on the wire, and the text they must stand for.
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // Plain ASCII and CR LF line breaks must pass through unchanged. The other rows put characters
    // outside ASCII at both ends.
    const Case cases[] = {
        {"Rs 50", "Rs 50"},
        {"\x80 5", QString::fromUtf8("€ 5")},
        {"\x93Tea\x94 \x96 \x85", QString::fromUtf8("“Tea” – …")},
        {"Caf\xE9 \xA3", QString::fromUtf8("Café £")},
        {"\x8A\x9A\x9F\x99", QString::fromUtf8("ŠšŸ™")},
        {"line1\r\nline2", "line1\r\nline2"},
    };
    // Each row is checked in both directions, so a mapping that only decodes right still fails.
    // The streamed hex or text names the failing row.
    for (const Case& c : cases) {
        EXPECT_EQ(core::DecodeText(c.bytes, "Windows-1252"), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(core::EncodeText(c.text, "Windows-1252"), c.bytes) << c.text.toStdString();
    }
}

// Covers the edges of conversion: bytes with no character, characters a page cannot hold, and
// pages chosen by other names.
TEST(CodePage, UnassignedBytesAndMissingCharacters) {
    // The five bytes without a character stay the control character of the same value.
    EXPECT_EQ(core::DecodeText("\x81\x8D\x8F\x90\x9D", "Windows-1252"),
              QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D"));
    // A character with no byte in the page becomes a question mark, while the next character still
    // encodes. One unencodable character does not spoil the rest of the text.
    EXPECT_EQ(core::EncodeText(QString::fromUtf8("Ω€"), "Windows-1252"), QByteArray("?\x80"));
    // Other pages by their names.
    EXPECT_EQ(core::DecodeText("\x80\xE9", "ISO-8859-1"), QString::fromUtf16(u"\u0080\u00E9"));
    // UTF-8 is accepted by name, so a two-byte sequence decodes to one character.
    EXPECT_EQ(core::DecodeText("Caf\xC3\xA9", "UTF-8"), QString::fromUtf8("Café"));
    // Under the latin1 name the euro sign has no byte, so it encodes as the question mark.
    EXPECT_EQ(core::EncodeText(QString::fromUtf8("€"), "latin1"), QByteArray("?"));
}

// --- the listener ---

class ListenerTest : public ::testing::Test {
  protected:
    // Order matters here: the port and the address must be set before Form_Load, because loading
    // opens the listener. The two assertions make every test start with the port listening and
    // with no box already shown.
    void SetUp() override {
        session.prompt = &prompt;
        main = std::make_unique<core::frmMain>(session, registry);
        // The counters below connect to TCP1()->Port(), so they reach whichever port was actually
        // bound.
        main->messageSettings().MessagePort = 0;  // a free port
        main->SetListenAddress("127.0.0.1");
        // A reminder box from loading would break the count check just below.
        main->Form_Load(QDate(2026, 12, 9));  // a Wednesday: no reminder
        ASSERT_TRUE(main->TCP1()->IsListening());
        ASSERT_EQ(prompt.Count(), 0);
    }

    // A counter: connects, sends, and keeps the connection until the end.
    QTcpSocket* Counter() {
        // The socket is owned by clients, so every counter stays connected until the fixture goes.
        // A failed connect is reported, but the socket is still returned.
        auto* s = new QTcpSocket;
        clients.emplace_back(s);
        s->connectToHost(QHostAddress::LocalHost, main->TCP1()->Port());
        EXPECT_TRUE(s->waitForConnected(5000));
        return s;
    }
    // Blocks until the whole buffer has left the client socket. The listener still has to run its
    // event loop to read the data, which is why each test follows a send with WaitFor.
    void Send(QTcpSocket* s, const QByteArray& bytes) {
        s->write(bytes);
        while (s->bytesToWrite() > 0) ASSERT_TRUE(s->waitForBytesWritten(5000));
    }

    core::Session session;
    fixtures::ScriptedPrompt prompt;
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen{prompt};
    // Left empty, because the listener tests open no windows.
    core::WindowRegistry registry;
    fixtures::EndProgramRecorder ending;  // the main window closes in TearDown
    std::unique_ptr<core::frmMain> main;
    // Declared last, so the client sockets are destroyed before the main window and its listener.
    std::vector<std::unique_ptr<QTcpSocket>> clients;
};

// Each text becomes one box with an OK button, no icon and the title Server. The bytes are decoded
// before they are shown.
TEST_F(ListenerTest, EachTextFromACounterShowsInABoxTitledServer) {
    QTcpSocket* c1 = Counter();
    Send(c1, "Counter 1: need change \x80 50");
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 1; }));
    EXPECT_EQ(prompt.Last().text, "Counter 1: need change € 50");
    EXPECT_EQ(prompt.Last().title, "Server");
    EXPECT_EQ(prompt.Last().buttons, ui::Buttons::Ok);
    EXPECT_EQ(prompt.Last().icon, ui::Icon::None);

    // A second counter on a connection of its own; the first may send again.
    QTcpSocket* c2 = Counter();
    Send(c2, "Counter 2 ready");
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 2; }));
    EXPECT_EQ(prompt.Last().text, "Counter 2 ready");
    Send(c1, "again");
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 3; }));
    EXPECT_EQ(prompt.Last().text, "again");
    // ConnectionCount counts accepted connections, not open ones. Here it is two, because the
    // third text came over the first connection.
    EXPECT_EQ(main->TCP1()->ConnectionCount(), 2);
    // Exactly three boxes, so no text was shown twice or split into several boxes.
    EXPECT_EQ(prompt.Count(), 3);
}

// A text sent just before the disconnect is still read and shown. A later connection adds to the
// count instead of replacing the closed one.
TEST_F(ListenerTest, TextsFromAClosedConnectionStillShowAndTheCountGoesOn) {
    QTcpSocket* c = Counter();
    Send(c, "last words");
    // Disconnecting right after the write means the listener must read data that arrived before
    // the close.
    c->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 1; }));
    EXPECT_EQ(prompt.Last().text, "last words");
    Send(Counter(), "next");
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 2; }));
    // Two, because the closed connection still counts.
    EXPECT_EQ(main->TCP1()->ConnectionCount(), 2);
}

// With a limit of two, the listener closes a third connection and never shows its text. Once one
// of the first two ends, a new connection is accepted again.
TEST_F(ListenerTest, ConnectionsBeyondTheLimitAreRefused) {
    main->TCP1()->SetMaxConnections(2);
    QTcpSocket* a = Counter();
    QTcpSocket* b = Counter();
    // Waits until both are held, so the third cannot be accepted before the first two are counted.
    ASSERT_TRUE(WaitFor([&] { return main->TCP1()->OpenConnections() == 2; }));
    QTcpSocket* c = Counter();
    Send(c, "too many");
    // The refused socket ends up unconnected, and its text is not among the texts checked below.
    ASSERT_TRUE(WaitFor([&] { return c->state() == QAbstractSocket::UnconnectedState; }));
    // An ended connection makes room for the next.
    a->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] {
        // Deferred deletes are delivered on each poll, so an ended connection's socket can go
        // before OpenConnections is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return main->TCP1()->OpenConnections() == 1;
    }));
    Send(Counter(), "fits again");
    Send(b, "still open");
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 2; }));
    // The two texts come over different connections and may show in either order, so they are
    // sorted before the comparison.
    QStringList texts;
    for (const auto& s : prompt.shown) texts << QString::fromStdString(s.text);
    texts.sort();
    EXPECT_EQ(texts, QStringList({"fits again", "still open"}));
    // Three are counted: a, b and the later connection. The refused one is not among them.
    EXPECT_EQ(main->TCP1()->ConnectionCount(), 3);
}

// An arrival three times the limit is shown once. It is cut to kMaxMessageBytes with kCutMark
// appended, and its other two limits' worth of bytes are dropped rather than kept for a later box.
TEST_F(ListenerTest, ALongTextIsCutNotBuffered) {
    QByteArray big(3 * core::CounterListener::kMaxMessageBytes, 'x');
    // Letters a to z repeat, so the check covers the shown prefix's bytes and not only its length.
    for (int i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
    QTcpSocket* c = Counter();
    Send(c, big);
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 1; }));
    // Gives any left-over part a chance to show before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(prompt.Count(), 1) << "the rest of the arrival is dropped, not shown later";
    // The cut shows.
    EXPECT_EQ(QString::fromStdString(prompt.Last().text),
              QString::fromLatin1(big.left(core::CounterListener::kMaxMessageBytes)) +
                  QString::fromUtf16(core::CounterListener::kCutMark));
    // The connection stays usable after a cut: the next short text shows whole.
    Send(c, "short");
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 2; }));
    EXPECT_EQ(prompt.Last().text, "short");
}

// Exactly kMaxMessageBytes bytes shows whole with no cut mark, so the limit is inclusive.
TEST_F(ListenerTest, ATextOfExactlyTheLimitIsNotMarked) {
    const QByteArray full(core::CounterListener::kMaxMessageBytes, 'y');
    Send(Counter(), full);
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 1; }));
    EXPECT_EQ(prompt.Last().text, full.toStdString());
}

// While a box stays open the texts wait; beyond the limit they are dropped,
// and the status bar counts them.
TEST_F(ListenerTest, DroppedTextsAreCountedInTheStatusBar) {
    // A prompt that runs onShow once, from inside the first box and before that box returns. The
    // test's later texts therefore all arrive while a box is open.
    struct HoldingPrompt : fixtures::ScriptedPrompt {
        std::function<void()> onShow;
        ui::Answer Message(const std::string& t, ui::Buttons b, ui::Icon i,
                           const std::string& title) override {
            if (onShow) {
                // Moved out and cleared before it runs, so boxes shown later do not run it again.
                auto once = std::move(onShow);
                onShow = nullptr;
                once();
            }
            return ScriptedPrompt::Message(t, b, i, title);
        }
    } holding;
    session.prompt = &holding;
    core::CounterListener* listener = main->TCP1();
    QTcpSocket* c = Counter();
    // Sends kMaxWaitingTexts + 3 texts while the first box is open. The first kMaxWaitingTexts
    // wait, and the last three are dropped.
    const int extra = 3;
    holding.onShow = [&] {
        for (int i = 0; i < core::CounterListener::kMaxWaitingTexts + extra; ++i) {
            // Takes both counts before sending, so the wait below can tell when this text has been
            // taken in or dropped.
            const int waiting = listener->WaitingCount(), dropped = listener->DroppedCount();
            Send(c, QByteArray("text ") + QByteArray::number(i));
            // One arrival at a time: each is a text of its own.
            WaitFor([&] {
                return listener->WaitingCount() > waiting || listener->DroppedCount() > dropped;
            });
        }
    };
    Send(c, "first");
    ASSERT_TRUE(
        WaitFor([&] { return holding.Count() >= 1 + core::CounterListener::kMaxWaitingTexts; }));
    EXPECT_EQ(listener->DroppedCount(), extra);
    // Panel 4 of the status bar reports the number dropped, here three.
    EXPECT_EQ(main->PanelText(4), QString("Counter messages dropped: %1").arg(extra));
}

// A box that stays open while more texts come must not open boxes inside it.
class NestingPrompt : public fixtures::ScriptedPrompt {
  public:
    // depth counts the Message calls on the stack, so a maxDepth above 1 would mean a box was
    // opened from inside another.
    ui::Answer Message(const std::string& text, ui::Buttons b, ui::Icon i,
                       const std::string& title) override {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // onShow runs while depth is already raised, as if the box were open.
        if (onShow) onShow();
        auto a = ScriptedPrompt::Message(text, b, i, title);
        --depth;
        return a;
    }
    std::function<void()> onShow;
    int depth = 0, maxDepth = 0;
};

// The second text arrives while the first box is open. It must wait in the listener and show after
// the first box returns, not inside it.
TEST_F(ListenerTest, TextsArrivingWhileABoxIsOpenShowOneAfterAnother) {
    NestingPrompt nesting;
    session.prompt = &nesting;
    QTcpSocket* c = Counter();
    bool sentMore = false;
    nesting.onShow = [&] {
        // Only the first box sends more, although the second box runs onShow too.
        if (sentMore) return;
        sentMore = true;
        // While the first box is open the operator's event loop keeps running
        // and the second text arrives.
        Send(c, "second");
        // The second text is queued, not shown: WaitingTexts reaches 1 while the first box is
        // still open.
        EXPECT_TRUE(WaitFor([&] { return main->TCP1()->WaitingTexts() == 1; }));
    };
    Send(c, "first");
    ASSERT_TRUE(WaitFor([&] { return nesting.Count() >= 2; }));
    EXPECT_EQ(nesting.shown[0].text, "first");
    EXPECT_EQ(nesting.shown[1].text, "second");
    // A maxDepth of 1 shows that the two boxes came one after the other.
    EXPECT_EQ(nesting.maxDepth, 1);
}

// A counter's texts that arrive while a save of this program waits for the
// shop's write lock, or holds it, wait for the write to end: a box would
// keep the lock until the clerk answers it. Then each shows in its own
// "Server" box, in the order received.
TEST_F(ListenerTest, TextsArrivingWhileASaveWaitsOrWritesShowOnceItHasEnded) {
    // Two connections to one SQLite file. other holds a transaction, so shop's BeginTrans has to
    // wait and the frmLockWait window appears. A timer catches that window, sends two texts and
    // checks that neither shows, then commits other so shop can go on.
    fixtures::TempFolder folder;
    sql::ConnectionProperties props;
    props.DataSource = "local";
    props.InitialCatalog = "shop";
    const std::string file = folder.File("shop.sqlite");
    // Both connections open the same file and differ only in their last constructor argument.
    sql::SqliteConnection shop(props, file, true), other(props, file, false);
    shop.Open();
    other.Open();
    shop.Execute("create table Vouchers (VCode int, Amount money)");
    QTcpSocket* c = Counter();
    // other opens its transaction first, so shop's BeginTrans below has to wait.
    other.BeginTrans();
    bool sent = false;
    int shownWhileWaiting = -1;
    QTimer look;
    // This handler runs inside the wait window's event loop while BeginTrans is blocked. It acts
    // once, when the active modal window is frmLockWait.
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (sent || !box || box->objectName() != "frmLockWait") return;
        sent = true;
        Send(c, "Counter 2: need change");
        EXPECT_TRUE(WaitFor([&] { return main->TCP1()->WaitingTexts() == 1; }));
        Send(c, "Counter 2: done");
        EXPECT_TRUE(WaitFor([&] { return main->TCP1()->WaitingTexts() == 2; }));
        // Extra event rounds give the listener every chance to show a box before the count is
        // taken.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        shownWhileWaiting = prompt.Count();
        // Ending other's transaction lets shop's BeginTrans return.
        other.CommitTrans();
    });
    // Polls every 5 ms. BeginTrans does not return until this handler has committed other.
    look.start(5);
    shop.BeginTrans();
    // Stopped so the handler cannot fire again after the wait.
    look.stop();
    ASSERT_TRUE(sent);
    EXPECT_EQ(shownWhileWaiting, 0);
    // the lock held: still waiting
    shop.Execute("insert into Vouchers values (13, 700)");
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(prompt.Count(), 0);
    // Only the commit ends the write. The two waiting texts then show in the order they were
    // received.
    shop.CommitTrans();
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 2; }));
    EXPECT_EQ(prompt.shown[0].text, "Counter 2: need change");
    EXPECT_EQ(prompt.shown[1].text, "Counter 2: done");
    EXPECT_EQ(prompt.shown[1].title, "Server");
}

// --- the message window ---

class MessageWindowTest : public ::testing::Test {
  protected:
    // A local QTcpServer stands for a counter. Every accepted socket is kept in accepted, and
    // everything any of them receives is appended to received. The window takes its port and host
    // prefix from settings, so both are set before the window is built.
    void SetUp() override {
        session.prompt = &prompt;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // Drains all pending connections, because one newConnection signal may cover several.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                accepted.push_back(s);
                QObject::connect(s, &QTcpSocket::readyRead,
                                 [this, s] { received += s->readAll(); });
            }
        });
        // frmMessage connects to this port for whatever host is typed.
        settings.MessagePort = server.serverPort();
        settings.CounterHostPrefix = "Till";
        window = std::make_unique<core::frmMessage>(session, settings);
        window->Load();
    }

    // Types the host into the combo box's edit field and calls the Connect handler directly.
    void ConnectTo(const QString& host) {
        window->CounterList->setEditText(host);
        window->Command1_Click();
    }

    core::Session session;
    fixtures::ScriptedPrompt prompt;
    core::MessageSettings settings;
    QTcpServer server;
    std::vector<QTcpSocket*> accepted;
    QByteArray received;
    std::unique_ptr<core::frmMessage> window;
};

// Press on each button must reach its handler. Connect's box shows that the connection came up
// before the text is sent.
TEST_F(MessageWindowTest, ButtonsRunTheirHandlers) {
    window->CounterList->setEditText("127.0.0.1");
    window->Command1->Press();
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 1; }));
    window->MessageBox->setPlainText("pressed");
    window->cmdSend->Press();
    ASSERT_TRUE(WaitFor([&] { return received == "pressed"; }));
}

// Load fills the counter list with the prefix followed by 1 to 10, for example Till1 through
// Till10.
TEST_F(MessageWindowTest, LoadListsTenCounterHostsAndTheCaption) {
    EXPECT_EQ(window->windowTitle(), "Message Box");
    QStringList rows;
    for (int i = 0; i < window->CounterList->count(); ++i) rows << window->CounterList->itemText(i);
    EXPECT_EQ(rows, QStringList({"Till1", "Till2", "Till3", "Till4", "Till5", "Till6", "Till7",
                                 "Till8", "Till9", "Till10"}));
    EXPECT_EQ(window->Command1->text(), "Connect");
    EXPECT_EQ(window->cmdSend->text(), "Send");
    EXPECT_EQ(window->CashDraw->text(), "Cash Draw");
}

TEST_F(MessageWindowTest, SendDeliversTheExactBytesOverOneConnection) {
    ConnectTo("127.0.0.1");
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 1; }));
    // A successful connect is reported by a single box.
    EXPECT_EQ(prompt.Last().text, "connection successful");

    window->MessageBox->setPlainText(QString::fromUtf8("Close counter 3\nCafé € 5"));
    window->cmdSend_Click();
    // The newline goes out as CR LF, and each other character goes out as one byte of the code
    // page.
    const QByteArray first("Close counter 3\r\nCaf\xE9 \x80 5");
    ASSERT_TRUE(WaitFor([&] { return received.size() >= first.size(); }));
    EXPECT_EQ(received, first);
    EXPECT_EQ(window->MessageBox->toPlainText(), QString::fromUtf8("Close counter 3\nCafé € 5"))
        << "the box is not cleared";

    window->MessageBox->setPlainText("again");
    window->cmdSend_Click();
    // The earlier bytes plus the five bytes of "again".
    ASSERT_TRUE(WaitFor([&] { return received.size() >= first.size() + 5; }));
    EXPECT_EQ(received, first + "again");
    // One accepted socket, so Send reuses the connection made by Connect.
    EXPECT_EQ(accepted.size(), 1u) << "later sends use the same connection";
    // Sending adds no boxes; the only box is the connect report.
    EXPECT_EQ(prompt.Count(), 1);
}

// An empty host and a host of blanks are both treated as blank. No connection is tried and nothing
// is said.
TEST_F(MessageWindowTest, BlankHostDoesNothing) {
    for (const char* host : {"", "   "}) {
        ConnectTo(host);
        // Checked at once: any connection attempt would have left the unconnected state.
        EXPECT_EQ(window->TCP1->state(), QAbstractSocket::UnconnectedState);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_TRUE(accepted.empty());
}

// Without a connection, Send shows one box mentioning that there is no connection and writes
// nothing.
TEST_F(MessageWindowTest, SendWithoutAConnectionSaysSoAndSendsNothing) {
    window->MessageBox->setPlainText("hello");
    window->cmdSend_Click();
    // The box is shown synchronously, before any events are processed.
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("no connection"), std::string::npos);
    QCoreApplication::processEvents();
    EXPECT_TRUE(accepted.empty());
    EXPECT_TRUE(received.isEmpty());
}

// A port freed by closing its server refuses the connection. This is reported by a box whose text
// starts with "connection failed".
TEST_F(MessageWindowTest, AFailedConnectionIsReported) {
    quint16 closedPort;
    {
        // Closed at the end of the scope, so closedPort is known but nothing listens on it.
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
        closedPort = gone.serverPort();
    }
    settings.MessagePort = closedPort;
    // A new window is needed, because the port is read from settings when the window is built.
    window = std::make_unique<core::frmMessage>(session, settings);
    window->Load();
    ConnectTo("127.0.0.1");
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 1; }));
    // rfind from position 0 checks that the text starts with the phrase.
    EXPECT_EQ(prompt.Last().text.rfind("connection failed", 0), 0u) << prompt.Last().text;
}

// Only the emptiness check ignores blanks. The host with its trailing blank is connected to and
// kept, as typed, in peerName.
TEST_F(MessageWindowTest, HostWithATrailingBlankIsUsedAsTyped) {
    ConnectTo("127.0.0.1 ");
    EXPECT_NE(window->TCP1->state(), QAbstractSocket::UnconnectedState)
        << "the blank passes the emptiness test";
    EXPECT_EQ(window->TCP1->peerName(), "127.0.0.1 ");
}

// A second Connect while already connected shows a box saying so and keeps the first connection,
// so later sends still go through it.
TEST_F(MessageWindowTest, ASecondConnectKeepsTheFirstConnection) {
    ConnectTo("127.0.0.1");
    ASSERT_TRUE(WaitFor([&] { return prompt.Count() >= 1 && accepted.size() == 1; }));
    ConnectTo("127.0.0.1");
    // The second box comes synchronously, with no wait.
    ASSERT_EQ(prompt.Count(), 2);
    EXPECT_NE(prompt.Last().text.find("already"), std::string::npos);
    window->MessageBox->setPlainText("still here");
    window->cmdSend_Click();
    ASSERT_TRUE(WaitFor([&] { return received == "still here"; }));
    EXPECT_EQ(accepted.size(), 1u);
}

// The window from the menu, with the main window's settings.
TEST(MessageMenu, TheMessageMenuShowsTheOneSharedMessageWindow) {
    // Two clicks of the Message menu give one frmMessage from RegisterCoreWindows. It is built
    // with the main window's settings, so its list starts with the prefix set here.
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    session.prompt = &prompt;
    core::WindowRegistry registry;
    core::RegisterCoreWindows(registry);
    core::frmMain main(session, registry);
    main.messageSettings().CounterHostPrefix = "POS";
    main.mnuMessage_Click();
    main.mnuMessage_Click();
    auto* w = qobject_cast<core::frmMessage*>(main.SharedWindow("frmMessage"));
    ASSERT_NE(w, nullptr);
    // One child, because the second click brought the same window forward.
    EXPECT_EQ(main.ChildWindows().size(), 1);
    EXPECT_EQ(w->CounterList->itemText(0), "POS1");
    EXPECT_EQ(prompt.Count(), 0);
    // The main window's folder registers its own windows; the Setting window
    // is the set-up folder's, registered by the program.
    for (const char* name : {"frmMessage", "frmSplash"}) EXPECT_TRUE(registry.Has(name)) << name;
    // RegisterCoreWindows does not register frmSetting on its own.
    EXPECT_FALSE(registry.Has("frmSetting"));
}

}  // namespace
