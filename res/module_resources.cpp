#include "framework/resource_types.h"
#include "res/module_data.h"
#include "res/resource.h"

namespace {

constexpr StringResource kStrings[] = {
    {IDS_ABOUTBOX, u"关于 quelt(&A)..."},
};

const DialogResource kDialogs[] = {
    {IDD_ABOUTBOX, &g_aboutBoxTemplate},
    {IDD_QUELT_DIALOG, &g_queltDialogTemplate},
};

const BinaryResource kIconGroups[] = {
    {IDR_MAINFRAME, g_mainIconGroup},
};

const BinaryResource kIconImages[] = {
    {kIconImageId, g_mainIconImage},
};

}  // namespace

const ResourceDirectory g_moduleResources = {
    .language = kResourceLanguage,
    .dialogs = kDialogs,
    .strings = kStrings,
    .iconGroups = kIconGroups,
    .iconImages = kIconImages,
    .versionRecord = &g_versionRecord,
};
