/*
 * Fetches one update response over HTTPS, or throws. Each call builds its own handles and its own
 * Exchange, then perform drives the transfer while libcurl calls onHeader and onBody on the same
 * thread, so the Exchange needs no lock. The callbacks collect the response, or record a refusal
 * and abort. The result is settled in a fixed order: Cancelled from perform, then the refusal,
 * then libcurl's error sorted by errorCode, and only then the response.
 */
#include "QuorvCore/Updates/CurlUpdateTransport.h"

#include "QuorvCore/Support/ASCIIText.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Updates/Internal/CurlHandles.h"
#include "QuorvCore/Updates/UpdateFailure.h"

#include <charconv>
#include <limits>

namespace quorv {

namespace {

// State one exchange shares with libcurl's callbacks.
struct Exchange {
    // Lets onHeader ask libcurl for the status code.
    CURL* easy = nullptr;
    UpdateResponse response;
    // Set when a callback ended the exchange on purpose; thrown instead of curl's write error.
    std::optional<UpdateFailure> refusal;
    // The Content-Length the current response announced, if any.
    std::optional<std::uint64_t> announcedLength;
};

// A length too large for 64 bits counts as the largest one: it is over the limit either way.
std::optional<std::uint64_t> parseLength(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<std::uint64_t>::max();
    // The whole text must be digits: "12, 12", "-1" and empty text give no length. The response
    // then counts as unannounced, and onBody alone enforces the limit.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Called once per header line, the status line and the closing empty line included.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* context)
{
    Exchange& exchange = *static_cast<Exchange*>(context);
    const std::size_t length = size * count;
    const std::string_view line(data, length);

    if (line.starts_with("HTTP/")) { // a new response begins (after an interim 1xx, say)
        exchange.response.headers.clear();
        exchange.announcedLength.reset();
        return length;
    }
    // Only the empty line that closes the headers gets past this block; a line without a colon is
    // skipped.
    if (!trimmedASCIIWhitespace(line).empty()) {
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view name = trimmedASCIIWhitespace(line.substr(0, colon));
            const std::string_view value = trimmedASCIIWhitespace(line.substr(colon + 1));
            exchange.response.headers.emplace_back(name, value);
            // When the header is repeated, the last one decides.
            if (equalsIgnoringASCIICase(name, "Content-Length"))
                exchange.announcedLength = parseLength(value);
        }
        return length;
    }

    long status = 0;
    curl_easy_getinfo(exchange.easy, CURLINFO_RESPONSE_CODE, &status);
    // An interim response is not the answer, so the transfer goes on to the next status line.
    if (status >= 100 && status < 200)
        return length;
    // A length equal to the limit still passes.
    if (status != 200 || (exchange.announcedLength && *exchange.announcedLength > kMaximumManifestBytes)) {
        exchange.refusal = UpdateFailure(UpdateFailure::Code::serverRejected);
        // Any count other than the length received makes libcurl abort the transfer.
        return 0;
    }
    return length;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* context)
{
    Exchange& exchange = *static_cast<Exchange*>(context);
    const std::size_t length = size * count;
    // Tested before appending, so the stored body stays within the limit even when no length was
    // announced.
    if (exchange.response.body.size() + length > kMaximumManifestBytes) {
        exchange.refusal = UpdateFailure(UpdateFailure::Code::invalidManifest);
        return 0;
    }
    exchange.response.body.append(data, length);
    return length;
}

// Sorts libcurl's codes into the few kinds callers tell apart. A connection that closes before the
// announced length (CURLE_PARTIAL_FILE) counts as a connection failure; codes not listed become
// other.
UpdateTransportError::Code errorCode(CURLcode result)
{
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        return UpdateTransportError::Code::timedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return UpdateTransportError::Code::tls;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return UpdateTransportError::Code::connection;
    default:
        return UpdateTransportError::Code::other;
    }
}

void throwIfFailed(CURLMcode result)
{
    if (result != CURLM_OK)
        throw UpdateTransportError(UpdateTransportError::Code::other, curl_multi_strerror(result));
}

// Removes the easy handle from the multi handle before either is cleaned up.
struct MultiMembership {
    CURLM* multi;
    CURL* easy;
    ~MultiMembership() { curl_multi_remove_handle(multi, easy); }
};

CurlList headerList(const UpdateRequest& request)
{
    CurlList headers;
    for (const auto& [name, value] : request.headers) {
        // libcurl copies the string, so the temporary is enough. On failure it returns null and
        // leaves the old list alone, which headers still owns and frees.
        curl_slist* appended = curl_slist_append(headers.get(), (name + ": " + value).c_str());
        if (!appended)
            throw UpdateTransportError(UpdateTransportError::Code::other, "Out of memory");
        // After the first append the returned head is the one already owned; without the release,
        // reset would free the list it is about to hold.
        headers.release();
        headers.reset(appended);
    }
    return headers;
}

// Runs the exchange until it ends, waking at once when a stop is requested. Returns
// libcurl's outcome; throws Cancelled.
CURLcode perform(CURLM* multi, CURL* easy, const std::stop_token& token)
{
    throwIfFailed(curl_multi_add_handle(multi, easy));
    const MultiMembership membership{multi, easy};
    // curl_multi_wakeup may be called from another thread, which makes it fit for a stop callback.
    // Declared after membership, the callback is destroyed first, and its destructor waits for a
    // running call, so no wake-up comes after perform has returned.
    const std::stop_callback wakeOnStop(token, [multi] { curl_multi_wakeup(multi); });

    int running = 1;
    while (running) {
        throwIfFailed(curl_multi_perform(multi, &running));
        // Checked after each round, so a stop seen here wins even over a transfer that has just
        // finished.
        throwIfCancelled(token);
        // Returns early on socket activity, a libcurl timer or a wake-up; 1000 ms is only the
        // upper bound.
        if (running)
            throwIfFailed(curl_multi_poll(multi, nullptr, 0, 1000, nullptr));
    }

    CURLcode result = CURLE_OK;
    int queued = 0;
    // The multi handle holds one transfer, so at most one finished message sets the result.
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    return result;
}

} // namespace

UpdateResponse CurlUpdateTransport::operator()(const UpdateRequest& request, std::stop_token token) const
{
    initialiseCurl();
    const CurlEasy easy(curl_easy_init());
    const CurlMulti multi(curl_multi_init());
    if (!easy || !multi)
        throw UpdateTransportError(UpdateTransportError::Code::other, "Out of memory");
    // libcurl keeps a pointer to this list, as it does to errorText, so both must live until the
    // transfer ends.
    const CurlList headers = headerList(request);

    Exchange exchange;
    exchange.easy = easy.get();
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // A 3xx therefore reaches onHeader as the final status and is refused there.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host; the peer check alone covers only the
    // chain.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options_.certificateAuthorities) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, options_.certificateAuthorities->c_str());
        // Clears the default certificate directory, which libcurl would otherwise consult beside
        // the given file. The cast passes a real pointer through the variadic call.
        curl_easy_setopt(handle, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    if (options_.noProxy)
        curl_easy_setopt(handle, CURLOPT_NOPROXY, options_.noProxy->c_str());
    // Keeps a proxy's reply to CONNECT away from onHeader, which would otherwise read it as a
    // response.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Covers the whole exchange, connecting included; libcurl takes 0 as no limit.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // Keeps libcurl from using signals for timeouts, which does not suit a program with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);

    const CURLcode result = perform(multi.get(), handle, token);
    if (exchange.refusal)
        throw *exchange.refusal;
    // The buffer stays empty when libcurl has no detail to add, so the general text for the code
    // steps in.
    if (result != CURLE_OK)
        throw UpdateTransportError(errorCode(result), errorText[0] ? errorText : curl_easy_strerror(result));

    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &exchange.response.status);
    const char* finalURL = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &finalURL) == CURLE_OK && finalURL)
        exchange.response.finalURL = finalURL;
    // A member is not moved implicitly on return; without std::move the body would be copied.
    return std::move(exchange.response);
}

} // namespace quorv
