#pragma once
// A run of several statements (a work table filled, then read) watched from
// another thread: the report window's bar counts it and its Cancel stops it.
// The rules take one and stay plain functions; an empty watch (the default)
// watches nothing, and the run reads its rows plainly.
#include <atomic>
#include <functional>
#include <string>

#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"

namespace sql {

struct RunWatch {
    // Looked at between statements and rows (Check): once it is set the run
    // ends with ReadStopped, and what it made for itself is dropped.
    const std::atomic<bool>* stop = nullptr;
    // Rows done so far, for the bar.
    std::atomic<long long>* rows = nullptr;
    // Reads the run's finished rows in place of a plain read: as the report
    // holds them (packed, only the fields its design reads), counted, with
    // the same stop. Rows read for the run's own working go through the
    // connection as usual.
    std::function<Recordset(Connection&, const std::string& query)> read;

    void Check() const {
        if (stop && stop->load()) throw ReadStopped();
    }
    void Count(long long done) const {
        if (rows) *rows = done;
    }
    Recordset Read(Connection& c, const std::string& query) const {
        Check();
        return read ? read(c, query) : c.Execute(query);
    }
};

}  // namespace sql
