// The settings table (configtable.h) as the documents see it: each
// "VarelConfig" key's default by name, so ConfigViewModel.qml declares its
// properties without writing a default of its own.
#pragma once

#include <QObject>
#include <QVariantMap>

class ConfigTableBridge : public QObject
{
    Q_OBJECT
    // Key name → default. Constant: a property bound to it is never
    // re-evaluated, so it cannot overwrite a stored value once loaded.
    Q_PROPERTY(QVariantMap defaults READ defaults CONSTANT)

public:
    using QObject::QObject;

    QVariantMap defaults() const;
};
