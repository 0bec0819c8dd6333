/*
 * Reads the served link configuration and lays it over the built-in one, checking each known
 * field's type. Rich-text fields are rebuilt by sanitizeRichText, which keeps allowed tags,
 * re-emits only their permitted attributes single-quoted and escaped, and turns any other '<' into
 * text; picture adverts pass through checkedImageAds, which keeps only web addresses.
 */
#include "online/linkconfig.h"

#include "online/jsonbody.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QVariantList>

namespace online {

// A well-formed but empty object also yields an empty map, which callers cannot tell from a failed
// parse.
QVariantMap parseLinkConfig(const QByteArray &body)
{
    QJsonObject object;
    if (!jsonObjectFromBody(body, &object))
        return {};
    return object.toVariantMap();
}

bool isWebUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

namespace {

QString attributeValue(QString value)
{
    // The attribute pattern only matches a quoted value with its closing quote, so cutting the
    // first and last character removes exactly the pair.
    if (value.size() >= 2 && (value.startsWith(QLatin1Char('\'')) || value.startsWith(QLatin1Char('"'))))
        value = value.mid(1, value.size() - 2);
    return value;
}

QString quotedAttribute(const QString &name, QString value)
{
    // '&' is escaped first; done later it would turn the entities added below into "&amp;lt;" and
    // the like.
    value.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    value.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    value.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    value.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    value.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return QLatin1Char(' ') + name + QLatin1String("='") + value + QLatin1Char('\'');
}

QString rebuiltTag(bool closing, const QString &name, const QString &attributes)
{
    if (closing)
        return QLatin1String("</") + name + QLatin1Char('>');
    // Unquoted values end at whitespace, a quote or '>'; names are letters, digits and hyphens.
    static const QRegularExpression attribute(
        QStringLiteral("([A-Za-z][A-Za-z0-9-]*)\\s*=\\s*('[^']*'|\"[^\"]*\"|[^\\s'\">]+)"));
    // Attributes not matched below, and every attribute of other tags, are dropped, so an allowed
    // tag can come out bare.
    QString out = QLatin1Char('<') + name;
    auto it = attribute.globalMatch(attributes);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1).toLower();
        const QString value = attributeValue(m.captured(2));
        // href survives only on "a", and only as an http or https address with a host or a '#'
        // target.
        if (key == QLatin1String("href") && name == QLatin1String("a")) {
            // The target is checked trimmed, so it is written trimmed: what is
            // shown is what was checked.
            const QString target = value.trimmed();
            if (isWebUrl(target) || target.startsWith(QLatin1Char('#')))
                out += quotedAttribute(key, target);
        } else if (key == QLatin1String("style") || key == QLatin1String("color")) {
            // Style sheets may fetch pictures; nothing here loads anything.
            if (!value.contains(QLatin1String("url"), Qt::CaseInsensitive))
                out += quotedAttribute(key, value);
        }
    }
    return out + QLatin1Char('>');
}

} // namespace

QString sanitizeRichText(const QString &html)
{
    static const QSet<QString> allowed = {QStringLiteral("a"),    QStringLiteral("b"),    QStringLiteral("i"),
                                          QStringLiteral("u"),    QStringLiteral("br"),   QStringLiteral("span"),
                                          QStringLiteral("font"), QStringLiteral("p"),    QStringLiteral("strong"),
                                          QStringLiteral("em"),   QStringLiteral("html"), QStringLiteral("body")};
    // Attribute text may not contain '<' or '>', so a tag cut short by another '<' does not match
    // and is shown as text.
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)([^<>]*)>"));
    QString out;
    out.reserve(html.size());
    int i = 0;
    while (i < html.size()) {
        const int open = html.indexOf(QLatin1Char('<'), i);
        if (open < 0) {
            // Text between tags, including stray '>' and entities, is copied as it stands.
            out += html.midRef(i);
            break;
        }
        out += html.midRef(i, open - i);
        const QRegularExpressionMatch m =
            tag.match(html, open, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
        const QString name = m.hasMatch() ? m.captured(2).toLower() : QString();
        if (m.hasMatch() && allowed.contains(name)) {
            out += rebuiltTag(!m.captured(1).isEmpty(), name, m.captured(3));
            i = m.capturedEnd();
        } else {
            // A disallowed or malformed tag has only its '<' escaped, and scanning resumes one
            // character on: "<script>" becomes "&lt;script>", and its content stays visible as
            // text.
            out += QLatin1String("&lt;");
            i = open + 1;
        }
    }
    return out;
}

namespace {

QVariantList checkedImageAds(const QVariantList &ads)
{
    QVariantList out;
    for (const QVariant &entry : ads) {
        // Entries that are not objects, or whose image is not a string, are skipped without a
        // trace.
        if (entry.userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap ad = entry.toMap();
        if (ad.value(QStringLiteral("image")).userType() != QMetaType::QString)
            continue;
        const QString image = ad.value(QStringLiteral("image")).toString().trimmed();
        const QString link = ad.value(QStringLiteral("link")).userType() == QMetaType::QString
                                 ? ad.value(QStringLiteral("link")).toString().trimmed()
                                 : QString();
        if (!isWebUrl(image))
            continue;
        // Only image and link are kept; a link that is missing, not a string or not a web address
        // becomes an empty string instead of removing the advert.
        out.append(
            QVariantMap{{QStringLiteral("image"), image}, {QStringLiteral("link"), isWebUrl(link) ? link : QString()}});
    }
    return out;
}

bool isNumber(const QVariant &value)
{
    // Text such as "5000" is not a number here, so a quoted interval is rejected.
    return value.userType() == QMetaType::Double || value.userType() == QMetaType::Int ||
           value.userType() == QMetaType::LongLong;
}

} // namespace

QVariantMap overlayLinkConfig(const QVariantMap &builtin, const QVariantMap &parsed)
{
    // Built-in keys absent from the served object keep their built-in values.
    QVariantMap config = builtin;
    for (auto it = parsed.constBegin(); it != parsed.constEnd(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        if (key == QLatin1String("helpDoc") || key == QLatin1String("officialGroup") ||
            key == QLatin1String("adText")) {
            if (value.userType() == QMetaType::QString)
                config.insert(key, sanitizeRichText(value.toString()));
        } else if (key == QLatin1String("disableAllTitleRow") || key == QLatin1String("enableAd") ||
                   key == QLatin1String("enableImageAd")) {
            // Only real booleans count; the string "false" keeps the built-in value.
            if (value.userType() == QMetaType::Bool)
                config.insert(key, value.toBool());
        } else if (key == QLatin1String("imageAdInterval")) {
            // Values from 0 up to a day are accepted, truncated and raised to the minimum: 250
            // becomes 1000, 2500.7 becomes 2500; negative values and 86400000 keep the built-in
            // interval.
            if (isNumber(value) && value.toDouble() >= 0 && value.toDouble() < 86400000.0)
                config.insert(key, qMax(kMinImageAdIntervalMs, int(value.toDouble())));
        } else if (key == QLatin1String("imageAds")) {
            // A list whose entries are all rejected still replaces the built-in adverts with an
            // empty list.
            if (value.userType() == QMetaType::QVariantList)
                config.insert(key, checkedImageAds(value.toList()));
        } else {
            // Unknown keys are added with their values unchanged.
            config.insert(key, value);
        }
    }
    return config;
}

} // namespace online
