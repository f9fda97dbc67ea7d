/*
 * Holds each window's opener and placement in a name-keyed map; a later registration replaces an
 * earlier one, and Names returns the names in the map's sorted order.
 */
#include "core/WindowRegistry.h"

namespace core {

void WindowRegistry::Register(const std::string& name, WindowOpener opener,
                              WindowPlacement placement) {
    entries_[name] = Entry{std::move(opener), placement};
}

const WindowRegistry::Entry* WindowRegistry::Find(const std::string& name) const {
    auto it = entries_.find(name);
    // A name registered with an empty opener gives null here, though Has still reports it.
    return it == entries_.end() || !it->second.opener ? nullptr : &it->second;
}

std::vector<std::string> WindowRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_) out.push_back(name);
    return out;
}

}  // namespace core
