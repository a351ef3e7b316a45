// Stands before every script that the window tests and benches inject: the
// test channel to the harness, one JSON line per check, the page's command
// bridge and a pause. Each script is one async function that uses these.
const test = (m) => window.webkit.messageHandlers.quillmoorTest.postMessage(m);
const log = (obj) => test({ op: "log", text: JSON.stringify(obj) });
const check = (name, ok, detail) => log({ check: name, ok: !!ok, detail: detail === undefined ? null : detail });
const call = (cmd, args) => window.webkit.messageHandlers.quillmoor.postMessage({ cmd, args });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
