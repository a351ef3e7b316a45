// Test preload: when QM_TEST_CLOCK names a file, Date.now() reads the
// milliseconds written in it, so tests can move the server's clock.
const fs = require("node:fs");
const file = process.env.QM_TEST_CLOCK;
if (file) {
  const realNow = Date.now.bind(Date);
  Date.now = () => {
    try {
      const value = Number(fs.readFileSync(file, "utf8").trim());
      return Number.isFinite(value) ? value : realNow();
    } catch {
      return realNow();
    }
  };
}
