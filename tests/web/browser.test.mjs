// The web page in Debian's chromium, against the native program's key-script shots.
// Run by tests/web/run.sh, which passes the build folders and a scratch folder.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { extname, join } from 'node:path';
import puppeteer, { KnownDevices } from 'puppeteer-core';

const nativeBuild = process.env.LVN_BUILD;
const webBuild = process.env.LVN_WEB_BUILD;
const sourceDir = process.env.LVN_SOURCE_DIR;
const work = process.env.LVN_WORK;
const kFramesPerSecond = 70.086;
const kHeldFrames = 120;
const kSeparator = '\xF8';
const kCellWidth = 9;
const kCellHeight = 16;

// ---- the pack: the demo pack with a long piece of our own as the first selection ----------

function longPiece() {
  const lines = [];
  for (let n = 1; n <= 200; n++) {
    const colour = 31 + (n % 7);
    const number = String(n).padStart(3, '0');
    // A red block, a blinking cell on blue and the row's number: every row differs.
    lines.push(`\x1b[0;${colour}mrow ${number} \x1b[0;31m\xDB\xDB\xDB\xDB \x1b[5;44m  \x1b[0m ${number}`);
  }
  return lines;
}

function makeLongPack(demo) {
  const lines = demo.split('\r\n');
  const sections = [[]];
  for (const line of lines) {
    sections[sections.length - 1].push(line);
    if (line === kSeparator) sections.push([]);
  }
  sections[9] = [...longPiece(), kSeparator];
  return sections.flat().join('\r\n');
}

// ---- the native program's shots --------------------------------------------------------

// Runs the native program on `steps` in `folder` and returns a reader of the shots it saved.
// With `art` ({name: bytes}) it shows those files as scene art instead of the menu.
function nativeShots(folder, pack, steps, art = {}) {
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'lvn.dat'), pack, 'latin1');
  writeFileSync(join(folder, 'keys.txt'), steps.join('\n') + '\n');
  for (const [name, bytes] of Object.entries(art)) writeFileSync(join(folder, name), bytes, 'latin1');
  try {
    execFileSync(join(nativeBuild, 'lvn'), ['--script', 'keys.txt', ...Object.keys(art)],
      { cwd: folder, stdio: 'pipe' });
  } catch (error) {
    // The scripts end while the program still runs; the shots are what matters.
    if (error.status !== 1) throw error;
  }
  return (name) => readFileSync(join(folder, name));
}

// A scene piece of our own: 60 rows, a blinking cell, 24-bit and 256 colours, 8-pixel cells.
function scenePiece() {
  const rows = ['\x1b[0mtop \x1b[5;33;44mBLINKS\x1b[0m \x1b[38;2;18;200;86m24-bit\x1b[0m ' +
    '\x1b[48;5;202m256\x1b[0m'];
  for (let n = 2; n <= 60; n++) rows.push(`\x1b[${31 + (n % 7)}mrow ${n} ${'\xDB'.repeat(n % 50)}`);
  return rows.join('\r\n') + '\r\n';
}

const kToSelection = ['wait 5', ...Array(9).fill('tap Down'), 'tap Enter', 'tap Enter', 'wait 30'];

// ---- a static server for the page ------------------------------------------------------

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

function serve(folder) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    try {
      const body = readFileSync(join(folder, path === '/' ? 'index.html' : path.slice(1)));
      response.writeHead(200, { 'Content-Type': kTypes[extname(path)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- the browser -----------------------------------------------------------------------

let browser;
let server;
let site;
let shotsOfMenu;
let shotsOfSelection;
let shotsOfScene;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function openPage(query = '') {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.setViewport({ width: 1024, height: 800 });
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html${query}`);
  await page.waitForFunction(() => window.lvnPage && window.lvnPage.presents > 0, { timeout: 10000 });
  return page;
}

// The page on an emulated phone, upright or on its side.
async function openPhonePage(landscape, query = '') {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  const phone = KnownDevices['iPhone 12'];
  await page.emulate(landscape ? KnownDevices['iPhone 12 landscape'] : phone);
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html${query}`);
  await page.waitForFunction(() => window.lvnPage && window.lvnPage.presents > 0, { timeout: 10000 });
  return page;
}

// The middle of screen cell (column, row), 1-based, in the page's CSS pixels.
async function cellPoint(page, column, row) {
  const rect = await page.$eval('#screen', (canvas) => {
    const r = canvas.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return [rect.left + ((column - 0.5) / 80) * rect.width, rect.top + ((row - 0.5) / 25) * rect.height];
}

const videoMemory = (page) =>
  page.evaluate(() => Array.from(window.lvnPage.videoMemory)).then((bytes) => Buffer.from(bytes));

// Waits until the page shows `expected` in video memory; fails with the last screen otherwise.
async function waitForScreen(page, expected, what) {
  let shown;
  for (let i = 0; i < 60; i++) {
    shown = await videoMemory(page);
    if (shown.equals(expected)) return;
    await sleep(50);
  }
  assert.fail(`${what}: the page never showed the native program's screen`);
}

// The first of Zorvath's picks, the long piece, as the native script opens it.
async function openSelection(page) {
  await waitForScreen(page, shotsOfMenu('menu.bin'), 'menu');
  for (let i = 0; i < 9; i++) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await waitForScreen(page, shotsOfSelection('held0.bin'), 'the selection');
}

// Counts the canvas pixels that differ from a native .png shot, read by the page itself.
async function differingPixels(page, pngBytes) {
  await page.waitForFunction(() => window.lvnPage.drawnPresent === window.lvnPage.presents);
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const picture = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), {
      colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const scratch = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
    scratch.drawImage(picture, 0, 0);
    const screen = document.getElementById('screen');
    if (picture.width !== screen.width || picture.height !== screen.height) return -1;
    const want = scratch.getImageData(0, 0, picture.width, picture.height).data;
    const have = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    let differing = 0;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) differing++;
    }
    return differing;
  }, pngBytes.toString('base64'));
}

async function pixel(page, column, row, dx = 4, dy = 8) {
  await page.waitForFunction(() => window.lvnPage.drawnPresent === window.lvnPage.presents);
  return page.evaluate(
    (x, y) => {
      const data = document.getElementById('screen').getContext('2d').getImageData(x, y, 1, 1).data;
      return [data[0], data[1], data[2]];
    },
    column * kCellWidth + dx,
    row * kCellHeight + dy,
  );
}

before(async () => {
  const demo = readFileSync(join(sourceDir, 'demo', 'lvn.dat'), 'latin1');
  const longPack = makeLongPack(demo);
  // The site as a pack maker would make it: the built folder copied, a pack put beside it.
  site = join(work, 'site');
  mkdirSync(site, { recursive: true });
  for (const name of ['index.html', 'lvn.js', 'lvn.wasm', 'lvn-page.js', 'lvn.dat']) {
    copyFileSync(join(webBuild, name), join(site, name));
  }
  writeFileSync(join(site, 'long.dat'), longPack, 'latin1');

  shotsOfMenu = nativeShots(join(work, 'menu'), demo, [
    'wait 5', 'shot menu.bin', 'tap Down', 'tap Enter', 'wait 30', 'shot contributors.bin',
    'shot contributors.png', 'tap Esc', 'wait 10', 'shot back.bin',
  ]);
  const held = [];
  for (let k = 1; k <= kHeldFrames; k++) held.push('wait 1', `shot held${k}.bin`);
  shotsOfSelection = nativeShots(join(work, 'selection'), longPack, [
    ...kToSelection, 'shot held0.bin', 'press Down', ...held, 'release Down',
  ]);

  writeFileSync(join(site, 'piece.ans'), scenePiece(), 'latin1');
  // Both halves of the blink, at the top and one row down.
  shotsOfScene = nativeShots(join(work, 'scene'), demo, [
    'wait 5', 'shot top-shown.png', 'wait 16', 'shot top-hidden.png', 'tap Down', 'wait 14',
    'shot down-shown.png', 'wait 16', 'shot down-hidden.png',
  ], { 'piece.ans': scenePiece() });

  server = await serve(site);
  browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${mkdtempSync(join(work, 'profile-'))}`],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

test('lvn.wasm is fetched beside the pack, and the first frame follows', async () => {
  const page = await openPage();
  await page.waitForFunction(() => window.lvnPage.firstFrameMs !== null);
  const timing = await page.evaluate(() => {
    const entry = (name) => performance.getEntriesByType('resource').find((e) => e.name.endsWith(name));
    const [wasm, pack] = [entry('/lvn.wasm'), entry('/lvn.dat')];
    return { wasmStart: wasm.startTime, wasmEnd: wasm.responseEnd, packStart: pack.startTime,
      packEnd: pack.responseEnd, firstFrame: window.lvnPage.firstFrameMs };
  });
  console.log(`time to first frame: ${timing.firstFrame.toFixed(1)} ms (lvn.wasm fetched ` +
    `${timing.wasmStart.toFixed(1)}-${timing.wasmEnd.toFixed(1)} ms, the pack ` +
    `${timing.packStart.toFixed(1)}-${timing.packEnd.toFixed(1)} ms)`);
  assert.ok(timing.wasmStart < timing.packEnd, 'lvn.wasm was asked for only once the pack had come');
  await page.close();
});

test('the menu waits without drawing or running', async () => {
  const page = await openPage();
  await waitForScreen(page, shotsOfMenu('menu.bin'), 'menu');
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  await sleep(300);
  const metric = async (name) =>
    (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const counts = () =>
    page.evaluate(() => [window.lvnPage.presents, window.lvnPage.draws, window.lvnPage.turns]);
  const countsBefore = await counts();
  const busyBefore = await metric('TaskDuration');
  await sleep(2000);
  const busy = (await metric('TaskDuration')) - busyBefore;
  assert.deepEqual(await counts(), countsBefore, 'the program ran or drew while nothing changed');
  console.log(`menu idle: ${(busy * 1000).toFixed(1)} ms of main-thread work in 2 s`);
  assert.ok(busy < 0.1, `the page worked ${busy} s in 2 s while the menu waited`);
  await page.close();
});

test('Contributors opens as in the native program; Esc leaves and the page offers a new start',
  async () => {
    const page = await openPage();
    await waitForScreen(page, shotsOfMenu('menu.bin'), 'menu');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await waitForScreen(page, shotsOfMenu('contributors.bin'), 'Contributors');
    assert.equal(await differingPixels(page, shotsOfMenu('contributors.png')), 0,
      'the canvas differs from the native picture of Contributors');
    await page.keyboard.press('Escape');
    await waitForScreen(page, shotsOfMenu('back.bin'), 'back in the menu');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.lvnPage.phase === 'ended', { timeout: 5000 });
    const blank = Buffer.alloc(4000);
    for (let i = 0; i < 4000; i += 2) [blank[i], blank[i + 1]] = [0x20, 0x07];
    await waitForScreen(page, blank, 'the screen at the end');
    // Cleared, and the cursor back: light gray pixels in the first cell's lowest lines only.
    await page.waitForFunction(() => window.lvnPage.drawnPresent === window.lvnPage.presents);
    const lit = await page.evaluate(() => {
      const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 400).data;
      const found = [];
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] || data[i + 1] || data[i + 2]) found.push([(i / 4) % 720, Math.floor(i / 4 / 720)]);
      }
      return found;
    });
    assert.ok(lit.every(([x, y]) => x < kCellWidth && y >= 13 && y <= 14), JSON.stringify(lit.slice(0, 20)));
    assert.equal(await page.evaluate(() => window.lvnPage.status), 0);
    assert.ok(await page.$eval('#again', (button) => !button.hidden), 'no button to start again');
    await page.click('#again');
    await waitForScreen(page, shotsOfMenu('menu.bin'), 'menu after a new start');
    assert.equal(await page.evaluate(() => window.lvnPage.phase), 'running');
    await page.close();
  });

test('holding Down for a second scrolls 70 rows a second and stops at the release', async () => {
  const page = await openPage('?pack=long.dat');
  await openSelection(page);
  await page.keyboard.down('ArrowDown');
  await sleep(1000);
  await page.keyboard.up('ArrowDown');
  await sleep(60);
  const atRelease = await videoMemory(page);
  await sleep(500);
  const later = await videoMemory(page);
  assert.ok(later.equals(atRelease), 'the view moved on after the key was released');
  let rows = -1;
  for (let k = 0; k <= kHeldFrames; k++) {
    if (shotsOfSelection(`held${k}.bin`).equals(later)) rows = k;
  }
  assert.ok(rows >= 0, 'the screen matches no native shot of Down held');
  const [down, up] = await page.evaluate(() =>
    window.lvnPage.keyLog.filter((entry) => entry[1] === 'ArrowDown').slice(-2).map((entry) => entry[2]));
  const expected = ((up - down) / 1000) * kFramesPerSecond;
  // The picture of that moment, from the native program.
  const picture = nativeShots(join(work, 'picture'), readFileSync(join(site, 'long.dat'), 'latin1'),
    [...kToSelection, 'press Down', `wait ${rows}`, 'shot held.png'])('held.png');
  assert.equal(await differingPixels(page, picture), 0,
    `the canvas differs from the native picture after ${rows} rows`);
  console.log(`Down held ${(up - down).toFixed(1)} ms: ${rows} rows (${expected.toFixed(1)} at 70.086 Hz)`);
  assert.ok(Math.abs(rows - expected) <= 2, `${rows} rows for ${expected.toFixed(1)} frames`);
  await page.close();
});

// The number of the long piece's row on the screen's first row ("row 001" ...), or -1.
async function topRow(page) {
  const shown = await videoMemory(page);
  const text = String.fromCharCode(shown[0], shown[2], shown[4], shown[6], shown[8], shown[10], shown[12]);
  return text.startsWith('row ') ? Number(text.slice(4)) : -1;
}

test('taps and holds move the rows they lasted, also when drawing is slow', async () => {
  const kPresses = [
    ['4 taps 200 ms apart', 40, [0, 200, 200, 200]],
    ['taps 150, 300, 450, 600 ms apart', 40, [0, 150, 300, 450, 600]],
    ['a hold of 0.5 s', 500, [0]],
    ['a hold of 1 s', 1000, [0]],
    ['a hold of 2 s', 2000, [0]],
  ];
  for (const slow of [0, 40]) {
    const page = await browser.newPage();
    page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
    if (slow > 0) {
      // A canvas that takes `slow` ms to take each frame, as on a slow machine: the page's
      // main thread is busy meanwhile, and key events wait.
      await page.evaluateOnNewDocument((ms) => {
        const put = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (...args) {
          const until = performance.now() + ms;
          while (performance.now() < until);
          return put.apply(this, args);
        };
      }, slow);
    }
    await page.setViewport({ width: 1024, height: 800 });
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html?pack=long.dat`);
    await page.waitForFunction(() => window.lvnPage && window.lvnPage.presents > 0, { timeout: 10000 });
    await openSelection(page);
    for (const [name, length, spacings] of kPresses) {
      await page.keyboard.press('Home');
      await sleep(400);
      const before = await topRow(page);
      assert.equal(before, 1, `${name}: not at the top of the long piece`);
      const logged = await page.evaluate(() => window.lvnPage.keyLog.length);
      let last = performance.now();
      for (const spacing of spacings) {
        await sleep(Math.max(0, spacing - (performance.now() - last)));
        last = performance.now();
        await page.keyboard.down('ArrowDown');
        await sleep(length);
        await page.keyboard.up('ArrowDown');
      }
      await sleep(700);
      const rows = (await topRow(page)) - before;
      // What a PC moves for the presses as the page saw them: the press's own row and one a
      // retrace while held (70.086 a second), within a row either way for each press (and one
      // more for a key event the busy page hands over after the frame it belongs to).
      const log = await page.evaluate((from) => window.lvnPage.keyLog.slice(from), logged);
      const downs = log.filter(([type, code]) => type === 'down' && code === 'ArrowDown');
      const ups = log.filter(([type, code]) => type === 'up' && code === 'ArrowDown');
      assert.equal(downs.length, spacings.length);
      let expected = 0;
      downs.forEach(([, , time], i) => { expected += 1 + ((ups[i][2] - time) / 1000) * kFramesPerSecond; });
      console.log(`canvas ${slow} ms a frame, ${name}: ${rows} rows (a PC: ${expected.toFixed(1)})`);
      assert.ok(Math.abs(rows - expected) <= spacings.length + (slow > 0 ? 1 : 0),
        `${name}, canvas ${slow} ms a frame: ${rows} rows for ${expected.toFixed(1)}`);
    }
    await page.close();
  }
});

test('the mouse: a click opens a menu item, the wheel scrolls 3 rows a notch, ? shows the keys',
  async () => {
    const page = await openPage('?pack=long.dat');
    await waitForScreen(page, shotsOfMenu('menu.bin'), 'menu');
    // Contributors, the second item, on row 5 from column 54.
    await page.mouse.click(...(await cellPoint(page, 60, 5)));
    await waitForScreen(page, shotsOfMenu('contributors.bin'), 'Contributors after a click');
    await page.keyboard.press('Escape');
    await waitForScreen(page, shotsOfMenu('back.bin'), 'back in the menu');
    // A click beside the items does nothing.
    await page.mouse.click(...(await cellPoint(page, 10, 5)));
    await sleep(300);
    assert.ok((await videoMemory(page)).equals(shotsOfMenu('back.bin')), 'a click off the items acted');
    // Zorvath's Picks (row 15), then its first entry (row 5): the long piece.
    await page.mouse.click(...(await cellPoint(page, 56, 15)));
    await sleep(300);
    await page.mouse.click(...(await cellPoint(page, 56, 5)));
    await waitForScreen(page, shotsOfSelection('held0.bin'), 'the long piece after two clicks');
    const [x, y] = await cellPoint(page, 40, 12);
    await page.mouse.move(x, y);
    for (const [deltaY, row] of [[100, 4], [100, 7], [300, 16], [-100, 13], [-500, 1]]) {
      await page.mouse.wheel({ deltaY });
      for (let i = 0; i < 40 && (await topRow(page)) !== row; i++) await sleep(25);
      assert.equal(await topRow(page), row, `after a wheel turn of ${deltaY}`);
    }
    // ? shows the key help over the picture; the next key hides it and goes no further.
    await page.keyboard.type('?');
    assert.ok(await page.$eval('#help', (help) => !help.hidden), 'no key help after ?');
    await page.keyboard.press('ArrowDown');
    assert.ok(await page.$eval('#help', (help) => help.hidden), 'the key help stayed');
    await page.keyboard.press('F1');
    assert.equal(await page.evaluate(() => window.lvnPage.help), true, 'no key help after F1');
    await page.keyboard.press('Escape');
    await sleep(300);
    assert.equal(await topRow(page), 1, 'a key that hid the help reached the program');
    await page.close();
  });

test('a file dropped onto the page is shown as scene art', async () => {
  const page = await openPage();
  await waitForScreen(page, shotsOfMenu('menu.bin'), 'menu');
  await page.waitForFunction(() => window.lvnPage.module !== null);
  await page.evaluate(() => {
    const art = '\x1b[1;33mDropped onto the page\x1b[0m\r\n';
    const transfer = new DataTransfer();
    transfer.items.add(new File([art], 'mine.ans'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, cancelable: true }));
  });
  const text = 'Dropped onto the page';
  await page.waitForFunction((want) => {
    const video = window.lvnPage.videoMemory;
    let row = '';
    for (let i = 0; i < want.length; i++) row += String.fromCharCode(video[2 * i]);
    return row === want;
  }, { timeout: 5000 }, text);
  assert.deepEqual(await page.$eval('#screen', (c) => [c.width, c.height]), [640, 400],
    'not shown as scene art, at its own size');
  await page.keyboard.press('Escape');
  await waitForScreen(page, shotsOfMenu('menu.bin'), 'the menu after the dropped file');
  assert.deepEqual(await page.$eval('#screen', (c) => [c.width, c.height]), [720, 400]);
  await page.close();
});

// Waits until the canvas has shown both `shown` and `hidden` (the halves of the blink), each with
// no pixel off; fails naming `what` otherwise.
async function waitForBlinkingPicture(page, shown, hidden, what) {
  const seen = new Set();
  for (let i = 0; i < 80 && seen.size < 2; i++) {
    if ((await differingPixels(page, shown)) === 0) seen.add('shown');
    if ((await differingPixels(page, hidden)) === 0) seen.add('hidden');
    await sleep(25);
  }
  assert.deepEqual([...seen].sort(), ['hidden', 'shown'], `${what}: the canvas showed only ${[...seen]}`);
}

test('scene art given with ?art= shows as the native viewer draws it, blinking', async () => {
  const page = await openPage('?art=piece.ans');
  assert.deepEqual(await page.$eval('#screen', (c) => [c.width, c.height]), [640, 400]);
  await waitForBlinkingPicture(page, shotsOfScene('top-shown.png'), shotsOfScene('top-hidden.png'), 'top');
  await page.keyboard.press('ArrowDown');
  await waitForBlinkingPicture(page, shotsOfScene('down-shown.png'), shotsOfScene('down-hidden.png'),
    'one row down');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.lvnPage.phase === 'ended', { timeout: 5000 });
  await page.close();

  const missing = await browser.newPage();
  await missing.goto(`http://127.0.0.1:${server.address().port}/index.html?art=nothing.ans`);
  await missing.waitForFunction(() => window.lvnPage && window.lvnPage.phase === 'failed');
  assert.match(await missing.$eval('#message', (m) => m.textContent), /Cannot load the art .*nothing\.ans: 404/);
  await missing.close();
});

for (const landscape of [false, true]) {
  test(`a phone ${landscape ? 'on its side' : 'upright'}: the screen fits, crisp, taps, swipes and the key bar work`,
    async () => {
      const page = await openPhonePage(landscape, '?pack=long.dat');
      await waitForScreen(page, shotsOfMenu('menu.bin'), 'menu');
      await sleep(200);
      const geometry = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        const bar = document.getElementById('keys').getBoundingClientRect();
        const style = getComputedStyle(document.getElementById('screen'));
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
          height: r.height, barTop: bar.top, barBottom: bar.bottom, barHidden: document.getElementById('keys').hidden,
          innerWidth, innerHeight, ratio: devicePixelRatio, rendering: style.imageRendering };
      });
      console.log(`phone ${landscape ? 'landscape' : 'portrait'}: ${JSON.stringify(geometry)}`);
      const { left, top, right, bottom, width, height, innerWidth, innerHeight } = geometry;
      assert.ok(left >= 0 && top >= 0 && right <= innerWidth + 0.5 && bottom <= innerHeight + 0.5,
        'the canvas leaves the screen');
      assert.ok(!geometry.barHidden && geometry.barTop >= bottom - 0.5 && geometry.barBottom <= innerHeight + 0.5,
        'the key bar is missing, over the picture or off the screen');
      assert.ok(Math.abs(width / height - 4 / 3) < 0.02, `the canvas is ${width} x ${height}, not 4:3`);
      assert.ok(width >= innerWidth * 0.95 || height >= (innerHeight - (geometry.barBottom - geometry.barTop)) * 0.9,
        `the canvas (${width} x ${height}) uses little of the screen`);
      assert.equal(geometry.rendering, 'pixelated');

      // A tap on Contributors opens it; the key bar's Esc leaves it.
      await page.touchscreen.tap(...(await cellPoint(page, 60, 5)));
      await waitForScreen(page, shotsOfMenu('contributors.bin'), 'Contributors after a tap');
      await page.tap('#keys button[data-code="Escape"]');
      await waitForScreen(page, shotsOfMenu('back.bin'), 'the menu after the on-screen Esc');
      // Zorvath's Picks and the first entry by taps, then the finger scrolls.
      await page.touchscreen.tap(...(await cellPoint(page, 56, 15)));
      await sleep(300);
      await page.touchscreen.tap(...(await cellPoint(page, 56, 5)));
      await waitForScreen(page, shotsOfSelection('held0.bin'), 'the long piece after two taps');
      const [x, y] = await cellPoint(page, 40, 20);
      const finger = await page.touchscreen.touchStart(x, y);
      for (let i = 1; i <= 10; i++) {
        await finger.move(x, y - i * 8);
        await sleep(40);
      }
      await sleep(400); // the finger rests: the scrolling stops
      const rested = await topRow(page);
      await sleep(300);
      assert.equal(await topRow(page), rested, 'the view moved on while the finger rested');
      await finger.end();
      assert.ok(rested > 1, 'moving the finger up did not scroll');
      // The key bar's Down, held, scrolls; Home goes back to the top.
      const down = await page.$('#keys button[data-code="ArrowDown"]');
      const box = await down.boundingBox();
      const press = await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
      await sleep(300);
      await press.end();
      await sleep(200);
      assert.ok((await topRow(page)) > rested + 10, 'holding the on-screen Down did not scroll');
      await page.tap('#keys button[data-code="Home"]');
      await sleep(300);
      assert.equal(await topRow(page), 1, 'the on-screen Home');
      // A flick upwards pages down.
      const flick = await page.touchscreen.touchStart(x, y);
      await flick.move(x, y - 20);
      for (let i = 1; i <= 4; i++) await flick.move(x, y - 20 - i * 40);
      await flick.end();
      await sleep(600);
      assert.ok((await topRow(page)) >= 24, `a flick moved to row ${await topRow(page)}, not a page`);
      await page.close();
    });
}

test('F3 and F4 act once per press, auto-repeat included, and stay away from the browser',
  async () => {
    const page = await openPage('?pack=long.dat');
    await openSelection(page);
    await page.evaluate(() => {
      window.prevented = [];
      window.addEventListener('keydown', (e) => window.prevented.push([e.code, e.defaultPrevented]));
    });
    // Row 1: "row 001 " then four red blocks (columns 8 to 11), a space, two blinking cells.
    const pressWithRepeats = async (key) => {
      await page.keyboard.down(key);
      for (let i = 0; i < 3; i++) {
        await sleep(60);
        await page.keyboard.down(key); // held: the browser's auto-repeat
      }
      await page.keyboard.up(key);
      await sleep(150);
    };
    assert.deepEqual(await pixel(page, 13, 0, 0, 0), [0, 0, 0xaa], 'blue before F3');
    await pressWithRepeats('F3');
    assert.deepEqual(await pixel(page, 13, 0, 0, 0), [0x55, 0x55, 0xff], 'bright blue after one F3');
    assert.deepEqual(await pixel(page, 9, 0), [0xaa, 0, 0], 'red before F4');
    await pressWithRepeats('F4');
    const [r, g, b] = await pixel(page, 9, 0);
    assert.ok(r === g && g === b && r !== 0xaa, `gray after one F4, not ${[r, g, b]}`);
    const prevented = await page.evaluate(() => window.prevented);
    assert.ok(prevented.length > 0 && prevented.every(([, done]) => done), JSON.stringify(prevented));
    await page.close();
  });

test('losing focus releases the held keys', async () => {
  const page = await openPage('?pack=long.dat');
  await openSelection(page);
  await page.keyboard.down('ArrowDown');
  await sleep(200);
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await sleep(60);
  const atBlur = await videoMemory(page);
  await sleep(400);
  assert.ok((await videoMemory(page)).equals(atBlur), 'Down stayed held after the focus left');
  assert.ok(!atBlur.equals(shotsOfSelection('held0.bin')), 'Down did not scroll at all');
  await page.keyboard.up('ArrowDown');
  await page.close();
});

test('a runtime error is reported in the page', async () => {
  const page = await openPage();
  await waitForScreen(page, shotsOfMenu('menu.bin'), 'menu');
  await page.waitForFunction(() => window.lvnPage.module !== null);
  await page.evaluate(() => window.lvnPage.module.FS.unlink('lvn.dat'));
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.lvnPage.phase === 'failed', { timeout: 5000 });
  const shown = await page.$eval('#message', (element) => element.textContent);
  assert.match(shown, /^Runtime error 2 at /);
  await page.close();
});

test('a pack that cannot be fetched is named in the page', async () => {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html?pack=missing.dat`);
  await page.waitForFunction(() => window.lvnPage && window.lvnPage.phase === 'failed');
  const shown = await page.$eval('#message', (element) => element.textContent);
  assert.match(shown, /missing\.dat/);
  await page.close();
});
