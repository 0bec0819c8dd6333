#include "discovery/setupcheck.h"

#include "adbprocessimpl.h"
#include "childprocess.h"
#include "datapaths.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "platform.h"
#include "server.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// `adb start-server` spawns the daemon and waits for it; a healthy one is
// up within a second or two. A hung one must not leave the check open forever.
constexpr int kAdbStartLimitMs = 20000;
constexpr int kAdbStartAttempts = 2;
constexpr int kAdbRetryDelayMs = 1500;

} // namespace

SetupCheck::SetupCheck(DeviceListModel *devices, QObject *parent)
    : QObject(parent)
    , m_devices(devices)
{
}

QString SetupCheck::serverVersion() const
{
    return qsc::Server::ServerParams().serverVersion;
}

bool SetupCheck::isStandInServerFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !file.read(4).startsWith("PK\x03\x04");
}

QStringList SetupCheck::adbSearchPlaces(const QString &appDir, const QString &pathVariable)
{
    QStringList places{QDir::toNativeSeparators(appDir)};
    const QChar separator = QDir::listSeparator();
    for (const QString &dir : pathVariable.split(separator, Qt::SkipEmptyParts)) {
        if (!places.contains(dir))
            places << dir;
    }
    return places;
}

void SetupCheck::addProblem(Problem kind, const QString &where, const QString &detail)
{
    QVariantMap problem;
    problem.insert(QStringLiteral("kind"), int(kind));
    problem.insert(QStringLiteral("where"), where);
    problem.insert(QStringLiteral("detail"), detail);
    m_problems.append(problem);
    emit problemsChanged();
}

void SetupCheck::clearProblems()
{
    if (m_problems.isEmpty())
        return;
    m_problems.clear();
    emit problemsChanged();
}

void SetupCheck::dismiss(int index)
{
    if (index < 0 || index >= m_problems.size())
        return;
    m_problems.removeAt(index);
    emit problemsChanged();
}

void SetupCheck::run()
{
    clearProblems();
    const QString appDir = QCoreApplication::applicationDirPath();

    m_adbPath = qsc::AdbProcessImpl::getAdbPath();
    const QString userData = platform::userDataFolder();
    m_serverPath = platform::findProgramFile(appDir, userData, kServerFileName);
    m_serverIsStandIn = !m_serverPath.isEmpty() && isStandInServerFile(m_serverPath);
    m_companionPath = platform::findProgramFile(appDir, userData, kCompanionFileName);
    m_operatorFolder = QDir::toNativeSeparators(platform::operatorFileFolder(appDir, userData));
    emit pathsChanged();

    if (m_adbPath.isEmpty()) {
        const QString places = adbSearchPlaces(appDir, qEnvironmentVariable("PATH")).join(QStringLiteral(", "));
        qCritical().noquote() << "[setup] no adb program found; looked in:" << places;
        addProblem(Problem::NoAdb, places);
    } else {
        qInfo().noquote() << "[setup] adb in use:" << m_adbPath;
        startAdbServer(1);
    }

    if (m_serverPath.isEmpty()) {
        const QString places = QDir::toNativeSeparators(
            platform::programFileCandidates(appDir, userData, kServerFileName).join(QStringLiteral(", ")));
        qCritical().noquote() << "[setup] no phone-side server file; looked for:" << places;
        addProblem(Problem::NoServerFile, places);
    } else {
        qInfo().noquote() << "[setup] server file in use:" << m_serverPath
                          << (m_serverIsStandIn ? "(stand-in for simulated phones)" : "");
    }
    if (m_companionPath.isEmpty())
        qWarning().noquote() << "[setup] no companion package" << kCompanionFileName << "beside the program";
    else
        qInfo().noquote() << "[setup] companion package in use:" << m_companionPath;

    if (!m_watching && m_devices) {
        m_watching = true;
        DeviceListModel *model = m_devices;
        for (QmlDevice *device : model->devices())
            watchDevice(device);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this, model](const QModelIndex &, int first, int last) {
                    const QVector<QmlDevice *> devices = model->devices();
                    for (int row = first; row <= last && row < devices.size(); ++row)
                        watchDevice(devices.at(row));
                });
    }
}

void SetupCheck::startAdbServer(int attempt)
{
    if (m_adbStart) {
        m_adbStart->kill();
        m_adbStart->deleteLater();
    }
    auto *process = new platform::ChildProcess(this);
    m_adbStart = process;
    const QString adb = m_adbPath;
    auto fail = [this, process, adb, attempt](const QString &detail, const QString &output) {
        if (m_adbStart != process)
            return;
        m_adbStart = nullptr;
        process->deleteLater();
        // The first scan starts the server at the same moment; the loser of
        // that race is told "didn't ACK" while the winner's server comes up.
        if (attempt < kAdbStartAttempts) {
            QTimer::singleShot(kAdbRetryDelayMs, this, [this, attempt] { startAdbServer(attempt + 1); });
            return;
        }
        qCritical().noquote() << "[setup] adb could not start its server:" << adb << detail << output;
        addProblem(Problem::AdbServerFailed, QDir::toNativeSeparators(adb), detail);
    };
    connect(process, &platform::ChildProcess::finished, this,
            [this, process, fail](int code, QProcess::ExitStatus status) {
                if (m_adbStart != process)
                    return;
                if (status == QProcess::NormalExit && code == 0) {
                    m_adbStart = nullptr;
                    qInfo("[setup] adb server is running");
                    process->deleteLater();
                    return;
                }
                const QString output = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                // adb's last line says what failed ("error: cannot connect to daemon").
                const QString last = output.section(QLatin1Char('\n'), -1).trimmed();
                fail(status == QProcess::NormalExit ? QStringLiteral("exit code %1%2")
                                                          .arg(code)
                                                          .arg(last.isEmpty() ? QString() : QStringLiteral(": ") + last)
                                                    : QStringLiteral("crashed"),
                     output);
            });
    connect(process, &platform::ChildProcess::errorOccurred, this, [fail](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(QStringLiteral("not startable"), QString());
    });
    QTimer::singleShot(kAdbStartLimitMs, process, [process, fail] {
        process->kill();
        fail(QStringLiteral("no answer in %1 s").arg(kAdbStartLimitMs / 1000), QString());
    });
    process->start(adb, {QStringLiteral("start-server")});
}

void SetupCheck::watchDevice(QmlDevice *device)
{
    if (!device)
        return;
    connect(device, &QmlDevice::mirrorFailureChanged, this, [this, device] { onMirrorFailure(device); });
}

void SetupCheck::onMirrorFailure(QmlDevice *device)
{
    // The stand-in is only a line of text: a real phone's app_process cannot
    // load it, so its start fails in the handshake, again and again.
    if (!m_serverIsStandIn || device->mirrorFailures() == 0 || device->mirrorFailureKind() != QmlDevice::StartFailed)
        return;
    const QString serial = device->serial();
    if (m_refusedSerials.contains(serial))
        return;
    m_refusedSerials.insert(serial);
    const QString folder = m_operatorFolder;
    qCritical().noquote() << QStringLiteral("[setup] phone %1 did not start the stand-in server file %2; put the real "
                                            "server file %3 (version %4) in %5")
                                 .arg(serial, m_serverPath, kServerFileName, serverVersion(), folder);
    addProblem(Problem::StandInRefused, folder, serial);
}
