import QtQuick 2.15
import UIBase 1.0

// A button of the file manager as wide as its text in every language.
FluentButton {
    id: button
    height: 32
    width: Math.max(64, metrics.advanceWidth + 28)
    TextMetrics {
        id: metrics
        text: button.text
        font.pixelSize: button.textPixelSize
    }
}
