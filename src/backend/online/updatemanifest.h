// The update manifest and the rules around it: reading both field names,
// version order, the checksum form and which addresses the program can
// download and install itself. Pure functions over outside input.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace online {

struct UpdateManifest
{
    QString version;
    QString url;
    QString sha256;
    QString notes;
    QString downcode;
    bool must = false;

    bool isValid() const { return !version.isEmpty() && !url.isEmpty(); }
};

// An empty manifest when the body holds no JSON object.
UpdateManifest parseUpdateManifest(const QByteArray &body);

// -1, 0 or 1 over the first four numeric parts ("6.1.1" == "6.1.1.0").
int compareVersions(const QString &a, const QString &b);

// Exactly 64 hexadecimal digits after trimming, either case.
bool isSha256Hex(const QString &value);

// The address, cut at its first "?" or "#", names an .exe or .zip package.
bool isPackageUrl(const QString &url);

// The bare file name the download is saved under ("varel-update.bin" when
// the address has none); never a path.
QString packageFileName(const QUrl &url);

} // namespace online
