// Puts the companion app on a simulated phone and makes its input method the
// current one, so the phone types what the console broadcasts to it.
#pragma once

#include "phonesimfixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

inline bool installCompanionIme(const PhoneSimFixture &sim, int phone)
{
    QTemporaryDir dir;
    // phonesim takes the package name from the file's first bytes.
    const QString apk = dir.filePath(QStringLiteral("VarelMirror.apk"));
    QFile file(apk);
    if (!file.open(QIODevice::WriteOnly) || file.write("package=daz.oruvurovor.uvodazedidu\n") <= 0)
        return false;
    file.close();
    return sim.adb({QStringLiteral("-s"), sim.serial(phone), QStringLiteral("install"), QStringLiteral("-r"), apk})
               .ok() &&
           sim.adbShell(phone, QStringLiteral("ime set daz.oruvurovor.uvodazedidu/.VarelIME")).ok();
}

} // namespace testsupport
