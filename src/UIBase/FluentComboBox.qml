import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A drop-down list: the list opens right below the box, as wide as it, and
// a chosen row becomes the current index and is reported as activated.
// With translateText the row texts are looked up in translateContext when
// shown, so model texts can stay untranslated source texts.
T.ComboBox {
    id: control

    property int textPixelSize: Math.round(FluentTheme.textSize * 4 / 3)
    property color backgroundColor: FluentTheme.checkBoxBackground
    property color borderColor: FluentTheme.scrollBar
    property color popupColor: FluentTheme.menuBackground
    property color highlightColor: FluentTheme.filledButton
    property bool translateText: false
    property string translateContext: "FluentComboBox"

    function shownText(raw) {
        var value = raw === undefined || raw === null ? "" : String(raw)
        return translateText ? qsTranslate(translateContext, value) : value
    }

    implicitWidth: 100
    implicitHeight: 30
    leftPadding: 8
    rightPadding: 28
    hoverEnabled: true
    font.family: FluentTheme.fontFamily
    font.pixelSize: textPixelSize

    delegate: T.ItemDelegate {
        id: row
        width: ListView.view ? ListView.view.width : control.width
        height: 32
        hoverEnabled: true
        leftPadding: 8
        rightPadding: 8
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: control.shownText(control.textRole
                                    ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole])
                                    : modelData)
            font: control.font
            color: FluentTheme.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: 3
            color: row.highlighted || row.hovered ? control.highlightColor : "transparent"
        }
    }

    indicator: Canvas {
        id: chevron
        x: control.width - width - 10
        y: (control.height - height) / 2
        width: 10
        height: 6
        contextType: "2d"
        property color strokeColor: control.enabled ? FluentTheme.text : FluentTheme.textDisabled
        onStrokeColorChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 1.2
            ctx.strokeStyle = strokeColor
            ctx.beginPath()
            ctx.moveTo(0.5, 0.5)
            ctx.lineTo(width / 2, height - 0.5)
            ctx.lineTo(width - 0.5, 0.5)
            ctx.stroke()
        }
    }

    contentItem: Text {
        text: control.currentIndex < 0 ? "" : control.shownText(control.displayText)
        font: control.font
        color: control.enabled ? FluentTheme.text : FluentTheme.textDisabled
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 30
        radius: 3
        color: control.backgroundColor
        border.width: 1
        border.color: control.borderColor
        opacity: control.enabled ? 1.0 : 0.6
    }

    popup: T.Popup {
        y: control.height
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        padding: 2

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: FluentScrollBar {}
        }

        background: Rectangle {
            radius: 3
            color: control.popupColor
            border.width: 1
            border.color: FluentTheme.divider
        }
    }
}
