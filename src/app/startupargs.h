// The argument vector handed to the application object.
#pragma once

#include <QByteArrayList>

namespace startupargs {

// A copy of the arguments with "-angle" appended, unless an argument after the
// program name already is "-angle" or starts with "-angle=".
QByteArrayList withAngle(int argc, char **argv);

// What the program answers on its own before any display is opened.
struct EarlyAnswer
{
    bool handled = false; // true: print `text` and exit with `exitCode`
    QByteArray text;
    int exitCode = 0;
};

// "--help"/"-h" and "--version"/"-v" (the first one given wins). Every other
// argument is left to Qt and the program, so no option Qt knows is refused.
EarlyAnswer earlyAnswer(int argc, char **argv, const QByteArray &displayName, const QByteArray &version);

} // namespace startupargs
