// App operations on three simulated phones through the real adb: each lands
// on every selected phone, the finish reports real per-phone counts, and an
// extract brings the installed package file to this computer byte for byte,
// named after its package.
#include "apps/appmanagerbridge.h"
#include "threephones.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using testsupport::PhoneSimFixture;

// Slots run in declaration order on three shared phones. The uninstall row of
// operationsLandOnEveryPhone removes com.example.notes from every phone, which countsArePerPhone
// relies on. extractFailures counts the two pulls made by extractIsByteIdentical.
class TestAppOperations : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;
    std::unique_ptr<AdbCommandBridge> m_commands;
    // Built with no mirror and no device manager, only the command bridge, so every operation here
    // goes through adb. It is reset before the command bridge it was given.
    std::unique_ptr<AppManagerBridge> m_apps;
    // Holds source.apk at its root and the extract folder apks below it, so the apks folder
    // contains only extracted files.
    QTemporaryDir m_downloads;

    // The operationFinished of `operation`, waited for.
    QList<QVariant> waitFinished(QSignalSpy &spy, int timeoutMs = 30000)
    {
        // Same wait-then-take pattern as in the app-manager test, with a 30 s default for adb
        // round trips.
        if (spy.isEmpty() && !spy.wait(timeoutMs))
            return {};
        return spy.takeFirst();
    }
    // Phones (sorted) whose events of `kind` after `from` satisfy `pred`.
    QList<int> phonesWith(const QString &kind, int from, const std::function<bool(const QJsonObject &)> &pred)
    {
        QList<int> phones;
        // Phone -1 gives the events of all phones in one list, so from is an index into that
        // combined list, taken before the operation ran.
        const QList<QJsonObject> events = m_sim->events(-1, kind);
        for (int i = from; i < events.size(); ++i) {
            const int phone = events.at(i).value(QStringLiteral("phone")).toInt();
            // A phone is added once however many matching events it has.
            if (pred(events.at(i)) && !phones.contains(phone))
                phones << phone;
        }
        // Sorting lets the caller compare with {0, 1, 2} whatever order the phones answered in.
        std::sort(phones.begin(), phones.end());
        return phones;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_downloads.isValid());
        QString error;
        m_sim = appstest::startThreePhones(&error);
        QVERIFY2(m_sim, qPrintable(error));
        m_commands = std::make_unique<AdbCommandBridge>();
        // Operations need only the command bridge; both null arguments leave the list and mirror
        // paths unused.
        m_apps = std::make_unique<AppManagerBridge>(nullptr, nullptr, m_commands.get());
        m_apps->setExtractFolder(m_downloads.path() + QStringLiteral("/apks"));
    }
    void cleanupTestCase()
    {
        m_apps.reset();
        m_commands.reset();
        m_sim.reset();
    }

    // Each operation on all three phones; the phone's own log shows it landed.
    void operationsLandOnEveryPhone_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("packageName");
        QTest::addColumn<QString>("kind");  // event kind on the phone
        QTest::addColumn<QString>("field"); // event field that names the package or action
        QTest::addColumn<QString>("value");
        // Each row names the event kind and field the simulated phone logs when the operation
        // lands, and the value that field must hold.
        QTest::newRow("launch") << "launch"
                                << "com.example.notes"
                                << "monkey"
                                << "package"
                                << "com.example.notes";
        QTest::newRow("stop") << "stop"
                              << "com.example.notes"
                              << "am_force_stop"
                              << "package"
                              << "com.example.notes";
        QTest::newRow("clear") << "clear"
                               << "com.example.notes"
                               << "package_cleared"
                               << "package"
                               << "com.example.notes";
        // For settings the second column picks the page: wifi shows on the phone as an am_start
        // with the Wi-Fi settings action.
        QTest::newRow("wifi settings") << "settings"
                                       << "wifi"
                                       << "am_start"
                                       << "action"
                                       << "android.settings.WIFI_SETTINGS";
        // Uninstall is the last row on purpose: it removes com.example.notes from all three phones
        // for the next test.
        QTest::newRow("uninstall") << "uninstall"
                                   << "com.example.notes"
                                   << "package_removed"
                                   << "package"
                                   << "com.example.notes";
    }
    void operationsLandOnEveryPhone()
    {
        QFETCH(QString, operation);
        QFETCH(QString, packageName);
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QSignalSpy finished(m_apps.get(), &AppManagerBridge::operationFinished);
        QSignalSpy results(m_apps.get(), &AppManagerBridge::operationResult);
        // Taken before the call, so phonesWith only looks at events from this operation.
        const int from = m_sim->events(-1, kind).size();
        const QStringList serials = m_sim->serials();
        // Dispatches on the row's operation name; any name not matched runs uninstall.
        if (operation == QLatin1String("launch"))
            m_apps->launchApp(serials, packageName);
        else if (operation == QLatin1String("stop"))
            m_apps->stopApp(serials, packageName);
        else if (operation == QLatin1String("clear"))
            m_apps->clearData(serials, packageName);
        else if (operation == QLatin1String("settings"))
            m_apps->openSystemSettings(serials, packageName);
        else
            m_apps->uninstallApp(serials, packageName);
        const QList<QVariant> end = waitFinished(finished);
        // A settings operation reports an empty package in its finish, even though a page name was
        // passed.
        const QString reported = operation == QLatin1String("settings") ? QString() : packageName;
        // Finish arguments are operation, package and three counts. countsArePerPhone shows the
        // third argument counting phones that succeeded and the fifth those that failed; here all
        // three succeed.
        QCOMPARE(end, (QList<QVariant>{operation, reported, 3, 0, 0}));
        QCOMPARE(phonesWith(kind, from, [&](const QJsonObject &e) { return e.value(field).toString() == value; }),
                 (QList<int>{0, 1, 2}));
        if (operation == QLatin1String("uninstall")) {
            // Only uninstall is checked for per-phone results: one map per phone with operation,
            // package, success and serial.
            QCOMPARE(results.count(), 3);
            for (const QList<QVariant> &r : results) {
                const QVariantMap m = r.first().toMap();
                QCOMPARE(m.value("operation").toString(), QStringLiteral("uninstall"));
                QCOMPARE(m.value("packageName").toString(), packageName);
                QVERIFY(m.value("success").toBool());
                QVERIFY(serials.contains(m.value("serial").toString()));
            }
        }
    }

    // What the phones refuse, and a phone that is gone, are counted as failed.
    void countsArePerPhone()
    {
        QSignalSpy finished(m_apps.get(), &AppManagerBridge::operationFinished);
        QSignalSpy results(m_apps.get(), &AppManagerBridge::operationResult);
        // A system app cannot be uninstalled; an unknown serial gives adb's error.
        m_apps->uninstallApp({m_sim->serial(0), QStringLiteral("127.0.0.1:1"), m_sim->serial(0)},
                             QStringLiteral("com.android.settings"));
        // Two failures: phone 0 refuses to uninstall a system app, and adb fails on the unknown
        // serial.
        QCOMPARE(waitFinished(finished), (QList<QVariant>{"uninstall", "com.android.settings", 0, 0, 2}));
        // Two results, not three, because the repeated serial runs only once.
        QCOMPARE(results.count(), 2); // the repeated serial runs once
        // Clear on phones without the app (uninstalled above) fails on each; the launcher works on one.
        m_apps->clearData(m_sim->serials(), QStringLiteral("com.example.notes"));
        QCOMPARE(waitFinished(finished), (QList<QVariant>{"clear", "com.example.notes", 0, 0, 3}));
        m_apps->launchApp({m_sim->serial(1)}, QStringLiteral("com.android.settings"));
        m_apps->launchApp({m_sim->serial(2)}, QStringLiteral("com.android.systemui")); // no launcher activity
        // One tag, two batches: each reports its own phones.
        QCOMPARE(waitFinished(finished), (QList<QVariant>{"launch", "com.android.settings", 1, 0, 0}));
        QCOMPARE(waitFinished(finished), (QList<QVariant>{"launch", "com.android.systemui", 0, 0, 1}));
        // Nothing selected: no command, nothing counted.
        m_apps->stopApp({}, QStringLiteral("com.android.settings"));
        // An empty selection still ends with a finish and all counts at zero, and it arrives
        // within 1 s.
        QCOMPARE(waitFinished(finished, 1000), (QList<QVariant>{"stop", "com.android.settings", 0, 0, 0}));
    }

    void extractIsByteIdentical()
    {
        // A package with bytes of its own, installed on phone 1 by adb's own install.
        QByteArray apk("PK\x03\x04", 4);
        apk += "package=com.test.extract\nlabel=Extract\n";
        for (int i = 0; i < 20000; ++i)
            apk += char(i * 7 % 256);
        const QString local = m_downloads.path() + QStringLiteral("/source.apk");
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(apk);
        file.close();
        // Installed with adb directly, not through the bridge, so extract finds a package it did
        // not place.
        const testsupport::AdbResult installed = m_sim->adb({"-s", m_sim->serial(1), "install", local}, 30000);
        QVERIFY2(installed.ok(), qPrintable(installed.outText() + installed.errText()));

        QSignalSpy finished(m_apps.get(), &AppManagerBridge::operationFinished);
        QSignalSpy results(m_apps.get(), &AppManagerBridge::operationResult);
        // The extracted file is named after its package inside the extract folder.
        const QString target = m_downloads.path() + QStringLiteral("/apks/com.test.extract.apk");
        // Two rounds: the second overwrites the file from the first.
        for (int round = 0; round < 2; ++round) {
            m_apps->extractApk(m_sim->serial(1), QStringLiteral("com.test.extract"));
            QCOMPARE(waitFinished(finished), (QList<QVariant>{"extract", "com.test.extract", 1, 0, 0}));
            // The spy is empty once its first entry is taken, so each extract ends exactly once
            // even though it runs several steps.
            QCOMPARE(finished.count(), 0); // once per extract, not once per step
            QCOMPARE(results.count(), 1);
            const QVariantMap result = results.takeFirst().first().toMap();
            QVERIFY(result.value("success").toBool());
            // fromNativeSeparators lets a path with backslashes compare with the slash-built
            // target.
            QCOMPARE(QDir::fromNativeSeparators(result.value("path").toString()), target);
            QFile pulled(target);
            QVERIFY(pulled.open(QIODevice::ReadOnly));
            QCOMPARE(QCryptographicHash::hash(pulled.readAll(), QCryptographicHash::Sha256),
                     QCryptographicHash::hash(apk, QCryptographicHash::Sha256));
            // The second round replaces the file; no partial copy is left behind.
            QCOMPARE(QDir(m_downloads.path() + QStringLiteral("/apks")).entryList(QDir::Files),
                     QStringList{QStringLiteral("com.test.extract.apk")});
        }
    }

    void extractFailures_data()
    {
        QTest::addColumn<QString>("packageName");
        QTest::addColumn<bool>("runsCommand");
        // runsCommand says whether a shell command should reach phone 1. An uninstalled package is
        // looked up and fails; a path-like or empty name is rejected before any command runs.
        QTest::newRow("not installed") << "com.not.there" << true;
        QTest::newRow("a path for a name") << "../../evil" << false;
        QTest::newRow("empty") << "" << false;
    }
    void extractFailures()
    {
        QFETCH(QString, packageName);
        QFETCH(bool, runsCommand);
        QSignalSpy finished(m_apps.get(), &AppManagerBridge::operationFinished);
        QSignalSpy results(m_apps.get(), &AppManagerBridge::operationResult);
        const int shells = m_sim->events(1, QStringLiteral("shell")).size();
        m_apps->extractApk(m_sim->serial(1), packageName);
        // Each failure still ends the extract, with one failed phone.
        QCOMPARE(waitFinished(finished), (QList<QVariant>{"extract", packageName, 0, 0, 1}));
        QCOMPARE(results.count(), 1);
        QVERIFY(!results.first().first().toMap().value("success").toBool());
        // A shell command reaches phone 1 only in the not-installed row.
        QCOMPARE(m_sim->events(1, QStringLiteral("shell")).size() > shells, runsCommand);
        // Only the two successful extracts of the previous test pulled anything; no failed extract
        // starts a pull.
        QCOMPARE(m_sim->events(-1, QStringLiteral("pull")).size(), 2); // only the two good extracts above
        // The folder still holds only the one file extracted earlier.
        QVERIFY(QDir(m_downloads.path() + QStringLiteral("/apks")).entryList(QDir::Files).size() == 1);
    }
};

QTEST_MAIN(TestAppOperations)
#include "tst_appoperations.moc"
