/*
 * Exercises UpdateService without a network by giving it a transport function that the test
 * controls. A check passes through configuration, request, response and manifest before versions
 * are compared, and the tests follow that path. They fix which failure code each stage reports,
 * the exact request sent, and how a release is weighed against the running version, build and
 * system. Errors thrown by the transport itself must reach the caller as they are.
 */
#include "QuorvCore/Updates/UpdateService.h"

#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Updates/UpdateFailure.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorv {
namespace {

constexpr const char* kManifestURL = "https://updates.example.com/quorvane/manifest.json";
// Its download host is the one manifestFor uses, so manifests built there pass the host rule
// unless a test spoils something else.
const ReleaseConfiguration kConfiguration{"Example Films", kManifestURL, "https://downloads.example.com/quorvane/", {}};

// Takes the versions as plain text and doesn't check them, which lets cases supply malformed ones
// such as "1.03.0" or "2.30".
ReleaseManifest manifestFor(std::string version, std::int64_t build, std::string minimumSystem)
{
    return ReleaseManifest{std::move(version), build, std::move(minimumSystem),
                           "https://downloads.example.com/quorvane/q.deb", std::string(64, 'c'), "Notes."};
}

// The final URL defaults to the requested one, meaning no redirect took place. Tests pass another
// to imitate a redirect.
UpdateResponse okResponse(std::string body, std::string finalURL = kManifestURL)
{
    return UpdateResponse{200, std::move(finalURL), {{"Content-Type", "application/json"}}, std::move(body)};
}

// A transport that answers every request with one fixed response and remembers the requests.
struct FixedTransport {
    explicit FixedTransport(UpdateResponse fixed) : response(std::move(fixed)) {}

    UpdateResponse response;
    std::vector<UpdateRequest> requests;

    // The returned function holds a pointer to this object, so the FixedTransport must stay in
    // place and outlive the service that uses it.
    UpdateTransport function()
    {
        return [this](const UpdateRequest& request, std::stop_token) {
            requests.push_back(request);
            return response;
        };
    }
};

// What the user reads for each failure.
std::string_view descriptionOf(UpdateFailure::Code code)
{
    // The texts are written out here rather than taken from the library, so any change in wording
    // there fails the tests.
    switch (code) {
    case UpdateFailure::Code::notConfigured:
        return "Update checks will be available when the release download is configured.";
    case UpdateFailure::Code::invalidManifest:
        return "The update information could not be verified. Try again later.";
    case UpdateFailure::Code::serverRejected:
        return "The update server could not be reached. Try again when connected.";
    }
    return {};
}

// The failure code a check throws (its description checked on the way), or nothing when it returns.
std::optional<UpdateFailure::Code> failureOf(const std::function<void()>& check)
{
    // Only UpdateFailure becomes a code. Transport errors and cancellation pass through and fail
    // the calling test.
    try {
        check();
    } catch (const UpdateFailure& failure) {
        EXPECT_EQ(failure.what(), descriptionOf(failure.code()));
        return failure.code();
    }
    return std::nullopt;
}

TEST(UpdateService, UnconfiguredChecksMakeNoRequest)
{
    // One row has no URLs and one lacks the download URL. The others use http, a user name or a
    // fragment, showing that an unsuitable URL counts as not configured at all.
    const ReleaseConfiguration unconfigured[] = {
        {"P", {}, {}, {}},
        {"P", "http://updates.example.com/m.json", "https://downloads.example.com/", {}},
        {"P", kManifestURL, {}, {}},
        {"P", kManifestURL, "https://user@downloads.example.com/", {}},
        {"P", "https://updates.example.com/m.json#latest", "https://downloads.example.com/", {}},
    };
    for (const ReleaseConfiguration& configuration : unconfigured) {
        SCOPED_TRACE(configuration.encode());
        // The prepared answer offers version 9.0.0, so a service that asked anyway would find an
        // update instead of failing.
        FixedTransport transport{okResponse(manifestFor("9.0.0", 1, "2.0.0").encode())};
        const UpdateService service(configuration, transport.function());
        EXPECT_EQ(failureOf([&] { service.check("1.0.0", 1, "2.36.0"); }), UpdateFailure::Code::notConfigured);
        EXPECT_TRUE(transport.requests.empty());
    }
}

TEST(UpdateService, AsksForTheManifestWithExactlyTheCheckHeaders)
{
    FixedTransport transport{okResponse(manifestFor("1.0.0", 1, "2.0.0").encode())};
    const UpdateService service(kConfiguration, transport.function());
    // The offered release equals the running version and build, so the check succeeds with nothing
    // to install.
    EXPECT_EQ(service.check("1.0.0", 1, "2.36.0"), UpdateResult::current());

    ASSERT_EQ(transport.requests.size(), 1u);
    const UpdateRequest& request = transport.requests.front();
    EXPECT_EQ(request.url, kManifestURL);
    EXPECT_EQ(request.timeout, std::chrono::seconds(20));
    // Comparing whole vectors fixes the order as well as the content, and an additional header
    // would fail too.
    const std::vector<std::pair<std::string, std::string>> headers{{"Accept", "application/json"},
                                                                   {"User-Agent", "Quorvane-Update-Check/1.0"}};
    EXPECT_EQ(request.headers, headers);
    EXPECT_EQ(service.configuration(), kConfiguration);
}

TEST(UpdateService, ComparesTheReleaseWithTheRunningVersions)
{
    using Kind = UpdateResult::Kind;
    struct Case {
        const char* name;
        ReleaseManifest manifest;
        const char* currentVersion;
        std::int64_t currentBuild;
        const char* system;
        std::optional<Kind> expected; // nothing: the check fails as an invalid manifest
    };
    // The version decides first and the build only breaks ties: 1.2.2 with build 99 is still older
    // than 1.2.3 with build 7. The minimum system matters only for a newer release, so an old
    // release that needs 3.0.0 is simply current. All version texts must parse, even when the
    // release is not newer, as the last row shows.
    const Case cases[] = {
        {"newer version", manifestFor("1.3.0", 1, "2.30.0"), "1.2.3", 7, "2.36.0", Kind::available},
        {"newer minor beats a higher patch", manifestFor("1.10.0", 1, "2.30.0"), "1.9.9", 7, "2.36.0", Kind::available},
        {"same version, higher build", manifestFor("1.2.3", 8, "2.30.0"), "1.2.3", 7, "2.36.0", Kind::available},
        {"same version, same build", manifestFor("1.2.3", 7, "2.30.0"), "1.2.3", 7, "2.36.0", Kind::current},
        {"same version, lower build", manifestFor("1.2.3", 6, "2.30.0"), "1.2.3", 7, "2.36.0", Kind::current},
        {"lower version, higher build", manifestFor("1.2.2", 99, "2.30.0"), "1.2.3", 7, "2.36.0", Kind::current},
        {"minimum system equal", manifestFor("2.0.0", 1, "2.36.0"), "1.2.3", 7, "2.36.0", Kind::available},
        {"minimum system higher", manifestFor("2.0.0", 1, "2.37.0"), "1.2.3", 7, "2.36.0", Kind::requiresNewerMacOS},
        {"minimum system higher in patch", manifestFor("2.0.0", 1, "2.36.1"), "1.2.3", 7, "2.36.0",
         Kind::requiresNewerMacOS},
        {"not newer, system too old", manifestFor("1.2.3", 7, "3.0.0"), "1.2.3", 7, "2.36.0", Kind::current},
        {"two-part application version", manifestFor("1.3.0", 1, "2.30.0"), "1.2", 7, "2.36.0", std::nullopt},
        {"two-part system version", manifestFor("1.3.0", 1, "2.30.0"), "1.2.3", 7, "2.36", std::nullopt},
        {"leading zero in the release", manifestFor("1.03.0", 1, "2.30.0"), "1.2.3", 7, "2.36.0", std::nullopt},
        {"malformed minimum system", manifestFor("1.3.0", 1, "2.30"), "1.2.3", 7, "2.36.0", std::nullopt},
        {"old release, malformed system", manifestFor("1.0.0", 1, "2.30.0"), "1.2.3", 7, "x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The manifest travels as encoded JSON, so each case also passes through decoding and
        // validation before the comparison.
        FixedTransport transport{okResponse(c.manifest.encode())};
        const UpdateService service(kConfiguration, transport.function());
        if (!c.expected) {
            EXPECT_EQ(failureOf([&] { service.check(c.currentVersion, c.currentBuild, c.system); }),
                      UpdateFailure::Code::invalidManifest);
            continue;
        }
        const UpdateResult result = service.check(c.currentVersion, c.currentBuild, c.system);
        EXPECT_EQ(result.kind, *c.expected);
        // A current result carries no manifest. The other two kinds carry the complete one,
        // including a release the running system is too old for.
        if (*c.expected == Kind::current)
            EXPECT_FALSE(result.manifest);
        else
            EXPECT_EQ(result.manifest, c.manifest);
    }
}

TEST(UpdateService, RefusesResponsesThatAreNotTheManifestItself)
{
    const std::string valid = manifestFor("2.0.0", 1, "2.0.0").encode();
    // A body of nothing but spaces would be an invalidManifest by itself. Paired with a foreign
    // final URL it must give serverRejected, which proves that the URL is checked before the body.
    const std::string twoMiB(2 * 1024 * 1024, ' ');
    struct Case {
        const char* name;
        UpdateResponse response;
        std::optional<UpdateFailure::Code> expected;
    };
    // The status rows carry a valid body and the right URL, so the status alone refuses them. Even
    // 304 and 302 count as rejections. The size rows pad the manifest with trailing spaces, which
    // JSON permits, so the two differ only in length: at the limit passes, one byte more fails.
    const Case cases[] = {
        {"status 404", {404, kManifestURL, {}, valid}, UpdateFailure::Code::serverRejected},
        {"status 500", {500, kManifestURL, {}, valid}, UpdateFailure::Code::serverRejected},
        {"status 304", {304, kManifestURL, {}, valid}, UpdateFailure::Code::serverRejected},
        {"status 302", {302, kManifestURL, {}, valid}, UpdateFailure::Code::serverRejected},
        {"final URL elsewhere", okResponse(valid, "https://mirror.example.net/manifest.json"),
         UpdateFailure::Code::serverRejected},
        {"final URL with a query", okResponse(valid, std::string(kManifestURL) + "?x=1"),
         UpdateFailure::Code::serverRejected},
        {"no final URL", {200, std::nullopt, {}, valid}, UpdateFailure::Code::serverRejected},
        {"final URL elsewhere and a 2 MiB body", okResponse(twoMiB, "https://mirror.example.net/m.json"),
         UpdateFailure::Code::serverRejected},
        {"final URL as written", okResponse(valid), std::nullopt},
        {"not JSON", okResponse("<html></html>"), UpdateFailure::Code::invalidManifest},
        {"a manifest of another shape", okResponse(R"({"version":"2.0.0"})"), UpdateFailure::Code::invalidManifest},
        {"exactly 1 MiB", okResponse(valid + std::string(kMaximumManifestBytes - valid.size(), ' ')), std::nullopt},
        {"1 MiB and a byte", okResponse(valid + std::string(kMaximumManifestBytes + 1 - valid.size(), ' ')),
         UpdateFailure::Code::invalidManifest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedTransport transport{c.response};
        const UpdateService service(kConfiguration, transport.function());
        // The inner expectation runs only if check returns. When it throws, failureOf reports the
        // code and the kind is never looked at.
        EXPECT_EQ(failureOf([&] { EXPECT_EQ(service.check("1.0.0", 1, "2.36.0").kind, UpdateResult::Kind::available); }),
                  c.expected);
    }
}

TEST(UpdateService, ComparesFinalURLsInTheirNormalForm)
{
    // A URL without a path and the same URL ending in "/" are equal in normal form, so this is not
    // taken for a redirect. An added query, by contrast, is refused in the test above.
    const ReleaseConfiguration bareHost{"P", "https://updates.example.com", "https://downloads.example.com/quorvane/", {}};
    FixedTransport transport{okResponse(manifestFor("2.0.0", 1, "2.0.0").encode(), "https://updates.example.com/")};
    const UpdateService service(bareHost, transport.function());
    EXPECT_EQ(service.check("1.0.0", 1, "2.36.0").kind, UpdateResult::Kind::available);
}

TEST(UpdateService, PassesTransportErrorsThroughUnchanged)
{
    // The return type is spelled out because a body that only throws would otherwise deduce void
    // and not fit the transport's signature.
    const UpdateService timingOut(kConfiguration, [](const UpdateRequest&, std::stop_token) -> UpdateResponse {
        throw UpdateTransportError(UpdateTransportError::Code::timedOut, "Operation timed out after 20000 milliseconds");
    });
    try {
        timingOut.check("1.0.0", 1, "2.36.0");
        ADD_FAILURE() << "checked";
    } catch (const UpdateTransportError& error) {
        // Both code and message must survive, so a timeout is not folded into serverRejected with
        // its general text.
        EXPECT_EQ(error.code(), UpdateTransportError::Code::timedOut);
        EXPECT_STREQ(error.what(), "Operation timed out after 20000 milliseconds");
    }

    std::stop_source stop;
    const UpdateService cancelled(kConfiguration, [](const UpdateRequest&, std::stop_token token) -> UpdateResponse {
        throwIfCancelled(token);
        return {};
    });
    // Stopping before the check makes the outcome certain without a second thread: the transport
    // finds its token already stopped and throws. Cancelled must come out as itself, not as an
    // update failure.
    stop.request_stop();
    EXPECT_THROW(cancelled.check("1.0.0", 1, "2.36.0", stop.get_token()), Cancelled);
}

} // namespace
} // namespace quorv
