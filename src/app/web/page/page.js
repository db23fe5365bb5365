'use strict';
// The page around the game: the download's progress line, the canvas's size and safe areas, the
// page's visibility, the offline cache, and window.tenfold for tests and automation.
(() => {
  const canvas = document.getElementById('canvas');
  const bar = document.querySelector('#progress div');
  const query = new URLSearchParams(location.search);

  // The game's two downloads, counted together for the progress line.
  const loaded = { wasm: 0, data: 0 };
  const total = { wasm: 0, data: 0 };
  // The line never goes back, though a total may become known only part of the way.
  let shown = 0;
  function showProgress() {
    const all = total.wasm + total.data;
    if (all <= 0) return;
    shown = Math.max(shown, Math.min(1, (loaded.wasm + loaded.data) / all));
    bar.style.width = (100 * shown).toFixed(1) + '%';
  }

  let firstFrame;
  const ready = new Promise((resolve) => { firstFrame = resolve; });

  function answer(name, types, values) {
    if (!window.Module || !Module.calledRun) return null;
    return JSON.parse(Module.ccall(name, 'string', types, values));
  }

  // Canvas pixels from the top-left to CSS pixels in the page.
  function toPage(p) {
    if (!p) return null;
    const r = canvas.getBoundingClientRect();
    return { x: r.left + p.x * r.width / canvas.width, y: r.top + p.y * r.height / canvas.height };
  }

  window.tenfold = {
    ready,
    state() { return answer('tenfold_state', [], []); },
    toScreen(x, y) { return toPage(answer('tenfold_to_canvas', ['number', 'number'], [x, y])); },
    slotPoint(slot) { return answer('tenfold_slot_point', ['number'], [slot]); },
    cellPoint(x, y) { return answer('tenfold_cell_point', ['number', 'number'], [x, y]); },
    // A UI button's middle in the page's CSS pixels, while it is on screen; null otherwise.
    buttonAt(name) { return toPage(answer('tenfold_button_point', ['string'], [name])); },
  };

  window.tenfoldFirstFrame = () => {
    document.getElementById('progress').style.display = 'none';
    firstFrame();
  };
  function tell(text) {
    document.getElementById('progress').style.display = 'none';
    const box = document.getElementById('failed');
    box.textContent = text;
    box.style.display = 'block';
  }
  window.tenfoldFailed = (why) => tell('Tenfold could not start: ' + why);

  function tellSize() {
    if (!Module.calledRun) return;
    const safe = getComputedStyle(document.getElementById('safe'));
    const px = (v) => parseFloat(v) || 0;
    Module.ccall('tenfold_page_resize', null,
      ['number', 'number', 'number', 'number', 'number', 'number'],
      [canvas.clientWidth, canvas.clientHeight, px(safe.paddingTop), px(safe.paddingRight),
        px(safe.paddingBottom), px(safe.paddingLeft)]);
  }
  function tellVisible(visible) {
    if (Module.calledRun) Module.ccall('tenfold_page_visible', null, ['number'], [visible ? 1 : 0]);
  }

  const args = [];
  const seed = query.get('seed');
  if (seed !== null) args.push('--seed', seed);

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    setStatus(text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        loaded.data = Number(m[1]);
        total.data = Number(m[2]);
        showProgress();
      }
    },
    // The WebAssembly is fetched here so that its bytes count on the progress line.
    instantiateWasm(imports, done) {
      (async () => {
        const response = await fetch('tenfold.wasm');
        total.wasm = Number(response.headers.get('Content-Length')) || 3000000;
        const reader = response.body.getReader();
        const parts = [];
        for (;;) {
          const { done: end, value } = await reader.read();
          if (end) break;
          parts.push(value);
          loaded.wasm += value.length;
          showProgress();
        }
        const bytes = new Uint8Array(loaded.wasm);
        let at = 0;
        for (const part of parts) { bytes.set(part, at); at += part.length; }
        const { instance, module } = await WebAssembly.instantiate(bytes, imports);
        done(instance, module);
      })().catch((e) => window.tenfoldFailed(String(e)));
      return {};
    },
    async onRuntimeInitialized() {
      const script = query.get('script');
      if (script !== null) {
        const url = new URL(script, location.href);
        if (url.origin !== location.origin) {
          window.tenfoldFailed('a script is only taken from this page\'s own site');
          return;
        }
        const response = await fetch(url);
        if (!response.ok) {
          window.tenfoldFailed('the script ' + script + ' could not be fetched (' + response.status + ')');
          return;
        }
        Module.FS.writeFile('/script.tfs', await response.text());
        args.push('--script', '/script.tfs');
      }
      const start = () => {
        Module.callMain(args);
        tellSize();
      };
      // One game a browser, as one a data folder on the desktop: two tabs would each save over
      // the other's game. A script's run keeps its store in memory and needs no lock.
      if (script !== null || !navigator.locks) {
        start();
        return;
      }
      navigator.locks.request('tenfold.game', { ifAvailable: true }, (lock) => {
        if (!lock) {
          tell('Tenfold is already open in another tab or window. Play on there, or close it' +
            ' and reload this page.');
          return undefined;
        }
        start();
        return new Promise(() => {});  // held for as long as the page lives
      });
    },
  };

  window.addEventListener('resize', tellSize);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', tellSize);
  // Hidden is the last moment a page is sure to have, on a phone above all: both save.
  document.addEventListener('visibilitychange', () => tellVisible(document.visibilityState === 'visible'));
  window.addEventListener('pagehide', () => tellVisible(false));
  window.addEventListener('pageshow', (e) => { if (e.persisted) tellVisible(true); });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // Keys reach the game through the canvas: it takes the focus at every touch and at the start.
  canvas.addEventListener('pointerdown', () => canvas.focus({ preventScroll: true }));
  canvas.focus({ preventScroll: true });

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
  }

  const game = document.createElement('script');
  game.src = 'tenfold.js';
  game.async = true;
  document.body.appendChild(game);
})();
