// A recording server whose replies are scripted by the requests themselves, so each test
// line says how the endpoint answers it: "params.status" (default 200), "params.reply" (the
// raw body; default a small JSON-RPC result for the request's id) and "params.location"
// (a Location header). Requests that are not JSON get the default reply.
#pragma once

#include "RecordingServer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace quorv::test {

inline CannedReply scriptedReply(const RecordedRequest& request)
{
    CannedReply reply;
    const nlohmann::json message = nlohmann::json::parse(request.body, nullptr, false);
    const nlohmann::json id = message.is_object() ? message.value("id", nlohmann::json()) : nlohmann::json();
    reply.body = nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"result", nlohmann::json::object()}}.dump();
    if (!message.is_object() || !message.contains("params") || !message["params"].is_object())
        return reply;
    const nlohmann::json& params = message["params"];
    reply.status = params.value("status", 200);
    if (params.contains("reply"))
        reply.body = params["reply"].get<std::string>();
    if (params.contains("location"))
        reply.headers.emplace_back("Location", params["location"].get<std::string>());
    return reply;
}

// One request line (with its line feed) that asks the scripted endpoint for this reply.
inline std::string scriptedLine(const nlohmann::json& id, const std::string& method, int status, const std::string& reply)
{
    nlohmann::json message = {{"jsonrpc", "2.0"}, {"method", method}, {"params", {{"status", status}, {"reply", reply}}}};
    if (!id.is_discarded())
        message["id"] = id;
    return message.dump() + "\n";
}

} // namespace quorv::test
