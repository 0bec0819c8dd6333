// libFuzzer target: script files of adb command lines as the user picks them.
// Whatever the file holds, each command it yields starts with one of the
// subcommands that act on the selected phones (never one that names another
// phone or drives the adb server), has no empty word, and a file with a line
// over the limit yields nothing at all.
#include "devicelist/scriptlines.h"

#include <QSet>

static void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QSet<QString> allowed = {"shell",   "push",    "pull",   "install", "uninstall", "connect",
                                          "disconnect", "tcpip", "reboot", "forward", "logcat",    "exec-out"};
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const scriptlines::Script script = scriptlines::parseAdbScript(text);
    if (script.tooLongLine != 0) {
        check(script.commands.isEmpty());
        check(script.tooLongLine <= text.count(QLatin1Char('\n')) + 1);
        return 0;
    }
    check(script.commands.size() <= text.count(QLatin1Char('\n')) + 1);
    for (const QStringList &command : script.commands) {
        check(!command.isEmpty());
        check(allowed.contains(command.first().toLower()));
        for (const QString &word : command)
            check(!word.isEmpty());
    }
    return 0;
}
