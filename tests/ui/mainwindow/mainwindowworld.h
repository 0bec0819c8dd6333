// Shared set-up of the main-window runs (header only): simulated phones
// behind a private adb server, the real backend objects, the main document
// on a real display, and look-ups of its tiles.
#pragma once

#include "appidentity.h"
#include "bridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "mirror/mirrormanager.h"
#include "mirrorworld.h"
#include "phonesimfixture.h"
#include "render/qmlvideorenderer.h"
#include "services/languagemanagebridge.h"
#include "session/idevicemanage.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

struct MainWindowWorld {
    std::unique_ptr<testsupport::PhoneSimFixture> sim;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    std::unique_ptr<QTimer> retry;

    // The window tests' usual phones: replaying a moving picture, 720×1280 unless
    // told, at a low frame rate that keeps a small machine free for the window.
    static testsupport::PhoneSimFixture::Options replayPhones(int phones, int fps = 10, QSize size = QSize(720, 1280))
    {
        testsupport::PhoneSimFixture::Options o = MirrorWorld::replayPhones(phones, size);
        o.fps = fps;
        return o;
    }

    // `listed`: the phones the first scan must list (-1: every phone of the options).
    bool start(const testsupport::PhoneSimFixture::Options &options, QString *error, int listed = -1)
    {
        appidentity::apply();
        QSettings().clear();
        sim = std::make_unique<testsupport::PhoneSimFixture>(options);
        if (!sim->start()) {
            *error = sim->errorString();
            return false;
        }
        sim->useAdbEnvironmentHere();

        backend::registerTypes();
        backend::mirrorManager();
        engine = std::make_unique<QQmlApplicationEngine>();
        backend::languageManage()->setQmlEngine(engine.get());
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImportPath(QStringLiteral("qrc:/qml"));
        engine->load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
        if (engine->rootObjects().isEmpty()) {
            *error = QStringLiteral("the main document did not load");
            return false;
        }
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            *error = QStringLiteral("no main window shown");
            return false;
        }
        QSignalSpy scanned(backend::deviceManager(), &DeviceManager::scanFinished);
        backend::deviceManager()->scanNow();
        if (!scanned.wait(15000) || backend::sharedModel()->rowCount() != (listed < 0 ? sim->phoneCount() : listed)) {
            *error = QStringLiteral("the scan did not list every phone");
            return false;
        }
        startMirrors();
        // As the program does: a start that timed out on a busy machine is tried again.
        retry = std::make_unique<QTimer>();
        retry->setInterval(3000);
        QObject::connect(retry.get(), &QTimer::timeout, [this] { startMirrors(); });
        retry->start();
        return true;
    }

    void startMirrors()
    {
        for (QmlDevice *d : backend::sharedModel()->devices()) {
            if (d->deviceState() == QmlDevice::Connected)
                backend::mirrorManager()->startMirror(d->serial(), false);
        }
    }

    void stop()
    {
        retry.reset();
        if (engine) {
            backend::mirrorManager()->stopAll();
            qsc::IDeviceManage::getInstance().disconnectAllDevice();
            QTest::qWait(100);
        }
        engine.reset();
        sim.reset();
    }

    QmlDevice *device(int phone) const { return backend::sharedModel()->getBySerial(sim->serial(phone)); }
    QmlVideoRenderer *renderer(int phone) const
    {
        QmlDevice *d = device(phone);
        return d ? qobject_cast<QmlVideoRenderer *>(d->deviceRendererViewModel()) : nullptr;
    }
    QObject *grid() const { return window->findChild<QObject *>(QStringLiteral("deviceGrid")); }
    QQuickItem *gridView() const { return window->findChild<QQuickItem *>(QStringLiteral("deviceGridView")); }

    QList<QQuickItem *> tiles() const
    {
        QList<QQuickItem *> out;
        QQuickItem *view = gridView();
        auto *content = view ? qvariant_cast<QQuickItem *>(view->property("contentItem")) : nullptr;
        if (!content)
            return out;
        for (QQuickItem *child : content->childItems()) {
            if (child->objectName() == QLatin1String("deviceTile"))
                out << child;
        }
        return out;
    }
    QQuickItem *tile(int phone) const
    {
        QmlDevice *d = device(phone);
        for (QQuickItem *t : tiles()) {
            if (qvariant_cast<QObject *>(t->property("device")) == d)
                return t;
        }
        return nullptr;
    }
    static QQuickItem *part(QQuickItem *tile, const char *name)
    {
        return tile ? qvariant_cast<QQuickItem *>(tile->property(name)) : nullptr;
    }
    // Theme and language as the settings window sets them; false without a settings window.
    static bool applyLook(QObject *mainWindow, bool dark, const QString &language)
    {
        QObject *settingWindow = nullptr;
        for (QObject *o : mainWindow->findChildren<QObject *>()) {
            if (o->metaObject()->indexOfMethod("applyTheme()") >= 0)
                settingWindow = o;
        }
        QObject *config = qvariant_cast<QObject *>(mainWindow->property("config"));
        if (!settingWindow || !config)
            return false;
        config->setProperty("darkTheme", dark);
        QMetaObject::invokeMethod(settingWindow, "applyTheme");
        backend::languageManage()->setCurrentLanguage(language);
        return true;
    }
    // A point of an item, given as fractions of its size, in window coordinates.
    static QPoint at(QQuickItem *item, qreal fx, qreal fy)
    {
        return item->mapToScene(QPointF(item->width() * fx, item->height() * fy)).toPoint();
    }
    int mirroringCount() const
    {
        int n = 0;
        for (int i = 0; i < sim->phoneCount(); ++i)
            n += device(i) && device(i)->deviceState() == QmlDevice::Mirroring ? 1 : 0;
        return n;
    }
};

// Spread of grey levels over a coarse grid of a region: a blank or flat picture has none.
inline int greySpread(const QImage &image, const QRect &region)
{
    int lo = 255, hi = 0;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 6)
        for (int x = r.left(); x <= r.right(); x += 6) {
            const int g = qGray(image.pixel(x, y));
            lo = qMin(lo, g);
            hi = qMax(hi, g);
        }
    return hi - lo;
}
