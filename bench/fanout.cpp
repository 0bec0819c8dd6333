// The fan-out worlds: a host and its targets mirroring through the mirror
// manager, the host's presses, the same rounds written straight to the
// targets' control sockets, and the bare loopback writes beside them.
#include "fanout.h"

#include "adbprocesstarget.h"
#include "control/controller.h"
#include "control/controlmsg.h"
#include "mirror/qmldevicecontroller.h"
#include "mirrorworld.h"
#include "phonesimfiles.h"
#include "procstats.h"
#include "session/idevice.h"
#include "session/idevicemanage.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTcpSocket>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bench {
namespace {

// The machine's own limit for the socket side of the fan-out: one 32-byte
// message (a touch's size) written to each of N loopback TCP connections, no
// Nagle, while another process drains them all, as the adb server does.
class BareFanOut
{
public:
    explicit BareFanOut(int targets)
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        ::bind(listener, reinterpret_cast<sockaddr *>(&addr), len);
        ::listen(listener, targets);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        std::vector<int> peers;
        for (int i = 0; i < targets; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            ::connect(c, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
            m_senders.push_back(c);
            peers.push_back(::accept(listener, nullptr, nullptr));
        }
        ::close(listener);
        // The reader is a process of its own, as the adb server is: each write
        // wakes another process, not a thread of this one. It reads until every
        // connection ends (only poll, read and _exit after the fork).
        m_reader = ::fork();
        if (m_reader == 0) {
            for (int fd : m_senders)
                ::close(fd);
            std::vector<pollfd> fds;
            for (int p : peers)
                fds.push_back({p, POLLIN, 0});
            char buf[4096];
            for (size_t open = fds.size(); open > 0;) {
                if (::poll(fds.data(), fds.size(), -1) <= 0)
                    continue;
                for (pollfd &f : fds) {
                    if (f.fd >= 0 && (f.revents & (POLLIN | POLLHUP)) && ::read(f.fd, buf, sizeof(buf)) <= 0) {
                        f.fd = -1;
                        --open;
                    }
                }
            }
            ::_exit(0);
        }
        for (int fd : peers)
            ::close(fd);
    }
    ~BareFanOut()
    {
        for (int fd : m_senders)
            ::close(fd);
        if (m_reader > 0)
            ::waitpid(m_reader, nullptr, 0);
    }
    BareFanOut(const BareFanOut &) = delete;
    BareFanOut &operator=(const BareFanOut &) = delete;

    // One message to every connection; the time it took (ms).
    double writeAll() const
    {
        const char message[32] = {2};
        QElapsedTimer t;
        t.start();
        for (int c : m_senders)
            (void)::write(c, message, sizeof(message));
        return t.nsecsElapsed() / 1e6;
    }

private:
    std::vector<int> m_senders;
    pid_t m_reader = -1;
};

// The other adb servers of a split fan-out: each in network mode on a free
// loopback port, its share of the phones moved to it from the local server.
class ExtraServers
{
public:
    ~ExtraServers()
    {
        for (auto &p : m_servers) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    static QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ANDROID_ADB_SERVER_PORT"));
        for (const char *key : {"ADB_MDNS", "ADB_USB", "ADB_EMU"})
            env.insert(QLatin1String(key), QStringLiteral("0"));
        return env;
    }
    static bool adb(quint16 port, const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(testsupport::PhoneSimFixture::adbProgram(),
                QStringList{QStringLiteral("-P"), QString::number(port)} + args);
        if (!p.waitForFinished(15000))
            return false;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // One more server; its port, or 0 when it did not come up.
    quint16 start()
    {
        const auto port = static_cast<quint16>(testsupport::PhoneSimFixture::freeTcpPort());
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(environment());
        p->start(testsupport::PhoneSimFixture::adbProgram(),
                 {QStringLiteral("-a"), QStringLiteral("-P"), QString::number(port), QStringLiteral("nodaemon"),
                  QStringLiteral("server")});
        if (!p->waitForStarted(5000))
            return 0;
        m_servers.push_back(std::move(p));
        for (int i = 0; i < 100; ++i) {
            if (adb(port, {QStringLiteral("devices")}))
                return port;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_servers;
};

// Phone `i`'s device id: targets go round the servers, the host and the
// loaded phones stay on the local one.
QString idOf(const MirrorWorld &world, const std::vector<quint16> &ports, int targets, int i)
{
    const int server = i >= 1 && i <= targets ? i % int(ports.size() + 1) : 0;
    if (server == 0)
        return world.sim->serial(i);
    qsc::adbtarget::Server s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = ports[size_t(server - 1)];
    return qsc::adbtarget::deviceId(world.sim->serial(i), s);
}

} // namespace

FanOutResult fanOut(int targets, int loaded, int servers)
{
    if (servers <= 0)
        servers = qMax(1, qEnvironmentVariableIntValue("VAREL_FANOUT_SERVERS"));
    FanOutResult result;
    const int presses = 200;
    // Forked before the world starts, while this process is small.
    BareFanOut bare(targets);
    MirrorWorld world;
    testsupport::PhoneSimFixture::Options o;
    o.phones = targets + 1 + loaded;
    o.size = QSize(720, 1280);
    o.replay = QStringLiteral("auto");
    o.fps = 15;
    for (int i = targets + 1; i < o.phones; ++i)
        o.extraArgs << QStringLiteral("--phone-replay-content") << QStringLiteral("%1=texture").arg(i);
    o.startTimeoutMs = 180000;
    if (!world.start(o)) {
        result.lost = -1;
        return result;
    }
    ExtraServers extra;
    std::vector<quint16> ports;
    for (int k = 1; k < servers; ++k) {
        const quint16 port = extra.start();
        if (port == 0) {
            std::fprintf(stderr, "fan-out: adb server %d did not start\n", k + 1);
            world.stop();
            result.lost = -1;
            return result;
        }
        ports.push_back(port);
    }
    const auto id = [&](int i) { return idOf(world, ports, targets, i); };
    const auto device = [&](int i) { return world.model->getBySerial(id(i)); };
    const auto stateOf = [&](int i) {
        const QmlDevice *d = device(i);
        return d ? d->deviceState() : -1;
    };
    if (!ports.empty()) {
        const quint16 local = quint16(world.sim->adbPort());
        QList<qsc::adbtarget::Server> list;
        for (quint16 port : ports) {
            qsc::adbtarget::Server s;
            s.host = QStringLiteral("127.0.0.1");
            s.port = port;
            list << s;
        }
        for (int i = 1; i <= targets; ++i) {
            const qsc::adbtarget::Server s = qsc::adbtarget::serverOf(id(i));
            if (s.isLocal())
                continue;
            ExtraServers::adb(local, {QStringLiteral("disconnect"), world.sim->serial(i)});
            ExtraServers::adb(s.port, {QStringLiteral("connect"), world.sim->serial(i)});
        }
        world.scanner->setServers(list);
        world.scanner->scanNow();
        const bool listed = QTest::qWaitFor(
            [&] {
                for (int i = 0; i < o.phones; ++i) {
                    if (stateOf(i) != QmlDevice::Connected)
                        return false;
                }
                return true;
            },
            60000);
        if (!listed) {
            std::fprintf(stderr, "fan-out: not every phone was listed on its server\n");
            world.stop();
            result.lost = -1;
            return result;
        }
    }
    const auto waitForState = [&](int i, int state, int timeoutMs) {
        return QTest::qWaitFor([&] { return stateOf(i) == state; }, timeoutMs);
    };
    for (int i = 0; i < o.phones; ++i)
        world.mirror->startMirror(id(i), false);
    // A session whose start failed under the start-up load is asked again
    // once, as a user would; the benchmark says so.
    int notMirroring = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        notMirroring = 0;
        for (int i = 0; i < o.phones; ++i) {
            if (waitForState(i, QmlDevice::Mirroring, 60000) || i > targets)
                continue;
            std::fprintf(stderr, "fan-out: phone %d is not mirroring (state %d)%s\n", i, stateOf(i),
                         attempt == 0 ? "; asked again" : "");
            if (attempt == 0)
                world.mirror->startMirror(id(i), false);
            ++notMirroring;
        }
        if (notMirroring == 0)
            break;
    }
    if (notMirroring > 0) {
        world.stop();
        result.lost = -1;
        return result;
    }
    for (int i = 1; i <= targets; ++i)
        device(i)->setSelect(true);
    device(0)->setHostControl(true);
    auto *host = qobject_cast<QmlDeviceController *>(device(0)->deviceControllerViewModel());
    // The targets' control connections themselves (adb to the phone), for
    // writes that skip the console's input path (only its kernel write, which
    // keeps Qt's queue in order): a session's only plain QTcpSocket child is
    // its control socket.
    std::vector<QPointer<QTcpSocket>> controlSockets;
    for (int i = 1; i <= targets; ++i) {
        QPointer<qsc::IDevice> d = qsc::IDeviceManage::getInstance().getDevice(id(i));
        for (QTcpSocket *s : d ? d->findChildren<QTcpSocket *>() : QList<QTcpSocket *>()) {
            if (s->metaObject() == &QTcpSocket::staticMetaObject && s->state() == QAbstractSocket::ConnectedState)
                controlSockets.push_back(s);
        }
    }
    if (controlSockets.size() != size_t(targets)) {
        std::fprintf(stderr, "fan-out: found %zu control sockets for %d targets; no writes through adb\n",
                     controlSockets.size(), targets);
        controlSockets.clear();
    }
    // A move of a finger that is not down: the phones ignore it, and it is the
    // size of the console's touch.
    qsc::ControlMsg move(qsc::ControlMsg::CMT_INJECT_TOUCH);
    move.setInjectTouchMsgData(quint64(-1), qsc::AMOTION_EVENT_ACTION_MOVE, qsc::AMOTION_EVENT_BUTTON_PRIMARY,
                               qsc::AMOTION_EVENT_BUTTON_PRIMARY, QRect(0, 0, 720, 1280), 0.0f);
    const QByteArray moveBytes = move.serializeData();
    runFor(1000);
    std::vector<double> socket, cpu, bareTimes, viaAdb;
    std::vector<qint64> pressedAt;
    for (int n = 0; n < presses; ++n) {
        const qint64 at = monoUs();
        QElapsedTimer t;
        const double c0 = threadCpuUs();
        t.start();
        host->mouseEvent(QSize(360, 640), QmlDeviceController::MouseButtonPress, QPointF(180, 320), Qt::LeftButton,
                         Qt::LeftButton, 0);
        socket.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back((threadCpuUs() - c0) / 1000.0);
        pressedAt.push_back(at);
        host->mouseEvent(QSize(360, 640), QmlDeviceController::MouseButtonRelease, QPointF(180, 320), Qt::LeftButton,
                         Qt::NoButton, 0);
        runFor(5);
        // The machine's limit under the same load, half a press later.
        bareTimes.push_back(bare.writeAll());
        runFor(5);
    }
    runFor(1500);
    // The same rounds once more, written straight to the control sockets: what
    // adb and the phones cost the writer with none of the console's code.
    auto writeMoves = [&] {
        QElapsedTimer w;
        w.start();
        for (const QPointer<QTcpSocket> &s : controlSockets) {
            if (s)
                qsc::Controller::writeNow(s, moveBytes);
        }
        return w.nsecsElapsed() / 1e6;
    };
    for (int n = 0; n < presses && !controlSockets.empty(); ++n) {
        viaAdb.push_back(writeMoves());
        writeMoves(); // in place of the release
        runFor(10);
    }
    runFor(500);
    // The k-th touch-down each target logged is the k-th press.
    std::vector<std::vector<qint64>> downs(size_t(targets + 1));
    for (const QJsonObject &e : readEvents(world.sim->eventLogPath(), {QStringLiteral("control")})) {
        const int phone = eventPhone(e);
        if (phone < 1 || phone > targets ||
            e.value(QStringLiteral("msg")).toString() != QLatin1String("inject_touch") ||
            e.value(QStringLiteral("action")).toInt() != 0)
            continue;
        downs[size_t(phone)].push_back(eventNumber(e, "mono"));
    }
    for (int phone = 1; phone <= targets; ++phone) {
        if (downs[size_t(phone)].size() < size_t(presses))
            std::fprintf(stderr, "fan-out: phone %d got %zu of %d presses (state %d)\n", phone,
                         downs[size_t(phone)].size(), presses, stateOf(phone));
    }
    std::vector<double> arrival;
    for (int n = 0; n < presses; ++n) {
        qint64 last = 0;
        bool all = true;
        for (int phone = 1; phone <= targets; ++phone) {
            if (size_t(n) >= downs[size_t(phone)].size()) {
                all = false;
                break;
            }
            last = std::max(last, downs[size_t(phone)][size_t(n)]);
        }
        if (!all) {
            ++result.lost;
            continue;
        }
        arrival.push_back((last - pressedAt[size_t(n)]) / 1000.0);
    }
    result.socket = percentiles(socket);
    result.cpu = percentiles(cpu);
    result.bare = percentiles(bareTimes);
    result.viaAdb = percentiles(viaAdb);
    result.arrival = percentiles(arrival);
    world.stop();
    bareTimes.clear();
    for (int n = 0; n < presses; ++n) {
        bareTimes.push_back(bare.writeAll());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.bareIdle = percentiles(bareTimes);
    return result;
}

} // namespace bench
