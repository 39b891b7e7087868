// The bridge's relay loop: each input line is one JSON-RPC message posted to the agent
// endpoint, and each reply is written back as one line. Exactly one request is in flight
// at a time, so replies come out in input order.
//
// Output lines are compact JSON with keys sorted and "/" written "\/". The bridge's own
// error lines are {"error":{"code","message"},"id","jsonrpc":"2.0"}:
//
//   -32700 "Invalid MCP request."        line over the bound, not JSON, or not one object (id null)
//   -32000 "Keep Quorvane open ..."      no response at all (refused, time-out, network error)
//   -32000 "The app's local MCP ..."     a status outside 2xx, or a reply over the size limit
//   -32603 "The app returned ..."        a 2xx body that is not a JSON object or array
//
// A message without an "id" member is a notification: it never produces output.
#pragma once

#include "bridge/EndpointClient.h"
#include "bridge/LineReader.h"
#include "bridge/LineWriter.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace quorv {

class QuorvMCPBridge {
public:
    static constexpr std::size_t kMaxLineBytes = 4 * 1024 * 1024;
    static constexpr const char* kInitialProtocolVersion = "2025-11-25";

    // Both stay owned by the caller and must outlive the bridge.
    QuorvMCPBridge(EndpointClient& endpoint, LineWriter& output);

    // Relays every line until the end of input, or until the output is closed.
    void run(LineReader& input);

private:
    void relay(const std::string& line);
    void adoptProtocolVersion(const nlohmann::json& message, const nlohmann::json& reply);
    void emit(const nlohmann::json& value);
    void emitError(const nlohmann::json& id, int code, const char* message);

    EndpointClient& endpoint_;
    LineWriter& output_;
    std::string protocolVersion_ = kInitialProtocolVersion;
};

} // namespace quorv
