// What the archive home's editorial sections need beyond the published fields: the
// collection editor's blank test and clip drops on collection cards.
#include "App/Model/AppModel.h"

#include "App/Model/Values/QmlConversions.h"
#include "QuorvCore/Support/Unicode.h"

namespace quorv {

namespace {

const QString kClipPrefix = QStringLiteral("quorv-clip:");
constexpr qsizetype kPrefixLength = 11;

} // namespace

bool AppModel::collectionNameBlank() const
{
    return trimWhitespaceAndNewlines(collectionName_.toStdString()).empty();
}

bool AppModel::dropClipOnCollection(const QVariant& text, const QString& collectionID)
{
    const std::optional<QString> payload = qml::optionalText(text);
    if (!payload || !payload->startsWith(kClipPrefix))
        return false;
    const Clip* clip = snapshot_.clip(payload->mid(kPrefixLength).toStdString());
    if (!clip)
        return false;
    lane_.run([this, clipID = clip->id, collectionID = collectionID.toStdString()](CommandLane::Done done) {
        // Decided at the command's turn: an earlier drop of the same clip has applied by then.
        const auto entry = collectionMemberships_.find(clipID);
        if (entry != collectionMemberships_.end() && entry->second.contains(collectionID)) {
            done();
            return;
        }
        mutateOrganization(
            [clipID, collectionID](Catalogue& catalogue) { catalogue.setMembership(clipID, collectionID, true); },
            std::move(done));
    });
    return true;
}

} // namespace quorv
