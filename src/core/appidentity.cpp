/*
 * Sets the application's organisation, domain, name and version on QCoreApplication, taking the
 * display name and domain from build settings.
 */
#include "appidentity.h"

#include "buildsettings.h"

#include <QCoreApplication>

namespace appidentity {

QString displayName()
{
    // Built once, on the first call: each of the kDisplayNameLength bytes is XOR-ed with
    // kDisplayNameKey and the result is read as UTF-8. Later calls return the cached string.
    static const QString name = [] {
        QByteArray bytes;
        for (int i = 0; i < buildsettings::kDisplayNameLength; ++i)
            bytes.append(char(buildsettings::kDisplayNameBytes[i] ^ buildsettings::kDisplayNameKey));
        return QString::fromUtf8(bytes);
    }();
    return name;
}

QString organisationDomain()
{
    return QString::fromUtf8(buildsettings::kOrganisationDomain);
}

void apply()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganisationName));
    QCoreApplication::setOrganizationDomain(organisationDomain());
    QCoreApplication::setApplicationName(displayName());
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
}

} // namespace appidentity
