/*
 * Turns the service string of a host OPEN into a stream object that speaks that service's
 * protocol. create picks the class by prefix: ShellStream runs commands through Shell with
 * optional v2 packet framing, ExecStream runs one command raw or collects a streamed APK of known
 * size, SyncStream answers file-transfer requests against the phone's Vfs, and ReplyStream writes
 * one fixed reply, closes, and then runs an optional action such as a reboot or TCP restart. Each
 * class reacts through its onStart, onData and onPeerClosed overrides, and most results are logged
 * through Phone::log.
 */
#include "services.h"

#include "adbconnection.h"
#include "adbstream.h"
#include "logcat.h"
#include "mirrorserver.h"
#include "phone.h"
#include "shell.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

namespace {

// ---------------------------------------------------------------- shell
class ShellStream : public AdbStream
{
public:
    // The Shell is held per stream, so variables set by one line of an interactive session stay
    // visible to the later lines of that session.
    ShellStream(Phone *phone, bool v2, const QString &command)
        : m_phone(phone)
        , m_v2(v2)
        , m_command(command)
        , m_shell(phone)
    {
    }

protected:
    void onStart() override
    {
        const QString c = m_command.trimmed();
        // An empty command means an interactive session, where each complete stdin line runs on
        // its own.
        m_interactive = c.isEmpty();
        // Commands that read standard input wait for its end (v2 close-stdin).
        m_waitStdin = m_v2 && (c == "cat" || c == "sh" || c == "wc -l" || c == "wc" || c.startsWith("sort"));
        // A plain command runs on the next event-loop pass rather than inside onStart, with empty
        // stdin, and ends the stream when its output is delivered.
        if (!m_interactive && !m_waitStdin)
            QTimer::singleShot(0, this, [this] { run(m_command, QByteArray(), true); });
    }

    void onData(const QByteArray &data) override
    {
        // v1 has no framing, so every incoming byte is stdin.
        if (!m_v2) {
            m_stdin += data;
            if (m_interactive)
                runLines();
            return;
        }
        m_in += data;
        // A v2 packet is one id byte, a 4-byte little-endian length and the payload; a partial
        // packet stays in m_in until more bytes arrive. Id 0 is stdin, id 4 closes stdin, and
        // other ids are consumed and ignored.
        while (m_in.size() >= 5) {
            const quint8 id = quint8(m_in[0]);
            const quint32 len = qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(m_in.constData() + 1));
            if (m_in.size() < 5 + int(len))
                break;
            const QByteArray payload = m_in.mid(5, int(len));
            m_in.remove(0, 5 + int(len));
            if (id == 0) {
                m_stdin += payload;
                if (m_interactive)
                    runLines();
            } else if (id == 4) {
                // Closing stdin ends an interactive session with status 0, or runs a stdin-reading
                // command with all the input collected so far.
                if (m_interactive)
                    finish(0);
                else if (m_waitStdin)
                    run(m_command, m_stdin, true);
            }
        }
    }

    void onPeerClosed() override
    {
        // When the host closes the stream, a running mirror server is stopped as well.
        if (m_server)
            m_server->stop(QStringLiteral("shell stream closed"));
    }

private:
    void runLines()
    {
        int nl;
        // Only complete lines run; a trailing partial line waits in m_stdin for its newline. An
        // "exit" line finishes the stream and drops any lines after it.
        while ((nl = m_stdin.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_stdin.left(nl));
            m_stdin.remove(0, nl + 1);
            if (line.trimmed() == "exit") {
                finish(0);
                return;
            }
            // last is false here, so the session stays open after each line unless the result sets
            // exitShell.
            run(line, QByteArray(), false);
        }
    }

    void run(const QString &command, const QByteArray &in, bool last)
    {
        // Once finished, late lines and timer callbacks produce nothing.
        if (m_done)
            return;
        ShellResult r = m_shell.run(command, in);
        m_phone->log("shell",
                     {{"command", command.left(4000)}, {"exit", r.exitCode}, {"v2", m_v2}, {"server", r.longRunning}});
        // In follow mode, logcat pushes lines through the callback as they come, and this method
        // returns without finishing the stream.
        if (logcat::isFollow(r)) {
            logcat::follow(m_phone, r.argv, this, [this](const QByteArray &lines) { emitOutput(lines, false); });
            return;
        }
        // Long-running commands hand the stream to a MirrorServer, whose output is forwarded and
        // whose exit code finishes the stream.
        if (r.longRunning) {
            startServer(r);
            return;
        }
        int delay = r.delayMs;
        // The slow-shell fault adds its configured delay on top of the command's own delay, with
        // 1000 passed to faultInt as the fallback.
        if (m_phone->hasFault("slow-shell"))
            delay += m_phone->faultInt("slow-shell", 1000);
        // r is captured by value so that a delayed delivery still has the output after run has
        // returned.
        auto deliver = [this, r, last] {
            emitOutput(r.out, false);
            emitOutput(r.err, true);
            if (last || r.exitShell)
                finish(r.exitCode);
        };
        if (delay > 0)
            QTimer::singleShot(delay, this, deliver);
        else
            deliver();
    }

    void startServer(const ShellResult &r)
    {
        m_server = new MirrorServer(m_phone, connection(), r.env, r.argv, this);
        connect(m_server, &MirrorServer::output, this,
                [this](const QByteArray &bytes, bool err) { emitOutput(bytes, err); });
        connect(m_server, &MirrorServer::exited, this, [this](int code) { finish(code); });
        m_server->start();
    }

    void emitOutput(const QByteArray &bytes, bool err)
    {
        if (bytes.isEmpty() || m_done)
            return;
        if (!m_v2) {
            write(bytes);
            return;
        }
        // Chunks of at most 64 KiB keep one v2 packet's header handy for the host.
        for (int pos = 0; pos < bytes.size(); pos += 65536) {
            const QByteArray part = bytes.mid(pos, 65536);
            QByteArray pkt(5, Qt::Uninitialized);
            pkt[0] = char(err ? 2 : 1);
            qToLittleEndian<quint32>(quint32(part.size()), reinterpret_cast<uchar *>(pkt.data() + 1));
            write(pkt + part);
        }
    }

    void finish(int code)
    {
        if (m_done)
            return;
        m_done = true;
        // The v2 exit packet has id 3, length 1 and the code's low byte, so exit 257 is reported
        // as 1.
        if (m_v2) {
            QByteArray pkt(6, Qt::Uninitialized);
            pkt[0] = 3;
            qToLittleEndian<quint32>(1, reinterpret_cast<uchar *>(pkt.data() + 1));
            pkt[5] = char(quint8(code));
            write(pkt);
        }
        close();
    }

    Phone *m_phone;
    bool m_v2;
    QString m_command;
    Shell m_shell;
    QByteArray m_in;
    QByteArray m_stdin;
    bool m_interactive = false;
    bool m_waitStdin = false;
    bool m_done = false;
    QPointer<MirrorServer> m_server;
};

// ---------------------------------------------------------------- exec / streamed install
class ExecStream : public AdbStream
{
public:
    ExecStream(Phone *phone, const QString &command, const QStringList &installArgs, qint64 installSize)
        : m_phone(phone)
        , m_command(command)
        , m_installArgs(installArgs)
        , m_installSize(installSize)
    {
    }

protected:
    void onStart() override
    {
        // A non-negative size means a streamed install that completes once that many bytes have
        // arrived in onData; a zero size completes at once because no data will follow.
        if (m_installSize >= 0) {
            if (m_installSize == 0)
                QTimer::singleShot(0, this, [this] { completeInstall(); });
            return;
        }
        QTimer::singleShot(0, this, [this] {
            Shell shell(m_phone);
            ShellResult r = shell.run(m_command, QByteArray());
            m_phone->log("exec", {{"command", m_command.left(4000)}, {"exit", r.exitCode}, {"bytes", r.out.size()}});
            // exec has no v2 framing: stderr shares the raw stream.
            write(r.out + r.err);
            close();
        });
    }

    void onData(const QByteArray &data) override
    {
        // Plain exec ignores host input, and an install ignores bytes that arrive after it has
        // completed.
        if (m_installSize < 0 || m_installDone)
            return;
        m_apk += data;
        if (m_apk.size() >= m_installSize)
            completeInstall();
    }

private:
    void completeInstall()
    {
        if (m_installDone)
            return;
        m_installDone = true;
        bool replace = m_installArgs.contains("-r");
        // Only the first m_installSize bytes are installed, so extra bytes in the final chunk are
        // dropped.
        const QString line = Shell::installApk(m_phone, m_apk.left(int(m_installSize)), QString(), replace);
        m_phone->log("install", {{"method", "streamed"}, {"size", m_installSize}, {"result", line}});
        write(line.toUtf8() + '\n');
        close();
    }

    Phone *m_phone;
    QString m_command;
    QStringList m_installArgs;
    qint64 m_installSize;
    QByteArray m_apk;
    bool m_installDone = false;
};

// ---------------------------------------------------------------- sync
class SyncStream : public AdbStream
{
public:
    explicit SyncStream(Phone *phone)
        : m_phone(phone)
    {
    }

protected:
    void onData(const QByteArray &data) override
    {
        // Each request is a 4-byte id, a 4-byte little-endian length and that many bytes of
        // argument. The loop handles several requests per chunk and returns on a partial one;
        // during a SEND, bytes go to consumeSendData instead.
        m_in += data;
        while (!m_finished) {
            if (m_receiving) {
                if (!consumeSendData())
                    return;
                continue;
            }
            if (m_in.size() < 8)
                return;
            const QByteArray id = m_in.left(4);
            const quint32 len = le32(m_in.constData() + 4);
            // QUIT ignores its length field and ends the session.
            if (id == "QUIT") {
                m_in.remove(0, 8);
                m_finished = true;
                close();
                return;
            }
            // The length is checked before waiting for the body, so an oversized request fails at
            // once instead of buffering.
            if (len > 4096) {
                failAndClose("path too long");
                return;
            }
            if (m_in.size() < 8 + int(len))
                return;
            const QString arg = QString::fromUtf8(m_in.mid(8, int(len)));
            m_in.remove(0, 8 + int(len));
            handleRequest(id, arg);
        }
    }

private:
    static quint32 le32(const char *p) { return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(p)); }
    static QByteArray u32(quint32 v)
    {
        QByteArray b(4, Qt::Uninitialized);
        qToLittleEndian<quint32>(v, reinterpret_cast<uchar *>(b.data()));
        return b;
    }
    static QByteArray u64(quint64 v)
    {
        QByteArray b(8, Qt::Uninitialized);
        qToLittleEndian<quint64>(v, reinterpret_cast<uchar *>(b.data()));
        return b;
    }
    // The record is id, error, three 8-byte fields, four 4-byte fields, an 8-byte size and three
    // 8-byte times, 72 bytes in all. A missing node gives zeros everywhere except the error.
    static QByteArray stat2(const QByteArray &id, quint32 error, const Vfs::Node *n)
    {
        QByteArray r = id + u32(error);
        r += u64(n ? 0xfd00 : 0) + u64(n ? 1 : 0);
        r += u32(n ? n->mode : 0) + u32(n ? 1 : 0) + u32(n ? 2000 : 0) + u32(n ? 2000 : 0);
        r += u64(n ? quint64(n->data.size()) : 0);
        const quint64 t = n ? n->mtime : 0;
        r += u64(t) + u64(t) + u64(t);
        return r;
    }

    void failAndClose(const QByteArray &msg)
    {
        write("FAIL" + u32(quint32(msg.size())) + msg);
        m_finished = true;
        close();
    }

    void handleRequest(const QByteArray &id, const QString &arg)
    {
        Vfs &vfs = m_phone->vfs();
        if (id == "STAT") {
            const Vfs::Node *n = vfs.node(vfs.resolve(arg));
            // The old STAT reply has no error field, so a missing path reports mode, size and time
            // as zeros, and the size is cut to 32 bits.
            write("STAT" + u32(n ? n->mode : 0) + u32(n ? quint32(n->data.size()) : 0) + u32(n ? n->mtime : 0));
        } else if (id == "STA2" || id == "LST2") {
            // STA2 follows links as stat() does, LST2 looks at the link itself.
            const Vfs::Node *n = vfs.node(id == "STA2" ? vfs.resolve(arg) : arg);
            // A missing node reports error 2 together with an all-zero record.
            write(stat2(id, n ? 0 : 2, n));
        } else if (id == "LIST" || id == "LIS2") {
            const bool v2 = id == "LIS2";
            const QString dir = vfs.resolve(arg);
            // A folder the shell user may not read lists as nothing, as opendir's failure does on a phone.
            const bool readable = vfs.isDir(dir) && Vfs::mayRead(vfs.node(dir));
            QStringList names = readable ? vfs.list(dir) : QStringList();
            // "." and ".." are added only for a readable folder; a missing or unreadable one
            // replies with DONE alone.
            if (readable)
                names = QStringList{".", ".."} + names;
            QByteArray out;
            for (const QString &name : names) {
                const QString path = name == "." ? dir : name == ".." ? Vfs::parentOf(dir) : dir + '/' + name;
                const Vfs::Node *n = vfs.node(path);
                const QByteArray nb = name.toUtf8();
                if (v2)
                    out += stat2("DNT2", 0, n) + u32(quint32(nb.size())) + nb;
                else
                    out += "DENT" + u32(n->mode) + u32(quint32(n->data.size())) + u32(n->mtime) +
                           u32(quint32(nb.size())) + nb;
            }
            // The DONE padding matches the entry layout: 72 zero bytes after the id for the v2
            // record, 16 for the four v1 fields.
            if (v2)
                out += "DONE" + QByteArray(72, '\0');
            else
                out += "DONE" + QByteArray(16, '\0');
            write(out);
            m_phone->log("sync_list", {{"path", dir}, {"entries", names.size()}});
        } else if (id == "SEND") {
            // The argument is "path,mode", split at the last comma so commas inside the path
            // survive. The mode is parsed as decimal: "/sdcard/a,33188" gives 33188, which is the
            // same value as the default 0100644.
            const int comma = arg.lastIndexOf(',');
            m_sendPath = comma < 0 ? arg : arg.left(comma);
            m_sendMode = comma < 0 ? 0100644 : arg.mid(comma + 1).toUInt();
            m_sendData.clear();
            m_receiving = true;
        } else if (id == "RECV") {
            const Vfs::Node *n = vfs.node(vfs.resolve(arg));
            if (!n || n->dir || !Vfs::mayRead(n)) {
                const QByteArray msg = !n       ? "open failed: No such file or directory"
                                       : n->dir ? "not a regular file"
                                                : "open failed: Permission denied";
                write("FAIL" + u32(quint32(msg.size())) + msg);
                m_phone->log("pull", {{"path", Vfs::normalize(arg)}, {"ok", false}});
                return;
            }
            QByteArray out;
            // 65528 is 65536 minus the 8-byte DATA header, so each header-plus-chunk totals at
            // most 64 KiB.
            for (int pos = 0; pos < n->data.size(); pos += 65528) {
                const QByteArray part = n->data.mid(pos, 65528);
                out += "DATA" + u32(quint32(part.size())) + part;
            }
            out += "DONE" + u32(0);
            write(out);
            m_phone->log("pull", {{"path", Vfs::normalize(arg)}, {"ok", true}, {"size", n->data.size()}});
        } else {
            failAndClose("unknown sync request " + id);
        }
    }

    // Returns false when more bytes are needed.
    bool consumeSendData()
    {
        // DATA chunks accumulate until a DONE header arrives, and DONE's length field is passed as
        // the fourth argument to writeFile.
        if (m_in.size() < 8)
            return false;
        const QByteArray id = m_in.left(4);
        const quint32 len = le32(m_in.constData() + 4);
        if (id == "DATA") {
            if (len > 65536) {
                failAndClose("data chunk too large");
                return true;
            }
            if (m_in.size() < 8 + int(len))
                return false;
            m_sendData += m_in.mid(8, int(len));
            m_in.remove(0, 8 + int(len));
            return true;
        }
        // Any header other than DATA ends receive mode; only DONE then writes the file, and any
        // other header fails the session.
        m_in.remove(0, 8);
        m_receiving = false;
        if (id != "DONE") {
            failAndClose("expected DATA or DONE");
            return true;
        }
        Vfs &vfs = m_phone->vfs();
        const QString path = Vfs::normalize(m_sendPath);
        QByteArray err;
        // The checks run in order: the target is a folder, then it lies outside /sdcard and
        // /data/local/tmp, and only then is a writeFile failure reported as "Not a directory".
        if (vfs.isDir(path))
            err = "couldn't create file: Is a directory";
        else if (!Vfs::normalize(path).startsWith("/sdcard") && !path.startsWith("/data/local/tmp"))
            err = "couldn't create file: Permission denied";
        else if (!vfs.writeFile(path, m_sendData, m_sendMode, len))
            err = "couldn't create file: Not a directory";
        m_phone->log(
            "push", {{"path", path}, {"size", m_sendData.size()}, {"mode", qint64(m_sendMode)}, {"ok", err.isEmpty()}});
        if (!err.isEmpty()) {
            write("FAIL" + u32(quint32(err.size())) + err);
        } else {
            write("OKAY" + u32(0));
        }
        // The buffer is cleared so that a later SEND on the same stream starts empty.
        m_sendData.clear();
        return true;
    }

    Phone *m_phone;
    QByteArray m_in;
    bool m_receiving = false;
    bool m_finished = false;
    QString m_sendPath;
    quint32 m_sendMode = 0;
    QByteArray m_sendData;
};

// ---------------------------------------------------------------- one reply, then close
class ReplyStream : public AdbStream
{
public:
    ReplyStream(const QByteArray &reply, std::function<void()> after = {})
        : m_reply(reply)
        , m_after(std::move(after))
    {
    }

protected:
    // The action runs only after the reply is written and the stream closed.
    void onStart() override
    {
        write(m_reply);
        close();
        if (m_after)
            m_after();
    }

private:
    QByteArray m_reply;
    std::function<void()> m_after;
};

// "cmd package 'install' '-r' -S 1234" → arguments without quotes and the size.
bool parseStreamedInstall(const QStringList &args, QStringList *installArgs, qint64 *size)
{
    // The arguments are those after "cmd"; only "package install" qualifies.
    if (args.size() < 2 || args[0] != "package" || args[1] != "install")
        return false;
    *size = -1;
    // "-S" followed by a value sets the size, and other words are kept as install arguments;
    // ["package","install","-r","-S","1234"] gives ["-r"] and 1234. Without -S the function
    // returns false.
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == "-S" && i + 1 < args.size())
            *size = args[++i].toLongLong();
        else
            *installArgs << args[i];
    }
    return *size >= 0;
}

} // namespace

AdbStream *services::create(Phone *phone, AdbConnection *conn, const QString &service)
{
    // Options sit before the colon, separated by commas: "shell,v2,raw:ls" gives v2 with the
    // command "ls". A shell service without a colon is refused.
    if (service.startsWith("shell")) {
        const int colon = service.indexOf(':');
        if (colon < 0)
            return nullptr;
        const QStringList opts = service.left(colon).split(',');
        return new ShellStream(phone, opts.contains("v2"), service.mid(colon + 1));
    }
    if (service.startsWith("exec:")) {
        const QString cmd = service.mid(5);
        QStringList installArgs;
        qint64 size = -1;
        const QStringList words = Shell::splitWords(cmd);
        // "exec:cmd package install ... -S n" becomes a streamed install; every other exec command
        // runs through Shell.
        if (!words.isEmpty() && words[0] == "cmd" && parseStreamedInstall(words.mid(1), &installArgs, &size))
            return new ExecStream(phone, cmd, installArgs, size);
        return new ExecStream(phone, cmd, {}, -1);
    }
    if (service.startsWith("abb_exec:")) {
        // abb_exec arguments are separated by NUL characters; requests that are not installs are
        // quoted word by word and run as a "cmd" shell line.
        const QStringList argv = service.mid(9).split(QChar('\0'));
        QStringList installArgs;
        qint64 size = -1;
        if (parseStreamedInstall(argv, &installArgs, &size))
            return new ExecStream(phone, QString(), installArgs, size);
        QStringList quoted;
        for (const QString &a : argv)
            quoted << Shell::quote(a);
        return new ExecStream(phone, "cmd " + quoted.join(' '), {}, -1);
    }
    if (service == "sync:")
        return new SyncStream(phone);
    if (service.startsWith("reverse:")) {
        bool ok = false;
        const QString req = service.mid(8);
        const QByteArray reply = conn->handleReverseRequest(req, &ok);
        phone->log("reverse",
                   {{"conn", conn->id()}, {"request", req}, {"ok", ok}, {"reply", QString::fromUtf8(reply)}});
        return new ReplyStream(reply);
    }
    if (service.startsWith("tcpip:")) {
        bool ok = false;
        const int port = service.mid(6).toInt(&ok);
        // Ports outside 1..65535 or non-numeric ones get an error reply instead of a restart.
        if (!ok || port <= 0 || port > 65535)
            return new ReplyStream("invalid port\n");
        // The QPointer skips the restart if the phone is destroyed before the reply stream runs
        // its action.
        QPointer<Phone> p(phone);
        return new ReplyStream(QString("restarting in TCP mode port: %1\n").arg(port).toUtf8(), [p, port] {
            if (p)
                p->restartTcpip(port);
        });
    }
    if (service.startsWith("reboot:")) {
        QPointer<Phone> p(phone);
        const QString target = service.mid(7);
        return new ReplyStream(QByteArray(), [p, target] {
            if (p)
                p->reboot(target);
        });
    }
    if (service == "root:" || service == "unroot:")
        return new ReplyStream("adbd cannot run as root in production builds\n");
    if (service.startsWith("localabstract:")) {
        // A name with no listener refuses the OPEN; otherwise a bare stream is handed to the
        // listening server, which carries the forwarded data.
        MirrorServer *srv = phone->abstractListener(service.mid(14));
        if (!srv)
            return nullptr;
        auto *s = new AdbStream;
        srv->acceptForward(s);
        return s;
    }
    return nullptr; // usb:, remount:, tcp:, jdwp ... refused like a locked-down phone
}
