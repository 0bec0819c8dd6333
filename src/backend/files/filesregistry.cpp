// One phone's file manager for the documents: its view model and models.
#include "bridge.h"
#include "files/filemanagerviewmodel.h"
#include "files/remotefilemodel.h"
#include "files/transferlistmodel.h"

namespace backend {

void registerFilesTypes(const char *module)
{
    qmlRegisterType<files::FileManagerViewModel>(module, 1, 0, "FileManagerViewModel");
    qmlRegisterUncreatableType<files::RemoteFileModel>(
        module, 1, 0, "RemoteFileModel", QStringLiteral("RemoteFileModel belongs to a FileManagerViewModel"));
    qmlRegisterUncreatableType<files::TransferListModel>(
        module, 1, 0, "TransferListModel", QStringLiteral("TransferListModel belongs to a FileManagerViewModel"));
}

} // namespace backend
