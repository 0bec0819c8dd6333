/*
 * Wraps one AdbProcessImpl at a time and forwards its result signal. kill and the destructor hand
 * the current impl to AdbProcessImpl::abandon, which silences and kills it; kill then creates a
 * fresh impl, so the next command can start at once. The command helpers only build adb argument
 * lists for execute.
 */
#include "adbprocess.h"

#include "adbprocessimpl.h"

namespace qsc {

AdbProcess::AdbProcess(QObject *parent)
    : QObject(parent)
{
    // Registering the enum by its qualified name lets the result signal carry it across queued
    // connections.
    qRegisterMetaType<AdbProcess::ADB_EXEC_RESULT>("qsc::AdbProcess::ADB_EXEC_RESULT");
    newImpl();
}

AdbProcess::~AdbProcess()
{
    // No result of this command reaches anyone after we are gone.
    AdbProcessImpl::abandon(m_impl);
}

void AdbProcess::newImpl()
{
    m_impl = new AdbProcessImpl();
    connect(m_impl, &AdbProcessImpl::adbProcessImplResult, this, &AdbProcess::adbProcessResult);
}

void AdbProcess::execute(const QString &serial, const QStringList &args)
{
    // A new command drops the arguments kept from a killed one, so arguments() reports the new
    // command.
    m_killedArguments.clear();
    m_impl->execute(serial, args);
}

void AdbProcess::setShowTouchesEnabled(const QString &serial, bool enable)
{
    execute(serial, {"shell", "settings", "put", "system", "show_touches", enable ? "1" : "0"});
}

void AdbProcess::forward(const QString &serial, quint16 localPort, const QString &deviceSocketName)
{
    // Maps a local TCP port to a device abstract socket, e.g. port 5000 and name sock give
    // tcp:5000 localabstract:sock.
    execute(serial, {"forward", QString("tcp:%1").arg(localPort),
                     QString("localabstract:%1").arg(deviceSocketName)});
}

void AdbProcess::forwardRemove(const QString &serial, quint16 localPort)
{
    execute(serial, {"forward", "--remove", QString("tcp:%1").arg(localPort)});
}

void AdbProcess::reverse(const QString &serial, const QString &deviceSocketName, quint16 localPort)
{
    execute(serial, {"reverse", QString("localabstract:%1").arg(deviceSocketName),
                     QString("tcp:%1").arg(localPort)});
}

void AdbProcess::reverseRemove(const QString &serial, const QString &deviceSocketName)
{
    execute(serial, {"reverse", "--remove", QString("localabstract:%1").arg(deviceSocketName)});
}

void AdbProcess::push(const QString &serial, const QString &local, const QString &remote)
{
    execute(serial, {"push", local, remote});
}

void AdbProcess::install(const QString &serial, const QString &local)
{
    execute(serial, {"install", "-r", local});
}

void AdbProcess::removePath(const QString &serial, const QString &path)
{
    execute(serial, {"shell", "rm", path});
}

bool AdbProcess::isRuning() const
{
    return m_impl->state() != QProcess::NotRunning;
}

void AdbProcess::kill()
{
    if (m_impl->state() == QProcess::NotRunning)
        return;
    // The killed child ends on its own time; a fresh process object takes
    // the next command.
    m_killedArguments = m_impl->arguments();
    AdbProcessImpl::abandon(m_impl);
    newImpl();
}

QStringList AdbProcess::arguments() const
{
    // Prefers the killed command's arguments, so a caller that killed it can still tell which
    // command that was.
    return m_killedArguments.isEmpty() ? m_impl->arguments() : m_killedArguments;
}

QString AdbProcess::getStdOut() const
{
    return m_impl->getStdOut();
}

QString AdbProcess::getErrorOut() const
{
    return m_impl->getErrorOut();
}

void AdbProcess::setAdbPath(const QString &path)
{
    AdbProcessImpl::setAdbPathOverride(path);
}

} // namespace qsc
