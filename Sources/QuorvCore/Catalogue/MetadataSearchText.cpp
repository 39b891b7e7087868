/*
 * Joins labels and values in field order and folds the whole once at the end; a field with an
 * empty value still adds its separator.
 */
#include "QuorvCore/Catalogue/MetadataSearchText.h"

#include "QuorvCore/Support/Unicode.h"

namespace quorv {

std::string metadataSearchText(const MediaMetadata& metadata)
{
    std::string text;
    for (const MetadataField& field : metadata.fields) {
        if (!text.empty())
            text += ' ';
        text += field.label;
        text += ' ';
        text += field.value;
    }
    return foldText(text);
}

} // namespace quorv
