/*
 * Answers a resource read by trying the address forms in turn: the exact statistics address, then
 * a job address, then a clip address. For the last two the path is decoded and cut into pieces;
 * the first piece selects the job or clip, and the rest selects the record or still to return.
 * Pictures are loaded through readPreview, and every answer is wrapped as a single content entry.
 * The helpers refuse by throwing, and readResource translates content errors on their way out.
 */
#include "QuorvCore/Agent/AgentResources.h"

#include "QuorvCore/Agent/AgentAddresses.h"
#include "QuorvCore/Agent/ClipRecord.h"
#include "QuorvCore/Agent/LibraryStatistics.h"
#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Agent/PreviewFiles.h"
#include "QuorvCore/Agent/ToolResults.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Indexing/LibraryJobs.h"
#include "QuorvCore/Search/CLIPEncoder.h"
#include "QuorvCore/Support/Base64.h"
#include "QuorvCore/Support/RawURL.h"

#include <optional>
#include <utility>
#include <vector>

namespace quorv::QuorvMCP {

namespace {

using Json = nlohmann::json;

// Never returns, so callers can dereference an optional right after the check that calls this.
[[noreturn]] void invalidParams(const char* detail)
{
    throw MCPError(MCPError::Kind::invalidParams, detail);
}

// Gives 0 to 15, or -1 for a character that is not a hexadecimal digit; both letter cases are
// accepted.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Nothing when a "%" is not followed by two hexadecimal digits: such an address does not
// parse as a URL.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it, while
        // "%41" passes.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, the code of "/". Decoding runs before the path is cut, so
        // an encoded slash separates pieces just as a plain one does.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// The address split as described above, when it parses as a quorv URL of that host.
std::optional<std::vector<std::string>> pathPieces(const std::string& uri, std::string_view host)
{
    const std::optional<RawURL> url = RawURL::parse(uri);
    if (!url || url->scheme != "quorv" || url->host != host)
        return std::nullopt;
    const std::optional<std::string> path = percentDecoded(url->path);
    if (!path)
        return std::nullopt;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= path->size()) {
        // Without a further slash the end of the path closes the last piece, and start then moves
        // past the size and ends the loop. "/c1//metadata" yields "c1" and "metadata"; an empty
        // path yields no pieces.
        const std::size_t slash = std::min(path->find('/', start), path->size());
        if (slash > start)
            pieces.push_back(path->substr(start, slash - start));
        start = slash + 1;
    }
    return pieces;
}

Json textContent(const std::string& uri, const Json& value)
{
    return {{"contents", Json::array({{{"uri", uri}, {"mimeType", "application/json"}, {"text", json(value)}}})}};
}

// The picture bytes are Base64-encoded because a JSON string can only hold text.
Json imageContent(const std::string& uri, const std::string& jpeg)
{
    return {{"contents", Json::array({{{"uri", uri}, {"mimeType", "image/jpeg"}, {"blob", base64Encode(jpeg)}}})}};
}

Json readClipResource(const std::string& uri, const std::vector<std::string>& pieces, const Catalogue& catalogue)
{
    if (pieces.size() < 2)
        invalidParams("Unknown clip");
    const Clip clip = catalogue.requireClip(pieces[0]);
    // The count is checked too, so a further piece after "metadata" is not ignored: it falls
    // through to the refusal below.
    if (pieces.size() == 2 && pieces[1] == "metadata")
        return textContent(uri, ClipRecord(SearchHit{clip, std::nullopt, std::nullopt}, catalogue, true));

    const std::vector<PreviewFrame> frames = catalogue.frames(clip.id);
    std::optional<std::string> path;
    // A clip without stills has no contact sheet address to serve; the emptiness check also guards
    // front(), which needs at least one element.
    if (pieces.size() == 2 && pieces[1] == "contact-sheet" && !frames.empty()) {
        path = contactSheetPath(frames.front());
    } else if (pieces.size() == 3 && pieces[1] == "frame") {
        for (const PreviewFrame& frame : frames)
            if (frame.id == pieces[2]) {
                // The file path comes from the matching record; the address only supplies the id
                // to compare.
                path = frame.path;
                break;
            }
    }
    if (!path)
        invalidParams("Unknown preview resource");
    return imageContent(uri, readPreview(catalogue, *path, clip.id, clip.revision));
}

Json readJobResource(const std::string& uri, const std::vector<std::string>& pieces, const Catalogue& catalogue,
                     const LibraryJobs& jobs)
{
    if (pieces.size() != 3 || pieces[1] != "frame")
        invalidParams("Unknown job resource");
    const LibraryJob job = jobs.get(pieces[0]);
    // Points into the local job's frames, so it stays valid until this function returns.
    const PreviewFrame* still = nullptr;
    for (const PreviewFrame& frame : job.frames)
        if (frame.id == pieces[2]) {
            still = &frame;
            break;
        }
    // One refusal covers a job lacking its clip or revision and an unknown still id. It must
    // precede the dereferences below, which use the revision stored with the job rather than the
    // clip's current one.
    if (!job.clipID || !job.revision || !still)
        invalidParams("Unknown range frame");
    return imageContent(uri, readPreview(catalogue, still->path, *job.clipID, *job.revision));
}

Json read(const std::string& uri, const Catalogue& catalogue, const LibraryJobs& jobs,
          const std::filesystem::path& modelFolder)
{
    if (uri == kStatsURI)
        return textContent(uri, stats(catalogue, CLIPEncoder::available(modelFolder)));
    // A different host or an address that does not parse gives nothing here and moves on to the
    // clip form. Once the host is "job", a bad path is refused there and never tried as a clip.
    if (const std::optional<std::vector<std::string>> jobPieces = pathPieces(uri, "job"))
        return readJobResource(uri, *jobPieces, catalogue, jobs);
    const std::optional<std::vector<std::string>> clipPieces = pathPieces(uri, "clip");
    if (!clipPieces)
        invalidParams("Unknown resource");
    return readClipResource(uri, *clipPieces, catalogue);
}

} // namespace

// Lists the same constant that read compares against, so the listed address can be read back
// unchanged.
Json listResources()
{
    return {{"resources",
             Json::array({{
                 {"name", "Library statistics"},
                 {"uri", kStatsURI},
                 {"description", "Connected folders and preparation coverage"},
                 {"mimeType", "application/json"},
             }})}};
}

Json readResource(const Json& params, const Catalogue& catalogue, const LibraryJobs& jobs,
                  const std::filesystem::path& modelFolder)
{
    // The order matters: contains guards the lookup, because operator[] on a const object requires
    // the key to exist.
    if (!params.is_object() || !params.contains("uri") || !params["uri"].is_string())
        invalidParams("Supply the resource uri");
    // Only content errors are translated; the invalid params errors thrown by the helpers pass
    // through as they are.
    try {
        return read(params["uri"].get<std::string>(), catalogue, jobs, modelFolder);
    } catch (const ContentAccessError& error) {
        throw MCPError(MCPError::Kind::invalidRequest, std::string(error.agentCode()) + ": " + error.what());
    }
}

} // namespace quorv::QuorvMCP
