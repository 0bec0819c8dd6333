#include "startupargs.h"

namespace startupargs {

QByteArrayList withAngle(int argc, char **argv)
{
    QByteArrayList args;
    bool hasAngle = false;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (i > 0 && (arg == "-angle" || arg.startsWith("-angle=")))
            hasAngle = true;
        args.append(arg);
    }
    if (!hasAngle)
        args.append(QByteArrayLiteral("-angle"));
    return args;
}

} // namespace startupargs
