// The five entries of the drawer, in the order shown, with the key text each sets.
#pragma once

#include <array>
#include <string_view>

namespace kelvaro {

enum class BodyKind { data, graphs, fresnel, debug, connection };

struct DrawerEntry {
    BodyKind kind;
    std::string_view text;
    std::string_view key;
};

inline constexpr std::array<DrawerEntry, 5> drawerEntries = {{
    {BodyKind::data, "Data", "DataBody"},
    {BodyKind::graphs, "Graphs", "graph_body"},
    {BodyKind::fresnel, "Fresnel Diagram", "fresnel_body"},
    {BodyKind::debug, "Debug", "debug_body"},
    {BodyKind::connection, "Connection", "Connection"},
}};

// The entry of a screen, and its place in the drawer.
inline constexpr std::size_t drawerIndexOf(BodyKind kind) {
    std::size_t i = 0;
    while (drawerEntries[i].kind != kind) {
        ++i;
    }
    return i;
}
inline constexpr const DrawerEntry& drawerEntryOf(BodyKind kind) {
    return drawerEntries[drawerIndexOf(kind)];
}

inline constexpr std::string_view appTitle = "Kelvaro Tool 1.1";

}  // namespace kelvaro
