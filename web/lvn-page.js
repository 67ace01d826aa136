// Runs the program in this page: loads the pack (lvn.dat beside the page, or ?pack=URL) or the
// scene art to show instead of the menu (?art=URL, once per piece), feeds the page's keys to it,
// draws its frames on the canvas at the display's refresh, and offers to start again when it
// ends.
'use strict';

(function () {
  const kFrameWidth = 720;
  const kFrameHeight = 400;
  const kWorkDirectory = '/pack';
  // Keys the page keeps even while the program runs: reload, full screen, developer tools.
  const kPageKeys = new Set(['F5', 'F11', 'F12']);
  const kKeyLogLength = 64;

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const panel = document.getElementById('panel');
  const message = document.getElementById('message');
  const again = document.getElementById('again');
  const keyBar = document.getElementById('keys');
  const helpBox = document.getElementById('help');
  // Touch screens get the key bar: arrows, pages, Home, End, Enter, Esc, F3, F4 and help.
  const touchScreen = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  keyBar.hidden = !touchScreen;

  // What the page knows of the running program; read by the page's tests as well.
  const state = {
    phase: 'loading', // loading, running, ended, failed
    status: null,
    report: '',
    presents: 0, // frames the program handed over
    draws: 0, // frames put on the canvas
    drawnPresent: 0, // which of the handed-over frames the canvas shows
    turns: 0, // times the program gave control back to the page
    videoMemory: null, // the 4000 bytes behind the frame last handed over
    module: null, // the running program's module (its file system is module.FS)
    keyLog: [], // [type, code, time] of the latest key events the program was given
    help: false, // the key help is shown over the picture
    firstFrameMs: null, // when the first frame reached the canvas, ms since the page was opened
  };

  function logKey(type, code, time) {
    state.keyLog.push([type, code, time]);
    if (state.keyLog.length > kKeyLogLength) state.keyLog.shift();
  }

  // The bridge the program calls (Module.lvnHost); one per run.
  class Host {
    constructor() {
      this.keys = [];
      this.held = new Set();
      this.wake = null;
      this.timer = null;
      this.frame = null;
      this.drawPending = false;
    }
    present(videoMemory, pixels, width, height) {
      state.presents++;
      state.videoMemory = videoMemory;
      this.frame = { pixels, width, height };
      if (!this.drawPending) {
        this.drawPending = true;
        requestAnimationFrame(() => this.draw());
      }
    }
    draw() {
      this.drawPending = false;
      const frame = this.frame;
      if (!frame) return;
      // A scene piece's window may be 640 pixels wide, or fewer lines than 400.
      if (canvas.width !== frame.width || canvas.height !== frame.height) {
        canvas.width = frame.width;
        canvas.height = frame.height;
      }
      context.putImageData(new ImageData(frame.pixels(), frame.width, frame.height), 0, 0);
      state.draws++;
      state.drawnPresent = state.presents;
      if (state.firstFrameMs === null) state.firstFrameMs = performance.now();
    }
    nextKey() {
      return this.keys.shift() || null;
    }
    wait(milliseconds) {
      state.turns++;
      if (this.keys.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        this.wake = resolve;
        if (milliseconds >= 0) this.timer = setTimeout(() => this.wakeUp(), milliseconds);
      });
    }
    wakeUp() {
      clearTimeout(this.timer);
      this.timer = null;
      const wake = this.wake;
      this.wake = null;
      if (wake) wake();
    }
    // `time` is when the key went down or up (the event's own time stamp): the program puts
    // it at the frame of that moment, however late it gets to read it.
    key(event, pressed) {
      this.push(event.code, event.key, pressed, event.ctrlKey, event.timeStamp);
    }
    push(code, key, pressed, control, time) {
      if (pressed) this.held.add(code);
      else this.held.delete(code);
      this.keys.push({ code, key, pressed, control, time });
      logKey(pressed ? 'down' : 'up', code, time);
      this.wakeUp();
    }
    // A press and its release `hold` ms later; `time` may lie ahead, the program waits for it.
    tap(code, key, time, hold = 0) {
      this.push(code, key, true, false, time);
      this.push(code, key, false, false, time + hold);
    }
    // A pointer's action for the program: "Click" with "column,row", "Drop" with a path.
    action(code, argument, time) {
      this.keys.push({ code, key: argument, pressed: true, control: false, time });
      logKey('action', code, time);
      this.wakeUp();
    }
    // Focus went elsewhere: the keys still held will never report their release here.
    releaseAll() {
      const time = performance.now();
      for (const code of this.held) {
        this.keys.push({ code, key: '', pressed: false, control: false, time });
        logKey('up', code, time);
      }
      this.held.clear();
      this.wakeUp();
    }
    ended(status, report) {
      // The frame's memory goes with the program: draw it now, and never again from there.
      this.draw();
      this.frame = null;
      state.status = status;
      state.report = report;
      state.phase = status === 0 ? 'ended' : 'failed';
      showPanel(status === 0 ? 'The program has ended.' : report ||
                `The program stopped with status ${status}.`, status !== 0);
    }
  }

  let host = null;
  let pack = null; // the bytes of lvn.dat, kept for a new start
  let art = null; // [name, bytes] of each ?art= piece, shown instead of the menu

  function showPanel(text, isError) {
    message.textContent = text;
    message.classList.toggle('error', !!isError);
    again.hidden = pack === null && art === null;
    panel.hidden = false;
    if (!again.hidden) again.focus();
  }

  // The canvas in the room the page has (the key bar below it on touch screens): 4:3 like the
  // monitor, at a whole multiple of the frame's width when that fills most of the room, else
  // as large as fits; image-rendering keeps the pixels sharp either way.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const view = window.visualViewport;
    const roomWidth = (view ? view.width : document.documentElement.clientWidth) * ratio;
    const barHeight = keyBar.hidden ? 0 : keyBar.getBoundingClientRect().height;
    const roomHeight = ((view ? view.height : document.documentElement.clientHeight) - barHeight) * ratio;
    let width = Math.max(1, Math.min(roomWidth, (roomHeight * 4) / 3));
    const whole = Math.floor(width / kFrameWidth);
    if (whole >= 1 && whole * kFrameWidth * 3 >= width * 2) width = whole * kFrameWidth;
    canvas.style.width = `${Math.floor(width) / ratio}px`;
    canvas.style.height = `${Math.floor((width * 3) / 4) / ratio}px`;
  }

  // ---- the pointer: clicks, taps, the wheel, swipes, dropped files --------------------------

  // The screen cell (1-based column and row) under a point of the page.
  function cellAt(x, y) {
    const rect = canvas.getBoundingClientRect();
    const column = Math.floor(((x - rect.left) / rect.width) * 80) + 1;
    const row = Math.floor(((y - rect.top) / rect.height) * 25) + 1;
    return [Math.min(80, Math.max(1, column)), Math.min(25, Math.max(1, row))];
  }

  function running() {
    return host && state.phase === 'running';
  }

  function click(x, y, time) {
    if (!running() || hideHelp()) return;
    const [column, row] = cellAt(x, y);
    host.action('Click', `${column},${row}`, time);
  }

  // One notch of a wheel scrolls three rows, as terminals do.
  const kRowsPerNotch = 3;
  const kPixelsPerNotch = 100;
  const kTapSpacing = 45; // ms, three frames
  let wheelPixels = 0;
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    if (!running()) return;
    const scale = event.deltaMode === 1 ? kPixelsPerNotch / 3 : event.deltaMode === 2 ? 800 : 1;
    wheelPixels += event.deltaY * scale;
    const notches = Math.trunc(wheelPixels / kPixelsPerNotch);
    wheelPixels -= notches * kPixelsPerNotch;
    // Taps three frames apart: each finds the program ready for the next.
    const code = notches > 0 ? 'ArrowDown' : 'ArrowUp';
    for (let i = 0; i < Math.abs(notches) * kRowsPerNotch; i++) {
      host.tap(code, code, event.timeStamp + i * kTapSpacing);
    }
  }, { passive: false });

  // A finger: a tap picks what is under it; moving up or down holds Down or Up for as long as
  // it moves (the picture follows the finger), and a flick at the end pages.
  const kSwipeStart = 12; // CSS pixels before a touch counts as a swipe
  const kStill = 120; // ms without movement that let the held key go
  const kFlickSpeed = 1.0; // CSS pixels a millisecond
  const touch = { id: null, x: 0, y: 0, start: 0, swiping: false, held: null, moves: [], timer: null };

  function holdSwipeKey(code, time) {
    if (touch.held === code) return;
    if (touch.held) host.push(touch.held, touch.held, false, false, time);
    touch.held = code;
    if (code) host.push(code, code, true, false, time);
  }

  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse') return;
    event.preventDefault();
    if (touch.id !== null) return;
    canvas.setPointerCapture(event.pointerId);
    Object.assign(touch, { id: event.pointerId, x: event.clientX, y: event.clientY,
      start: event.timeStamp, swiping: false, held: null, moves: [[event.timeStamp, event.clientY]] });
    clearInterval(touch.timer);
    touch.timer = setInterval(() => {
      const last = touch.moves[touch.moves.length - 1];
      if (touch.held && last && performance.now() - last[0] > kStill) holdSwipeKey(null, performance.now());
    }, 40);
  });
  canvas.addEventListener('pointermove', (event) => {
    if (event.pointerId !== touch.id) return;
    event.preventDefault();
    const dy = event.clientY - touch.y;
    if (!touch.swiping && Math.hypot(event.clientX - touch.x, dy) < kSwipeStart) return;
    touch.swiping = true;
    const last = touch.moves[touch.moves.length - 1];
    touch.moves.push([event.timeStamp, event.clientY]);
    if (touch.moves.length > 8) touch.moves.shift();
    const step = event.clientY - last[1];
    if (step !== 0 && running()) holdSwipeKey(step < 0 ? 'ArrowDown' : 'ArrowUp', event.timeStamp);
  });
  function endTouch(event, cancelled) {
    if (event.pointerId !== touch.id) return;
    clearInterval(touch.timer);
    touch.id = null;
    if (!running()) return;
    if (touch.held) holdSwipeKey(null, event.timeStamp);
    if (cancelled) return;
    if (!touch.swiping) {
      click(event.clientX, event.clientY, event.timeStamp);
      return;
    }
    const recent = touch.moves.filter(([time]) => event.timeStamp - time < 100);
    if (recent.length >= 2) {
      const [t0, y0] = recent[0];
      const speed = (event.clientY - y0) / Math.max(1, event.timeStamp - t0);
      if (Math.abs(speed) >= kFlickSpeed) {
        // Two frames after the last row, held for one: the viewer is free to take it.
        const code = speed < 0 ? 'PageDown' : 'PageUp';
        host.tap(code, code, event.timeStamp + 30, 15);
      }
    }
  }
  canvas.addEventListener('pointerup', (event) => endTouch(event, false));
  canvas.addEventListener('pointercancel', (event) => endTouch(event, true));
  // The mouse picks with a click; a finger's tap was handled above.
  canvas.addEventListener('click', (event) => {
    if (event.pointerType === 'touch' || event.pointerType === 'pen') return;
    click(event.clientX, event.clientY, event.timeStamp);
  });

  // A file dropped onto the page (or opened with the key bar's Open) goes into the program's
  // file system and is shown as scene art.
  let drops = 0;
  async function openFile(file) {
    if (!file || !running() || !state.module) return;
    const runHost = host;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (host !== runHost || !running()) return;
    const path = `/dropped-${++drops}-${file.name.replace(/[^A-Za-z0-9._-]/g, '_')}`.slice(0, 200);
    state.module.FS.writeFile(path, bytes);
    host.action('Drop', path, performance.now());
  }
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    openFile(event.dataTransfer && event.dataTransfer.files[0]);
  });
  const chooser = document.getElementById('open-file');
  document.getElementById('open-key').addEventListener('click', () => {
    if (running() && !hideHelp()) chooser.click();
  });
  chooser.addEventListener('change', () => {
    openFile(chooser.files[0]);
    chooser.value = '';
  });

  // ---- the key bar on touch screens --------------------------------------------------------

  for (const button of keyBar.querySelectorAll('button[data-code]')) {
    const code = button.dataset.code;
    const release = (event) => {
      if (button.dataset.down !== '1') return;
      button.dataset.down = '';
      if (running()) host.push(code, code, false, false, event.timeStamp);
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (!running() || hideHelp()) return;
      button.setPointerCapture(event.pointerId);
      button.dataset.down = '1';
      host.push(code, code, true, false, event.timeStamp);
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }
  document.getElementById('help-key').addEventListener('click', () => showHelp());
  helpBox.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    hideHelp();
  });

  // ---- key help: ? or F1 shows it over the picture, any key hides it -------------------------

  const swallowed = new Set(); // keys whose press hid the help: their release goes nowhere
  function showHelp() {
    helpBox.hidden = false;
    state.help = true;
  }
  function hideHelp() {
    if (helpBox.hidden) return false;
    helpBox.hidden = true;
    state.help = false;
    return true;
  }

  function claimsKey(event) {
    return !event.altKey && !event.metaKey && !event.ctrlKey && !kPageKeys.has(event.code);
  }

  window.addEventListener('keydown', (event) => {
    if (!running()) return;
    if (claimsKey(event)) event.preventDefault();
    if (!helpBox.hidden) {
      hideHelp();
      swallowed.add(event.code);
      return;
    }
    if (swallowed.has(event.code)) return; // auto-repeat of the key that hid the help
    if (event.code === 'F1' || event.key === '?') {
      showHelp();
      swallowed.add(event.code);
      return;
    }
    host.key(event, true);
  });
  window.addEventListener('keyup', (event) => {
    if (!running()) return;
    if (claimsKey(event)) event.preventDefault();
    if (swallowed.delete(event.code)) return;
    host.key(event, false);
  });
  window.addEventListener('blur', () => host && host.releaseAll());
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && host) host.releaseAll();
  });
  window.addEventListener('resize', fitCanvas);
  window.addEventListener('orientationchange', fitCanvas);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fitCanvas);
  new ResizeObserver(fitCanvas).observe(document.documentElement);

  function packUrl() {
    const asked = new URLSearchParams(window.location.search).get('pack');
    return asked ? new URL(asked, window.location.href).href : 'lvn.dat';
  }

  function start() {
    panel.hidden = true;
    state.phase = 'running';
    state.status = null;
    state.report = '';
    canvas.width = kFrameWidth;
    canvas.height = kFrameHeight;
    context.fillStyle = '#000';
    context.fillRect(0, 0, kFrameWidth, kFrameHeight);
    host = new Host();
    const runHost = host;
    createLvn({
      lvnHost: runHost,
      // The program compiled while the pack was fetched, instantiated once per start.
      instantiateWasm: (imports, receive) => {
        program
          .then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled)))
          .catch((error) => {
            if (host !== runHost) return;
            state.phase = 'failed';
            state.report = `The program could not start: ${error}`;
            showPanel(state.report, true);
          });
        return {};
      },
      arguments: art ? art.map(([name]) => name) : [],
      preRun: [
        (module) => {
          module.FS.mkdir(kWorkDirectory);
          if (pack) module.FS.writeFile(`${kWorkDirectory}/lvn.dat`, pack);
          for (const [name, bytes] of art || []) module.FS.writeFile(`${kWorkDirectory}/${name}`, bytes);
          module.FS.chdir(kWorkDirectory);
        },
      ],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => {
        if (host !== runHost) return;
        state.phase = 'failed';
        state.report = `The program stopped: ${what}`;
        showPanel(state.report, true);
      },
    }).then((module) => {
      state.module = module;
    }).catch((error) => {
      state.phase = 'failed';
      state.report = `The program could not start: ${error}`;
      showPanel(state.report, true);
    });
    canvas.focus();
  }

  again.addEventListener('click', start);

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // A piece's name in the program's file system: its own (the loaders read the extension),
  // made safe, numbered so that two pieces never share one.
  function artName(url, index) {
    const last = decodeURIComponent(new URL(url).pathname.split('/').pop() || 'art');
    return `${index + 1}-${last.replace(/[^A-Za-z0-9._-]/g, '_')}`.slice(0, 200);
  }

  async function load() {
    fitCanvas();
    const pieces = new URLSearchParams(window.location.search).getAll('art');
    const urls = pieces.length > 0 ? pieces.map((piece) => new URL(piece, window.location.href).href)
      : [packUrl()];
    for (const [index, url] of urls.entries()) {
      try {
        const bytes = await fetchBytes(url);
        if (pieces.length === 0) pack = bytes;
        else (art = art || []).push([artName(url, index), bytes]);
      } catch (error) {
        art = null;
        state.phase = 'failed';
        state.report = `Cannot load ${pieces.length > 0 ? 'the art' : 'the pack'} ${url}: ${error.message}`;
        showPanel(state.report, true);
        return;
      }
    }
    start();
  }

  // lvn.wasm is fetched and compiled at the same time as the pack, not after it; compiled
  // from the bytes where the server does not say application/wasm.
  function compileProgram() {
    const url = 'lvn.wasm';
    const fetchOk = () => fetch(url).then((response) => {
      if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
      return response;
    });
    return WebAssembly.compileStreaming(fetchOk()).catch(() =>
      fetchOk().then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
  }
  const program = compileProgram();
  program.catch(() => {}); // reported when a start waits for it

  window.lvnPage = state;
  load();
})();
