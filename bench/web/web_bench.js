// The browser build as a visitor meets it, in headless Chromium on
// 127.0.0.1, beside a reference measured the same way in the same run:
//   first visit  bytes the server sends until the main screen is up and the
//                offline cache is filled (a fresh browser profile; the
//                server sends the precompressed copies the browser takes)
//   first frame  navigation to the page's first picture, the browser warm
//                (its caches full), beside a page that only draws one WebGL
//                frame; rounds alternated, medians and spreads
//   still        the page's own tasks (DevTools' TaskDuration) over a still
//                main screen, as a share of a core, beside the one-frame page
//   node bench/web/web_bench.js SITE_FOLDER [ROUNDS]
// NODE_PATH=/usr/share/nodejs (Debian's node-ws).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {serve, launchChromium, withTimeout, sleep} = require('../../tests/web/cdp');

const site = path.resolve(process.argv[2] || 'build/web/site');
const rounds = Math.max(5, Number(process.argv[3] || 7));

// The reference: a page that draws one WebGL frame and marks it, as the
// game's page marks its first picture (engine/web_loop.cpp).
const REFERENCE = `<!doctype html><html><head><meta charset="utf-8"><title>one frame</title>
<style>html,body{margin:0;height:100%;background:#000}canvas{width:100%;height:100%;display:block}</style></head>
<body><canvas id="c"></canvas><script>
const c = document.getElementById('c');
c.width = c.clientWidth * devicePixelRatio; c.height = c.clientHeight * devicePixelRatio;
const gl = c.getContext('webgl2') || c.getContext('webgl');
requestAnimationFrame(() => {
  gl.clearColor(0.1, 0.1, 0.3, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  performance.mark('varnel-first-frame');
});
</script></body></html>`;

function spread(values) {
  const v = [...values].sort((a, b) => a - b);
  const n = v.length;
  return {median: n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, low: v[0], high: v[n - 1]};
}
const fmt = (s, unit, digits = 1) =>
  `${s.median.toFixed(digits)} ${unit} (${s.low.toFixed(digits)}-${s.high.toFixed(digits)})`;

async function evaluate(page, expression) {
  const r = await page.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
  if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
  return r.result.value;
}

async function waitFor(what, fn, ms = 60000) {
  const end = Date.now() + ms;
  for (;;) {
    try {
      const v = await fn();
      if (v) return v;
    } catch (e) { /* not yet */ }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

// Navigates and waits for the first picture's mark: its time from the
// navigation's start, in milliseconds.
async function firstFrame(page, url) {
  await page.send('Page.navigate', {url});
  return waitFor(`the first frame of ${url}`, () => evaluate(page,
    `(performance.getEntriesByName('varnel-first-frame')[0] || {}).startTime || 0`));
}

async function mainScreen(page) {
  await waitFor('the main screen', () => evaluate(page,
    `typeof Module !== 'undefined' && !!Module.calledRun &&
     JSON.parse(Module.ccall('varnel_query', 'string', ['string'], ['dump'])).stack.includes('MainScreen')`));
}

async function taskSeconds(page) {
  const {metrics} = await page.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

// Share of a core the page's tasks took over `seconds` of a still page.
async function stillShare(page, seconds) {
  const t0 = await taskSeconds(page);
  const w0 = Date.now();
  await sleep(seconds * 1000);
  return (await taskSeconds(page) - t0) / ((Date.now() - w0) / 1000);
}

async function main() {
  const refDir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnel-web-bench-'));
  fs.writeFileSync(path.join(refDir, 'index.html'), REFERENCE);
  const cleanups = [() => fs.rmSync(refDir, {recursive: true, force: true})];
  try {
    const game = await serve(site);
    cleanups.push(game.close);
    const ref = await serve(refDir);
    cleanups.push(ref.close);
    const browser = await launchChromium();
    cleanups.push(browser.close);
    const {page} = browser;
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Performance.enable');
    await page.send('Emulation.setDeviceMetricsOverride',
                    {width: 390, height: 844, deviceScaleFactor: 2, mobile: true});

    // A first visit: everything the server sends until the game is up and
    // the offline cache filled.
    const before = game.sent();
    await page.send('Page.navigate', {url: game.url});
    await mainScreen(page);
    await waitFor('the offline cache', () => evaluate(page,
      `navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active))`));
    await sleep(1000);
    const firstVisit = game.sent() - before;
    console.log(`first visit: ${(firstVisit / 1e6).toFixed(2)} MB sent`);

    // A still main screen: the page's own tasks, then the one-frame page's.
    await sleep(3000);
    const gameStill = await stillShare(page, 10);
    // The music is decoded and mixed on the page's thread (SDL's audio
    // callback): the same screen with the sound stopped.
    await evaluate(page, `Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.suspend() : null`);
    await sleep(1000);
    const gameSilent = await stillShare(page, 10);
    await firstFrame(page, ref.url);
    await sleep(3000);
    const refStill = await stillShare(page, 10);
    console.log(`still screen: ${(100 * gameStill).toFixed(3)} % of a core for the page's tasks with the music,` +
                ` ${(100 * gameSilent).toFixed(3)} % without; the one-frame page ${(100 * refStill).toFixed(3)} %`);

    // The first frame after navigation, warm: alternated rounds.
    const gameMs = [], refMs = [];
    await firstFrame(page, game.url);  // warm again after the reference
    for (let i = 0; i < rounds; ++i) {
      const order = i % 2 ? [['ref', ref.url], ['game', game.url]] : [['game', game.url], ['ref', ref.url]];
      for (const [which, url] of order) {
        await page.send('Page.navigate', {url: 'about:blank'});
        await sleep(300);
        const ms = await firstFrame(page, url);
        (which === 'game' ? gameMs : refMs).push(ms);
      }
    }
    const ratios = gameMs.map((g, i) => g / refMs[i]);
    console.log(`first frame after navigation (${rounds} rounds): game ${fmt(spread(gameMs), 'ms')},` +
                ` one WebGL frame ${fmt(spread(refMs), 'ms')}, ratio ${fmt(spread(ratios), '', 2)}`);
  } finally {
    for (const f of cleanups.reverse()) await withTimeout(Promise.resolve().then(f), 10000, 'cleaning up').catch(() => {});
  }
}

main().catch((e) => {
  console.error(`web bench: ${e.message}`);
  process.exitCode = 1;
});
