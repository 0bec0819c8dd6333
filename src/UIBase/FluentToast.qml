import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// The short feedback popup: a coloured glyph and one line of text near the
// top of the window, gone after a time that grows with the severity.
T.Popup {
    id: toast

    property string message: ""
    property string iconCode: "\uea87"
    property color iconColor: "#0f7b0f"

    function show(msg, code, colour, duration) {
        message = msg
        iconCode = code
        iconColor = colour
        hideTimer.interval = duration
        open()
        hideTimer.restart()
    }
    // Glyphs of the embedded icon font for the classic info (F167), warning (E7BA)
    // and error (EB90) icons, as FluentIconGlyph maps them.
    function showInfo(msg) { show(msg, "\uea87", "#0f7b0f", 1500) }
    function showSuccess(msg) { showInfo(msg) }
    function showWarning(msg) { show(msg, "\uf561", "#f7630c", 2000) }
    function showWarn(msg) { showWarning(msg) }
    function showError(msg) { show(msg, "\ue876", "#c42b1c", 3000) }

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: 75
    height: 40
    width: contentRow.implicitWidth + 24
    padding: 0
    modal: false
    focus: false
    closePolicy: T.Popup.NoAutoClose

    Timer {
        id: hideTimer
        onTriggered: toast.close()
    }

    contentItem: Item {
        Row {
            id: contentRow
            anchors.centerIn: parent
            spacing: 8
            FluentIcon {
                anchors.verticalCenter: parent.verticalCenter
                iconCode: toast.iconCode
                iconColor: toast.iconColor
                iconSize: 18
            }
            FluentText {
                anchors.verticalCenter: parent.verticalCenter
                text: toast.message
            }
        }
    }

    background: Rectangle {
        radius: 4
        color: FluentTheme.menuBackground
        border.width: 1
        border.color: FluentTheme.divider
    }
}
