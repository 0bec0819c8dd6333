/*
 * Sends one text to one phone as a single-unit job on the command service. The text travels as a
 * Base64 broadcast argument, and the job runs under the controller's text or paste tag for that
 * serial. The job's step answer comes back as delivered, carrying the captured serial. send
 * returns true as soon as the job has started, before any answer.
 */
#include "operator/textsender.h"

#include "devicelist/qmldevice.h"
#include "mirror/qmldevicecontroller.h"
#include "operations/commandunits.h"
#include "operations/job.h"
#include "services/adbcommandbridge.h"

namespace {

// The tags the device controller runs its own-phone-only texts under.
QString textTag(const QString &serial, bool viaInputMethod)
{
    // For example, serial "abc" gives "text-abc" with the input method and "clip-abc" without.
    return (viaInputMethod ? QStringLiteral("text-%1") : QStringLiteral("clip-%1")).arg(serial);
}

} // namespace

TextSender::TextSender(AdbCommandBridge *commands, QObject *parent)
    : QObject(parent)
    , m_commandService(commands)
{
}

// The text is encoded as UTF-8 and then Base64: "hi" is the bytes 68 69 and travels as "aGk=".
QStringList TextSender::broadcastArguments(const QString &text)
{
    // Base64 keeps every character of the text out of the phone shell's parsing.
    return {QStringLiteral("shell"),
            QStringLiteral("am"),
            QStringLiteral("broadcast"),
            QStringLiteral("-a"),
            QStringLiteral("ZARODURU_INPUT_B64"),
            QStringLiteral("--es"),
            QStringLiteral("msg"),
            QString::fromLatin1(text.toUtf8().toBase64())};
}

bool TextSender::send(QmlDevice *device, const QString &text, bool viaInputMethod)
{
    auto *controller = device ? qobject_cast<QmlDeviceController *>(device->deviceControllerViewModel()) : nullptr;
    // A phone without a QmlDeviceController is refused before any job is made, as is a device with
    // an empty serial.
    if (!controller || !m_commandService || text.isEmpty() || device->serial().isEmpty())
        return false;
    const QString serial = device->serial();
    operations::Job *job = m_commandService->createJob(QStringLiteral("text"), textTag(serial, viaInputMethod),
                                                       operations::commandUnits({serial}, broadcastArguments(text)));
    connect(job, &operations::Job::stepFinished, this,
            [this, serial](int, const operations::Step &, const QString &output, bool success) {
                emit delivered(serial, success, output);
            });
    job->start();
    return true;
}
