// Where OpenGL is missing (a virtual machine, a remote desktop) Qt Quick
// cannot create its context and aborts the program. This picks Qt Quick's
// software renderer instead, before the first window exists.
#pragma once

namespace scenegraphbackend {

// True when OpenGL works here: a context can be created and made current.
bool openGlWorks();

// Switches to the software renderer with one warning when OpenGL does not
// work. A backend the user chose (QT_QUICK_BACKEND) is left alone. Returns
// true when the software renderer was chosen.
bool chooseForThisMachine();

} // namespace scenegraphbackend
