// libFuzzer target: the 80-byte device block that opens a video stream (name,
// codec word, width, height), also shorter and longer than it should be. A
// short block is refused; an accepted name holds at most 63 bytes' worth of
// characters and no NUL, whatever the phone put in the field.
#include "server.h"

#include <QtEndian>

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
    // Exactly as many bytes as arrived: the sanitizer sees any read past them.
    const QByteArray block(reinterpret_cast<const char *>(data), int(size));
    QString name = QStringLiteral("unchanged");
    QSize frame;
    const bool ok = qsc::Server::parseDeviceInfo(block, name, frame);
    check(ok == (block.size() >= qsc::Server::kDeviceInfoSize));
    if (!ok)
        return 0;
    check(name.size() <= 63);
    check(!name.contains(QChar(0)));
    check(frame.width() == int(qFromBigEndian<quint32>(data + 72)));
    check(frame.height() == int(qFromBigEndian<quint32>(data + 76)));
    return 0;
}
