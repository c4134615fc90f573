// Headless Firefox ESR driven over WebDriver BiDi by puppeteer-core, for the page's tests (browser.py
// speaks to it): one request a line on stdin, {"id", "value"} or {"id", "error"} a line on stdout.
//
// usage: node firefox.mjs FIREFOX PROFILE WIDTH HEIGHT [PREFS]  (PREFS: Firefox's settings, as JSON)
import {createRequire} from 'node:module';
import path from 'node:path';
import readline from 'node:readline';
import {fileURLToPath} from 'node:url';

// puppeteer-core comes from the project's pinned tools (scripts/setup-npm.sh), wherever this runs.
const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '..', '..', 'tools', 'package.json'));
const puppeteer = require('puppeteer-core');

const [executablePath, userDataDir, width, height, prefs] = process.argv.slice(2);
// Started on a page, not on about:blank: a window that opens on about:blank is not focused
// (document.hasFocus() is false), and an unfocused document runs no button's activation for a key
// (Space or Enter on a focused button clicks nothing).
const browser = await puppeteer.launch({
  browser: 'firefox', executablePath, userDataDir, headless: true, env: process.env,
  defaultViewport: {width: Number(width), height: Number(height)}, args: ['data:text/html,'],
  extraPrefsFirefox: JSON.parse(prefs || '{}'),
});
let page = (await browser.pages())[0] ?? await browser.newPage();

// The console as BiDi reports it (console calls and the browser's own errors, a refused request
// among them). Back from the back/forward cache, Firefox sends a document's earlier entries again,
// each with its first time stamp: an entry is kept once.
const seen = new Set();
let logged = [];
let requested = [];
let context;
// The tab driven from now on: its console and its requests watched.
function drive(tab) {
  page = tab;
  context = page.mainFrame().browsingContext;
  context.on('log', ({entry}) => {
    const key = JSON.stringify([entry.timestamp, entry.type, entry.level, entry.text]);
    if (seen.has(key)) return;
    seen.add(key);
    logged.push([entry.level, entry.text ?? '']);
  });
  page.on('request', (request) => requested.push(request.url()));
}
drive(page);

// A script is the body of a function of `arguments`, as WebDriver's Execute Script takes it.
const call = (body, args) => page.evaluate(new Function(body), ...args);
// BiDi's input commands return once the events are sent, not handled: input returns once the page
// has run what they started (two turns of its event loop), as WebDriver classic's does. Input that
// leaves the page (Start again) leaves nothing to wait for.
const settle = () => page.evaluate(() => new Promise((done) => setTimeout(() => setTimeout(done, 0), 0)))
  .catch(() => null);

const operations = {
  // BiDi's own navigate and reload, which wait for the document's load: puppeteer's goto loses
  // track of a page that Firefox showed from its back/forward cache and then waits out its time.
  goto: (url) => context.navigate(url, 'complete').then(() => null),
  reload: () => context.reload({wait: 'complete'}).then(() => null),
  run: (body, args) => call(body, args),
  click: (x, y) => page.mouse.click(x, y).then(settle),
  tap: (x, y) => page.touchscreen.tap(x, y).then(settle),
  hover: (x, y) => page.mouse.move(x, y).then(settle),
  keys: async (chords) => {
    for (const [modifiers, key] of chords) {
      for (const m of modifiers) await page.keyboard.down(m);
      await page.keyboard.press(({Space: ' ', Enter: '\uE006'})[key] ?? key);
      for (const m of modifiers.slice().reverse()) await page.keyboard.up(m);
      await settle();
    }
  },
  preload: async (source) => (await page.evaluateOnNewDocument(source)).identifier,
  unpreload: (id) => page.removeScriptToEvaluateOnNewDocument(id),
  accessible: async (role, name) => (await context.locateNodes({type: 'accessibility', value: {role, name}})).length,
  // The viewport, or its part [left, top, width, height] (CSS pixels), at the device's pixels: PNG as base64.
  screenshot: (clip) => page.screenshot({encoding: 'base64', ...(clip ? {clip: {x: clip[0], y: clip[1], width: clip[2], height: clip[3]}} : {})}),
  viewport: (w, h, scale) => page.setViewport({width: w, height: h, deviceScaleFactor: scale}),
  console: () => { const all = logged; logged = []; return all; },
  requests: () => { const all = requested; requested = []; return all; },
  // history.back() rather than BiDi's traverseHistory: a page back from the back/forward cache
  // sends no load event for puppeteer to wait for; the caller waits for the page it expects.
  history: (delta) => call('history.go(arguments[0]);', [delta]).catch(() => null),
  tab: async () => drive(await browser.newPage()),
  // Another tab opened (the page's no longer the one shown), closed, and the page's shown again.
  away: async () => {
    const other = await browser.newPage();
    await other.close();
    await page.bringToFront();
    await settle();
    return null;
  },
  offline: (enabled) => page.setOfflineMode(enabled),
  close: () => browser.close(),
};

const lines = readline.createInterface({input: process.stdin});
for await (const line of lines) {
  const {id, op, args} = JSON.parse(line);
  let reply;
  try {
    const value = await operations[op](...args);
    reply = {id, value: value === undefined ? null : value};
  } catch (error) {
    reply = {id, error: String(error && error.message || error)};
  }
  process.stdout.write(JSON.stringify(reply) + '\n');
  if (op === 'close') break;
}
await browser.close().catch(() => {});
process.exit(0);
