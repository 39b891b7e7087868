#include "QuorvCore/Agent/MCPSettings.h"

#include "QuorvCore/Support/CodingError.h"
#include "QuorvCore/Support/JSONWriter.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv {

namespace {

[[noreturn]] void throwErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

std::string readWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf()) || file.bad())
        throw std::system_error(errno ? errno : EIO, std::generic_category(), "Unable to read " + path.string());
    return text.str();
}

void writeAll(int fd, const std::string& bytes, const std::string& what)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwErrno(what);
        written += static_cast<std::size_t>(n);
    }
}

} // namespace

std::string MCPSettings::url() const
{
    return "http://127.0.0.1:" + std::to_string(port) + "/mcp";
}

MCPSettings MCPSettings::load(const std::filesystem::path& storageFolder)
{
    const std::filesystem::path file = storageFolder / kFileName;
    MCPSettings settings;
    if (std::filesystem::exists(file)) {
        const nlohmann::json stored = nlohmann::json::parse(readWholeFile(file), nullptr, false);
        if (!stored.is_object())
            throw CodingError(CodingError::Code::wrongType, kFileName);
        if (const auto port = stored.find("port"); port != stored.end()) {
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
    settings.save(storageFolder);
    return settings;
}

void MCPSettings::save(const std::filesystem::path& storageFolder) const
{
    nlohmann::ordered_json document;
    document["port"] = port;
    document["autoStart"] = autoStart;
    const std::string bytes = document.dump();

    const std::filesystem::path target = storageFolder / kFileName;
    std::string temporary = (storageFolder / ".mcp-settings.json.XXXXXX").string();
    // mkstemp creates the file with mode 0600, so the settings are never readable by others.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throwErrno("Unable to create a temporary file in " + storageFolder.string());
    try {
        writeAll(fd, bytes, "Unable to write " + temporary);
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::fsync(fd) != 0)
            throwErrno("Unable to write " + temporary);
        if (::close(fd) != 0) {
            ::unlink(temporary.c_str());
            throwErrno("Unable to write " + temporary);
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "Unable to replace " + target.string());
    }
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
    return kHead + url() + kTail;
}

std::string MCPSettings::claudeDesktopConfiguration(const std::filesystem::path& bridgePath) const
{
    const nlohmann::json document = {
        {"mcpServers", {{"quorvane", {{"command", bridgePath.string()}, {"env", {{"QUORVANE_MCP_URL", url()}}}}}}},
    };
    return writeJSON(document, JSONLayout::pretty, JSONSlashes::plain);
}

std::filesystem::path MCPSettings::installedBridgePath()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorv-mcp-bridge";
}

} // namespace quorv
