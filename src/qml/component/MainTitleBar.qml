import QtQuick 2.15
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../device/GridLogic.js" as GridLogic

// The main window's title bar: logo, name and version, the link texts and
// the window buttons. It moves its window; a double click maximises it.
Rectangle {
    id: titleBar

    property var window: null
    // The name before the version.
    property string title: ""
    // Rich texts whose links take the theme's grey ("##"): { text, shown }.
    property var links: []
    property bool linksHidden: false

    height: 40
    color: FluentTheme.titleBar

    FluentDragMoveWindowArea {
        anchors.fill: parent
        dragWindow: titleBar.window
        enableDoubleClickedShowMax: true
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 26

        Row {
            spacing: 8
            anchors.verticalCenter: parent.verticalCenter
            Image {
                width: 26; height: 26
                source: "qrc:/image/tray/logo.png"
                sourceSize: Qt.size(26, 26)
                anchors.verticalCenter: parent.verticalCenter
            }
            FluentText {
                anchors.verticalCenter: parent.verticalCenter
                font.bold: true
                text: titleBar.title + "  " + Qt.application.version
            }
        }
        Repeater {
            model: titleBar.links
            FluentText {
                objectName: "titleLink" + index
                anchors.verticalCenter: parent.verticalCenter
                visible: !titleBar.linksHidden && modelData.shown
                textFormat: Text.RichText
                text: GridLogic.colourLinks(modelData.text, FluentTheme.textDisabled)
                // Served texts may carry any link; only web pages are opened.
                onLinkActivated: function (link) {
                    if (/^https?:\/\//i.test(link))
                        Qt.openUrlExternally(link)
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        height: parent.height
        FluentIconButton {
            width: 46; height: titleBar.height; radius: 0
            iconCode: FluentIconGlyph.glyph("chromeMinimize")
            onClicked: titleBar.window.showMinimized()
        }
        FluentIconButton {
            width: 46; height: titleBar.height; radius: 0
            visible: !!titleBar.window && titleBar.window.visibility === Window.Windowed
            iconCode: FluentIconGlyph.glyph("chromeMaximize")
            onClicked: titleBar.window.showMaximized()
        }
        FluentIconButton {
            width: 46; height: titleBar.height; radius: 0
            visible: !!titleBar.window && (titleBar.window.visibility === Window.Maximized
                                           || titleBar.window.visibility === Window.FullScreen)
            iconCode: FluentIconGlyph.glyph("chromeRestore")
            onClicked: titleBar.window.showNormal()
        }
        FluentIconButton {
            objectName: "mainCloseButton"
            width: 46; height: titleBar.height; radius: 0
            hoveredColor: "#e81123"
            iconCode: FluentIconGlyph.glyph("chromeClose")
            onClicked: titleBar.window.close()
        }
    }

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: FluentTheme.divider }
}
