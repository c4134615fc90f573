// The site's service worker: keeps one build's whole set of files (SITE, which make_page.py writes
// before this file) in a cache of that build's own, and answers for them from there, offline too.
// A new build is a new worker (its SITE differs): it fetches its whole set into a new cache, each
// file checked against its digest (a server caught halfway through an upload fails the install,
// and the old build stays), and takes over only once no page of the old build is open, which it
// does not hurry (no skipWaiting, no claim): so every page has all its files from one build.
'use strict';

// SITE = {build, files}: the digest of the set, and each file's name (relative to this worker)
// with its digest in the form of a request's integrity.
const files = new Map(Object.entries(SITE.files));
const scope = new URL(self.registration.scope);
// The caches of the site published at this scope (another may share the origin under another path).
const cachePrefix = 'zorvanka ' + scope.href + ' ';
const cacheName = cachePrefix + SITE.build;

// The file from the server, its bytes checked against the digest this build expects.
function fetchChecked(file, cache) {
  return fetch(new Request(file, {cache, integrity: files.get(file)})).then((response) => {
    if (!response.ok) throw new Error(file + ': ' + response.status + ' ' + response.statusText);
    return response;
  });
}

self.addEventListener('install', (e) => {
  // Past the browser's HTTP cache, which may hold another build's files under the same names. An
  // install that fails leaves no cache behind.
  e.waitUntil(caches.open(cacheName).then((cache) => Promise.all([...files.keys()].map((file) =>
    fetchChecked(file, 'no-cache').then((response) => cache.put(file, response)))))
    .catch((error) => caches.delete(cacheName).then(() => { throw error; })));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys().then((names) => Promise.all(names
    .filter((key) => key.startsWith(cachePrefix) && key !== cacheName).map((key) => caches.delete(key)))));
});

self.addEventListener('fetch', (e) => {
  const request = e.request, url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page by its folder's name too, as a server gives index.html; a visit's query is the page's own.
  const file = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!files.has(file) || (url.search && request.mode !== 'navigate')) return;  // not one of the site's files
  // Should the cache have lost a file, the server's copy of this build's, or an error.
  e.respondWith(caches.open(cacheName).then((cache) => cache.match(file))
    .then((response) => response || fetchChecked(file, 'default')));
});
