#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/resources.h"
#include "framework/system_menu.h"
#include "framework/testing.h"
#include "framework/window_messages.h"
#include "res/resource.h"
#include "ui/queltDlg.h"

namespace {

// The converter window, with its default system-command handling recorded
// instead of carried out, and optionally without a system menu.
class ProbeDialog : public CQueltDlg {
public:
    std::vector<std::pair<std::uint32_t, std::int32_t>> defaultCommands;
    bool withoutSystemMenu = false;

protected:
    bool OnInitDialog() override
    {
        if (withoutSystemMenu) {
            RemoveSystemMenuStyle(*this);
        }
        return CQueltDlg::OnInitDialog();
    }
    void DefaultSystemCommand(std::uint32_t id, std::int32_t lParam) override
    {
        defaultCommands.emplace_back(id, lParam);
    }
};

const ResourceDirectory kWithoutAboutText = {
    .language = g_moduleResources.language,
    .dialogs = g_moduleResources.dialogs,
    .strings = {},
    .iconGroups = g_moduleResources.iconGroups,
    .iconImages = g_moduleResources.iconImages,
    .versionRecord = g_moduleResources.versionRecord,
};

std::vector<SystemMenuItem> MenuOf(Dialog& dialog)
{
    SystemMenu* menu = dialog.GetSystemMenu(false);
    return menu != nullptr ? menu->Items() : std::vector<SystemMenuItem>{};
}

bool HasAboutEntry(const std::vector<SystemMenuItem>& items)
{
    for (const SystemMenuItem& item : items) {
        if (item.id == IDM_ABOUTBOX) {
            return true;
        }
    }
    return false;
}

TEST(SystemMenu, EndsWithTheAboutEntryAndTheIconsAreSet)
{
    CQueltDlg dialog;
    ASSERT_NE(dialog.m_hIcon, nullptr);
    RunModal(dialog, [&] {
        const std::vector<SystemMenuItem> items = MenuOf(dialog);
        ASSERT_GE(items.size(), 3u);
        const SystemMenuItem& separator = items[items.size() - 2];
        const SystemMenuItem& about = items.back();
        EXPECT_NE(separator.flags & kMenuSeparator, 0u);
        EXPECT_EQ(about.flags, kMenuString);
        EXPECT_EQ(about.id, static_cast<std::uint32_t>(IDM_ABOUTBOX));
        EXPECT_EQ(about.text, "关于 quelt(&A)...");
        EXPECT_FALSE(HasAboutEntry({items.begin(), items.end() - 1}));
        EXPECT_EQ(dialog.GetIcon(true), dialog.m_hIcon);
        EXPECT_EQ(dialog.GetIcon(false), dialog.m_hIcon);
        EXPECT_EQ(dialog.Send(kQueryDragIconMessage, 0, 0), reinterpret_cast<std::intptr_t>(dialog.m_hIcon));
    });
}

TEST(SystemMenu, WithoutSystemMenuOrAboutTextNoEntryIsAdded)
{
    {
        ProbeDialog dialog;
        dialog.withoutSystemMenu = true;
        RunModal(dialog, [&] {
            EXPECT_EQ(dialog.GetSystemMenu(false), nullptr);
            EXPECT_EQ(dialog.GetIcon(true), dialog.m_hIcon);
            EXPECT_EQ(dialog.GetIcon(false), dialog.m_hIcon);
        });
    }
    UseResourceDirectory(&kWithoutAboutText);
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        const std::vector<SystemMenuItem> items = MenuOf(dialog);
        ASSERT_FALSE(items.empty());
        EXPECT_FALSE(HasAboutEntry(items));
        EXPECT_EQ(items.back().flags & kMenuSeparator, 0u);
        EXPECT_EQ(dialog.GetIcon(true), dialog.m_hIcon);
    });
    UseResourceDirectory(nullptr);
}

TEST(AboutBox, AboutCommandsOpenAFreshAboutBoxEachTime)
{
    struct Case {
        std::uint32_t command;
        ModalBoxAnswerer::Answer answer;
    };
    const Case cases[] = {
        {0x0010, ModalBoxAnswerer::Answer::Click},     {0x0011, ModalBoxAnswerer::Answer::Click},
        {0x001F, ModalBoxAnswerer::Answer::Click},     {0x00010010, ModalBoxAnswerer::Answer::Click},
        {0xFFFF001F, ModalBoxAnswerer::Answer::Click}, {0x0010, ModalBoxAnswerer::Answer::EnterKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ProbeDialog dialog;
        RunModal(dialog, [&] {
            ModalBoxAnswerer answerer(dialog, c.answer);
            dialog.Send(kSystemCommandMessage, c.command, 0);
            ASSERT_EQ(answerer.Seen().size(), 1u);
            dialog.Send(kSystemCommandMessage, c.command, 0);
            ASSERT_EQ(answerer.Seen().size(), 2u);
            for (const ShownBox& box : answerer.Seen()) {
                EXPECT_EQ(box.caption, "关于 quelt");
                EXPECT_EQ(box.texts, (std::vector<std::string>{"quelt 1.0 版", "PT100 铂电阻分度表换算工具"}));
                EXPECT_EQ(box.buttons, std::vector<std::string>{"确定"});
                EXPECT_EQ(box.defaultButton, "确定");
                EXPECT_EQ(box.iconWidth, 32);
                EXPECT_EQ(box.iconHeight, 32);
            }
            EXPECT_TRUE(dialog.defaultCommands.empty());
            EXPECT_TRUE(IsWindowShown(dialog));
        });
    }
}

TEST(AboutBox, OtherSystemCommandsReachTheDefaultHandlingUnchanged)
{
    ProbeDialog dialog;
    RunModal(dialog, [&] {
        ModalBoxAnswerer answerer(dialog);
        const std::vector<std::pair<std::uint32_t, std::int32_t>> sent = {
            {0xF012, 0x00120034}, {0xF060, 0}, {0x0020, 7}, {0x000F, -1}, {0x0000, 0}, {0xFFFF0000, 1}, {0x0100, 2},
        };
        for (const auto& [id, lParam] : sent) {
            dialog.Send(kSystemCommandMessage, id, lParam);
        }
        EXPECT_TRUE(answerer.Seen().empty());
        EXPECT_EQ(dialog.defaultCommands, sent);
    });
}

}  // namespace
