// The official MCP TypeScript client against a real endpoint over a real library (see
// LibraryEndpoint.cpp). It lists the tools first, so the client checks every successful
// result against the tool's output schema, then calls all thirteen tools, reads every kind
// of resource and gets the prompt. Tool errors are read from their text, as agents read them.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import assert from "node:assert/strict";

const server = spawn(process.argv[2], [], { stdio: ["pipe", "pipe", "inherit"] });
const port = await new Promise((resolve, reject) => {
  createInterface({ input: server.stdout }).once("line", resolve);
  server.once("exit", (code) => reject(new Error(`endpoint exited with ${code}`)));
});
const scratch = mkdtempSync(join(tmpdir(), "quorv-library-client-"));

// The JPEG decodes in full: ffmpeg reads every pixel and exits non-zero otherwise.
function assertDecodableJPEG(base64, name) {
  const bytes = Buffer.from(base64, "base64");
  assert.equal(bytes[0], 0xff);
  assert.equal(bytes[1], 0xd8);
  const file = join(scratch, name);
  writeFileSync(file, bytes);
  execFileSync("ffmpeg", ["-v", "error", "-xerror", "-i", file, "-f", "null", "-"]);
}

function errorOf(result) {
  assert.equal(result.isError, true);
  return JSON.parse(result.content[0].text);
}

try {
  const client = new Client({ name: "quorvane-library-test", version: "1.0.0" });
  await client.connect(new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${port}/mcp`)));
  const call = (name, args = {}) => client.callTool({ name, arguments: args });

  const { tools } = await client.listTools();
  assert.equal(tools.length, 13);

  // library_stats
  const stats = (await call("library_stats")).structuredContent;
  assert.equal(stats.clips, 45);
  assert.equal(stats.ready, 2);
  assert.equal(stats.overviewFrames, 24);
  assert.equal(stats.visualFrames, 24);
  assert.equal(stats.roots.length, 1);
  assert.equal("recovery" in stats.roots[0], false);

  // search_library: 45 clips page as 20/20/5; no "nextOffset" on the last page or beyond
  const pages = [];
  for (const offset of [0, 20, 40, 45]) {
    const page = (await call("search_library", { query: "shot", limit: 20, offset, generation: stats.generation }))
      .structuredContent;
    assert.equal(page.total, 45);
    pages.push(page);
  }
  assert.deepEqual(pages.map((page) => page.results.length), [20, 20, 5, 0]);
  assert.equal(pages[0].nextOffset, 20);
  assert.equal(pages[1].nextOffset, 40);
  assert.equal("nextOffset" in pages[2], false);
  assert.equal("nextOffset" in pages[3], false);
  const clipID = pages[0].results[0].id;
  const revision = pages[0].results[0].revision;
  const secondID = pages[0].results[1].id;

  const stale = errorOf(await call("search_library", { generation: stats.generation + 1, offset: 1000001 }));
  assert.equal(stale.code, "catalogue_changed");
  const tooFar = errorOf(await call("search_library", { generation: stats.generation, offset: 1000001 }));
  assert.deepEqual(tooFar, {
    code: "invalid_request",
    message: "Invalid params: Limit must be 1–100 and offset nonnegative",
    recovery: "Invalid params: Limit must be 1–100 and offset nonnegative",
  });

  const visual = (await call("search_library", { mode: "visual", query: "a test pattern" })).structuredContent;
  assert.equal(visual.mode, "visual");
  assert.equal(visual.total, 2);
  assert.equal(visual.indexedFrames, 24);
  assert.ok(visual.results.every((record) => record.bestMatch && typeof record.similarity === "number"));

  // clip content
  const metadata = (await call("get_clip_metadata", { clip_id: clipID })).structuredContent;
  assert.equal(metadata.frames.length, 12);
  assert.ok(metadata.metadata);

  const sheet = await call("get_contact_sheet", { clip_id: clipID });
  assert.equal(sheet.isError, false);
  assert.equal(sheet.content[1].type, "image");
  assert.equal(sheet.content[1].mimeType, "image/jpeg");
  assertDecodableJPEG(sheet.content[1].data, "contact-sheet.jpg");
  assert.equal(sheet.structuredContent.openURL, `quorvane://clip/${clipID}?t=0.0`);

  const frame = await call("get_frame", { clip_id: clipID, seconds: 0.5 });
  assert.equal(frame.isError, false);
  assertDecodableJPEG(frame.content[1].data, "frame.jpg");
  assert.ok(frame.structuredContent.bestMatch);
  const outside = errorOf(await call("get_frame", { clip_id: clipID, seconds: 60 }));
  assert.equal(outside.message, "Invalid params: Choose a timestamp within the clip");

  const link = (await call("get_video_at_timestamp", { clip_id: clipID, seconds: 1.5 })).structuredContent;
  assert.deepEqual(link, {
    clip_id: clipID,
    seconds: "1.5",
    open_url: `quorvane://clip/${clipID}?t=1.5`,
    source_available: "true",
  });

  // range inspection, polled to completion
  let job = (await call("inspect_clip_range", { clip_id: clipID, start: 0.25, end: 1.75 })).structuredContent;
  assert.equal(job.kind, "range");
  let polled;
  for (let attempt = 0; attempt < 600 && job.state === "running"; ++attempt) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    polled = await call("get_library_job", { job_id: job.id });
    job = polled.structuredContent;
  }
  assert.equal(job.state, "completed");
  assert.equal(job.frames.length, 24);
  assert.ok(job.frames.every((still) => still.uri.startsWith(`quorv://job/${job.id}/frame/`)));
  assert.equal(polled.content[1].type, "image");
  assertDecodableJPEG(polled.content[1].data, "range-sheet.jpg");

  // organisation
  const collections = (await call("list_collections")).structuredContent.items;
  assert.deepEqual(collections.map((collection) => [collection.name, collection.clipCount]), [["Harbour", 1]]);
  const proposal = {
    title: "Morning",
    idempotency_key: "library-client",
    shots: [{ clip_id: clipID, revision, start: 0.5, duration: 1, notes: "opening" }],
  };
  const saved = (await call("create_shotlist", proposal)).structuredContent;
  assert.equal(saved.open_url, `quorvane://shotlist/${saved.shotlist_id}`);
  assert.equal((await call("create_shotlist", proposal)).structuredContent.shotlist_id, saved.shotlist_id);
  const conflict = errorOf(await call("create_shotlist", { ...proposal, title: "Evening" }));
  assert.equal(conflict.code, "idempotency_conflict");
  const shotlists = (await call("list_shotlists")).structuredContent.items;
  assert.deepEqual(shotlists.map((shotlist) => shotlist.id), [saved.shotlist_id]);
  const shotlist = (await call("get_shotlist", { shotlist_id: saved.shotlist_id })).structuredContent;
  assert.equal(shotlist.shotlist.title, "Morning");
  assert.equal(shotlist.shots.length, 1);
  assert.equal(shotlist.shots[0].clipID, clipID);

  // resources of every kind
  const { resources } = await client.listResources();
  assert.deepEqual(resources.map((resource) => resource.uri), ["quorv://library/stats"]);
  const statsResource = await client.readResource({ uri: "quorv://library/stats" });
  assert.equal(JSON.parse(statsResource.contents[0].text).clips, 45);
  const metadataResource = await client.readResource({ uri: `quorv://clip/${clipID}/metadata` });
  assert.equal(JSON.parse(metadataResource.contents[0].text).id, clipID);
  const sheetResource = await client.readResource({ uri: metadata.contactSheetURI });
  assert.equal(sheetResource.contents[0].mimeType, "image/jpeg");
  assertDecodableJPEG(sheetResource.contents[0].blob, "sheet-resource.jpg");
  const stillResource = await client.readResource({ uri: metadata.frames[3].uri });
  assertDecodableJPEG(stillResource.contents[0].blob, "still-resource.jpg");
  const jobStill = await client.readResource({ uri: job.frames[5].uri });
  assert.equal(jobStill.contents[0].uri, job.frames[5].uri);
  assertDecodableJPEG(jobStill.contents[0].blob, "job-still.jpg");
  await assert.rejects(client.readResource({ uri: `quorv://clip/${secondID}` }), /Unknown clip/);

  // the prompt
  const { prompts } = await client.listPrompts();
  assert.deepEqual(prompts.map((prompt) => prompt.name), ["find_footage"]);
  const prompt = await client.getPrompt({ name: "find_footage", arguments: { description: "gulls at dawn" } });
  assert.equal(prompt.messages[0].role, "user");
  assert.ok(prompt.messages[0].content.text.startsWith("Find footage matching this description: gulls at dawn. Check"));

  // refresh, polled to completion
  let refresh = (await call("refresh_library")).structuredContent;
  assert.equal(refresh.kind, "refresh");
  for (let attempt = 0; attempt < 1800 && refresh.state === "running"; ++attempt) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    refresh = (await call("get_library_job", { job_id: refresh.id })).structuredContent;
  }
  assert.equal(refresh.state, "completed");
  assert.equal(refresh.added, 0);
  assert.equal(refresh.removed, 0);

  await client.close();
  console.log("official MCP client over a real library: all checks passed");
} finally {
  server.stdin.end();
  rmSync(scratch, { recursive: true, force: true });
}
