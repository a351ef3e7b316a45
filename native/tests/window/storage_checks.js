// Injected by the storage test: the first run writes a token into local
// storage, the second run (a renamed copy of the program) reads it back.
(async () => {
  const mode = "__MODE__";
  const token = "__TOKEN__";
  if (mode === "write") {
    localStorage.setItem("quillmoor.window-test", token);
    await log({ check: "token written", ok: localStorage.getItem("quillmoor.window-test") === token, detail: null });
  } else {
    const found = localStorage.getItem("quillmoor.window-test");
    await log({ check: "local storage survives a restart and a rename", ok: found === token, detail: found });
  }
  await log({ done: true });
  setTimeout(() => test({ op: "menu", path: "Window/Close Window" }), 300);
})();
