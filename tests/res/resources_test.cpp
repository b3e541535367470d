#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "framework/resources.h"
#include "framework/window_messages.h"
#include "res/resource.h"

namespace {

std::uint32_t Read(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return value;
}

TEST(IconResource, GroupHasOneImageOf96By96With32Bits)
{
    const std::span<const std::uint8_t> group = FindIconGroup(IDR_MAINFRAME);
    ASSERT_EQ(group.size(), 20u);
    EXPECT_EQ(Read(group, 0, 2), 0u);       // reserved
    EXPECT_EQ(Read(group, 2, 2), 1u);       // icon
    EXPECT_EQ(Read(group, 4, 2), 1u);       // image count
    EXPECT_EQ(Read(group, 6, 1), 96u);      // width
    EXPECT_EQ(Read(group, 7, 1), 96u);      // height
    EXPECT_EQ(Read(group, 8, 1), 0u);       // colour count
    EXPECT_EQ(Read(group, 9, 1), 0u);       // reserved
    EXPECT_EQ(Read(group, 10, 2), 1u);      // planes
    EXPECT_EQ(Read(group, 12, 2), 32u);     // bits per pixel
    EXPECT_EQ(Read(group, 14, 4), 38056u);  // bytes in image
    EXPECT_EQ(Read(group, 18, 2), 1u);      // image id
}

TEST(IconResource, ImageHasHeaderColourWithAlphaAndZeroMask)
{
    const std::span<const std::uint8_t> image = FindIconImage(1);
    ASSERT_EQ(image.size(), 38056u);
    EXPECT_EQ(Read(image, 0, 4), 40u);   // header size
    EXPECT_EQ(Read(image, 4, 4), 96u);   // width
    EXPECT_EQ(Read(image, 8, 4), 192u);  // height: colour image and mask
    EXPECT_EQ(Read(image, 12, 2), 1u);   // planes
    EXPECT_EQ(Read(image, 14, 2), 32u);  // bits per pixel
    for (std::size_t offset = 16; offset < 40; offset += 4) {
        EXPECT_EQ(Read(image, offset, 4), 0u) << "header field at " << offset;
    }
    const std::span<const std::uint8_t> colour = image.subspan(40, 36864);
    const std::span<const std::uint8_t> mask = image.subspan(40 + 36864);
    EXPECT_EQ(mask.size(), 1152u);
    EXPECT_TRUE(std::all_of(mask.begin(), mask.end(), [](std::uint8_t byte) { return byte == 0; }));
    // The artwork uses its alpha channel: transparent corners, an opaque body.
    EXPECT_EQ(colour[3], 0u);
    std::size_t opaque = 0;
    for (std::size_t alpha = 3; alpha < colour.size(); alpha += 4) {
        opaque += colour[alpha] == 255 ? 1 : 0;
    }
    EXPECT_GT(opaque, 500u);
}

TEST(VersionRecord, HoldsEveryFieldInOrder)
{
    const VersionRecord* record = FindVersionRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->id, 1);
    EXPECT_EQ(record->rootKey, u"VS_VERSION_INFO");
    const VersionFixedInfo& fixed = record->fixedInfo;
    EXPECT_EQ(fixed.signature, 0xFEEF04BDu);
    EXPECT_EQ(fixed.fileVersionMost, 0x00010000u);
    EXPECT_EQ(fixed.fileVersionLeast, 0x00000001u);
    EXPECT_EQ(fixed.productVersionMost, 0x00010000u);
    EXPECT_EQ(fixed.productVersionLeast, 0x00000001u);
    EXPECT_EQ(fixed.fileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed.fileFlags, 0x1u);
    EXPECT_EQ(fixed.fileOperatingSystem, 0x4u);
    EXPECT_EQ(fixed.fileType, 0x1u);
    EXPECT_EQ(fixed.fileSubtype, 0u);
    EXPECT_EQ(fixed.fileDateMost, 0u);
    EXPECT_EQ(fixed.fileDateLeast, 0u);
    EXPECT_EQ(record->stringTableKey, u"080404B0");
    const std::u16string_view keys[] = {u"CompanyName",      u"FileDescription", u"FileVersion",
                                        u"InternalName",     u"LegalCopyright",  u"LegalTrademarks",
                                        u"OriginalFilename", u"ProductName",     u"ProductVersion"};
    ASSERT_EQ(record->strings.size(), std::size(keys));
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(record->strings[i].key, keys[i]) << i;
    }
    EXPECT_EQ(record->strings[0].value, u"");
    EXPECT_EQ(ToUtf8(record->strings[1].value), "quelt Microsoft 基础类应用程序");
    EXPECT_EQ(record->strings[2].value, u"1, 0, 0, 1");
    EXPECT_EQ(record->strings[3].value, u"quelt");
    EXPECT_FALSE(record->strings[4].value.empty());
    EXPECT_EQ(record->strings[5].value, u"");
    EXPECT_EQ(record->strings[6].value, u"quelt.EXE");
    EXPECT_EQ(ToUtf8(record->strings[7].value), "quelt 应用程序");
    EXPECT_EQ(record->strings[8].value, u"1, 0, 0, 1");
    EXPECT_EQ(record->translationLanguage, 0x0804);
    EXPECT_EQ(record->translationCodePage, 0x04B0);
}

TEST(DialogTemplates, AboutBoxAndItsString)
{
    const DialogTemplate* about = FindDialogTemplate(IDD_ABOUTBOX);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->form, DialogTemplateForm::Plain);
    EXPECT_EQ(about->style, 0x80C800C0u);
    EXPECT_EQ(about->extendedStyle, 0u);
    EXPECT_EQ(about->width, 235);
    EXPECT_EQ(about->height, 55);
    EXPECT_EQ(ToUtf8(about->caption), "关于 quelt");
    EXPECT_EQ(about->pointSize, 9);
    EXPECT_EQ(ToUtf8(about->typeface), "宋体");
    ASSERT_EQ(about->items.size(), 4u);
    EXPECT_EQ(about->items[0].style, 0x50000003u);
    EXPECT_EQ(about->items[0].id, 0xFFFFu);
    EXPECT_EQ(about->items[0].textResource, IDR_MAINFRAME);
    EXPECT_EQ(ToUtf8(about->items[1].text), "quelt 1.0 版");
    EXPECT_EQ(about->items[1].style, 0x50020080u);
    EXPECT_EQ(about->items[2].style, 0x50020000u);
    EXPECT_EQ(ToUtf8(about->items[3].text), "确定");
    EXPECT_EQ(about->items[3].id, 1u);
    EXPECT_EQ(about->items[3].style, 0x50030001u);
    EXPECT_EQ((about->items[3].x), 178);

    const std::string aboutEntry = LoadStringResource(IDS_ABOUTBOX);
    EXPECT_EQ(aboutEntry, "关于 quelt(&A)...");
    EXPECT_EQ(LoadStringResource(12345), "");
}

TEST(DialogTemplates, ConverterWindowHeader)
{
    const DialogTemplate* converter = FindDialogTemplate(IDD_QUELT_DIALOG);
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->form, DialogTemplateForm::Extended);
    EXPECT_EQ(converter->version, 1);
    EXPECT_EQ(converter->signature, 0xFFFF);
    EXPECT_EQ(converter->style, 0x90C800C0u);
    EXPECT_EQ(converter->style & (kStyleMinimizeBox | kStyleMaximizeBox | kStyleSizingBorder | kStyleCentered), 0u);
    EXPECT_EQ(converter->extendedStyle, kExtendedStyleAppWindow);
    EXPECT_EQ(converter->characterSet, 1);
    EXPECT_EQ(converter->weight, 0);
    EXPECT_EQ(converter->items.size(), 12u);
    for (const DialogItemTemplate& item : converter->items) {
        EXPECT_NE(item.id, 1u);
        EXPECT_NE(item.id, 2u);
        EXPECT_EQ(item.helpId, 0u);
    }
    EXPECT_EQ(g_moduleResources.language, 2052);
}

}  // namespace
