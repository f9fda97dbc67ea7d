#pragma once
// The rows of a report read off the window's thread.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"

namespace report {

// A report's rows read by `fetch` through a connection of their own
// (Connection::NewReader) on a thread of their own.
class RowsRead {
  public:
    // watch: what the fetch reads its rows through, so that the first of
    // them are seen as they come (FirstRows).
    using Watch = std::function<std::unique_ptr<sql::RowStream>(std::unique_ptr<sql::RowStream>)>;
    using Fetch =
        std::function<sql::Recordset(sql::Connection& reader, std::atomic<long long>* read,
                                     const std::atomic<bool>* stop, const Watch& watch)>;
    // Starts the read and waits for a short one: returns once the rows are
    // in (Done), or once `rows` rows have been read or `waitMs` milliseconds
    // have passed; the window repaints while it waits past a moment.
    static std::shared_ptr<RowsRead> Start(std::shared_ptr<sql::Connection> reader, Fetch fetch,
                                           long long rows, int waitMs);
    // What the program waits for: as many rows as a report laid out on the
    // window's thread (ReportViewer::BackgroundFrom), or 120 ms: keys and
    // clicks wait meanwhile, and the click's own work and the report
    // window's making come on top, all within a quarter of a second; a
    // longer read goes on behind the report window's bar and Cancel.
    static constexpr long long kShortRows = 20000;
    static constexpr int kShortWait = 120;
    // The read the program waits for (StartReadingRows) while one lives
    // (the one before comes back after it): a test makes every read a long
    // one with {0, 0}.
    class ShortRead {
      public:
        ShortRead(long long rows, int waitMs);
        ~ShortRead();
        ShortRead(const ShortRead&) = delete;
        ShortRead& operator=(const ShortRead&) = delete;
        static long long Rows();
        static int WaitMs();

      private:
        long long rowsBefore_;
        int waitBefore_;
    };
    ~RowsRead();
    RowsRead(const RowsRead&) = delete;
    RowsRead& operator=(const RowsRead&) = delete;

    bool Done() const { return done_; }
    // Done within the wait its start allowed: the caller takes the rows as a
    // read at once. A start that allowed none ({0, 0}: a test making every
    // read a long one) is never read at once, however soon it ends.
    bool DoneAtOnce() const { return atOnce_ && done_; }
    long long RowsSoFar() const { return rows_; }
    // The first rows, every field of each, as soon as kFirstRows of them
    // are read (or all, when fewer); null before (or when the fetch read
    // through no watch).
    std::shared_ptr<const sql::Recordset> FirstRows();
    static constexpr int kFirstRows = 2000;
    // Once done: the rows; a read that failed throws its error.
    std::shared_ptr<const sql::Recordset> Rows();
    // Stops the read (the query itself) and waits for its thread.
    void Stop();

  private:
    RowsRead() = default;
    std::mutex lock_;
    std::condition_variable ended_;
    std::shared_ptr<sql::Connection> reader_;
    std::atomic<long long> rows_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    bool atOnce_ = true;
    std::shared_ptr<const sql::Recordset> read_;
    std::shared_ptr<const sql::Recordset> first_;  // under lock_
    std::exception_ptr error_;
    std::thread thread_;
};

// A test's hold on the report's work off the window's thread, to act while
// the viewer is in the state that work keeps it in: while one lives, a read
// whose rows are all read (RowsRead) and a layout (ReportViewer) each call
// it before they say they are done, with their stop flag. The hold returns
// when the test lets the work go on, or once the flag is set (the work was
// stopped).
class HoldWork {
  public:
    enum class Work { Read, Layout };
    using Hold = std::function<void(Work work, const std::atomic<bool>& stop)>;
    explicit HoldWork(Hold hold);
    ~HoldWork();
    HoldWork(const HoldWork&) = delete;
    HoldWork& operator=(const HoldWork&) = delete;
    // Where the work stops while a hold lives.
    static void At(Work work, const std::atomic<bool>& stop);

  private:
    std::shared_ptr<const Hold> before_;
};

}  // namespace report
