/*
 * Sends each message as a blocking libcurl POST and sorts the result into three outcomes. The
 * constructor sets the options that hold for the life of the handle, while post() sets the
 * headers, body and sink of one exchange and clears them afterwards. collectBody fills the sink
 * during the transfer, and post() reads it once the transfer is over.
 */
#include "bridge/EndpointClient.h"

#include <curl/curl.h>

#include <stdexcept>

namespace quorv {

// The handle can be null after construction; the EndpointClient constructor tests for that and
// throws, and curl_easy_cleanup accepts null.
struct EndpointClient::Session {
    CURL* handle = curl_easy_init();
    ~Session() { curl_easy_cleanup(handle); }
};

namespace {

struct ReplySink {
    std::string body;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
};

// Counts the body as it arrives; returning less than offered makes libcurl abort the
// transfer, so an oversized reply is never held whole.
std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* userData)
{
    auto& sink = *static_cast<ReplySink*>(userData);
    const std::size_t bytes = size * count;
    // With a limit of 10 and 8 bytes held, a chunk of 2 still fits and a chunk of 3 stops the
    // transfer.
    if (sink.body.size() + bytes > sink.maxBytes) {
        sink.tooLarge = true;
        return 0;
    }
    sink.body.append(data, bytes);
    return bytes;
}

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

HeaderList requestHeaders(const std::string& protocolVersion)
{
    // These replace libcurl's own Content-Type and Accept; an empty "Expect:" stops it from
    // asking for 100-continue on large bodies. "Name;" is libcurl's way to send an empty value.
    const std::string version = protocolVersion.empty() ? std::string("MCP-Protocol-Version;")
                                                        : "MCP-Protocol-Version: " + protocolVersion;
    HeaderList list;
    for (const std::string& header : {std::string("Content-Type: application/json"),
                                      std::string("Accept: application/json, text/event-stream"), version,
                                      std::string("Expect:")}) {
        curl_slist* extended = curl_slist_append(list.get(), header.c_str());
        // On failure the old list is untouched and still owned by `list`, so the throw frees it.
        // On success the returned head includes the old nodes, so release() has to come before
        // reset(), which would otherwise free them.
        if (!extended)
            throw std::bad_alloc();
        list.release();
        list.reset(extended);
    }
    return list;
}

} // namespace

EndpointClient::EndpointClient(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxReplyBytes)
    : session_(std::make_unique<Session>())
    , maxReplyBytes_(maxReplyBytes)
{
    CURL* curl = session_->handle;
    if (!curl)
        throw std::runtime_error("libcurl could not create a session");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The "*" matches every host, which also overrides proxy settings taken from the environment.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
}

EndpointClient::~EndpointClient() = default;

EndpointReply EndpointClient::post(std::string_view body, const std::string& protocolVersion)
{
    CURL* curl = session_->handle;
    const HeaderList headers = requestHeaders(protocolVersion);
    ReplySink sink;
    sink.maxBytes = maxReplyBytes_;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    // libcurl keeps this pointer without copying, so `body` must stay valid until the transfer
    // ends. A string_view need not be null-terminated, hence the explicit size.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode result = curl_easy_perform(curl);
    // The handle outlives this call: drop the pointers into locals before they go away.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);

    // Tested before the result code: the abort in collectBody also makes curl_easy_perform fail,
    // which would otherwise be reported as noResponse.
    if (sink.tooLarge)
        return {EndpointReply::Outcome::rejected, {}};
    if (result != CURLE_OK)
        return {EndpointReply::Outcome::noResponse, {}};
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return {EndpointReply::Outcome::rejected, {}};
    return {EndpointReply::Outcome::accepted, std::move(sink.body)};
}

} // namespace quorv
