// Benchmarks' measure of the shop's write lock: the time from each outermost
// BeginTrans to its commit or rollback, summed, and counts taken from the
// environment.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>

#include "core/sql/Connection.h"
#include "core/sql/ForwardingConnection.h"

namespace bench {

// The time from each outermost BeginTrans to its end: the write lock held;
// and of it, the time the outermost commits took (the log written and made
// durable, and a checkpoint SQLite runs as the commit returns, though that
// one no longer holds the lock).
class LockClock : public sql::ForwardingConnection {
  public:
    explicit LockClock(sql::Connection& inner) : ForwardingConnection(inner) {}
    void BeginTrans() override {
        ForwardingConnection::BeginTrans();
        if (TransactionDepth() == 1) from_ = std::chrono::steady_clock::now();
    }
    void CommitTrans() override {
        const bool outer = TransactionDepth() == 1;
        const auto at = std::chrono::steady_clock::now();
        ForwardingConnection::CommitTrans();
        if (outer)
            committing +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count();
        Ended();
    }
    void RollbackTrans() override {
        ForwardingConnection::RollbackTrans();
        Ended();
    }
    std::unique_ptr<sql::Connection> NewWorker() override { return Inner().NewWorker(); }
    std::unique_ptr<sql::Connection> NewBulkWorker() override { return Inner().NewBulkWorker(); }
    double held = 0;
    double committing = 0;

  private:
    void Ended() {
        if (TransactionDepth() == 0)
            held += std::chrono::duration<double>(std::chrono::steady_clock::now() - from_).count();
    }
    std::chrono::steady_clock::time_point from_;
};

// $name as a positive whole number, else the fallback.
inline int Count(const char* name, int fallback) {
    const char* e = std::getenv(name);
    const int n = e ? std::atoi(e) : 0;
    return n > 0 ? n : fallback;
}

}  // namespace bench
