// The "VarelConfig" table: every key has one entry of a known type, each
// value comes back from the store file as it was written, and stored values
// of another type or an older form read as the backend has always read them.
#include "configtable.h"
#include "settingsstore.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using config::Key;

Q_DECLARE_METATYPE(Key)

namespace {

// A value of the key's type other than its default, with the characters the
// store file has to escape.
QVariant otherValue(const config::Entry &e)
{
    switch (e.type) {
    case QMetaType::Bool:
        return !e.fallback.toBool();
    case QMetaType::Int:
        return e.fallback.toInt() + 7;
    case QMetaType::Double:
        return e.fallback.toDouble() + 0.25;
    case QMetaType::QString:
        return e.fallback.toString() + QStringLiteral("a, b=\"c\"\n;d");
    case QMetaType::QStringList:
        return QStringList{QStringLiteral("10.0.0.2:5037"), QStringLiteral("x|y, z")};
    default:
        return QVariant();
    }
}

// How the backend read a stored value before the table: QSettings::value with
// the default, then toBool/toInt/toDouble/toString/toStringList.
QVariant readAsBefore(const QSettings &store, const config::Entry &e)
{
    const QVariant v = store.value(QStringLiteral("VarelConfig/") + QLatin1String(e.name), e.fallback);
    switch (e.type) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString();
    default:
        return v.toStringList();
    }
}

} // namespace

class TestConfigTable : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString file(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("VarelTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_configtable"));
    }

    void everyKeyHasOneEntry()
    {
        const auto &all = config::entries();
        QCOMPARE(all.size(), int(Key::Count));
        QSet<QString> names;
        const QSet<int> types{QMetaType::Bool, QMetaType::Int, QMetaType::Double, QMetaType::QString,
                              QMetaType::QStringList};
        for (int i = 0; i < all.size(); ++i) {
            const config::Entry &e = all.at(i);
            QVERIFY2(e.name, qPrintable(QString::number(i)));
            QCOMPARE(int(e.key), i);
            QVERIFY2(!names.contains(QLatin1String(e.name)), e.name);
            names.insert(QLatin1String(e.name));
            QVERIFY2(types.contains(e.type), e.name);
            QVERIFY2(e.fallback.userType() == int(e.type), e.name);
            QCOMPARE(config::find(QLatin1String(e.name)), &e);
            QCOMPARE(config::path(e.key), QStringLiteral("VarelConfig/") + QLatin1String(e.name));
        }
        QVERIFY(!config::find(QStringLiteral("noSuchKey")));
    }

    // The keys that only the backend keeps (the documents' own keys are
    // checked against ConfigViewModel.qml by tests/qml/uibase).
    void backendKeys_data()
    {
        QTest::addColumn<Key>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("fallback");
        QTest::newRow("lowerQualityOutOfView")
            << Key::LowerQualityOutOfView << "lowerQualityOutOfView" << QVariant(false);
        QTest::newRow("adbServers") << Key::AdbServers << "adbServers" << QVariant(QStringList());
        QTest::newRow("wifiIdentityPairs") << Key::WifiIdentityPairs << "wifiIdentityPairs" << QVariant(QStringList());
        QTest::newRow("scanWifiIpRanges") << Key::ScanWifiIpRanges << "scanWifiIpRanges" << QVariant(QStringList());
        QTest::newRow("historyDevices") << Key::HistoryDevices << "historyDevices" << QVariant(QStringList());
        QTest::newRow("language") << Key::Language << "language" << QVariant(QString());
        QTest::newRow("skipUpgradeVersion") << Key::SkipUpgradeVersion << "skipUpgradeVersion" << QVariant(QString());
        QTest::newRow("pushFilePath") << Key::PushFilePath << "pushFilePath" << QVariant(QString("/sdcard/Download/"));
    }
    void backendKeys()
    {
        QFETCH(Key, key);
        QFETCH(QString, name);
        QFETCH(QVariant, fallback);
        QCOMPARE(QLatin1String(config::entry(key).name), name);
        QCOMPARE(config::entry(key).fallback, fallback);
        QCOMPARE(config::entry(key).fallback.userType(), fallback.userType());
    }

    // Absent: the default, typed. Written: the same value and type back from
    // a fresh read of the store file.
    void roundTrip_data()
    {
        QTest::addColumn<Key>("key");
        for (const config::Entry &e : config::entries())
            QTest::newRow(e.name) << e.key;
    }
    void roundTrip()
    {
        QFETCH(Key, key);
        const config::Entry &e = config::entry(key);
        const QString path = file("roundtrip.ini");
        QFile::remove(path);
        {
            QSettings store(path, QSettings::IniFormat);
            const QVariant absent = config::read(key, &store);
            QCOMPARE(absent.userType(), int(e.type));
            QCOMPARE(absent, e.fallback);
            config::write(key, otherValue(e), &store);
        }
        const QSettings fresh(path, QSettings::IniFormat);
        const QVariant back = config::read(key, &fresh);
        QCOMPARE(back.userType(), int(e.type));
        QCOMPARE(back, otherValue(e));
        QCOMPARE(back, readAsBefore(fresh, e));
    }

    // stored: what the store file holds, as its text (an ini file gives every
    // scalar back as text) or as a typed value written by this process.
    void storedForms_data()
    {
        QTest::addColumn<Key>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");

        // The one older form: the text distribution mode was a bool.
        QTest::newRow("mode text true is paragraphs") << Key::TextDistributeMode << QVariant("true") << QVariant(1);
        QTest::newRow("mode text false is single lines") << Key::TextDistributeMode << QVariant("false") << QVariant(0);
        QTest::newRow("mode bool true") << Key::TextDistributeMode << QVariant(true) << QVariant(1);
        QTest::newRow("mode bool false") << Key::TextDistributeMode << QVariant(false) << QVariant(0);
        QTest::newRow("mode numbered as text") << Key::TextDistributeMode << QVariant("2") << QVariant(2);
        QTest::newRow("mode numbered") << Key::TextDistributeMode << QVariant(2) << QVariant(2);
        QTest::newRow("mode garbage") << Key::TextDistributeMode << QVariant("paragraph") << QVariant(0);

        QTest::newRow("int as text") << Key::GroupWindowBitRate << QVariant("4000000") << QVariant(4000000);
        QTest::newRow("int not a number") << Key::GroupWindowBitRate << QVariant("fast") << QVariant(0);
        QTest::newRow("int from a real") << Key::GroupWindowBitRate << QVariant(1.5e6) << QVariant(1500000);
        QTest::newRow("int from text true stays 0") << Key::SidebarWidth << QVariant("true") << QVariant(0);
        QTest::newRow("negative scale kept") << Key::MenuScale << QVariant("-20") << QVariant(-20);

        QTest::newRow("bool text false") << Key::AutoMirror << QVariant("false") << QVariant(false);
        QTest::newRow("bool text 0") << Key::AutoMirror << QVariant("0") << QVariant(false);
        QTest::newRow("bool empty text") << Key::ShowHistoryDevices << QVariant("") << QVariant(false);
        QTest::newRow("bool other text") << Key::AutoMirror << QVariant("yes") << QVariant(true);
        QTest::newRow("bool from int") << Key::UseSystemProxy << QVariant(1) << QVariant(true);

        QTest::newRow("real as text") << Key::SingleWindowScaleRatio << QVariant("0.875") << QVariant(0.875);
        QTest::newRow("real not a number") << Key::SingleWindowScaleRatio << QVariant("big") << QVariant(0.0);

        QTest::newRow("emptied text stays empty") << Key::PushFilePath << QVariant("") << QVariant(QString());
        QTest::newRow("text from a number") << Key::Language << QVariant(5) << QVariant(QString("5"));

        QTest::newRow("list of one, as text")
            << Key::AdbServers << QVariant("10.0.0.2:5037") << QVariant(QStringList{"10.0.0.2:5037"});
        QTest::newRow("list of two") << Key::WifiIdentityPairs << QVariant(QStringList{"a|b", "c|d"})
                                     << QVariant(QStringList{"a|b", "c|d"});
        QTest::newRow("list stored empty") << Key::HistoryDevices << QVariant(QStringList()) << QVariant(QStringList());
    }
    void storedForms()
    {
        QFETCH(Key, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        const config::Entry &e = config::entry(key);
        QSettings store(file("forms.ini"), QSettings::IniFormat);
        store.clear();
        store.setValue(config::path(key), stored);

        const QVariant got = config::read(key, &store);
        QCOMPARE(got.userType(), int(e.type));
        QCOMPARE(got, expected);
        // Only the older mode form reads differently from before: the text
        // "true" once read as 0 in the backend (the documents read it as 1).
        const bool olderForm = key == Key::TextDistributeMode && stored == QVariant("true");
        if (!olderForm)
            QCOMPARE(got, readAsBefore(store, e));

        // The same through a fresh read of the file.
        store.sync();
        const QSettings fresh(file("forms.ini"), QSettings::IniFormat);
        const QVariant again = config::read(key, &fresh);
        QCOMPARE(again.userType(), int(e.type));
        QCOMPARE(again, expected);
    }

    // Without a store argument the table works on the process-wide store.
    void sharedStore()
    {
        varelSettings()->clear();
        QCOMPARE(config::value<int>(Key::SidebarWidth), 326);
        config::write(Key::SidebarWidth, 480);
        QCOMPARE(varelSettings()->value(QStringLiteral("VarelConfig/sidebarWidth")).toInt(), 480);
        QCOMPARE(config::value<int>(Key::SidebarWidth), 480);
        QCOMPARE(config::fallback<int>(Key::SidebarWidth), 326);
        config::write(Key::AdbServers, QStringList{"10.0.0.2:5037"});
        QCOMPARE(config::value<QStringList>(Key::AdbServers), QStringList{"10.0.0.2:5037"});
        QCOMPARE(config::value<QString>(Key::PushFilePath), QString::fromLatin1(config::kDefaultPushFolder));
        varelSettings()->clear();
    }
};

QTEST_GUILESS_MAIN(TestConfigTable)

#include "tst_configtable.moc"
