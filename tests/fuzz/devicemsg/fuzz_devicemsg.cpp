// libFuzzer target: receive buffers of any shape parsed the way the control
// socket reader does, message after message, never reading past the buffer.
// A message cut anywhere must read as incomplete (the reader waits for more),
// never as another message or an error: a slow network splits messages at any
// byte, and a wrong verdict there would desynchronise or close the session.
#include "control/devicemsg.h"

#include <QtGlobal>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

static void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    Q_UNUSED(installed);
    // A copy without spare capacity, so the address sanitizer sees any overread.
    QByteArray buffer(reinterpret_cast<const char *>(data), int(size));
    while (!buffer.isEmpty()) {
        qsc::DeviceMsg msg;
        const qint32 used = msg.deserialize(buffer);
        if (used <= 0)
            break;
        check(used <= buffer.size());
        switch (msg.type()) {
        case qsc::DeviceMsg::DMT_GET_CLIPBOARD: {
            QString text;
            msg.getClipboardMsgData(text);
            check(quint32(msg.data().size()) <= qsc::DeviceMsg::kClipboardMaxBytes);
            break;
        }
        case qsc::DeviceMsg::DMT_APP_LIST_ITEM:
            check(quint32(msg.data().size()) <= qsc::DeviceMsg::kAppListItemMaxBytes);
            break;
        case qsc::DeviceMsg::DMT_APP_ICON:
            check(quint32(msg.data().size()) <= qsc::DeviceMsg::kAppIconMaxBytes);
            break;
        default:
            break;
        }
        for (const qint32 cut : {qint32(1), used / 2, used - 1}) {
            if (cut <= 0 || cut >= used)
                continue;
            qsc::DeviceMsg part;
            check(part.deserialize(buffer.left(cut)) == 0);
        }
        buffer.remove(0, used);
    }
    return 0;
}
