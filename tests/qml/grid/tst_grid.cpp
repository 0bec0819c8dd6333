// Runner of the Qt Quick tests of the device grid: the program's identity,
// the backend types and the resource import paths.
#include "appidentity.h"
#include "bridge.h"

#include <QQmlEngine>
#include <QtQuickTest>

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
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_grid, Setup)

#include "tst_grid.moc"
