// libFuzzer target: served link configuration bodies of any shape, read and
// laid over a built-in configuration the way the bridge does. Whatever the
// body, a rich text that comes out keeps no tag outside the formatting set
// and no link that is not a web page or an in-page target.
#include "../qtjsonleak.h"
#include "online/linkconfig.h"

#include <QRegularExpression>
#include <QVariantList>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    Q_UNUSED(installed);
    static const QRegularExpression badTag(
        QStringLiteral("<(?!/?(a|b|i|u|br|span|font|p|strong|em|html|body)[\\s>/])[A-Za-z]"),
        QRegularExpression::CaseInsensitiveOption);
    // Every tag that comes out was rebuilt as <name key='value' ...> with no
    // quote inside a value, so its attributes can be read back exactly (an
    // "href='" inside a style value is no link).
    static const QRegularExpression anchorOpen(QStringLiteral("<a[\\s>]"));
    static const QRegularExpression anchor(QStringLiteral("<a((?: [a-z]+='[^']*')*)>"));
    static const QRegularExpression attribute(QStringLiteral(" ([a-z]+)='([^']*)'"));
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const auto qtFault = fuzzsupport::leakCheckOffForQtJsonFault(body);
    const QVariantMap builtin{{QStringLiteral("helpDoc"), QString()}, {QStringLiteral("enableAd"), true}};
    const QVariantMap config = online::overlayLinkConfig(builtin, online::parseLinkConfig(body));
    for (const char *key : {"helpDoc", "officialGroup", "adText"}) {
        const QString text = config.value(QLatin1String(key)).toString();
        if (badTag.match(text).hasMatch())
            __builtin_trap();
        int anchors = 0;
        auto it = anchor.globalMatch(text);
        while (it.hasNext()) {
            ++anchors;
            auto at = attribute.globalMatch(it.next().captured(1));
            while (at.hasNext()) {
                const QRegularExpressionMatch m = at.next();
                const QString target = m.captured(2);
                if (m.captured(1) == QLatin1String("href") && !target.startsWith(QLatin1Char('#')) &&
                    !target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
                    !target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
                    __builtin_trap();
            }
        }
        // A link tag that is not in the rebuilt form was let through as it came.
        int opens = 0;
        for (auto o = anchorOpen.globalMatch(text); o.hasNext(); o.next())
            ++opens;
        if (opens != anchors)
            __builtin_trap();
    }
    for (const QVariant &ad : config.value(QStringLiteral("imageAds")).toList()) {
        if (!online::isWebUrl(ad.toMap().value(QStringLiteral("image")).toString()))
            __builtin_trap();
    }
    return 0;
}
