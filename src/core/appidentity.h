// The application's identity: organisation, display name and version, which
// also scope the settings store (varelSettings(), src/core).
#pragma once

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
