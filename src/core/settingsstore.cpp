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
