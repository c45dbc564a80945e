// The six entries of the drawer, in the order shown, with the key text each sets and the digit
// of its shortcut (Ctrl+digit): Trends came last, and the other screens kept their keys.
#pragma once

#include <array>
#include <string_view>

namespace kelvaro {

enum class BodyKind { data, graphs, fresnel, debug, trends, connection };

struct DrawerEntry {
    BodyKind kind;
    std::string_view text;
    std::string_view key;
    int digit;
};

inline constexpr std::array<DrawerEntry, 6> drawerEntries = {{
    {BodyKind::data, "Data", "DataBody", 1},
    {BodyKind::graphs, "Graphs", "graph_body", 2},
    {BodyKind::fresnel, "Fresnel Diagram", "fresnel_body", 3},
    {BodyKind::debug, "Debug", "debug_body", 4},
    {BodyKind::trends, "Trends", "trends_body", 6},
    {BodyKind::connection, "Connection", "Connection", 5},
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
