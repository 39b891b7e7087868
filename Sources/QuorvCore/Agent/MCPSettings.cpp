/*
 * Loads and saves the agent server's port and auto-start flag, and writes the configuration texts
 * for the assistants. load starts from the defaults, lets stored members override them one by one
 * and then calls save, so reading the settings also rewrites the file. The snippets take their
 * address from url(), so they follow a change of port.
 */
#include "QuorvCore/Agent/MCPSettings.h"

#include "QuorvCore/Support/CodingError.h"
#include "QuorvCore/Support/FileContents.h"
#include "QuorvCore/Support/JSONWriter.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace quorv {

std::string MCPSettings::url() const
{
    return "http://127.0.0.1:" + std::to_string(port) + "/mcp";
}

MCPSettings MCPSettings::load(const std::filesystem::path& storageFolder)
{
    const std::filesystem::path file = storageFolder / kFileName;
    MCPSettings settings;
    if (std::filesystem::exists(file)) {
        // With exceptions turned off, text that is not JSON parses to a discarded value. That is
        // not an object either, so it ends in the same wrongType error as an array would.
        const nlohmann::json stored = nlohmann::json::parse(readWholeFile(file), nullptr, false);
        if (!stored.is_object())
            throw CodingError(CodingError::Code::wrongType, kFileName);
        if (const auto port = stored.find("port"); port != stored.end()) {
            // Unsigned numbers count as integers too, so 9223372036854775808 passes the first
            // test; the second stops it before the conversion to int64_t would make it negative.
            if (!port->is_number_integer() || (port->is_number_unsigned() && port->get<std::uint64_t>() > INT64_MAX))
                throw CodingError(CodingError::Code::wrongType, "port");
            settings.port = port->get<std::int64_t>();
        }
        if (const auto autoStart = stored.find("autoStart"); autoStart != stored.end()) {
            if (!autoStart->is_boolean())
                throw CodingError(CodingError::Code::wrongType, "autoStart");
            settings.autoStart = autoStart->get<bool>();
        }
    }
    // Reached only when the stored members had the right kinds, so a file that fails a check is
    // left as it was.
    settings.save(storageFolder);
    return settings;
}

void MCPSettings::save(const std::filesystem::path& storageFolder) const
{
    // ordered_json keeps the order of insertion; a plain json object would sort "autoStart" ahead
    // of "port".
    nlohmann::ordered_json document;
    document["port"] = port;
    document["autoStart"] = autoStart;
    const std::string bytes = document.dump();

    // The settings are never readable by other users.
    replaceFileAtomically(storageFolder / kFileName, bytesOf(bytes), S_IRUSR | S_IWUSR);
}

std::string MCPSettings::codexConfiguration() const
{
    return "[mcp_servers.quorvane]\nurl = \"" + url() + "\"";
}

std::string MCPSettings::hermesConfiguration() const
{
    return "mcp_servers:\n  quorvane:\n    url: \"" + url() + "\"";
}

std::string MCPSettings::claudeConfiguration() const
{
    static constexpr const char* kHead = "{\n  \"mcpServers\": {\n    \"quorvane\": {\n      \"type\": \"http\",\n      \"url\": \"";
    static constexpr const char* kTail = "\"\n    }\n  }\n}";
    // The address needs no JSON escaping: it is fixed text and a decimal number, without quotes or
    // backslashes.
    return kHead + url() + kTail;
}

std::string MCPSettings::claudeDesktopConfiguration(const std::filesystem::path& bridgePath) const
{
    const nlohmann::json document = {
        {"mcpServers", {{"quorvane", {{"command", bridgePath.string()}, {"env", {{"QUORVANE_MCP_URL", url()}}}}}}},
    };
    // The bridge path may hold characters that need escaping, so this snippet is built as a JSON
    // value and not joined from text.
    return writeJSON(document, JSONLayout::pretty, JSONSlashes::plain);
}

std::filesystem::path MCPSettings::installedBridgePath()
{
    // On Linux this link leads to the running program's file; read_symlink throws
    // std::filesystem::filesystem_error when it cannot be read.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorv-mcp-bridge";
}

} // namespace quorv
