#include "framework/system_menu.h"

#include "framework/window_messages.h"

SystemMenu::SystemMenu()
    : m_items{{kMenuString, kMoveSystemCommand, "移动(&M)"}, {kMenuString, kCloseSystemCommand, "关闭(&C)"}}
{
}

void SystemMenu::AppendItem(std::uint32_t flags, std::uint32_t id, std::string_view text)
{
    m_items.push_back({flags, id, std::string(text)});
}
