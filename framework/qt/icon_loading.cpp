#include <map>

#include "framework/application.h"
#include "framework/qt/icon_resource.h"
#include "framework/resources.h"

namespace {

constexpr std::size_t kIconGroupHeaderSize = 6;
constexpr std::size_t kIconGroupEntrySize = 14;

// Icons loaded so far, by id. They are never released: a handle stays valid
// until the process ends, also after the toolkit has gone.
std::map<int, IconResource*>& LoadedIcons()
{
    static auto* icons = new std::map<int, IconResource*>();
    return *icons;
}

}  // namespace

IconHandle Application::LoadIcon(int id) const
{
    auto& icons = LoadedIcons();
    if (const auto found = icons.find(id); found != icons.end()) {
        return found->second;
    }
    // An icon group names its images; the first one is the icon.
    const std::span<const std::uint8_t> group = FindIconGroup(id);
    if (group.size() < kIconGroupHeaderSize + kIconGroupEntrySize || ReadLittleEndian(group, 4, 2) == 0) {
        return nullptr;
    }
    const auto imageId = static_cast<int>(ReadLittleEndian(group, kIconGroupHeaderSize + 12, 2));
    QImage image = DecodeIconImage(FindIconImage(imageId));
    if (image.isNull()) {
        return nullptr;
    }
    auto* icon = new IconResource(image);
    icons.emplace(id, icon);
    return icon;
}
