#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The forms in which a module carries its resources: dialog templates,
// strings, icons and its version record. The module's own data lives in
// res/; the framework finds it through g_moduleResources.

enum class DialogTemplateForm { Plain, Extended };

// Window classes of template items, by the platform's predefined atoms.
enum class ControlClass : std::uint16_t { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };

struct DialogItemTemplate {
    std::uint32_t helpId;
    std::uint32_t extendedStyle;
    std::uint32_t style;
    std::int16_t x;
    std::int16_t y;
    std::int16_t width;
    std::int16_t height;
    // As stored: 32 bits in the extended form, 16 in the plain one, so an
    // item without an id of its own holds 0xFFFFFFFF or 0xFFFF.
    std::uint32_t id;
    ControlClass windowClass;
    std::u16string_view text;
    // Nonzero when the text field names a resource by number instead.
    std::uint16_t textResource;
};

struct DialogTemplate {
    DialogTemplateForm form;
    std::uint16_t version;    // extended form only: 1
    std::uint16_t signature;  // extended form only: 0xFFFF
    std::uint32_t helpId;
    std::uint32_t extendedStyle;
    std::uint32_t style;
    std::int16_t x;
    std::int16_t y;
    std::int16_t width;
    std::int16_t height;
    std::uint16_t menu;         // 0: none
    std::uint16_t windowClass;  // 0: the predefined dialog class
    std::u16string_view caption;
    std::uint16_t pointSize;
    std::uint16_t weight;
    bool italic;
    std::uint8_t characterSet;
    std::u16string_view typeface;
    std::span<const DialogItemTemplate> items;
};

struct DialogResource {
    int id;
    const DialogTemplate* dialogTemplate;
};

struct StringResource {
    int id;
    std::u16string_view text;
};

// Icon groups and icon images as raw bytes in their standard layouts.
struct BinaryResource {
    int id;
    std::span<const std::uint8_t> bytes;
};

struct VersionFixedInfo {
    std::uint32_t signature;
    std::uint32_t structureVersion;
    std::uint32_t fileVersionMost;
    std::uint32_t fileVersionLeast;
    std::uint32_t productVersionMost;
    std::uint32_t productVersionLeast;
    std::uint32_t fileFlagsMask;
    std::uint32_t fileFlags;
    std::uint32_t fileOperatingSystem;
    std::uint32_t fileType;
    std::uint32_t fileSubtype;
    std::uint32_t fileDateMost;
    std::uint32_t fileDateLeast;
};

struct VersionString {
    std::u16string_view key;
    std::u16string_view value;
};

struct VersionRecord {
    int id;
    std::u16string_view rootKey;
    VersionFixedInfo fixedInfo;
    std::u16string_view stringTableKey;
    std::span<const VersionString> strings;
    std::uint16_t translationLanguage;
    std::uint16_t translationCodePage;
};

struct ResourceDirectory {
    std::uint16_t language;
    std::span<const DialogResource> dialogs;
    std::span<const StringResource> strings;
    std::span<const BinaryResource> iconGroups;
    std::span<const BinaryResource> iconImages;
    const VersionRecord* versionRecord;
};

// Defined by the module's res/ layer.
extern const ResourceDirectory g_moduleResources;
