// A display for tests that open real windows: the one in DISPLAY when set
// (scripts/test.sh starts an Xvfb for the whole run), else a private Xvfb
// started for the life of this object. Call before QGuiApplication exists.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>

namespace testsupport {

class DisplayGuard
{
public:
    DisplayGuard()
    {
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        const QString display = QStringLiteral(":%1").arg(400 + QCoreApplication::applicationPid() % 400);
        m_xvfb.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1600x1200x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        if (!m_xvfb.waitForStarted(5000))
            return;
        QThread::msleep(800);
        qputenv("DISPLAY", display.toLatin1());
    }
    ~DisplayGuard()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(3000);
        }
    }

private:
    QProcess m_xvfb;
};

} // namespace testsupport
