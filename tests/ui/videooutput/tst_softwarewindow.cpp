// The console's own window mirroring a simulated phone, with each way Qt
// Quick can draw: OpenGL, the software renderer asked for, and a display
// without OpenGL, where the console must pick the software renderer itself
// (once, with one warning) instead of aborting. Each time the tile shows the
// phone's moving picture. The screen grabs are saved for a person to look at.
#include "phonesimfixture.h"

#include <QDir>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using testsupport::PhoneSimFixture;

namespace {

const char kFallbackWarning[] = "OpenGL is not available here; drawing with the software renderer";

// The whole screen of `display`, as the user would see it.
QImage grabScreen(const QString &display)
{
    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    import.setProcessEnvironment(env);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!import.waitForFinished(20000))
        return QImage();
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

// Pixels that differ clearly between two grabs of the same screen.
int changedPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int changed = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2)
            changed += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 24 ? 1 : 0;
    return changed;
}

// Pixels of the simulated phone's rose-coloured screen, which nothing else
// on the dark console shows in that amount: a black tile has none.
int phonePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 150 && c.red() - c.green() > 40 && c.red() - c.blue() > 40 ? 1 : 0;
        }
    return count;
}

} // namespace

class TestSoftwareWindow : public QObject
{
    Q_OBJECT

    QProcess m_xvfb;
    QString m_display;
    std::unique_ptr<PhoneSimFixture> m_sim;

private slots:
    void initTestCase()
    {
        // A display of our own: the one without OpenGL is made per run by the
        // environment of the program, the screen grab must see only it.
        m_display = QStringLiteral(":%1").arg(400 + QCoreApplication::applicationPid() % 400);
        m_xvfb.start(QStringLiteral("Xvfb"), {m_display, QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        QVERIFY(m_xvfb.waitForStarted(5000));
        QTest::qWait(800);
        PhoneSimFixture::Options o;
        o.phones = 1;
        o.size = QSize(720, 1280);
        o.fps = 15;
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        m_sim->useAdbEnvironmentHere(); // the program's adb children inherit it
    }
    void cleanupTestCase()
    {
        m_sim.reset();
        m_xvfb.terminate();
        m_xvfb.waitForFinished(5000);
    }

    void livePicture_data()
    {
        QTest::addColumn<QString>("variable"); // set for the program
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("warnings");     // fallback warnings expected in its log
        QTest::newRow("opengl") << QString() << QString() << 0;
        QTest::newRow("software renderer asked") << "QT_QUICK_BACKEND" << "software" << 0;
        QTest::newRow("no opengl on the display") << "QT_XCB_GL_INTEGRATION" << "none" << 1;
    }
    void livePicture()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(int, warnings);

        QTemporaryDir dir;
        QVERIFY(QFile::copy(QStringLiteral(PROGRAM_PATH), dir.filePath(QStringLiteral("VarelGroupControl"))));
        QVERIFY(QFile::copy(QStringLiteral(VAREL_SERVER_FILE), dir.filePath(QStringLiteral("scrcpy-server"))));
        QProcessEnvironment env = m_sim->adbEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        if (!variable.isEmpty())
            env.insert(variable, value);

        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(dir.filePath(QStringLiteral("VarelGroupControl")), {});
        QVERIFY(program.waitForStarted(10000));
        auto log = [&] {
            QFile f(dir.filePath(QStringLiteral("varel_debug.log")));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        // Automatic mirroring starts the phone's session.
        QTRY_VERIFY2_WITH_TIMEOUT(log().contains(QStringLiteral("server start finish")) || program.state() != QProcess::Running,
                                  qPrintable(log()), 40000);
        QCOMPARE(program.state(), QProcess::Running);
        QTest::qWait(2500);
        const QImage first = grabScreen(m_display);
        QTest::qWait(1500);
        const QImage second = grabScreen(m_display);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        first.save(QStringLiteral(SCREENSHOT_DIR "/console-%1-1.png").arg(tag));
        second.save(QStringLiteral(SCREENSHOT_DIR "/console-%1-2.png").arg(tag));

        ::kill(program.processId(), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        const QString text = log();
        QCOMPARE(text.count(QString::fromLatin1(kFallbackWarning)), warnings);
        QVERIFY2(!text.contains(QStringLiteral("Failed to create OpenGL context")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("=== varel exit (code 0) ===")));
        QVERIFY(!first.isNull() && !second.isNull());
        // The tile shows the phone's screen, and it is live: its clock moves.
        QVERIFY2(phonePixels(second) > 4000, qPrintable(QStringLiteral("%1 phone pixels").arg(phonePixels(second))));
        const int changed = changedPixels(first, second);
        QVERIFY2(changed > 20, qPrintable(QStringLiteral("%1 pixels changed").arg(changed)));
    }
};

QTEST_GUILESS_MAIN(TestSoftwareWindow)
#include "tst_softwarewindow.moc"
