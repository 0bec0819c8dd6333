import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The quick actions on the selected phones, in the order of VarelActions.
FluentMenu {
    id: menu
    objectName: "varelActionsMenu"

    property var mainWindow: null

    title: qsTr("Varel actions")
    width: Math.max(135 * LanguageManage.getMenuScale(), implicitWidth)

    function run(actionId) {
        var serials = DeviceListViewModel.getSelectedDevicesSerials()
        if (serials.length === 0) {
            if (mainWindow)
                mainWindow.showSelectDeviceTips()
            return
        }
        VarelActions.performAction(actionId, serials)
        if (actionId === VarelActions.QAI_SCREENSHOT && mainWindow)
            mainWindow.showOperationCompletedTips()
    }

    Instantiator {
        model: VarelActions.model
        delegate: FluentMenuItem {
            objectName: "varelAction_" + model.actionId
            text: qsTranslate("VarelActions", model.actionName)
            onTriggered: menu.run(model.actionId)
        }
        onObjectAdded: function (index, object) { menu.insertItem(index, object) }
        onObjectRemoved: function (index, object) { menu.removeItem(object) }
    }
}
