// libFuzzer target: receive buffers of any shape parsed the way the control
// socket reader does, message after message, never reading past the buffer.
#include "control/devicemsg.h"

#include <QtGlobal>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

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
        if (used > buffer.size())
            __builtin_trap();
        buffer.remove(0, used);
    }
    return 0;
}
