// The update checker against loopback HTTP and HTTPS servers (a throwaway
// certificate authority for HTTPS): the manifest's forms and the offer rules,
// the download with its checksum, the refusals of what did not come over
// HTTPS, and the hand-over to the installer with a stand-in program.
#include "appidentity.h"
#include "online/updatebridge.h"
#include "onlineserver.h"
#include "settingsstore.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// An HTTPS and a plain HTTP server live for the whole run. m_tmp becomes TMPDIR, m_downloads
// receives the downloaded packages, and m_manifests numbers the served manifest files so none is
// read twice.
class TestUpdateBridge : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<OnlineServer> m_https;
    std::unique_ptr<OnlineServer> m_http;
    QTemporaryDir m_tmp;
    QTemporaryDir m_downloads;
    int m_manifests = 0;

    static QByteArray sha(const QByteArray &data)
    {
        // Gives lower-case hexadecimal, 64 characters, which is the form the manifests carry.
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    }

    // A manifest served under a fresh name; the bridge reads it and is left with it.
    std::unique_ptr<UpdateBridge> checked(OnlineServer &server, const QByteArray &manifest, bool expectOffer = true)
    {
        // The counter is shared with check(), so names such as "manifest-3.json" never repeat
        // within a run.
        const QString name = QStringLiteral("manifest-%1.json").arg(++m_manifests);
        server.put(name, manifest);
        auto bridge = std::make_unique<UpdateBridge>(server.url(name));
        // The download folder is set before the check, so every later download in the caller lands
        // in m_downloads.
        bridge->setDownloadFolder(m_downloads.path());
        QSignalSpy offered(bridge.get(), &UpdateBridge::updateAvailable);
        bridge->checkForUpdate();
        // Gives nullptr when no offer arrives within 15 seconds, which callers catch with
        // QVERIFY(bridge). With expectOffer false it returns right after checkForUpdate, while the
        // request may still be pending.
        if (expectOffer && !offered.wait(15000))
            return nullptr;
        return bridge;
    }

    static QByteArray manifestFor(const QString &url, const QByteArray &checksum)
    {
        // Version 6.2.0 is above the 6.1.1 set in initTestCase, so each manifest built here is
        // offered. The address and checksum are pasted in without JSON escaping, so they must hold
        // no quotes or backslashes.
        return QByteArray("{\"version\":\"6.2.0\",\"url\":\"") + url.toUtf8() + "\",\"sha256\":\"" + checksum + "\"}";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // TMPDIR is redirected before anything reads it, which is why the installer's log is
        // looked for in m_tmp later on.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        appidentity::apply();
        // 6.1.1 is the running version that every manifest version in check_data is compared
        // against.
        QCoreApplication::setApplicationVersion(QStringLiteral("6.1.1"));
        m_https = std::make_unique<OnlineServer>(true);
        m_http = std::make_unique<OnlineServer>(false);
        QVERIFY(m_https->start());
        QVERIFY(m_http->start());
        // Set after both servers have started, so every bridge created afterwards can verify the
        // loopback HTTPS certificate.
        qputenv("VAREL_TEST_CA_FILE", m_https->caFile().toUtf8());
    }

    // QtTest calls init before every test function and every data row, so a skip saved by one row
    // never hides an offer in the next.
    void init() { varelSettings()->remove(QStringLiteral("VarelConfig/skipUpgradeVersion")); }

    void check_data()
    {
        QTest::addColumn<QByteArray>("body");
        // An empty skip means no skip version is set; "must" and "version" are checked only for
        // rows whose outcome is "available".
        QTest::addColumn<QString>("skip");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("must");
        QTest::addColumn<QString>("version");

        const QByteArray url = "\"url\":\"https://127.0.0.1/p.zip\"";
        QTest::newRow("newer") << QByteArray("{\"version\":\"6.1.2\"," + url + "}") << ""
                               << "available" << false << "6.1.2";
        QTest::newRow("equal with a zero part") << QByteArray("{\"version\":\"6.1.1.0\"," + url + "}") << ""
                                                << "none" << false << "";
        QTest::newRow("older") << QByteArray("{\"version\":\"6.0.9\"," + url + "}") << ""
                               << "none" << false << "";
        QTest::newRow("skipped") << QByteArray("{\"version\":\"6.1.2\"," + url + "}") << "6.1.2"
                                 << "none" << false << "";
        // The skip hides only the very version it names: skipping 6.1.2 still lets 6.1.3 through.
        QTest::newRow("an older skip does not hide it") << QByteArray("{\"version\":\"6.1.3\"," + url + "}") << "6.1.2"
                                                        << "available" << false << "6.1.3";
        // A forced update is offered even though its version is skipped, and the offer carries
        // must = true.
        QTest::newRow("forced despite the skip")
            << QByteArray("{\"version\":\"6.1.2\",\"must\":true," + url + "}") << "6.1.2"
            << "available" << true << "6.1.2";
        // The object may come as a script assignment ending in ";" and a newline; the single-part
        // "7" is above 6.1.1.
        QTest::newRow("wrapped in a script") << QByteArray("var VarelUpdate = {\"version\":\"7\"," + url + "};\n") << ""
                                             << "available" << false << "7";
        // The second set of names is read when the first is absent. 6.1.10 beats 6.1.1 because the
        // third parts compare as numbers, 10 against 1.
        QTest::newRow("second field names")
            << QByteArray("{\"updateVersion\":\"6.1.10\",\"updateDownurl\":\"https://x/p.exe\",\"updateMust\":true}")
            << ""
            << "available" << true << "6.1.10";
        // An empty "version" counts as absent, so "updateVersion" supplies 6.3.
        QTest::newRow("empty first name falls back")
            << QByteArray("{\"version\":\"\",\"updateVersion\":\"6.3\"," + url + "}") << ""
            << "available" << false << "6.3";
        QTest::newRow("not JSON") << QByteArray("{version: 6.2, url: x}") << ""
                                  << "failed" << false << "";
        QTest::newRow("not an object") << QByteArray("[\"6.2\"]") << ""
                                       << "failed" << false << "";
        QTest::newRow("no url") << QByteArray("{\"version\":\"6.2\"}") << ""
                                << "failed" << false << "";
        // A body over 1 MiB is refused as a failure; its message is not compared in check().
        QTest::newRow("over 1 MiB") << QByteArray("{\"version\":\"6.2\"," + url + ",\"pad\":\"" +
                                                  QByteArray(1100000, 'x') + "\"}")
                                    << ""
                                    << "failed" << false << "";
    }

    void check()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, skip);
        QFETCH(QString, outcome);
        QFETCH(bool, must);
        QFETCH(QString, version);
        const QString name = QStringLiteral("check-%1.json").arg(++m_manifests);
        m_https->put(name, body);
        UpdateBridge bridge(m_https->url(name));
        // The skip is stored only when the row names one; otherwise skipVersion() must read empty,
        // because init removed the saved value.
        if (!skip.isEmpty())
            bridge.setSkipVersion(skip);
        QCOMPARE(bridge.skipVersion(), skip);
        QSignalSpy available(&bridge, &UpdateBridge::updateAvailable);
        QSignalSpy none(&bridge, &UpdateBridge::noUpdate);
        QSignalSpy failed(&bridge, &UpdateBridge::updateCheckFailed);
        bridge.checkForUpdate();
        // Waits up to 15 seconds until exactly one of the three outcome signals has fired.
        QTRY_COMPARE_WITH_TIMEOUT(available.size() + none.size() + failed.size(), 1, 15000);
        const QString got = available.size() ? "available" : none.size() ? "none" : "failed";
        QCOMPARE(got, outcome);
        if (outcome == QLatin1String("available")) {
            QCOMPARE(available.at(0).at(0).toString(), version);
            QCOMPARE(available.at(0).at(1).toBool(), must);
        }
        // Every failed row except the oversized one must report exactly "Invalid update manifest".
        if (outcome == QLatin1String("failed") && !body.contains("pad"))
            QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Invalid update manifest"));
    }

    void unreachableServerFails()
    {
        // Nothing listens on port 1, so the check ends in updateCheckFailed with a non-empty
        // message.
        UpdateBridge bridge(QStringLiteral("http://127.0.0.1:1/manifest.json"));
        QSignalSpy failed(&bridge, &UpdateBridge::updateCheckFailed);
        bridge.checkForUpdate();
        QVERIFY(failed.wait(15000));
        QVERIFY(!failed.at(0).at(0).toString().isEmpty());
    }

    void noAddressNoRequest()
    {
        // The braces matter: written with parentheses, this line would declare a function instead
        // of constructing a bridge.
        UpdateBridge bridge{QString()};
        QSignalSpy available(&bridge, &UpdateBridge::updateAvailable);
        QSignalSpy failed(&bridge, &UpdateBridge::updateCheckFailed);
        bridge.checkForUpdate();
        QTest::qWait(200);
        // With an empty address, neither an offer nor a failure appears within 200 ms.
        QCOMPARE(available.size() + failed.size(), 0);
    }

    void download_data()
    {
        // "error" is a substring expected in the failure message of downloadFinished; an empty
        // string means the download must succeed.
        QTest::addColumn<QByteArray>("checksum");
        QTest::addColumn<QString>("error");
        const QByteArray content = packageContent();
        QTest::newRow("match") << sha(content) << "";
        QTest::newRow("match in upper case") << sha(content).toUpper() << "";
        // Upper case and surrounding blanks still match. A well-formed but wrong digest reports
        // "SHA256 mismatch", while a missing, 63-digit or non-hexadecimal one reports a message
        // containing "SHA-256".
        QTest::newRow("match with blanks around") << QByteArray(" " + sha(content) + " ") << "";
        QTest::newRow("mismatch") << sha("other") << "SHA256 mismatch";
        QTest::newRow("missing") << QByteArray() << "SHA-256";
        QTest::newRow("63 digits") << sha(content).left(63) << "SHA-256";
        QTest::newRow("not hexadecimal") << QByteArray(64, 'g') << "SHA-256";
    }

    // Lines "0\n" to "19999\n" add up to 20+270+3600+45000+60000 = 108,890 bytes, so the download
    // emits progress before it ends.
    static QByteArray packageContent()
    {
        QByteArray data;
        for (int i = 0; i < 20000; ++i)
            data += QByteArray::number(i) + '\n';
        return data;
    }

    void download()
    {
        QFETCH(QByteArray, checksum);
        QFETCH(QString, error);
        const QByteArray content = packageContent();
        m_https->put(QStringLiteral("pkg/VarelGroupControl.zip"), content);
        // The query string is not part of the saved name, which must still end in
        // "VarelGroupControl.zip".
        const QString url = m_https->url(QStringLiteral("pkg/VarelGroupControl.zip?channel=stable"));
        auto bridge = checked(*m_https, manifestFor(url, checksum));
        QVERIFY(bridge);
        QVERIFY(bridge->canInstallInApp(url));
        QSignalSpy progress(bridge.get(), &UpdateBridge::downloadProgress);
        QSignalSpy finished(bridge.get(), &UpdateBridge::downloadFinished);
        bridge->startDownload(url);
        QVERIFY(finished.wait(15000));
        // With process id 4321 this is "varel_update_4321_VarelGroupControl.zip" inside
        // m_downloads.
        const QString expectedPath =
            QDir(m_downloads.path())
                .filePath(
                    QStringLiteral("varel_update_%1_VarelGroupControl.zip").arg(QCoreApplication::applicationPid()));
        QVERIFY(!progress.isEmpty());
        // The last progress reports the full size received and total in every row, including
        // mismatches, so the checksum is judged only after the whole body has arrived.
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(content.size()));
        QCOMPARE(progress.last().at(1).toLongLong(), qint64(content.size()));
        if (error.isEmpty()) {
            QCOMPARE(finished.at(0).at(0).toBool(), true);
            QCOMPARE(bridge->downloadedFile(), expectedPath);
            QFile file(expectedPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        } else {
            QCOMPARE(finished.at(0).at(0).toBool(), false);
            QVERIFY2(finished.at(0).at(1).toString().contains(error), qPrintable(finished.at(0).at(1).toString()));
            // After a refused checksum, no file remains under the final name and startInstall is
            // refused.
            QVERIFY(!QFile::exists(expectedPath));
            QVERIFY(!bridge->startInstall());
        }
    }

    // An address ending in "/" has no file name: installing in the program is not offered, yet the
    // download still succeeds and is saved as "varel-update.bin" behind the usual prefix.
    void addressWithoutFileName()
    {
        const QByteArray content = "page";
        m_https->put(QStringLiteral("latest/index"), content);
        const QString url = m_https->url(QStringLiteral("latest/"));
        auto bridge = checked(*m_https, manifestFor(url, sha(content)));
        QVERIFY(bridge);
        QVERIFY(!bridge->canInstallInApp(url));
        QSignalSpy finished(bridge.get(), &UpdateBridge::downloadFinished);
        bridge->startDownload(url);
        QVERIFY(finished.wait(15000));
        QVERIFY(finished.at(0).at(0).toBool());
        QCOMPARE(QFileInfo(bridge->downloadedFile()).fileName(),
                 QStringLiteral("varel_update_%1_varel-update.bin").arg(QCoreApplication::applicationPid()));
    }

    // A program in <prefix>/bin beside its share/ folder belongs to a package:
    // the popup offers the download page, and nothing replaces its files.
    void installedProgramOffersOnlyThePage()
    {
        const QByteArray content = packageContent();
        m_https->put(QStringLiteral("VarelGroupControl.zip"), content);
        const QString url = m_https->url(QStringLiteral("VarelGroupControl.zip"));
        auto bridge = checked(*m_https, manifestFor(url, sha(content)));
        QVERIFY(bridge);
        QTemporaryDir prefix;
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        // A process id of 0 is passed because nothing is started here.
        bridge->setInstallTarget(bin, QStringLiteral("VarelGroupControl"), 0);
        // Installing in the program is allowed while bin stands alone. It is refused once
        // share/varelgroupcontrol appears beside it, so the test is made at call time and not when
        // the target was set.
        QVERIFY(bridge->canInstallInApp(url));
        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/varelgroupcontrol"))));
        QVERIFY(!bridge->canInstallInApp(url));
        QSignalSpy finished(bridge.get(), &UpdateBridge::downloadFinished);
        bridge->startDownload(url);
        QVERIFY(finished.wait(15000));
        QVERIFY(finished.at(0).at(0).toBool());
        QVERIFY(!bridge->startInstall());
        // The refused install leaves bin exactly as empty as it was created.
        QCOMPARE(QDir(bin).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // Only an HTTPS manifest naming an HTTPS package lets the program install.
    void plainHttpOffersOnlyThePage_data()
    {
        QTest::addColumn<bool>("manifestOverHttps");
        QTest::addColumn<bool>("packageOverHttps");
        // Each row puts exactly one of the two on plain HTTP.
        QTest::newRow("manifest over http") << false << true;
        QTest::newRow("package over http") << true << false;
    }

    void plainHttpOffersOnlyThePage()
    {
        QFETCH(bool, manifestOverHttps);
        QFETCH(bool, packageOverHttps);
        const QByteArray content = packageContent();
        m_https->put(QStringLiteral("VarelGroupControl.exe"), content);
        // The same bytes are served by both servers, so only the scheme differs between the rows.
        m_http->put(QStringLiteral("VarelGroupControl.exe"), content);
        const QString url = (packageOverHttps ? *m_https : *m_http).url(QStringLiteral("VarelGroupControl.exe"));
        auto bridge = checked(manifestOverHttps ? *m_https : *m_http, manifestFor(url, sha(content)));
        QVERIFY(bridge);
        QVERIFY(!bridge->canInstallInApp(url));
        QSignalSpy finished(bridge.get(), &UpdateBridge::downloadFinished);
        bridge->startDownload(url);
        // Both rows must end with downloadFinished(false) within 5 seconds, with no downloaded
        // file and nothing saved under the package's name.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(bridge->downloadedFile().isEmpty());
        QVERIFY(
            QDir(m_downloads.path()).entryList(QDir::Files).filter(QStringLiteral("VarelGroupControl.exe")).isEmpty());
    }

    void redirectFromHttpsToHttpRefused()
    {
        const QByteArray content = packageContent();
        m_http->put(QStringLiteral("plain.zip"), content);
        // The first address is HTTPS on the redirect/ path, and its "to" query names the plain
        // HTTP copy of the package.
        const QString url =
            m_https->url(QStringLiteral("redirect/p.zip?to=")) + m_http->url(QStringLiteral("plain.zip"));
        auto bridge = checked(*m_https, manifestFor(url, sha(content)));
        QVERIFY(bridge);
        QSignalSpy finished(bridge.get(), &UpdateBridge::downloadFinished);
        bridge->startDownload(url);
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(bridge->downloadedFile().isEmpty());
        // The refused redirect leaves no downloaded file and nothing whose name contains "p.zip".
        QVERIFY(QDir(m_downloads.path()).entryList(QDir::Files).filter(QStringLiteral("p.zip")).isEmpty());
    }

    void certificateOfAnotherAuthorityRefused()
    {
        // A second HTTPS server whose authority nobody trusts.
        OnlineServer stranger(true);
        // This server creates its own certificate authority, which was never exported through
        // VAREL_TEST_CA_FILE.
        QVERIFY(stranger.start());
        stranger.put(QStringLiteral("m.json"), "{\"version\":\"9\",\"url\":\"https://127.0.0.1/p.zip\"}");
        UpdateBridge bridge(stranger.url(QStringLiteral("m.json")));
        QSignalSpy available(&bridge, &UpdateBridge::updateAvailable);
        QSignalSpy failed(&bridge, &UpdateBridge::updateCheckFailed);
        bridge.checkForUpdate();
        QVERIFY(failed.wait(15000));
        QCOMPARE(available.size(), 0);
    }

    void cancelDeletesThePartialFile()
    {
        // 600 KiB, or 614,400 bytes, is fetched through the slow/ path, so the download can be
        // caught part-way.
        const QByteArray content(600 * 1024, 'c');
        m_https->put(QStringLiteral("big.zip"), content);
        const QString url = m_https->url(QStringLiteral("slow/big.zip"));
        auto bridge = checked(*m_https, manifestFor(url, sha(content)));
        QVERIFY(bridge);
        QSignalSpy progress(bridge.get(), &UpdateBridge::downloadProgress);
        QSignalSpy finished(bridge.get(), &UpdateBridge::downloadFinished);
        bridge->startDownload(url);
        // Waits until some bytes have arrived; the next checks require the partial file to exist
        // under its final name while fewer than all 614,400 bytes are in.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toLongLong() > 0, 15000);
        const QString partial =
            QDir(m_downloads.path())
                .filePath(QStringLiteral("varel_update_%1_big.zip").arg(QCoreApplication::applicationPid()));
        QVERIFY(QFile::exists(partial));
        QVERIFY(progress.last().at(0).toLongLong() < content.size());
        bridge->cancelDownload();
        // The partial file is already gone right after cancelDownload returns. Within the next 300
        // ms no downloadFinished is emitted, and nothing is left to install.
        QVERIFY(!QFile::exists(partial));
        QTest::qWait(300);
        QCOMPARE(finished.size(), 0);
        QVERIFY(!bridge->startInstall());
    }

    // The whole road: offer, download, verification, installer, restart.
    void installReplacesAndRestartsTheProgram()
    {
        QTemporaryDir app;
        // The folder name holds blanks, quotes and "$HOME", which must reach the installer
        // unchanged.
        const QString appDir = app.filePath(QStringLiteral("Varel 'app' $HOME"));
        QVERIFY(QDir().mkpath(appDir));
        const QString exe = QStringLiteral("standin");
        // Each version is a shell script that writes its version into "started" in its working
        // folder; the "started" file is then looked for in appDir.
        auto program = [](const char *version) { return QByteArray("#!/bin/sh\necho ") + version + " > started\n"; };
        {
            QFile old(QDir(appDir).filePath(exe));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(program("v1"));
        }
        const QByteArray package = program("v2");
        m_https->put(QStringLiteral("standin.exe"), package);
        const QString url = m_https->url(QStringLiteral("standin.exe"));
        auto bridge = checked(*m_https, manifestFor(url, sha(package)));
        QVERIFY(bridge);
        QVERIFY(bridge->canInstallInApp(url));
        QSignalSpy finished(bridge.get(), &UpdateBridge::downloadFinished);
        bridge->startDownload(url);
        QVERIFY(finished.wait(15000));
        QVERIFY(finished.at(0).at(0).toBool());

        QProcess running;
        // "sleep 1" provides a real process id for the installer to wait on; by the end of the
        // test it must have ended.
        running.start(QStringLiteral("sleep"), {QStringLiteral("1")});
        QVERIFY(running.waitForStarted());
        bridge->setInstallTarget(appDir, exe, running.processId());
        QVERIFY(bridge->startInstall());
        // The log lies in m_tmp because initTestCase pointed TMPDIR there.
        const QString log = QDir(m_tmp.path()).filePath(QStringLiteral("varel_update_ps.log"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(appDir).filePath(QStringLiteral("started"))), 20000);
        QFile started(QDir(appDir).filePath(QStringLiteral("started")));
        QVERIFY(started.open(QIODevice::ReadOnly));
        // Reading "v2" shows that the downloaded package replaced "standin" and was the program
        // started again.
        QCOMPARE(started.readAll().trimmed(), QByteArray("v2"));
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(logFile.readAll());
        QVERIFY2(text.contains(QStringLiteral("copied")) && !text.contains(QStringLiteral("ERROR")), qPrintable(text));
        QVERIFY(running.state() == QProcess::NotRunning);
    }

    void installWithoutDownloadIsRefused()
    {
        // Braces again avoid a function declaration. With no completed download, startInstall must
        // return false.
        UpdateBridge bridge{QString()};
        QVERIFY(!bridge.startInstall());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestUpdateBridge)
#include "tst_updatebridge.moc"
