#include "settingsstore.h"

#include <QCoreApplication>

QSettings *varelSettings()
{
    static QSettings *settings = [] {
        auto *shared = new QSettings();
        // Flushed before the application object goes.
        qAddPostRoutine([] { varelSettings()->sync(); });
        return shared;
    }();
    return settings;
}

QVariant varelConfig(const char *key, const QVariant &fallback)
{
    return varelSettings()->value(QStringLiteral("VarelConfig/") + QLatin1String(key), fallback);
}
