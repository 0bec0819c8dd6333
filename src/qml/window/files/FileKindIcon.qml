import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// What an entry is at a glance: a folder, a link, a page for a file, a
// crossed box for devices, pipes and sockets.
Item {
    id: icon
    property int kind: 0 // RemoteEntry::Kind
    width: 18
    height: 18

    FluentIcon {
        anchors.centerIn: parent
        visible: icon.kind === 1 || icon.kind === 2
        iconSize: 16
        iconCode: icon.kind === 1 ? FluentIconGlyph.folderOpenGlyph : FluentIconGlyph.linkGlyph
        iconColor: icon.kind === 1 ? "#d9a53b" : FluentTheme.text
    }
    // A page with a folded corner.
    Rectangle {
        visible: icon.kind === 0
        anchors.centerIn: parent
        width: 12
        height: 15
        radius: 1
        color: "transparent"
        border.width: 1
        border.color: FluentTheme.text
        Rectangle { anchors.top: parent.top; anchors.right: parent.right; width: 4; height: 4; color: FluentTheme.text }
    }
    Rectangle {
        visible: icon.kind >= 3
        anchors.centerIn: parent
        width: 13
        height: 13
        color: "transparent"
        border.width: 1
        border.color: FluentTheme.textDisabled
        Rectangle { anchors.centerIn: parent; width: 15; height: 1; rotation: 45; color: FluentTheme.textDisabled }
    }
}
