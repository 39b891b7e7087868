// The application as a user runs it, reached by the official MCP TypeScript client: a
// storage folder whose settings start the agent server with the application, the tools
// listed over HTTP and through quorv-mcp-bridge, then SIGTERM ends the application with
// status 0 and closes the port. Arguments: the quorvane program, the bridge program.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createConnection, createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";

const [appProgram, bridgeProgram] = process.argv.slice(2);

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function accepts(port) {
  return new Promise((resolve) => {
    const socket = createConnection({ host: "127.0.0.1", port });
    socket.once("connect", () => { socket.destroy(); resolve(true); });
    socket.once("error", () => resolve(false));
  });
}

async function waitForListener(port, app) {
  for (let attempt = 0; attempt < 600; attempt++) {
    if (app.exitCode !== null) throw new Error(`quorvane exited with ${app.exitCode}`);
    if (await accepts(port)) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error("the agent server never listened");
}

async function listToolsOver(transport) {
  const client = new Client({ name: "quorvane-app-test", version: "1.0.0" });
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, "quorvane");
  const { tools } = await client.listTools();
  await client.close();
  return tools;
}

const storage = mkdtempSync(join(tmpdir(), "quorvane-app-"));
const port = await freePort();
writeFileSync(join(storage, "mcp-settings.json"), JSON.stringify({ port, autoStart: true }));
const app = spawn(appProgram, ["--storage", storage], { stdio: ["ignore", "inherit", "inherit"] });
const exited = new Promise((resolve) => app.once("exit", (code, signal) => resolve({ code, signal })));

try {
  await waitForListener(port, app);
  const endpoint = `http://127.0.0.1:${port}/mcp`;

  const overHTTP = await listToolsOver(new StreamableHTTPClientTransport(new URL(endpoint)));
  assert.equal(overHTTP.length, 13);

  const throughBridge = await listToolsOver(new StdioClientTransport({
    command: bridgeProgram,
    env: { PATH: process.env.PATH, QUORVANE_MCP_URL: endpoint },
    stderr: "inherit",
  }));
  assert.deepEqual(throughBridge.map((tool) => tool.name), overHTTP.map((tool) => tool.name));

  app.kill("SIGTERM");
  assert.deepEqual(await exited, { code: 0, signal: null });
  assert.equal(await accepts(port), false);
  console.log("quorvane with its agent server: all checks passed");
} finally {
  if (app.exitCode === null && app.signalCode === null) app.kill("SIGKILL");
  rmSync(storage, { recursive: true, force: true });
}
