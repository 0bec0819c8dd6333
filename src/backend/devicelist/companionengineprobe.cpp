/*
 * Asks each given phone, in one job, whether the companion app is installed, and collects the
 * serials whose output holds a package line. The probe answers once, through finish(), when the
 * job ends or the timer fires, whichever comes first. After calling start() the caller only waits
 * for finished(); the probe then deletes itself.
 */
#include "devicelist/companionengineprobe.h"

#include "devicelist/companionapp.h"
#include "operations/commandunits.h"
#include "operations/job.h"
#include "services/adbcommandbridge.h"

CompanionEngineProbe::CompanionEngineProbe(AdbCommandBridge *commands, const QStringList &serials, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_serials(serials)
{
    // Shared by all probes, so the tags run engine-probe-1, engine-probe-2 and so on for the life
    // of the program.
    static int nextProbe = 1;
    // A tag of its own, so listeners of the command service tell two probes apart.
    m_tag = QStringLiteral("engine-probe-%1").arg(nextProbe++);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (m_job)
            m_job->cancel(); // kills the stragglers; their phones count as without the app
        finish();
    });
}

void CompanionEngineProbe::start()
{
    // Queued, so that even with nothing to ask, finished() never fires inside start(); an empty
    // list reports two empty lists.
    if (!m_commands || m_serials.isEmpty()) {
        QMetaObject::invokeMethod(this, &CompanionEngineProbe::finish, Qt::QueuedConnection);
        return;
    }
    m_job = m_commands->createJob(
        QStringLiteral("engine-probe"), m_tag,
        operations::commandUnits(m_serials, {QStringLiteral("shell"), companion::kInstalledTest}), true);
    connect(m_job, &operations::Job::stepFinished, this,
            [this](int unit, const operations::Step &, const QString &output, bool) {
                const QString serial = m_job->unit(unit).serial;
                if (output.contains(QLatin1String("package:")) && !m_installed.contains(serial))
                    m_installed << serial;
            });
    connect(m_job, &operations::Job::finished, this, &CompanionEngineProbe::finish);
    m_timeout.start();
    m_job->start();
}

void CompanionEngineProbe::finish()
{
    // Both the timer and the job's end can call this; the flag keeps finished() to one emission
    // and the deletion to one.
    if (m_done)
        return;
    m_done = true;
    m_timeout.stop();
    if (m_job)
        disconnect(m_job, nullptr, this, nullptr);
    QStringList installed;
    for (const QString &serial : m_serials) {
        if (m_installed.contains(serial))
            installed << serial;
    }
    emit finished(installed, m_serials);
    deleteLater();
}
