#include "operations/steprunner.h"

#include "childprocess.h"

#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace operations {

StepRunner::StepRunner(const QString &serial, const Step &step, QObject *parent)
    : QObject(parent)
    , m_serial(serial)
    , m_step(step)
    , m_process(new platform::ChildProcess(this))
{
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&platform::ChildProcess::finished), this,
            &StepRunner::onFinished);
    connect(m_process, &platform::ChildProcess::errorOccurred, this, &StepRunner::onError);
    connect(m_process, &platform::ChildProcess::readyReadStandardOutput, this, &StepRunner::onOutput);
}

StepRunner::~StepRunner()
{
    // The child's destructor kills and reaps it; nothing more is reported.
    disconnect(m_process, nullptr, this, nullptr);
}

void StepRunner::start(const QString &adbPath)
{
    if (m_step.local) {
        // Reported from the event loop, as a child's end would be: the job
        // never hears of a step inside its own call to start it.
        QPointer<StepRunner> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self || self->m_reported)
                return;
            self->m_step.local(self->m_serial, [self](const QString &output, bool success) {
                if (!self || self->m_reported)
                    return;
                self->m_output = output;
                self->report(success);
                self->release();
            });
        });
        return;
    }
    const QStringList args = m_step.commandLine(m_serial);
    qInfo().noquote() << "[adbcmd]" << args.join(QLatin1Char(' '));
    if (m_step.timeoutMs > 0) {
        m_limit = new QTimer(this);
        m_limit->setSingleShot(true);
        connect(m_limit, &QTimer::timeout, this, [this, args] {
            qInfo().noquote() << "[adbcmd] no answer in" << m_step.timeoutMs
                              << "ms, stopped:" << args.join(QLatin1Char(' '));
            stop(true);
        });
        m_limit->start(m_step.timeoutMs);
    }
    // adb reports a push's progress only to a terminal.
    m_process->setOutputToTerminal(m_step.push);
    m_process->start(adbPath, args);
}

void StepRunner::stop(bool report)
{
    if (!m_reported) {
        if (report) {
            takeOutput();
            this->report(false);
        } else {
            m_reported = true;
        }
    }
    if (m_process->state() == QProcess::NotRunning)
        release();
    else
        m_process->kill();
}

void StepRunner::onOutput()
{
    if (m_reported || !m_step.push)
        return;
    m_pushBytes += m_process->readAllStandardOutput();
    // Reports look like "\r[ 42%] /sdcard/Download/name"; a report cut at the
    // end of this read is found whole in the next one.
    static const QRegularExpression progressReport(QStringLiteral("\\[\\s*(\\d{1,3})%\\]"));
    const QString text = QString::fromLatin1(m_pushBytes.mid(m_pushScanned));
    int percent = -1;
    int end = 0;
    for (auto it = progressReport.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        percent = m.captured(1).toInt();
        end = m.capturedEnd();
    }
    m_pushScanned += end;
    if (percent > m_percent) {
        m_percent = percent;
        emit progress(percent);
    }
}

void StepRunner::takeOutput()
{
    if (m_step.push) {
        m_pushBytes += m_process->readAllStandardOutput();
        m_output += pushOutputText(QString::fromUtf8(m_pushBytes));
        m_pushBytes.clear();
    } else {
        m_output += QString::fromUtf8(m_process->readAllStandardOutput());
    }
    m_output += QString::fromUtf8(m_process->readAllStandardError());
}

void StepRunner::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_reported) {
        takeOutput();
        report(status == QProcess::NormalExit && exitCode == 0);
    }
    release();
}

void StepRunner::onError(QProcess::ProcessError error)
{
    // Time-outs of a wait and pipe errors do not end the process.
    if (error != QProcess::FailedToStart && error != QProcess::Crashed)
        return;
    if (!m_reported) {
        // What a crashed command printed before it died is still its output.
        takeOutput();
        report(false);
    }
    // A crash is followed by its finish notice; a failed start by nothing.
    if (error == QProcess::FailedToStart)
        release();
}

void StepRunner::report(bool exitOk)
{
    m_reported = true;
    if (m_limit)
        m_limit->stop();
    const QString text = m_output.trimmed();
    m_output.clear();
    emit finished(text, accepted(m_step.accept, exitOk, text));
}

void StepRunner::release()
{
    if (m_released)
        return;
    m_released = true;
    emit released();
}

bool StepRunner::accepted(Accept accept, bool exitOk, const QString &output)
{
    if (!exitOk)
        return false;
    // A phone without shell exit codes reports 0 for everything; only "Success" is one.
    return accept != Accept::SaysSuccess || output.contains(QLatin1String("Success"));
}

QString StepRunner::pushOutputText(const QString &terminalText)
{
    static const QRegularExpression cursorCode(QStringLiteral("\\x1b\\[[0-9;?]*[A-Za-z]"));
    static const QRegularExpression progressLine(QStringLiteral("^\\[\\s*\\d{1,3}%\\] "));
    static const QRegularExpression lineEnd(QStringLiteral("[\\r\\n]"));
    QString text = terminalText;
    text.remove(cursorCode);
    QStringList lines;
    for (const QString &piece : text.split(lineEnd, Qt::SkipEmptyParts)) {
        if (!progressLine.match(piece).hasMatch() && !piece.trimmed().isEmpty())
            lines << piece;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace operations
