#include "framework/testing.h"

#include "framework/win32/platform.h"

#include "framework/win32/dialog_state.h"

void RemoveSystemMenuStyle(Dialog& dialog)
{
    if (const HWND window = DialogAccess::StateOf(dialog).window) {
        SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~WS_SYSMENU);
    }
}
