// Test preload: when QM_TEST_READS names a file, every open of a file whose
// name ends in ".csv" counts as a read until its handle closes, and the
// largest number of such reads open at once is written to that file.
const fs = require("node:fs");
const out = process.env.QM_TEST_READS;
if (out) {
  let open = 0;
  let most = 0;
  const p = fs.promises;
  const realOpen = p.open;
  p.open = async function (file, ...rest) {
    const handle = await realOpen.call(this, file, ...rest);
    if (!String(file).toLowerCase().endsWith(".csv")) return handle;
    open += 1;
    most = Math.max(most, open);
    fs.writeFileSync(out, String(most));
    const close = handle.close.bind(handle);
    let closed = false;
    handle.close = async () => {
      if (!closed) {
        closed = true;
        open -= 1;
      }
      return close();
    };
    return handle;
  };
}
