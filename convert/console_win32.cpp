// The platform header comes before the shell's, which needs it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "convert/console.h"

namespace {

volatile LONG g_stopSignal = 0;
// The thread that reads standard input, whichever it is at the moment.
volatile LONG g_readingThread = 0;

// The reasons in the words the C library gives them elsewhere, for the
// failures that the standard streams meet.
std::string Reason(HANDLE handle, DWORD error)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "Is a directory";
    }
    switch (error) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return "Broken pipe";
        case ERROR_INVALID_HANDLE:
            return "Bad file descriptor";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "No space left on device";
        case ERROR_ACCESS_DENIED:
            return "Permission denied";
        default:
            return "Input/output error";
    }
}

BOOL WINAPI OnControl(DWORD event)
{
    int signal = 0;
    switch (event) {
        case CTRL_C_EVENT:
            signal = SIGINT;
            break;
        case CTRL_BREAK_EVENT:
            signal = SIGBREAK;
            break;
        case CTRL_CLOSE_EVENT:
            signal = SIGTERM;
            break;
        default:
            return FALSE;
    }
    // A second one ends the program at once.
    if (InterlockedCompareExchange(&g_stopSignal, signal, 0) != 0) {
        return FALSE;
    }
    // A read that waits on a pipe or the console gives up.
    const auto reading = static_cast<DWORD>(InterlockedCompareExchange(&g_readingThread, 0, 0));
    if (reading != 0) {
        if (const HANDLE thread = OpenThread(THREAD_TERMINATE, FALSE, reading)) {
            CancelSynchronousIo(thread);
            CloseHandle(thread);
        }
    }
    return TRUE;
}

std::string ToUtf8(const wchar_t* text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

}  // namespace

std::vector<std::string> StartConsole(int /*argc*/, char* /*argv*/[])
{
    // Binary streams: the output is byte for byte the same as elsewhere,
    // with line feeds, and a CR LF read stays two bytes for the line reader.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The 8-bit arguments are in the console's code page, which may lack
    // what was typed; the UTF-16 command line has it all.
    std::vector<std::string> arguments;
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int index = 1; index < count; ++index) {
            arguments.push_back(ToUtf8(wide[index]));
        }
        LocalFree(wide);
    }
    return arguments;
}

void WriteMessage(std::string_view text)
{
    // A console shows UTF-16 whatever its code page; a file or a pipe gets
    // UTF-8.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode)) {
        const int size = static_cast<int>(text.size());
        const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
        DWORD written = 0;
        std::fflush(stderr);
        WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::size_t ReadInput(char* buffer, std::size_t size, ReadingCut& cut)
{
    InterlockedExchange(&g_readingThread, static_cast<LONG>(GetCurrentThreadId()));
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        if (g_stopSignal != 0) {
            cut.stopped = true;
            return 0;
        }
        DWORD count = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (ReadFile(input, buffer, asked, &count, nullptr)) {
            return count;
        }
        const DWORD error = GetLastError();
        // The writing end of a pipe closed: the end of the input.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
            return 0;
        }
        if (error != ERROR_OPERATION_ABORTED) {
            cut.failure = Reason(input, error);
            return 0;
        }
    }
}

bool WriteOutput(std::string_view text, std::string& failure)
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!text.empty()) {
        DWORD count = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
        if (!WriteFile(output, text.data(), asked, &count, nullptr)) {
            const DWORD error = GetLastError();
            if (error != ERROR_OPERATION_ABORTED) {
                failure = Reason(output, error);
                return false;
            }
        }
        text.remove_prefix(count);
    }
    return true;
}

void StopOnSignals()
{
    SetConsoleCtrlHandler(OnControl, TRUE);
}

int StopSignal()
{
    return static_cast<int>(g_stopSignal);
}
