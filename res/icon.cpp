#include "res/module_data.h"
#include "res/resource.h"

// Icon group 128, little-endian: one 96 x 96 image of 32 bits per pixel.
// The image bytes themselves come from icon/quelt_icon_image.bin.
// clang-format off
const std::uint8_t g_mainIconGroup[kIconGroupSize] = {
    0x00, 0x00,              // reserved
    0x01, 0x00,              // resource type: icon
    0x01, 0x00,              // image count
    96,                      // width
    96,                      // height
    0,                       // colour count
    0,                       // reserved
    0x01, 0x00,              // colour planes
    32, 0x00,                // bits per pixel
    0xA8, 0x94, 0x00, 0x00,  // bytes in image: 38056
    kIconImageId, 0x00,      // image id
};
// clang-format on
