#include "QuorvCore/Updates/CurlUpdateTransport.h"

#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Updates/UpdateFailure.h"
#include "QuorvCore/Updates/UpdateService.h"
#include "TLSTestServer.h"
#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

namespace quorv {
namespace {

using namespace std::chrono_literals;
using test::TLSTestServer;

constexpr const char* kDownloadURL = "https://downloads.example.com/quorvane/";

const ReleaseManifest kManifest{"2.0.0", 5, "2.17.0", "https://downloads.example.com/quorvane/2.0.0.deb",
                                std::string(64, 'e'), "New: shotlists."};

// The manifest padded with trailing spaces to exactly `size` bytes (still valid JSON).
std::string paddedManifest(std::size_t size)
{
    std::string body = kManifest.encode();
    body.resize(size, ' ');
    return body;
}

TLSTestServer::Responder replyWith(std::string bytes, bool thenStall = false)
{
    return [bytes = std::move(bytes), thenStall](const TLSTestServer::Request&, TLSTestServer::Reply& reply) {
        reply.write(bytes);
        if (thenStall)
            reply.stall();
    };
}

std::string okWithLength(const std::string& body)
{
    return test::responseHead("HTTP/1.1 200 OK", {"Content-Type: application/json",
                                                  "Content-Length: " + std::to_string(body.size())})
        + body;
}

// A loopback TLS server trusted through a certificate authority made for this test alone.
class UpdateTransportTest : public ::testing::Test {
protected:
    UpdateTransportTest()
    {
        std::ofstream(authorityFile_) << authority_.certificatePEM;
    }

    CurlUpdateTransport trustingTransport() const
    {
        return CurlUpdateTransport(CurlUpdateTransport::Options{authorityFile_, "*"});
    }

    UpdateService serviceFor(const std::string& manifestURL, std::chrono::milliseconds timeout = 20s) const
    {
        return UpdateService(ReleaseConfiguration{"Example Films", manifestURL, kDownloadURL, {}}, trustingTransport(),
                             timeout);
    }

    UpdateResult check(const UpdateService& service, std::stop_token token = {}) const
    {
        return service.check("1.0.0", 1, "2.36.0", std::move(token));
    }

    test::TempDir folder_;
    const std::filesystem::path authorityFile_ = folder_ / "authority.pem";
    const test::TestCertificate authority_ = test::makeCertificateAuthority("Quorvane Test Authority");
    const test::TestCertificate serverCertificate_ = test::makeLoopbackServerCertificate(authority_);
};

TEST_F(UpdateTransportTest, FetchesAnAvailableUpdateWithOnlyTheCheckHeaders)
{
    TLSTestServer server(serverCertificate_, replyWith(okWithLength(kManifest.encode())));
    EXPECT_EQ(check(serviceFor(server.url("/quorvane/manifest.json"))), UpdateResult::available(kManifest));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/quorvane/manifest.json");
    auto headers = requests[0].headers;
    std::sort(headers.begin(), headers.end());
    const std::string host = server.url("").substr(std::string("https://").size());
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Accept", "application/json"}, {"Host", host}, {"User-Agent", "Quorvane-Update-Check/1.0"}};
    EXPECT_EQ(headers, expected);
}

TEST_F(UpdateTransportTest, ReturnsTheResponseAsReceived)
{
    TLSTestServer server(serverCertificate_, replyWith(okWithLength("{}")));
    const UpdateRequest request{server.url("/m.json"), 20s, {}};
    const UpdateResponse response = trustingTransport()(request, {});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.finalURL, server.url("/m.json"));
    EXPECT_EQ(response.body, "{}");
    const std::pair<std::string, std::string> contentType{"Content-Type", "application/json"};
    EXPECT_NE(std::find(response.headers.begin(), response.headers.end(), contentType), response.headers.end());
}

TEST_F(UpdateTransportTest, BoundsTheManifestAndRefusesEverythingButItsOwn200)
{
    const std::string exactLimit = paddedManifest(kMaximumManifestBytes);
    const std::string overLimit = paddedManifest(kMaximumManifestBytes + 1);
    struct Case {
        const char* name;
        std::string reply;
        bool thenStall;
        std::optional<UpdateFailure::Code> expected; // nothing: the update is available
    };
    const Case cases[] = {
        {"announced 1 MiB", okWithLength(exactLimit), false, std::nullopt},
        {"chunked 1 MiB", test::responseHead("HTTP/1.1 200 OK", {"Transfer-Encoding: chunked"})
                              + test::chunked(exactLimit, 16'384), false, std::nullopt},
        // The body never comes: only refusing at the headers ends this without a time-out.
        {"announced 1 MiB and a byte", test::responseHead("HTTP/1.1 200 OK", {"Content-Length: 1048577"}), true,
         UpdateFailure::Code::serverRejected},
        {"announced beyond 64 bits", test::responseHead("HTTP/1.1 200 OK", {"Content-Length: 99999999999999999999999"}),
         true, UpdateFailure::Code::serverRejected},
        {"chunked 1 MiB and a byte", test::responseHead("HTTP/1.1 200 OK", {"Transfer-Encoding: chunked"})
                                         + test::chunked(overLimit, 16'384), true, UpdateFailure::Code::invalidManifest},
        {"404", test::responseHead("HTTP/1.1 404 Not Found", {"Content-Length: 0"}), true,
         UpdateFailure::Code::serverRejected},
        {"500", test::responseHead("HTTP/1.1 500 Internal Server Error", {"Content-Length: 0"}), true,
         UpdateFailure::Code::serverRejected},
        {"304", test::responseHead("HTTP/1.1 304 Not Modified", {}), true, UpdateFailure::Code::serverRejected},
        {"an interim 103 before the manifest",
         test::responseHead("HTTP/1.1 103 Early Hints", {"Link: </x>"}) + okWithLength(kManifest.encode()), false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLSTestServer server(serverCertificate_, replyWith(c.reply, c.thenStall));
        // A generous limit: any outcome here must come from the response, not from waiting.
        const UpdateService service = serviceFor(server.url("/manifest.json"), 60s);
        try {
            EXPECT_EQ(check(service), UpdateResult::available(kManifest));
            EXPECT_FALSE(c.expected);
        } catch (const UpdateFailure& failure) {
            EXPECT_EQ(failure.code(), c.expected);
        }
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(UpdateTransportTest, NeverFollowsARedirect)
{
    TLSTestServer server(serverCertificate_, [](const TLSTestServer::Request& request, TLSTestServer::Reply& reply) {
        if (request.target == "/manifest.json")
            reply.write(test::responseHead("HTTP/1.1 302 Found", {"Location: /real.json", "Content-Length: 0"}));
        else
            reply.write(okWithLength(kManifest.encode()));
    });
    try {
        check(serviceFor(server.url("/manifest.json")));
        ADD_FAILURE() << "checked";
    } catch (const UpdateFailure& failure) {
        EXPECT_EQ(failure.code(), UpdateFailure::Code::serverRejected);
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/manifest.json");
}

TEST_F(UpdateTransportTest, NeverSpeaksPlainHTTP)
{
    TLSTestServer server(serverCertificate_, replyWith(okWithLength(kManifest.encode())));
    std::string plain = server.url("/manifest.json");
    plain.replace(0, 5, "http");

    EXPECT_THROW(check(serviceFor(plain)), UpdateFailure);
    try {
        trustingTransport()(UpdateRequest{plain, 20s, {}}, {});
        ADD_FAILURE() << "fetched";
    } catch (const UpdateTransportError& error) {
        EXPECT_NE(std::string(error.what()).find("http"), std::string::npos) << error.what();
    }
    EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(UpdateTransportTest, ASilentServerRunsIntoTheTimeLimit)
{
    const std::string partial = test::responseHead("HTTP/1.1 200 OK", {"Content-Length: 400"}) + "{\"version\":";
    for (const std::string& reply : {std::string(), partial}) {
        SCOPED_TRACE(reply);
        TLSTestServer server(serverCertificate_, replyWith(reply, true));
        try {
            check(serviceFor(server.url("/manifest.json"), 200ms));
            ADD_FAILURE() << "checked";
        } catch (const UpdateTransportError& error) {
            EXPECT_EQ(error.code(), UpdateTransportError::Code::timedOut) << error.what();
        }
    }
}

TEST_F(UpdateTransportTest, CancellingEndsAStalledCheckPromptly)
{
    TLSTestServer server(serverCertificate_, replyWith("", true));
    const UpdateService service = serviceFor(server.url("/manifest.json"), 120s);
    std::stop_source stop;
    auto outcome = std::async(std::launch::async, [&] { return check(service, stop.get_token()); });
    ASSERT_TRUE(server.waitForRequests(1, 30s));

    const auto cancelled = std::chrono::steady_clock::now();
    stop.request_stop();
    // Far inside the time limit: only the cancellation can have ended it.
    ASSERT_EQ(outcome.wait_for(30s), std::future_status::ready);
    EXPECT_THROW(outcome.get(), Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 30s);
}

TEST_F(UpdateTransportTest, TrustsOnlyCertificatesOfTheGivenAuthorityForTheRightHost)
{
    const test::TestCertificate stranger = test::makeCertificateAuthority("Stranger Authority");
    TLSTestServer foreign(test::makeLoopbackServerCertificate(stranger), replyWith(okWithLength(kManifest.encode())));
    TLSTestServer own(serverCertificate_, replyWith(okWithLength(kManifest.encode())));
    std::string byName = own.url("/manifest.json");
    byName.replace(byName.find("127.0.0.1"), 9, "localhost");

    // The shipped transport trusts the system's authorities only; keep a proxy out of the way.
    ::setenv("NO_PROXY", "*", 1);
    const ReleaseConfiguration shipped{"P", own.url("/manifest.json"), kDownloadURL, {}};

    struct Case {
        const char* name;
        UpdateService service;
    };
    const Case cases[] = {
        {"certificate of another authority", serviceFor(foreign.url("/manifest.json"))},
        {"certificate for another name", serviceFor(byName)},
        {"default trust store", UpdateService(shipped)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            check(c.service);
            ADD_FAILURE() << "checked";
        } catch (const UpdateTransportError& error) {
            EXPECT_EQ(error.code(), UpdateTransportError::Code::tls) << error.what();
        }
    }
    EXPECT_TRUE(foreign.requests().empty());
    EXPECT_TRUE(own.requests().empty());
}

} // namespace
} // namespace quorv
