#pragma once

// What an IconHandle points to. Only framework/ sources include this.

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdint>
#include <span>

struct IconResource {
    explicit IconResource(const QImage& image);
    QImage image;
    QIcon icon;
    // The image at the standard icon size, scaled once when it is loaded.
    QPixmap standardPixmap;
    const QPixmap& StandardPixmap() const { return standardPixmap; }
};

// A little-endian unsigned field of width bytes, as the icon layouts store
// them.
std::uint32_t ReadLittleEndian(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width);

// Decodes an icon image in the standard layout: a 40-byte bitmap header
// whose height counts colour image and mask together, 32-bit rows bottom
// up with alpha, then the 1-bit mask. A null image when it is not one.
QImage DecodeIconImage(std::span<const std::uint8_t> bytes);
