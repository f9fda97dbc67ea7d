/*
 * Maps source paths to layers and checks each include of a source tree against a table of allowed
 * directions. Parse fills allowed_ from the table text, and KnowWidgetHeaders fills
 * widgetHeaders_. Both should run before Includes, because an angle-bracket include counts only
 * when its name is in widgetHeaders_. Includes walks the program's top folders and records each
 * quoted include and each known widget include, with both layers. Check passes each one through
 * Allowed and formats the refused ones.
 */
#include "layers/IncludeRules.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace layers {

namespace fs = std::filesystem;

namespace {

// Top folders that Includes skips, along with hidden folders and those whose name starts with
// "build".
const std::set<std::string> kNotProgram = {"tests", "bench", "schema", "scripts", "cmake"};

// Text before the first slash, or empty when there is none, so a bare file name has no folder.
std::string FirstPart(const std::string& path) {
    auto slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string LayerOf(const std::string& path) {
    const std::string top = FirstPart(path);
    if (top == "app") {
        // The executables' own files; each sub-folder is a layer of its own.
        const std::string sub = FirstPart(path.substr(4));
        return sub.empty() ? "app" : sub;
    }
    if (top == "rules") return "rules";
    if (top == "windows") return "windows";
    if (top == "labels") return "labels";
    if (top == "QtWidgets") return "widgets";
    // Any other top folder, and a path with no slash at all, lands here.
    if (top != "core") return "subsystem";
    const std::string rest = path.substr(5);
    const std::string sub = FirstPart(rest);
    if (sub.empty()) return "services";
    return sub;  // sql, ui, report
}

std::string UnitOf(const std::string& path) {
    const std::string layer = LayerOf(path);
    // Every subsystem shares one layer name, so its folder keeps "reference/a.h" and "items/b.h"
    // apart as different units.
    return layer == "subsystem" ? FirstPart(path) : layer;
}

IncludeRules IncludeRules::Parse(const std::string& text) {
    IncludeRules r;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream name(line.substr(0, colon));
        std::string layer;
        // The first word before the colon is the layer. "sql:" still makes an empty entry, and a
        // repeated layer adds to its set.
        name >> layer;
        std::istringstream rest(line.substr(colon + 1));
        auto& set = r.allowed_[layer];
        for (std::string a; rest >> a;) set.insert(a);
    }
    return r;
}

bool IncludeRules::Allowed(const std::string& from, const std::string& header) const {
    // Files of one unit may always include each other, whatever the table says.
    if (UnitOf(from) == UnitOf(header)) return true;
    auto it = allowed_.find(LayerOf(from));
    if (it == allowed_.end()) return false;
    // A table entry may name a whole layer or one exact header, as in "startup: services
    // app/setup/SetupScripts.h".
    return it->second.count(LayerOf(header)) > 0 || it->second.count(header) > 0;
}

void IncludeRules::KnowWidgetHeaders(const fs::path& qtWidgetsDir) {
    for (const auto& e : fs::directory_iterator(qtWidgetsDir))
        widgetHeaders_.insert(e.path().filename().string());
    widgetHeaders_.insert("QtWidgets");
}

std::vector<Include> IncludeRules::Includes(const fs::path& root) const {
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    // The optional "QtWidgets/" prefix is dropped, so <QLabel> and <QtWidgets/QLabel> both give
    // "QLabel".
    static const std::regex kSystem(R"(^\s*#\s*include\s*<(?:QtWidgets/)?([^>/]+)>)");
    std::vector<Include> out;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name.empty() || name[0] == '.' || kNotProgram.count(name) ||
            name.rfind("build", 0) == 0)
            continue;
        for (const auto& e : fs::recursive_directory_iterator(top.path())) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            // generic_string gives forward slashes, which LayerOf splits on.
            const std::string file = fs::relative(e.path(), root).generic_string();
            std::ifstream in(e.path());
            std::string line;
            int n = 0;
            std::smatch m;
            while (std::getline(in, line)) {
                ++n;
                if (std::regex_search(line, m, kSystem)) {
                    // Other system headers, such as <QDate>, are not recorded at all.
                    if (!widgetHeaders_.count(m[1])) continue;
                    const std::string header = "QtWidgets/" + m[1].str();
                    out.push_back({file, n, header, LayerOf(file), LayerOf(header)});
                    continue;
                }
                if (!std::regex_search(line, m, kInclude)) continue;
                std::string header = m[1];
                // A header named without its folder is beside the file.
                if (header.find('/') == std::string::npos)
                    header = (fs::path(file).parent_path() / header).generic_string();
                out.push_back({file, n, header, LayerOf(file), LayerOf(header)});
            }
        }
    }
    return out;
}

std::vector<std::string> IncludeRules::Check(const fs::path& root) const {
    std::vector<std::string> bad;
    for (const Include& i : Includes(root))
        if (!Allowed(i.file, i.header))
            bad.push_back(i.file + ":" + std::to_string(i.line) + ": includes \"" + i.header +
                          "\" (" + i.fromLayer + " -> " + i.toLayer + ")");
    return bad;
}

}  // namespace layers
