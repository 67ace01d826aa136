// Runs the program in this page: loads the pack (lvn.dat beside the page, or ?pack=URL),
// feeds the page's keys to it, draws its frames on the canvas at the display's refresh, and
// offers to start again when it ends.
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
      context.putImageData(new ImageData(frame.pixels(), frame.width, frame.height), 0, 0);
      state.draws++;
      state.drawnPresent = state.presents;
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
      if (pressed) this.held.add(event.code);
      else this.held.delete(event.code);
      const time = event.timeStamp;
      this.keys.push({ code: event.code, key: event.key, pressed, control: event.ctrlKey, time });
      logKey(pressed ? 'down' : 'up', event.code, time);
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

  function showPanel(text, isError) {
    message.textContent = text;
    message.classList.toggle('error', !!isError);
    again.hidden = pack === null;
    panel.hidden = false;
    if (!again.hidden) again.focus();
  }

  function fitCanvas() {
    // 4:3 like the monitor; whole multiples of the frame's width where the window allows.
    const ratio = window.devicePixelRatio || 1;
    const roomWidth = window.innerWidth * ratio;
    const roomHeight = window.innerHeight * ratio;
    let width = Math.min(roomWidth, (roomHeight * 4) / 3);
    const whole = Math.floor(width / kFrameWidth);
    if (whole >= 1) width = whole * kFrameWidth;
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${(width * 3) / 4 / ratio}px`;
  }

  function claimsKey(event) {
    return !event.altKey && !event.metaKey && !event.ctrlKey && !kPageKeys.has(event.code);
  }

  window.addEventListener('keydown', (event) => {
    if (!host || state.phase !== 'running') return;
    if (claimsKey(event)) event.preventDefault();
    host.key(event, true);
  });
  window.addEventListener('keyup', (event) => {
    if (!host || state.phase !== 'running') return;
    if (claimsKey(event)) event.preventDefault();
    host.key(event, false);
  });
  window.addEventListener('blur', () => host && host.releaseAll());
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && host) host.releaseAll();
  });
  window.addEventListener('resize', fitCanvas);

  function packUrl() {
    const asked = new URLSearchParams(window.location.search).get('pack');
    return asked ? new URL(asked, window.location.href).href : 'lvn.dat';
  }

  function start() {
    panel.hidden = true;
    state.phase = 'running';
    state.status = null;
    state.report = '';
    context.fillStyle = '#000';
    context.fillRect(0, 0, kFrameWidth, kFrameHeight);
    host = new Host();
    const runHost = host;
    createLvn({
      lvnHost: runHost,
      preRun: [
        (module) => {
          module.FS.mkdir(kWorkDirectory);
          module.FS.writeFile(`${kWorkDirectory}/lvn.dat`, pack);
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

  async function load() {
    fitCanvas();
    const url = packUrl();
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      pack = new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      state.phase = 'failed';
      state.report = `Cannot load the pack ${url}: ${error.message}`;
      showPanel(state.report, true);
      return;
    }
    start();
  }

  window.lvnPage = state;
  load();
})();
