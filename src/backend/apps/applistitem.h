// Reads one app list item as the phone's server sends it: nine or more "|"
// separated ASCII fields (names Base64 of UTF-8, flags "true", numbers in
// decimal) into the record the user interface shows.
#pragma once

#include <QByteArray>
#include <QVariantMap>

namespace apps {

// Keys "packageName", "displayName", "system", "enabled", "launchable",
// "versionName", "versionCode", "firstInstallTime", "lastUpdateTime". Empty
// when the item has fewer than nine fields or no package or display name.
QVariantMap parseAppListItem(const QByteArray &payload);

} // namespace apps
