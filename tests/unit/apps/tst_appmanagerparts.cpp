// App list item payloads, the bounded icon cache, the per-phone tally of app
// operations and the names an extract accepts.
#include "apps/appiconcache.h"
#include "apps/applistitem.h"
#include "apps/appmanagerbridge.h"
#include "apps/operationtally.h"

#include <QtTest>

namespace {

// Text fields in an app list payload are carried as base64 of their UTF-8 bytes.
QByteArray b64(const QString &s)
{
    return s.toUtf8().toBase64();
}

} // namespace

class TestAppManagerParts : public QObject
{
    Q_OBJECT

private slots:
    // A payload is nine '|'-separated fields: package name, display name and version name as
    // base64, then three flags, a version code and two times as plain text. A payload with fewer
    // fields, or with an empty package or display name, gives an empty map.
    void appListItem_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QVariantMap>("expected");
        const QByteArray notes = b64("com.example.notes") + '|' + b64("Notes") + "|false|true|true|" + b64("2.3.1") +
                                 "|231|1700086400000|1700172800000";
        QTest::newRow("nine fields") << notes << true
                                     << QVariantMap{{"packageName", "com.example.notes"},
                                                    {"displayName", "Notes"},
                                                    {"system", false},
                                                    {"enabled", true},
                                                    {"launchable", true},
                                                    {"versionName", "2.3.1"},
                                                    {"versionCode", 231},
                                                    {"firstInstallTime", qint64(1700086400000)},
                                                    {"lastUpdateTime", qint64(1700172800000)}};
        QTest::newRow("chinese name, extra field, flags other than true")
            << b64("com.tencent.mm") + '|' + b64("微信") + "|TRUE|yes|true|" + b64("") + "|-5|0|1|extra" << true
            << QVariantMap{{"packageName", "com.tencent.mm"},
                           {"displayName", "微信"},
                           {"system", false},
                           {"enabled", false},
                           {"launchable", true},
                           {"versionName", ""},
                           {"versionCode", -5},
                           {"firstInstallTime", qint64(0)},
                           {"lastUpdateTime", qint64(1)}};
        QTest::newRow("eight fields") << b64("a.b") + '|' + b64("A") + "|true|true|true|" + b64("1") + "|1|0" << false
                                      << QVariantMap();
        QTest::newRow("empty display name")
            << b64("a.b") + "||true|true|true|" + b64("1") + "|1|0|0" << false << QVariantMap();
        QTest::newRow("empty package name")
            << "|" + b64("A") + "|true|true|true|" + b64("1") + "|1|0|0" << false << QVariantMap();
        QTest::newRow("empty payload") << QByteArray() << false << QVariantMap();
    }
    void appListItem()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, kept);
        QFETCH(QVariantMap, expected);
        const QVariantMap app = apps::parseAppListItem(payload);
        // An empty map is how the parser rejects an item, so emptiness alone stands for the kept
        // flag.
        QCOMPARE(!app.isEmpty(), kept);
        if (!kept)
            return;
        // QVariantMap keys come back sorted, so this comparison catches both extra and missing
        // fields.
        QCOMPARE(app.keys(), expected.keys());
        for (const QString &key : expected.keys()) {
            QCOMPARE(app.value(key), expected.value(key));
            // Equal values can still differ in type. The two times must be qint64 and not a
            // narrower integer, which a value comparison alone would let pass.
            QCOMPARE(app.value(key).userType(), expected.value(key).userType());
        }
    }

    void iconCacheEvictsLowestKeys()
    {
        apps::AppIconCache cache;
        for (int i = 0; i < apps::AppIconCache::kMaxKeys; ++i)
            cache.insert(QStringLiteral("s|pkg%1").arg(i, 4, 10, QChar('0')), QByteArray("png"));
        QCOMPARE(cache.size(), 512);
        // Replacing a known key never evicts.
        cache.insert(QStringLiteral("s|pkg0000"), QByteArray("new"));
        QCOMPARE(cache.size(), 512);
        QCOMPARE(cache.value(QStringLiteral("s|pkg0000")), QByteArray("new"));
        // The 513th key drops the 128 lowest first.
        cache.insert(QStringLiteral("s|pkg9999"), QByteArray("last"));
        // After the 128 lowest keys are dropped, the new key is added: 512 - 128 + 1 = 385.
        QCOMPARE(cache.size(), 385);
        QVERIFY(!cache.contains(QStringLiteral("s|pkg0127")));
        QVERIFY(cache.contains(QStringLiteral("s|pkg0128")));
        // The cache is ordered by key, so the lowest survivor, pkg0128, is now the first key.
        QCOMPARE(cache.firstKey(), QStringLiteral("s|pkg0128"));
        QCOMPARE(cache.value(QStringLiteral("s|pkg9999")), QByteArray("last"));
    }

    void tallyCountsEachPhone()
    {
        apps::OperationTally tally;
        tally.start("stop", "a.b", {"p1", "p2", "p3"});
        // The shared tag: a second batch before the first ended.
        tally.start("stop", "c.d", {"p1"});
        QString pkg;
        QVERIFY(tally.record("p1", true, &pkg));
        // A phone in two open batches is matched to them in start order: p1's first report goes to
        // a.b and its second to c.d.
        QCOMPARE(pkg, QStringLiteral("a.b"));
        QVERIFY(tally.record("p2", false));
        QVERIFY(tally.record("p1", true, &pkg));
        QCOMPARE(pkg, QStringLiteral("c.d"));
        // A phone in no open batch is not counted, and the call returns false.
        QVERIFY(!tally.record("p9", true));
        // finish returns one outcome per batch in start order, counts each listed phone that never
        // reported as skipped, and leaves the tally empty.
        const QList<apps::OperationOutcome> outcomes = tally.finish();
        QCOMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes[0].packageName, QStringLiteral("a.b"));
        QCOMPARE(outcomes[0].successCount, 1);
        QCOMPARE(outcomes[0].failedCount, 1);
        QCOMPARE(outcomes[0].skippedCount, 1); // p3 never reported
        QCOMPARE(outcomes[1].successCount, 1);
        QCOMPARE(outcomes[1].skippedCount, 0);
        QVERIFY(tally.isEmpty());
    }

    // An empty destination and "settings" both map to the general settings action. Any other
    // unknown string passes through unchanged, as the last row shows.
    void settingsAction_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("action");
        QTest::newRow("empty") << ""
                               << "android.settings.SETTINGS";
        QTest::newRow("settings") << "settings"
                                  << "android.settings.SETTINGS";
        QTest::newRow("network") << "network"
                                 << "android.settings.WIRELESS_SETTINGS";
        QTest::newRow("wifi") << "wifi"
                              << "android.settings.WIFI_SETTINGS";
        QTest::newRow("input") << "input"
                               << "android.settings.INPUT_METHOD_SETTINGS";
        QTest::newRow("accessibility") << "accessibility"
                                       << "android.settings.ACCESSIBILITY_SETTINGS";
        QTest::newRow("any other: the action itself") << "android.settings.DISPLAY_SETTINGS"
                                                      << "android.settings.DISPLAY_SETTINGS";
    }
    void settingsAction()
    {
        QFETCH(QString, destination);
        QFETCH(QString, action);
        QCOMPARE(AppManagerBridge::settingsAction(destination), action);
    }

    // Going by these rows, a valid name is one or more parts of letters, digits and underscores
    // joined by single dots, and it may not start with a digit. Path separators, "..", a leading
    // dot, spaces and an empty name are all rejected.
    void packageNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "com.example.notes" << true;
        QTest::newRow("underscores and digits") << "com.a_b.c9" << true;
        QTest::newRow("one word") << "android" << true;
        QTest::newRow("parent folder") << "../evil" << false;
        QTest::newRow("slash") << "com.a/b" << false;
        QTest::newRow("backslash") << "com.a\\b" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading dot") << ".hidden" << false;
        QTest::newRow("double dot") << "com..a" << false;
        QTest::newRow("space") << "com.a b" << false;
        QTest::newRow("digit first") << "1com.a" << false;
    }
    void packageNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        // Both bridge helpers are called without an instance, so these checks need no bridge
        // object.
        QCOMPARE(AppManagerBridge::isValidPackageName(name), valid);
    }
};

QTEST_GUILESS_MAIN(TestAppManagerParts)
#include "tst_appmanagerparts.moc"
