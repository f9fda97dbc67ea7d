#pragma once

// Where a benchmark keeps the shop it built, between runs: one file per
// generator text, schema and size, so a changed generator or schema builds
// anew. BENCH_CACHE names the folder; else ~/.cache/backoffice-bench.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/SchemaScripts.h"

namespace bench {

// name: the benchmark's own prefix and size, e.g. "stockmove-300000".
inline std::string CachedShopFile(const std::string& generator, const std::string& name) {
    namespace fs = std::filesystem;
    std::string all = generator;
    for (const char* dir : {"/base", "/post_setup"})
        for (const auto& f : core::ScriptsIn(std::string(BACKOFFICE_SCHEMA_DIR) + dir))
            all += core::ReadScriptFile(f);
    const char* e = std::getenv("BENCH_CACHE");
    const char* home = std::getenv("HOME");
    const fs::path cache =
        e ? fs::path(e) : fs::path(home ? home : "/tmp") / ".cache" / "backoffice-bench";
    fs::create_directories(cache);
    const std::string key = std::to_string(std::hash<std::string>{}(all));
    const auto dash = name.find('-');
    return (cache / (name.substr(0, dash) + "-" + key + name.substr(dash) + ".sqlite")).string();
}

// The lines the shop benchmark prints when run as `bench_shop_scale <mode>`
// beside the calling benchmark (`self` is its argv[0]): how a benchmark
// finds, or has built, the cached 2M-line shop. Empty when the run fails.
inline std::vector<std::string> ShopScaleOutput(const std::string& self, const char* mode) {
    namespace fs = std::filesystem;
    const std::string program = (fs::path(self).parent_path() / "bench_shop_scale").string();
    std::vector<std::string> lines;
    if (FILE* p = popen(("'" + program + "' " + mode).c_str(), "r")) {
        char buf[1024];
        while (std::fgets(buf, sizeof buf, p)) {
            std::string l(buf);
            while (!l.empty() && l.back() == '\n') l.pop_back();
            lines.push_back(l);
        }
        if (pclose(p) != 0) lines.clear();
    }
    return lines;
}

// The cached 2M-line shop's files (the first is the one-year shop), built by
// the shop benchmark when missing; empty, with the reason on stderr, when
// that benchmark gives none.
inline std::vector<std::string> ShopScalePaths(const std::string& self) {
    ShopScaleOutput(self, "--build");
    std::vector<std::string> paths = ShopScaleOutput(self, "--paths");
    if (paths.empty() || !std::filesystem::exists(paths[0])) {
        std::fprintf(stderr, "bench_shop_scale did not give its shop\n");
        return {};
    }
    return paths;
}

}  // namespace bench
