import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A pop-up menu; submenu entries are drawn as FluentMenuItem. A submenu's
// own entry can run primaryAction when clicked and show menuIconSource.
T.Menu {
    id: menu

    property var primaryAction: null
    property url menuIconSource: ""

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 5
    margins: 0
    overlap: 1
    font.family: FluentTheme.fontFamily
    font.pointSize: FluentTheme.textSize

    delegate: FluentMenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        implicitWidth: {
            var widest = 0
            for (var i = 0; i < count; ++i) {
                var item = menu.itemAt(i)
                if (item)
                    widest = Math.max(widest, item.implicitWidth)
            }
            return widest
        }
        model: menu.contentModel
        interactive: Window.window ? contentHeight + menu.topPadding + menu.bottomPadding > Window.window.height : false
        clip: true
        spacing: 0
        currentIndex: menu.currentIndex
        T.ScrollBar.vertical: FluentScrollBar {}
    }

    background: Rectangle {
        objectName: "background"
        implicitWidth: 160
        implicitHeight: 32
        radius: 4
        color: FluentTheme.menuBackground
        border.width: 1
        border.color: FluentTheme.divider
    }
}
