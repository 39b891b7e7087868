// The official MCP TypeScript client against a real Quorvane endpoint over Streamable HTTP:
// it initialises, lists the tools first, calls a tool that fails and reads its error, calls
// one that succeeds (its structured content checked against the output schema) and pings.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import assert from "node:assert/strict";

const server = spawn(process.argv[2], [], { stdio: ["pipe", "pipe", "inherit"] });
const port = await new Promise((resolve, reject) => {
  createInterface({ input: server.stdout }).once("line", resolve);
  server.once("exit", (code) => reject(new Error(`endpoint exited with ${code}`)));
});

try {
  const endpoint = new URL(`http://127.0.0.1:${port}/mcp`);
  const client = new Client({ name: "quorvane-test", version: "1.0.0" });
  await client.connect(new StreamableHTTPClientTransport(endpoint));
  assert.equal(client.getServerVersion().name, "quorvane");
  assert.equal(client.getServerVersion().version, "0.2.0");

  const { tools } = await client.listTools();
  assert.equal(tools.length, 13);
  assert.equal(tools[0].name, "library_stats");

  const failed = await client.callTool({ name: "get_clip_metadata", arguments: {} });
  assert.equal(failed.isError, true);
  assert.deepEqual(JSON.parse(failed.content[0].text), {
    code: "invalid_request",
    message: "Invalid params: Missing arguments.clip_id",
    recovery: "Invalid params: Missing arguments.clip_id",
  });

  const unknown = await client.callTool({ name: "no_such_tool", arguments: {} });
  assert.equal(unknown.isError, true);
  assert.equal(JSON.parse(unknown.content[0].text).message, "Method not found: Unknown Quorvane tool");

  const stats = await client.callTool({ name: "library_stats", arguments: {} });
  assert.equal(stats.isError, false);
  assert.deepEqual(stats.structuredContent, { roots: [], clips: 0, inventory: 0, generation: 0 });

  assert.deepEqual(await client.ping(), {});

  // What the client is spared: the error result carries no structured content on the wire.
  const raw = await fetch(endpoint, {
    method: "POST",
    headers: { "Content-Type": "application/json", Accept: "application/json, text/event-stream" },
    body: JSON.stringify({ jsonrpc: "2.0", id: 9, method: "tools/call", params: { name: "get_clip_metadata", arguments: {} } }),
  });
  assert.equal(raw.status, 200);
  const reply = await raw.json();
  assert.equal(reply.result.isError, true);
  assert.equal("structuredContent" in reply.result, false);

  await client.close();
  console.log("official MCP client: all checks passed");
} finally {
  server.stdin.end();
}
