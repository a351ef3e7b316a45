// Offline copy of the browser build. The build fills in its own hash and the
// list of its files; each build keeps its files in a cache of its own, and
// the caches of earlier builds of the same scope are removed on activation.
const buildHash = "dev";
const assetPaths = [];

const scope = self.registration.scope;
const prefix = "quillmoor-shell:" + scope + ":";
const cacheName = prefix + buildHash;
const scopePath = new URL(scope).pathname;
const listed = new Set([scope, ...assetPaths.map((path) => new URL(path, scope).href)]);

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(cacheName).then((cache) => cache.addAll([...listed].map((url) => new Request(url, { cache: "reload" })))),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith(prefix) && n !== cacheName).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || !request.url.startsWith(scope)) return;
  const url = new URL(request.url);
  let key = url.origin + url.pathname + url.search;
  if (request.mode === "navigate" && (url.pathname === scopePath || url.pathname === scopePath + "index.html")) key = scope;
  if (!listed.has(key)) return;
  event.respondWith(
    caches
      .open(cacheName)
      .then((cache) => cache.match(key))
      .then((hit) => hit || fetch(request)),
  );
});
