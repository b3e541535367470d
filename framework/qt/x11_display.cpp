#include "framework/qt/x11_display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

std::optional<std::string> DisplayProblem()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && std::strncmp(platform, "xcb", 3) != 0) {
        return std::nullopt;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return std::string("cannot connect to a display: DISPLAY is not set");
    }
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed) {
        return "cannot connect to the display '" + std::string(display) + "'";
    }
    return std::nullopt;
}
