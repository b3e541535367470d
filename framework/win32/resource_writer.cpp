// Writes the module's resources, as res/ defines them, in the platform's
// compiled resource format, for the resource compiler to link into the
// program: dialog templates, the string table, the icon, the version record
// and the application manifest, all in the module's language.
//
//     resource_writer OUTPUT.res MANIFEST

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/resource_types.h"

namespace {

constexpr std::uint16_t kIconType = 3;
constexpr std::uint16_t kDialogType = 5;
constexpr std::uint16_t kStringType = 6;
constexpr std::uint16_t kIconGroupType = 14;
constexpr std::uint16_t kVersionType = 16;
constexpr std::uint16_t kManifestType = 24;
constexpr std::uint16_t kManifestId = 1;
constexpr std::uint16_t kMoveablePureDiscardable = 0x1030;
constexpr std::uint16_t kMoveableDiscardable = 0x1010;
constexpr std::uint32_t kStyleSetFont = 0x00000040;

class Bytes {
public:
    void Word(std::uint16_t value)
    {
        m_bytes.push_back(static_cast<char>(value & 0xFF));
        m_bytes.push_back(static_cast<char>(value >> 8));
    }
    void DoubleWord(std::uint32_t value)
    {
        Word(static_cast<std::uint16_t>(value & 0xFFFF));
        Word(static_cast<std::uint16_t>(value >> 16));
    }
    void Byte(std::uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    // Zero-terminated UTF-16.
    void Text(std::u16string_view text)
    {
        for (const char16_t unit : text) {
            Word(unit);
        }
        Word(0);
    }
    // A name field: none, a number, or a text.
    void NameOrNumber(std::uint16_t number)
    {
        if (number == 0) {
            Word(0);
        } else {
            Word(0xFFFF);
            Word(number);
        }
    }
    void Append(const Bytes& other) { m_bytes += other.m_bytes; }
    void Append(std::string_view raw) { m_bytes += raw; }
    void AlignTo4()
    {
        while (m_bytes.size() % 4 != 0) {
            m_bytes.push_back('\0');
        }
    }
    std::size_t Size() const { return m_bytes.size(); }
    void PatchWord(std::size_t offset, std::uint16_t value)
    {
        m_bytes[offset] = static_cast<char>(value & 0xFF);
        m_bytes[offset + 1] = static_cast<char>(value >> 8);
    }
    const std::string& Raw() const { return m_bytes; }

private:
    std::string m_bytes;
};

Bytes DialogResourceData(const DialogTemplate& dialog)
{
    Bytes data;
    const bool extended = dialog.form == DialogTemplateForm::Extended;
    if (extended) {
        data.Word(dialog.version);
        data.Word(dialog.signature);
        data.DoubleWord(dialog.helpId);
        data.DoubleWord(dialog.extendedStyle);
        data.DoubleWord(dialog.style);
    } else {
        data.DoubleWord(dialog.style);
        data.DoubleWord(dialog.extendedStyle);
    }
    data.Word(static_cast<std::uint16_t>(dialog.items.size()));
    data.Word(static_cast<std::uint16_t>(dialog.x));
    data.Word(static_cast<std::uint16_t>(dialog.y));
    data.Word(static_cast<std::uint16_t>(dialog.width));
    data.Word(static_cast<std::uint16_t>(dialog.height));
    data.NameOrNumber(dialog.menu);
    data.NameOrNumber(dialog.windowClass);
    data.Text(dialog.caption);
    if ((dialog.style & kStyleSetFont) != 0) {
        data.Word(dialog.pointSize);
        if (extended) {
            data.Word(dialog.weight);
            data.Byte(dialog.italic ? 1 : 0);
            data.Byte(dialog.characterSet);
        }
        data.Text(dialog.typeface);
    }
    for (const DialogItemTemplate& item : dialog.items) {
        data.AlignTo4();
        if (extended) {
            data.DoubleWord(item.helpId);
            data.DoubleWord(item.extendedStyle);
            data.DoubleWord(item.style);
        } else {
            data.DoubleWord(item.style);
            data.DoubleWord(item.extendedStyle);
        }
        data.Word(static_cast<std::uint16_t>(item.x));
        data.Word(static_cast<std::uint16_t>(item.y));
        data.Word(static_cast<std::uint16_t>(item.width));
        data.Word(static_cast<std::uint16_t>(item.height));
        if (extended) {
            data.DoubleWord(item.id);
        } else {
            data.Word(static_cast<std::uint16_t>(item.id));
        }
        data.Word(0xFFFF);
        data.Word(static_cast<std::uint16_t>(item.windowClass));
        if (item.textResource != 0) {
            data.NameOrNumber(item.textResource);
        } else {
            data.Text(item.text);
        }
        data.Word(0);  // no creation data
    }
    return data;
}

// Strings are stored sixteen to a block; block n + 1 holds ids 16n to
// 16n + 15, each as a length and its UTF-16 units.
std::vector<std::pair<std::uint16_t, Bytes>> StringBlocks(std::span<const StringResource> strings)
{
    std::vector<std::pair<std::uint16_t, Bytes>> blocks;
    for (const StringResource& string : strings) {
        const auto blockId = static_cast<std::uint16_t>((string.id >> 4) + 1);
        bool written = false;
        for (const auto& [id, block] : blocks) {
            written = written || id == blockId;
        }
        if (written) {
            continue;
        }
        Bytes block;
        for (int index = 0; index < 16; ++index) {
            const int id = ((blockId - 1) << 4) + index;
            std::u16string_view text;
            for (const StringResource& other : strings) {
                if (other.id == id) {
                    text = other.text;
                }
            }
            block.Word(static_cast<std::uint16_t>(text.size()));
            for (const char16_t unit : text) {
                block.Word(unit);
            }
        }
        blocks.emplace_back(blockId, block);
    }
    return blocks;
}

// One node of the version record: its length, the length of its value,
// its type (0 binary, 1 text), its key, its value and its children, each
// starting on a 4-byte boundary.
Bytes VersionNode(std::u16string_view key, std::uint16_t type, const Bytes& value, std::uint16_t valueLength,
                  const std::vector<Bytes>& children)
{
    Bytes node;
    node.Word(0);
    node.Word(valueLength);
    node.Word(type);
    node.Text(key);
    node.AlignTo4();
    node.Append(value);
    for (const Bytes& child : children) {
        node.AlignTo4();
        node.Append(child);
    }
    node.PatchWord(0, static_cast<std::uint16_t>(node.Size()));
    return node;
}

Bytes VersionResourceData(const VersionRecord& record)
{
    const VersionFixedInfo& fixed = record.fixedInfo;
    Bytes fixedPart;
    for (const std::uint32_t field :
         {fixed.signature, fixed.structureVersion, fixed.fileVersionMost, fixed.fileVersionLeast,
          fixed.productVersionMost, fixed.productVersionLeast, fixed.fileFlagsMask, fixed.fileFlags,
          fixed.fileOperatingSystem, fixed.fileType, fixed.fileSubtype, fixed.fileDateMost, fixed.fileDateLeast}) {
        fixedPart.DoubleWord(field);
    }
    std::vector<Bytes> strings;
    for (const VersionString& string : record.strings) {
        Bytes value;
        value.Text(string.value);
        // A text value's length counts its UTF-16 units and the terminator.
        strings.push_back(VersionNode(string.key, 1, value, static_cast<std::uint16_t>(string.value.size() + 1), {}));
    }
    const Bytes stringTable = VersionNode(record.stringTableKey, 1, {}, 0, strings);
    const Bytes stringFileInfo = VersionNode(u"StringFileInfo", 1, {}, 0, {stringTable});
    Bytes translation;
    translation.Word(record.translationLanguage);
    translation.Word(record.translationCodePage);
    const Bytes variable = VersionNode(u"Translation", 0, translation, 4, {});
    const Bytes varFileInfo = VersionNode(u"VarFileInfo", 1, {}, 0, {variable});
    return VersionNode(record.rootKey, 0, fixedPart, static_cast<std::uint16_t>(fixedPart.Size()),
                       {stringFileInfo, varFileInfo});
}

// One entry of the compiled resource file: a header naming the type, the
// id and the language by number, then the data, padded to 4 bytes.
void AppendResource(Bytes& file, std::uint16_t type, std::uint16_t id, std::uint16_t language, std::uint16_t flags,
                    std::string_view data)
{
    file.DoubleWord(static_cast<std::uint32_t>(data.size()));
    file.DoubleWord(32);  // header size
    file.Word(0xFFFF);
    file.Word(type);
    file.Word(0xFFFF);
    file.Word(id);
    file.DoubleWord(0);  // data version
    file.Word(flags);
    file.Word(language);
    file.DoubleWord(0);  // version
    file.DoubleWord(0);  // characteristics
    file.Append(data);
    file.AlignTo4();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: resource_writer OUTPUT.res MANIFEST\n");
        return 2;
    }
    std::ifstream manifestFile(argv[2], std::ios::binary);
    const std::string manifest((std::istreambuf_iterator<char>(manifestFile)), std::istreambuf_iterator<char>());
    if (!manifestFile || manifest.empty()) {
        std::fprintf(stderr, "resource_writer: cannot read %s\n", argv[2]);
        return 1;
    }

    const ResourceDirectory& resources = g_moduleResources;
    const std::uint16_t language = resources.language;
    Bytes file;
    // A compiled resource file opens with an empty entry.
    AppendResource(file, 0, 0, 0, 0, {});
    for (const BinaryResource& image : resources.iconImages) {
        AppendResource(file, kIconType, static_cast<std::uint16_t>(image.id), language, kMoveableDiscardable,
                       {reinterpret_cast<const char*>(image.bytes.data()), image.bytes.size()});
    }
    for (const DialogResource& dialog : resources.dialogs) {
        AppendResource(file, kDialogType, static_cast<std::uint16_t>(dialog.id), language, kMoveablePureDiscardable,
                       DialogResourceData(*dialog.dialogTemplate).Raw());
    }
    for (const auto& [blockId, block] : StringBlocks(resources.strings)) {
        AppendResource(file, kStringType, blockId, language, kMoveablePureDiscardable, block.Raw());
    }
    for (const BinaryResource& group : resources.iconGroups) {
        AppendResource(file, kIconGroupType, static_cast<std::uint16_t>(group.id), language, kMoveablePureDiscardable,
                       {reinterpret_cast<const char*>(group.bytes.data()), group.bytes.size()});
    }
    if (const VersionRecord* record = resources.versionRecord) {
        AppendResource(file, kVersionType, static_cast<std::uint16_t>(record->id), language, kMoveablePureDiscardable,
                       VersionResourceData(*record).Raw());
    }
    AppendResource(file, kManifestType, kManifestId, language, kMoveablePureDiscardable, manifest);

    std::ofstream output(argv[1], std::ios::binary);
    output << file.Raw();
    output.close();
    if (!output) {
        std::fprintf(stderr, "resource_writer: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
