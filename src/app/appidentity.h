// The application's identity and the settings store every part shares: the
// platform's per-user store scoped by organisation and display name.
#pragma once

#include <QSettings>
#include <QString>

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

// The process-wide settings object with the default scope (organisation and
// display name). One shared object: opening a store per call would parse and
// write the file on every persisted change. User-interface thread only;
// changes reach the file from the event loop, at sync(), and at exit.
QSettings *varelSettings();

// The value of "VarelConfig/<key>" in that store, or `fallback` when absent.
QVariant varelConfig(const char *key, const QVariant &fallback = QVariant());
