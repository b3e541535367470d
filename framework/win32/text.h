#pragma once

// Text crosses the framework's boundary as UTF-8; the platform's calls take
// UTF-16.

#include <string>
#include <string_view>

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);
