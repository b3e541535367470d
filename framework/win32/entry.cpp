#include "framework/win32/platform.h"

#include "framework/application.h"

// Neither the command line nor the show flag reaches the program.
int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/)
{
    Application* application = Application::Instance();
    if (application == nullptr) {
        return 1;
    }
    if (!application->InitInstance()) {
        return 0;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
