// Drives `ovik-cli mcp` with the MCP SDK's own client over standard input and output.
// Usage: node sdk_client.mjs PATH-TO-OVIK-CLI [CORPUS-FOLDER]. Exit 0 when every check holds, 1 on the first
// failure, 77 (skipped) when the SDK is not installed (scripts/install-deps installs it).

import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";

let Client, StdioClientTransport;
try {
  ({ Client } = await import("@modelcontextprotocol/sdk/client/index.js"));
  ({ StdioClientTransport } = await import("@modelcontextprotocol/sdk/client/stdio.js"));
} catch (e) {
  console.error(`the MCP SDK is not installed (run scripts/install-deps): ${e.message}`);
  process.exit(77);
}

const exe = process.argv[2];
const transport = new StdioClientTransport({
  command: exe,
  args: ["mcp"],
  env: { OVIK_LOCALE: "en", PATH: process.env.PATH ?? "/usr/bin:/bin" },
  stderr: "inherit",
});
const client = new Client({ name: "ovik-test-client", version: "1.0.0" });

try {
  await client.connect(transport);
  assert.equal(client.getServerVersion()?.name, "ovik");
  assert.equal(client.getServerVersion()?.version, "0.21.0");

  const { tools } = await client.listTools();
  assert.equal(tools.length, 12);
  assert.deepEqual(tools.map((t) => t.name), [
    "command_line", "script", "execute", "list_commands", "inspect_drawing", "query_entities",
    "render", "find_text", "new_drawing", "open", "save", "cancel",
  ]);
  const schema = (name) => tools.find((t) => t.name === name).inputSchema;
  assert.deepEqual(schema("command_line"), { type: "object", properties: { text: { type: "string" } }, required: ["text"] });
  assert.deepEqual(schema("execute"), {
    type: "object", properties: { command: { type: "string" }, params: { type: "object" } }, required: ["command"],
  });
  assert.deepEqual(schema("cancel"), { type: "object", properties: {} });
  assert.deepEqual(schema("render").properties.width, { type: "integer", minimum: 16 });
  assert.deepEqual(schema("query_entities").properties.window, {
    type: "array", minItems: 2, maxItems: 2,
    items: { type: "array", minItems: 2, maxItems: 2, items: { type: "number" } },
  });

  const typed = await client.callTool({ name: "command_line", arguments: { text: "circle 0,0 5" } });
  assert.notEqual(typed.isError, true);
  const state = JSON.parse(typed.content[0].text);
  assert.equal(state.prompt, "Command:");
  assert.equal(state.running, null);
  assert.ok(!("error" in state));

  const line = await client.callTool({
    name: "execute", arguments: { command: "line", params: { points: [[0, 0], [10, 0]] } },
  });
  assert.notEqual(line.isError, true, line.content[0].text);

  const drawing = await client.readResource({ uri: "ovik://drawing" });
  assert.equal(drawing.contents[0].mimeType, "application/json");
  assert.equal(JSON.parse(drawing.contents[0].text).entityCount, 2);

  assert.deepEqual(await client.ping(), {});

  // The entity and text queries page through a drawing of another program.
  const corpus = process.env.OVIK_CORPUS_DIR || process.argv[3];
  const drawingFile = corpus ? join(corpus, "dxf", "ezdxf_text.dxf") : "";
  if (drawingFile && existsSync(drawingFile)) {
    const opened = await client.callTool({ name: "open", arguments: { path: drawingFile } });
    assert.notEqual(opened.isError, true, opened.content[0].text);
    const page = async (name, args) => {
      const r = await client.callTool({ name, arguments: args });
      assert.notEqual(r.isError, true, r.content[0].text);
      return JSON.parse(r.content[0].text);
    };
    const texts = await page("query_entities", { type: "TEXT", limit: 10 });
    assert.ok(texts.count > 10, `count ${texts.count}`);
    assert.equal(texts.returned, 10);
    assert.equal(texts.entities.length, 10);
    assert.ok(texts.entities.every((e) => e.type === "Text" && typeof e.handle === "string"));
    const next = await page("query_entities", { type: "text", limit: 10, offset: 10 });
    assert.equal(next.count, texts.count);
    assert.equal(next.offset, 10);
    assert.ok(next.entities.every((e) => !texts.entities.some((t) => t.handle === e.handle)));
    const all = await page("query_entities", { limit: 0 });
    assert.ok(all.count >= texts.count);
    assert.equal(all.entities.length, 0);

    const found = await page("find_text", { limit: 5 });
    assert.ok(found.count > 5, `count ${found.count}`);
    assert.equal(found.returned, 5);
    for (const t of found.texts) {
      assert.equal(typeof t.text, "string");
      assert.ok(t.text.length > 0 && t.text === t.text.trim());
      assert.equal(t.at.length, 2);
      assert.ok(["Text", "MText", "Attribute", "MLeader"].includes(t.type));
    }
    const word = found.texts[0].text.split(/\s+/)[0];
    const narrowed = await page("find_text", { contains: word.toUpperCase() });
    assert.ok(narrowed.count >= 1 && narrowed.count <= found.count);
    assert.ok(narrowed.texts.every((t) => t.text.toLowerCase().includes(word.toLowerCase())));
    await assert.rejects(client.callTool({ name: "find_text", arguments: { limit: -1 } }), /`limit` of `find_text`/);
  } else {
    console.log(`mcp sdk client: no corpus drawing at ${drawingFile || "(none given)"}; the queries were not checked`);
  }
  console.log("mcp sdk client: all checks passed");
} catch (e) {
  console.error(e);
  process.exitCode = 1;
} finally {
  await client.close();
}
