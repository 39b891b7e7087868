// The agent server's one persisted setting, "mcp-settings.json" in the storage folder
// (compact, "port" before "autoStart", mode 0600), and the configuration snippets that
// assistants are given to reach the endpoint. The port is not range-checked here: the
// server refuses a bad one when it starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace quorv {

struct MCPSettings {
    static constexpr const char* kFileName = "mcp-settings.json";

    std::int64_t port = 8090;
    bool autoStart = false;

    // "http://127.0.0.1:<port>/mcp", the only endpoint form the bridge accepts.
    std::string url() const;

    // The stored settings (defaults when there is no file), always written back: absent
    // members are filled in, unknown ones dropped, permissions reset. Throws
    // std::system_error when the file cannot be read or written, CodingError when it is not
    // an object or a member has the wrong kind (8090.7 is not an integer).
    static MCPSettings load(const std::filesystem::path& storageFolder);
    // Replaces the file atomically through a temporary file created with mode 0600.
    void save(const std::filesystem::path& storageFolder) const;

    std::string codexConfiguration() const;  // TOML
    std::string hermesConfiguration() const; // YAML
    std::string claudeConfiguration() const; // JSON for the command-line assistant
    // JSON for the desktop assistant, which starts the bridge at `bridgePath` with the
    // endpoint in QUORVANE_MCP_URL; sorted keys, plain slashes.
    std::string claudeDesktopConfiguration(const std::filesystem::path& bridgePath) const;

    // Where the bridge is installed: beside the running executable.
    static std::filesystem::path installedBridgePath();
};

} // namespace quorv
