// The registry's device-operation objects as QML sees them: one filter model
// shared with the backend, the group filter as a creatable type.
#include "appidentity.h"
#include "bridge.h"
#include "devicelist/devicelistgroupfiltermodelbridge.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

class TestDeviceOpsRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        appidentity::apply();
        // Types and singletons are registered once, before any component in this test is compiled.
        backend::registerTypes();
    }

    void qmlSeesTheBackendObjects()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The QML comes from a string with an empty base URL, so nothing is read from disk.
        component.setData("import QtQml 2.15\nimport VarelGroupControl 1.0\nQtObject {\n"
                          "  property QtObject filter: DeviceListGroupFilterModel\n"
                          "  property QtObject listModel: GroupViewModel.listModel\n"
                          "  property bool scanIdle: !ScanWifiViewModel.selectedIpRange\n"
                          "  property QtObject proxyOfView: DeviceListViewModel.proxyModel\n"
                          "  property QtObject section: GroupFilterProxyModel { filterGroup: -1 }\n"
                          "}\n",
                          QUrl());
        // create returns null when the QML fails, and errorString then says why. unique_ptr
        // deletes the root when the test ends.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        // Both the DeviceListGroupFilterModel singleton and DeviceListViewModel's proxyModel must
        // be the very object that backend::filterProxy returns.
        QCOMPARE(root->property("filter").value<QObject *>(), static_cast<QObject *>(backend::filterProxy()));
        QCOMPARE(root->property("proxyOfView").value<QObject *>(), static_cast<QObject *>(backend::filterProxy()));
        QVERIFY(root->property("listModel").value<QObject *>());
        // A freshly registered scan view model has no selected IP range.
        QVERIFY(root->property("scanIdle").toBool());
        // GroupFilterProxyModel is creatable in QML and takes filterGroup as a property.
        QCOMPARE(root->property("section").value<QObject *>()->property("filterGroup").toInt(), -1);
    }
};

QTEST_MAIN(TestDeviceOpsRegistry)
#include "tst_deviceopsregistry.moc"
