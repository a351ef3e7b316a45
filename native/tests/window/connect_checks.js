// Injected by the window tests: the Personal AI page in the desktop window.
// The manual setup saves the server script through the native save dialog
// into "__FILE__"; the runner compares its bytes with the built script.
(async () => {
  const test = (m) => window.webkit.messageHandlers.quillmoorTest.postMessage(m);
  const log = (obj) => test({ op: "log", text: JSON.stringify(obj) });
  const check = (name, ok, detail) => log({ check: name, ok: !!ok, detail });
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (f, ms = 10000) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      const v = await f();
      if (v) return v;
      await sleep(100);
    }
    return null;
  };
  const button = (text) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === text);
  try {
    await until(() => document.querySelector(".shell"), 15000);
    location.hash = "#/connect";
    await until(() => document.querySelector(".manual-setup"));
    const script = await fetch("./quillmoor-mcp.cjs");
    check("the server script is served as JavaScript", script.ok && script.headers.get("content-type") === "text/javascript", [...script.headers]);
    document.querySelector(".manual-setup > summary").click();
    await until(() => button("Save MCP connector"));
    button("Save MCP connector").click();
    const answered = await until(() => test({ op: "answer-file-dialog", path: "__FILE__" }));
    check("Save MCP connector shows the save dialog", answered, null);
    const bridge = (cmd, args) => window.webkit.messageHandlers.quillmoor.postMessage({ cmd, args });
    const written = await until(() => bridge("plugin:fs|read_text_file", { path: "__FILE__" }).then((t) => t.length, () => 0), 15000);
    const problem = document.querySelector(".summary-problem");
    check("the script was saved without a problem", written && !problem, { written, problem: problem && problem.textContent });
  } catch (error) {
    check("connect checks", false, String(error && error.message ? error.message : error));
  }
  await log({ done: true });
  setTimeout(() => test({ op: "menu", path: "Window/Close Window" }), 300);
})();
