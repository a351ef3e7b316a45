// Injected into the page by the automation build for the main window test.
// Reports each check as one JSON line; "keys" asks the harness to press the
// accelerators (or the keys it lists); the run ends by closing the window through its menu item.
(async () => {
  const outcome = async (cmd, args) => {
    try {
      return { ok: await call(cmd, args) };
    } catch (e) {
      return { err: e instanceof Error ? e.message : String(e) };
    }
  };
  // Waits until `cond` holds (or 5 s pass): the window acts asynchronously.
  const until = async (cond) => {
    for (let i = 0; i < 50 && !(await cond()); i++) await sleep(100);
  };
  try {
    for (let i = 0; i < 100 && !(document.querySelector("#app") && document.querySelector("#app").children.length); i++) await sleep(100);
    check("page mounted on #app", document.querySelector("#app").children.length > 0, location.href);
    check("page origin", location.origin === "quillmoor://localhost" || location.href.startsWith("quillmoor://localhost/"), location.href);
    const g = await test({ op: "geometry" });
    check("web view opens at 1330 x 890", g.webWidth === 1330 && g.webHeight === 890, g);
    check("window title", g.title === "Quillmoor", g.title);
    // The window's font stacks keep only what this machine has or the page brings.
    const families = window.__quillmoorFontFamilies;
    check("installed font families handed to the page", Array.isArray(families) && families.includes("DejaVu Sans"), families);
    const stacks = ["--vt-font-sans", "--vt-font-mono"].map((p) => getComputedStyle(document.documentElement).getPropertyValue(p).trim());
    check("font stacks without the families no font here carries", stacks[0] === '"Geist", sans-serif' && stacks[1] === '"Geist Mono", monospace', stacks);
    await test({ op: "resize", width: 100, height: 100 });
    let small = g;
    await until(async () => (small = await test({ op: "geometry" })).webWidth !== 1330);
    check("web view never smaller than 520 x 540", small.webWidth === 520 && small.webHeight === 540, small);
    await test({ op: "resize", width: 1330, height: g.windowHeight });
    await sleep(300);

    // Bridge round trips: results resolve, sentences reject.
    const r1 = await outcome("recognize_image", { image: "aGk=", barcode: false });
    check("recognize_image rejects with its sentence", r1.err === "Use the bundled scanner on this system.", r1);
    const r2 = await outcome("recognize_image", { image: "aGk=" });
    check("missing argument text", r2.err === "invalid args `barcode` for command `recognize_image`: command recognize_image missing required key barcode", r2);
    const r3 = await outcome("ledger_Read", {});
    check("unknown command", r3.err === "Command ledger_Read not found", r3);
    // Posted around the page's invoke: the lone surrogate makes the message no JSON the shell reads.
    const unreadable = await outcome("ledger_write", { expected: "0".repeat(64), text: "\ud800" });
    check("a call the shell cannot read", unreadable.err === "The call could not be read.", unreadable);
    const r4 = await outcome("plugin:app|version", {});
    check("plugin call resolves with JSON", r4.ok === "1.0.4", r4);
    const r5 = await outcome("plugin:process|exit", {});
    check("process exit refused", r5.err === "Command plugin:process|exit not allowed by ACL", r5);
    const r6 = await outcome("plugin:fs|write_text_file", { path: "/tmp/quillmoor-window-test.txt", text: "x" });
    check("unchosen path refused", r6.err === "forbidden path: /tmp/quillmoor-window-test.txt", r6);
    const both = await Promise.all([outcome("assistant_status", {}), outcome("assistant_status", {})]);
    check("two calls answered each", both.every((b) => b.ok && b.ok.clients.length === 5 && typeof b.ok.node === "boolean"), both);
    // The shell writes the status with its members in a fixed order; the web
    // view's reply keeps the members but not always their order inside the
    // list's objects, so the page reads them by name.
    const members = [Object.keys(both[0].ok), Object.keys(both[0].ok.clients[0])].map((k) => [...k].sort().join(","));
    check("status members all arrive", members[0] === "clients,node" && members[1] === "blocked,client,detected,issue,managed,mode", members);

    // The connect confirmation: an information box whose question (also the
    // window title) is its bold primary line and the mode's texts its
    // secondary line; declining answers false and writes nothing.
    const connecting = outcome("assistant_connect", { client: "gemini", mode: "summary", snapshot: '{"format":"quillmoor.summary.v1"}' });
    let box = null;
    await until(async () => (box = await test({ op: "describe-dialog", path: "__SHOT__".replace("window.png", "connect-dialog.png") })) !== null);
    check("connect asks in an information box", box && box.kind === "info" && box.title === "Connect Gemini CLI?" && box.ok === "Connect" && box.cancel === "Cancel" && box.saved === true, box);
    check("the question is the box's bold primary line", box && box.primary === "Connect Gemini CLI?" && box.primaryBold === true, box);
    check("the summary mode's paragraph comes first", box && box.secondary.startsWith("Read only the saved summary shown in Personal AI. Updating it is manual.\n\nThe assistant may send tool results"), box && box.secondary);
    await test({ op: "answer-dialog", ok: false });
    const declined = await connecting;
    check("a declined connection answers false", declined.ok === false, declined);

    // The save dialog runs on the window's thread while the call waits; the
    // chosen file may then be written and read, and nothing else.
    const target = "__FILE__";
    const saving = outcome("plugin:dialog|save", { options: { defaultPath: "backup.json", filters: [{ name: "Budget backup", extensions: ["json"] }] } });
    await until(() => test({ op: "answer-file-dialog", path: target }));
    const saved = await saving;
    check("save dialog resolves with the chosen path", saved.ok === target, saved);
    const w1 = await outcome("plugin:fs|write_text_file", { path: target, text: "{\"budget\":1}" });
    const back = await outcome("plugin:fs|read_text_file", { path: target });
    check("the chosen file is written and read back", w1.ok === null && back.ok === "{\"budget\":1}", [w1, back]);
    const opening = outcome("plugin:dialog|open", { options: { filters: [{ name: "Budget backup", extensions: ["json"] }], multiple: false } });
    await until(() => test({ op: "answer-file-dialog", cancel: true }));
    const cancelled = await opening;
    check("a cancelled dialog resolves with null", cancelled.ok === null, cancelled);

    // A command's own dialog is shown the same way while its worker waits.
    const picking = outcome("ledger_pick", { create: false, text: "" });
    await until(() => test({ op: "answer-file-dialog", cancel: true }));
    const picked = await picking;
    check("a command's cancelled dialog resolves its call with null", picked.ok === null, picked);

    // Page host: types and headers.
    const icon = await fetch("./icon.svg");
    check("icon served as svg", icon.headers.get("content-type") === "image/svg+xml" && icon.headers.get("access-control-allow-origin") === "quillmoor://localhost", [...icon.headers]);
    const fallback = await fetch("./no/such/route");
    const fallbackText = await fallback.text();
    check("unknown path gets the page with its policy", fallbackText.includes('id="app"') && (fallback.headers.get("content-security-policy") || "").includes("script-src 'self' 'wasm-unsafe-eval' 'sha256-"), fallback.headers.get("content-security-policy"));
    const mainScript = document.querySelector('script[type="module"]');
    const js = await fetch(mainScript.getAttribute("src"));
    check("script has no policy header, is not sniffed", js.headers.get("content-type") === "text/javascript" && js.headers.get("content-security-policy") === null && js.headers.get("x-content-type-options") === "nosniff", [...js.headers]);

    // Content security policy: no outside connections, no inline scripts.
    const violations = [];
    document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective));
    await fetch("https://example.com/").catch(() => null);
    const s = document.createElement("script");
    s.textContent = "window.__inlineRan = true;";
    document.head.appendChild(s);
    await sleep(200);
    check("outside fetch blocked by connect-src", violations.some((v) => v.startsWith("connect-src")), violations);
    check("inline script blocked", window.__inlineRan !== true && violations.some((v) => v.startsWith("script-src")), violations);

    // Navigation away from the page's origin is refused.
    const a = document.createElement("a");
    a.href = "https://example.com/elsewhere";
    document.body.appendChild(a);
    a.click();
    await sleep(600);
    check("navigation to another origin refused", location.href.startsWith("quillmoor://localhost/"), location.href);
    a.remove();

    // Edit > Select All acts on the focused field of the page.
    const input = document.createElement("input");
    input.value = "hello world";
    document.body.appendChild(input);
    input.focus();
    input.setSelectionRange(0, 0);
    await test({ op: "menu", path: "Edit/Select All" });
    await until(() => input.selectionEnd !== 0);
    check("Select All selects the focused field", input.selectionStart === 0 && input.selectionEnd === 11, [input.selectionStart, input.selectionEnd]);
    input.remove();

    // Edit > Undo undoes the last typing in the focused field.
    const field = document.createElement("input");
    document.body.appendChild(field);
    field.focus();
    document.execCommand("insertText", false, "typed");
    await test({ op: "menu", path: "Edit/Undo" });
    await until(() => field.value !== "typed");
    check("Undo undoes the last typing in the focused field", field.value === "", field.value);
    field.remove();

    await test({ op: "screenshot", path: "__SHOT__" }).then((ok) => check("screenshot saved", ok));

    // Accelerators: each press sends exactly one "menu-event".
    const seen = [];
    const shell = window.__quillmoorShell;
    if (!shell) {
      window.__quillmoorShell = { dispatch: (e, p) => e === "menu-event" && seen.push(JSON.parse(p)) };
    } else {
      const orig = shell.dispatch.bind(shell);
      shell.dispatch = (e, p) => {
        if (e === "menu-event") seen.push(JSON.parse(p));
        return orig(e, p);
      };
    }
    await test({ op: "focus" });
    await sleep(300);
    await log({ keys: true });
    for (let i = 0; i < 100 && seen.length < 3; i++) await sleep(100);
    await sleep(1200);
    check("accelerators deliver one menu-event each", JSON.stringify(seen) === JSON.stringify(["menu-navigate-transactions", "menu-preferences", "menu-navigate-insights"]), seen);

    // Ctrl+Z and Ctrl+Y typed in a text field undo and redo the typing.
    const typed = document.createElement("input");
    document.body.appendChild(typed);
    typed.focus();
    document.execCommand("insertText", false, "typed");
    await sleep(300);
    await log({ keys: ["ctrl+z"] });
    await until(() => typed.value !== "typed");
    check("Ctrl+Z undoes the last typing in the focused field", typed.value === "", typed.value);
    await log({ keys: ["ctrl+y"] });
    await until(() => typed.value === "typed");
    check("Ctrl+Y redoes it", typed.value === "typed", typed.value);
    typed.remove();
  } catch (e) {
    check("page checks ran", false, String(e && e.stack ? e.stack : e));
  }
  await log({ done: true });
  await test({ op: "menu", path: "Window/Close Window" });
})();
