// The texts of resources/settings_dialog.rc and resources/resource_ids.h,
// compiled in at build time.
#pragma once

extern const char kSettingsDialogScript[];
extern const char kResourceIdsHeader[];
