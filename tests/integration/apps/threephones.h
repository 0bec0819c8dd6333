// Shared set-up of the apps tests that drive phones through the command
// service (header only): three simulated phones behind a private adb server
// whose environment every adb child of the test inherits, and a wait until
// the command service's serial queue has run what came before.
#pragma once

#include "appidentity.h"
#include "phonesimfixture.h"
#include "services/adbcommandbridge.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace appstest {

inline std::unique_ptr<testsupport::PhoneSimFixture> startThreePhones(QString *error)
{
    appidentity::apply();
    testsupport::PhoneSimFixture::Options o;
    o.phones = 3;
    o.size = QSize(720, 1280);
    auto sim = std::make_unique<testsupport::PhoneSimFixture>(o);
    if (!sim->start()) {
        *error = sim->errorString();
        return nullptr;
    }
    sim->useAdbEnvironmentHere();
    return sim;
}

// Runs a marker on `serial` through the same serial queue: whatever was queued before has run.
inline bool drain(AdbCommandBridge &commands, const QString &serial)
{
    QSignalSpy batch(&commands, &AdbCommandBridge::commandBatchFinished);
    commands.runAsync(QStringLiteral("marker"), {serial}, {"shell", "echo", "marker"});
    return QTest::qWaitFor(
        [&] {
            for (const QList<QVariant> &args : batch) {
                if (args.first().toString() == QLatin1String("marker"))
                    return true;
            }
            return false;
        },
        60000);
}

} // namespace appstest
