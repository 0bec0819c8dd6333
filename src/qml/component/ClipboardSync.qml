import QtQuick 2.15
import VarelGroupControl 1.0

// Copies the clipboard of the first selected phone to the computer: while
// active, the phone's "dumpsys clipboard" is read every 1.2 s and a text
// that differs from the last one copied goes to the computer's clipboard.
// The read never waits on the phone: its answer comes back in a callback,
// and a phone whose read is still out is not asked again until it answers.
Item {
    id: sync

    property bool active: false
    // Serials of the selected phones, asked at each round.
    property var selectedSerials: function () { return [] }
    property string lastClipboardText: ""
    // Serial -> true while that phone's read is out.
    property var reading: ({})
    readonly property int readTimeoutMs: 3000
    // Counts the times the copying was turned on or off: an answer to a read
    // made before the last change is stale.
    property int generation: 0
    onActiveChanged: generation++

    function clipboardTextOf(output) {
        // Blanks only: the rest must come from the same line.
        var m = /(?:mClipData|data|clip)[ \t]*[:=][ \t]*([^\r\n]*)/i.exec(String(output))
        return m ? m[1].trim() : ""
    }
    function acceptClipboardText(text) {
        return text.length > 0 && text !== lastClipboardText && text !== "null" && text.length < 2000
    }
    function takeClipboardText(output) {
        var text = clipboardTextOf(output)
        if (!acceptClipboardText(text))
            return
        lastClipboardText = text
        clipboardWriter.text = text
        clipboardWriter.selectAll()
        clipboardWriter.copy()
        clipboardWriter.text = ""
    }
    function syncClipboard() {
        var serials = selectedSerials()
        if (serials.length === 0)
            return
        var serial = serials[0]
        if (reading[serial])
            return
        reading[serial] = true
        var asked = generation
        AdbCommandBridge.runWithCallback(serial, ["shell", "dumpsys", "clipboard"], readTimeoutMs, sync,
                                         function (output, success) {
            delete reading[serial]
            // A phone that went (or was deselected) meanwhile is skipped.
            if (!success || !sync.active || asked !== sync.generation || selectedSerials().indexOf(serial) < 0)
                return
            takeClipboardText(output)
        })
    }

    Timer {
        interval: 1200
        repeat: true
        running: sync.active
        onTriggered: sync.syncClipboard()
    }
    TextEdit { id: clipboardWriter; visible: false }
}
