#pragma once
// A window's long run that holds a transaction open (a counter's bills going
// to the office, a counter's item list going to its till) lets the window's
// events run between its pieces, so that the bar moves and its Stop button
// can be pressed. Any other click or key (or the desktop's close of a
// window) could reach a window whose save would join that transaction and go
// with it if it failed, or start a second run: while a StopOnlyInput lives it
// is held, and given back in its order when the StopOnlyInput ends. Timers
// wait too: a window's timer that writes would write into the same
// transaction.
//
//   ui::StopOnlyInput held(cmdStop);   // from the run's first piece
//   ... between two pieces: held.Between(); if (stopAsked_) ...
//   // the run's transaction is done: `held` ends, the input goes on

#include <QElapsedTimer>
#include <memory>

class QWidget;

namespace ui {

class StopOnlyInput {
  public:
    explicit StopOnlyInput(QWidget* stop);
    ~StopOnlyInput();
    StopOnlyInput(const StopOnlyInput&) = delete;
    StopOnlyInput& operator=(const StopOnlyInput&) = delete;

    // Runs the window's events, the held ones excepted, when they have not
    // run for a moment (so that a run of many small pieces is not slowed).
    void Between();

    // How often Between lets the events run.
    static constexpr qint64 kEveryMs = 40;

  private:
    class Filter;
    std::unique_ptr<Filter> filter_;
    QElapsedTimer since_;  // since the events last ran
};

}  // namespace ui
