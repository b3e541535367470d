#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/clipboard.h"
#include "framework/testing.h"
#include "res/resource.h"
#include "ui/queltDlg.h"

namespace {

class CopyButtons : public testing::Test {
protected:
    void SetUp() override
    {
        SetTextBlockAllocationFails(false);
        PlaceTextElsewhere("held before");
    }
};

std::vector<char> BlockOf(const std::string& text)
{
    std::vector<char> block(text.begin(), text.end());
    block.push_back('\0');
    return block;
}

TEST_F(CopyButtons, CopyTheBoxTextAsItStands)
{
    struct Case {
        int button;
        int box;
        const char* text;
    };
    const Case cases[] = {
        {IDC_COPY_TEMPERATURE, IDC_TEMPERATURE, "100.00"}, {IDC_COPY_RESISTANCE, IDC_RESISTANCE, "  150 "},
        {IDC_COPY_RESISTANCE, IDC_RESISTANCE, "100"},      {IDC_COPY_TEMPERATURE, IDC_TEMPERATURE, "1e2"},
        {IDC_COPY_RESISTANCE, IDC_RESISTANCE, "１５０"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CQueltDlg dialog;
        RunModal(dialog, [&] {
            const int other = c.box == IDC_RESISTANCE ? IDC_TEMPERATURE : IDC_RESISTANCE;
            dialog.ChildControl(c.box).SetText(c.text);
            const std::string otherBefore = dialog.ChildControl(other).Text();
            ClickButton(dialog, c.button);
            EXPECT_EQ(ClipboardSession::PlacedTextBlock(), BlockOf(c.text));
            EXPECT_EQ(ClipboardText(), c.text);
            EXPECT_EQ(ClipboardSession::Owner(), &dialog);
            EXPECT_EQ(dialog.ChildControl(c.box).Text(), c.text);
            EXPECT_EQ(dialog.ChildControl(other).Text(), otherBefore);
        });
    }
}

TEST_F(CopyButtons, ABoxThatIsNotANumberIsReportedAndCopiedAllTheSame)
{
    // An empty box gives an empty text, one zero byte.
    for (const char* text : {"", "温度", "abc"}) {
        SCOPED_TRACE(text);
        PlaceTextElsewhere("held before");
        CQueltDlg dialog;
        RunModal(dialog, [&] {
            dialog.ChildControl(IDC_RESISTANCE).SetText(text);
            ModalBoxAnswerer answerer(dialog);
            ClickButton(dialog, IDC_COPY_RESISTANCE);
            ASSERT_EQ(answerer.Seen().size(), 1u);
            EXPECT_EQ(answerer.Seen().front().texts, std::vector<std::string>{"请输入一个数字。"});
            EXPECT_EQ(ClipboardSession::PlacedTextBlock(), BlockOf(text));
            EXPECT_EQ(ClipboardText(), text);
            EXPECT_EQ(dialog.ChildControl(IDC_RESISTANCE).Text(), text);
        });
    }
}

TEST_F(CopyButtons, AClipboardHeldOpenElsewhereIsLeftAlone)
{
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        dialog.ChildControl(IDC_TEMPERATURE).SetText("25");
        ClickButton(dialog, IDC_COPY_TEMPERATURE);
        EXPECT_EQ(ClipboardText(), "25");
        dialog.ChildControl(IDC_TEMPERATURE).SetText("30");
        {
            ClipboardHeldElsewhere elsewhere;
            ASSERT_TRUE(elsewhere.Holds());
            ModalBoxAnswerer answerer(dialog);
            ClickButton(dialog, IDC_COPY_TEMPERATURE);
            EXPECT_TRUE(answerer.Seen().empty());
        }
        EXPECT_EQ(ClipboardText(), "25");
        // Once the other holder has closed it, copying works again.
        ClickButton(dialog, IDC_COPY_TEMPERATURE);
        EXPECT_EQ(ClipboardText(), "30");
    });
}

TEST_F(CopyButtons, AFailedAllocationLeavesTheClipboardEmptyAndClosed)
{
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        SetTextBlockAllocationFails(true);
        ClickButton(dialog, IDC_COPY_RESISTANCE);
        SetTextBlockAllocationFails(false);
        EXPECT_EQ(ClipboardSession::PlacedTextBlock(), std::nullopt);
        EXPECT_EQ(ClipboardText(), "");
        ClipboardSession next;
        EXPECT_TRUE(next.Open(dialog));
    });
}

TEST_F(CopyButtons, ASessionThatNeverEmptiesLeavesWhatAnotherProgramPlaced)
{
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        dialog.ChildControl(IDC_TEMPERATURE).SetText("25");
        ClickButton(dialog, IDC_COPY_TEMPERATURE);
        ASSERT_EQ(ClipboardText(), "25");
        PlaceTextElsewhere("placed elsewhere");
        {
            ClipboardSession session;
            ASSERT_TRUE(session.Open(dialog));
            session.Close();
        }
        EXPECT_EQ(ClipboardText(), "placed elsewhere");
    });
}

}  // namespace
