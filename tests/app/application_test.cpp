#include <gtest/gtest.h>

#include "app/quelt.h"
#include "framework/window_messages.h"

namespace {

TEST(CQueltApp, IsTheProcessApplicationWithOneHelpEntry)
{
    EXPECT_EQ(Application::Instance(), &theApp);
    EXPECT_EQ(theApp.MainWindow(), nullptr);
    EXPECT_EQ(theApp.Name(), "quelt");

    const MessageMap* map = theApp.GetMessageMap();
    const MessageMapEntry& help = map->entries[0];
    EXPECT_EQ(help.message, kCommandMessage);
    EXPECT_EQ(help.notificationCode, 0u);
    EXPECT_EQ(help.firstId, 0xE146u);
    EXPECT_EQ(help.lastId, 0xE146u);
    EXPECT_EQ(help.kind, HandlerKind::NoArguments);
    const MessageMapEntry& end = map->entries[1];
    EXPECT_EQ(end.message, 0u);
    EXPECT_EQ(end.kind, HandlerKind::None);
    ASSERT_NE(map->base, nullptr);
    EXPECT_NE(map->base, map);
}

TEST(CQueltApp, RoutesOnlyTheHelpCommandToItsHandler)
{
    std::intptr_t result = -1;
    EXPECT_TRUE(theApp.Dispatch({kCommandMessage, CommandParameter(kHelpCommand, 0), 0}, result));
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(theApp.Dispatch({kCommandMessage, CommandParameter(kHelpCommand - 1, 0), 0}, result));
    EXPECT_FALSE(theApp.Dispatch({kCommandMessage, CommandParameter(kHelpCommand, 1), 0}, result));
    EXPECT_FALSE(theApp.Dispatch({kSystemCommandMessage, kHelpCommand, 0}, result));
}

}  // namespace
