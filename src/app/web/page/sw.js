'use strict';
// Keeps the page's files so that a second visit, and a start from the home screen, work with no
// network. The build writes the file list and a version made from their contents: a new build
// is a new cache, and the old one goes once the new one is in place.
const VERSION = '@VERSION@';
const FILES = [@FILES@];
const CACHE = 'tenfold-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('tenfold-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page itself, whatever its query, is index.html.
  const key = request.mode === 'navigate' ? new URL('index.html', self.location.href).href : request;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(key, { ignoreSearch: request.mode === 'navigate' }))
    .then((hit) => hit || fetch(request)));
});
