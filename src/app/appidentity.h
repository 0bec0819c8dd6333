// The application's identity and the settings store every part shares: the
// platform's per-user store scoped by organisation and display name.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace appidentity {

inline constexpr char kOrganisationName[] = "VarelTeam";
inline constexpr char kVersion[] = "6.1.1";

// The display name, decoded from the build setting on first use.
QString displayName();
QString organisationDomain();

// Sets organisation name, domain, application name and version on the
// application. Must run before any settings store is opened.
void apply();

} // namespace appidentity

// A settings object with the default scope (organisation and display name).
std::unique_ptr<QSettings> varelSettings();
