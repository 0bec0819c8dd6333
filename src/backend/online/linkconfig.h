// The served link configuration read as data: the body's object, laid over
// the built-in configuration with each known field checked for its type.
// Rich texts keep only plain formatting and web links; picture adverts keep
// only web addresses, so a served file can show text and open web pages,
// nothing else.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace online {

// The body's fields; empty when it holds no JSON object or is too large.
QVariantMap parseLinkConfig(const QByteArray &body);

// The built-in configuration with every usable parsed field laid over it:
// known fields of the wrong type keep their built-in value, unknown fields
// are added as they are.
QVariantMap overlayLinkConfig(const QVariantMap &builtin, const QVariantMap &parsed);

// Tags outside a small formatting set are shown as text; links keep only
// http, https and in-page targets.
QString sanitizeRichText(const QString &html);

// http or https with a host.
bool isWebUrl(const QString &url);

// The carousel never turns faster than this.
inline constexpr int kMinImageAdIntervalMs = 1000;

} // namespace online
