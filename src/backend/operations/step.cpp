#include "operations/step.h"

#include "adbprocesstarget.h"

namespace operations {

QStringList Step::commandLine(const QString &serial) const
{
    // A phone of another adb server is reached through that server.
    QStringList all = qsc::adbtarget::argsFor(serial);
    if (push)
        all << QStringLiteral("push") << localPath << remotePath;
    else
        all << args;
    return all;
}

} // namespace operations
