#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/report/Design.h"

class QWidget;

namespace report {

class frmPrint;

// Declares a design: a function that fills a fresh Design with its objects
// and layout. Declarations are code; each subsystem declares its designs into
// the program's Reports at start (the program calls its registration), as it
// registers its windows.
using DesignFactory = std::function<void(Design&)>;

// Where the report window lives. The program's main window sets both to
// place frmPrint among its children (opened maximised) and to bring it to
// the front of them; unset, frmPrint is a window of its own.
struct ViewerHost {
    std::function<void(QWidget*)> place;         // a new frmPrint
    std::function<void(QWidget*)> bringToFront;  // show it in front
};

// The program's reports: the declared designs, their shared instances and
// the one report window. The Session owns it (Session::reports).
class Reports {
  public:
    // The core's own designs (DeclareCoreDesigns) are declared from the start.
    Reports();
    ~Reports();
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    // A later declaration of a name replaces the earlier one, so a subsystem's
    // design of a core design's name takes its place.
    void Declare(const std::string& name, DesignFactory declare);
    bool IsDeclared(const std::string& name) const;
    // Every declared design's name, in alphabetical order.
    std::vector<std::string> Names() const;

    // A new instance per run; DesignError for an undeclared name.
    std::shared_ptr<Design> New(const std::string& name) const;
    // The design's one shared instance, which keeps its texts between runs.
    // It is asked for by a run about to change it: the report window's run
    // of it under way, if any, stops first (ReportViewer::StopRunOf).
    std::shared_ptr<Design> Shared(const std::string& name);

    void SetHost(ViewerHost host) { host_ = std::move(host); }

    // The report window, made and placed when there is none (the first report,
    // or after the operator closed it).
    frmPrint* Viewer();
    // The report window when one is open, else null.
    frmPrint* OpenViewer() const;
    // Shows the report window in front of the main window's children.
    void BringToFront();

    // Wraps work that a report window tells later, from the event loop (a
    // cancelled run's note, the end of what follows a report), so that it
    // does nothing once these reports, and the session that owns them, are
    // gone: the window's last word as the program closes may come after.
    template <class Work>
    auto WhileAlive(Work work) const {
        return [alive = std::weak_ptr<const int>(alive_), work = std::move(work)](auto&&... args) {
            if (!alive.expired()) work(std::forward<decltype(args)>(args)...);
        };
    }

  private:
    std::map<std::string, DesignFactory> declarations_;
    std::map<std::string, std::shared_ptr<Design>> shared_;
    ViewerHost host_;
    QPointer<frmPrint> viewer_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

// Declares the designs of the application core (BarCodeReport, MarginReport).
void DeclareCoreDesigns(Reports& reports);

}  // namespace report
