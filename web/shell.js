// The page's side of the browser build, run before the program starts: the
// data folder on IndexedDB, links in a new tab, shares on the clipboard.
Module.varnelWeb = {
  // Copies of the data folder finished on IndexedDB, and the last failure.
  synced: 0,
  syncError: null,
  syncing: false,
  again: false,
  // Whether the data folder is on IndexedDB.
  mounted: false,
  // What the game last copied and every link it opened, for the page's tests.
  copied: null,
  opened: [],

  // The preference store was saved: copy the data folder to IndexedDB. One
  // copy at a time; a save during a copy makes one more after it.
  storeChanged: function () {
    var web = Module.varnelWeb;
    if (!web.mounted) return;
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
        web.storeChanged();
      }
    });
  },

  openUrl: function (url) {
    Module.varnelWeb.opened.push(url);
    window.open(url, '_blank', 'noopener');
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
};

// The data folder ($XDG_DATA_HOME/varnel) lives on IndexedDB and is read back
// before main runs, so the game starts with what the player had.
Module.preRun = [].concat(Module.preRun || []);
// Without IndexedDB (some private windows) the game still runs, keeping
// nothing past the page.
Module.preRun.push(function () {
  ENV.XDG_DATA_HOME = '/data';
  FS.mkdirTree('/data/varnel');
  try {
    if (typeof indexedDB === 'undefined') throw new Error('no IndexedDB');
    FS.mount(IDBFS, {}, '/data/varnel');
  } catch (e) {
    console.error('Varnel: no storage in this browser, nothing will be kept: ' + e);
    return;
  }
  Module.varnelWeb.mounted = true;
  addRunDependency('varnel-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('Varnel: the stored data could not be read: ' + err);
    removeRunDependency('varnel-data');
  });
});
