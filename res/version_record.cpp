#include "framework/resource_types.h"
#include "res/module_data.h"
#include "res/resource.h"

namespace {

// clang-format off
constexpr VersionString kVersionStrings[] = {
    {u"CompanyName",      u""},
    {u"FileDescription",  u"quelt Microsoft 基础类应用程序"},
    {u"FileVersion",      u"1, 0, 0, 1"},
    {u"InternalName",     u"quelt"},
    {u"LegalCopyright",   u"版权所有 (C) 2026 quelt 开发者"},
    {u"LegalTrademarks",  u""},
    {u"OriginalFilename", u"quelt.EXE"},
    {u"ProductName",      u"quelt 应用程序"},
    {u"ProductVersion",   u"1, 0, 0, 1"},
};
// clang-format on

}  // namespace

const VersionRecord g_versionRecord = {
    .id = kVersionRecordId,
    .rootKey = u"VS_VERSION_INFO",
    .fixedInfo =
        {
            .signature = 0xFEEF04BD,
            .structureVersion = 0x00010000,
            .fileVersionMost = 0x00010000,
            .fileVersionLeast = 0x00000001,
            .productVersionMost = 0x00010000,
            .productVersionLeast = 0x00000001,
            .fileFlagsMask = 0x3F,
            .fileFlags = 0x1,
            .fileOperatingSystem = 0x4,
            .fileType = 0x1,
            .fileSubtype = 0,
            .fileDateMost = 0,
            .fileDateLeast = 0,
        },
    .stringTableKey = u"080404B0",
    .strings = kVersionStrings,
    .translationLanguage = 0x0804,
    .translationCodePage = 0x04B0,
};
