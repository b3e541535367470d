// The yardstick for quelt.exe's start-up: the converter window's own
// template, created by the platform's dialog manager, with a dialog
// procedure that does nothing but close.
#include <windows.h>

namespace {

INT_PTR CALLBACK BareProcedure(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/)
{
    constexpr int kConverterTemplate = 102;
    return static_cast<int>(DialogBoxParamW(instance, MAKEINTRESOURCEW(kConverterTemplate), nullptr, BareProcedure, 0));
}
