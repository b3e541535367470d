#pragma once

#include <cstdint>

// Numbers of the window messages, commands, styles and flags that the
// dialogs and the framework exchange. They keep the values of the dialog
// platform the program was designed on, so templates and tables read alike.

inline constexpr std::uint32_t kPaintMessage = 0x000F;
inline constexpr std::uint32_t kIconEraseBackgroundMessage = 0x0027;
inline constexpr std::uint32_t kQueryDragIconMessage = 0x0037;
inline constexpr std::uint32_t kCommandMessage = 0x0111;
inline constexpr std::uint32_t kSystemCommandMessage = 0x0112;

inline constexpr std::uint32_t kButtonClicked = 0;

inline constexpr int kOkCommand = 1;
inline constexpr int kCancelCommand = 2;
inline constexpr int kHelpCommand = 0xE146;

inline constexpr std::uint32_t kMoveSystemCommand = 0xF010;
inline constexpr std::uint32_t kCloseSystemCommand = 0xF060;
// Bits 0 to 3 of a system command are the platform's own; only the rest
// names the command.
inline constexpr std::uint32_t kSystemCommandMask = 0xFFF0;

inline constexpr std::uint32_t kMenuString = 0x0000;
inline constexpr std::uint32_t kMenuSeparator = 0x0800;

inline constexpr int kIconWidthMetric = 11;
inline constexpr int kIconHeightMetric = 12;

inline constexpr std::uint32_t kStyleVisible = 0x10000000;
inline constexpr std::uint32_t kStyleCaption = 0x00C00000;
inline constexpr std::uint32_t kStyleBorder = 0x00800000;
inline constexpr std::uint32_t kStyleSystemMenu = 0x00080000;
inline constexpr std::uint32_t kStyleSizingBorder = 0x00040000;
inline constexpr std::uint32_t kStyleMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kStyleTabStop = 0x00010000;
inline constexpr std::uint32_t kStyleMaximizeBox = 0x00010000;
inline constexpr std::uint32_t kStyleCentered = 0x00000800;
inline constexpr std::uint32_t kStyleModalFrame = 0x00000080;
inline constexpr std::uint32_t kStyleSetFont = 0x00000040;
inline constexpr std::uint32_t kExtendedStyleAppWindow = 0x00040000;

inline constexpr std::uint32_t kButtonStyleDefault = 0x00000001;
inline constexpr std::uint32_t kStaticStyleIcon = 0x00000003;
