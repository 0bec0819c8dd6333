#include "adbprocessimpl.h"

#include "adbprocesstarget.h"
#include "platform.h"
#include "termination.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace qsc {

namespace {
// Written on the thread that runs adb commands (the user-interface thread);
// the mutex only keeps a test or a stray caller on another thread safe.
QMutex s_pathMutex;
QString s_adbPath;
bool s_missingReported = false;
QString g_adbPath;
} // namespace

AdbProcessImpl::AdbProcessImpl(QObject *parent)
    : ChildProcess(parent)
{
    connect(this, &ChildProcess::started, this, [this]() {
        if (!m_silenced)
            emit adbProcessImplResult(AdbProcess::RESULT_STARTED);
    });
    connect(this, &ChildProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (m_silenced)
            return;
        if (error == QProcess::FailedToStart) {
            emit adbProcessImplResult(AdbProcess::RESULT_START_FAILED);
            return;
        }
        emit adbProcessImplResult(AdbProcess::RESULT_PROCESS_ERROR);
        // Ctrl+C in the terminal, a closed terminal or a logout reach every
        // adb child along with the console: that is a stop, not a fault.
        if (error == QProcess::Crashed && platform::isStopSignal(exitCode())) {
            qInfo("adb command stopped by signal %d: %s", exitCode(), qUtf8Printable(arguments().join(' ')));
            return;
        }
        qCritical("qprocess start error:%s %s", qUtf8Printable(program()),
                  qUtf8Printable(arguments().join(' ')));
    });
    connect(this, qOverload<int, QProcess::ExitStatus>(&ChildProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus exitStatus) {
                if (m_silenced)
                    return;
                emit adbProcessImplResult(exitCode == 0 && exitStatus == QProcess::NormalExit
                                              ? AdbProcess::RESULT_EXEC_SUCCESS
                                              : AdbProcess::RESULT_EXEC_ERROR);
                qDebug() << "adb return" << exitCode << "exit status" << exitStatus;
            });
    connect(this, &ChildProcess::readyReadStandardOutput, this, &AdbProcessImpl::onReadyReadStandardOutput);
    connect(this, &ChildProcess::readyReadStandardError, this, &AdbProcessImpl::onReadyReadStandardError);
}

AdbProcessImpl::~AdbProcessImpl()
{
    // A child still running is killed by the base class; nothing is reported.
    m_silenced = true;
}

void AdbProcessImpl::execute(const QString &serial, const QStringList &args)
{
    m_standardOutput.clear();
    m_errorOutput.clear();
    m_silenced = false;

    QStringList adbArgs = adbtarget::argsFor(serial);
    adbArgs << args;

    const QString adb = getAdbPath();
    qDebug() << adb << adbArgs.join(' ');
    start(adb, adbArgs);
}

void AdbProcessImpl::abandon(AdbProcessImpl *impl)
{
    if (!impl)
        return;
    impl->m_silenced = true;
    if (impl->state() == QProcess::NotRunning) {
        delete impl;
        return;
    }
    connect(impl, qOverload<int, QProcess::ExitStatus>(&ChildProcess::finished), impl, &QObject::deleteLater);
    connect(impl, &ChildProcess::errorOccurred, impl, [impl](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            impl->deleteLater();
    });
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == impl->thread())
        impl->setParent(app);
    impl->kill();
}

void AdbProcessImpl::appendCapped(QString &capture, const QString &chunk)
{
    capture.append(chunk);
    if (capture.size() > kMaxCapturedChars)
        capture = capture.right(kMaxCapturedChars);
}

void AdbProcessImpl::onReadyReadStandardOutput()
{
    const QString chunk = QString::fromUtf8(readAllStandardOutput()).trimmed();
    if (!chunk.isEmpty())
        appendCapped(m_standardOutput, chunk);
    qDebug() << QString("AdbProcessImpl::out:%1").arg(chunk);
}

void AdbProcessImpl::onReadyReadStandardError()
{
    const QString chunk = QString::fromUtf8(readAllStandardError()).trimmed();
    if (!chunk.isEmpty())
        appendCapped(m_errorOutput, chunk);
    const QString line = QString("AdbProcessImpl::error:%1").arg(chunk);
    if (looksLikeError(chunk))
        qWarning().noquote() << line;
    else
        qDebug().noquote() << line;
}

bool AdbProcessImpl::looksLikeError(const QString &chunk)
{
    static const char *const kWords[] = {"error", "exception", "failed", "fatal"};
    for (const char *word : kWords) {
        if (chunk.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void AdbProcessImpl::setAdbPathOverride(const QString &path)
{
    QMutexLocker locker(&s_pathMutex);
    g_adbPath = path;
    // The override comes before the places a cached path may have come from.
    s_adbPath.clear();
}

QString AdbProcessImpl::findAdbPath()
{
    QString overridePath;
    {
        QMutexLocker locker(&s_pathMutex);
        overridePath = g_adbPath;
    }
    const QStringList candidates = {
        QString::fromLocal8Bit(qgetenv("VRSCRCPY_ADB_PATH")),
        overridePath,
        QCoreApplication::applicationDirPath() + "/" + platform::adbExecutableName(),
    };
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return QStandardPaths::findExecutable(platform::adbExecutableName());
}

QString AdbProcessImpl::getAdbPath()
{
    {
        // A path found earlier holds while the file is there; one that went
        // away is searched again, as is a failed search (adb installed later).
        QMutexLocker locker(&s_pathMutex);
        if (!s_adbPath.isEmpty() && QFileInfo(s_adbPath).isFile())
            return s_adbPath;
        s_adbPath.clear();
    }
    const QString found = findAdbPath();
    if (found.isEmpty()) {
        // Said once until one is found: the device scan asks every few seconds.
        QMutexLocker locker(&s_pathMutex);
        if (!s_missingReported)
            qWarning("ADB路径未找到");
        s_missingReported = true;
        return QString();
    }
    qInfo("adb path: %s", qUtf8Printable(found));
    QMutexLocker locker(&s_pathMutex);
    s_missingReported = false;
    s_adbPath = found;
    return s_adbPath;
}

} // namespace qsc
