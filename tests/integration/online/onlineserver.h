// A loopback HTTP or HTTPS server (onlineserver.py) serving the files a test
// writes into its folder; HTTPS uses a throwaway certificate authority whose
// certificate the test trusts through VAREL_TEST_CA_FILE. Header only.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class OnlineServer
{
public:
    // The flag is fixed at construction: true makes start() pass --tls with the certificate folder
    // and makes url() build https addresses, false gives plain http.
    explicit OnlineServer(bool tls)
        : m_tls(tls)
    {
    }
    ~OnlineServer()
    {
        // The process is killed only if it is still running, with up to 3 seconds to reap it, so a
        // server that never started or has already exited is left alone.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Returns true only once the script has printed its first line as "PORT <n>" with n above
    // zero, for example "PORT 43121\n" giving 43121. Each wait for output lasts up to 20 seconds,
    // and reading stops at the first newline.
    bool start()
    {
        QStringList args{QStringLiteral(ONLINE_SERVER_SCRIPT), QStringLiteral("--root"), m_root.path(),
                         QStringLiteral("--lifetime"), QStringLiteral("280")};
        if (m_tls)
            args << QStringLiteral("--tls") << m_certs.path();
        m_process.setProgram(QStringLiteral(ONLINE_PYTHON));
        m_process.setArguments(args);
        // Standard error goes to the test's own output, so script errors stay visible while
        // standard output carries only the port line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QByteArray line;
        while (!line.contains('\n') && m_process.waitForReadyRead(20000))
            line += m_process.readAll();
        if (!line.startsWith("PORT "))
            return false;
        m_port = line.mid(5).trimmed().toInt();
        return m_port > 0;
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/%3").arg(m_tls ? "https" : "http").arg(m_port).arg(path);
    }
    QString caFile() const { return m_certs.filePath(QStringLiteral("ca.pem")); }

    // Parent folders are created first, so names such as "pkg/file.zip" work; a failed open fails
    // the current test through QVERIFY and returns from put only.
    void put(const QString &name, const QByteArray &content) const
    {
        const QString path = m_root.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private:
    bool m_tls;
    QTemporaryDir m_root;
    QTemporaryDir m_certs;
    QProcess m_process;
    int m_port = 0;
};
