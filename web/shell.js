// The page's side of the browser build, run before the program starts: the
// data folder on IndexedDB, links in a new tab, shares on the share sheet or
// the clipboard, the sound started by the first gesture, the screen's safe
// area, and the page's own buttons (fullscreen, install, a new version).
Module.varnelWeb = {
  // Where the data folder is mounted on IndexedDB.
  mountPoint: '/data/varnel',
  // Copies of the data folder finished on IndexedDB, and the last failure.
  synced: 0,
  syncError: null,
  syncing: false,
  again: false,
  // Writes of the store's files under way.
  writing: 0,
  // Whether the data folder is on IndexedDB.
  mounted: false,
  // What the game last copied or shared and every link it opened, for the page's tests.
  copied: null,
  shared: null,
  opened: [],
  // The last mouse press on the canvas, in CSS pixels of the page.
  press: null,

  // The preference store was saved. IndexedDB writes take a while and a
  // page that goes (a reload, a closed tab) drops one under way, so the
  // store's files are first kept in localStorage, which is written at once;
  // then they go to IndexedDB in one transaction, and that copy done, the
  // quick one is let go. A whole copy of the folder follows, which also
  // drops what the store removed. The next start takes the quick copy if it
  // is still there: it is the newer.
  journalKey: 'varnel-store-journal',
  journalSeq: 0,
  storeChanged: function () {
    var web = Module.varnelWeb;
    if (!web.mounted) return;
    var seq = web.keepJournal();
    if (!web.writeNow(seq)) web.syncAll();
  },

  // The store's files as they are now: {name: bytes}.
  storeFiles: function () {
    var web = Module.varnelWeb;
    var files = {};
    FS.readdir(web.mountPoint).forEach(function (name) {
      var path = web.mountPoint + '/' + name;
      if (FS.isFile(FS.stat(path).mode)) files[name] = FS.readFile(path);
    });
    return files;
  },

  // The quick copy; its number, 0 when localStorage would not take it.
  keepJournal: function () {
    var web = Module.varnelWeb;
    try {
      var files = web.storeFiles(), text = {};
      Object.keys(files).forEach(function (name) {
        var bytes = files[name], chunks = [];
        for (var i = 0; i < bytes.length; i += 0x8000)
          chunks.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
        text[name] = btoa(chunks.join(''));
      });
      web.journalSeq++;
      localStorage.setItem(web.journalKey, JSON.stringify({seq: web.journalSeq, files: text}));
      localStorage.setItem(web.journalKey + '-seq', String(web.journalSeq));
      return web.journalSeq;
    } catch (e) {
      return 0;
    }
  },

  // At the start, before the game reads its store: a quick copy left means
  // the last IndexedDB write did not finish, so the folder is made as it says.
  takeJournal: function () {
    var web = Module.varnelWeb;
    var kept;
    try {
      kept = JSON.parse(localStorage.getItem(web.journalKey) || 'null');
    } catch (e) {
      kept = null;
    }
    if (!kept || !kept.files) return false;
    web.journalSeq = kept.seq || 0;
    Object.keys(web.storeFiles()).forEach(function (name) {
      if (!(name in kept.files)) FS.unlink(web.mountPoint + '/' + name);
    });
    Object.keys(kept.files).forEach(function (name) {
      var text = atob(kept.files[name]), bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      FS.writeFile(web.mountPoint + '/' + name, bytes);
    });
    return true;
  },

  // The copy with that number is on IndexedDB: the quick one is let go
  // unless a later save made another.
  journalDone: function (seq) {
    var web = Module.varnelWeb;
    try {
      if (seq && Number(localStorage.getItem(web.journalKey + '-seq')) <= seq) {
        localStorage.removeItem(web.journalKey);
        localStorage.removeItem(web.journalKey + '-seq');
      }
    } catch (e) { /* kept: taken again at the next start, which does no harm */ }
  },

  // False when there is no open database to write to yet.
  writeNow: function (seq) {
    var web = Module.varnelWeb;
    var db = IDBFS.dbs && IDBFS.dbs[web.mountPoint];
    if (!db) return false;
    var transaction;
    try {
      transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      FS.readdir(web.mountPoint).forEach(function (name) {
        var path = web.mountPoint + '/' + name;
        var stat = FS.stat(path);
        // Entries in the shape the folder's own copy keeps them in.
        if (FS.isFile(stat.mode))
          store.put({timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path)}, path);
      });
    } catch (e) {
      return false;
    }
    web.writing++;
    transaction.oncomplete = function () {
      web.writing--;
      web.synced++;
      web.journalDone(seq);
      web.syncAll();
    };
    transaction.onerror = transaction.onabort = function () {
      web.writing--;
      web.syncError = String(transaction.error);
      console.error('Varnel: the data could not be stored in the browser: ' + transaction.error);
      web.syncAll();
    };
    return true;
  },

  // The whole folder copied to IndexedDB; one copy at a time, and a save
  // during a copy makes one more after it.
  syncAll: function () {
    var web = Module.varnelWeb;
    if (web.syncing) {
      web.again = true;
      return;
    }
    web.syncing = true;
    FS.syncfs(false, function (err) {
      web.syncing = false;
      if (err) {
        web.syncError = String(err);
        console.error('Varnel: the data could not be stored in the browser: ' + err);
      } else {
        web.synced++;
      }
      if (web.again) {
        web.again = false;
        web.syncAll();
      }
    });
  },

  openUrl: function (url) {
    Module.varnelWeb.opened.push(url);
    window.open(url, '_blank', 'noopener');
    return true;
  },

  // The browser's share sheet where it has one (phones, some desktops);
  // false elsewhere, and the game copies the text instead.
  shareText: function (text) {
    if (!navigator.share) return false;
    Module.varnelWeb.shared = text;
    navigator.share({text: text}).catch(function (e) {
      // Closed by the player: nothing to do. Refused (no gesture left): the clipboard.
      if (e && e.name !== 'AbortError') Module.varnelWeb.copyText(text);
    });
    return true;
  },

  copyText: function (text) {
    Module.varnelWeb.copied = text;
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).catch(function () {
        Module.varnelWeb.copyByCommand(text);
      });
      return true;
    }
    return Module.varnelWeb.copyByCommand(text);
  },

  // Pages without the clipboard API (plain http on another host) copy
  // through a hidden text field.
  copyByCommand: function (text) {
    var field = document.createElement('textarea');
    field.value = text;
    field.setAttribute('readonly', '');
    field.style.position = 'fixed';
    field.style.opacity = '0';
    document.body.appendChild(field);
    field.select();
    var ok = false;
    try {
      ok = document.execCommand('copy');
    } catch (e) {
      ok = false;
    }
    document.body.removeChild(field);
    if (Module.canvas) Module.canvas.focus();
    return ok;
  },

  // The last press on the canvas in the window's units (width x height).
  pressPoint: function (width, height) {
    var press = Module.varnelWeb.press;
    var canvas = Module.canvas;
    if (!press || !canvas) return null;
    var r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return null;
    return [(press.x - r.left) * width / r.width, (press.y - r.top) * height / r.height];
  },

  // The screen's safe-area insets in CSS pixels: top, right, bottom, left.
  safeInsets: function () {
    var probe = document.getElementById('safe-probe');
    if (!probe) return [0, 0, 0, 0];
    var style = getComputedStyle(probe);
    return ['paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft'].map(function (side) {
      return parseFloat(style[side]) || 0;
    });
  },

  // The sound may only start from a gesture the browser counts: a lifted
  // finger, a click or a key (a finger put down is not one). SDL resumes
  // it on touchstart only; every gesture here tries until it runs.
  resumeAudio: function () {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === 'suspended' && audio.resume) audio.resume().catch(function () {});
  },
};

(function () {
  var web = Module.varnelWeb;
  ['touchend', 'click', 'mousedown', 'keydown', 'pointerup'].forEach(function (type) {
    document.addEventListener(type, web.resumeAudio, true);
  });
  // Seen before SDL's own listener, which gives a press the last move's place.
  document.addEventListener('mousedown', function (e) {
    web.press = {x: e.clientX, y: e.clientY};
  }, true);
  // Leaving the page copies the store at once (the game saves first, as it
  // hears the focus go).
  var leaving = function () {
    if (web.mounted) web.writeNow(web.keepJournal());
  };
  window.addEventListener('pagehide', leaving);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') leaving();
  });
})();

// The data folder ($XDG_DATA_HOME/varnel) lives on IndexedDB and is read back
// before main runs, so the game starts with what the player had.
Module.preRun = [].concat(Module.preRun || []);
// Without IndexedDB (some private windows) the game still runs, keeping
// nothing past the page.
Module.preRun.push(function () {
  var web = Module.varnelWeb;
  ENV.XDG_DATA_HOME = '/data';
  FS.mkdirTree(web.mountPoint);
  try {
    if (typeof indexedDB === 'undefined') throw new Error('no IndexedDB');
    FS.mount(IDBFS, {}, web.mountPoint);
  } catch (e) {
    console.error('Varnel: no storage in this browser, nothing will be kept: ' + e);
    return;
  }
  web.mounted = true;
  addRunDependency('varnel-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('Varnel: the stored data could not be read: ' + err);
    // What the last page stored in a hurry, newer than IndexedDB's copy.
    if (web.takeJournal()) web.writeNow(web.journalSeq);
    removeRunDependency('varnel-data');
  });
});
