import QtQuick 2.15
import VarelGroupControl 1.0

// Copies the clipboard of the first selected phone to the computer: while
// active, the phone's "dumpsys clipboard" is read every 1.2 s and a text
// that differs from the last one copied goes to the computer's clipboard.
Item {
    id: sync

    property bool active: false
    // Serials of the selected phones, asked at each round.
    property var selectedSerials: function () { return [] }
    property string lastClipboardText: ""

    function clipboardTextOf(output) {
        // Blanks only: the rest must come from the same line.
        var m = /(?:mClipData|data|clip)[ \t]*[:=][ \t]*([^\r\n]*)/i.exec(String(output))
        return m ? m[1].trim() : ""
    }
    function acceptClipboardText(text) {
        return text.length > 0 && text !== lastClipboardText && text !== "null" && text.length < 2000
    }
    function syncClipboard() {
        var serials = selectedSerials()
        if (serials.length === 0)
            return
        var text = clipboardTextOf(AdbCommandBridge.runSync(serials[0], ["shell", "dumpsys", "clipboard"], 3000))
        if (!acceptClipboardText(text))
            return
        lastClipboardText = text
        clipboardWriter.text = text
        clipboardWriter.selectAll()
        clipboardWriter.copy()
        clipboardWriter.text = ""
    }

    Timer {
        interval: 1200
        repeat: true
        running: sync.active
        onTriggered: sync.syncClipboard()
    }
    TextEdit { id: clipboardWriter; visible: false }
}
