/*
 * Exercises the control layer through a live window and through loose controls. SetUp builds an
 * EntryWindow on a Session whose prompt is a scripted recorder, shows it and makes it active; each
 * test then drives keys, focus and handler callbacks and checks what the controls report. Handlers
 * such as KeyPress and KeyStroke receive the key code by reference: setting it to zero cancels the
 * key, and any other value replaces it. A handler that throws is reported through the session's
 * prompt when its control has a window, and otherwise through the reporter set by
 * SetErrorReporter.
 */
#include "core/ui/Controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDate>

#include "core/Session.h"
#include "core/SessionWindow.h"
#include "core/ui/Clock.h"
#include "core/ui/Keys.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "core/ui/Window.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/ShownText.h"

namespace {

// A window with three boxes in tab order and a cancel button.
class EntryWindow : public core::SessionWindow {
  public:
    // Members are initialised in declaration order before this body runs, so the boxes and button
    // are created as txtCode, txtName, txtCost, cmdClose; the geometries only place them one under
    // another.
    explicit EntryWindow(core::Session& s) : core::SessionWindow(s) {
        SetCaption("Entry");
        txtCode.setGeometry(0, 0, 80, 20);
        txtName.setGeometry(0, 30, 80, 20);
        txtCost.setGeometry(0, 60, 80, 20);
        cmdClose.setGeometry(0, 90, 80, 20);
        SetCancelButton(&cmdClose);
        // Pressing the button by mouse, by Press() or by Esc through the cancel button runs Unload
        // through cmdClose_Click.
        cmdClose.Click = [this] { cmdClose_Click(); };
    }
    void Form_Load() override { ++loads; }
    // Counts each unload attempt before deciding; setting cancel to 1 makes Unload return false
    // and leaves the window loaded and visible.
    void Form_Unload(int& cancel) override {
        ++unloads;
        cancel = refuseUnload ? 1 : 0;
    }
    void cmdClose_Click() { Unload(); }

    ui::TextBox txtCode{this, "txtCode"};
    ui::TextBox txtName{this, "txtName"};
    ui::NumberBox txtCost{this, "txtCost"};
    ui::CommandButton cmdClose{this, "cmdClose", "&Close"};
    int loads = 0;
    int unloads = 0;
    // When true, Form_Unload cancels each unload that is asked for.
    bool refuseUnload = false;
};

class ControlsTest : public ::testing::Test {
  protected:
    // The prompt is attached before the window is built, so errors raised from then on are
    // recorded rather than shown. Activating the window and processing events lets setFocus and
    // the synthetic key presses reach the widgets.
    void SetUp() override {
        session.prompt = &prompt;
        w = std::make_unique<EntryWindow>(session);
        w->Show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
    }
    // Destruction runs in reverse order: the window goes first, then the session, then the prompt,
    // so the session's prompt pointer never outlives its target while the window uses it.
    fixtures::ScriptedPrompt prompt;
    core::Session session;
    std::unique_ptr<EntryWindow> w;
};

// Enter passes the focus to the next box in the chain, as Tab does.
TEST_F(ControlsTest, EnterMovesTheFocusOnLikeTab) {
    w->txtCode.setFocus();
    ASSERT_TRUE(w->txtCode.hasFocus());
    ui::PressKey(w->txtCode, ui::kKeyEnter);
    EXPECT_TRUE(w->txtName.hasFocus());
    ui::PressKey(w->txtName, ui::kKeyEnter);
    EXPECT_TRUE(w->txtCost.hasFocus());
}

TEST_F(ControlsTest, KeyPressSeesEnterAsThirteenAndCanCancelIt) {
    std::vector<int> seen;
    w->txtCode.KeyPress = [&](int& k) {
        seen.push_back(k);
        if (k == ui::kKeyEnter) k = 0;  // the window handles Enter itself
    };
    w->txtCode.setFocus();
    ui::PressKey(w->txtCode, ui::kKeyEnter);
    EXPECT_TRUE(w->txtCode.hasFocus());
    ui::TypeText(w->txtCode, "a1");
    // Enter arrives as 13 and characters as their codes, so the list is {13, 97, 49}. Cancelling
    // Enter kept the focus in txtCode, and the typed characters still reached the text.
    EXPECT_EQ(seen, (std::vector<int>{13, 'a', '1'}));
    EXPECT_EQ(w->txtCode.Text(), "a1");
}

TEST_F(ControlsTest, EnterStaysWhenTheBoxDoesNotMoveOn) {
    w->txtName.EnterMovesFocus = false;
    w->txtName.setFocus();
    ui::PressKey(w->txtName, ui::kKeyEnter);
    EXPECT_TRUE(w->txtName.hasFocus());
}

TEST_F(ControlsTest, KeyPressCanReplaceOrSwallowACharacter) {
    w->txtName.KeyPress = [](int& k) {
        // For 'b' (98) this gives 98 - 97 + 65 = 66, 'B'. The '-' is zeroed and so never reaches
        // the box, and "ab-c" leaves "ABC".
        if (k >= 'a' && k <= 'z') k = k - 'a' + 'A';
        if (k == '-') k = 0;
    };
    w->txtName.setFocus();
    ui::TypeText(w->txtName, "ab-c");
    EXPECT_EQ(w->txtName.Text(), "ABC");
}

TEST_F(ControlsTest, FunctionKeysArriveAsKeyStrokeCodes) {
    std::vector<int> codes;
    w->txtCode.KeyStroke = [&](int& code, int shift) { codes.push_back(code); };
    w->txtCode.setFocus();
    for (int k :
         {ui::kKeyF2, ui::kKeyF3, ui::kKeyF4, ui::kKeyF5, ui::kKeyF6, ui::kKeyF8, ui::kKeyF9})
        ui::PressKey(w->txtCode, k);
    // F2 to F6 give 113 to 117, and F8 and F9 give 119 and 120. F7 is not pressed, so 118 is
    // absent.
    EXPECT_EQ(codes, (std::vector<int>{113, 114, 115, 116, 117, 119, 120}));
}

TEST_F(ControlsTest, PunctuationNeverArrivesAsTheCodeOfANamedKey) {
    std::vector<int> codes;
    std::vector<int> chars;
    w->txtCost.KeyStroke = [&](int& code, int) { codes.push_back(code); };
    w->txtCost.KeyPress = [&](int& k) { chars.push_back(k); };
    w->txtCost.setFocus();
    ui::TypeText(w->txtCost, "1.5-");
    ui::PressKey(w->txtCost, ui::kKeyDelete);
    // KeyStroke sees key codes, so '.' arrives as 190 and '-' as 189. KeyPress sees the characters
    // themselves. Delete reaches KeyStroke but not KeyPress.
    EXPECT_EQ(codes, (std::vector<int>{'1', 190, '5', 189, ui::kKeyDelete}));
    EXPECT_EQ(chars, (std::vector<int>{'1', '.', '5', '-'}));
    EXPECT_EQ(w->txtCost.Text(), "1.5-");
}

TEST_F(ControlsTest, KeyStrokeCancellingAKeyKeepsItFromTheBox) {
    w->txtCode.KeyStroke = [&](int& code, int) {
        // The letter x arrives at KeyStroke as the upper-case code 'X'. Zeroing it here keeps it
        // out of the box, so "axb" leaves "ab".
        if (code == 'X') code = 0;
    };
    w->txtCode.setFocus();
    ui::TypeText(w->txtCode, "axb");
    EXPECT_EQ(w->txtCode.Text(), "ab");
}

TEST_F(ControlsTest, ChangeGotFocusAndLostFocusAreReported) {
    int changes = 0, got = 0, lost = 0;
    w->txtName.Change = [&] { ++changes; };
    w->txtName.GotFocus = [&] { ++got; };
    w->txtName.LostFocus = [&] { ++lost; };
    w->txtName.setFocus();
    ui::TypeText(w->txtName, "ab");
    w->txtName.SetText("set by the program");
    w->txtCost.setFocus();
    // Two typed characters and one SetText from the program make three Change calls. Moving the
    // focus in and then out gives one GotFocus and one LostFocus.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(lost, 1);
}

TEST_F(ControlsTest, EscPressesTheCancelButtonWhichUnloads) {
    EXPECT_EQ(w->loads, 1);
    // The key goes to the window itself. Esc presses the cancel button, whose Click unloads and
    // hides the window.
    ui::PressKey(*w, ui::kKeyEscape);
    EXPECT_EQ(w->unloads, 1);
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_FALSE(w->isVisible());
    // Showing it again runs its opening anew.
    w->Show();
    // Showing an unloaded window runs Form_Load again.
    EXPECT_EQ(w->loads, 2);
    // Esc typed in a box reaches the window too.
    QApplication::setActiveWindow(w.get());
    w->txtName.setFocus();
    // Esc pressed inside a box reaches the window's cancel button as well.
    ui::PressKey(w->txtName, ui::kKeyEscape);
    EXPECT_EQ(w->unloads, 2);
    EXPECT_FALSE(w->IsLoaded());
}

TEST_F(ControlsTest, UnloadCanBeRefused) {
    w->refuseUnload = true;
    // Unload reports the refusal by returning false.
    EXPECT_FALSE(w->Unload());
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ControlsTest, AnErrorInAHandlerIsShownAndTheProgramGoesOn) {
    w->txtCode.KeyPress = [](int&) { throw std::runtime_error("no such table: Itemz"); };
    w->txtCode.setFocus();
    ui::TypeText(w->txtCode, "a");
    // The exception from KeyPress is shown once with the Critical icon, under the program title,
    // and the program goes on.
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "no such table: Itemz");
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Critical);
    EXPECT_EQ(prompt.Last().title, prompt.ProgramTitle());
    // The key went on as typed.
    EXPECT_EQ(w->txtCode.Text(), "a");
}

TEST_F(ControlsTest, ControlsAreFoundByNameIgnoringCase) {
    EXPECT_EQ(w->Control("TXTNAME"), &w->txtName);
    EXPECT_EQ(w->ControlAs<ui::NumberBox>("txtcost"), &w->txtCost);
    // ControlAs gives null when the named control exists but is of another type. Control gives
    // null when no control has the name.
    EXPECT_EQ(w->ControlAs<ui::NumberBox>("txtName"), nullptr);
    EXPECT_EQ(w->Control("nothing"), nullptr);
}

TEST(NumberOf, TheNumberAtTheStartOfTheText) {
    struct Case {
        const char* text;
        double n;
    };
    // Leading blanks are skipped and a leading signed number is read up to the first character
    // that cannot continue it: "-3x" gives -3. A text with no leading number gives 0.
    const Case cases[] = {{"750 ml", 750}, {"  12.5", 12.5}, {"abc", 0}, {"", 0}, {"-3x", -3}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ui::NumberOf(c.text), c.n) << c.text;
    // This box is built with 2, and SetNumber(7.5) shows 7.50 in it. Number() reads the leading 45
    // of " 45 rupees".
    ui::NumberBox box(nullptr, "Price", 2);
    box.SetText(" 45 rupees");
    EXPECT_DOUBLE_EQ(box.Number(), 45);
    box.SetNumber(7.5);
    EXPECT_EQ(box.Text(), "7.50");
    ui::TextBox plain;
    // A plain TextBox shows 1e7 as "10000000", with no exponent form.
    plain.SetNumber(1e7);
    EXPECT_EQ(plain.Text(), "10000000");
}

TEST(DateBox, ShowsDayMonthYearAndReportsOnlyChosenDates) {
    // FixedToday pins today's date for this scope, and a new DateBox starts on that date.
    ui::FixedToday today(QDate(2011, 2, 27));
    ui::DateBox d(nullptr, "HisDate");
    EXPECT_EQ(d.Value(), QDate(2011, 2, 27));
    int chosen = 0;
    d.DateChosen = [&] { ++chosen; };
    // SetValue is silent. Only ChooseDate fires DateChosen. Text shows day/month/year and IsoText
    // year-month-day, so 4 March 2011 reads "04/03/2011" and "2011-03-04".
    d.SetValue(QDate(2011, 3, 4));
    EXPECT_EQ(d.Text(), "04/03/2011");
    EXPECT_EQ(d.IsoText(), "2011-03-04");
    EXPECT_EQ(chosen, 0);
    d.ChooseDate(QDate(2011, 3, 5));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(d.Text(), "05/03/2011");
}

TEST(DateBox, EnterReachesKeyPress) {
    ui::DateBox d(nullptr, "ddDate");
    int seen = 0;
    d.KeyPress = [&](int& k) {
        seen = k;
        k = 0;
    };
    // Even with no parent window, Enter reaches KeyPress as 13.
    ui::PressKey(d, ui::kKeyEnter);
    EXPECT_EQ(seen, 13);
}

TEST(EndProgram, TheCallIsObservedWithItsCode) {
    fixtures::EndProgramRecorder rec;
    EXPECT_FALSE(rec.Ended());
    // The recorder observes the call with its code 3, and the test process runs on after it.
    ui::EndProgram(3);
    EXPECT_TRUE(rec.Ended());
    EXPECT_EQ(rec.Code(), 3);
}

// BusyDepth counts the live BusyCursor holders. Ending the inner one leaves the outer one's wait
// cursor. Release removes the override once, and a second Release or the later destructor adds no
// further removal.
TEST(BusyCursor, ShowsTheHourglassAndNestsSafely) {
    ASSERT_EQ(fixtures::BusyDepth(), 0);
    {
        ui::BusyCursor outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            ui::BusyCursor inner;
            EXPECT_EQ(fixtures::BusyDepth(), 2);
        }
        // The inner one ending leaves the hourglass of the outer one.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        outer.Release();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        outer.Release();  // twice is harmless
        EXPECT_EQ(fixtures::BusyDepth(), 0);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(CheckBoxAndLabel, ValuesAndCaptions) {
    ui::CheckBox chk(nullptr, "AllD", "All");
    int clicks = 0;
    chk.Click = [&] { ++clicks; };
    chk.SetValue(1);
    EXPECT_EQ(chk.Value(), 1);
    // click() toggles the checked state from 1 to 0 and fires Click once.
    chk.click();
    EXPECT_EQ(chk.Value(), 0);
    EXPECT_EQ(clicks, 1);
    ui::CommandButton b(nullptr, "btnSave", "&Save");
    int pressed = 0;
    b.Click = [&] { ++pressed; };
    // Press on a disabled button runs no Click.
    b.setEnabled(false);
    b.Press();
    EXPECT_EQ(pressed, 0);
    b.setEnabled(true);
    b.Press();
    EXPECT_EQ(pressed, 1);
}

TEST(StatusBar, PanelsByIndexAndKey) {
    ui::FixedToday today(QDate(2011, 2, 27));
    ui::StatusBar bar(nullptr, "StatusBar1");
    // AddPanel returns the new panel's index. Its key "msg" is later matched ignoring case, and an
    // unknown key throws instead of giving an index.
    const int text = bar.AddPanel(ui::StatusBar::PanelStyle::Text, "Ready", 0, "msg");
    // A Date-style panel shows today as dd/MM/yyyy, here the pinned 27/02/2011.
    const int date = bar.AddPanel(ui::StatusBar::PanelStyle::Date);
    EXPECT_EQ(bar.PanelCount(), 2);
    EXPECT_EQ(bar.PanelIndex("MSG"), text);
    bar.SetPanelText(text, "admin");
    EXPECT_EQ(bar.PanelText(0), "admin");
    EXPECT_EQ(bar.PanelText(date), "27/02/2011");
    EXPECT_ANY_THROW(bar.PanelIndex("none"));
}

// Labels and status panels show stored texts (a user's name, a shop's name, a
// counter's state): markup in them is shown as typed, never rendered.
TEST(LabelsAndPanels, ShowMarkupAsItStands) {
    // The text carries markup. The test passes only if the label and the panel show it as plain
    // characters.
    const std::string text = "<b>Ali</b><img src=\"/etc/hostname\">";
    ui::Label label(nullptr, "lblUser");
    label.SetCaption(text);
    EXPECT_EQ(fixtures::ShownText(label).toStdString(), text);
    ui::StatusBar bar(nullptr, "StatusBar1");
    const int panel = bar.AddPanel(ui::StatusBar::PanelStyle::Text, "Ready");
    bar.SetPanelText(panel, text);
    QLabel* shown = nullptr;
    // The panel's label is found by matching its text among the bar's child QLabels; when several
    // match, the last one wins.
    for (QLabel* l : bar.findChildren<QLabel*>())
        if (l->text().toStdString() == text) shown = l;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(fixtures::ShownText(*shown).toStdString(), text);
}

TEST(TabControl, ReportsTheTabChosen) {
    ui::TabControl tabs(nullptr, "TabList");
    tabs.AddPage("Items");
    tabs.AddPage("Item History");
    int previous = -1;
    tabs.TabChosen = [&](int p) { previous = p; };
    tabs.SetTab(1);
    EXPECT_EQ(tabs.Tab(), 1);
    // TabChosen receives the tab being left: the move from 0 to 1 passes 0.
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(tabs.TabCaption(1), "Item History");
}

}  // namespace

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

TEST(Window, AnMdiChildShowsAndUnloadsWithItsFrame) {
    core::Session session;
    QMdiArea area;
    area.resize(600, 400);
    area.show();
    // The window is created with new because addSubWindow hands it to a QMdiSubWindow owned by the
    // area.
    auto* w = new EntryWindow(session);
    QMdiSubWindow* sub = area.addSubWindow(w);
    w->Show();
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(w->loads, 1);
    // Unloading hides the MDI frame too, not only the window inside it.
    w->cmdClose.Press();
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_FALSE(sub->isVisible());
}

}  // namespace

#include <QMessageBox>
#include <QTimer>

#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "core/ui/QtPrompt.h"
#include "fixtures/ScriptedPrompt.h"
namespace {

// The five controls of different kinds are created in order, which gives the focus chain. Enter
// moves on from each of them except the grid.
TEST(FocusNext, EnterWalksThroughEveryKindOfControlInTabOrder) {
    QWidget w;
    ui::TextBox first(&w, "first");
    ui::DateBox date(&w, "date");
    ui::DataCombo combo(&w, "combo");
    ui::DataGrid grid(&w, "grid");
    ui::TextBox last(&w, "last");
    int y = 0;
    for (QWidget* c : std::initializer_list<QWidget*>{&first, &date, &combo, &grid, &last}) {
        c->setGeometry(0, y, 120, 24);
        y += 30;
    }
    w.show();
    QApplication::setActiveWindow(&w);
    first.setFocus();
    ui::PressKey(first, ui::kKeyEnter);
    EXPECT_TRUE(date.hasFocus());
    // The key goes to whichever widget holds the focus at that moment, which may be an inner
    // widget of the control rather than the control itself.
    ui::PressKey(*QApplication::focusWidget(), ui::kKeyEnter);
    EXPECT_TRUE(combo.hasFocus());
    ui::PressKey(*QApplication::focusWidget(), ui::kKeyEnter);
    EXPECT_TRUE(grid.hasFocus());
    // The grid keeps Enter for itself.
    ui::PressKey(*QApplication::focusWidget(), ui::kKeyEnter);
    EXPECT_TRUE(grid.hasFocus());
}

TEST(QtPrompt, ShowsTheProgramTitleAndMapsTheButtons) {
    ui::QtPrompt prompt;
    QString title, text;
    // Message runs modally. This zero timer fires inside its event loop, finds the visible
    // QMessageBox among the top-level widgets, records its title and text, and clicks No, which
    // ends the modal call.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                title = box->windowTitle();
                text = box->text();
                box->button(QMessageBox::No)->click();
            }
    });
    const ui::Answer a =
        prompt.Message("Backup the database?", ui::Buttons::YesNo, ui::Icon::Question);
    // The No button maps to Answer::No.
    EXPECT_EQ(a, ui::Answer::No);
    EXPECT_EQ(title.toStdString(), prompt.ProgramTitle());
    EXPECT_EQ(text, "Backup the database?");
}

TEST(HandlerErrors, WithoutAWindowTheFallbackReporterHearsThem) {
    std::string reported;
    // SetErrorReporter returns the previous reporter so it can be put back. The box has no window,
    // so this reporter receives the error thrown by Change.
    auto old = ui::SetErrorReporter([&](const std::string& m) { reported = m; });
    ui::TextBox box;
    box.Change = [] { throw std::runtime_error("conversion failed"); };
    box.SetText("x");
    // Put back before the test ends, because the installed lambda holds a reference to the local
    // reported. The text set before the throw still stands.
    ui::SetErrorReporter(std::move(old));
    EXPECT_EQ(reported, "conversion failed");
    EXPECT_EQ(box.Text(), "x");
}

}  // namespace

namespace {

// Both option buttons share one parent, and they act as one group: clicking optR clears optP and
// fires optR's Click once.
TEST(OptionButton, OneOfAGroupIsChosen) {
    QWidget w;
    ui::OptionButton optP(&w, "optP", "Purchase");
    ui::OptionButton optR(&w, "OptR", "Return");
    int clicks = 0;
    optR.Click = [&] { ++clicks; };
    optP.SetValue(true);
    optR.click();
    EXPECT_TRUE(optR.Value());
    EXPECT_FALSE(optP.Value());
    EXPECT_EQ(clicks, 1);
}

// Fire runs one tick at once, without waiting for the 300 interval. A tick that throws has its
// message reported and turns the timer off.
TEST(Timer, TicksRunTheHandlerAndAFailingTickStopsTheTimer) {
    ui::Timer t(nullptr, "Timer1", 300);
    int ticks = 0;
    t.OnTimer = [&] { ++ticks; };
    t.SetEnabled(true);
    EXPECT_TRUE(t.Enabled());
    t.Fire();
    EXPECT_EQ(ticks, 1);
    std::string reported;
    auto old = ui::SetErrorReporter([&](const std::string& m) { reported = m; });
    t.OnTimer = [] { throw std::runtime_error("connection lost"); };
    t.Fire();
    ui::SetErrorReporter(std::move(old));
    EXPECT_EQ(reported, "connection lost");
    EXPECT_FALSE(t.Enabled());
}

}  // namespace

namespace {

// Two EntryWindows share one MDI area. From txtCost, Enter reaches cmdClose; with cmdClose
// disabled it wraps to this child's txtCode and not to the other child's.
TEST(FocusNext, EnterStaysInsideItsMdiChild) {
    core::Session session;
    QMdiArea area;
    area.resize(600, 400);
    auto* a = new EntryWindow(session);
    auto* b = new EntryWindow(session);
    area.addSubWindow(a);
    area.addSubWindow(b);
    area.show();
    a->Show();
    b->Show();
    QApplication::setActiveWindow(&area);
    // A widget added by addSubWindow has its QMdiSubWindow as parent, so this cast finds the frame
    // to activate.
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
    a->txtCost.setFocus();
    ASSERT_TRUE(a->txtCost.hasFocus());
    // After the last box comes the button, then the first box again: never
    // a box of the other child.
    ui::PressKey(a->txtCost, ui::kKeyEnter);
    EXPECT_TRUE(a->cmdClose.hasFocus());
    a->txtCost.setFocus();
    a->cmdClose.setEnabled(false);
    ui::PressKey(a->txtCost, ui::kKeyEnter);
    EXPECT_TRUE(a->txtCode.hasFocus());
    EXPECT_FALSE(b->txtCode.hasFocus());
}

}  // namespace

namespace {

// Inherits SessionWindow's constructors and counts each Form_Activate call.
class CountingWindow : public core::SessionWindow {
  public:
    using core::SessionWindow::SessionWindow;
    void Form_Activate() override { ++activations; }
    int activations = 0;
};

TEST(Window, MdiChildrenHearTheirActivation) {
    core::Session session;
    QMdiArea area;
    area.resize(600, 400);
    auto* a = new CountingWindow(session);
    auto* b = new CountingWindow(session);
    area.addSubWindow(a);
    area.addSubWindow(b);
    area.show();
    QApplication::setActiveWindow(&area);
    a->Show();
    b->Show();
    const int aBefore = a->activations;
    const int bBefore = b->activations;
    // b was shown last, so it is active and has been activated at least once. Only that lower
    // bound is checked.
    EXPECT_GE(bBefore, 1);
    // Switching the active frame to a adds exactly one activation to a and none to b.
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
    EXPECT_EQ(a->activations, aBefore + 1);
    EXPECT_EQ(b->activations, bBefore);
}

}  // namespace

namespace {

// The reading rule takes the leading number; a text whose other digits it
// would drop is told apart from one it reads whole.
TEST(NumberReading, DigitsTheRuleWouldDropAreFound) {
    // Each case pairs a text with the value NumberOf reads and with whether DropsDigits finds
    // digits left unread. "1,500.50" reads 1 and leaves "500.50", "1e3" is read whole as 1000, and
    // "Q" has no digits to leave.
    struct Case {
        const char* text;
        double reads;
        bool drops;
    };
    for (const Case& c :
         {Case{"750 ml", 750, false}, Case{"2.5 %", 2.5, false}, Case{"", 0, false},
          Case{"abc", 0, false}, Case{" -12.5", -12.5, false}, Case{"1e3", 1000, false},
          Case{"1,500.50", 1, true}, Case{"x1", 0, true}, Case{"1 2", 1, true},
          Case{"12 pcs of 3", 12, true}, Case{"Q", 0, false}, Case{"1.2.3", 1.2, true}}) {
        EXPECT_DOUBLE_EQ(ui::NumberOf(c.text), c.reads) << c.text;
        // In these cases DropsDigits is true exactly where digits stand beyond what NumberOf took:
        // "x1" reads 0 and leaves the 1.
        EXPECT_EQ(ui::DropsDigits(c.text), c.drops) << c.text;
    }
}

}  // namespace
