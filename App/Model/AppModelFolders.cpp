// AppModel: connecting footage folders (through the folder panel or a drop), pointing a
// source at its new place, and mounting a network share from a typed address.
#include "App/Model/AppModel.h"

#include "App/Platform/DesktopServices.h"
#include "QuorvCore/SourceAccess/SourceReference.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/RawURL.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace quorv {

namespace {

// Folders reach the catalogue in two ways: as the answer to a request kept in folderRequest_, or
// directly through addFolder. folderChosen takes the pending request and uses its root ID to
// decide between relocating a known source and adding a new one. Both then do the catalogue work
// in a task and, on success, reload and start an indexing run. Network shares take a separate path
// that only hands a cleaned address to the desktop and connects no source itself.
std::filesystem::path folderPath(const QUrl& folder)
{
    return std::filesystem::path(QFile::encodeName(folder.toLocalFile()).toStdString());
}

bool isSMBScheme(const std::string& scheme)
{
    std::string lower = scheme;
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes. "SMB" and "Smb" both become "smb".
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "smb";
}

// The address to hand to the desktop: an smb URL without user, password, query and
// fragment and with its host in lower case; none when the text is no such address.
std::optional<std::string> shareAddress(const QString& typed)
{
    const std::string text = typed.toStdString();
    const std::optional<RawURL> url = RawURL::parse(text);
    if (!url || url->scheme.empty() || !isSMBScheme(url->scheme))
        return std::nullopt;
    std::optional<std::string> credentialFree = SourceReference::credentialFreeURL(text);
    // Parsed a second time because this rewritten text, not the typed one, is what leaves the
    // function.
    if (!credentialFree || !RawURL::parse(*credentialFree))
        return std::nullopt;
    return credentialFree;
}

} // namespace

void AppModel::chooseFolder()
{
    // One request at a time: it stays pending until folderChosen takes it.
    if (folderRequest_)
        return;
    // Stored before the signal, so a receiver that answers at once finds it.
    folderRequest_ = FolderRequest::add();
    emit folderRequested(*folderRequest_);
}

void AppModel::reconnectRoot()
{
    const std::optional<LibraryRoot> root = selectedRoot();
    if (!root || folderRequest_)
        return;
    // The request carries the root's ID, so the answer applies to this source even if the
    // selection changes meanwhile.
    folderRequest_ = FolderRequest::locate(root->id, QString::fromStdString(root->name));
    emit folderRequested(*folderRequest_);
}

void AppModel::folderChosen(const QUrl& folder)
{
    // Taken out before any check, so an empty answer also ends the request and the next one can
    // open. An answer without a pending request does nothing.
    const std::optional<FolderRequest> request = std::exchange(folderRequest_, std::nullopt);
    if (!request || folder.isEmpty())
        return;
    if (request->rootID)
        locateSource(*request->rootID, folder);
    else
        addFolder(folder);
}

void AppModel::addFolder(const QUrl& folder)
{
    whenStarted([this, folder] {
        if (!folder.isLocalFile()) {
            setMessage(QStringLiteral("Drop a footage folder or drive to add it to your library."));
            return;
        }
        // Tested when the callback runs, not when the folder was dropped. The folder is not
        // remembered, so it has to be added again after pausing.
        if (progress_.running) {
            setMessage(QStringLiteral("Pause preparation before connecting another folder."));
            return;
        }
        Catalogue& catalogue = *catalogue_;
        tasks_.start(
            this, [&catalogue, path = folderPath(folder)](std::stop_token stop) { catalogue.connectSource(path, stop); },
            [this](TaskOutcome<std::monostate> outcome) {
                try {
                    outcome.value();
                } catch (const Cancelled&) {
                    // Cancellation is silent: no message, no reload and no run.
                    return;
                } catch (const std::exception& error) {
                    setMessage(QString::fromUtf8(error.what()));
                    return;
                }
                reload();
                // These three filters are cleared so that an earlier choice of folder, source or
                // issues does not hide the new footage.
                setSelectedDirectoryID(std::nullopt);
                setSelectedRootID(std::nullopt);
                setShowOnlyIssues(false);
                startIndexing(true);
            });
    });
}

void AppModel::locateSource(const std::string& rootID, const QUrl& folder)
{
    whenStarted([this, rootID, folder] {
        Catalogue& catalogue = *catalogue_;
        tasks_.start(
            this,
            [&catalogue, rootID, path = folderPath(folder)](std::stop_token stop) {
                catalogue.locateSource(rootID, path, stop);
            },
            [this](TaskOutcome<std::monostate> outcome) {
                try {
                    outcome.value();
                } catch (const Cancelled&) {
                    return;
                } catch (const std::exception& error) {
                    setMessage(QString::fromUtf8(error.what()));
                    return;
                }
                // Unlike addFolder, this keeps the current selection, as the source keeps its ID
                // and only its path is new.
                reload();
                startIndexing(true);
            });
    });
}

void AppModel::connectNAS()
{
    setShowNASConnection(true);
}

void AppModel::mountNAS()
{
    const std::optional<std::string> address = shareAddress(nasAddress_);
    if (!address) {
        setMessage(QStringLiteral("Enter an SMB address, such as smb://server/share."));
        return;
    }
    // The message changes only when the desktop returns a notice.
    if (std::optional<QString> notice = desktop_.openURL(QUrl(QString::fromStdString(*address))))
        setMessage(std::move(notice));
}

} // namespace quorv
