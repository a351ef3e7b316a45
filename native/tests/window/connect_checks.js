// Injected by the window tests: the Personal AI page in the desktop window.
// Mode "connect": a budget is stored and the page reloaded, then Gemini CLI
// is connected in the summary mode with category names, and the snapshot text
// the page sent is logged for the runner, which reads it back through the
// installed server. Mode "disconnect": the same client is disconnected, and
// the manual setup saves the server script into "__FILE__".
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
  const mode = "__MODE__";
  const button = (label) => document.querySelector(`button[aria-label="${label}"]`) || [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === label);
  const row = (client) => document.querySelector(`.client-row[data-client="${client}"]`);
  const rowText = (client) => (row(client) ? row(client).innerText.replace(/\s+/g, " ").trim() : "");
  const noticeText = () => (document.querySelector(".setup-notice") || {}).textContent || "";
  const alertText = () => (document.querySelector(".assistant-setup .alert") || {}).textContent || "";
  const finish = async () => {
    await log({ done: true });
    setTimeout(() => test({ op: "menu", path: "Window/Close Window" }), 300);
  };
  try {
    await until(() => document.querySelector(".shell"), 15000);
    if (mode === "connect" && !localStorage.getItem("quillmoor.ledger.v1")) {
      const today = new Date();
      const day = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, "0")}-01`;
      localStorage.setItem(
        "quillmoor.ledger.v1",
        JSON.stringify({
          version: 1,
          transactions: [
            { id: "t1", amount: 2500, type: "income", category: "c-pay", description: "Secret employer", date: day, isRecurring: false },
            { id: "t2", amount: 42.5, type: "expense", category: "c-food", description: "Secret shop", merchant: "Secret merchant", date: day, isRecurring: false },
          ],
          recurringTransactions: [],
          categories: [
            { id: "c-pay", name: "Pay", type: "income", color: "#0F4C3A", rollover: false },
            { id: "c-food", name: "Groceries", type: "expense", color: "#0F4C3A", rollover: false },
          ],
          settings: { currency: "EUR", startOfWeek: 0, defaultCategories: false },
        }),
      );
      location.reload();
      return;
    }
    location.hash = "#/connect";
    await until(() => row("gemini"), 15000);
    check("the status lists the detected client as available", rowText("gemini").startsWith(mode === "connect" ? "Gemini CLI Available" : "Gemini CLI Configured · Saved summary"), rowText("gemini"));

    if (mode === "connect") {
      const names = [...document.querySelectorAll(".summary-share label")].find((l) => l.textContent.includes("Include category names"));
      names.querySelector("input").click();
      await sleep(200);
      const action = await until(() => { const b = button("Connect · Gemini CLI"); return b && !b.disabled && b; });
      check("Node.js is found and the client can be connected", action, rowText("gemini"));
      action.click();
      const asked = await until(() => test({ op: "answer-dialog", ok: true }), 15000);
      check("connecting asks in a native dialog", asked, null);
      await until(() => noticeText() || alertText(), 20000);
      check("the page tells what to do next", noticeText() === "Restart Gemini CLI and approve Quillmoor if asked. Try “Review my budget for this month.”", { notice: noticeText(), error: alertText() });
      await until(() => rowText("gemini").includes("Configured"), 5000);
      check("the client is configured with the saved summary", rowText("gemini").startsWith("Gemini CLI Configured · Saved summary Disconnect Refresh summary"), rowText("gemini"));
      const prompt = document.querySelector('[aria-label="Message for your assistant"]').textContent;
      await log({ snapshot: prompt.slice(prompt.indexOf("\n\n") + 2) });
      return finish();
    }

    button("Disconnect Gemini CLI").click();
    await until(() => noticeText() || alertText(), 20000);
    check("the page confirms the disconnection", noticeText() === "Disconnected Gemini CLI. Restart the client to clear old tools.", { notice: noticeText(), error: alertText() });
    await until(() => rowText("gemini").startsWith("Gemini CLI Available"), 5000);
    check("the client is available again, not managed", rowText("gemini") === "Gemini CLI Available Connect", rowText("gemini"));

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
  await finish();
})();
