import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A menu entry: an optional icon (an image for application submenus, else an
// accent glyph), the text, and a chevron for submenus. persistentAction runs
// on click without closing the menu.
T.MenuItem {
    id: item

    property string iconCode: ""
    property string iconFontFamily: FluentTheme.iconFontFamily
    property var persistentAction: null

    readonly property url submenuIcon: subMenu && subMenu.menuIconSource ? subMenu.menuIconSource : ""
    readonly property bool hasIcon: iconCode.length > 0 || submenuIcon.toString().length > 0

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 32
    leftPadding: hasIcon ? 36 : 10
    rightPadding: subMenu ? 28 : 10
    hoverEnabled: true
    font.family: FluentTheme.fontFamily
    font.pointSize: FluentTheme.textSize

    onTriggered: {
        if (subMenu && typeof subMenu.primaryAction === "function")
            subMenu.primaryAction()
    }

    // A persistent entry handles the click itself and keeps the menu open.
    MouseArea {
        anchors.fill: parent
        enabled: typeof item.persistentAction === "function"
        visible: enabled
        hoverEnabled: false
        onClicked: item.persistentAction()
    }

    contentItem: Text {
        text: item.text
        font: item.font
        color: item.enabled ? FluentTheme.text : FluentTheme.textDisabled
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Item {
        x: 8
        y: (item.height - height) / 2
        width: 20
        height: 20
        visible: item.hasIcon
        Image {
            anchors.fill: parent
            visible: item.submenuIcon.toString().length > 0
            source: item.submenuIcon
            fillMode: Image.PreserveAspectFit
            sourceSize: Qt.size(20, 20)
        }
        FluentIcon {
            anchors.centerIn: parent
            visible: item.iconCode.length > 0 && item.submenuIcon.toString().length === 0
            iconCode: item.iconCode
            iconFontFamily: item.iconFontFamily
            iconSize: 16
            iconColor: FluentTheme.controlAccent
        }
    }

    arrow: FluentIcon {
        x: item.width - width - 8
        y: (item.height - height) / 2
        visible: item.subMenu
        iconCode: "\ue48e"
        iconSize: 12
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 32
        radius: 4
        color: item.highlighted || item.hovered ? FluentTheme.menuHoverd : "transparent"
    }
}
