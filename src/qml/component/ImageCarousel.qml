import QtQuick 2.15
import UIBase 1.0

// Picture adverts that slide by one at a time. Pointing at a picture or a
// page mark holds the slide show; a click opens the picture's link.
Item {
    id: carousel

    property int interval: 10000
    readonly property alias count: ads.count
    readonly property alias currentIndex: view.currentIndex
    readonly property bool held: pictureHover.containsMouse || marks.hovered

    // Links open web pages only.
    function addItem(item) {
        if (!item || !item.image)
            return
        var link = item.link && /^https?:\/\//i.test(String(item.link)) ? String(item.link) : ""
        ads.append({ image: String(item.image), link: link })
    }
    function clear() { ads.clear() }
    function setInterval(ms) {
        if (ms > 0)
            interval = ms
    }
    function advance() {
        if (ads.count >= 2)
            view.currentIndex = (view.currentIndex + 1) % ads.count
    }

    ListModel { id: ads }

    ListView {
        id: view
        anchors.fill: parent
        clip: true
        orientation: ListView.Horizontal
        interactive: false
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 400
        model: ads
        delegate: Image {
            width: view.width
            height: view.height
            source: model.image
            fillMode: Image.Stretch
            asynchronous: true
        }
    }

    MouseArea {
        id: pictureHover
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: view.currentIndex >= 0 && view.currentIndex < ads.count
                     && ads.get(view.currentIndex).link.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: {
            if (view.currentIndex < 0 || view.currentIndex >= ads.count)
                return
            var link = ads.get(view.currentIndex).link
            if (link.length > 0)
                Qt.openUrlExternally(link)
        }
    }

    Row {
        id: marks
        property bool hovered: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 10
        visible: ads.count >= 2
        Repeater {
            model: ads.count
            Rectangle {
                width: 20
                height: 5
                radius: 2
                color: index === view.currentIndex ? FluentTheme.controlAccent : "#80ffffff"
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onContainsMouseChanged: {
                        marks.hovered = containsMouse
                        if (containsMouse)
                            view.currentIndex = index
                    }
                }
            }
        }
    }

    Timer {
        id: slideTimer
        objectName: "slideTimer"
        interval: carousel.interval
        repeat: true
        running: ads.count >= 2 && !carousel.held && carousel.visible
        onTriggered: carousel.advance()
    }
}
