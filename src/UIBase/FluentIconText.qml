import QtQuick 2.15

// One glyph of the icon font (the same control as FluentIcon, kept under
// both names).
FluentIcon {
}
