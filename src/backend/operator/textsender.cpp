#include "operator/textsender.h"

#include "devicelist/qmldevice.h"
#include "mirror/qmldevicecontroller.h"
#include "services/adbcommandbridge.h"

namespace {

// The tags the device controller runs its own-phone-only texts under.
QString textTag(const QString &serial, bool viaInputMethod)
{
    return (viaInputMethod ? QStringLiteral("text-%1") : QStringLiteral("clip-%1")).arg(serial);
}

} // namespace

TextSender::TextSender(AdbCommandBridge *commands, QObject *parent)
    : QObject(parent)
    , m_commandService(commands)
{
    if (m_commandService)
        connect(m_commandService, &AdbCommandBridge::commandResult, this, &TextSender::onCommandResult);
}

bool TextSender::send(QmlDevice *device, const QString &text, bool viaInputMethod)
{
    auto *controller = device ? qobject_cast<QmlDeviceController *>(device->deviceControllerViewModel()) : nullptr;
    if (!controller || text.isEmpty() || device->serial().isEmpty())
        return false;
    ++m_pending[textTag(device->serial(), viaInputMethod)];
    if (viaInputMethod)
        controller->postAdbTextInputWithoutBroadcast(text);
    else
        controller->clipboardPasteTextWithoutBroadcast(text);
    return true;
}

void TextSender::onCommandResult(const QString &tag, const QString &serial, const QString &output, bool success)
{
    auto it = m_pending.find(tag);
    if (it == m_pending.end())
        return;
    if (--it.value() <= 0)
        m_pending.erase(it);
    emit delivered(serial, success, output);
}
