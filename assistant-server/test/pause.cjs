// Test preload: when QM_TEST_PAUSE names a file and QM_TEST_PAUSE_AT says
// where ("temp": once the temporary file is open; "rename": just before the
// rename), the server's CSV write stops there. It writes <file>.reached and
// goes on once <file>.go exists.
const fs = require("node:fs");
const base = process.env.QM_TEST_PAUSE;
const at = process.env.QM_TEST_PAUSE_AT;
const wait = async () => {
  fs.writeFileSync(`${base}.reached`, "");
  while (!fs.existsSync(`${base}.go`)) await new Promise((resolve) => setTimeout(resolve, 5));
};
const p = fs.promises;
if (base && at === "temp") {
  const open = p.open;
  p.open = async function (file, ...rest) {
    const handle = await open.call(this, file, ...rest);
    if (/\.quillmoor-[0-9a-f-]{36}\.tmp$/.test(String(file))) await wait();
    return handle;
  };
}
if (base && at === "rename") {
  const rename = p.rename;
  p.rename = async function (...args) {
    await wait();
    return rename.apply(this, args);
  };
}
