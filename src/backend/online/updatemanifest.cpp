/*
 * Reads an update manifest from a JSON body and supplies the checks the updater applies to it.
 * Each field is looked up under two names, and the first name that yields a value wins. Versions
 * are compared part by part as digit strings rather than integers, after padding to four parts.
 * Package addresses and file names are checked or reduced so that a download is always saved under
 * a bare file name.
 */
#include "online/updatemanifest.h"

#include "online/jsonbody.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>

namespace online {

namespace {

QString textField(const QJsonObject &object, const char *first, const char *second)
{
    // The first name wins only when its value gives non-empty text; otherwise the second name is
    // tried.
    for (const char *name : {first, second}) {
        const QJsonValue value = object.value(QLatin1String(name));
        QString text;
        // Numbers are accepted as text, so a version written as the number 6.1 still reads; other
        // JSON types count as absent.
        if (value.isString())
            text = value.toString();
        else if (value.isDouble())
            text = value.toVariant().toString();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

bool boolField(const QJsonObject &object, const char *first, const char *second)
{
    for (const char *name : {first, second}) {
        const QJsonValue value = object.value(QLatin1String(name));
        // A bool, a number (non-zero means true) or a non-empty string settles the answer at the
        // first name that has one. Only "true" in any case or "1" count as true among strings.
        if (value.isBool())
            return value.toBool();
        if (value.isDouble())
            return value.toDouble() != 0;
        if (value.isString() && !value.toString().isEmpty())
            return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                   value.toString() == QLatin1String("1");
    }
    return false;
}

// The digits of one part without leading zeros, so that parts of any length
// compare without overflow.
QString numericPart(const QString &part)
{
    QString digits;
    // Non-digits are dropped: "1-beta" reads as 1 and "rc" alone as 0.
    for (const QChar c : part)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    int zeros = 0;
    // The loop stops one short of the end, so a part of all zeros keeps a single "0".
    while (zeros < digits.size() - 1 && digits.at(zeros) == QLatin1Char('0'))
        ++zeros;
    digits.remove(0, zeros);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

QStringList numericParts(const QString &version)
{
    QStringList parts;
    // Empty parts are skipped, so "6..1" reads as 6.1.0.0. Parts beyond the fourth are kept but
    // never compared.
    for (const QString &part : version.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        parts.append(numericPart(part));
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return parts;
}

} // namespace

UpdateManifest parseUpdateManifest(const QByteArray &body)
{
    UpdateManifest manifest;
    QJsonObject object;
    if (!jsonObjectFromBody(body, &object))
        return manifest;
    manifest.version = textField(object, "version", "updateVersion").trimmed();
    manifest.url = textField(object, "url", "updateDownurl").trimmed();
    manifest.sha256 = textField(object, "sha256", "checksum");
    manifest.notes = textField(object, "notes", "updateNotice");
    manifest.downcode = textField(object, "downcode", "updateDowncode");
    manifest.must = boolField(object, "must", "updateMust");
    return manifest;
}

int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = numericParts(a);
    const QStringList right = numericParts(b);
    for (int i = 0; i < 4; ++i) {
        const QString &x = left.at(i);
        const QString &y = right.at(i);
        // With leading zeros gone, a longer digit string is the larger number: "10" against "9"
        // gives 1, though "10" sorts first as text.
        if (x.size() != y.size())
            return x.size() > y.size() ? 1 : -1;
        const int order = x.compare(y);
        if (order != 0)
            return order > 0 ? 1 : -1;
    }
    return 0;
}

bool isSha256Hex(const QString &value)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hex.match(value.trimmed()).hasMatch();
}

bool isPackageUrl(const QString &url)
{
    QString path = url.trimmed();
    // Cutting at the query or fragment keeps "setup.exe?x=1" a package, while "page?f=a.zip" is
    // not one.
    const int cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        path.truncate(cut);
    return path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

QString packageFileName(const QUrl &url)
{
    QString name = url.fileName(QUrl::FullyDecoded);
    // A decoded "%2F" or "%5C" must not turn the name into a path.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only what follows the last separator is kept: a decoded name "a/b.exe" becomes "b.exe".
    name = name.section(QLatin1Char('/'), -1);
    name.remove(QChar(0));
    // Empty, "." and ".." would name a folder rather than a file, so a fixed name is used instead.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("varel-update.bin");
    return name;
}

} // namespace online
