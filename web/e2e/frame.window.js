// Injected into the desktop program's page (its automation build) by
// frame-window.sh: checks that the window shows the frame on the embedded
// page, keeps a screenshot of it, and drives two native menu items through
// the menu bridge. Reports "ok <what>" / "fail <what>" lines, then "done".
(() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmoorTest;
  if (!channel || window.top !== window) return;
  const send = (message) => channel.postMessage(message);
  const log = (text) => send({ op: "log", text });
  const check = (what, ok) => log(`${ok ? "ok" : "fail"} ${what}`);
  const until = async (test, ms = 15000) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      if (test()) return true;
      await new Promise((r) => setTimeout(r, 100));
    }
    return false;
  };
  const shotPath = window.__qmFrameShot || "web/test-results/window-frame.png";

  (async () => {
    try {
      check("frame shown", await until(() => document.querySelector(".shell")));
      check("overview title", await until(() => document.title === "Overview · Quillmoor"));
      check("desktop bridge", !!window.webkit.messageHandlers.quillmoor);
      check("ten page links", document.querySelectorAll("aside .nav-link").length === 10);
      check("no offline notice", !document.body.textContent.includes("Offline mode is unavailable."));
      const geometry = await send({ op: "geometry" });
      log(`geometry ${geometry.webWidth}x${geometry.webHeight} window ${geometry.windowWidth}x${geometry.windowHeight}`);
      check("screenshot", (await send({ op: "screenshot", path: shotPath })) === true);

      check("menu View/Transactions", (await send({ op: "menu", path: "View/Transactions" })) === true);
      check("transactions page", await until(() => document.title === "Transactions · Quillmoor"));
      check("menu Transaction/Add Income", (await send({ op: "menu", path: "Transaction/Add Income" })) === true);
      check("entry dialog", await until(() => document.querySelector("#dialog-title")?.textContent === "Add transaction"));
      check("menu ignored while a dialog is open", (await send({ op: "menu", path: "View/Overview" })) === true);
      await new Promise((r) => setTimeout(r, 500));
      check("still on transactions", document.title === "Transactions · Quillmoor" && !!document.querySelector("dialog[open]"));
    } catch (error) {
      log(`fail error ${error && error.message ? error.message : error}`);
    }
    log("done");
  })();
})();
