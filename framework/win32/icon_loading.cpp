#include "framework/win32/platform.h"

#include <map>

#include "framework/application.h"
#include "framework/win32/dialog_state.h"

IconHandle Application::LoadIcon(int id) const
{
    // Loaded once by id and never released: a handle stays valid until the
    // process ends.
    static auto* icons = new std::map<int, IconResource*>();
    if (const auto found = icons->find(id); found != icons->end()) {
        return found->second;
    }
    const HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    if (icon == nullptr) {
        return nullptr;
    }
    auto* resource = new IconResource{icon};
    icons->emplace(id, resource);
    return resource;
}
