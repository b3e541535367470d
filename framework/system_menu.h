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
    SystemMenu();
    void AppendItem(std::uint32_t flags, std::uint32_t id, std::string_view text);
    const std::vector<SystemMenuItem>& Items() const { return m_items; }

private:
    std::vector<SystemMenuItem> m_items;
};
