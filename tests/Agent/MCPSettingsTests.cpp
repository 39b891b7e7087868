/*
 * Checks how the agent server's port and auto-start choice are stored as JSON and turned into
 * configuration texts for clients. Loading reads mcp-settings.json in the given folder, fills in
 * defaults and rewrites the file in one fixed form, or throws and leaves a file of the wrong kind
 * untouched. The port's range isn't judged on loading; it is refused when the server starts.
 */
#include "QuorvCore/Agent/LocalMCPServer.h"
#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Agent/MCPSettings.h"
#include "QuorvCore/Support/CodingError.h"

#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace quorv {
namespace {

std::string fileText(const std::filesystem::path& path)
{
    // A file that can't be opened reads as an empty string.
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the function returns.
    std::ofstream(path) << text;
}

unsigned permissions(const std::filesystem::path& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Drops the file-type bits, so only the nine permission bits are compared.
    return info.st_mode & 0777;
}

TEST(MCPSettings, LoadingWritesTheCompleteFileBack)
{
    struct Case {
        const char* name;
        std::optional<std::string> stored; // nothing: no file
        std::int64_t port;
        bool autoStart;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"no file", std::nullopt, 8090, false, R"({"port":8090,"autoStart":false})"},
        {"only autoStart", R"({"autoStart": true})", 8090, true, R"({"port":8090,"autoStart":true})"},
        {"member order and extras", R"({"extra": [1], "autoStart": false, "port": 9000})", 9000, false,
         R"({"port":9000,"autoStart":false})"},
        {"out of range port kept", R"({"port":1023,"autoStart":true})", 1023, true, R"({"port":1023,"autoStart":true})"},
        {"large port kept", R"({"port":70000})", 70000, false, R"({"port":70000,"autoStart":false})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir storage;
        const auto file = storage / "mcp-settings.json";
        if (c.stored) {
            writeText(file, *c.stored);
            // Starts the file readable by others, so the 0600 expected below shows that loading
            // tightens it.
            std::filesystem::permissions(file, std::filesystem::perms(0644));
        }
        const MCPSettings settings = MCPSettings::load(storage.path());
        EXPECT_EQ(settings.port, c.port);
        EXPECT_EQ(settings.autoStart, c.autoStart);
        // Compared as text, so member order and spacing count: port comes first and the unknown
        // member extra is gone.
        EXPECT_EQ(fileText(file), c.written);
        EXPECT_EQ(permissions(file), 0600u);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(storage.path()), {}), 1); // no temporary left
    }
}

TEST(MCPSettings, RefusesMembersOfTheWrongKind)
{
    // Even 8090.0, whose value is whole, is refused as a port, and null doesn't fall back to the
    // default.
    for (const char* stored : {R"({"port":"8090"})", R"({"port":8090.7})", R"({"port":8090.0})",
                               R"({"autoStart":1})", "[]", "not json", R"({"port":null})"}) {
        SCOPED_TRACE(stored);
        test::TempDir storage;
        writeText(storage / "mcp-settings.json", stored);
        EXPECT_THROW(MCPSettings::load(storage.path()), CodingError);
        EXPECT_EQ(fileText(storage / "mcp-settings.json"), stored); // left as found
    }
}

TEST(MCPSettings, SavingFailsLoudlyWhenTheFolderIsMissing)
{
    test::TempDir storage;
    EXPECT_THROW(MCPSettings{}.save(storage / "missing"), std::system_error);
}

TEST(MCPSettings, TheServerRefusesAStoredPortOutOfRange)
{
    test::TempDir storage;
    writeText(storage / "mcp-settings.json", R"({"port":1023})");
    const MCPSettings settings = MCPSettings::load(storage.path());
    LocalMCPServer server(MCPHandlers{});
    EXPECT_THROW(server.start(settings.port), MCPError);
}

TEST(MCPSettings, ClientSnippets)
{
    const MCPSettings settings{1024, false};
    EXPECT_EQ(settings.url(), "http://127.0.0.1:1024/mcp");
    EXPECT_EQ(MCPSettings{}.url(), "http://127.0.0.1:8090/mcp");
    EXPECT_EQ(settings.codexConfiguration(), "[mcp_servers.quorvane]\nurl = \"http://127.0.0.1:1024/mcp\"");
    EXPECT_EQ(settings.hermesConfiguration(), "mcp_servers:\n  quorvane:\n    url: \"http://127.0.0.1:1024/mcp\"");
    EXPECT_EQ(settings.claudeConfiguration(), R"({
  "mcpServers": {
    "quorvane": {
      "type": "http",
      "url": "http://127.0.0.1:1024/mcp"
    }
  }
})");
    // This client launches the bridge program and hands it the URL through its environment, where
    // the others name the URL directly.
    EXPECT_EQ(settings.claudeDesktopConfiguration("/opt/quorvane/bin/quorv-mcp-bridge"), R"({
  "mcpServers": {
    "quorvane": {
      "command": "/opt/quorvane/bin/quorv-mcp-bridge",
      "env": {
        "QUORVANE_MCP_URL": "http://127.0.0.1:1024/mcp"
      }
    }
  }
})");
    // Only the file name is compared, so the test doesn't depend on the folder the program is in.
    EXPECT_EQ(MCPSettings::installedBridgePath().filename(), "quorv-mcp-bridge");
}

} // namespace
} // namespace quorv
