#include "framework/qt/icon_resource.h"

#include "framework/paint_context.h"
#include "framework/window_messages.h"

namespace {

constexpr std::size_t kBitmapHeaderSize = 40;

}  // namespace

std::uint32_t ReadLittleEndian(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return value;
}

IconResource::IconResource(const QImage& image)
    : image(image),
      icon(QPixmap::fromImage(image)),
      standardPixmap(
          QPixmap::fromImage(image.scaled(QSize(GetSystemMetric(kIconWidthMetric), GetSystemMetric(kIconHeightMetric)),
                                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation)))
{
}

QImage DecodeIconImage(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kBitmapHeaderSize || ReadLittleEndian(bytes, 0, 4) != kBitmapHeaderSize) {
        return {};
    }
    const auto width = static_cast<int>(ReadLittleEndian(bytes, 4, 4));
    const auto doubledHeight = static_cast<int>(ReadLittleEndian(bytes, 8, 4));
    const auto bitsPerPixel = ReadLittleEndian(bytes, 14, 2);
    const int height = doubledHeight / 2;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    if (bitsPerPixel != 32 || width <= 0 || height <= 0 ||
        bytes.size() < kBitmapHeaderSize + rowBytes * static_cast<std::size_t>(height)) {
        return {};
    }
    // Rows are stored bottom up; blue, green, red, alpha is the memory order
    // of the toolkit's 32-bit ARGB on a little-endian machine.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* source =
            bytes.data() + kBitmapHeaderSize + rowBytes * static_cast<std::size_t>(height - 1 - row);
        auto* target = reinterpret_cast<std::uint32_t*>(image.scanLine(row));
        for (int column = 0; column < width; ++column) {
            const std::uint8_t* pixel = source + static_cast<std::size_t>(column) * 4;
            target[column] = (static_cast<std::uint32_t>(pixel[3]) << 24) |
                             (static_cast<std::uint32_t>(pixel[2]) << 16) |
                             (static_cast<std::uint32_t>(pixel[1]) << 8) | pixel[0];
        }
    }
    return image;
}
