import { describe, expect, it, vi } from "vitest";
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fillServiceWorker } from "../../tools/serviceWorker";
import { registerServiceWorker } from "./serviceWorker";

const template = readFileSync(join(__dirname, "../../public/sw.js"), "utf8");
const scope = "https://example.test/app/";

function buildDir(files: Record<string, string>): string {
  const dir = mkdtempSync(join(tmpdir(), "qm-sw-"));
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(join(dir, name, ".."), { recursive: true });
    writeFileSync(join(dir, name), text);
  }
  return dir;
}

/** Runs a service-worker script against an in-memory cache store. */
function runWorker(source: string, existing: string[] = []) {
  const stores = new Map<string, Map<string, string>>(existing.map((n) => [n, new Map()]));
  class FakeRequest {
    constructor(
      readonly url: string,
      readonly init: { cache?: string } = {},
    ) {}
    get cache() {
      return this.init.cache;
    }
  }
  const added: FakeRequest[] = [];
  const listeners: Record<string, (e: unknown) => void> = {};
  const caches = {
    open: async (name: string) => {
      if (!stores.has(name)) stores.set(name, new Map());
      const store = stores.get(name)!;
      return {
        addAll: async (requests: FakeRequest[]) => {
          for (const r of requests) {
            added.push(r);
            store.set(r.url, "cached " + r.url);
          }
        },
        match: async (key: string) => (store.has(key) ? store.get(key) : undefined),
      };
    },
    keys: async () => [...stores.keys()],
    delete: async (name: string) => stores.delete(name),
  };
  const self = {
    registration: { scope },
    clients: { claim: vi.fn(async () => {}) },
    addEventListener: (type: string, fn: (e: unknown) => void) => (listeners[type] = fn),
  };
  const network = vi.fn(async (r: { url: string }) => "network " + r.url);
  new Function("self", "caches", "fetch", "Request", source)(self, caches, network, FakeRequest);

  async function lifecycle(type: "install" | "activate") {
    let wait: Promise<unknown> = Promise.resolve();
    listeners[type]({ waitUntil: (p: Promise<unknown>) => (wait = p) });
    await wait;
  }
  async function request(url: string, init: { method?: string; mode?: string } = {}) {
    let answer: Promise<unknown> | undefined;
    listeners.fetch({
      request: { url, method: init.method ?? "GET", mode: init.mode ?? "cors" },
      respondWith: (p: Promise<unknown>) => (answer = p),
    });
    return answer === undefined ? "passed" : await answer;
  }
  return { stores, added, lifecycle, request, network, claim: self.clients.claim };
}

describe("service worker", () => {
  const files = { "index.html": "<html>", "sw.js": template, "assets/index-a.js": "js", "assets/index-a.css": "css", "icon.svg": "<svg/>" };

  it("lists every built file but the page and itself, and names its cache by scope and build", async () => {
    const dir = buildDir(files);
    const source = fillServiceWorker(template, dir);
    const w = runWorker(source);
    await w.lifecycle("install");
    expect(w.added.map((r) => r.url).sort()).toEqual(
      [scope, scope + "assets/index-a.css", scope + "assets/index-a.js", scope + "icon.svg"].sort(),
    );
    expect(w.added.every((r) => r.cache === "reload")).toBe(true);
    const [name] = [...w.stores.keys()];
    expect(name).toMatch(new RegExp(`^quillmoor-shell:${scope.replace(/[./]/g, "\\$&")}:[0-9a-f]{20}$`));
  });

  it("gets a new cache name when a file changes", () => {
    const one = fillServiceWorker(template, buildDir(files));
    const two = fillServiceWorker(template, buildDir({ ...files, "assets/index-a.js": "js changed" }));
    const hash = (s: string) => /const buildHash = "([0-9a-f]+)"/.exec(s)?.[1];
    expect(hash(one)).not.toBe(hash(two));
    expect(hash(one)).toBe(hash(fillServiceWorker(template, buildDir(files))));
  });

  it("removes older caches of its own scope only, then takes control", async () => {
    const source = fillServiceWorker(template, buildDir(files));
    const w = runWorker(source, [`quillmoor-shell:${scope}:old`, "quillmoor-shell:https://other.test/:old", "unrelated"]);
    await w.lifecycle("install");
    await w.lifecycle("activate");
    const names = [...w.stores.keys()];
    expect(names).toContain("quillmoor-shell:https://other.test/:old");
    expect(names).toContain("unrelated");
    expect(names).not.toContain(`quillmoor-shell:${scope}:old`);
    expect(names.filter((n) => n.startsWith(`quillmoor-shell:${scope}:`))).toHaveLength(1);
    expect(w.claim).toHaveBeenCalled();
  });

  it("answers listed requests from the cache and leaves the rest to the network", async () => {
    const w = runWorker(fillServiceWorker(template, buildDir(files)));
    await w.lifecycle("install");
    expect(await w.request(scope + "assets/index-a.js")).toBe("cached " + scope + "assets/index-a.js");
    expect(await w.request(scope + "index.html", { mode: "navigate" })).toBe("cached " + scope);
    expect(await w.request(scope, { mode: "navigate" })).toBe("cached " + scope);
    expect(await w.request(scope + "assets/index-a.js", { method: "POST" })).toBe("passed");
    expect(await w.request("https://elsewhere.test/app/assets/index-a.js")).toBe("passed");
    expect(await w.request(scope + "api/unlisted.json")).toBe("passed");
    expect(w.network).not.toHaveBeenCalled();
  });
});

describe("service worker registration", () => {
  it("registers ./sw.js with the scope ./ and raises offline-unavailable when that fails", async () => {
    const target = new EventTarget();
    const raised = vi.fn();
    target.addEventListener("offline-unavailable", raised);
    const register = vi.fn().mockRejectedValue(new Error("no"));
    registerServiceWorker({ serviceWorker: { register } } as unknown as Navigator, target);
    await Promise.resolve();
    await Promise.resolve();
    expect(register).toHaveBeenCalledWith("./sw.js", { scope: "./" });
    expect(raised).toHaveBeenCalledTimes(1);
  });

  it("registers nothing in the desktop shell", () => {
    (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { quillmoor: { postMessage: async () => null } } };
    const register = vi.fn().mockResolvedValue({});
    registerServiceWorker({ serviceWorker: { register } } as unknown as Navigator, new EventTarget());
    expect(register).not.toHaveBeenCalled();
    delete (window as unknown as { webkit?: unknown }).webkit;
  });
});
