#include "core/report/Reports.h"

#include "core/report/frmPrint.h"

namespace report {

Reports::Reports() {
    DeclareCoreDesigns(*this);
}

Reports::~Reports() {
    // A window of its own (no host) belongs to us; an MDI child to its area.
    if (viewer_ && !viewer_->parentWidget()) delete viewer_.data();
}

void Reports::Declare(const std::string& name, DesignFactory declare) {
    declarations_[name] = std::move(declare);
}

bool Reports::IsDeclared(const std::string& name) const {
    return declarations_.count(name) > 0;
}

std::vector<std::string> Reports::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, declare] : declarations_) names.push_back(name);
    return names;
}

std::shared_ptr<Design> Reports::New(const std::string& name) const {
    auto it = declarations_.find(name);
    if (it == declarations_.end()) throw DesignError("There is no report design " + name);
    auto d = std::make_shared<Design>(name);
    it->second(*d);
    return d;
}

std::shared_ptr<Design> Reports::Shared(const std::string& name) {
    auto it = shared_.find(name);
    if (it != shared_.end()) {
        // Asked for to be given a run's texts and rows: a run of the report
        // window still reading, laying out or printing this instance stops
        // first.
        if (viewer_) viewer_->CRV->StopRunOf(*it->second);
        return it->second;
    }
    auto d = New(name);
    shared_.emplace(name, d);
    return d;
}

frmPrint* Reports::OpenViewer() const {
    return viewer_.data();
}

frmPrint* Reports::Viewer() {
    if (viewer_) return viewer_.data();
    auto* w = new frmPrint();
    viewer_ = w;
    w->Form_Load();
    if (host_.place) {
        host_.place(w);
    } else {
        w->show();
    }
    return w;
}

void Reports::BringToFront() {
    frmPrint* w = Viewer();
    if (host_.bringToFront) {
        host_.bringToFront(w);
    } else {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

}  // namespace report
