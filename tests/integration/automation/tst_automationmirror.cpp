// Mirroring through the automation interface: a phone started through it
// mirrors, its picture is then the decoded frame (not the phone's own
// capture), and it stops again; the phone's event log shows which way the
// picture came.
#include "appidentity.h"
#include "automation/apiservice.h"
#include "automation/automationserver.h"
#include "automation/eventhub.h"
#include "bridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "mirror/tunnelports.h"
#include "phonesimfixture.h"
#include "render/qmlvideorenderer.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QtTest>

using testsupport::PhoneSimFixture;

// Drives mirroring only through HTTP requests to an in-process automation server over one
// simulated phone, and judges each step by the device model's state and the phone's screencap
// event count.
class TestAutomationMirror : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;

    // Blocks on the reply's finished signal for up to 20 s, then returns the reply whether or not
    // it finished, so a timeout shows up later as a wrong status or an empty body. The reply is
    // not deleted here.
    QNetworkReply *ask(quint16 port, const QByteArray &method, const QString &path, const QByteArray &body)
    {
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        // The bearer token must equal options.token given to the server before start: 64 'c' bytes
        // on both sides.
        req.setRawHeader("Authorization", "Bearer " + QByteArray(64, 'c'));
        // A null body picks the two-argument overload, which sends no payload; the GET calls pass
        // QByteArray() for that.
        QNetworkReply *reply =
            body.isNull() ? m_network.sendCustomRequest(req, method) : m_network.sendCustomRequest(req, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(20000);
        return reply;
    }

private slots:
    void startPictureStop()
    {
        appidentity::apply();
        // Stored settings are cleared so a run does not start from values an earlier run left.
        QSettings().clear();
        QTemporaryDir state;
        // XDG state goes to a temporary directory that lasts only as long as this test.
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        PhoneSimFixture::Options o;
        o.phones = 1;
        o.size = QSize(360, 640);
        PhoneSimFixture sim(o);
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        sim.useAdbEnvironmentHere();
        // Tunnel ports of its own, away from where the other mirroring tests start counting, so
        // that runs of other checkouts on this machine do not take its port between check and listen.
        TunnelPorts::process().setNextPorts(
            quint16(TunnelPorts::kFirstGridPort + 600 + QCoreApplication::applicationPid() % 1200),
            quint16(TunnelPorts::kLastPort - 400 - QCoreApplication::applicationPid() % 1000));
        backend::mirrorManager();
        // Scans at once rather than waiting for a scan to come round.
        backend::deviceManager()->scanNow();
        // Yields -1 while the model has no row for the phone, so the timed compares keep polling
        // instead of dereferencing null.
        auto state0 = [&] {
            const QmlDevice *d = backend::sharedModel()->getBySerial(sim.serial(0));
            return d ? d->deviceState() : -1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(state0(), int(QmlDevice::Connected), 20000);

        automation::EventHub events;
        automation::ApiService service(&events);
        automation::AutomationServer server(&service, &events);
        automation::AutomationServer::Options options;
        options.token = QByteArray(64, 'c');
        QVERIFY(server.start(options));
        const QByteArray targets =
            QJsonDocument(QJsonObject{{QStringLiteral("targets"),
                                       QJsonObject{{QStringLiteral("phones"), QJsonArray{sim.serial(0)}}}}})
                .toJson(QJsonDocument::Compact);

        // 202 only says the request was accepted; the phone reaches Mirroring asynchronously,
        // hence the 30 s wait that follows.
        QNetworkReply *reply = ask(server.port(), "POST", QStringLiteral("/api/v1/mirror/start"), targets);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 202);
        QTRY_COMPARE_WITH_TIMEOUT(state0(), int(QmlDevice::Mirroring), 30000);

        const QString screen =
            QStringLiteral("/api/v1/phones/%1/screen").arg(QString::fromLatin1(QUrl::toPercentEncoding(sim.serial(0))));
        // Once the renderer holds a decoded frame, that is the picture.
        auto *renderer = qobject_cast<QmlVideoRenderer *>(
            backend::sharedModel()->getBySerial(sim.serial(0))->deviceRendererViewModel());
        QVERIFY(renderer);
        // The screen request must not be made before a frame has been decoded, or there is no
        // mirrored picture to return yet.
        QTRY_VERIFY_WITH_TIMEOUT(!renderer->currentImage().isNull(), 15000);
        // Screencaps counted now; while mirroring, the screen request must add none, which shows
        // the PNG came from the decoded frame.
        const int capturesBefore = sim.eventCount(0, QStringLiteral("screencap"));
        QImage picture = QImage::fromData(ask(server.port(), "GET", screen, QByteArray())->readAll(), "PNG");
        QCOMPARE(picture.size(), QSize(360, 640));
        QCOMPARE(sim.eventCount(0, QStringLiteral("screencap")), capturesBefore);

        reply = ask(server.port(), "POST", QStringLiteral("/api/v1/mirror/stop"), targets);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 202);
        // Only after the state is back to Connected is the next picture expected to come from the
        // phone's own capture.
        QTRY_COMPARE_WITH_TIMEOUT(state0(), int(QmlDevice::Connected), 20000);
        // Not mirroring: the phone's own capture.
        picture = QImage::fromData(ask(server.port(), "GET", screen, QByteArray())->readAll(), "PNG");
        QCOMPARE(picture.size(), QSize(360, 640));
        // The capture can reach the event log after the reply, so the count is polled; exactly one
        // more screencap shows which way the picture came.
        QTRY_COMPARE_WITH_TIMEOUT(sim.eventCount(0, QStringLiteral("screencap")), capturesBefore + 1, 5000);
        server.stop();
    }
};

// A QCoreApplication is enough: the renderer's image is read without any window.
QTEST_GUILESS_MAIN(TestAutomationMirror)
#include "tst_automationmirror.moc"
