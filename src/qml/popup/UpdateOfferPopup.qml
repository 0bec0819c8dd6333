import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import UIBase 1.0
import VarelGroupControl 1.0

// The offer of a newer version: "Ok" takes it, "Skip" stops offering this
// version; a forced update has neither "Skip" nor "Cancel" and cannot be
// dismissed. Links in the text open in the browser (web pages only).
FluentPopup {
    id: popup
    objectName: "updateOfferPopup"

    property bool must: false

    signal taken()
    signal skipped()

    title: qsTr("Tips")
    panelWidth: must ? 320 : 386
    panelHeight: Math.max(170, messageText.implicitHeight + 28 + 12 + 48 + 32)
    closePolicy: must ? T.Popup.NoAutoClose : (T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside)

    FluentPanel {
        anchors.centerIn: parent
        width: popup.panelWidth
        height: popup.panelHeight
        normalColor: FluentTheme.windowBackground
        shadow: true
        margins: 16

        FluentText {
            id: titleText
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            height: 28
            font.bold: true
            text: popup.title
        }
        FluentIconButton {
            objectName: "updateOfferClose"
            anchors.top: parent.top
            anchors.right: parent.right
            width: 28; height: 28
            visible: !popup.must
            iconCode: FluentIconGlyph.glyph("chromeClose")
            onClicked: popup.close()
        }

        FluentText {
            id: messageText
            objectName: "updateOfferText"
            anchors.top: titleText.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            wrapMode: Text.Wrap
            textFormat: Text.RichText
            text: popup.message
            onLinkActivated: function (link) {
                if (/^https?:\/\//i.test(link))
                    Qt.openUrlExternally(link)
            }
        }

        Row {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            FluentFilledButton {
                objectName: "updateOfferOk"
                width: 96
                accent: true
                text: qsTr("Ok")
                onClicked: {
                    popup.close()
                    popup.taken()
                }
            }
            FluentFilledButton {
                objectName: "updateOfferSkip"
                width: 96
                visible: !popup.must
                text: qsTr("Skip")
                onClicked: {
                    popup.close()
                    popup.skipped()
                }
            }
            FluentFilledButton {
                objectName: "updateOfferCancel"
                width: 96
                visible: !popup.must
                text: qsTr("Cancel")
                onClicked: popup.close()
            }
        }
    }
}
