#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SystemMenuItem {
    std::uint32_t flags;
    std::uint32_t id;
    std::string text;
};

// The window menu of a dialog: the platform's own entries, then whatever
// the dialog appends. A choice reaches the dialog as a system command.
class SystemMenu {
public:
    // The platform's own menu of a window, where the window system has one
    // for the program to extend; otherwise a model that the framework shows
    // itself.
    explicit SystemMenu(std::uintptr_t platformMenu = 0);
    void AppendItem(std::uint32_t flags, std::uint32_t id, std::string_view text);
    std::vector<SystemMenuItem> Items() const;

private:
    // Each backend keeps one of the two.
    [[maybe_unused]] std::uintptr_t m_platformMenu;
    [[maybe_unused]] std::vector<SystemMenuItem> m_items;
};
