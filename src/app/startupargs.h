// The argument vector handed to the application object.
#pragma once

#include <QByteArrayList>

namespace startupargs {

// A copy of the arguments with "-angle" appended, unless an argument after the
// program name already is "-angle" or starts with "-angle=".
QByteArrayList withAngle(int argc, char **argv);

} // namespace startupargs
