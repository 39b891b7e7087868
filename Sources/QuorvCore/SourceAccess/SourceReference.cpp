/*
 * Turns a folder path into a description of the volume it lives on and compares such descriptions.
 * `inspect` needs a folder that exists: it asks the probe for the volume and passes the answer to
 * `describe`, which works on its arguments alone. Texts are stored as they come and brought to NFC
 * only when compared, so an accented letter matches whether it is one code point or a letter plus
 * a combining mark.
 */
#include "QuorvCore/SourceAccess/SourceReference.h"

#include "QuorvCore/Records/LibraryRoot.h"
#include "QuorvCore/SourceAccess/VolumeProbe.h"
#include "QuorvCore/Support/ASCIIText.h"
#include "QuorvCore/Support/RawURL.h"
#include "QuorvCore/Support/StandardPath.h"
#include "QuorvCore/Support/Unicode.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace quorv {

namespace {

// Two absent values are equal, but an absent value differs from a present one, even an empty one.
bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    if (!a || !b)
        return !a && !b;
    return toNFC(*a) == toNFC(*b);
}

} // namespace

SourceReference SourceReference::inspect(const std::filesystem::path& folder)
{
    return inspect(folder, VolumeProbe::system());
}

SourceReference SourceReference::inspect(const std::filesystem::path& folder, VolumeProbe& probe)
{
    struct stat info {};
    // Only success matters here; `info` is not read. Without this check a missing folder would
    // still get a reference, since the volume is found from the path text.
    if (stat(folder.c_str(), &info) != 0)
        throw std::filesystem::filesystem_error("Cannot examine the folder", folder,
                                                std::error_code(errno, std::generic_category()));
    return describe(probe.volumeContaining(folder), folder);
}

SourceReference SourceReference::describe(const std::optional<Volume>& volume, const std::filesystem::path& folder)
{
    const std::string folderPath = standardizedPath(folder);
    SourceReference reference;
    if (!volume) {
        // Same identity as a volume mounted at "/" without a UUID, so both describe a folder
        // alike.
        reference.kind = "local";
        reference.identity = "local:/";
        reference.subfolder = folderPath.substr(folderPath.starts_with('/') ? 1 : 0);
        return reference;
    }
    reference.subfolder = volume->relativePath(folderPath);
    const std::string& volumeIdentity = volume->uuid ? *volume->uuid : volume->path;
    if (!volume->network) {
        reference.kind = "local";
        reference.identity = "local:" + volumeIdentity;
        return reference;
    }
    reference.kind = "nas";
    if (volume->remountAddress)
        reference.remountURL = credentialFreeURL(*volume->remountAddress);
    // The address comes first because it stays the same when the share is mounted elsewhere; a
    // mount point does not.
    reference.identity = reference.remountURL ? "share:" + *reference.remountURL : "network:" + volumeIdentity;
    return reference;
}

std::optional<std::string> SourceReference::credentialFreeURL(std::string_view url)
{
    const std::optional<RawURL> parts = RawURL::parse(url);
    if (!parts)
        return std::nullopt;
    const std::string scheme = asciiLowercased(parts->scheme);
    // The test uses the lower-cased copy, while the result below is built from the scheme as
    // written.
    if (scheme != "smb" && scheme != "afp" && scheme != "nfs")
        return std::nullopt;
    if (!parts->hasAuthority || parts->host.empty())
        return std::nullopt;
    std::string text = parts->scheme + "://" + asciiLowercased(parts->host);
    if (parts->port && !parts->port->empty())
        text += ":" + *parts->port;
    return text + parts->path;
}

bool SourceReference::matches(const LibraryRoot& root) const
{
    if (!root.sourceIdentity)
        return true;
    // A root with an identity but no stored relative path matches no reference.
    return root.volumeRelativePath && toNFC(kind) == toNFC(root.sourceType) &&
           toNFC(identity) == toNFC(*root.sourceIdentity) && toNFC(subfolder) == toNFC(*root.volumeRelativePath);
}

bool SourceReference::operator==(const SourceReference& other) const
{
    return toNFC(kind) == toNFC(other.kind) && toNFC(identity) == toNFC(other.identity) &&
           sameText(remountURL, other.remountURL) && toNFC(subfolder) == toNFC(other.subfolder);
}

} // namespace quorv
