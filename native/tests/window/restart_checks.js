// Injected by the restart tests. Mode "restart": the first run asks the shell
// to restart the program. Mode "update": the first run checks for an update
// on the Settings page, installs the signed release the local feed serves and
// restarts into it. Either way the started program finds the mark and the
// kept value in local storage and closes.
(async () => {
  const mode = "__MODE__";
  const token = "__TOKEN__";
  // The first element that `find` gives within 20 s, or null.
  const waitFor = async (find) => {
    for (let i = 0; i < 200; i++) {
      const found = find();
      if (found) return found;
      await sleep(100);
    }
    return null;
  };
  const close = () => setTimeout(() => test({ op: "menu", path: "Window/Close Window" }), 300);
  const button = (text, within = document) => [...within.querySelectorAll("button")].find((b) => b.textContent.trim() === text);

  if (localStorage.getItem("quillmoor.restart-test") !== "restarting") {
    localStorage.setItem("quillmoor.restart-test", "restarting");
    localStorage.setItem("quillmoor.restart-kept", token);
    await log({ restarting: true });
    if (mode === "restart") {
      try {
        await call("plugin:process|restart", {});
      } catch (e) {
        await log({ check: "restart", ok: false, detail: e instanceof Error ? e.message : String(e) });
      }
      return;
    }
    location.hash = "#/settings";
    const check = await waitFor(() => button("Check for updates"));
    if (!check) {
      await log({ check: "the Settings page offers the update check", ok: false, detail: document.body.innerText.slice(0, 400) });
      return close();
    }
    check.click();
    const install = await waitFor(() => {
      const dialog = document.querySelector("dialog");
      return dialog && button("Install and restart", dialog);
    });
    const status = document.querySelector('[role="status"]')?.textContent;
    await log({ check: "the check finds the signed release", ok: Boolean(install) && status === "Version 1.0.5 is available.", detail: status });
    if (!install) return close();
    // The confirmation shows the download's progress from the shell's
    // events: every text its status line takes is seen, however quick the
    // local download is, and the first one with a figure is reported.
    const dialog = install.closest("dialog");
    let seen = false;
    new MutationObserver(() => {
      const text = dialog.querySelector(".confirm-progress [role='status']")?.textContent ?? "";
      if (seen || !/^Downloading the update… (\d+%|\d+\.\d MB)$/.test(text)) return;
      seen = true;
      log({ check: "the confirmation shows the download's progress", ok: true, detail: text });
    }).observe(dialog, { subtree: true, childList: true, characterData: true });
    install.click();
    // The program now downloads, installs and restarts; report a failure shown in the dialog.
    const failure = await waitFor(() => document.querySelector('dialog [role="alert"]'));
    if (failure) {
      await log({ check: "install", ok: false, detail: failure.textContent });
      close();
    }
    return;
  }
  localStorage.removeItem("quillmoor.restart-test");
  const kept = localStorage.getItem("quillmoor.restart-kept");
  localStorage.removeItem("quillmoor.restart-kept");
  await log({
    check: `${mode}: the started program opens the same page and keeps local storage`,
    ok: location.href.startsWith("quillmoor://localhost/") && kept === token,
    detail: { href: location.href, kept },
  });
  await log({ done: true });
  close();
})();
