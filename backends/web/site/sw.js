// The site's service worker: keeps one build's whole set of files (SITE, which make_page.py writes
// before this file) in a cache of that build's own, and answers for them from there, offline too.
// A new build is a new worker (its SITE differs): it fetches its whole set into a new cache, each
// file checked against its digest (a server caught halfway through an upload fails the install,
// and the old build stays), and takes over only once no page of the old build is open, which it
// does not hurry (no skipWaiting, no claim); an older build's worker leaves its cache alone. The
// browser may still let it take over just after a new visit has begun under the old one; so each
// page's files come from the cache its page came from, as long as it is open: every page has all
// its files from one build.
'use strict';

// SITE = {build, files}: the digest of the set, and each file's name (relative to this worker)
// with its digest in the form of a request's integrity.
const files = new Map(Object.entries(SITE.files));
const scope = new URL(self.registration.scope);
// The caches of the site published at this scope (another may share the origin under another path).
const cachePrefix = 'zorvanka ' + scope.href + ' ';
const cacheName = cachePrefix + SITE.build;
// Which build's cache each page came from, a record a page (a client), and when each build's cache
// was begun, a record a build: kept apart from the builds' caches.
const pagesName = 'pages of ' + cachePrefix;
const pagesPrefix = scope.href + '.pages/';
const pageKey = (client) => new Request(pagesPrefix + encodeURIComponent(client));
const buildKey = (cache) => new Request(scope.href + '.builds/' + encodeURIComponent(cache));
// A page's record outlives it briefly, for a page the browser does not list among its clients yet.
const pageGrace = 5000;

// The file from the server, its bytes checked against the digest this build expects.
function fetchChecked(file, cache) {
  return fetch(new Request(file, {cache, integrity: files.get(file)})).then((response) => {
    if (!response.ok) throw new Error(file + ': ' + response.status + ' ' + response.statusText);
    return response;
  });
}

self.addEventListener('install', (e) => {
  // The build's record first, then its cache. Past the browser's HTTP cache, which may hold
  // another build's files under the same names. An install that fails leaves no cache behind: it
  // is deleted once every file has been put or has failed, so that no put still under way comes
  // after.
  e.waitUntil(caches.open(pagesName)
    .then((records) => records.put(buildKey(cacheName), new Response(JSON.stringify({made: Date.now()}))))
    .then(() => caches.open(cacheName)).then((cache) => Promise.allSettled([...files.keys()].map((file) =>
      fetchChecked(file, 'no-cache').then((response) => cache.put(file, response))))).then((results) => {
      const failed = results.find((result) => result.status === 'rejected');
      if (failed) return forget(cacheName).then(() => { throw failed.reason; });
    }));
});

// When the cache `cache` was begun: its build's record; a cache without one is older than them all
// (an install writes its record before it makes its cache).
async function begun(records, cache) {
  const response = await records.match(buildKey(cache));
  return response ? (await response.json()).made : 0;
}

async function forget(cache) {
  await caches.delete(cache);
  await (await caches.open(pagesName)).delete(buildKey(cache));
}

// The other builds' caches go, but those an open page of theirs still reads from, and those begun
// after this build's: a worker learns of a newer build's install only some time after it has
// begun, and must not take the cache it is filling away.
async function prune() {
  if (self.registration.installing || self.registration.waiting) return;
  const records = await caches.open(pagesName);
  const shown = new Set((await self.clients.matchAll({includeUncontrolled: true, type: 'window'})).map((c) => c.id));
  const needed = new Set([cacheName]);
  for (const request of await records.keys()) {
    if (!request.url.startsWith(pagesPrefix)) continue;
    const response = await records.match(request);
    const record = response ? await response.json() : null;
    const client = decodeURIComponent(request.url.slice(pagesPrefix.length));
    if (record && (shown.has(client) || Date.now() - record.made < pageGrace)) needed.add(record.cache);
    else await records.delete(request);
  }
  const own = await begun(records, cacheName);
  for (const other of (await caches.keys()).filter((key) => key.startsWith(cachePrefix) && !needed.has(key)))
    if (await begun(records, other) < own) await forget(other);
}

self.addEventListener('activate', (e) => e.waitUntil(prune()));

// The cache to answer `e` from: a new page's is this build's (and is recorded before its first
// file is asked for); a page's file comes from the cache its page came from while that is kept.
async function cacheFor(e) {
  const pages = await caches.open(pagesName);
  if (e.request.mode === 'navigate') {
    if (e.resultingClientId) {
      await pages.put(pageKey(e.resultingClientId), new Response(JSON.stringify({cache: cacheName, made: Date.now()})));
    }
    return cacheName;
  }
  const record = e.clientId ? await pages.match(pageKey(e.clientId)) : undefined;
  const its = record ? (await record.json()).cache : cacheName;
  return its === cacheName || await caches.has(its) ? its : cacheName;
}

self.addEventListener('fetch', (e) => {
  const request = e.request, url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page by its folder's name too, as a server gives index.html; a visit's query is the page's own.
  const file = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!files.has(file) || (url.search && request.mode !== 'navigate')) return;  // not one of the site's files
  // Should the cache have lost a file, the server's copy of this build's, or an error.
  // (caches.match, not open: a cache pruned meanwhile is not made anew.)
  e.respondWith(cacheFor(e).then((its) => caches.match(file, {cacheName: its})
    .then((response) => response || (its === cacheName ? fetchChecked(file, 'default') : fetch(e.request)))));
  e.waitUntil(prune());
});
