// Injected by the window tests: the Personal AI page in the desktop window.
// Mode "connect": two entries are added, Gemini CLI is connected in the
// summary mode with category names and the snapshot text the page sent is
// logged for the runner, which reads it back through the installed server;
// then a new CSV is linked at "__CSV__" and Codex connected in the read mode.
// Mode "disconnect": both are disconnected, and the manual setup saves the
// server script into "__FILE__".
(async () => {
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
    const pinia = document.querySelector("#app").__vue_app__.config.globalProperties.$pinia;
    const budget = pinia._s.get("budget");
    const expense = budget.data.categories.find((c) => c.type === "expense");
    if (mode === "connect") {
      const income = budget.data.categories.find((c) => c.type === "income");
      budget.addTransaction({ amount: 2500, type: "income", category: income.id, description: "Secret employer", date: budget.todayISO });
      budget.addTransaction({ amount: 42.5, type: "expense", category: expense.id, description: "Secret shop", date: budget.todayISO });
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
      await log({ snapshot: prompt.slice(prompt.indexOf("\n\n") + 2), category: expense.name });

      // Link a new CSV on the Import & export page, then connect Codex (a TOML client) in the read mode.
      location.hash = "#/data";
      const create = await until(() => button("Create linked CSV"));
      create.click();
      await until(() => test({ op: "answer-file-dialog", path: "__CSV__" }));
      await until(async () => {
        await sleep(300);
        return !(await test({ op: "answer-file-dialog", path: "__CSV__" }));
      });
      const linked = await until(() => (document.querySelector(".linked-ledger") || {}).textContent?.includes("Up to date"), 15000);
      check("a new CSV is linked and in step", linked, (document.querySelector(".linked-ledger") || {}).textContent);
      location.hash = "#/connect";
      await until(() => row("codex"), 15000);
      const select = document.querySelector("#assistant-mode");
      select.value = "read";
      select.dispatchEvent(new Event("change"));
      const note = await until(() => { const t = document.querySelector(".mode-note").innerText; return t.startsWith("Uses") && t; }, 5000);
      check("the read mode names the linked file", note && note.includes("ledger.csv"), note || document.querySelector(".mode-note").innerText);
      const codex = await until(() => { const b = button("Connect · ChatGPT desktop / Codex"); return b && !b.disabled && b; });
      check("Codex can be connected in the read mode", codex, rowText("codex"));
      codex.click();
      check("the read connection asks in a native dialog", await until(() => test({ op: "answer-dialog", ok: true }), 15000), null);
      await until(() => rowText("codex").includes("Configured"), 20000);
      check("Codex is configured to read the full budget", rowText("codex").startsWith("ChatGPT desktop / Codex Configured · Read full budget"), { row: rowText("codex"), error: alertText() });
      await log({ month: budget.todayISO.slice(0, 7) });
      return finish();
    }

    for (const [client, label] of [["gemini", "Gemini CLI"], ["codex", "ChatGPT desktop / Codex"]]) {
      await until(() => { const b = button(`Disconnect ${label}`); return b && !b.disabled; });
      button(`Disconnect ${label}`).click();
      await until(() => noticeText().startsWith(`Disconnected ${label}`) || alertText(), 20000);
      check(`the page confirms the disconnection of ${label}`, noticeText() === `Disconnected ${label}. Restart the client to clear old tools.`, { notice: noticeText(), error: alertText() });
      await until(() => rowText(client).startsWith(`${label} Available`), 5000);
      check(`${label} is available again, not managed`, rowText(client) === `${label} Available Connect`, rowText(client));
    }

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
