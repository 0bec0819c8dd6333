// Shared set-up of tests that run the mirror manager (header only; its users
// link varel_backend): simulated phones behind a private adb server, the
// device list filled from adb's own listing, one mirror manager.
#pragma once

#include "appidentity.h"
#include "bridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "mirror/mirrormanager.h"
#include "phonesimfixture.h"
#include "session/idevice.h"
#include "session/idevicemanage.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

struct MirrorWorld {
    std::unique_ptr<testsupport::PhoneSimFixture> sim;
    std::unique_ptr<DeviceListModel> model;
    std::unique_ptr<DeviceManager> scanner;
    std::unique_ptr<MirrorManager> mirror;

    // The usual phones of these tests: replaying a moving picture.
    static testsupport::PhoneSimFixture::Options replayPhones(int phones, QSize size = QSize(720, 1280))
    {
        testsupport::PhoneSimFixture::Options o;
        o.phones = phones;
        o.size = size;
        o.replay = QStringLiteral("auto");
        return o;
    }

    bool start(const testsupport::PhoneSimFixture::Options &options)
    {
        appidentity::apply();
        QSettings().clear();
        sim = std::make_unique<testsupport::PhoneSimFixture>(options);
        if (!sim->start())
            return false;
        sim->useAdbEnvironmentHere();
        model = std::make_unique<DeviceListModel>();
        scanner = std::make_unique<DeviceManager>(model.get());
        mirror = std::make_unique<MirrorManager>(model.get());
        // Devices and controllers reach the manager through the registry.
        backend::useMirrorManager(mirror.get());
        QSignalSpy scanned(scanner.get(), &DeviceManager::scanFinished);
        scanner->scanNow();
        return scanned.wait(15000) && model->rowCount() == sim->phoneCount();
    }
    QmlDevice *device(int phone) const { return model->getBySerial(sim->serial(phone)); }
    bool waitForState(int phone, int state, int timeoutMs = 20000) const
    {
        // The wait behind QTRY_VERIFY, returning its verdict so callers can name the phone.
        QmlDevice *d = device(phone);
        return d && QTest::qWaitFor([&] { return d->deviceState() == state; }, timeoutMs);
    }
    int serverStarts(int phone) const { return sim->eventCount(phone, QStringLiteral("server_start")); }
    void stop()
    {
        if (mirror)
            mirror->stopAll();
        qsc::IDeviceManage::getInstance().disconnectAllDevice();
        QTest::qWait(100);
        mirror.reset();
        scanner.reset();
        model.reset();
        sim.reset();
    }
};
