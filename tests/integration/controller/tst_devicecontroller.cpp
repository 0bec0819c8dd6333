// The per-device controller against a simulated phone through the real adb:
// swipes, unlock points and profiles, screenshots by both routes, pushes
// with random media names and installs, and companion input-method text.
#include "mirror/qmldevicecontroller.h"
#include "mirrorworld.h"
#include "render/qmlvideorenderer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Drives the per-device controller of a phone mirrored through the real adb and checks what
// reaches the simulated phone: swipes, unlock points and saved profiles, screenshots by the
// picture and by adb, file pushes and installs, and text for the companion input method.
// initTestCase starts one 1080x2400 phone and mirrors it until the renderer reports that frame
// size, which the controller then uses to turn fractions into pixels. Each check first takes the
// count of control events, then looks only at the touches logged after that index. touches reduces
// those touches to "action x,y" strings.
QStringList touches(const QList<QJsonObject> &events)
{
    QStringList out;
    for (const QJsonObject &e : events) {
        if (e.value(QStringLiteral("msg")).toString() != QLatin1String("inject_touch"))
            continue;
        out << QStringLiteral("%1 %2,%3").arg(e.value(QStringLiteral("action")).toInt())
                   .arg(e.value(QStringLiteral("x")).toInt()).arg(e.value(QStringLiteral("y")).toInt());
    }
    return out;
}
} // namespace

class TestDeviceController : public QObject
{
    Q_OBJECT

    MirrorWorld m_world;
    QTemporaryDir m_dir;

    QmlDeviceController *controller() const
    {
        return qobject_cast<QmlDeviceController *>(m_world.device(0)->deviceControllerViewModel());
    }
    QStringList newTouches(int from) const
    {
        return touches(m_world.sim->events(0, QStringLiteral("control")).mid(from));
    }
    // The event log is cumulative over the whole run, so tests take this count as their starting
    // index before acting.
    int controlCount() const { return m_world.sim->events(0, QStringLiteral("control")).size(); }

private slots:
    void initTestCase()
    {
        testsupport::PhoneSimFixture::Options o;
        o.phones = 1;
        o.size = QSize(1080, 2400);
        o.replay = QStringLiteral("auto");
        QVERIFY2(m_world.start(o), qPrintable(m_world.sim->errorString()));
        QSettings().setValue(QStringLiteral("VarelConfig/groupWindowResolutionRatio"), 0);
        m_world.mirror->startMirror(m_world.sim->serial(0), true);
        QVERIFY(m_world.waitForState(0, QmlDevice::Mirroring));
        auto *renderer = qobject_cast<QmlVideoRenderer *>(m_world.device(0)->deviceRendererViewModel());
        QTRY_COMPARE_WITH_TIMEOUT(renderer->frameSize(), QSize(1080, 2400), 10000);
        // Touch positions below are fractions of this frame, so 0.5 across becomes 540 and 0.5
        // down becomes 1200.
        QCOMPARE(controller()->frameSizeOf(), QSize(1080, 2400));
    }
    void cleanupTestCase() { m_world.stop(); }

    void swipes_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("expected");
        // An upward drag runs down the middle column, x 540, from 80% of the height (1920) to 20%
        // (480); the other rows use 10% and 90%, which is 240 and 2160 down or 108 and 972 across
        // at y 1200.
        QTest::newRow("up") << "upDrag" << QStringList{"0 540,1920", "2 540,480", "1 540,480"};
        QTest::newRow("down") << "downDrag" << QStringList{"0 540,240", "2 540,2160", "1 540,2160"};
        QTest::newRow("left") << "leftDrag" << QStringList{"0 972,1200", "2 108,1200", "1 108,1200"};
        QTest::newRow("right") << "rightDrag" << QStringList{"0 108,1200", "2 972,1200", "1 972,1200"};
    }
    void swipes()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, expected);
        const int from = controlCount();
        // The drag slot is called by name with an empty size, so one test body covers all four
        // directions.
        QVERIFY(QMetaObject::invokeMethod(controller(), op.toLatin1().constData(), Q_ARG(QSize, QSize())));
        QTRY_COMPARE_WITH_TIMEOUT(newTouches(from), expected, 5000);
    }

    void unlockPointsAndProfiles()
    {
        QmlDeviceController *c = controller();
        int from = controlCount();
        QVERIFY(c->recordPasswordPoint(QPointF(0.5, 0.5)));
        // A recorded point at (0.5, 0.5) arrives as two touch events at the centre, 540,1200.
        QTRY_COMPARE_WITH_TIMEOUT(newTouches(from), (QStringList{"0 540,1200", "1 540,1200"}), 5000);

        QSignalSpy changed(c, &QmlDeviceController::passwordProfilesChanged);
        const QVariantList points{QVariantList{0.25, 0.5}, QVariantList{0.75}, QVariantList{0.5, 0.75}};
        const QString id = c->savePasswordProfile(QString(), QStringLiteral("Z"), points).value(QStringLiteral("id")).toString();
        // A profile saved with an empty id gets a generated id of 36 hex digits and dashes.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}$")).match(id).hasMatch());
        c->savePasswordProfile(QString(), QStringLiteral("second"), {});
        // Saving again with the id replaces name and points in place.
        c->savePasswordProfile(id, QStringLiteral("Z2"), points);
        QCOMPARE(c->passwordProfiles().size(), 2);
        QCOMPARE(c->passwordProfiles().first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Z2"));
        // Without a default profile there is nothing to run, so the call fails.
        QVERIFY(!c->executePassword()); // no default yet
        QVERIFY(c->setDefaultPasswordProfile(id));
        QCOMPARE(c->defaultPasswordProfileName(), QStringLiteral("Z2"));

        from = controlCount();
        QSignalSpy done(c, &QmlDeviceController::passwordOperationFinished);
        QVERIFY(c->executePassword());
        // The finished signal is out when executePassword returns, while the touches reach the
        // phone later: (0.25, 0.5) gives 270,1200 and (0.5, 0.75) gives 540,1800.
        QCOMPARE(done.size(), 1);
        // The point with one number is skipped.
        QTRY_COMPARE_WITH_TIMEOUT(newTouches(from),
                                  (QStringList{"0 270,1200", "1 270,1200", "0 540,1800", "1 540,1800"}), 5000);

        QVERIFY(c->removePasswordProfile(id));
        // Removing the default profile also clears the default id.
        QCOMPARE(c->defaultPasswordProfileId(), QString());
        QCOMPARE(c->passwordProfiles().size(), 1);
        // Three saves, setting the default and the removal each notify, so at least five
        // emissions.
        QVERIFY(changed.size() >= 5);

        // The keypad guide: three stored entries are not enough.
        QSettings().setValue(QStringLiteral("passwordProfiles/keyboard"),
                             QVariantMap{{"left", 0.1}, {"top", 0.2}, {"width", 0.3}});
        // The stored map is passed over and the default top of 0.72 comes back.
        QCOMPARE(c->passwordKeyboardSettings().value(QStringLiteral("top")).toDouble(), 0.72);
        QVERIFY(c->setPasswordKeyboardSettings({{QStringLiteral("top"), 0.5}}));
        QCOMPARE(c->passwordKeyboardSettings().value(QStringLiteral("top")).toDouble(), 0.5);
        // Setting only top leaves showKeyboard reading true.
        QCOMPARE(c->passwordKeyboardSettings().value(QStringLiteral("showKeyboard")).toBool(), true);
    }

    void screenshotNames()
    {
        const QDateTime when(QDate(2026, 12, 14), QTime(13, 30, 45, 123));
        // The dots and the colon of the serial become underscores, and the date, the time and the
        // milliseconds follow, each joined by an underscore.
        QCOMPARE(QmlDeviceController::screenshotBaseName(QStringLiteral("192.168.1.5:5555"), when),
                 QStringLiteral("192_168_1_5_5555_20261214_133045_123"));
        QCOMPARE(QmlDeviceController::screenshotSuffix(true, 85), QStringLiteral(".jpg"));
        // Of the cases here only the adb route at quality 85 gives JPEG; quality 100, quality 0
        // and the picture route all give PNG.
        QCOMPARE(QmlDeviceController::screenshotSuffix(true, 100), QStringLiteral(".png"));
        QCOMPARE(QmlDeviceController::screenshotSuffix(true, 0), QStringLiteral(".png"));
        QCOMPARE(QmlDeviceController::screenshotSuffix(false, 85), QStringLiteral(".png"));
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("adb");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("suffix");
        // The picture row comes first: the screencap count checked below is cumulative, so it is
        // still zero here and positive once an adb row has run.
        QTest::newRow("from the picture") << false << 85 << ".png";
        QTest::newRow("adb, quality 85") << true << 85 << ".jpg";
        QTest::newRow("adb, quality 100") << true << 100 << ".png";
    }
    void screenshots()
    {
        QFETCH(bool, adb);
        QFETCH(int, quality);
        QFETCH(QString, suffix);
        // Each row writes into its own folder, so exactly one file is expected there.
        const QString folder = m_dir.filePath(QStringLiteral("shots-%1-%2").arg(adb).arg(quality));
        QSettings().setValue(QStringLiteral("VarelConfig/screenshotPath"), folder);
        QSettings().setValue(QStringLiteral("VarelConfig/adbScreenshot"), adb);
        QSettings().setValue(QStringLiteral("VarelConfig/screenshotQuality"), quality);
        QSignalSpy saved(controller(), &QmlDeviceController::signalScreenshotCopiedToClipboard);
        controller()->screenshot();
        // The phone's own capture is read in the background.
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY2(files.first().endsWith(suffix), qPrintable(files.first()));
        // Both routes must save the image at the phone's full 1080x2400 size.
        const QImage image(QDir(folder).filePath(files.first()));
        QCOMPARE(image.size(), QSize(1080, 2400));
        QCOMPARE(m_world.sim->eventCount(0, QStringLiteral("screencap")) > 0, adb);
    }

    void pushesAndInstalls()
    {
        // Upper-case extensions: the pushed media name below keeps .JPG while its base name is
        // replaced by a random 36-character id.
        const QString photo = m_dir.filePath(QStringLiteral("photo.JPG"));
        const QString setup = m_dir.filePath(QStringLiteral("setup.APK"));
        for (const QString &path : {photo, setup}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(path == setup ? "PK package=com.example.setup\n" : "\xFF\xD8 not really a jpeg");
        }
        QSignalSpy progress(controller(), &QmlDeviceController::signalPushFileProgress);
        // A file URL, a plain path and a file that does not exist are mixed in one call.
        controller()->pushFiles({QUrl::fromLocalFile(photo).toString(), setup, m_dir.filePath(QStringLiteral("missing.png"))});
        QVERIFY(progress.wait(20000));
        QCOMPARE(progress.first().at(1).toBool(), true);
        QJsonObject push;
        QVERIFY(m_world.sim->waitForEvent(0, QStringLiteral("push"), [](const QJsonObject &e) {
            return e.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/sdcard/Download/"));
        }, 5000, &push));
        QVERIFY2(QRegularExpression(QStringLiteral("^/sdcard/Download/[0-9a-f-]{36}\\.JPG$"))
                     .match(push.value(QStringLiteral("path")).toString()).hasMatch(),
                 qPrintable(push.value(QStringLiteral("path")).toString()));
        // The package file ends in an install, matched by the package name written into it above.
        QVERIFY(m_world.sim->waitForEvent(0, QStringLiteral("package_installed"), [](const QJsonObject &e) {
            return e.value(QStringLiteral("package")).toString() == QLatin1String("com.example.setup");
        }, 20000));
    }

    void companionText()
    {
        // Non-ASCII letters and shell characters together; the check below looks for the base64
        // form of the text's UTF-8 bytes in the broadcast extras.
        const QString text = QStringLiteral("你好 world; rm -rf /");
        controller()->postAdbTextInputWithoutBroadcast(text);
        QJsonObject typed;
        QVERIFY(m_world.sim->waitForEvent(0, QStringLiteral("am_broadcast"), [](const QJsonObject &e) {
            return e.value(QStringLiteral("action")).toString() == QLatin1String("ZARODURU_INPUT_B64");
        }, 10000, &typed));
        // The extras may be logged as an object or as a string; joining both renderings lets one
        // contains check cover either form.
        const QString extras = QString::fromUtf8(QJsonDocument(typed.value(QStringLiteral("extras")).toObject()).toJson(QJsonDocument::Compact))
                               + typed.value(QStringLiteral("extras")).toString();
        QVERIFY2(extras.contains(QString::fromLatin1(text.toUtf8().toBase64())), qPrintable(extras));

        // Editor code 6 is expected to show up twice: as a broadcast to the companion and as a
        // control event with keycode 66.
        controller()->postAdbEditorCode(6);
        QVERIFY(m_world.sim->waitForEvent(0, QStringLiteral("am_broadcast"), [](const QJsonObject &e) {
            return e.value(QStringLiteral("action")).toString() == QLatin1String("ZARODURU_EDITOR_CODE");
        }, 10000));
        QVERIFY(m_world.sim->waitForEvent(0, QStringLiteral("control"), [](const QJsonObject &e) {
            return e.value(QStringLiteral("keycode")).toInt() == 66;
        }, 10000));
    }
};

QTEST_MAIN(TestDeviceController)
#include "tst_devicecontroller.moc"
