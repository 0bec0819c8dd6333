/*
 * Prepares the command line before Qt sees it. withAngle copies the arguments and appends "-angle"
 * when it is absent. earlyAnswer looks for a help or version flag and returns the text to print.
 * Both skip index 0, the program name, when looking for flags.
 */
#include "startupargs.h"

namespace startupargs {

QByteArrayList withAngle(int argc, char **argv)
{
    QByteArrayList args;
    bool hasAngle = false;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // Index 0 is skipped, so a program path spelled "-angle" does not count. For argv {prog,
        // -style, x}, the result is {prog, -style, x, -angle}.
        if (i > 0 && (arg == "-angle" || arg.startsWith("-angle=")))
            hasAngle = true;
        args.append(arg);
    }
    if (!hasAngle)
        args.append(QByteArrayLiteral("-angle"));
    return args;
}

EarlyAnswer earlyAnswer(int argc, char **argv, const QByteArray &displayName, const QByteArray &version)
{
    EarlyAnswer answer;
    // Scanning stops at the first help or version flag, so "-h -v" prints help and "-v -h" prints
    // the version; any other argument is passed over.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--version" || arg == "-v") {
            answer.handled = true;
            answer.text = displayName + ' ' + version + '\n';
            return answer;
        }
        if (arg == "--help" || arg == "-h") {
            answer.handled = true;
            // argv[0] names the program in the usage line; the fixed name appears only when argc
            // is zero.
            answer.text = "Usage: " + QByteArray(argc > 0 ? argv[0] : "VarelGroupControl") +
                          " [options]\n"
                          "Drives many Android phones at once through adb.\n\n"
                          "Options:\n"
                          "  -h, --help     show this text and exit\n"
                          "  -v, --version  show the version and exit\n"
                          "  --serve        run without a window: find phones, run jobs and serve the\n"
                          "                 automation interface (see varelctl) until SIGTERM\n"
                          "  --port N, --address A  with --serve: where the interface listens\n"
                          "                 (default: the settings, 127.0.0.1:8765)\n"
                          "  Qt's own options (-platform, -style, ...) are accepted too.\n\n"
                          "Files: the adb beside the program, else the one on PATH; the phone-side\n"
                          "server file \"scrcpy-server\" and the companion \"VarelMirror.apk\" beside\n"
                          "the program, else in ../share/varelgroupcontrol. The log \"varel_debug.log\"\n"
                          "is written beside the program, or in ~/.local/state/varelgroupcontrol when\n"
                          "that folder cannot be written ($XDG_STATE_HOME when set).\n";
            return answer;
        }
    }
    return answer;
}

} // namespace startupargs
