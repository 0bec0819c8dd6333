// Runner of the Qt Quick tests of the device grid: the program's identity,
// the backend types, the resource import paths, and rows of the real device
// list for the tests that select phones.
#include "appidentity.h"
#include "bridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"

#include <QQmlEngine>
#include <QtQuickTest>

// Adds and removes rows of the process's device list, as the scanner would.
class TestDevices : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void add(const QString &serial) { backend::sharedModel()->addDevice(serial); }
    Q_INVOKABLE void remove(const QString &serial) { backend::sharedModel()->removeDevice(serial); }
    Q_INVOKABLE void clear()
    {
        for (const QmlDevice *d : backend::sharedModel()->devices())
            backend::sharedModel()->removeDevice(d->serial());
    }
};

class Setup : public QObject
{
    Q_OBJECT

public:
    Setup() { appidentity::apply(); }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImportPath(QStringLiteral("qrc:/qml"));
        backend::registerTypes();
        qmlRegisterSingletonType<TestDevices>("TestSupport", 1, 0, "TestDevices",
                                              [](QQmlEngine *, QJSEngine *) -> QObject * { return new TestDevices; });
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_grid, Setup)

#include "tst_grid.moc"
