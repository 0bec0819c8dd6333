// App icons (PNG bytes) by serial + "|" + package, bounded: a new key beyond
// the limit first drops the lowest keys in key order, a quarter at a time, so
// a long session with many phones does not grow without end.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace apps {

class AppIconCache
{
public:
    static constexpr int kMaxKeys = 512;
    static constexpr int kEvictCount = 128;

    static QString key(const QString &serial, const QString &packageName) { return serial + '|' + packageName; }

    void insert(const QString &key, const QByteArray &png);
    QByteArray value(const QString &key) const { return m_icons.value(key); }
    bool contains(const QString &key) const { return m_icons.contains(key); }
    int size() const { return m_icons.size(); }
    QString firstKey() const { return m_icons.isEmpty() ? QString() : m_icons.firstKey(); }

private:
    QMap<QString, QByteArray> m_icons;
};

} // namespace apps
