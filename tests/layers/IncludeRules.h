#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layers {

// The layer of a file of the program by its path from the source root:
// core/sql/ -> sql, core/ui/ -> ui, core/report/ -> report, core/<file> ->
// services, rules/ -> rules, windows/ -> windows, labels/ -> labels,
// app/<folder>/ -> <folder> (setup, main, startup, schematool), app/<file> ->
// app, any other top-level folder -> subsystem (its folder is its own
// layer). A header of Qt Widgets, named QtWidgets/<header>, is the layer
// widgets.
std::string LayerOf(const std::string& path);
// The folder that tells subsystems apart ("reference"); the layer otherwise.
std::string UnitOf(const std::string& path);

struct Include {
    std::string file;  // the including file, from the root
    int line = 0;
    std::string header;  // as written
    std::string fromLayer, toLayer;
};

class IncludeRules {
  public:
    // "layer: allowed allowed ..." lines; '#' starts a comment.
    static IncludeRules Parse(const std::string& text);

    // Whether `from` (a file) may include `header` (a path from the root).
    bool Allowed(const std::string& from, const std::string& header) const;

    // The headers of Qt Widgets (the files of its include folder): an
    // #include <...> of one of them is an include of the layer widgets.
    void KnowWidgetHeaders(const std::filesystem::path& qtWidgetsDir);

    // Every #include "..." of the program's folders under root (core/, app/
    // and the subsystem folders; not tests/, bench/, build*/), and every
    // #include <...> of a Qt Widgets header (as QtWidgets/<header>).
    std::vector<Include> Includes(const std::filesystem::path& root) const;
    // "file:line: includes "header" (from -> to)" for each include against
    // the table.
    std::vector<std::string> Check(const std::filesystem::path& root) const;

  private:
    std::map<std::string, std::set<std::string>> allowed_;
    std::set<std::string> widgetHeaders_;
};

}  // namespace layers
