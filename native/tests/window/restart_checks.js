// Injected by the restart test: the first run asks the shell to restart the
// program; the started program finds the mark in local storage and closes.
(async () => {
  const test = (m) => window.webkit.messageHandlers.quillmoorTest.postMessage(m);
  const log = (obj) => test({ op: "log", text: JSON.stringify(obj) });
  const call = (cmd, args) => window.webkit.messageHandlers.quillmoor.postMessage({ cmd, args });
  if (localStorage.getItem("quillmoor.restart-test") !== "restarting") {
    localStorage.setItem("quillmoor.restart-test", "restarting");
    await log({ restarting: true });
    try {
      await call("plugin:process|restart", {});
    } catch (e) {
      await log({ check: "restart", ok: false, detail: e instanceof Error ? e.message : String(e) });
    }
    return;
  }
  localStorage.removeItem("quillmoor.restart-test");
  await log({ check: "restart starts the program again on the same page", ok: location.href.startsWith("quillmoor://localhost/"), detail: location.href });
  await log({ done: true });
  setTimeout(() => test({ op: "menu", path: "Window/Close Window" }), 300);
})();
