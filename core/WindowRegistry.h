#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;

namespace ui {
class WindowHost;
}

namespace core {

struct Session;

// Creates one new window of a kind and returns it unshown; the main window
// places it (a child in its window area, or a window of its own) and shows it.
// The window reads the hand-over values of the session while it loads, so an
// opener builds it on the spot. It may return nullptr when it cannot open.
// The host is the main window as far as openers need it.
using WindowOpener = std::function<QWidget*(Session&, ui::WindowHost&)>;

// Where an opened window lives.
enum class WindowPlacement {
    Child,      // a child of the main window's window area
    OwnWindow,  // a window of its own (the Setting window, the About window)
};

// The windows the menus can open, by name ("frmOption", "frmPurchaseOrder").
// Each subsystem registers its windows once at start, before the main window
// opens; core::wiring::RegisterEveryWindow (app/wiring/) calls every
// subsystem's registration, and the program calls it:
//
//     void RegisterWindows(core::WindowRegistry& r) {
//         r.Register("frmOption", [](core::Session& s, ui::WindowHost&) {
//             return new frmOption(s);
//         });
//     }
//
// Whether a click opens a new window or shows the one shared window is the
// menu's business, not the opener's. A name that nobody registered is a window
// this version of the program does not have.
class WindowRegistry {
  public:
    struct Entry {
        WindowOpener opener;
        WindowPlacement placement = WindowPlacement::Child;
    };

    // A second registration of the same name replaces the first.
    void Register(const std::string& name, WindowOpener opener,
                  WindowPlacement placement = WindowPlacement::Child);
    bool Has(const std::string& name) const { return entries_.count(name) > 0; }
    const Entry* Find(const std::string& name) const;
    std::vector<std::string> Names() const;

  private:
    std::map<std::string, Entry> entries_;
};

}  // namespace core
