// libFuzzer target: update manifest bodies of any shape, read the way the
// checker does, with the version order, checksum and file-name rules applied
// to whatever comes out. The saved name is never a path, and the order is
// antisymmetric.
#include "../qtjsonleak.h"
#include "online/updatemanifest.h"

static void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    Q_UNUSED(installed);
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const auto qtFault = fuzzsupport::leakCheckOffForQtJsonFault(body);
    const online::UpdateManifest m = online::parseUpdateManifest(body);
    if (online::compareVersions(m.version, m.url) != -online::compareVersions(m.url, m.version))
        __builtin_trap();
    if (online::compareVersions(m.version, m.version) != 0)
        __builtin_trap();
    online::isSha256Hex(m.sha256);
    online::isPackageUrl(m.url);
    const QString name = online::packageFileName(QUrl(m.url));
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..") || name.contains(QChar(0)))
        __builtin_trap();
    return 0;
}
