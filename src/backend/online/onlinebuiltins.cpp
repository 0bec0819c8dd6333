/*
 * Supplies the built-in addresses and link configuration from byte tables stored with the program,
 * each turned back into text by decodeBuiltin with a shared seed. The manifest and
 * link-configuration addresses can be replaced by environment variables; the addresses are worked
 * out once per process, while builtinLinkConfig builds a fresh map on each call.
 */
#include "online/onlinebuiltins.h"

#include "online/onlinebuiltins_generated.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace online {

QString decodeBuiltin(const unsigned char *bytes, int length, unsigned seed)
{
    QByteArray plain;
    plain.reserve(length);
    for (int i = 0; i < length; ++i)
        plain.append(char(bytes[i] ^ ((seed + 131u * unsigned(i)) % 251u)));
    // The restored bytes are read as UTF-8.
    return QString::fromUtf8(plain);
}

namespace {

QString fromEnvOr(const char *variable, const unsigned char *bytes, int length)
{
    // A variable that is set wins over the built-in bytes.
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    return decodeBuiltin(bytes, length, onlinebuiltins::kSeed);
}

} // namespace

QString manifestUrl()
{
    // Held in a static, so changing the variable after the first call has no effect.
    static const QString url =
        fromEnvOr("VAREL_TEST_UPDATE_MANIFEST_URL", onlinebuiltins::kManifestUrl, onlinebuiltins::kManifestUrlLength);
    return url;
}

QString linkConfigUrl()
{
    static const QString url =
        fromEnvOr("VAREL_TEST_LINK_CONFIG_URL", onlinebuiltins::kLinkConfigUrl, onlinebuiltins::kLinkConfigUrlLength);
    return url;
}

QString browserPageUrl()
{
    // This address has no environment override.
    static const QString url =
        decodeBuiltin(onlinebuiltins::kBrowserPageUrl, onlinebuiltins::kBrowserPageUrlLength, onlinebuiltins::kSeed);
    return url;
}

QVariantMap builtinLinkConfig()
{
    const unsigned seed = onlinebuiltins::kSeed;
    QVariantMap config;
    config.insert(QStringLiteral("helpDoc"),
                  decodeBuiltin(onlinebuiltins::kHelpDoc, onlinebuiltins::kHelpDocLength, seed));
    config.insert(QStringLiteral("officialGroup"),
                  decodeBuiltin(onlinebuiltins::kOfficialGroup, onlinebuiltins::kOfficialGroupLength, seed));
    config.insert(QStringLiteral("adText"),
                  decodeBuiltin(onlinebuiltins::kAdText, onlinebuiltins::kAdTextLength, seed));
    config.insert(QStringLiteral("disableAllTitleRow"), false);
    config.insert(QStringLiteral("enableAd"), true);
    config.insert(QStringLiteral("enableImageAd"), true);
    config.insert(QStringLiteral("imageAdInterval"), 10000);
    // A build setting that is not a JSON list gives no built-in pictures.
    const QString ads = decodeBuiltin(onlinebuiltins::kImageAds, onlinebuiltins::kImageAdsLength, seed);
    // A body that is not valid JSON gives a null document, whose array() is empty, so no pictures
    // rather than an error.
    config.insert(QStringLiteral("imageAds"), QJsonDocument::fromJson(ads.toUtf8()).array().toVariantList());
    return config;
}

} // namespace online
