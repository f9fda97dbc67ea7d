#pragma once
// A connection that looks at a run's watch (RunWatch) before every statement
// it passes on: a run of many statements (a work table filled row by row,
// then read) stops at the next statement once Cancel is pressed, and the
// bar counts the statements done. The rules run on it unchanged.
#include <string_view>
#include <vector>

#include "core/sql/ForwardingConnection.h"
#include "core/sql/RunWatch.h"

namespace sql {

class WatchedConnection : public ForwardingConnection {
  public:
    // Both outlive this connection.
    WatchedConnection(Connection& inner, const RunWatch& watch)
        : ForwardingConnection(inner), watch_(watch) {}

    Recordset Execute(std::string_view sqlText) override {
        Step();
        return ForwardingConnection::Execute(sqlText);
    }
    Recordset Execute(std::string_view sqlText, const std::vector<Value>& params) override {
        Step();
        return ForwardingConnection::Execute(sqlText, params);
    }
    std::unique_ptr<RowStream> Stream(std::string_view sqlText) override {
        Step();
        return ForwardingConnection::Stream(sqlText);
    }
    std::unique_ptr<RowStream> Stream(std::string_view sqlText,
                                      const std::vector<Value>& params) override {
        Step();
        return ForwardingConnection::Stream(sqlText, params);
    }

  private:
    void Step() {
        watch_.Check();
        watch_.Count(++steps_);
    }
    const RunWatch& watch_;
    long long steps_ = 0;
};

}  // namespace sql
