#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/resource_types.h"

// The module's resources, one definition each; g_moduleResources lists them.
extern const DialogTemplate g_aboutBoxTemplate;
extern const DialogTemplate g_queltDialogTemplate;
extern const VersionRecord g_versionRecord;
inline constexpr std::size_t kIconGroupSize = 20;
inline constexpr std::size_t kIconImageSize = 38056;
extern const std::uint8_t g_mainIconGroup[kIconGroupSize];
extern const std::uint8_t g_mainIconImage[kIconImageSize];
