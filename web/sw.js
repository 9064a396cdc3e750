// The offline cache: the page and the game's files, kept per build (the
// build script stamps the name below), served from the cache first. A
// build's files stay together: each is fetched fresh from the server (not
// from the browser's HTTP cache, which may still hold the last build's), a
// new build waits until the player takes it (the page offers a reload), and
// a page keeps the files of the build it started with.
const CACHE = 'varnel-@BUILD@';
const FILES = ['./', 'index.html', 'varnel.js', 'varnel.wasm', 'varnel.data', 'manifest.webmanifest',
               'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((file) => new Request(file, {cache: 'reload'})))));
});

// The page's reload button.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('varnel-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, {ignoreSearch: true}).then((hit) => hit || fetch(request))));
});
