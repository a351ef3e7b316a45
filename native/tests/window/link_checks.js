// Injected by the link test: clicks on links, each of which the opener's
// click rule either takes (and opens through the scoped opener) or leaves to
// the page. The harness's stand-in browser records what was opened.
(async () => {
  for (let i = 0; i < 100 && !(document.querySelector("#app") && document.querySelector("#app").children.length); i++) await sleep(100);
  const click = (href, target, init = {}) => {
    const a = document.createElement("a");
    a.href = href;
    if (target) a.target = target;
    a.textContent = href;
    document.body.appendChild(a);
    const ev = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init });
    a.dispatchEvent(ev);
    a.remove();
    return ev.defaultPrevented;
  };
  const start = location.href;
  const taken = [
    click("https://app.quillmoor.com/privacy", "_blank"),
    click("https://evil.example/", "_blank"),
    click("https://nodejs.org/en/download", "", { ctrlKey: true }),
    click("https://www.vantreel.com/support", "_blank", { button: 1 }),
    click("https://www.vantreel.com/support", "_blank", { altKey: true }),
    click("ftp://www.vantreel.com/file", "_blank"),
  ];
  await log({ check: "click rule takes new-window and Ctrl clicks on web links only", ok: JSON.stringify(taken) === JSON.stringify([true, true, true, false, false, false]), detail: taken });
  click("https://www.vantreel.com/support", "");
  await sleep(1500);
  await log({ check: "a plain click is left to the page, which stays", ok: location.href === start, detail: location.href });
  const alerted = window.alert("Saved.");
  await sleep(300);
  await log({ check: "alert returns at once while its native box is open", ok: alerted === undefined && (await test({ op: "answer-dialog", ok: true })) === true, detail: alerted === undefined ? null : String(alerted) });
  const answer = window.confirm("Keep going?");
  await log({ check: "confirm returns a promise at once", ok: !!answer && typeof answer.then === "function", detail: typeof answer });
  let settled = false;
  answer.then(() => (settled = true));
  await sleep(300);
  await log({ check: "confirm waits for the user", ok: settled === false, detail: null });
  await test({ op: "answer-dialog", ok: true });
  await log({ check: "confirm resolves true for OK", ok: (await answer) === true, detail: null });
  const second = window.confirm("Again?");
  await sleep(200);
  await test({ op: "answer-dialog", ok: false });
  await log({ check: "confirm resolves false for Cancel", ok: (await second) === false, detail: null });
  await log({ done: true });
  await test({ op: "menu", path: "Window/Close Window" });
})();
