/*
 * Splits one payload on "|" and maps its first nine fields to named values: names decoded from
 * Base64 as UTF-8, flags true only for the exact text "true", and numbers parsed as decimal.
 */
#include "apps/applistitem.h"

#include <QList>

namespace apps {

namespace {

QString decodedText(const QByteArray &field)
{
    // The default Base64 decoder skips characters it does not recognise instead of failing.
    return QString::fromUtf8(QByteArray::fromBase64(field));
}

bool flag(const QByteArray &field)
{
    return field == "true";
}

} // namespace

QVariantMap parseAppListItem(const QByteArray &payload)
{
    const QList<QByteArray> f = payload.split('|');
    // Fields after the ninth are ignored, and fewer than nine give an empty map.
    if (f.size() < 9)
        return {};
    const QString packageName = decodedText(f.at(0));
    const QString displayName = decodedText(f.at(1));
    if (packageName.isEmpty() || displayName.isEmpty())
        return {};
    // A number field that is not decimal yields 0, because no ok flag is checked.
    return {
        {QStringLiteral("packageName"), packageName},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("system"), flag(f.at(2))},
        {QStringLiteral("enabled"), flag(f.at(3))},
        {QStringLiteral("launchable"), flag(f.at(4))},
        {QStringLiteral("versionName"), decodedText(f.at(5))},
        {QStringLiteral("versionCode"), f.at(6).toInt()},
        {QStringLiteral("firstInstallTime"), f.at(7).toLongLong()},
        {QStringLiteral("lastUpdateTime"), f.at(8).toLongLong()},
    };
}

} // namespace apps
