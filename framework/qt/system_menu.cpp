#include "framework/system_menu.h"

#include "framework/window_messages.h"

// X11 window managers keep their window menus to themselves: the model
// starts with the platform's entries.
SystemMenu::SystemMenu(std::uintptr_t /*platformMenu*/)
    : m_platformMenu(0),
      m_items{{kMenuString, kMoveSystemCommand, "移动(&M)"}, {kMenuString, kCloseSystemCommand, "关闭(&C)"}}
{
}

void SystemMenu::AppendItem(std::uint32_t flags, std::uint32_t id, std::string_view text)
{
    m_items.push_back({flags, id, std::string(text)});
}

std::vector<SystemMenuItem> SystemMenu::Items() const
{
    return m_items;
}
