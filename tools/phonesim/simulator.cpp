/*
 * Builds the configured number of Phone objects from SimOptions, each listening on its own port.
 * Beforehand it opens the event log and an optional shared ReplayStore. It then prints a compact
 * JSON "PHONESIM READY" line, also written to the ports file, with each phone's port, serial, name
 * and address. Only after that does it watch stdin and, when a control port is set, accept
 * localhost TCP clients. Both inputs feed handleLines, which cuts them into lines, strips an
 * optional "#seq" prefix and runs each through handleCommand, logging every outcome.
 */
#include "simulator.h"

#include "phone.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

Simulator::Simulator(const SimOptions &options, QObject *parent)
    : QObject(parent)
    , m_opt(options)
{
}

Simulator::~Simulator() = default;

// Phone i gets the 32-bit base address plus i. Example: for pid 1000, X is 2 + 1000 % 250 = 2, so
// phone 3 gets 127.2.0.4. Past .255 the sum carries into the next octet.
QString Simulator::wlanAddress(int index) const
{
    quint32 base;
    if (!m_opt.wlanBase.isEmpty())
        base = QHostAddress(m_opt.wlanBase).toIPv4Address();
    else // 127.X.0.1 with X from the process id: parallel simulators rarely share addresses
        base = (127u << 24) | (quint32(2 + getpid() % 250) << 16) | 1u;
    const quint32 a = base + quint32(index);
    return QHostAddress(a).toString();
}

bool Simulator::start(QString *error)
{
    // The log is opened first so each phone's phone_ready event below can be written.
    if (!m_log.open(m_opt.eventLog)) {
        *error = "cannot open event log " + m_opt.eventLog;
        return false;
    }
    if (!m_opt.replay.isEmpty()) {
        m_replay = std::make_unique<ReplayStore>();
        ReplayStore::Content content;
        content.kind = m_opt.replayContent;
        content.bitRate = m_opt.replayBitRate;
        m_replay->setContent(content);
        m_replay->setScaleFile(m_opt.replayScale);
        // "auto" keeps the configured store but loads no file here.
        if (m_opt.replay != "auto" && !m_replay->load(m_opt.replay, error))
            return false;
    }
    QJsonArray list;
    for (int i = 0; i < m_opt.phones; ++i) {
        PhoneConfig c;
        c.index = i;
        // Per-phone name first, then the shared name, then "SimPhone-%n". %n becomes the 1-based
        // number, so phone 0 is "SimPhone-1".
        c.name = m_opt.names.value(i, m_opt.name.isEmpty() ? QString("SimPhone-%n") : m_opt.name);
        c.name.replace("%n", QString::number(i + 1));
        c.model = m_opt.models.value(i, m_opt.model);
        c.size = m_opt.sizes.value(i, m_opt.size);
        c.density = m_opt.density;
        c.host = m_opt.host;
        c.emulator = m_opt.emulator;
        // Emulator-style ports are spaced by two, so 5554 gives 5554, 5556, and so on. Without
        // either option, c.port keeps its default, and the real port is read back from p->port().
        if (m_opt.emulator)
            c.port = quint16(m_opt.emulatorPort + 2 * i);
        else if (m_opt.basePort > 0)
            c.port = quint16(m_opt.basePort + i);
        c.wlanAddress = wlanAddress(i);
        c.faults = m_opt.faults + m_opt.phoneFaults.value(i);
        auto *p = new Phone(this, c, this);
        if (!p->startListening(error))
            return false;
        m_phones << p;
        list.append(QJsonObject{{"index", i},
                                {"port", int(p->port())},
                                {"serial", p->serial()},
                                {"name", c.name},
                                {"model", c.model},
                                {"wlan", c.wlanAddress},
                                {"width", c.size.width()},
                                {"height", c.size.height()},
                                {"faults", QJsonArray::fromStringList(c.faults)}});
        p->log("phone_ready", {{"port", int(p->port())}, {"serial", p->serial()}});
    }
    QJsonObject ready{{"phones", list}, {"pid", int(getpid())}, {"emulator", m_opt.emulator}, {"replay", m_opt.replay}};
    // 0 lets the system pick a free port, reported as controlPort in the ready line. A negative
    // value means no control server.
    if (m_opt.controlPort >= 0) {
        m_control = new QTcpServer(this);
        if (!m_control->listen(QHostAddress::LocalHost, quint16(m_opt.controlPort))) {
            *error = "cannot listen for control lines: " + m_control->errorString();
            return false;
        }
        connect(m_control, &QTcpServer::newConnection, this, &Simulator::onControlClient);
        ready.insert("controlPort", int(m_control->serverPort()));
    }
    const QByteArray json = QJsonDocument(ready).toJson(QJsonDocument::Compact);
    if (!m_opt.portsFile.isEmpty()) {
        // Writing to a .tmp file and renaming it keeps a reader from seeing half a line. The old
        // file is removed first because QFile::rename does not overwrite an existing name.
        QFile f(m_opt.portsFile + ".tmp");
        if (f.open(QIODevice::WriteOnly)) {
            f.write(json + '\n');
            f.close();
            QFile::remove(m_opt.portsFile);
            f.rename(m_opt.portsFile);
        }
    }
    fprintf(stdout, "PHONESIM READY %s\n", json.constData());
    fflush(stdout);
    m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_stdin, &QSocketNotifier::activated, this, &Simulator::onStdin);
    return true;
}

// Bytes are read straight from the descriptor. An incomplete line stays in m_stdinBuf until its
// newline arrives.
void Simulator::onStdin()
{
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        // A notifier on an ended stream would keep firing, so it is switched off.
        m_stdin->setEnabled(false); // end of input: keep running
        return;
    }
    m_stdinBuf.append(buf, int(n));
    handleLines(&m_stdinBuf);
}

// Each client gets its own heap buffer for partial lines, freed when it disconnects. Both lambdas
// use the socket as context, so they go away with it.
void Simulator::onControlClient()
{
    while (QTcpSocket *s = m_control->nextPendingConnection()) {
        auto *buf = new QByteArray;
        connect(s, &QTcpSocket::readyRead, s, [this, s, buf] {
            buf->append(s->readAll());
            handleLines(buf);
        });
        connect(s, &QTcpSocket::disconnected, s, [s, buf] {
            delete buf;
            s->deleteLater();
        });
    }
}

// Example: "#7 fault 0 x on" gives seq 7 and the command "fault 0 x on". Without '#', seq is -1. A
// bare "#7" runs an empty command, which fails as unknown. Each line is logged with phone -1.
void Simulator::handleLines(QByteArray *pending)
{
    int nl;
    while ((nl = pending->indexOf('\n')) >= 0) {
        QString line = QString::fromUtf8(pending->left(nl)).trimmed();
        pending->remove(0, nl + 1);
        if (line.isEmpty())
            continue;
        qint64 seq = -1;
        if (line.startsWith('#')) {
            const int sp = line.indexOf(' ');
            seq = line.mid(1, sp < 0 ? -1 : sp - 1).toLongLong();
            line = sp < 0 ? QString() : line.mid(sp + 1).trimmed();
        }
        QString error;
        const bool ok = handleCommand(line, &error);
        m_log.write(-1, "command", {{"seq", seq}, {"line", line}, {"ok", ok}, {"error", error}});
        if (!ok)
            fprintf(stderr, "phonesim: %s\n", qPrintable(error));
    }
}

// Words are split on single spaces, with runs of spaces skipped. targets maps "all" or an index to
// phones and sets *error for an index out of range.
bool Simulator::handleCommand(const QString &line, QString *error)
{
    const QStringList w = line.split(' ', Qt::SkipEmptyParts);
    const QString cmd = w.value(0);
    auto targets = [&](const QString &which, QList<Phone *> *out) {
        if (which == "all") {
            *out = m_phones;
            return true;
        }
        bool ok = false;
        const int i = which.toInt(&ok);
        if (!ok || i < 0 || i >= m_phones.size()) {
            *error = "no phone " + which;
            return false;
        }
        *out = {m_phones[i]};
        return true;
    };
    QList<Phone *> ps;
    if (cmd == "ping")
        return true;
    if (cmd == "quit") {
        // Quitting is queued, so this command still returns and is logged before the event loop
        // ends.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    }
    if (cmd == "fault") {
        if (w.size() < 4 || (w[3] != "on" && w[3] != "off")) {
            *error = "usage: fault PHONE|all NAME on|off [VALUE]";
            return false;
        }
        if (!Phone::knownFaults().contains(w[2])) {
            *error = "unknown fault " + w[2];
            return false;
        }
        if (!targets(w[1], &ps))
            return false;
        for (Phone *p : ps)
            p->setFault(w[2], w[3] == "on", w.value(4));
        return true;
    }
    if (cmd == "clipboard") {
        if (w.size() < 2 || !targets(w[1], &ps))
            return false;
        // The text is everything after the target word, inner spaces kept. Example: "clipboard 0
        // hello  world" finds "0" at 10, so start is 12 and the text is "hello  world". With no
        // text, an empty string is set.
        const int start = line.indexOf(w[1], cmd.size()) + w[1].size() + 1;
        const QString text = start < line.size() ? line.mid(start) : QString();
        for (Phone *p : ps)
            p->setClipboard(text, false);
        return true;
    }
    if (cmd == "video") {
        if (w.size() < 3 || (w[2] != "hold" && w[2] != "go")) {
            *error = "usage: video PHONE|all hold|go";
            return false;
        }
        if (!targets(w[1], &ps))
            return false;
        for (Phone *p : ps)
            p->setVideoHeld(w[2] == "hold");
        return true;
    }
    if (cmd == "drop") {
        if (w.size() < 2 || !targets(w[1], &ps))
            return false;
        for (Phone *p : ps)
            p->dropAdb();
        return true;
    }
    *error = "unknown command: " + cmd;
    return false;
}
