// The automation interface of a console (its backend objects in this
// process) over four simulated phones, the real adb and the real scanner,
// driven through a real HTTP client: every route's main path, the requests it
// must refuse without doing anything, a phone leaving mid-job, cancelling,
// the event stream, many clients at once, and the interface document held
// against the routes the server answers.
#include "appidentity.h"
#include "automation/apiservice.h"
#include "automation/automationserver.h"
#include "automation/eventhub.h"
#include "bridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "operations/job.h"
#include "operations/operations.h"
#include "phonesimfixture.h"

#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <httplib.h>

#include <atomic>
#include <memory>
#include <thread>

using automation::ApiService;
using automation::AutomationServer;
using automation::EventHub;
using testsupport::PhoneSimFixture;

namespace {

// The count of simulated phones. Every per-phone expectation list in the data tables needs exactly
// this many entries. Index 3, the last phone, is the one given an install fault and later taken
// off adb.
constexpr int kPhones = 4;
// The only token the server accepts. The refusal rows build one that is a byte shorter (63 'a')
// and one that is a byte longer (this plus "a"). A prefix or an extension of it must therefore
// fail just like a wrong token.
const QByteArray kToken = QByteArray(64, 'a');
// 256 * 1024 = 262144 bytes, handed to the server as its body limit. The refusal rows send
// kBodyLimit + 10 = 262154 spaces and expect 413.
constexpr size_t kBodyLimit = 256 * 1024;

// The parts of an HTTP reply the tests compare. If request() gave up before any reply arrived,
// status stays 0, so a hang shows up as a failed comparison.
struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    // Gives an empty object for an empty, malformed or non-object body. A missing "error" or
    // "field" therefore reads as an empty string in the checks.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

} // namespace

// QtTest runs the private slots in declaration order against one shared fixture. State carries
// over between them: the group created in phonesAndGroups is deleted there, and phoneLeavingMidJob
// drops phone 3 for good, which is why it comes after the tests that need all four phones.
class TestAutomationApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;
    // Shared by the service and the server, and used directly by manyClientsAtOnce to publish a
    // wake-up event.
    std::unique_ptr<EventHub> m_events;
    // Gets a raw pointer to the event hub, so the hub is created before it and outlives it.
    std::unique_ptr<ApiService> m_service;
    // Holds raw pointers to both the service and the hub. cleanupTestCase therefore resets it
    // before the service.
    std::unique_ptr<AutomationServer> m_server;
    // One manager for all requests and for the event streams. It lives on the test thread, so the
    // nested event loops and qWait calls are what drive it.
    QNetworkAccessManager m_network;
    // Scratch space for the backend's state folder, the file pushed by path and the collected
    // logs. It is removed when the test object is destroyed.
    QTemporaryDir m_files;

    Answer request(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray(),
                   const QByteArray &token = kToken)
    {
        // The path is appended as given, so callers must percent-encode phone serials and add any
        // query string themselves.
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->port()).arg(path)));
        // A null token (QByteArray()) leaves the header out entirely, and the "no token" rows rely
        // on that. An empty but non-null token would still send "Bearer ".
        if (!token.isNull())
            req.setRawHeader("Authorization", "Bearer " + token);
        // The JSON content type is set on every request, including GETs, so the route rather than
        // the header decides a refusal.
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // A null body sends no data at all. cancelStopsEveryPhone passes QByteArray(""), which is
        // not null, so it sends an empty body instead.
        QNetworkReply *reply =
            body.isNull() ? m_network.sendCustomRequest(req, method) : m_network.sendCustomRequest(req, method, body);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Caps the wait at 30 s. If the timer wins, the reply is unfinished, its status attribute
        // converts to 0, and the caller fails instead of blocking forever.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        // The reply belongs to the manager. deleteLater frees it on a later pass of the event
        // loop, after its data has been copied out.
        reply->deleteLater();
        return a;
    }
    Answer post(const QString &path, const QJsonObject &body)
    {
        // Compact serialization keeps bodies small. Bodies that must be malformed or oversized go
        // through request() directly.
        return request("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    // Waits for the job's end through the interface; its last reading.
    QJsonObject waitForJob(const QString &id, int timeoutMs = 30000)
    {
        // Polls the job route until its state is "finished" or "cancelled". Any other state keeps
        // the loop going.
        QElapsedTimer clock;
        clock.start();
        QJsonObject job;
        while (clock.elapsed() < timeoutMs) {
            job = request("GET", QStringLiteral("/api/v1/jobs/") + id).json();
            const QString state = job.value(QStringLiteral("state")).toString();
            if (state == QLatin1String("finished") || state == QLatin1String("cancelled"))
                return job;
            // qWait keeps processing events between polls, so the backend's work on this thread
            // still advances.
            QTest::qWait(100);
        }
        // On timeout, the last reading is returned rather than an error. The caller's state
        // comparison then reports the job's real state.
        return job;
    }
    static QHash<QString, QJsonObject> phonesOf(const QJsonObject &job)
    {
        // Maps each phone row's "id" to the row. A missing "phones" array gives an empty hash, and
        // a repeated id keeps the later row.
        QHash<QString, QJsonObject> out;
        for (const QJsonValue &v : job.value(QStringLiteral("phones")).toArray())
            out.insert(v.toObject().value(QStringLiteral("id")).toString(), v.toObject());
        return out;
    }
    bool allConnected() const
    {
        // False as soon as any simulated serial is unknown to the shared model or not yet
        // Connected. It is used to wait for the scanner after start-up.
        for (const QString &serial : m_sim->serials()) {
            const QmlDevice *d = backend::sharedModel()->getBySerial(serial);
            if (!d || d->deviceState() != QmlDevice::Connected)
                return false;
        }
        return true;
    }
    static QStringList repeated(const QString &word)
    {
        // kPhones copies of one state word, e.g. four "succeeded" for a row where every phone must
        // pass.
        QStringList out;
        for (int i = 0; i < kPhones; ++i)
            out << word;
        return out;
    }
    // The "all" target: every phone connected when the job is created, as phoneLeavingMidJob shows
    // once a phone has gone.
    QJsonObject allTargets() const { return {{QStringLiteral("all"), true}}; }
    QJsonObject phoneTargets(const QStringList &ids) const
    {
        // Targets by explicit entries. pushByPathAndInput passes a serial here and, separately, a
        // grid number as a JSON integer.
        return {{QStringLiteral("phones"), QJsonArray::fromStringList(ids)}};
    }

private slots:
    void initTestCase()
    {
        // Clears the default QSettings store before the backend reads it, so names or groups saved
        // by an earlier run cannot change what the routes report.
        appidentity::apply();
        QSettings().clear();
        QVERIFY(m_files.isValid());
        // Set before the fixture starts and the backend runs, so anything the backend keeps under
        // the state home goes into the temporary folder.
        qputenv("XDG_STATE_HOME", m_files.filePath(QStringLiteral("state")).toUtf8());
        PhoneSimFixture::Options o;
        o.phones = kPhones;
        o.size = QSize(360, 640);
        // Makes only phone 3 refuse installs. The "install upload, one phone refuses" row
        // therefore expects exactly the last phone to fail.
        o.perPhone[3].faults << QStringLiteral("install-fail=INSUFFICIENT_STORAGE");
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        // The backend must use the fixture's adb environment before scanNow. Otherwise the scan
        // would not see the simulated phones, and the 20 s wait for all four to connect would time
        // out.
        m_sim->useAdbEnvironmentHere();
        backend::deviceManager()->scanNow();
        QTRY_VERIFY_WITH_TIMEOUT(allConnected(), 20000);

        // Hub first, then the service and server that point to it, so each dependency exists
        // before the object that keeps it.
        m_events = std::make_unique<EventHub>();
        m_service = std::make_unique<ApiService>(m_events.get());
        m_server = std::make_unique<AutomationServer>(m_service.get(), m_events.get());
        AutomationServer::Options options;
        options.token = kToken;
        options.maxBodyBytes = kBodyLimit;
        QString error;
        // The token and body limit set here are the ones the refusal rows test against. The port
        // is read back from the server rather than chosen by the test.
        QVERIFY2(m_server->start(options, &error), qPrintable(error));
        QVERIFY(m_server->port() > 0);
    }
    void cleanupTestCase()
    {
        m_server.reset();
        m_service.reset();
        m_sim.reset();
    }

    // Requests the interface must turn down, each with its status and the
    // field it names; none of them may start a job.
    void refusals_data()
    {
        // Each row sends one request and names the status and the "field" the reply must carry. An
        // empty field means the reply has none.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");

        // A valid job body. The token rows that carry it can then fail only on authorization,
        // never on content.
        const QByteArray shell = R"({"kind":"shell","command":"echo hi","targets":{"all":true}})";
        QTest::newRow("no token") << QByteArray("POST") << "/api/v1/jobs" << shell << QByteArray() << 401 << "";
        QTest::newRow("wrong token") << QByteArray("POST") << "/api/v1/jobs" << shell << QByteArray(64, 'b') << 401
                                     << "";
        // Tokens one byte short and one byte long check that the match is exact, not a prefix
        // match in either direction.
        QTest::newRow("token cut short") << QByteArray("GET") << "/api/v1/phones" << QByteArray() << QByteArray(63, 'a')
                                         << 401 << "";
        QTest::newRow("token with more after it")
            << QByteArray("GET") << "/api/v1/phones" << QByteArray() << QByteArray(kToken + "a") << 401 << "";
        // No token and an oversized body gives 413 rather than 401. So the size limit applies even
        // before the token is accepted.
        QTest::newRow("no token, body over the limit")
            << QByteArray("POST") << "/api/v1/jobs" << QByteArray(kBodyLimit + 10, ' ') << QByteArray() << 413 << "";
        QTest::newRow("body over the limit")
            << QByteArray("POST") << "/api/v1/jobs" << QByteArray(kBodyLimit + 10, ' ') << kToken << 413 << "";
        // Truncated JSON is refused with field "body", the same as valid JSON that is not an
        // object.
        QTest::newRow("malformed JSON") << QByteArray("POST") << "/api/v1/jobs" << QByteArray(R"({"kind": "shell",)")
                                        << kToken << 400 << "body";
        QTest::newRow("body not an object")
            << QByteArray("POST") << "/api/v1/jobs" << QByteArray("[1,2]") << kToken << 400 << "body";
        QTest::newRow("unknown kind") << QByteArray("POST") << "/api/v1/jobs"
                                      << QByteArray(R"({"kind":"format","targets":{"all":true}})") << kToken << 400
                                      << "kind";
        QTest::newRow("empty command") << QByteArray("POST") << "/api/v1/jobs"
                                       << QByteArray(R"({"kind":"shell","command":"  ","targets":{"all":true}})")
                                       << kToken << 400 << "command";
        QTest::newRow("no targets") << QByteArray("POST") << "/api/v1/jobs"
                                    << QByteArray(R"({"kind":"shell","command":"echo"})") << kToken << 400 << "targets";
        QTest::newRow("empty target list")
            << QByteArray("POST") << "/api/v1/jobs"
            << QByteArray(R"({"kind":"shell","command":"echo","targets":{"phones":[]}})") << kToken << 400 << "targets";
        // One known target and one unknown gives 404 for the whole request. No job is started for
        // the known phone either.
        QTest::newRow("unknown phone among targets")
            << QByteArray("POST") << "/api/v1/jobs"
            << QByteArray(R"({"kind":"shell","command":"echo","targets":{"phones":["1","no-such-phone"]}})") << kToken
            << 404 << "targets.phones";
        QTest::newRow("unknown group") << QByteArray("POST") << "/api/v1/jobs"
                                       << QByteArray(R"({"kind":"shell","command":"echo","targets":{"group":"nope"}})")
                                       << kToken << 404 << "targets.group";
        // An upload name must be a bare file name: a parent step, a subfolder or ".." itself are
        // all refused on "files.name".
        QTest::newRow("upload name with ../")
            << QByteArray("POST") << "/api/v1/jobs"
            << QByteArray(R"({"kind":"push","targets":{"all":true},"files":[{"name":"../evil.txt","data":"aGk="}]})")
            << kToken << 400 << "files.name";
        QTest::newRow("upload name with a folder")
            << QByteArray("POST") << "/api/v1/jobs"
            << QByteArray(R"({"kind":"push","targets":{"all":true},"files":[{"name":"a/b.txt","data":"aGk="}]})")
            << kToken << 400 << "files.name";
        QTest::newRow("upload named ..")
            << QByteArray("POST") << "/api/v1/jobs"
            << QByteArray(R"({"kind":"install","targets":{"all":true},"files":[{"name":"..","data":"aGk="}]})")
            << kToken << 400 << "files.name";
        // "!!!" is not Base64, and it is reported as "files.data", apart from name problems.
        QTest::newRow("upload not Base64")
            << QByteArray("POST") << "/api/v1/jobs"
            << QByteArray(R"({"kind":"push","targets":{"all":true},"files":[{"name":"a.txt","data":"!!!"}]})") << kToken
            << 400 << "files.data";
        // The valid first file does not let the request through. Every upload is checked before
        // any job is created.
        QTest::newRow("a good upload after a bad one")
            << QByteArray("POST") << "/api/v1/jobs"
            << QByteArray(R"({"kind":"push","targets":{"all":true},"files":[{"name":"ok.txt","data":"aGk="},)"
                          R"({"name":"../x","data":"aGk="}]})")
            << kToken << 400 << "files.name";
        // A plain string in "files" is a local path rather than an upload object. A path to
        // nothing is refused on "files".
        QTest::newRow("path that is no file")
            << QByteArray("POST") << "/api/v1/jobs"
            << QByteArray(R"({"kind":"push","targets":{"all":true},"files":["/no/such/file"]})") << kToken << 400
            << "files";
        // Package names and key names containing shell syntax are refused before they can reach a
        // phone's shell.
        QTest::newRow("bad package") << QByteArray("POST") << "/api/v1/jobs"
                                     << QByteArray(R"({"kind":"app-stop","package":"a;rm","targets":{"all":true}})")
                                     << kToken << 400 << "package";
        QTest::newRow("tap without y") << QByteArray("POST") << "/api/v1/input"
                                       << QByteArray(R"({"action":"tap","x":3,"targets":{"all":true}})") << kToken
                                       << 400 << "y";
        QTest::newRow("key as shell syntax")
            << QByteArray("POST") << "/api/v1/input"
            << QByteArray(R"({"action":"key","key":"3;reboot","targets":{"all":true}})") << kToken << 400 << "key";
        // Wraps a fragment in an object with all targets, e.g. job(R"("kind":"resolution")") gives
        // {"targets":{"all":true},"kind":"resolution"}.
        const auto job = [](const QByteArray &json) { return QByteArray("{\"targets\":{\"all\":true},") + json + "}"; };
        QTest::newRow("text distribution without text")
            << QByteArray("POST") << "/api/v1/jobs" << job(R"("kind":"text-distribute")") << kToken << 400 << "text";
        // The escaped \n makes the text two lines of only spaces, so there is no non-blank line to
        // distribute.
        QTest::newRow("text distribution of blank lines")
            << QByteArray("POST") << "/api/v1/jobs" << job("\"kind\":\"text-distribute\",\"text\":\" \\n \\n\"")
            << kToken << 400 << "text";
        QTest::newRow("unknown distribution mode")
            << QByteArray("POST") << "/api/v1/jobs" << job(R"("kind":"text-distribute","mode":"columns","text":"a")")
            << kToken << 400 << "mode";
        QTest::newRow("column without a separator")
            << QByteArray("POST") << "/api/v1/jobs" << job(R"("kind":"text-distribute","text":"a,b","column":2)")
            << kToken << 400 << "separator";
        // A column of 4 is refused on "column", matching the row name's limit of three.
        QTest::newRow("column past the third")
            << QByteArray("POST") << "/api/v1/jobs"
            << job(R"("kind":"text-distribute","text":"a,b","separator":",","column":4)") << kToken << 400 << "column";
        QTest::newRow("separator for paragraphs")
            << QByteArray("POST") << "/api/v1/jobs"
            << job(R"("kind":"text-distribute","mode":"paragraphs","text":"##a","separator":",")") << kToken << 400
            << "separator";
        QTest::newRow("paragraphs without ##")
            << QByteArray("POST") << "/api/v1/jobs"
            << job(R"("kind":"text-distribute","mode":"paragraphs","text":"no mark")") << kToken << 400 << "text";
        // The first line fits, but the second is 4001 characters. The whole request is refused
        // rather than sending only the short piece.
        QTest::newRow("a phone's text too long")
            << QByteArray("POST") << "/api/v1/jobs"
            << job("\"kind\":\"text-distribute\",\"text\":\"short\\n" + QByteArray(4001, 'x') + "\"") << kToken << 400
            << "text";
        // In numbered mode, a text whose only message names a number no phone has is refused on
        // "targets". When other messages do have phones, the unmatched one is only skipped, as
        // textDistribution shows.
        QTest::newRow("numbered message for no target")
            << QByteArray("POST") << "/api/v1/jobs"
            << job("\"kind\":\"text-distribute\",\"mode\":\"numbered\",\"text\":\"#999 nobody\"") << kToken << 400
            << "targets";
        QTest::newRow("resolution without height")
            << QByteArray("POST") << "/api/v1/jobs" << job(R"("kind":"resolution","width":300)") << kToken << 400
            << "height";
        QTest::newRow("resolution of width 0")
            << QByteArray("POST") << "/api/v1/jobs" << job(R"("kind":"resolution","width":0,"height":500)") << kToken
            << 400 << "width";
        // 300.5 is refused, so widths must be whole numbers, not just positive ones.
        QTest::newRow("fractional width")
            << QByteArray("POST") << "/api/v1/jobs" << job(R"("kind":"resolution","width":300.5,"height":500)")
            << kToken << 400 << "width";
        QTest::newRow("density as a text")
            << QByteArray("POST") << "/api/v1/jobs"
            << job(R"("kind":"resolution","width":300,"height":500,"density":"200")") << kToken << 400 << "density";
        // A reset cannot be combined with a density or a size. The field named is the value that
        // clashes with the reset.
        QTest::newRow("density with a reset")
            << QByteArray("POST") << "/api/v1/jobs" << job(R"("kind":"resolution","reset":true,"density":200)")
            << kToken << 400 << "density";
        QTest::newRow("size with a reset")
            << QByteArray("POST") << "/api/v1/jobs"
            << job(R"("kind":"resolution","reset":true,"width":300,"height":500)") << kToken << 400 << "width";
        QTest::newRow("reset as a text") << QByteArray("POST") << "/api/v1/jobs"
                                         << job(R"("kind":"resolution","reset":"yes")") << kToken << 400 << "reset";
        QTest::newRow("unknown phone") << QByteArray("GET") << "/api/v1/phones/no-such-phone" << QByteArray() << kToken
                                       << 404 << "id";
        QTest::newRow("unknown phone's screen")
            << QByteArray("GET") << "/api/v1/phones/no-such-phone/screen" << QByteArray() << kToken << 404 << "id";
        QTest::newRow("unknown job") << QByteArray("GET") << "/api/v1/jobs/999999" << QByteArray() << kToken << 404
                                     << "id";
        // An unknown state filter is refused with 400 rather than returning an empty list.
        QTest::newRow("bad state filter")
            << QByteArray("GET") << "/api/v1/phones?state=happy" << QByteArray() << kToken << 400 << "state";
        QTest::newRow("rename to nothing")
            << QByteArray("PATCH") << "/api/v1/phones/1" << QByteArray(R"({"name":""})") << kToken << 400 << "name";
        // An unknown path gives 404, while a known path with a wrong method gives 405. Both come
        // without a field.
        QTest::newRow("unknown route") << QByteArray("GET") << "/api/v1/nothing" << QByteArray() << kToken << 404 << "";
        QTest::newRow("wrong method") << QByteArray("DELETE") << "/api/v1/phones" << QByteArray() << kToken << 405
                                      << "";
    }
    void refusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, token);
        QFETCH(int, status);
        QFETCH(QString, field);
        // Counts before and after, so earlier tests' jobs and shell commands do not matter. Only
        // growth caused by this request fails the row.
        const int jobsBefore = backend::operations()->jobs().size();
        // The fixture's shell events for index -1, taken before the request. No shell command may
        // be logged because of a refused request.
        const int shellsBefore = m_sim->events(-1, QStringLiteral("shell")).size();
        const Answer a = request(method, path, body, token);
        QCOMPARE(a.status, status);
        const QJsonObject reply = a.json();
        // Every refusal must carry a non-empty "error". The body is printed when this fails.
        QVERIFY2(!reply.value(QStringLiteral("error")).toString().isEmpty(), a.body.constData());
        QCOMPARE(reply.value(QStringLiteral("field")).toString(), field);
        QCOMPARE(backend::operations()->jobs().size(), jobsBefore);
        QCOMPARE(m_sim->events(-1, QStringLiteral("shell")).size(), shellsBefore);
    }

    void phonesAndGroups()
    {
        // The listed ids must equal the simulated serials, so the interface's phone id is the adb
        // serial itself.
        Answer a = request("GET", QStringLiteral("/api/v1/phones"));
        QCOMPARE(a.status, 200);
        QStringList ids;
        for (const QJsonValue &v : a.json().value(QStringLiteral("phones")).toArray()) {
            QCOMPARE(v.toObject().value(QStringLiteral("state")).toString(), QStringLiteral("connected"));
            ids << v.toObject().value(QStringLiteral("id")).toString();
        }
        ids.sort();
        QStringList serials = m_sim->serials();
        serials.sort();
        QCOMPARE(ids, serials);

        // Creating a group answers 201 with its numeric id. A second group with the same name
        // answers 409.
        a = post(QStringLiteral("/api/v1/groups"), {{QStringLiteral("name"), QStringLiteral("lab")}});
        QCOMPARE(a.status, 201);
        const int group = a.json().value(QStringLiteral("id")).toInt();
        QVERIFY(group > 0);
        QCOMPARE(post(QStringLiteral("/api/v1/groups"), {{QStringLiteral("name"), QStringLiteral("lab")}}).status, 409);

        // A change with one bad field changes nothing.
        const QString first = QString::fromLatin1(QUrl::toPercentEncoding(m_sim->serial(0)));
        const QString nameBefore =
            request("GET", QStringLiteral("/api/v1/phones/") + first).json().value(QStringLiteral("name")).toString();
        // A valid name together with an unknown group is refused on "group". The name read back
        // afterwards is unchanged, so a PATCH applies all of its fields or none.
        a = request("PATCH", QStringLiteral("/api/v1/phones/") + first, R"({"name":"bench-1","group":"nope"})");
        QCOMPARE(a.status, 404);
        QCOMPARE(a.json().value(QStringLiteral("field")).toString(), QStringLiteral("group"));
        QCOMPARE(
            request("GET", QStringLiteral("/api/v1/phones/") + first).json().value(QStringLiteral("name")).toString(),
            nameBefore);

        for (int i : {0, 1}) {
            const QString id = QString::fromLatin1(QUrl::toPercentEncoding(m_sim->serial(i)));
            // Phones 0 and 1 become "bench-1" and "bench-2" in group "lab". The reply gives the
            // group as its numeric id even though the request named it.
            a = request("PATCH", QStringLiteral("/api/v1/phones/") + id,
                        QJsonDocument(QJsonObject{{QStringLiteral("name"), QStringLiteral("bench-%1").arg(i + 1)},
                                                  {QStringLiteral("group"), QStringLiteral("lab")}})
                            .toJson());
            QCOMPARE(a.status, 200);
            QCOMPARE(a.json().value(QStringLiteral("name")).toString(), QStringLiteral("bench-%1").arg(i + 1));
            QCOMPARE(a.json().value(QStringLiteral("group")).toInt(), group);
        }
        // The group filter takes the group's name and must return exactly phones 0 and 1.
        a = request("GET", QStringLiteral("/api/v1/phones?group=lab"));
        QStringList inGroup;
        for (const QJsonValue &v : a.json().value(QStringLiteral("phones")).toArray())
            inGroup << v.toObject().value(QStringLiteral("id")).toString();
        inGroup.sort();
        QStringList firstTwo = m_sim->serials().mid(0, 2);
        firstTwo.sort();
        QCOMPARE(inGroup, firstTwo);

        // A job on the group reaches its phones only.
        a = post(QStringLiteral("/api/v1/jobs"),
                 {{QStringLiteral("kind"), QStringLiteral("shell")},
                  {QStringLiteral("command"), QStringLiteral("echo grouped")},
                  {QStringLiteral("targets"), QJsonObject{{QStringLiteral("group"), QStringLiteral("lab")}}}});
        // The job by group yields rows for the two grouped phones only. Each row's output is
        // "grouped", with echo's trailing newline gone.
        QCOMPARE(a.status, 202);
        const QJsonObject job = waitForJob(a.json().value(QStringLiteral("id")).toString());
        QCOMPARE(QStringList(phonesOf(job).keys()).size(), 2);
        for (int i : {0, 1})
            QCOMPARE(phonesOf(job).value(m_sim->serial(i)).value(QStringLiteral("output")).toString(),
                     QStringLiteral("grouped"));

        a = request("GET", QStringLiteral("/api/v1/groups"));
        // Reads the first group's phone count. This works because "lab" is the only group at this
        // point.
        QCOMPARE(a.json()
                     .value(QStringLiteral("groups"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("phones"))
                     .toInt(),
                 2);
        // Deleting answers 200 and empties the list. Deleting the same id again answers 404.
        QCOMPARE(request("DELETE", QStringLiteral("/api/v1/groups/%1").arg(group)).status, 200);
        QCOMPARE(
            request("GET", QStringLiteral("/api/v1/groups")).json().value(QStringLiteral("groups")).toArray().size(),
            0);
        QCOMPARE(request("DELETE", QStringLiteral("/api/v1/groups/%1").arg(group)).status, 404);
    }

    // One job of each kind on every phone, its phones' states and words as the interface reports them.
    void jobs_data()
    {
        // Every row gets "targets": all added by jobs(), so bodies here carry only the kind and
        // its own fields.
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QStringList>("states"); // a phone's state, by phone index
        QTest::addColumn<QString>("output");     // every succeeded phone's output (empty: not checked)
        QTest::addColumn<QString>("check");      // a shell command whose output each succeeded phone must give
        QTest::addColumn<QString>("checkOutput");

        const QStringList allOk = repeated(QStringLiteral("succeeded"));
        // The shell collapses the runs of spaces, and the reported output has no trailing newline:
        // "hello\ntwo words".
        QTest::newRow("shell") << QJsonObject{{"kind", "shell"}, {"command", "echo hello; echo   two  words"}} << allOk
                               << "hello\ntwo words"
                               << ""
                               << "";
        QTest::newRow("shell failing") << QJsonObject{{"kind", "shell"}, {"command", "ls /no/such/folder"}}
                                       << repeated(QStringLiteral("failed")) << ""
                                       << ""
                                       << "";
        // The commands run in order on each phone. The expected output "one" is the final listing,
        // because mkdir and touch print nothing.
        QTest::newRow("commands in order")
            << QJsonObject{{"kind", "commands"},
                           {"commands",
                            QJsonArray{"mkdir -p /sdcard/series", "touch /sdcard/series/one", "ls /sdcard/series"}}}
            << allOk << "one"
            << ""
            << "";
        // A script mixing a REM line with "adb shell" and "adb -s whatever shell" lines. The check
        // finds "x" on every phone, so the -s line also ran on each targeted phone.
        QTest::newRow("script") << QJsonObject{{"kind", "script"},
                                               {"text", "REM set up\nadb shell mkdir -p /sdcard/scripted\n"
                                                        "adb -s whatever shell touch /sdcard/scripted/x\n"}}
                                << allOk << ""
                                << "ls /sdcard/scripted"
                                << "x";
        // The upload's name contains a space, and the check quotes the path. The file must keep
        // that name on the phone and hold the decoded bytes "pushed".
        QTest::newRow("push upload")
            << QJsonObject{{"kind", "push"},
                           {"folder", "/sdcard/Download/"},
                           {"files",
                            QJsonArray{QJsonObject{{"name", "note one.txt"},
                                                   {"data", QString::fromLatin1(QByteArray("pushed").toBase64())}}}}}
            << allOk << ""
            << "cat '/sdcard/Download/note one.txt'"
            << "pushed";
        // Phone 3's install fault makes it the only failure. The package check runs only on the
        // three phones that succeeded.
        QTest::newRow("install upload, one phone refuses")
            << QJsonObject{{"kind", "install"},
                           {"files",
                            QJsonArray{QJsonObject{{"name", "Build.apk"},
                                                   {"data", QString::fromLatin1(QByteArray("PK-stub").toBase64())}}}}}
            << QStringList{"succeeded", "succeeded", "succeeded", "failed"} << ""
            << "pm list packages com.sim.build"
            << "package:com.sim.build";
        QTest::newRow("app stop") << QJsonObject{{"kind", "app-stop"}, {"package", "com.android.settings"}} << allOk
                                  << ""
                                  << ""
                                  << "";
        // None of the phones is mirrored, so every phone fails and each must give a message.
        QTest::newRow("action") << QJsonObject{{"kind", "action"}, {"action", "screen-on"}} << allOk << ""
                                << ""
                                << "";
        // The interface reaches the recordings' job; phones that do not mirror say why they cannot be recorded.
        QTest::newRow("record phones not mirrored") << QJsonObject{{"kind", "record-start"}}
                                                    << repeated(QStringLiteral("failed")) << ""
                                                    << ""
                                                    << "";
        // The size first, then the density; the check takes the density back, the next row the size.
        QTest::newRow("resolution and density")
            << QJsonObject{{"kind", "resolution"}, {"width", 300}, {"height", 500}, {"density", 200}} << allOk << ""
            << "wm size; wm density; wm density reset"
            << "Physical size: 360x640\nOverride size: 300x500\nPhysical density: 440\nOverride density: 200";
        // After the reset, "wm size" reports only the physical size, with no override line.
        QTest::newRow("resolution reset") << QJsonObject{{"kind", "resolution"}, {"reset", true}} << allOk << ""
                                          << "wm size"
                                          << "Physical size: 360x640";
    }
    void jobs()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QStringList, states);
        QFETCH(QString, output);
        QFETCH(QString, check);
        QFETCH(QString, checkOutput);
        // Every row targets all phones. A 202 comes with a job id, and the job is then polled to
        // its end.
        body.insert(QStringLiteral("targets"), allTargets());
        const Answer a = post(QStringLiteral("/api/v1/jobs"), body);
        QVERIFY2(a.status == 202, a.body.constData());
        const QString id = a.json().value(QStringLiteral("id")).toString();
        QVERIFY(!id.isEmpty());
        const QJsonObject job = waitForJob(id);
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("finished"));
        // A finished job reports progress 1.0, whether its phones succeeded or failed.
        QCOMPARE(job.value(QStringLiteral("progress")).toDouble(), 1.0);
        const QHash<QString, QJsonObject> phones = phonesOf(job);
        // A row for each of the four phones, looked up by serial so that the row order does not
        // matter.
        QCOMPARE(phones.size(), kPhones);
        for (int i = 0; i < kPhones; ++i) {
            const QJsonObject p = phones.value(m_sim->serial(i));
            QVERIFY2(p.value(QStringLiteral("state")).toString() == states.at(i),
                     qPrintable(m_sim->serial(i) + QLatin1Char(' ') + QJsonDocument(p).toJson()));
            // Failed phones must explain themselves. Output and check apply only to phones that
            // succeeded.
            if (states.at(i) == QLatin1String("failed"))
                QVERIFY(!p.value(QStringLiteral("message")).toString().isEmpty());
            if (states.at(i) != QLatin1String("succeeded"))
                continue;
            if (!output.isEmpty())
                QCOMPARE(p.value(QStringLiteral("output")).toString(), output);
            if (!check.isEmpty())
                QCOMPARE(m_sim->adbShell(i, check).outText(), checkOutput);
        }
        // The job's failed count must equal the number of "failed" entries, e.g. 1 for the install
        // row and 4 for the recording row.
        QCOMPARE(job.value(QStringLiteral("failed")).toInt(), int(states.count(QStringLiteral("failed"))));
    }

    // Each phone its own piece of one input, as the text-distribution window cuts it: the
    // expected pieces are by the phones' rank in number order ("-": no piece, no row in the
    // job; "|" between pieces one phone types in turn); "{k}" in the input stands for the
    // number of the phone of rank k.
    void textDistribution_data()
    {
        // "unsent" is how many pieces had no phone left. "skipped" holds one reason per input part
        // that produced no piece.
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<int>("unsent");
        QTest::addColumn<QStringList>("skipped"); // reasons, in the input's order

        // Six lines, one blank: the blank line is dropped, "  two words  " is trimmed, and the
        // first four non-blank lines go to ranks 0–3. "five" is left over, so unsent is 1.
        QTest::newRow("lines, one left over")
            << QJsonObject{{"kind", "text-distribute"}, {"text", "one\n\n  two words  \nthree\n你好\nfive"}}
            << QStringList{"one", "two words", "three", "你好"} << 1 << QStringList();
        // Column 2 of "a, 1" is "1" after trimming, and of "d ,4,x" is "4". "c" has no second
        // column, so it is skipped as "empty", and rank 2, its position, gets nothing rather than
        // the next line.
        QTest::newRow("second column, one line short of it")
            << QJsonObject{{"kind", "text-distribute"},
                           {"text", "a, 1\nb,2\nc\nd ,4,x"},
                           {"separator", ","},
                           {"column", 2}}
            << QStringList{"1", "2", "-", "4"} << 0 << QStringList{"empty"};
        // Split at "##": the first paragraph keeps its inner newline, the shell syntax arrives as
        // typed text, and "third  " loses its trailing spaces. Three paragraphs leave rank 3
        // without a piece.
        QTest::newRow("paragraphs, fewer than phones")
            << QJsonObject{{"kind", "text-distribute"},
                           {"mode", "paragraphs"},
                           {"text", "##first\nsecond line\n##$(reboot) 'quoted'\n##third  \n"}}
            << QStringList{"first\nsecond line", "$(reboot) 'quoted'", "third", "-"} << 0 << QStringList();
        // "#{3}" and "#{1}" become real grid numbers, and a line without a mark continues the
        // message before it. "#999" has no phone and is skipped as "missing", which does not stop
        // the others.
        QTest::newRow("numbered, one for no phone")
            << QJsonObject{{"kind", "text-distribute"},
                           {"mode", "numbered"},
                           {"text", "#{3} to the last\n#999 nobody\n#{1} to the second\nstill the second"}}
            << QStringList{"-", "to the second\nstill the second", "-", "to the last"} << 0 << QStringList{"missing"};
        // Two messages for rank 0 are typed in input order, "first" then "again", both to the same
        // phone.
        QTest::newRow("numbered, two for one phone")
            << QJsonObject{{"kind", "text-distribute"},
                           {"mode", "numbered"},
                           {"text", "#{0} first\n#{2} third\n#{0} again"}}
            << QStringList{"first|again", "-", "third", "-"} << 0 << QStringList();
    }
    void textDistribution()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QStringList, pieces);
        QFETCH(int, unsent);
        QFETCH(QStringList, skipped);
        // Ranks sort phones by grid number. For example, numbers 7, 2, 9, 4 for phones 0–3 give
        // byRank 1, 3, 0, 2.
        QVector<int> byRank; // sim phone index by rank in number order
        for (int i = 0; i < kPhones; ++i)
            byRank << i;
        const auto numberOf = [this](int i) { return backend::sharedModel()->getBySerial(m_sim->serial(i))->number(); };
        std::sort(byRank.begin(), byRank.end(), [&](int a, int b) { return numberOf(a) < numberOf(b); });
        QString text = body.value(QStringLiteral("text")).toString();
        // Replaces each "{k}" with the grid number of the phone of rank k, so the input names real
        // numbers.
        for (int rank = 0; rank < kPhones; ++rank)
            text.replace(QStringLiteral("{%1}").arg(rank), QString::number(numberOf(byRank.at(rank))));
        body.insert(QStringLiteral("text"), text);
        body.insert(QStringLiteral("targets"), allTargets());
        // Counts each phone's typed-text events before the job, so only this row's typing is
        // compared.
        QVector<int> textsBefore;
        for (int i = 0; i < kPhones; ++i)
            textsBefore << m_sim->events(i, QStringLiteral("ime_text")).size();

        const Answer a = post(QStringLiteral("/api/v1/jobs"), body);
        QVERIFY2(a.status == 202, a.body.constData());
        // The creation answer already carries the unsent count and the skip reasons, before the
        // job runs.
        QCOMPARE(a.json().value(QStringLiteral("unsent")).toInt(), unsent);
        QStringList reasons;
        for (const QJsonValue &v : a.json().value(QStringLiteral("skipped")).toArray())
            reasons << v.toObject().value(QStringLiteral("reason")).toString();
        QCOMPARE(reasons, skipped);
        const QJsonObject job = waitForJob(a.json().value(QStringLiteral("id")).toString());
        QCOMPARE(job.value(QStringLiteral("kind")).toString(), QStringLiteral("text-distribute"));
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("finished"));
        const QHash<QString, QJsonObject> phones = phonesOf(job);
        // Only phones with a piece get a job row, e.g. 3 for the paragraphs row.
        QCOMPARE(phones.size(), int(pieces.size() - pieces.count(QStringLiteral("-"))));
        for (int rank = 0; rank < kPhones; ++rank) {
            const int i = byRank.at(rank);
            // This phone's typed texts since the job started, in logged order.
            const QList<QJsonObject> typed = m_sim->events(i, QStringLiteral("ime_text")).mid(textsBefore.at(i));
            if (pieces.at(rank) == QLatin1String("-")) {
                QVERIFY(!phones.contains(m_sim->serial(i)));
                QVERIFY(typed.isEmpty());
                continue;
            }
            QCOMPARE(phones.value(m_sim->serial(i)).value(QStringLiteral("state")).toString(),
                     QStringLiteral("succeeded"));
            // The job ends after the phone's answer, and the phone logs before it answers.
            QStringList texts;
            for (const QJsonObject &e : typed)
                texts << e.value(QStringLiteral("text")).toString();
            // Splitting on "|" turns "first|again" into the two texts the phone must have typed,
            // in that order.
            QCOMPARE(texts, pieces.at(rank).split(QLatin1Char('|')));
        }
    }

    // Collect logs through the interface: one new folder of the run under the folder asked for, a file a phone.
    void collectLogsIntoAFolder()
    {
        // The folder must exist and be absolute. The answer names a new subfolder inside it for
        // this run.
        const QString root = m_files.filePath(QStringLiteral("collected"));
        QVERIFY(QDir().mkpath(root));
        const Answer a = post(QStringLiteral("/api/v1/jobs"),
                              QJsonObject{{"kind", "collect-logs"}, {"folder", root}, {"targets", allTargets()}});
        QVERIFY2(a.status == 202, a.body.constData());
        const QString folder = a.json().value(QStringLiteral("folder")).toString();
        // The reported folder must lie directly beneath root, checked by its prefix root plus "/".
        QVERIFY2(folder.startsWith(root + QLatin1Char('/')), qPrintable(folder));
        const QJsonObject job = waitForJob(a.json().value(QStringLiteral("id")).toString());
        QCOMPARE(job.value(QStringLiteral("failed")).toInt(), 0);
        // With no failures, the run folder holds exactly one file per phone.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), kPhones);
        // A relative folder is refused with 400.
        QCOMPARE(post(QStringLiteral("/api/v1/jobs"),
                      QJsonObject{{"kind", "collect-logs"}, {"folder", "relative/path"}, {"targets", allTargets()}})
                     .status,
                 400);
    }

    void pushByPathAndInput()
    {
        // A local file, referred to by its path instead of uploaded, is pushed to phone 1 only.
        // Exactly one phone succeeds.
        const QString local = m_files.filePath(QStringLiteral("by-path.txt"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("from this pc");
        file.close();
        Answer a =
            post(QStringLiteral("/api/v1/jobs"), {{QStringLiteral("kind"), QStringLiteral("push")},
                                                  {QStringLiteral("files"), QJsonArray{local}},
                                                  {QStringLiteral("folder"), QStringLiteral("/sdcard/")},
                                                  {QStringLiteral("targets"), phoneTargets({m_sim->serial(1)})}});
        QCOMPARE(a.status, 202);
        QCOMPARE(waitForJob(a.json().value(QStringLiteral("id")).toString()).value(QStringLiteral("succeeded")).toInt(),
                 1);
        QCOMPARE(m_sim->adbShell(1, QStringLiteral("cat /sdcard/by-path.txt")).outText(),
                 QStringLiteral("from this pc"));

        // A phone named by its number in the grid.
        const int number = backend::sharedModel()->getBySerial(m_sim->serial(2))->number();
        a = post(QStringLiteral("/api/v1/input"),
                 {{QStringLiteral("action"), QStringLiteral("tap")},
                  {QStringLiteral("x"), 12},
                  {QStringLiteral("y"), 34},
                  {QStringLiteral("targets"), QJsonObject{{QStringLiteral("phones"), QJsonArray{number}}}}});
        QCOMPARE(a.status, 202);
        QCOMPARE(waitForJob(a.json().value(QStringLiteral("id")).toString()).value(QStringLiteral("succeeded")).toInt(),
                 1);
        // Phone 2 must log an input event whose JSON text contains "34", the tap's y, within 5 s.
        QVERIFY(m_sim->waitForEvent(
            2, QStringLiteral("input"), [](const QJsonObject &e) { return QJsonDocument(e).toJson().contains("34"); },
            5000));
    }

    void screenIsThePhonesPicture()
    {
        // The screen of phone 0 comes back as a PNG of the fixture's 360x640 size.
        const Answer a = request("GET", QStringLiteral("/api/v1/phones/%1/screen")
                                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_sim->serial(0)))));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.contentType, QByteArray("image/png"));
        const QImage picture = QImage::fromData(a.body, "PNG");
        QCOMPARE(picture.size(), QSize(360, 640));
    }

    void cancelStopsEveryPhone()
    {
        // A 20 s sleep keeps all four phones busy long enough to be cancelled mid-command.
        Answer a = post(QStringLiteral("/api/v1/jobs"), {{QStringLiteral("kind"), QStringLiteral("shell")},
                                                         {QStringLiteral("command"), QStringLiteral("sleep 20")},
                                                         {QStringLiteral("targets"), allTargets()}});
        QCOMPARE(a.status, 202);
        const QString id = a.json().value(QStringLiteral("id")).toString();
        // Waits until every phone has logged the sleep command, so the cancel hits commands
        // already running, not queued ones.
        for (int i = 0; i < kPhones; ++i)
            QVERIFY(m_sim->waitForEvent(
                i, QStringLiteral("shell"),
                [](const QJsonObject &e) { return e.value(QStringLiteral("command")).toString().contains("sleep 20"); },
                10000));
        // The empty, non-null body sends a POST without content. The answer is the job itself,
        // already cancelled.
        a = request("POST", QStringLiteral("/api/v1/jobs/%1/cancel").arg(id), QByteArray(""));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json().value(QStringLiteral("state")).toString(), QStringLiteral("cancelled"));
        // Every phone row of the cancelled job must also say cancelled, none succeeded or failed.
        for (const QJsonObject &p : phonesOf(a.json()))
            QCOMPARE(p.value(QStringLiteral("state")).toString(), QStringLiteral("cancelled"));
        // Still readable after its end, in the list too.
        bool listed = false;
        // A cancelled job stays in the job list, found there by its id.
        for (const QJsonValue &v : request("GET", QStringLiteral("/api/v1/jobs")).json().value("jobs").toArray())
            listed = listed || v.toObject().value(QStringLiteral("id")).toString() == id;
        QVERIFY(listed);
    }

    // The stream carries each phone's outcome and the job's end, and a
    // client that reconnects with its last event number misses nothing.
    void eventsOfAJob()
    {
        // The event stream is opened by hand because it never finishes. request() would wait for
        // its end.
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/events").arg(m_server->port())));
        req.setRawHeader("Authorization", "Bearer " + kToken);
        QNetworkReply *stream = m_network.get(req);
        QByteArray received;
        // Collects whatever arrives. The "hello" event shows the stream is live before the job is
        // posted, so none of its events can be missed.
        connect(stream, &QNetworkReply::readyRead, this, [&] { received += stream->readAll(); });
        QTRY_VERIFY_WITH_TIMEOUT(received.contains("event: hello"), 10000);
        const Answer a = post(QStringLiteral("/api/v1/jobs"), {{QStringLiteral("kind"), QStringLiteral("shell")},
                                                               {QStringLiteral("command"), QStringLiteral("echo ev")},
                                                               {QStringLiteral("targets"), allTargets()}});
        const QString id = a.json().value(QStringLiteral("id")).toString();
        // The finished event's data must start with "failed":0 and then the id, in that key order.
        const QByteArray finished = "event: job.finished\ndata: {\"failed\":0,\"id\":\"" + id.toLatin1() + "\"";
        QTRY_VERIFY_WITH_TIMEOUT(received.contains(finished), 20000);
        // Each serial needs its own success event, carrying the job id and an empty message.
        for (const QString &serial : m_sim->serials())
            QVERIFY2(received.contains(QByteArray("\"id\":\"" + id.toLatin1() + "\",\"message\":\"\",\"phone\":\"" +
                                                  serial.toLatin1() + "\",\"success\":true")),
                     received.constData());
        stream->abort();
        stream->deleteLater();

        // From the event before the job's creation on: the same events again.
        const int created = received.indexOf("event: job.created\ndata: {\"failed\":0,\"id\":\"" + id.toLatin1());
        QVERIFY(created > 0);
        // The "id: " line just before the created event holds its number. For example, "id: 17"
        // gives createdId 17.
        const int idLine = received.lastIndexOf("id: ", created);
        const quint64 createdId = received.mid(idLine + 4, received.indexOf('\n', idLine) - idLine - 4).toULongLong();
        QNetworkRequest again(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/events").arg(m_server->port())));
        again.setRawHeader("Authorization", "Bearer " + kToken);
        // Sending createdId - 1 (16 in that example) asks for everything after it. The replay must
        // therefore contain "id: 17" followed by the created event, and the finished event too.
        again.setRawHeader("Last-Event-ID", QByteArray::number(createdId - 1));
        QNetworkReply *replay = m_network.get(again);
        QByteArray replayed;
        connect(replay, &QNetworkReply::readyRead, this, [&] { replayed += replay->readAll(); });
        QTRY_VERIFY_WITH_TIMEOUT(replayed.contains(finished), 10000);
        QVERIFY(replayed.contains("id: " + QByteArray::number(createdId) + "\nevent: job.created"));
        replay->abort();
        replay->deleteLater();
    }

    // 20 clients with the stream open, asking all the while, during a job on
    // every phone: every request answered, every client sees every phone's end.
    void manyClientsAtOnce()
    {
        // Twenty stream clients plus twenty polling clients, each on its own thread, all against
        // the live server.
        constexpr int kClients = 20;
        const quint16 port = m_server->port();
        const std::string auth = "Bearer " + kToken.toStdString();
        std::atomic<int> answered{0}, refused{0}, streamsOpen{0};
        std::atomic<bool> stop{false};
        std::vector<std::string> streams(kClients);
        std::vector<std::thread> threads;
        for (int c = 0; c < kClients; ++c) {
            threads.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", port);
                client.set_read_timeout(60, 0);
                bool counted = false;
                // The callback's return value decides whether httplib keeps reading. Once stop is
                // set, the next chunk ends that stream.
                client.Get("/api/v1/events", {{"Authorization", auth}}, [&](const char *data, size_t length) {
                    streams[c].append(data, length);
                    // Counted once per client, at the first chunk holding "hello", so streamsOpen
                    // reaches exactly kClients.
                    if (!counted && streams[c].find("event: hello") != std::string::npos) {
                        counted = true;
                        ++streamsOpen;
                    }
                    return !stop;
                });
            });
            threads.emplace_back([&] {
                httplib::Client client("127.0.0.1", port);
                // Ten GETs per client, alternating /phones for even i and /jobs for odd i.
                for (int i = 0; i < 10 && !stop; ++i) {
                    const auto res = client.Get(i % 2 ? "/api/v1/jobs" : "/api/v1/phones", {{"Authorization", auth}});
                    // Increments whichever counter the result selects. A missing response or any
                    // status other than 200 counts as refused.
                    ++(res && res->status == 200 ? answered : refused);
                }
            });
        }
        // All twenty streams must be live before the job is posted, so each one can see the whole
        // job.
        QTRY_COMPARE_WITH_TIMEOUT(streamsOpen.load(), kClients, 20000);
        const Answer a = post(QStringLiteral("/api/v1/jobs"), {{QStringLiteral("kind"), QStringLiteral("shell")},
                                                               {QStringLiteral("command"), QStringLiteral("echo many")},
                                                               {QStringLiteral("targets"), allTargets()}});
        QCOMPARE(a.status, 202);
        const QString id = a.json().value(QStringLiteral("id")).toString();
        QCOMPARE(waitForJob(id).value(QStringLiteral("succeeded")).toInt(), kPhones);
        // 20 clients times 10 requests gives 200 answers in all, and none may be refused.
        QTRY_COMPARE_WITH_TIMEOUT(answered.load() + refused.load(), kClients * 10, 30000);
        QCOMPARE(refused.load(), 0);
        const std::string finished = "event: job.finished\ndata: {\"failed\":0,\"id\":\"" + id.toStdString() + "\"";
        // Each stream ends once its client sees the job's end (the client's next chunk stops it).
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(streams.begin(), streams.end(),
                        [&](const std::string &s) { return s.find(finished) != std::string::npos; }),
            20000);
        stop = true;
        // An idle stream notices its client has gone at its next write; a last event wakes them all.
        m_events->publish("test.end", {});
        // Joining works only after stop is set and the published event has made every stream's
        // callback return false.
        for (std::thread &t : threads)
            t.join();
        // Every client's stream must hold every phone's success event for this job, not just the
        // job's end.
        for (int c = 0; c < kClients; ++c) {
            for (const QString &serial : m_sim->serials()) {
                const std::string phoneEnd = "\"id\":\"" + id.toStdString() + "\",\"message\":\"\",\"phone\":\"" +
                                             serial.toStdString() + "\",\"success\":true";
                QVERIFY2(streams[c].find(phoneEnd) != std::string::npos, qPrintable(serial));
            }
        }
    }

    // Last: the phone stays off adb until the scanner has seen it go.
    void phoneLeavingMidJob()
    {
        // Phone 3 is dropped during "sleep 1". The other phones go on to "echo after", while phone
        // 3 never gets there.
        Answer a =
            post(QStringLiteral("/api/v1/jobs"),
                 {{QStringLiteral("kind"), QStringLiteral("commands")},
                  {QStringLiteral("commands"), QJsonArray{QStringLiteral("sleep 1"), QStringLiteral("echo after")}},
                  {QStringLiteral("targets"), allTargets()}});
        QCOMPARE(a.status, 202);
        const QString id = a.json().value(QStringLiteral("id")).toString();
        // Dropping before the sleep has started could fail the phone before the job reached it.
        // Waiting for the logged command pins the drop to mid-job.
        QVERIFY(m_sim->waitForEvent(
            3, QStringLiteral("shell"),
            [](const QJsonObject &e) { return e.value(QStringLiteral("command")).toString().contains("sleep 1"); },
            10000));
        // The fault is never cleared, so phone 3 stays gone for the rest of the run.
        QVERIFY(m_sim->setFault(3, QStringLiteral("drop-adb"), true));
        const QJsonObject job = waitForJob(id);
        // Losing a phone does not stop the job. It still finishes, with phones 0–2 succeeding and
        // reporting "after" as their output.
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("finished"));
        const QHash<QString, QJsonObject> phones = phonesOf(job);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(phones.value(m_sim->serial(i)).value(QStringLiteral("state")).toString(),
                     QStringLiteral("succeeded"));
            QCOMPARE(phones.value(m_sim->serial(i)).value(QStringLiteral("output")).toString(),
                     QStringLiteral("after"));
        }
        // The dropped phone is failed with a message, not left running or cancelled.
        QCOMPARE(phones.value(m_sim->serial(3)).value(QStringLiteral("state")).toString(), QStringLiteral("failed"));
        QVERIFY(!phones.value(m_sim->serial(3)).value(QStringLiteral("message")).toString().isEmpty());
        // Once the listing has it gone, "all" leaves it out.
        QTRY_VERIFY_WITH_TIMEOUT(request("GET", QStringLiteral("/api/v1/phones?state=connected"))
                                         .json()
                                         .value(QStringLiteral("phones"))
                                         .toArray()
                                         .size() == 3,
                                 20000);
        a = post(QStringLiteral("/api/v1/jobs"), {{QStringLiteral("kind"), QStringLiteral("shell")},
                                                  {QStringLiteral("command"), QStringLiteral("echo rest")},
                                                  {QStringLiteral("targets"), allTargets()}});
        // With phone 3 gone from the connected list, "all" resolves to the three remaining phones,
        // as the answer's targets show.
        QCOMPARE(a.json().value(QStringLiteral("targets")).toArray().size(), 3);
        waitForJob(a.json().value(QStringLiteral("id")).toString());
    }

    // Every route of the interface document is answered by the server, and
    // every route the server answers is in the document.
    void documentMatchesRoutes()
    {
        // The interface document named by the build's macro must parse as JSON without error.
        QFile file(QStringLiteral(VAREL_OPENAPI_FILE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonObject doc = QJsonDocument::fromJson(file.readAll(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QSet<QString> documented;
        // The first server entry's url is the base path. For example, a base "/api/v1" and a path
        // "/phones" with a get key give "GET /api/v1/phones".
        const QString base =
            doc.value(QStringLiteral("servers")).toArray().first().toObject().value(QStringLiteral("url")).toString();
        const QJsonObject paths = doc.value(QStringLiteral("paths")).toObject();
        for (auto p = paths.begin(); p != paths.end(); ++p) {
            for (const QString &method : p.value().toObject().keys()) {
                // "parameters" at path level is not a method, so it is skipped.
                if (method == QLatin1String("parameters"))
                    continue;
                documented << method.toUpper() + QLatin1Char(' ') + base + p.key();
            }
        }
        QSet<QString> served;
        // The route table gives the method and pattern strings the server matches, in the same
        // "METHOD path" form.
        for (const automation::Route &r : ApiService::routes())
            served << QString::fromLatin1(r.method) + QLatin1Char(' ') + QString::fromLatin1(r.pattern);
        // Both set differences must be empty: documented but not served, and served but not
        // documented.
        QCOMPARE(QStringList((documented - served).values()), QStringList());
        QCOMPARE(QStringList((served - documented).values()), QStringList());
        // The job kinds, both ways.
        QStringList kinds;
        // The document's list of allowed job kinds must equal the service's kinds as sets,
        // compared after sorting.
        for (const QJsonValue &k : doc.value(QStringLiteral("components"))
                                       .toObject()
                                       .value(QStringLiteral("schemas"))
                                       .toObject()
                                       .value(QStringLiteral("JobRequest"))
                                       .toObject()
                                       .value(QStringLiteral("properties"))
                                       .toObject()
                                       .value(QStringLiteral("kind"))
                                       .toObject()
                                       .value(QStringLiteral("enum"))
                                       .toArray())
            kinds << k.toString();
        QStringList servedKinds = ApiService::jobKinds();
        kinds.sort();
        servedKinds.sort();
        QCOMPARE(kinds, servedKinds);
        // And the running server answers each one as a route (not "no such route", nor a wrong method).
        for (const QString &route : served) {
            const QString method = route.section(QLatin1Char(' '), 0, 0);
            QString path = route.section(QLatin1Char(' '), 1);
            if (path.endsWith(QLatin1String("/events")))
                continue; // a stream: seen in eventsOfAJob
            // Placeholders become 999999, and requests other than GET get "{}". A 404 or 400 is
            // fine; only 405 or the "no such route" error would mean the route is missing.
            path.replace(QStringLiteral("{id}"), QStringLiteral("999999"));
            const Answer a =
                request(method.toLatin1(), path, method == QLatin1String("GET") ? QByteArray() : QByteArray("{}"));
            QVERIFY2(a.status != 405 &&
                         a.json().value(QStringLiteral("error")).toString() != QLatin1String("no such route"),
                     qPrintable(route));
        }
    }
};

// Builds a QCoreApplication rather than a GUI application, so the test runs without a window
// system.
QTEST_GUILESS_MAIN(TestAutomationApi)
#include "tst_automationapi.moc"
