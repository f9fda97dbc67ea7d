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

std::shared_ptr<const HoldFreeing::Hold> held;  // under holdLock

void HoldHere(long long batch) {
    std::shared_ptr<const HoldFreeing::Hold> hold;
    {
        std::lock_guard<std::mutex> lock(holdLock);
        hold = held;
    }
    if (hold && *hold) (*hold)(batch);
}

std::shared_ptr<const WatchTrims::Seen> watching;  // under holdLock

void Tell(Trim what) {
    std::shared_ptr<const WatchTrims::Seen> seen;
    {
        std::lock_guard<std::mutex> lock(holdLock);
        seen = watching;
    }
    if (seen && *seen) (*seen)(what);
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
            batches_.push_back({++added_, std::move(batch)});
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        }
        changed_.notify_all();
    }
    long long Added() {
        std::lock_guard<std::mutex> lock(lock_);
        return added_;
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(lock_);
        ++hurry_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return batches_.empty() && !busy_; });
        --hurry_;
    }
    void Later(int by) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            later_ += by;
        }
        changed_.notify_all();
    }

  private:
    Freer() = default;
    void Run() {
        std::unique_lock<std::mutex> lock(lock_);
        while (true) {
            changed_.wait(lock, [this] { return ending_ || !batches_.empty(); });
            if (batches_.empty()) return;
            auto [number, batch] = std::move(batches_.front());
            batches_.pop_front();
            busy_ = true;
            lock.unlock();
            HoldHere(number);
            batch.clear();
            lock.lock();
            if (batches_.empty() && TrimTime(lock)) {
                lock.unlock();
#if defined(__GLIBC__)
                malloc_trim(0);
#endif
                Tell(Trim::Given);
                lock.lock();
            }
            busy_ = false;
            changed_.notify_all();
        }
    }
    // Whether to give the pages back now: once no batch has come for a
    // while and no TrimLater has lived meanwhile (false: a new batch came,
    // or the program ends). The walk holds each heap's lock, and the
    // window's thread, which allocates from one of them, would wait for it:
    // while it starts the run that let the last report go, or runs the
    // report's work.
    bool TrimTime(std::unique_lock<std::mutex>& lock) {
        const auto stop = [this] { return ending_ || !batches_.empty() || hurry_ > 0; };
        while (true) {
            if (changed_.wait_for(lock, kQuiet, [&] { return stop() || later_ > 0; })) {
                if (hurry_ > 0 && batches_.empty()) return true;
                if (stop()) return false;
                // work under way: wait for its end, then for a quiet moment
                lock.unlock();
                Tell(Trim::PutOff);
                lock.lock();
                changed_.wait(lock, [&] { return stop() || later_ == 0; });
                continue;
            }
            return true;
        }
    }
    std::mutex lock_;
    std::condition_variable changed_;
    // each batch with its number: the count handed over, itself included
    std::deque<std::pair<long long, std::vector<std::shared_ptr<const void>>>> batches_;
    long long added_ = 0;
    bool busy_ = false;
    bool ending_ = false;
    int later_ = 0;  // TrimLater living
    int hurry_ = 0;  // WaitFreed waiting
    std::thread thread_;
};

}  // namespace

void FreeElsewhere(std::vector<std::shared_ptr<const void>> held) {
    Freer::Get().Add(std::move(held));
}

long long HandedOver() {
    return Freer::Get().Added();
}

void WaitFreed() {
    Freer::Get().Wait();
}

TrimLater::TrimLater() {
    Freer::Get().Later(1);
}

TrimLater::~TrimLater() {
    Freer::Get().Later(-1);
}

HoldFreeing::HoldFreeing(Hold hold) {
    std::lock_guard<std::mutex> lock(holdLock);
    before_ = std::exchange(held, std::make_shared<const Hold>(std::move(hold)));
}

HoldFreeing::~HoldFreeing() {
    std::lock_guard<std::mutex> lock(holdLock);
    held = std::move(before_);
}

WatchTrims::WatchTrims(Seen seen) {
    std::lock_guard<std::mutex> lock(holdLock);
    before_ = std::exchange(watching, std::make_shared<const Seen>(std::move(seen)));
}

WatchTrims::~WatchTrims() {
    std::lock_guard<std::mutex> lock(holdLock);
    watching = std::move(before_);
}

}  // namespace sql
