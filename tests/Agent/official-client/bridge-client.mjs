// The official MCP TypeScript client driving quorv-mcp-bridge over standard input/output, the
// bridge forwarding to a real Quorvane endpoint: initialise, list the tools, call one, read a
// resource. Arguments: the endpoint program, the bridge program.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import assert from "node:assert/strict";

const [endpointProgram, bridgeProgram] = process.argv.slice(2);
const server = spawn(endpointProgram, [], { stdio: ["pipe", "pipe", "inherit"] });
const port = await new Promise((resolve, reject) => {
  createInterface({ input: server.stdout }).once("line", resolve);
  server.once("exit", (code) => reject(new Error(`endpoint exited with ${code}`)));
});

try {
  // The transport hands the child only a few inherited variables unless given its own env.
  const transport = new StdioClientTransport({
    command: bridgeProgram,
    env: { PATH: process.env.PATH, QUORVANE_MCP_URL: `http://127.0.0.1:${port}/mcp` },
    stderr: "inherit",
  });
  const client = new Client({ name: "quorvane-bridge-test", version: "1.0.0" });
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, "quorvane");

  const { tools } = await client.listTools();
  assert.equal(tools.length, 13);

  const stats = await client.callTool({ name: "library_stats", arguments: {} });
  assert.equal(stats.isError, false);
  assert.deepEqual(stats.structuredContent, { roots: [], clips: 0, inventory: 0, generation: 0 });

  const resource = await client.readResource({ uri: "quorv://library/stats" });
  assert.equal(resource.contents.length, 1);
  assert.equal(resource.contents[0].uri, "quorv://library/stats");
  assert.deepEqual(JSON.parse(resource.contents[0].text), stats.structuredContent);

  await client.close();
  console.log("official MCP client through the bridge: all checks passed");
} finally {
  server.stdin.end();
}
