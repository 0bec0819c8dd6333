/*
 * Builds the name-to-default map from the settings table on the first call and returns it
 * thereafter.
 */
#include "services/configtablebridge.h"

#include "configtable.h"

QVariantMap ConfigTableBridge::defaults() const
{
    static const QVariantMap map = [] {
        QVariantMap all;
        for (const config::Entry &e : config::entries())
            all.insert(QString::fromLatin1(e.name), e.fallback);
        return all;
    }();
    return map;
}
