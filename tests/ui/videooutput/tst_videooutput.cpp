// A Qt Quick VideoOutput, and the texture item that stands in for it on the
// software renderer, bound to a renderer's frame source show the simulated
// phone's moving picture: two grabs, neither blank, not equal.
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
        qmlRegisterType<VideoFrameItem>("VarelTest", 1, 0, "VideoFrameItem");
        testsupport::PhoneSimFixture::Options o;
        o.phones = 1;
        o.size = QSize(720, 1280);
        o.fps = 15;
        QVERIFY2(m_world.start(o), qPrintable(m_world.sim->errorString()));
    }
    void cleanupTestCase() { m_world.stop(); }

    void showsTheLivePicture_data()
    {
        QTest::addColumn<QString>("item"); // the picture's item, bound to `frameSource`
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("shots");
        QTest::newRow("VideoOutput")
            << "VideoOutput { anchors.fill: parent; source: parent.frameSource; fillMode: VideoOutput.Stretch }"
            << "QtMultimedia 5.15" << "videooutput";
        // The texture item that stands in for VideoOutput on the software
        // renderer draws on OpenGL as well.
        QTest::newRow("VideoFrameItem")
            << "VideoFrameItem { objectName: 'frame'; anchors.fill: parent; source: parent.frameSource }"
            << "VarelTest 1.0" << "videoframeitem";
    }
    void showsTheLivePicture()
    {
        QFETCH(QString, item);
        QFETCH(QString, import);
        QFETCH(QString, shots);
        m_world.mirror->startMirror(m_world.sim->serial(0), true);
        QVERIFY(m_world.waitForState(0, QmlDevice::Mirroring));
        auto *renderer = qobject_cast<QmlVideoRenderer *>(m_world.device(0)->deviceRendererViewModel());
        QTRY_VERIFY_WITH_TIMEOUT(renderer->frameSize().isValid(), 10000);

        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("data:text/plain,") + QStringLiteral(
            "import QtQuick 2.15\n"
            "import %1\n"
            "Rectangle { width: 400; height: 720; color: 'black'; property QtObject frameSource: null\n"
            "  %2 }\n").arg(import, item)));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        view.rootObject()->setProperty("frameSource", QVariant::fromValue<QObject *>(renderer->videoFrameSource()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *frameItem = view.rootObject()->findChild<VideoFrameItem *>(QStringLiteral("frame"));
        if (frameItem) {
            QTRY_VERIFY_WITH_TIMEOUT(!frameItem->picture().isNull(), 10000);
            QCOMPARE(frameItem->picture().size(), renderer->frameSize());
        }

        QTest::qWait(1500);
        const QImage first = view.grabWindow();
        QTest::qWait(1500);
        const QImage second = view.grabWindow();
        first.save(QStringLiteral(SCREENSHOT_DIR "/%1-1.png").arg(shots));
        second.save(QStringLiteral(SCREENSHOT_DIR "/%1-2.png").arg(shots));
        QVERIFY2(greySpread(first) > 40, "the first grab is blank");
        QVERIFY2(greySpread(second) > 40, "the second grab is blank");
        QVERIFY2(first != second, "the picture does not move");

        if (frameItem) {
            // Unbound, the item lets go of the source and draws nothing.
            view.rootObject()->setProperty("frameSource", QVariant::fromValue<QObject *>(nullptr));
            QTRY_VERIFY(frameItem->picture().isNull());
            QVERIFY(!renderer->videoFrameSource()->property("videoSurface").value<QAbstractVideoSurface *>());
        }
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
