#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/testing.h"
#include "framework/window_messages.h"
#include "res/resource.h"
#include "ui/queltDlg.h"

// What only the Win32 backend has: the platform's clipboard formats, the
// painting of the minimised window through the platform's paint messages.

namespace {

// The converter window, recording the device contexts of the icon
// background messages that reach the default handling.
class ProbeDialog : public CQueltDlg {
public:
    std::vector<std::uintptr_t> eraseDevices;

protected:
    std::intptr_t DefaultHandling(const Message& message) override
    {
        if (message.message == kIconEraseBackgroundMessage) {
            eraseDevices.push_back(message.wParam);
        }
        return CQueltDlg::DefaultHandling(message);
    }
};

// What a program that asks for the given format reads.
std::string ClipboardBytes(UINT format)
{
    std::string bytes;
    if (!OpenClipboard(nullptr)) {
        return bytes;
    }
    if (HANDLE memory = GetClipboardData(format)) {
        const auto* data = static_cast<const char*>(GlobalLock(memory));
        const SIZE_T size = GlobalSize(memory);
        if (data != nullptr) {
            bytes.assign(data, size);
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return bytes;
}

TEST(Win32Clipboard, TheBoxTextIsUnicodeTextAndThePlatformGivesEightBitText)
{
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        dialog.ChildControl(IDC_RESISTANCE).SetText("温度 130.47");
        // Not a number: the exchange says so, and the text is copied all
        // the same.
        ModalBoxAnswerer answerer(dialog);
        ClickButton(dialog, IDC_COPY_RESISTANCE);
        EXPECT_EQ(answerer.Seen().size(), 1u);
        const std::string unicode = ClipboardBytes(CF_UNICODETEXT);
        const std::wstring expected = L"温度 130.47";
        ASSERT_GE(unicode.size(), (expected.size() + 1) * sizeof(wchar_t));
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(unicode.data()), expected.size() + 1),
                  std::wstring(expected.c_str(), expected.size() + 1));
        // A program that reads 8-bit text gets it in the user's code page:
        // GBK on a Chinese system, two bytes a character.
        const std::string eightBit = ClipboardBytes(CF_TEXT);
        EXPECT_EQ(std::string(eightBit.c_str()), "\xCE\xC2\xB6\xC8 130.47");
    });
}

TEST(Win32Painting, TheMinimisedWindowErasesItsIconBackgroundAndTheRestoredOneDoesNot)
{
    ProbeDialog dialog;
    RunModal(dialog, [&] {
        const HWND window = GetActiveWindow();
        ASSERT_FALSE(dialog.IsMinimized());
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_TRUE(dialog.eraseDevices.empty());

        ShowWindow(window, SW_MINIMIZE);
        ASSERT_TRUE(dialog.IsMinimized());
        // The platform gives a minimised window no client area: the icon is
        // centred on an empty rectangle.
        EXPECT_EQ(dialog.GetClientRect().Width(), 0);
        // The platform asks a minimised window to paint only when told to.
        SendMessageW(window, WM_PAINT, 0, 0);
        ASSERT_EQ(dialog.eraseDevices.size(), 1u);
        EXPECT_NE(dialog.eraseDevices.front(), 0u);
        // The drag icon of the minimised window is the application icon.
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_QUERYDRAGICON, 0, 0)),
                  LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)));
        ShowWindow(window, SW_RESTORE);
    });
}

}  // namespace
