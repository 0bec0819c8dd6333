// A thumbnail session's pictures against simulated phones: handed over on
// the decoders' shared tick, they still reach the session's observers at the
// stream's pace and at the thumbnail's size, beside a grid session's.
#include "mirrorworld.h"
#include "render/qmlvideorenderer.h"
#include "session/deviceobserver.h"

#include <QPointer>
#include <QtTest>

extern "C" {
#include <libavutil/frame.h>
}

namespace {
enum Phone { Shown = 0, Hidden = 1 };
constexpr int kPhones = 2;

// Counts the pictures a session hands over, on the session thread.
struct FrameCounter : qsc::DeviceObserver
{
    int frames = 0;
    QSize size;
    void onFrameRef(AVFrame *frame) override
    {
        if (!frame)
            return;
        ++frames;
        size = QSize(frame->width, frame->height);
    }
};
} // namespace

class TestThumbnailStream : public QObject
{
    Q_OBJECT

    MirrorWorld m_world;
    QString serial(int phone) const { return m_world.sim->serial(phone); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_world.start(MirrorWorld::replayPhones(kPhones)), qPrintable(m_world.sim->errorString()));
        // On before the start: the phone out of view starts as a thumbnail.
        m_world.mirror->setLowerQualityOutOfView(true);
        m_world.mirror->setTileInView(serial(Shown), true);
        m_world.mirror->setTileInView(serial(Hidden), false);
        for (int i = 0; i < kPhones; ++i)
            m_world.mirror->startMirror(serial(i), false);
        for (int i = 0; i < kPhones; ++i)
            QVERIFY(m_world.waitForState(i, QmlDevice::Mirroring));
        QVERIFY(m_world.mirror->isThumbnail(serial(Hidden)));
        QVERIFY(!m_world.mirror->isThumbnail(serial(Shown)));
    }
    void cleanupTestCase() { m_world.stop(); }

    void picturesKeepComing_data()
    {
        QTest::addColumn<int>("phone");
        QTest::addColumn<int>("longSideAtMost");
        QTest::addColumn<int>("framesAtLeast");
        // 15 frames a second against one: over the same wait, each at its pace.
        QTest::newRow("grid") << int(Shown) << 1280 << 10;
        QTest::newRow("thumbnail") << int(Hidden) << int(MirrorManager::kThumbnailMaxSize) << 2;
    }
    void picturesKeepComing()
    {
        QFETCH(int, phone);
        QFETCH(int, longSideAtMost);
        QFETCH(int, framesAtLeast);
        QPointer<qsc::IDevice> session = qsc::IDeviceManage::getInstance().getDevice(serial(phone));
        QVERIFY(session);
        FrameCounter counter;
        session->registerDeviceObserver(&counter);
        const bool enough = QTest::qWaitFor([&] { return counter.frames >= framesAtLeast; }, 15000);
        if (session)
            session->deRegisterDeviceObserver(&counter);
        QVERIFY2(enough, qPrintable(QString::number(counter.frames)));
        QVERIFY2(qMax(counter.size.width(), counter.size.height()) <= longSideAtMost,
                 qPrintable(QStringLiteral("%1x%2").arg(counter.size.width()).arg(counter.size.height())));
        // The tile's renderer got them too.
        auto *renderer = qobject_cast<QmlVideoRenderer *>(m_world.device(phone)->deviceRendererViewModel());
        QVERIFY(renderer);
        QCOMPARE(renderer->frameSize(), counter.size);
    }
};

QTEST_MAIN(TestThumbnailStream)
#include "tst_thumbnailstream.moc"
