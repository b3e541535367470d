#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "framework/resource_types.h"

// Finding the module's resources by id; null or empty when there is none.
const DialogTemplate* FindDialogTemplate(int id);
std::span<const std::uint8_t> FindIconGroup(int id);
std::span<const std::uint8_t> FindIconImage(int id);
const VersionRecord* FindVersionRecord();
// The string as UTF-8; empty when the table has no such string.
std::string LoadStringResource(int id);
std::string ToUtf8(std::u16string_view text);

// Lets a test put a directory of its own in place of the module's; null
// gives the module's back.
void UseResourceDirectory(const ResourceDirectory* directory);
