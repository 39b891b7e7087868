/*
 * Builds the two kinds of request for the folder panel. The root id tells them apart: add() leaves
 * it unset and the request non-modal, while locate() fills it in and makes the request modal.
 */
#include "App/Model/FolderRequest.h"

namespace quorv {

FolderRequest FolderRequest::add()
{
    FolderRequest request;
    request.title = QStringLiteral("Choose a footage folder or drive. Your originals stay in place.");
    request.acceptLabel = QStringLiteral("Add to Library");
    return request;
}

FolderRequest FolderRequest::locate(std::string rootID, const QString& rootName)
{
    FolderRequest request;
    request.rootID = std::move(rootID);
    request.title = QStringLiteral("Locate ") + rootName + QStringLiteral(" to reconnect its original footage.");
    request.acceptLabel = QStringLiteral("Reconnect");
    request.modal = true;
    return request;
}

} // namespace quorv
