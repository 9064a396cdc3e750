// A small driver for headless Chromium over its DevTools protocol, and a
// static file server for the page; both on 127.0.0.1 only.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// Serves `root` on a free port of 127.0.0.1; resolves to {url, close, sent}.
// As a static server in front of the page would: a file's precompressed
// copy (NAME.br, NAME.gz beside it) when the browser takes that encoding, a
// validator (ETag) and 304 for a copy the browser already holds. sent()
// tells the bytes of the bodies sent so far. With `ordinary`, as a plain
// static server does, no "no-cache": the file's time (Last-Modified, and
// 304 to a request that has it) lets the browser keep a file for a while
// without asking.
function serve(root, {ordinary = false} = {}) {
  let bytes = 0;
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(path.resolve(root))) {
      res.writeHead(403).end();
      return;
    }
    const accepted = String(req.headers['accept-encoding'] || '');
    const encodings = [['br', '.br'], ['gzip', '.gz']].filter(([e]) => accepted.includes(e));
    // A copy older than its file is stale: the file itself goes.
    const fresh = (copy) => {
      try {
        return fs.statSync(copy).mtimeMs >= fs.statSync(file).mtimeMs;
      } catch (e) {
        return false;
      }
    };
    const choice = encodings.find(([, ext]) => fresh(file + ext));
    const sentFile = choice ? file + choice[1] : file;
    fs.stat(sentFile, (statErr, st) => {
      if (statErr || !st.isFile()) {
        res.writeHead(404).end();
        return;
      }
      const headers = {'Content-Type': MIME[path.extname(file)] || 'application/octet-stream',
                       'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding',
                       'ETag': `"${st.size}-${Math.floor(st.mtimeMs)}${choice ? '-' + choice[0] : ''}"`};
      if (ordinary) {
        delete headers['Cache-Control'];
        headers['Last-Modified'] = st.mtime.toUTCString();
      }
      if (choice) headers['Content-Encoding'] = choice[0];
      const since = Date.parse(req.headers['if-modified-since'] || '');
      if (req.headers['if-none-match'] === headers.ETag ||
          (ordinary && !req.headers['if-none-match'] && !Number.isNaN(since) &&
           Math.floor(st.mtimeMs / 1000) * 1000 <= since)) {
        res.writeHead(304, headers).end();
        return;
      }
      fs.readFile(sentFile, (err, body) => {
        if (err) {
          res.writeHead(404).end();
          return;
        }
        bytes += body.length;
        res.writeHead(200, headers);
        res.end(body);
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      // The browser's kept-alive connections would hold the server open.
      const close = () => new Promise((done) => {
        server.close(() => done());
        if (server.closeAllConnections) server.closeAllConnections();
      });
      resolve({url: `http://127.0.0.1:${port}/`, close, sent: () => bytes});
    });
  });
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms: ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// One DevTools connection: send(method, params) answers with the result;
// on(event, fn) hears events.
class Connection {
  constructor(ws) {
    this.ws = ws;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = new Map();
    ws.on('message', (data) => {
      const msg = JSON.parse(data.toString());
      if (msg.id && this.waiting.has(msg.id)) {
        const {resolve, reject, method} = this.waiting.get(msg.id);
        this.waiting.delete(msg.id);
        if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
        else resolve(msg.result);
      } else if (msg.method) {
        for (const fn of this.listeners.get(msg.method) || []) fn(msg.params);
      }
    });
    ws.on('close', () => {
      for (const {reject, method} of this.waiting.values()) reject(new Error(`${method}: the browser went away`));
      this.waiting.clear();
    });
  }

  static open(url) {
    return withTimeout(new Promise((resolve, reject) => {
      const ws = new WebSocket(url, {perMessageDeflate: false});
      ws.once('open', () => resolve(new Connection(ws)));
      ws.once('error', reject);
    }), 10000, 'connecting to the browser');
  }

  send(method, params = {}, ms = 30000) {
    const id = this.nextId++;
    const answer = new Promise((resolve, reject) => this.waiting.set(id, {resolve, reject, method}));
    this.ws.send(JSON.stringify({id, method, params}));
    return withTimeout(answer, ms, method);
  }

  on(method, fn) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(fn);
  }

  close() {
    this.ws.terminate();
  }
}

// Starts headless Chromium with a profile of its own; resolves to
// {page, close}, page being the connection to its first tab.
async function launchChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'varnel-web-test-'));
  const args = ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
                '--disable-background-networking', '--disable-extensions', '--disable-component-update',
                '--mute-audio', '--remote-debugging-address=127.0.0.1',
                '--remote-debugging-port=0', `--user-data-dir=${profile}`, 'about:blank'];
  const chrome = childProcess.spawn(process.env.CHROMIUM || 'chromium', args,
                                    {stdio: ['ignore', 'ignore', 'pipe'], detached: true});
  let stderr = '';
  const closed = new Promise((resolve) => chrome.once('exit', resolve));
  const close = async () => {
    if (chrome.exitCode === null && chrome.signalCode === null) {
      try {
        process.kill(-chrome.pid, 'SIGTERM');
      } catch (e) { /* already gone */ }
      const late = setTimeout(() => {
        try {
          process.kill(-chrome.pid, 'SIGKILL');
        } catch (e) { /* already gone */ }
      }, 3000);
      await closed;
      clearTimeout(late);
    }
    fs.rmSync(profile, {recursive: true, force: true});
  };
  try {
    const browserUrl = await withTimeout(new Promise((resolve, reject) => {
      chrome.stderr.on('data', (chunk) => {
        stderr += chunk.toString();
        const m = /DevTools listening on (ws:\/\/\S+)/.exec(stderr);
        if (m) resolve(m[1]);
      });
      chrome.once('exit', (code) => reject(new Error(`chromium ended (${code}): ${stderr.slice(-2000)}`)));
      chrome.once('error', reject);
    }), 30000, 'starting chromium');
    const port = new URL(browserUrl).port;
    const list = await withTimeout(new Promise((resolve, reject) => {
      http.get(`http://127.0.0.1:${port}/json/list`, (res) => {
        let body = '';
        res.on('data', (c) => (body += c));
        res.on('end', () => resolve(JSON.parse(body)));
      }).on('error', reject);
    }), 10000, 'listing the tabs');
    const tab = list.find((t) => t.type === 'page');
    if (!tab) throw new Error('chromium opened no tab');
    const page = await Connection.open(tab.webSocketDebuggerUrl);
    return {page, close: async () => { page.close(); await close(); }};
  } catch (e) {
    await close();
    throw e;
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

module.exports = {serve, launchChromium, withTimeout, sleep};
