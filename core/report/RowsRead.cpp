// The read of a report's rows on a thread of its own (RowsRead), and the
// test's hold on the work off the window's thread (HoldWork).
#include "core/report/RowsRead.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace report {

namespace {

// A stream read through as it is, keeping a copy of its first rows (every
// field) and handing them over once there are `count` of them, or at its
// end when there are fewer.
class FirstRowsStream : public sql::RowStream {
  public:
    FirstRowsStream(std::unique_ptr<sql::RowStream> rows, int count,
                    std::function<void(sql::Recordset)> give)
        : rows_(std::move(rows)), count_(count), give_(std::move(give)) {}
    int FieldCount() const override { return rows_->FieldCount(); }
    const std::string& FieldName(int index) const override { return rows_->FieldName(index); }
    bool Next() override {
        const bool more = rows_->Next();
        if (!give_) return more;
        if (more) {
            if (!started_) {
                std::vector<std::string> names;
                for (int f = 0; f < FieldCount(); ++f) names.push_back(FieldName(f));
                first_ = sql::Recordset(std::move(names));
                started_ = true;
            }
            std::vector<sql::Value> row;
            row.reserve(static_cast<size_t>(FieldCount()));
            for (int f = 0; f < FieldCount(); ++f) row.push_back(rows_->Field(f));
            first_.AddRow(std::move(row));
        }
        if (!more || first_.RecordCount() >= count_) {
            if (started_) give_(std::move(first_));
            give_ = nullptr;
        }
        return more;
    }
    const sql::Value& Field(int index) const override { return rows_->Field(index); }
    long long RecordsAffected() const override { return rows_->RecordsAffected(); }

  private:
    std::unique_ptr<sql::RowStream> rows_;
    int count_;
    std::function<void(sql::Recordset)> give_;
    sql::Recordset first_;
    bool started_ = false;
};
}  // namespace

std::shared_ptr<const sql::Recordset> RowsRead::FirstRows() {
    std::lock_guard<std::mutex> hold(lock_);
    return first_;
}

std::shared_ptr<RowsRead> RowsRead::Start(std::shared_ptr<sql::Connection> reader, Fetch fetch,
                                          long long rows, int waitMs) {
    std::shared_ptr<RowsRead> read(new RowsRead);
    read->reader_ = std::move(reader);
    read->atOnce_ = rows > 0 || waitMs > 0;
    RowsRead* r = read.get();  // the thread ends before the object (Stop)
    read->thread_ = std::thread([r, fetch = std::move(fetch)] {
        const Watch watch = [r](std::unique_ptr<sql::RowStream> stream) {
            return std::make_unique<FirstRowsStream>(
                std::move(stream), kFirstRows, [r](sql::Recordset first) {
                    auto held = std::make_shared<const sql::Recordset>(std::move(first));
                    std::lock_guard<std::mutex> hold(r->lock_);
                    r->first_ = std::move(held);
                });
        };
        try {
            r->read_ = std::make_shared<const sql::Recordset>(
                fetch(*r->reader_, &r->rows_, &r->stop_, watch));
            // a run that counted its work before its rows goes on from
            // there: the bar's count never goes back
            r->rows_ = std::max<long long>(r->rows_.load(), r->read_->RecordCount());
        } catch (...) {
            if (!r->stop_) r->error_ = std::current_exception();
        }
        HoldWork::At(HoldWork::Work::Read, r->stop_);
        {
            // the connection goes here, on the thread that used it
            std::lock_guard<std::mutex> hold(r->lock_);
            r->reader_.reset();
            r->done_ = true;
        }
        r->ended_.notify_all();
    });
    QElapsedTimer waited;
    waited.start();
    while (!read->done_ && read->rows_ < rows && waited.elapsed() < waitMs) {
        {
            std::unique_lock<std::mutex> hold(read->lock_);
            read->ended_.wait_for(hold, std::chrono::milliseconds(20),
                                  [&] { return read->done_.load(); });
        }
        if (!read->done_ && waited.elapsed() >= 200)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (read->done_ && read->thread_.joinable()) read->thread_.join();
    return read;
}

namespace {

std::mutex holdLock;

std::shared_ptr<const HoldWork::Hold> held;  // under holdLock
}  // namespace

HoldWork::HoldWork(Hold hold) {
    std::lock_guard<std::mutex> lock(holdLock);
    before_ = std::exchange(held, std::make_shared<const Hold>(std::move(hold)));
}

HoldWork::~HoldWork() {
    std::lock_guard<std::mutex> lock(holdLock);
    held = std::move(before_);
}

void HoldWork::At(Work work, const std::atomic<bool>& stop) {
    std::shared_ptr<const Hold> hold;
    {
        std::lock_guard<std::mutex> lock(holdLock);
        hold = held;
    }
    if (hold && *hold) (*hold)(work, stop);
}

namespace {

std::atomic<long long> shortRows{RowsRead::kShortRows};

std::atomic<int> shortWait{RowsRead::kShortWait};
}  // namespace

RowsRead::ShortRead::ShortRead(long long rows, int waitMs)
    : rowsBefore_(shortRows.exchange(rows)), waitBefore_(shortWait.exchange(waitMs)) {}
RowsRead::ShortRead::~ShortRead() {
    shortRows = rowsBefore_;
    shortWait = waitBefore_;
}

long long RowsRead::ShortRead::Rows() {
    return shortRows;
}

int RowsRead::ShortRead::WaitMs() {
    return shortWait;
}

RowsRead::~RowsRead() {
    Stop();
}

void RowsRead::Stop() {
    stop_ = true;
    {
        // An interrupt reaches only a statement under way: one the thread
        // starts just after it (still opening its connection or preparing)
        // would run to its end, which for a long sort or sum is minutes. So
        // it is said again until the thread has ended.
        std::unique_lock<std::mutex> hold(lock_);
        while (!done_) {
            if (reader_) reader_->Interrupt();
            ended_.wait_for(hold, std::chrono::milliseconds(10), [this] { return done_.load(); });
        }
    }
    if (thread_.joinable()) thread_.join();
}

std::shared_ptr<const sql::Recordset> RowsRead::Rows() {
    if (thread_.joinable()) thread_.join();
    if (error_) std::rethrow_exception(error_);
    return read_;
}

}  // namespace report
