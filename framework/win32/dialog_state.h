#pragma once

// The platform side of a Dialog: the window that the platform's dialog
// manager made from the template of the module's resources. Only
// framework/win32/ sources include this.

#include "framework/win32/platform.h"

#include <optional>
#include <string>

#include "framework/dialog.h"
#include "framework/system_menu.h"

struct IconResource {
    HICON icon;
};

struct Dialog::State {
    int templateId;
    Dialog* parent;
    HWND window = nullptr;
    std::optional<SystemMenu> systemMenu;
    IconHandle bigIcon = nullptr;
    IconHandle smallIcon = nullptr;
};

struct DialogAccess {
    static Dialog::State& StateOf(const Dialog& dialog) { return *dialog.m_state; }
    static bool InitDialog(Dialog& dialog) { return dialog.OnInitDialog(); }
    static std::intptr_t DefaultHandling(Dialog& dialog, const Message& message)
    {
        return dialog.DefaultHandling(message);
    }
};

// The dialog whose window this is, or null.
Dialog* DialogOfWindow(HWND window);
// The window's text as UTF-8.
std::string WindowText(HWND window);
