#pragma once

// The platform's API for the backend's sources, without the macro that
// would rename the framework's own LoadIcon to LoadIconW.
#include <windows.h>

#undef LoadIcon
