#pragma once
// What the program is made of, in one place: every report design and every
// window of every folder. The program's start calls these; so do the tests
// and benchmarks that want the program as it is, so that a design or a
// window a folder adds is in them without a second list to keep.

namespace report {
class Reports;
}

namespace core {
class WindowRegistry;
}

namespace core::wiring {

// Declares every report design of every folder (the core's own designs are
// declared by report::Reports itself).
void DeclareEveryDesign(report::Reports& reports);

// Registers every window of every folder, by name.
void RegisterEveryWindow(WindowRegistry& registry);

}  // namespace core::wiring
