// The backend registry as documents see it: one module, shared singletons,
// the two separate command services, and the types QML may not create.
#include "appidentity.h"
#include "bridge.h"
#include "services/adbcommandbridge.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

// Checks how backend::registerTypes exposes the backend to QML by compiling small documents that
// import the module in one engine and reading back their properties. create puts the imports in
// front of a body, compiles it and gathers any errors. initTestCase has to run first: it applies
// the app identity, sets FAKE_ADB_LOG to a file in a temporary folder and registers the types, and
// only then makes the engine. The tests cover types QML may not instantiate, singletons that give
// one shared object, and two AdbCommandBridge instances whose results never reach each other.
class TestRegistry : public QObject
{
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;
    QTemporaryDir m_dir;

    // Returns nullptr when the document fails to compile or create, and the caller then owns
    // whatever comes back; every error text is appended to errors when that is given.
    QObject *create(const QByteArray &body, QString *errors = nullptr)
    {
        QQmlComponent component(m_engine);
        component.setData("import QtQuick 2.15\nimport VarelGroupControl 1.0\n" + body, QUrl());
        QObject *object = component.create();
        if (errors) {
            for (const QQmlError &e : component.errors())
                *errors += e.toString();
        }
        return object;
    }

private slots:
    void initTestCase()
    {
        appidentity::apply();
        // Kept inside m_dir, so the log is deleted together with the folder.
        qputenv("FAKE_ADB_LOG", m_dir.filePath(QStringLiteral("adb.log")).toUtf8());
        backend::registerTypes();
        m_engine = new QQmlEngine(this);
    }

    void uncreatableTypes_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("reason");
        QTest::newRow("device") << QByteArray("DeviceViewModel") << "DeviceViewModel is created by DeviceListViewModel";
        QTest::newRow("controller") << QByteArray("DeviceControllerViewModel")
                                    << "DeviceControllerViewModel is created by DeviceViewModel";
    }
    void uncreatableTypes()
    {
        QFETCH(QByteArray, type);
        QFETCH(QString, reason);
        QString errors;
        // QML reports the reason given at registration as a component error.
        QScopedPointer<QObject> object(create(type + " {}\n", &errors));
        QVERIFY(!object);
        QVERIFY2(errors.contains(reason), qPrintable(errors));
    }

    void singletonsAreShared()
    {
        QScopedPointer<QObject> object(create("QtObject { property var a: NativeDialog; property var b: NativeDialog;"
                                              " property var l: LanguageManage; property var adb: AdbBridge }\n"));
        QVERIFY(object);
        // Two reads of the same singleton give one object.
        QCOMPARE(object->property("a").value<QObject *>(), object->property("b").value<QObject *>());
        // The QML singleton is the very object the backend accessor returns.
        QCOMPARE(object->property("l").value<QObject *>(), reinterpret_cast<QObject *>(backend::languageManage()));
        QVERIFY(object->property("adb").value<QObject *>());
    }

    void twoCommandServicesDoNotHearEachOther()
    {
        QScopedPointer<QObject> object(create("QtObject { property var bridge: AdbCommandBridge }\n"));
        QVERIFY(object);
        auto *qmlBridge = qobject_cast<AdbCommandBridge *>(object->property("bridge").value<QObject *>());
        AdbCommandBridge *backendBridge = backend::adbCommandBridge();
        QVERIFY(qmlBridge);
        // The bridge QML gets is a separate instance from the backend's own.
        QVERIFY(qmlBridge != backendBridge);
        QSignalSpy qmlResults(qmlBridge, &AdbCommandBridge::commandResult);
        QSignalSpy backendResults(backendBridge, &AdbCommandBridge::commandResult);
        // The second signal argument is later compared with s1 and s2, which tells which bridge's
        // call a result answers.
        backendBridge->runAsync(QStringLiteral("t"), {QStringLiteral("s1")}, {QStringLiteral("shell"), QStringLiteral("true")});
        QVERIFY(backendResults.wait(10000));
        qmlBridge->runAsync(QStringLiteral("t"), {QStringLiteral("s2")}, {QStringLiteral("shell"), QStringLiteral("true")});
        QVERIFY(qmlResults.wait(10000));
        // An extra pause after both waits lets any stray result from the other bridge arrive
        // before the counts are checked.
        QTest::qWait(200);
        QCOMPARE(backendResults.size(), 1);
        QCOMPARE(qmlResults.size(), 1);
        QCOMPARE(backendResults.first().at(1).toString(), QStringLiteral("s1"));
        QCOMPARE(qmlResults.first().at(1).toString(), QStringLiteral("s2"));
    }
};

QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
