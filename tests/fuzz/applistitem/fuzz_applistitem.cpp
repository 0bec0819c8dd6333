// libFuzzer target: app list item payloads as a phone's server sends them.
// A record is either refused whole (empty) or carries every field the user
// interface reads, with both names present.
#include "apps/applistitem.h"

#include <QtGlobal>

static void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray payload(reinterpret_cast<const char *>(data), int(size));
    const QVariantMap item = apps::parseAppListItem(payload);
    if (item.isEmpty())
        return 0;
    static const char *const keys[] = {"packageName", "displayName",      "system",        "enabled",       "launchable",
                                       "versionName", "versionCode",      "firstInstallTime", "lastUpdateTime"};
    for (const char *key : keys)
        check(item.contains(QLatin1String(key)));
    check(item.size() == 9);
    check(!item.value(QStringLiteral("packageName")).toString().isEmpty());
    check(!item.value(QStringLiteral("displayName")).toString().isEmpty());
    return 0;
}
