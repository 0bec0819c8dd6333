// A Qt Quick VideoOutput bound to a renderer's frame source shows the
// simulated phone's moving picture: two grabs, neither blank, not equal.
// The grabs are saved beside this test for a person to look at.
#include "displayguard.h"
#include "mirrorworld.h"
#include "render/qmlvideorenderer.h"
#include "render/videoframeitem.h"

#include <QAbstractVideoSurface>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

namespace {
// Spread of grey levels over a coarse grid: a blank or flat picture has none.
int greySpread(const QImage &image)
{
    int lo = 255, hi = 0;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8) {
            const int g = qGray(image.pixel(x, y));
            lo = qMin(lo, g);
            hi = qMax(hi, g);
        }
    return hi - lo;
}
} // namespace

class TestVideoOutput : public QObject
{
    Q_OBJECT

    MirrorWorld m_world;

private slots:
    void initTestCase()
    {
        testsupport::PhoneSimFixture::Options o;
        o.phones = 1;
        o.size = QSize(720, 1280);
        o.fps = 15;
        QVERIFY2(m_world.start(o), qPrintable(m_world.sim->errorString()));
    }
    void cleanupTestCase() { m_world.stop(); }

    void showsTheLivePicture()
    {
        m_world.mirror->startMirror(m_world.sim->serial(0), true);
        QVERIFY(m_world.waitForState(0, QmlDevice::Mirroring));
        auto *renderer = qobject_cast<QmlVideoRenderer *>(m_world.device(0)->deviceRendererViewModel());
        QTRY_VERIFY_WITH_TIMEOUT(renderer->frameSize().isValid(), 10000);

        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("data:text/plain,") + QStringLiteral(
            "import QtQuick 2.15\n"
            "import QtMultimedia 5.15\n"
            "Rectangle { width: 400; height: 720; color: 'black'; property QtObject frameSource: null\n"
            "  VideoOutput { anchors.fill: parent; source: parent.frameSource; fillMode: VideoOutput.Stretch } }\n")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        view.rootObject()->setProperty("frameSource", QVariant::fromValue<QObject *>(renderer->videoFrameSource()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QTest::qWait(1500);
        const QImage first = view.grabWindow();
        QTest::qWait(1500);
        const QImage second = view.grabWindow();
        first.save(QStringLiteral(SCREENSHOT_DIR "/videooutput-1.png"));
        second.save(QStringLiteral(SCREENSHOT_DIR "/videooutput-2.png"));
        QVERIFY2(greySpread(first) > 40, "the first grab is blank");
        QVERIFY2(greySpread(second) > 40, "the second grab is blank");
        QVERIFY2(first != second, "the picture does not move");
    }

    // The texture item that stands in for VideoOutput on the software
    // renderer draws on OpenGL as well, and follows the live picture.
    void frameItemShowsTheLivePicture()
    {
        qmlRegisterType<VideoFrameItem>("VarelTest", 1, 0, "VideoFrameItem");
        m_world.mirror->startMirror(m_world.sim->serial(0), true);
        QVERIFY(m_world.waitForState(0, QmlDevice::Mirroring));
        auto *renderer = qobject_cast<QmlVideoRenderer *>(m_world.device(0)->deviceRendererViewModel());
        QTRY_VERIFY_WITH_TIMEOUT(renderer->frameSize().isValid(), 10000);

        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("data:text/plain,") + QStringLiteral(
            "import QtQuick 2.15\n"
            "import VarelTest 1.0\n"
            "Rectangle { width: 400; height: 720; color: 'black'; property QtObject frameSource: null\n"
            "  VideoFrameItem { objectName: 'frame'; anchors.fill: parent; source: parent.frameSource } }\n")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        view.rootObject()->setProperty("frameSource", QVariant::fromValue<QObject *>(renderer->videoFrameSource()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *item = view.rootObject()->findChild<VideoFrameItem *>(QStringLiteral("frame"));
        QVERIFY(item);
        QTRY_VERIFY_WITH_TIMEOUT(!item->picture().isNull(), 10000);
        QCOMPARE(item->picture().size(), renderer->frameSize());

        QTest::qWait(1000);
        const QImage first = view.grabWindow();
        QTest::qWait(1500);
        const QImage second = view.grabWindow();
        first.save(QStringLiteral(SCREENSHOT_DIR "/videoframeitem-1.png"));
        second.save(QStringLiteral(SCREENSHOT_DIR "/videoframeitem-2.png"));
        QVERIFY2(greySpread(first) > 40, "the first grab is blank");
        QVERIFY2(first != second, "the picture does not move");

        // Unbound, the item lets go of the source and draws nothing.
        view.rootObject()->setProperty("frameSource", QVariant::fromValue<QObject *>(nullptr));
        QTRY_VERIFY(item->picture().isNull());
        QVERIFY(!renderer->videoFrameSource()->property("videoSurface").value<QAbstractVideoSurface *>());
    }
};

int main(int argc, char *argv[])
{
    testsupport::DisplayGuard display;
    QGuiApplication app(argc, argv);
    TestVideoOutput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_videooutput.moc"
