#include "framework/resource_types.h"
#include "res/module_data.h"
#include "res/resource.h"

namespace {

// clang-format off
constexpr DialogItemTemplate kQueltDialogItems[] = {
    // help id, extended style, style,   x,   y,  cx,  cy, id,                   class,                text
    {0, 0, 0x50810080,  52, 37,  40, 14, IDC_RESISTANCE,        ControlClass::Edit,   u"",                             0},
    {0, 0, 0x50810080,  52, 62,  40, 14, IDC_TEMPERATURE,       ControlClass::Edit,   u"",                             0},
    {0, 0, 0x50010000, 138, 36,  50, 17, IDC_TO_TEMPERATURE,    ControlClass::Button, u"电阻->温度",                   0},
    {0, 0, 0x50020000,  14, 39,  29,  8, IDC_RESISTANCE_LABEL,  ControlClass::Static, u"电阻值:",                      0},
    {0, 0, 0x50020000,  21, 65,  21,  8, IDC_TEMPERATURE_LABEL, ControlClass::Static, u"温度:",                        0},
    {0, 0, 0x50020000,  97, 40,  10,  8, 0xFFFFFFFF,            ControlClass::Static, u"\u03A9",                       0},
    {0, 0, 0x50020000,  97, 63,   9,  8, 0xFFFFFFFF,            ControlClass::Static, u"\u2103",                       0},
    {0, 0, 0x50020000,  59, 11,  89,  8, 0xFFFFFFFF,            ControlClass::Static, u"温度范围\uFF1A-200\u2103~850\u2103",     0},
    {0, 0, 0x50020000,  59, 21, 105,  8, 0xFFFFFFFF,            ControlClass::Static, u"电阻范围\uFF1A18.49\u03A9~390.26\u03A9", 0},
    {0, 0, 0x50010000, 138, 61,  50, 14, IDC_TO_RESISTANCE,     ControlClass::Button, u"温度->电阻",                   0},
    {0, 0, 0x50010000, 110, 37,  21, 14, IDC_COPY_RESISTANCE,   ControlClass::Button, u"复制",                         0},
    {0, 0, 0x50010000, 109, 61,  22, 14, IDC_COPY_TEMPERATURE,  ControlClass::Button, u"复制",                         0},
};

// The plain form stores ids in 16 bits.
constexpr DialogItemTemplate kAboutBoxItems[] = {
    // help id, extended style, style,   x,   y,  cx,  cy, id,   class,                text,                    text resource
    {0, 0, 0x50000003,  11, 17,  20, 20, 0xFFFF, ControlClass::Static, u"",                           IDR_MAINFRAME},
    {0, 0, 0x50020080,  40, 10, 119,  8, 0xFFFF, ControlClass::Static, u"quelt 1.0 版",               0},
    {0, 0, 0x50020000,  40, 25, 119,  8, 0xFFFF, ControlClass::Static, u"PT100 铂电阻分度表换算工具", 0},
    {0, 0, 0x50030001, 178,  7,  50, 14, 1,      ControlClass::Button, u"确定",                       0},
};
// clang-format on

}  // namespace

const DialogTemplate g_queltDialogTemplate = {
    .form = DialogTemplateForm::Extended,
    .version = 1,
    .signature = 0xFFFF,
    .helpId = 0,
    .extendedStyle = 0x00040000,
    .style = 0x90C800C0,
    .x = 0,
    .y = 0,
    .width = 209,
    .height = 97,
    .menu = 0,
    .windowClass = 0,
    .caption = u"quelt",
    .pointSize = 9,
    .weight = 0,
    .italic = false,
    .characterSet = 1,
    .typeface = u"宋体",
    .items = kQueltDialogItems,
};

const DialogTemplate g_aboutBoxTemplate = {
    .form = DialogTemplateForm::Plain,
    .version = 0,
    .signature = 0,
    .helpId = 0,
    .extendedStyle = 0,
    .style = 0x80C800C0,
    .x = 0,
    .y = 0,
    .width = 235,
    .height = 55,
    .menu = 0,
    .windowClass = 0,
    .caption = u"关于 quelt",
    .pointSize = 9,
    .weight = 0,
    .italic = false,
    .characterSet = 1,
    .typeface = u"宋体",
    .items = kAboutBoxItems,
};
