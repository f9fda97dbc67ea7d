#include "core/sql/Freeing.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sql {

namespace {

std::mutex holdLock;

std::shared_ptr<const std::function<void()>> held;  // under holdLock

void HoldHere() {
    std::shared_ptr<const std::function<void()>> hold;
    {
        std::lock_guard<std::mutex> lock(holdLock);
        hold = held;
    }
    if (hold && *hold) (*hold)();
}

// The freeing thread: started with the first batch, ended (its batches
// freed) when the program ends.
class Freer {
  public:
    static constexpr std::chrono::milliseconds kQuiet{1500};
    static Freer& Get() {
        static Freer freer;
        return freer;
    }
    ~Freer() {
        {
            std::lock_guard<std::mutex> lock(lock_);
            ending_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    void Add(std::vector<std::shared_ptr<const void>> batch) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            batches_.push_back(std::move(batch));
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        }
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(lock_);
        changed_.wait(lock, [this] { return batches_.empty() && !busy_; });
    }

  private:
    Freer() = default;
    void Run() {
        std::unique_lock<std::mutex> lock(lock_);
        while (true) {
            changed_.wait(lock, [this] { return ending_ || !batches_.empty(); });
            if (batches_.empty()) return;
            std::vector<std::shared_ptr<const void>> batch = std::move(batches_.front());
            batches_.pop_front();
            busy_ = true;
            lock.unlock();
            HoldHere();
            batch.clear();
            lock.lock();
            // The pages are given back once no batch has come for a while:
            // the walk holds each heap's lock, and the window's thread,
            // which allocates from one of them, would wait for it while it
            // starts the run that let the last report go.
            if (batches_.empty() &&
                !changed_.wait_for(lock, kQuiet, [this] { return ending_ || !batches_.empty(); })) {
                lock.unlock();
#if defined(__GLIBC__)
                malloc_trim(0);
#endif
                lock.lock();
            }
            busy_ = false;
            changed_.notify_all();
        }
    }
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::vector<std::shared_ptr<const void>>> batches_;
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace

void FreeElsewhere(std::vector<std::shared_ptr<const void>> held) {
    Freer::Get().Add(std::move(held));
}

void WaitFreed() {
    Freer::Get().Wait();
}

HoldFreeing::HoldFreeing(std::function<void()> hold) {
    std::lock_guard<std::mutex> lock(holdLock);
    before_ = std::exchange(held, std::make_shared<const std::function<void()>>(std::move(hold)));
}

HoldFreeing::~HoldFreeing() {
    std::lock_guard<std::mutex> lock(holdLock);
    held = std::move(before_);
}

}  // namespace sql
