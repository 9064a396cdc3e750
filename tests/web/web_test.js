// The browser build played in headless Chromium as a phone: the sound
// started by the first tap (no autoplay allowance), the screen's safe area,
// the page's fullscreen and install buttons, the main screen's share (the
// share sheet, else the clipboard), rate and leaderboard, the guided first
// game and real moves with touch events, the data kept on IndexedDB over a
// reload (one 50 ms after a drop too) and the game resumed, the desktop's
// landscape window and its mouse, the browser's languages, and a new build
// reaching a returning player through an ordinary static server.
// With the desktop program given, its main screen and the page's are
// compared picture to picture (ImageMagick's compare).
//   node tests/web/web_test.js SITE_FOLDER [SCREENSHOT_FOLDER [DESKTOP_PROGRAM]]
// Exits 1 at the first failed check, naming it; every wait has a time limit.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {serve, launchChromium, withTimeout, sleep} = require('./cdp');

const site = path.resolve(process.argv[2] || 'build/web/site');
const shots = path.resolve(process.argv[3] || fs.mkdtempSync(path.join(os.tmpdir(), 'varnel-web-shots-')));
const ownShots = !process.argv[3];
const desktop = process.argv[4] ? path.resolve(process.argv[4]) : null;
// How far (root mean square, 0..1) the page's picture may be from the
// desktop's: filtering differs a little; a missing button is about 0.08.
const MAX_PICTURE_DISTANCE = 0.05;
const PHONE = {width: 390, height: 844, scale: 2};
const LANDSCAPE = {width: 1280, height: 720, scale: 1};

let passed = 0;
// Run at the end whatever happens, a time-out included: no browser or server stays behind.
const cleanups = [];
async function cleanUp() {
  const all = cleanups.splice(0);
  await withTimeout(Promise.all(all.map((f) => f().catch(() => {}))), 10000, 'cleaning up').catch(() => {});
}
function check(ok, what, detail) {
  if (!ok) throw new Error(`${what}${detail === undefined ? '' : `: ${JSON.stringify(detail)}`}`);
  passed++;
  console.log(`ok  ${what}`);
}

class Game {
  constructor(page) {
    this.page = page;
  }

  async evaluate(expression) {
    const r = await this.page.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) throw new Error(`page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  // The page's question hook (src/app/web_query.h).
  async query(line) {
    const text = await this.evaluate(`Module.ccall('varnel_query', 'string', ['string'], [${JSON.stringify(line)}])`);
    if (text.startsWith('error: ')) throw new Error(`${line}: ${text}`);
    return JSON.parse(text);
  }

  dump() {
    return this.query('dump');
  }

  async waitFor(what, fn, ms = 20000) {
    const end = Date.now() + ms;
    let last;
    for (;;) {
      try {
        last = await fn();
        if (last) return last;
      } catch (e) {
        last = e.message;
      }
      if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
      await sleep(100);
    }
  }

  // Waits until the program runs and its main screen is up.
  async started() {
    await this.waitFor('the game to start', () =>
      this.evaluate('typeof Module !== "undefined" && !!Module.calledRun'), 60000);
    return this.waitFor('the main screen', async () => {
      const d = await this.dump();
      return d.stack.includes('MainScreen') && d;
    });
  }

  async touch(type, x, y) {
    const touchPoints = type === 'touchEnd' ? [] : [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}];
    await this.page.send('Input.dispatchTouchEvent', {type, touchPoints});
  }

  async locate(name) {
    const p = await this.waitFor(`the object ${name}`, () => this.query(`locate ${name}`), 5000);
    return {x: p[0], y: p[1]};
  }

  // A finger's tap on an object, then the input gate's half second.
  async tap(name) {
    const p = await this.locate(name);
    await this.touch('touchStart', p.x, p.y);
    await sleep(60);
    await this.touch('touchEnd', p.x, p.y);
    await sleep(700);
  }

  // Drags the piece in a tray slot so its anchor lands on a cell, as a
  // finger does: press, lift, slide in steps, let go.
  async place(slot, row, col) {
    const start = await this.locate(`objcontainer${slot + 1}`);
    const target = await this.locate(`Block_${row}_${col}`);
    await this.touch('touchStart', start.x, start.y);
    const lifted = {x: start.x, y: start.y - 16};
    await sleep(50);
    await this.touch('touchMove', lifted.x, lifted.y);
    await sleep(600);  // the lift's tween settles
    await this.touch('touchMove', lifted.x, lifted.y + 1);
    await sleep(100);
    const anchor = await this.query('anchor');
    if (!anchor) throw new Error(`slot ${slot}: no piece was picked up`);
    const goal = {x: target.x - (anchor[0] - lifted.x), y: target.y - (anchor[1] - lifted.y - 1)};
    const steps = 8;
    for (let i = 1; i <= steps; i++) {
      await this.touch('touchMove', lifted.x + ((goal.x - lifted.x) * i) / steps, lifted.y + ((goal.y - lifted.y) * i) / steps);
      await sleep(40);
    }
    await sleep(100);
    await this.touch('touchEnd', goal.x, goal.y);
  }

  async screenshot(name) {
    const {data} = await this.page.send('Page.captureScreenshot', {format: 'png'});
    const png = Buffer.from(data, 'base64');
    fs.writeFileSync(path.join(shots, `${name}.png`), png);
    return png;
  }

  async viewport({width, height, scale}, mobile) {
    await this.page.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: scale, mobile});
    await this.page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 1});
  }
}

// The canvas's size on the page and in pixels.
const CANVAS_SIZE = '[Module.canvas.clientWidth, Module.canvas.clientHeight, Module.canvas.width, Module.canvas.height]';
const sameSize = (s, v) => s[0] === v.width && s[1] === v.height && s[2] === v.width * v.scale && s[3] === v.height * v.scale;

const filled = (grid) => grid.join('').replace(/[^1-6]/g, '').length;

// The first slot and cell where a piece fits on the board, scanning rows.
function findMove(d) {
  const grid = d.grid;
  for (let slot = 0; slot < 3; slot++) {
    const piece = d.tray[slot];
    if (!piece || !piece.drag) continue;
    for (let r = 0; r < grid.length; r++) {
      for (let c = 0; c < grid[r].length; c++) {
        const cells = piece.cells.map(([dr, dc]) => [r + dr, c + dc]);
        if (cells.every(([y, x]) => y >= 0 && y < grid.length && x >= 0 && x < grid[y].length && grid[y][x] === '.'))
          return {slot, row: r, col: c, cells};
      }
    }
  }
  return null;
}

// The desktop program's main screen after 2 s, in a data folder of its own.
function desktopPicture(width, height, file) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'varnel-web-desktop-'));
  try {
    const run = childProcess.spawnSync(desktop, ['--headless', '--script', '-', '--screen', `${width}x${height}`,
                                                 '--data-dir', data, '--lang', 'en'],
                                       {input: `wait 2\nscreenshot ${file}\nquit\n`, timeout: 60000});
    if (run.status !== 0) throw new Error(`the desktop program failed: ${run.stderr}`);
  } finally {
    fs.rmSync(data, {recursive: true, force: true});
  }
}

// Root mean square distance of two pictures of one size, from 0 to 1.
function pictureDistance(a, b) {
  const run = childProcess.spawnSync('compare', ['-metric', 'RMSE', a, b, 'null:'], {timeout: 60000});
  const m = /\(([0-9.e-]+)\)/.exec(String(run.stderr));
  if (!m) throw new Error(`compare: ${run.stderr}`);
  return Number(m[1]);
}

async function mainScreen(game) {
  let d = await game.started();
  check(d.stack[0] === 'MainScreen' && d.mode === 'classic', 'the main screen opens on classic', d.stack);
  await sleep(2000);  // its opening animations end
  const png = await game.screenshot('phone-main');
  check(png.length > 20000, 'the main screen is drawn', png.length);
  if (desktop) {
    const own = path.join(shots, 'desktop-main.png');
    desktopPicture(PHONE.width * PHONE.scale, PHONE.height * PHONE.scale, own);
    const distance = pictureDistance(own, path.join(shots, 'phone-main.png'));
    check(distance < MAX_PICTURE_DISTANCE, `the main screen looks as the desktop's (distance ${distance.toFixed(3)})`,
          distance);
  } else {
    console.log('skipped: the comparison with the desktop program, which was not given');
  }
  const size = await game.evaluate(CANVAS_SIZE);
  check(sameSize(size, PHONE), 'the canvas fills the phone screen at its pixel density', size);

  // No autoplay allowance: the sound waits for a gesture, and a finger's tap
  // (its lifting, not its touching down) is one.
  const AUDIO = 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : null';
  const before = await game.evaluate(AUDIO);
  check(before === 'suspended', 'the sound waits for the first gesture', before);
  await game.tap('ShareButton');
  const audio = await game.waitFor('the sound to start', async () => {
    const state = await game.evaluate(AUDIO);
    return state === 'running' && state;
  }, 5000).catch(() => game.evaluate(AUDIO));
  check(audio === 'running', 'the first tap starts the sound', audio);
  d = await game.dump();
  const copied = await game.evaluate('Module.varnelWeb.copied');
  check(typeof copied === 'string' && copied.length > 0 && d.notice === 'Copied to clipboard',
        'share copies its text to the clipboard', {copied, notice: d.notice});
  const clip = await game.evaluate('navigator.clipboard.readText().catch((e) => "unreadable: " + e)');
  check(clip === copied, 'the browser clipboard holds the shared text', clip);

  // A browser with a share sheet (a phone's) gets the text there instead.
  await game.waitFor('the notice to go', async () => !(await game.dump()).notice, 10000);
  await game.evaluate(`(() => {
    window.sheet = [];
    navigator.share = (data) => { window.sheet.push(data.text); return Promise.resolve(); };
  })()`);
  await game.tap('ShareButton');
  d = await game.dump();
  const sheet = await game.evaluate('window.sheet');
  check(sheet.length === 1 && sheet[0] === copied && d.notice !== 'Copied to clipboard',
        'with a share sheet, share opens it with the text', {sheet, notice: d.notice});
  await game.evaluate('delete navigator.share');

  await game.tap('RateButton');
  // The new tab comes to the front; the game's tab is brought back.
  await game.page.send('Page.bringToFront');
  await sleep(700);
  const opened = await game.evaluate('Module.varnelWeb.opened');
  check(opened.length === 1 && /^https?:\/\//.test(opened[0]), 'rate opens the store listing in a new tab', opened);

  // The first press signs in to the leaderboard, the second opens it.
  await game.tap('LeaderboardButton');
  check((await game.dump()).signed_in === true, 'the leaderboard signs in at once', null);
  await game.tap('LeaderboardButton');
  d = await game.waitFor('the leaderboard', async () => {
    const x = await game.dump();
    return x.leaderboard && x;
  }, 5000);
  check(d.stack.includes('Leaderboard'), 'the leaderboard opens on the page', d.leaderboard);
  // Escape is the back key: it closes the leaderboard.
  await game.evaluate('Module.canvas.focus()');
  for (const type of ['keyDown', 'keyUp'])
    await game.page.send('Input.dispatchKeyEvent', {type, key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
  d = await game.waitFor('the leaderboard to close', async () => {
    const x = await game.dump();
    return !x.leaderboard && x;
  }, 5000);
  check(d.stack.join() === 'MainScreen', 'the Escape key is the back key', d.stack);
  await sleep(700);
}

// The rectangle of a page element, or null when it is not shown.
async function shownRect(game, id) {
  return game.evaluate(`(() => {
    const e = document.getElementById(${JSON.stringify(id)});
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 ? {x: r.x + r.width / 2, y: r.y + r.height / 2, w: r.width, h: r.height} : null;
  })()`);
}

async function clickAt(game, p) {
  for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased']) {
    await game.page.send('Input.dispatchMouseEvent', {type, x: p.x, y: p.y, button: 'left', clickCount: 1});
  }
}

// The page draws under a notch (viewport-fit=cover): the game's safe area
// is the screen's, so the main screen's top row moves below it.
async function safeArea(game) {
  const free = await game.locate('SettingsButton');
  const insets = {top: 47, topMax: 47, left: 0, leftMax: 0, bottom: 34, bottomMax: 34, right: 0, rightMax: 0};
  await game.page.send('Emulation.setSafeAreaInsetsOverride', {insets});
  await game.page.send('Page.reload');
  await game.started();
  await sleep(1000);
  const under = await game.locate('SettingsButton');
  check(under.y >= free.y + 30 && under.y <= free.y + 60,
        'under a 47 px notch the top row moves below it', {free, under});
  await game.screenshot('phone-notch');
  await game.page.send('Emulation.setSafeAreaInsetsOverride', {insets: {}});
  await game.page.send('Page.reload');
  await game.started();
  await sleep(1000);
}

// The page's own buttons lie over the main screen's free corner: fullscreen
// always, install once the browser offers it; over a game, none.
async function pageButtons(game) {
  const full = await game.waitFor('the fullscreen button', () => shownRect(game, 'fullscreen-button'), 5000);
  check(full.w >= 44 && full.h >= 44, 'the main screen has a fullscreen button of a finger\'s size', full);
  await sleep(300);
  const offered = await game.evaluate('!!pageButtons.installPrompt');
  check(!!(await shownRect(game, 'install-button')) === offered,
        `the install button shows ${offered ? 'as the browser offers to install the page' : 'only once the browser offers'}`);
  await clickAt(game, full);
  const inFull = await game.waitFor('fullscreen', () => game.evaluate('!!document.fullscreenElement'), 5000)
    .catch(() => false);
  check(inFull, 'the fullscreen button makes the page fullscreen');
  await game.evaluate('document.exitFullscreen().catch(() => {})');
  await sleep(500);

  // The browser's offer, as it comes (again): an event whose prompt() asks the player.
  await game.evaluate(`(() => {
    window.prompted = 0;
    const offer = new Event('beforeinstallprompt', {cancelable: true});
    offer.prompt = () => { window.prompted++; return Promise.resolve(); };
    window.dispatchEvent(offer);
  })()`);
  const install = await game.waitFor('the install button', () => shownRect(game, 'install-button'), 5000);
  await clickAt(game, install);
  await sleep(400);
  check(await game.evaluate('window.prompted') === 1 && !(await shownRect(game, 'install-button')),
        'the install button asks the browser to install the page, once');
  await game.evaluate('Module.canvas.focus()');
}

async function guidedGame(game) {
  await game.tap('PlayButton');
  const steps = ['Verticle', 'Horizontal', 'Both'];
  for (const step of steps) {
    const d = await game.waitFor(`the guided step ${step}`, async () => {
      const x = await game.dump();
      return x.help && x.help.step === step && x.help.hand && x.tray[1] && x;
    });
    const before = d.score;
    await game.place(1, d.help.target[0], d.help.target[1]);
    const after = await game.waitFor(`the lines of step ${step} to clear`, async () => {
      const x = await game.dump();
      return x.score > before + 3 && filled(x.grid) === 0 && x;
    }, 5000);
    check(true, `guided step ${step}: the finger's drop closed its lines (score ${after.score})`);
  }
  const d = await game.waitFor('the real game after the guided one', async () => {
    const x = await game.dump();
    return x.stack.length === 1 && x.stack[0] === 'GamePlay' && !x.help && x.tray.every((t) => t) && x;
  }, 10000);
  check(d.score === 0 && filled(d.grid) === 0, 'the real game starts on an empty board', d.grid);
}

async function realMoves(game, count) {
  await sleep(1000);  // the screen's pieces slide in
  let d = await game.dump();
  for (let i = 0; i < count; i++) {
    const move = findMove(d);
    if (!move) throw new Error(`no move found on ${JSON.stringify(d.grid)}`);
    const before = d;
    await game.place(move.slot, move.row, move.col);
    // Settled: scored, and board and score still for a moment (lines clear
    // a cell at a time, and their points come after).
    let seen = null;
    d = await game.waitFor(`move ${i + 1} to settle`, async () => {
      const x = await game.dump();
      const still = seen && JSON.stringify([x.grid, x.score]) === JSON.stringify([seen.grid, seen.score]);
      seen = x;
      await sleep(300);
      return still && x.score >= before.score + move.cells.length && x.tray.some((t) => t) && x;
    }, 8000);
    const landed = move.cells.every(([r, c]) => d.grid[r][c] !== '.');
    check(landed || d.score >= before.score + move.cells.length + 10,
          `move ${i + 1}: slot ${move.slot} lands on cell ${move.row},${move.col}`, d.grid);
  }
  await sleep(500);  // the move is recorded 0.2 s after it settles
  d = await game.waitFor('the game to be stored', async () => {
    const x = await game.dump();
    return x.saved.classic && x;
  }, 5000);
  check(d.score > 0, 'the game scored and is stored', d.score);
  await game.screenshot('phone-game');
  return d;
}

async function hideAndReload(game, played) {
  const synced = await game.evaluate('Module.varnelWeb.synced');
  // The page going to the background: the game hears it lose focus and saves.
  await game.evaluate(`(() => {
    Object.defineProperty(document, 'hidden', {value: true, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  })()`);
  await game.waitFor('the data folder to reach IndexedDB', () =>
    game.evaluate(`Module.varnelWeb.synced > ${synced} && !Module.varnelWeb.syncing`), 10000);
  const error = await game.evaluate('Module.varnelWeb.syncError');
  check(error === null, 'the store is copied to IndexedDB on page hide', error);

  await game.page.send('Page.reload', {ignoreCache: true});
  let d = await game.started();
  check(d.saved.classic === true, 'after a reload the stored game is there', d.saved);
  await game.tap('PlayButton');
  d = await game.waitFor('the resumed game', async () => {
    const x = await game.dump();
    return x.stack.includes('GamePlay') && x.tray.some((t) => t) && x;
  }, 10000);
  check(JSON.stringify(d.grid) === JSON.stringify(played.grid) && d.score === played.score,
        'the game resumes as it was left', {now: d.grid, was: played.grid, score: [d.score, played.score]});
  const names = (t) => t.map((p) => p && p.name);
  check(JSON.stringify(names(d.tray)) === JSON.stringify(names(played.tray)), 'with the same tray', names(d.tray));
  await game.screenshot('phone-resumed');
  return d;
}

// The store is kept with the move: a reload 50 ms after a drop finds the
// drop, and so does one the moment the game has taken the drop (while a
// copy to IndexedDB would still be under way).
async function reloadRightAfterADrop(game) {
  for (const when of ['50 ms after a drop', 'the moment the game has a drop']) {
    let d = await game.dump();
    const move = findMove(d);
    if (!move) throw new Error(`no move found on ${JSON.stringify(d.grid)}`);
    await game.place(move.slot, move.row, move.col);
    if (when.startsWith('50')) {
      await sleep(50);
    } else {
      await game.waitFor('the drop', async () => (await game.dump()).score > d.score, 2000);
    }
    await game.page.send('Page.reload');
    await game.started();
    await game.tap('PlayButton');
    const back = await game.waitFor('the game resumed after the quick reload', async () => {
      const x = await game.dump();
      return x.stack.includes('GamePlay') && x.tray.some((t) => t) && x;
    }, 10000);
    check(back.score >= d.score + move.cells.length, `a reload ${when} keeps the drop`,
          {was: d.score, now: back.score, cells: move.cells.length});
    await sleep(1000);  // the resumed game's pieces are in place
  }
}
async function landscape(game) {
  await game.viewport(LANDSCAPE, false);
  const size = await game.waitFor('the canvas to follow the window', async () => {
    const s = await game.evaluate(CANVAS_SIZE);
    return sameSize(s, LANDSCAPE) && s;
  }, 5000);
  check(true, 'the canvas follows a landscape window', size);
  await sleep(300);
  const board = await game.locate('Block_0_0');
  const corner = await game.locate(`Block_${7}_${7}`);
  check(board.x > 0 && corner.x < LANDSCAPE.width && board.y > 0 && corner.y < LANDSCAPE.height &&
        Math.abs((board.x + corner.x) / 2 - LANDSCAPE.width / 2) < 40,
        'the board sits in the middle of the landscape window', {board, corner});
  await game.screenshot('landscape');

  // On a desktop the mouse is the pointer.
  const click = async (name) => {
    const p = await game.locate(name);
    for (const type of ['mousePressed', 'mouseReleased']) {
      await game.page.send('Input.dispatchMouseEvent', {type, x: p.x, y: p.y, button: 'left', clickCount: 1});
      await sleep(60);
    }
    await sleep(700);
  };
  await click('PauseButton');
  check((await game.dump()).paused === true, 'a mouse click on pause pauses the game');
  await click('PauseButton');
  check((await game.dump()).paused === false, 'and a second click goes on with it');

  // A press with no move before it (the pointer last seen elsewhere) picks
  // the piece under it up.
  await sleep(700);
  const full = (await game.dump()).tray.findIndex((t) => t && t.drag);
  const slot = await game.locate(`objcontainer${full + 1}`);
  await game.page.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x: 5, y: 5});
  await sleep(100);
  await game.page.send('Input.dispatchMouseEvent', {type: 'mousePressed', x: slot.x, y: slot.y, button: 'left', clickCount: 1});
  await sleep(50);
  // As a finger lifts a piece: up a little, the lift's tween, a touch more.
  const drag = async (dy) => game.page.send('Input.dispatchMouseEvent',
                                            {type: 'mouseMoved', x: slot.x, y: slot.y - dy, button: 'left', buttons: 1});
  await drag(16);
  await sleep(600);
  await drag(17);
  await sleep(100);
  const held = await game.query('anchor');
  check(held !== null, 'a mouse press with no move before it picks the piece up', held);
  await game.page.send('Input.dispatchMouseEvent', {type: 'mouseReleased', x: slot.x, y: slot.y, button: 'left', clickCount: 1});
  await sleep(700);
}

// A new build reaches a player who comes back, through a server that lets
// the browser keep files (as an ordinary static server does): every file of
// it is fetched fresh into its own cache, the page says a new version is
// ready, and its reload button brings it.
async function newBuildReachesAReturningPlayer(game) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'varnel-web-site-'));
  cleanups.push(async () => fs.rmSync(copy, {recursive: true, force: true}));
  fs.cpSync(site, copy, {recursive: true});
  // Files of ten days ago: the browser may keep them a day without asking.
  const old = new Date(Date.now() - 10 * 24 * 3600 * 1000);
  for (const f of fs.readdirSync(copy, {recursive: true})) fs.utimesSync(path.join(copy, f), old, old);
  const server = await serve(copy, {ordinary: true});
  cleanups.push(server.close);
  await game.page.send('Page.navigate', {url: `${server.url}index.html`});
  await game.started();
  const first = await game.waitFor('the offline cache of the first build', () => game.evaluate(
    `caches.keys().then((k) => k.length === 1 && navigator.serviceWorker.controller ? k[0] : null)`), 20000)
    .catch(async () => game.evaluate('caches.keys().then((k) => k.join())'));
  check(/^varnel-/.test(first), 'the first build is cached', first);

  // The next build: another script and another cache name, as build-web.sh stamps it.
  const marker = `// another build ${Date.now()}`;
  fs.appendFileSync(path.join(copy, 'varnel.js'), `\n${marker}\n`);
  const sw = fs.readFileSync(path.join(copy, 'sw.js'), 'utf8');
  fs.writeFileSync(path.join(copy, 'sw.js'), sw.replace(first, `${first}-next`));
  await game.page.send('Page.reload');
  await game.started();
  const bar = await game.waitFor('the new version to be offered', () => shownRect(game, 'update-button'), 30000)
    .catch(() => null);
  check(bar !== null, 'the page says a new version is ready');
  const fresh = await game.evaluate(`caches.open(${JSON.stringify(`${first}-next`)})
    .then((c) => c.match('varnel.js')).then((r) => r ? r.text() : '')`);
  check(fresh.includes(marker), 'the new build\'s cache holds its own script, not the one the browser kept',
        fresh.slice(-80));
  const still = await game.evaluate('fetch("varnel.js").then((r) => r.text())');
  check(!still.includes(marker), 'the page plays on with the files of the build it started with');

  await clickAt(game, bar);
  await game.waitFor('the reload into the new build', () => game.evaluate(
    `caches.keys().then((k) => k.length === 1 && k[0] === ${JSON.stringify(`${first}-next`)})`), 20000);
  await game.started();
  const now = await game.evaluate('fetch("varnel.js").then((r) => r.text())');
  check(now.includes(marker), 'after its reload the page runs the new build');
  await server.close();
}

// The browser's languages as navigator.languages gives them, from the next page load on.
async function browserLanguages(page, list) {
  const {identifier} = await page.send('Page.addScriptToEvaluateOnNewDocument', {
    source: `Object.defineProperty(navigator, 'languages', {get: () => ${JSON.stringify(list)}, configurable: true});`,
  });
  return identifier;
}

// The page follows navigator.languages; the settings screen's list switches
// at once and its choice is kept over a reload.
async function languages(game, english) {
  const {page} = game;
  await page.send('Page.reload');
  let d = await game.started();
  // The play button reads Continue while the mode has a stored game.
  const stored = d.play_label === 'Continue';
  const words = {de: stored ? 'Weiter' : 'Spielen', ru: stored ? 'Продолжить' : 'Играть'};
  await page.send('Page.removeScriptToEvaluateOnNewDocument', {identifier: english});
  const german = await browserLanguages(page, ['de-AT', 'de', 'en-US']);
  await page.send('Page.reload');
  d = await game.started();
  check(d.play_label === words.de && d.board_size_label.includes('Feld'),
        'navigator.languages de-AT, de: the page reads in German', [d.play_label, d.board_size_label]);
  await sleep(1500);
  await game.screenshot('landscape-german');
  await game.tap('SettingsButton');
  await game.tap('LanguageButton');
  await game.tap('Language_ru');
  d = await game.dump();
  check(d.play_label === words.ru && d.stack.join() === 'MainScreen,Settings',
        'the list switches to Russian at once and closes', [d.play_label, d.stack]);
  await game.screenshot('landscape-russian-settings');
  await page.send('Page.reload');
  d = await game.started();
  check(d.play_label === words.ru, 'the choice is kept over a reload', d.play_label);
  await game.tap('SettingsButton');
  await game.tap('LanguageButton');
  await game.tap('Language_system');
  d = await game.dump();
  check(d.play_label === words.de, 'System follows the browser again', d.play_label);
  await page.send('Page.removeScriptToEvaluateOnNewDocument', {identifier: german});
  await browserLanguages(page, ['en-US']);
}

async function main() {
  if (!fs.existsSync(path.join(site, 'varnel.wasm'))) throw new Error(`no build in ${site}`);
  fs.mkdirSync(shots, {recursive: true});
  if (ownShots) cleanups.push(async () => fs.rmSync(shots, {recursive: true, force: true}));
  const server = await serve(site);
  cleanups.push(server.close);
  const browser = await launchChromium();
  cleanups.push(browser.close);
  {
    const {page} = browser;
    const logs = [];
    page.on('Runtime.consoleAPICalled', (e) => logs.push(e.args.map((a) => a.value).join(' ')));
    page.on('Runtime.exceptionThrown', (e) => logs.push(`exception: ${e.exceptionDetails.exception?.description}`));
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Browser.grantPermissions', {permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'],
                                                 origin: server.url.replace(/\/$/, '')}).catch(() => {});
    const game = new Game(page);
    // English, whatever the machine's language, until the languages' part.
    const english = await browserLanguages(page, ['en-US', 'en']);
    await game.viewport(PHONE, true);
    await page.send('Page.navigate', {url: `${server.url}index.html`});
    try {
      await mainScreen(game);
      await safeArea(game);
      await pageButtons(game);
      await guidedGame(game);
      const played = await realMoves(game, 3);
      await hideAndReload(game, played);
      await reloadRightAfterADrop(game);
      await landscape(game);
      await languages(game, english);
      const sw = await game.evaluate('navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active))');
      check(sw, 'the offline cache is installed');
      const manifest = await page.send('Page.getAppManifest');
      const icons = manifest.data ? JSON.parse(manifest.data).icons : [];
      check(manifest.errors.length === 0 && icons.some((i) => i.sizes === '512x512'),
            'the page is an installable app with its icons', manifest.errors);
      await server.close();
      await page.send('Page.reload');
      const d = await game.started();
      check(d.stack.includes('MainScreen'), 'with the server gone the page starts from its offline cache', d.stack);
      await newBuildReachesAReturningPlayer(game);

      // A browser without IndexedDB: the game runs and keeps nothing.
      await page.send('Page.addScriptToEvaluateOnNewDocument',
                      {source: "Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true});"});
      await page.send('Page.reload');
      const bare = await game.started();
      const mounted = await game.evaluate('Module.varnelWeb.mounted');
      check(!mounted && Object.values(bare.saved).every((s) => !s),
            'without IndexedDB the game starts afresh and keeps nothing', {mounted, saved: bare.saved});
      await game.tap('PlayButton');
      const fresh = await game.waitFor('a game without storage', async () => {
        const x = await game.dump();
        return x.stack.some((n) => n.startsWith('GamePlay')) && x;
      }, 10000);
      check(fresh.score === 0, 'and still plays', fresh.stack);
    } catch (e) {
      await game.screenshot('failure').catch(() => {});
      console.error('page log:\n  ' + logs.slice(-40).join('\n  '));
      throw e;
    }
  }
}

for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => cleanUp().then(() => process.exit(1)));
}

withTimeout(main(), 420000, 'the web test')
  .then(async () => {
    await cleanUp();
    console.log(`web: ${passed} passed, 0 failed`);
    process.exit(0);
  })
  .catch(async (e) => {
    await cleanUp();
    console.error(`FAILED: ${e.message}`);
    console.log(`web: ${passed} passed, 1 failed`);
    process.exit(1);
  });
