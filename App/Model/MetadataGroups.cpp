/*
 * Regroups a flat list of metadata fields for display. Each field is first normalised, which can
 * change its section and label, and is then filed under the resulting section name.
 * summarySections() works on that output, so its name tests see the rewritten names.
 */
#include "App/Model/MetadataGroups.h"

#include <algorithm>
#include <map>

namespace quorv {

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement is never itself scanned for
    // another match.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

MetadataField normalised(MetadataField field)
{
    replaceAll(field.section, " · vide", " · Video");
    replaceAll(field.section, " · soun", " · Audio");
    replaceAll(field.section, " · meta", " · Metadata");
    static const std::string separator = " · ";
    if (field.label.starts_with("Format ")) {
        if (const std::size_t at = field.label.find(separator); at != std::string::npos) {
            // Section "Track 1 · vide" with label "Format 2 · codec" ends as section "Track 1 ·
            // Video · Format 2" and label "codec". The prefix must be copied before the label is
            // cut.
            field.section += separator + field.label.substr(0, at);
            field.label = field.label.substr(at + separator.size());
        }
    }
    return field;
}

} // namespace

std::vector<MetadataGroup> groupMetadata(const std::vector<MetadataField>& fields)
{
    std::vector<MetadataGroup> groups;
    std::map<std::string, std::size_t> positions;
    for (const MetadataField& stored : fields) {
        MetadataField field = normalised(stored);
        // groups.size() is the index a new group is about to get, so the map and the vector stay
        // in step; a known name keeps its first index.
        auto [position, added] = positions.try_emplace(field.section, groups.size());
        if (added)
            groups.push_back({field.section, {}});
        groups[position->second].fields.push_back(std::move(field));
    }
    return groups;
}

std::set<std::string> summarySections(const std::vector<MetadataGroup>& groups)
{
    std::set<std::string> names;
    for (const MetadataGroup& group : groups)
        if (!group.name.starts_with("Embedded") && !group.name.ends_with("Tags") &&
            group.name.find(" · Format ") == std::string::npos)
            names.insert(group.name);
    return names;
}

} // namespace quorv
