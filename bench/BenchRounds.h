#pragma once

// What every benchmark here shares: two sides of one comparison timed in
// alternating rounds (A B, then B A, ...), so that a drift of the machine's
// speed touches both alike; the figure is the median of the per-round ratios
// A/B with their spread, never the best round. Each result is one row of the
// table scripts/bench.sh prints:
//   | bench | case | rows | versus | median A/B | spread (min..max) | A ms | B ms |

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// The process's CPU time (user and system) in seconds.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The time f takes: elapsed time, or with BENCH_CLOCK=cpu the process's CPU
// time, which other programs on a busy machine do not stretch (a side's
// waits for the disk then do not count).
inline double Seconds(const std::function<void()>& f) {
    static const bool cpu = [] {
        const char* e = std::getenv("BENCH_CLOCK");
        return e && std::string(e) == "cpu";
    }();
    if (cpu) {
        const double c0 = CpuSeconds();
        f();
        return CpuSeconds() - c0;
    }
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Paired {
    double ratio = 0;                   // median of the per-round ratios A/B
    double low = 0, high = 0;           // smallest and largest per-round ratio
    double secondsA = 0, secondsB = 0;  // median time of one round of each side
};

// Runs A and B `rounds` times each, alternating which goes first;
// `setupA` (when given) runs before every A and `setupB` before every B,
// untimed.
inline Paired Pair(int rounds, const std::function<void()>& a, const std::function<void()>& b,
                   const std::function<void()>& setupA, const std::function<void()>& setupB) {
    std::vector<double> ratios, ta, tb;
    for (int r = 0; r < rounds; ++r) {
        double sa = 0, sb = 0;
        auto runA = [&] {
            if (setupA) setupA();
            sa = Seconds(a);
        };
        auto runB = [&] {
            if (setupB) setupB();
            sb = Seconds(b);
        };
        if (r % 2 == 0) {
            runA();
            runB();
        } else {
            runB();
            runA();
        }
        ta.push_back(sa);
        tb.push_back(sb);
        ratios.push_back(sb > 0 ? sa / sb : 0);
    }
    Paired p;
    p.ratio = Median(ratios);
    p.low = *std::min_element(ratios.begin(), ratios.end());
    p.high = *std::max_element(ratios.begin(), ratios.end());
    p.secondsA = Median(ta);
    p.secondsB = Median(tb);
    return p;
}

// The same with one `setup` (when given) before every timed side.
inline Paired Pair(int rounds, const std::function<void()>& a, const std::function<void()>& b,
                   const std::function<void()>& setup = {}) {
    return Pair(rounds, a, b, setup, setup);
}

// Rounds per comparison: $BENCH_ROUNDS, else the given default.
inline int Rounds(int fallback) {
    const char* e = std::getenv("BENCH_ROUNDS");
    const int n = e ? std::atoi(e) : 0;
    return n > 0 ? n : fallback;
}

// The table sizes a benchmark runs at: $BENCH_SIZES ("10000,100000"), else
// 10k, 100k and 1M rows.
inline std::vector<int> Sizes() {
    std::vector<int> out;
    if (const char* e = std::getenv("BENCH_SIZES")) {
        std::stringstream ss(e);
        std::string item;
        while (std::getline(ss, item, ','))
            if (std::atoi(item.c_str()) > 0) out.push_back(std::atoi(item.c_str()));
    }
    if (out.empty()) out = {10000, 100000, 1000000};
    return out;
}

inline void PrintHeader() {
    std::printf("| bench | case | rows | versus | median A/B | spread | A ms | B ms |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
}

inline void PrintRow(const std::string& benchName, const std::string& what, long long rows,
                     const std::string& versus, const Paired& p) {
    std::printf("| %s | %s | %lld | %s | %.3f | %.3f..%.3f | %.2f | %.2f |\n", benchName.c_str(),
                what.c_str(), rows, versus.c_str(), p.ratio, p.low, p.high, p.secondsA * 1e3,
                p.secondsB * 1e3);
    std::fflush(stdout);
}

// A figure that is no ratio (peak memory), in the same table.
inline void PrintFigure(const std::string& benchName, const std::string& what, long long rows,
                        const std::string& text) {
    std::printf("| %s | %s | %lld | %s | | | | |\n", benchName.c_str(), what.c_str(), rows,
                text.c_str());
    std::fflush(stdout);
}

// The process's peak resident memory so far, in MiB.
inline double PeakRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

}  // namespace bench
