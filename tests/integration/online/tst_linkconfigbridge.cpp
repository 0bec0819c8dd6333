// The link configuration fetched from a loopback HTTPS server: the file's
// forms, the overlay on the built-in fields, what a served file may not do,
// and that every fetch, failed or not, ends in configReady.
#include "appidentity.h"
#include "online/linkconfigbridge.h"
#include "onlineserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Every test hands the bridge this map as its starting configuration, and served() checks
// afterwards that each of these keys is still present.
QVariantMap builtin()
{
    return {{"helpDoc", "<a href='https://help.example/'>Help</a>"},
            {"officialGroup", "<a href='https://group.example/'>Group</a>"},
            {"adText", "<a href='https://ad.example/'>Ad</a>"},
            {"disableAllTitleRow", false},
            {"enableAd", true},
            {"enableImageAd", true},
            {"imageAdInterval", 10000},
            {"imageAds", QVariantList{QVariantMap{{"image", "https://img.example/1.png"}, {"link", ""}}}}};
}

} // namespace

// One HTTPS server serves every test here; m_files numbers the served files so that each data row
// fetches its own fresh file.
class TestLinkConfigBridge : public QObject
{
    Q_OBJECT

    std::unique_ptr<OnlineServer> m_https;
    int m_files = 0;

private slots:
    void initTestCase()
    {
        appidentity::apply();
        m_https = std::make_unique<OnlineServer>(true);
        QVERIFY(m_https->start());
        // The certificate authority's file is exported after the server has started and before any
        // bridge exists, so each bridge built later can check the loopback certificate.
        qputenv("VAREL_TEST_CA_FILE", m_https->caFile().toUtf8());
    }

    void served_data()
    {
        // Only the fields named in "expected" are checked, so a row with a single field says
        // nothing about the others beyond the built-in keys still existing.
        QTest::addColumn<QByteArray>("body");
        // field=value pairs the configuration must hold afterwards (JSON).
        QTest::addColumn<QByteArray>("expected");

        // This JSON fragment is spliced into the expected values to show that the built-in help
        // link survived a served file.
        const QByteArray builtinHelp = "\"helpDoc\":\"<a href='https://help.example/'>Help</a>\"";
        QTest::newRow("only enableAd off keeps the links") << QByteArray("var VarelLinks = {\"enableAd\": false};")
                                                           << QByteArray("{" + builtinHelp + ",\"enableAd\":false}");
        QTest::newRow("empty image list") << QByteArray("var VarelLinks = {\"imageAds\": []};")
                                          << QByteArray("{\"imageAds\":[]," + builtinHelp + "}");
        QTest::newRow("plain JSON")
            << QByteArray("{\"helpDoc\":\"<a href='https://new.example/'>New</a>\",\"imageAdInterval\":4000}")
            << QByteArray("{\"helpDoc\":\"<a href='https://new.example/'>New</a>\",\"imageAdInterval\":4000}");
        QTest::newRow("script form with a trailing comment")
            << QByteArray("// links\nvar VarelLinks = {\"disableAllTitleRow\": true};\n/* end */")
            << QByteArray("{\"disableAllTitleRow\":true}");
        // Unquoted keys and single quotes are not JSON, so the whole file is ignored and enableAd
        // keeps its built-in true.
        QTest::newRow("not valid JSON keeps the built-in")
            << QByteArray("var VarelLinks = {helpDoc: 'x', enableAd: false};")
            << QByteArray("{" + builtinHelp + ",\"enableAd\":true}");
        // 1,100,000 padding bytes push the body past 1 MiB (1,048,576 bytes), so the file is
        // refused and enableAd stays true.
        QTest::newRow("over 1 MiB keeps the built-in")
            << QByteArray("{\"enableAd\":false,\"pad\":\"" + QByteArray(1100000, 'p') + "\"}")
            << QByteArray("{\"enableAd\":true}");
        QTest::newRow("unknown fields are added")
            << QByteArray("{\"newField\":\"x\"}") << QByteArray("{\"newField\":\"x\"," + builtinHelp + "}");
        // Each field whose type does not match is kept at its built-in value, for example "fast"
        // leaves imageAdInterval at 10000.
        QTest::newRow("wrong types keep the built-in")
            << QByteArray("{\"enableAd\":\"no\",\"helpDoc\":5,\"imageAds\":\"none\",\"imageAdInterval\":\"fast\"}")
            << QByteArray("{\"enableAd\":true," + builtinHelp + ",\"imageAdInterval\":10000}");
        // An interval of 5 is raised to the floor of 1000.
        QTest::newRow("interval has a floor")
            << QByteArray("{\"imageAdInterval\":5}") << QByteArray("{\"imageAdInterval\":1000}");
        // In the expected text the opening '<' of script and img tags becomes "&lt;", and anchors
        // whose href uses javascript: or file: keep their text but lose the attribute.
        QTest::newRow("script and other schemes are shown as text")
            << QByteArray("{\"adText\":\"<script>run()</script><a href='javascript:run()'>x</a>"
                          "<a href='file:///etc/passwd'>y</a><img src='https://t.example/p.png'>\"}")
            << QByteArray("{\"adText\":\"&lt;script>run()&lt;/script><a>x</a><a>y</a>&lt;img "
                          "src='https://t.example/p.png'>\"}");
        // Of four entries two remain: the file: image is dropped, the number 7 is dropped, and the
        // javascript: link becomes an empty link.
        QTest::newRow("picture adverts keep web addresses only")
            << QByteArray("{\"imageAds\":[{\"image\":\"file:///etc/passwd\",\"link\":\"\"},"
                          "{\"image\":\"https://img.example/2.png\",\"link\":\"javascript:run()\"},"
                          "{\"image\":\"https://img.example/3.png\",\"link\":\"https://shop.example/\"}, 7]}")
            << QByteArray("{\"imageAds\":[{\"image\":\"https://img.example/2.png\",\"link\":\"\"},"
                          "{\"image\":\"https://img.example/3.png\",\"link\":\"https://shop.example/\"}]}");
    }

    // Waits up to 15 seconds for the first configReady, checks that its argument equals config(),
    // then compares each expected field as JSON values.
    void served()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        const QString name = QStringLiteral("links-%1.js").arg(++m_files);
        m_https->put(name, body);
        LinkConfigBridge bridge(m_https->url(name), builtin(), QStringLiteral("https://page.example/"));
        QSignalSpy ready(&bridge, &LinkConfigBridge::configReady);
        QVERIFY(ready.wait(15000));
        const QVariantMap config = ready.at(0).at(0).toMap();
        QCOMPARE(config, bridge.config());
        for (const QString &key : builtin().keys())
            QVERIFY2(config.contains(key), qPrintable(key));
        const QVariantMap want = QJsonDocument::fromJson(expected).object().toVariantMap();
        // A malformed expected string would parse to an empty object and make the loop below check
        // nothing, so the row fails instead.
        QVERIFY(!want.isEmpty());
        for (auto it = want.constBegin(); it != want.constEnd(); ++it)
            QCOMPARE(QJsonValue::fromVariant(config.value(it.key())), QJsonValue::fromVariant(it.value()));
        QCOMPARE(bridge.browserUrl(), QStringLiteral("https://page.example/"));
    }

    void failedFetchKeepsTheBuiltIn()
    {
        // Nothing listens on port 1 of the loopback address, so the fetch fails; configReady must
        // still arrive, carrying exactly the built-in map.
        LinkConfigBridge bridge(QStringLiteral("https://127.0.0.1:1/links.js"), builtin(), QString());
        QSignalSpy ready(&bridge, &LinkConfigBridge::configReady);
        QVERIFY(ready.wait(15000));
        QCOMPARE(ready.at(0).at(0).toMap(), builtin());
    }

    void noAddressAnswersWithTheBuiltIn()
    {
        // An empty address must still answer with configReady within 2 seconds.
        LinkConfigBridge bridge(QString(), builtin(), QString());
        QSignalSpy ready(&bridge, &LinkConfigBridge::configReady);
        QVERIFY(ready.wait(2000));
        QCOMPARE(ready.at(0).at(0).toMap(), builtin());
    }

    // A server that takes the request and never answers: the object is usable
    // at once with the built-in configuration.
    void hangingServerDelaysNothing()
    {
        LinkConfigBridge bridge(m_https->url(QStringLiteral("hang/links.js")), builtin(), QString());
        // The built-in configuration is readable right after construction, before the event loop
        // has run at all.
        QCOMPARE(bridge.config(), builtin());
        QSignalSpy ready(&bridge, &LinkConfigBridge::configReady);
        QTest::qWait(500);
        // While the request is still unanswered after 500 ms, no configReady has been emitted and
        // the configuration is unchanged.
        QCOMPARE(ready.size(), 0);
        QCOMPARE(bridge.config(), builtin());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLinkConfigBridge)
#include "tst_linkconfigbridge.moc"
