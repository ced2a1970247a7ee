// The web build in a phone-shaped headless chromium, driven as a player would: the start tap,
// a part dragged by touch from its stack onto the grid, the fight button clicked with the mouse,
// a drive to the right; the pictures checked in screenshots; the saved level number and coins
// read again after a reload. Run by web/test/run (ctest's WebBrowser test), which serves the site.
//
//   node web/test/browser_test.mjs URL SOURCE_DIR OUT_DIR
//
// With GRIDBRAWL_NATIVE set to the native gridbrawl, the page's `gridbrawl store` must read and
// write float values as the native one does (the web build's own float from_chars and to_chars).
// With GRIDBRAWL_REPLAY set to a replay file that the native build recorded, the page then plays
// it again (a "?command" page running `sim --replay`) and its state hashes must be the recorded
// ones.
//
// Prints its measurements (load, first frame, frame times) and exits 1 when a check failed.
import { spawnSync } from 'child_process';
import fs from 'fs';
import path from 'path';
import { chromium } from 'playwright-core';

const [url, sourceDir, outDir] = process.argv.slice(2);

// A phone in portrait: CSS pixels, two device pixels each.
const phone = { width: 390, height: 844, scale: 2 };
const design = { width: 1080, height: 1920 };
// Places on the shipped level's build screen, in design pixels from the top-left corner.
const startTap = { x: 540, y: 360 };
const blockStack = { x: 539, y: 1229 };
const tileAboveCore = { x: 539, y: 659 };
const fightButton = { x: 540, y: 1520 };
const driveFrom = { x: 162, y: 1344 };
const driveTo = { x: 918, y: 1344 };

fs.mkdirSync(outDir, { recursive: true });
let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
  return ok;
}

// The game's letterbox, as the window computes it: design pixels to CSS pixels of the page.
function box() {
  const dw = phone.width * phone.scale, dh = phone.height * phone.scale;
  const s = Math.min(dw / design.width, dh / design.height);
  const w = Math.round(design.width * s), h = Math.round(design.height * s);
  return { s, x: Math.floor((dw - w) / 2), y: Math.floor((dh - h) / 2), w, h };
}
const toDevice = p => { const b = box(); return { x: b.x + p.x * b.w / design.width, y: b.y + p.y * b.h / design.height }; };
const toCss = p => { const d = toDevice(p); return { x: d.x / phone.scale, y: d.y / phone.scale }; };

const browser = await chromium.launch({
  executablePath: process.env.GRIDBRAWL_CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-quic', '--disable-background-networking', '--disable-component-update'],
});
const context = await browser.newContext({
  viewport: { width: phone.width, height: phone.height }, deviceScaleFactor: phone.scale, isMobile: true, hasTouch: true,
});
const log = [];
function watch(p) {
  p.on('console', message => { log.push(message.text()); });
  p.on('pageerror', error => { log.push('page error: ' + error.message); });
}
// The screenshots are decoded in the page, where the browser's own PNG decoder is.
await context.addInitScript(() => {
  globalThis.gbPixels = async b64 => {
    const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
    const g = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    g.drawImage(bitmap, 0, 0);
    return { width: bitmap.width, height: bitmap.height, data: g.getImageData(0, 0, bitmap.width, bitmap.height).data };
  };
});
let page = await context.newPage();
watch(page);
const cdp = await context.newCDPSession(page);

const call = (name, ...args) => page.evaluate(([n, a]) =>
  Module.ccall(n, 'number', a.map(v => typeof v === 'string' ? 'string' : 'number'), a), [name, args]);
const frames = () => call('gb_frames');
async function waitFrames(n) {
  const until = (await frames()) + n;
  await page.waitForFunction(f => Module.ccall('gb_frames', 'number', [], []) >= f, until, { timeout: 30000 });
}
const logged = text => log.some(line => line.includes(text));
async function waitForLog(texts, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const found = texts.find(logged);
    if (found) return found;
    await page.waitForTimeout(100);
  }
  return null;
}

async function load() {
  const start = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => globalThis.gbFirstFrameMs, null, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => globalThis.gbFirstFrameMs);
  return { firstFrame, wall: Date.now() - start };
}

// Touch through the browser's own touch events: down, moves along the way, up (or held).
async function touchDrag(from, to, { steps = 8, release = true } = {}) {
  const point = p => { const c = toCss(p); return [{ x: c.x, y: c.y, id: 1 }]; };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  await waitFrames(2);
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
      touchPoints: point({ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t }) });
    await waitFrames(1);
  }
  if (release) await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Decodes a PNG in the page (the browser has the decoder) and averages the RGB of a square of
// `size` device pixels around `center`, or of a picture's middle when no center is given.
async function meanColor(png, center, size) {
  return page.evaluate(async ([b64, c, n]) => {
    const { width, height, data } = await gbPixels(b64);
    const at = c || { x: width / 2, y: height / 2 };
    const side = n || Math.floor(width / 3);
    const x0 = Math.round(at.x - side / 2), y0 = Math.round(at.y - side / 2);
    const sum = [0, 0, 0];
    for (let y = y0; y < y0 + side; y++)
      for (let x = x0; x < x0 + side; x++) for (let k = 0; k < 3; k++) sum[k] += data[(y * width + x) * 4 + k];
    return sum.map(v => v / (side * side));
  }, [png.toString('base64'), center, size]);
}
const distance = (a, b) => Math.max(...a.map((v, i) => Math.abs(v - b[i])));
const fmt = c => '(' + c.map(v => Math.round(v)).join(',') + ')';

// The player's vehicle in a fight screenshot, within the rectangle [x0,y0,x1,y1] of design
// pixels: the core's lit red box (red well above green and blue) with the crate's brown above
// it, standing on the road's grey-green. Returns what it found, in device pixels.
async function findVehicle(png, rect) {
  const a = toDevice({ x: rect[0], y: rect[1] }), b = toDevice({ x: rect[2], y: rect[3] });
  return page.evaluate(async ([b64, r]) => {
    const bitmap = await gbPixels(b64), data = bitmap.data;
    const rgb = (x, y) => { const i = (y * bitmap.width + x) * 4; return [data[i], data[i + 1], data[i + 2]]; };
    const isCore = ([r, gr, bl]) => r > 110 && r > 2 * gr && r > 2 * bl;
    const isCrate = ([r, gr, bl]) => r > gr && gr > bl && r - bl > 40 && r < 200 && !(r > 2 * gr);
    const isRoad = ([r, gr, bl]) => gr > r && gr > bl && gr > 60;
    // Each connected patch of core red (a lit wall edge can be red too); the vehicle's is the one
    // with the crate's brown right above it.
    const w = r.x1 - r.x0, h = r.y1 - r.y0, seen = new Uint8Array(w * h);
    let best = { core: 0, crate: -1 };
    for (let sy = 0; sy < h; sy++) for (let sx = 0; sx < w; sx++) {
      if (seen[sy * w + sx] || !isCore(rgb(r.x0 + sx, r.y0 + sy))) continue;
      let core = 0, left = 1e9, right = -1, top = 1e9, bottom = -1;
      const stack = [sy * w + sx];
      seen[sy * w + sx] = 1;
      while (stack.length) {
        const k = stack.pop(), x = k % w, y = (k - x) / w;
        core++; left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
        for (const [nx, ny] of [[x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]]) {
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx] || !isCore(rgb(r.x0 + nx, r.y0 + ny))) continue;
          seen[ny * w + nx] = 1;
          stack.push(ny * w + nx);
        }
      }
      let crate = 0;
      for (let y = Math.max(0, top - (bottom - top)); y < top; y++)
        for (let x = left; x <= right; x++) if (isCrate(rgb(r.x0 + x, r.y0 + y))) crate++;
      if (core < 200 || crate <= best.crate) continue;
      const below = rgb(r.x0 + Math.round((left + right) / 2), Math.min(bitmap.height - 1, r.y0 + bottom + 6));
      best = { core, crate, box: [r.x0 + left, r.y0 + top, r.x0 + right, r.y0 + bottom], below, onRoad: isRoad(below) };
    }
    return best;
  }, [png.toString('base64'), { x0: Math.round(a.x), y0: Math.round(a.y), x1: Math.round(b.x), y1: Math.round(b.y) }]);
}

// Runs command lines in a page of its own that runs commands instead of the game; `prepare` runs
// first in the page (to write files). Returns the exit statuses and every line printed.
async function commandsInPage(commands, prepare = () => {}, prepareArgument = null) {
  const commandPage = await context.newPage();
  const lines = [], errors = [];
  commandPage.on('console', message => {
    lines.push(message.text());
    if (message.type() === 'error' && !/GL Driver Message/.test(message.text())) errors.push(message.text());
  });
  await commandPage.goto(url + '?command');
  await commandPage.waitForFunction(() => globalThis.Module && Module.commandReady, null, { timeout: 60000 });
  await commandPage.evaluate(prepare, prepareArgument);
  const statuses = [];
  for (const command of commands)
    statuses.push(await commandPage.evaluate(c => Module.ccall('gb_run_command', 'number', ['string'], [c]), command));
  await commandPage.close();
  return { statuses, lines, errors };
}

// Plays a replay file in a page of its own that runs commands instead of the game; returns the
// exit status and the lines the run printed.
async function replayInPage(text) {
  const result = await commandsInPage(['sim --replay /run.replay --level /content/levels/arena.json'],
                                      t => FS.writeFile('/run.replay', t), text);
  return { status: result.statuses[0], lines: result.lines, errors: result.errors, text };
}

const stored = async () => ({ level: await call('gb_stored_int', 'CurrentLevel', -1), coins: await call('gb_stored_int', 'Coins', -1) });
const saved = () => page.waitForFunction(() => !Module.ccall('gb_saving', 'number', [], []), null, { timeout: 10000 });

try {
  // A fresh profile has nothing saved; a later level and some coins are written as the game
  // writes them, and the page is loaded again on them.
  const first = await load();
  console.log(`page load to first frame: ${first.firstFrame.toFixed(0)} ms after navigation (${first.wall} ms to the test)`);
  check(logged('scene loaded: arena'), 'the shipped level loads from the page data');
  const fresh = await stored();
  check(fresh.level === -1 && fresh.coins === -1, 'a fresh profile has no saved game', JSON.stringify(fresh));
  await call('gb_set_stored_int', 'CurrentLevel', 3);
  await call('gb_set_stored_int', 'Coins', 30);
  await saved();
  log.length = 0;
  const second = await load();
  console.log(`reload to first frame: ${second.firstFrame.toFixed(0)} ms`);
  const start = await stored();
  check(start.level === 3 && start.coins === 30, 'the saved game is read back after a reload', JSON.stringify(start));

  const tap = toCss(startTap);
  await page.touchscreen.tap(tap.x, tap.y);
  await waitFrames(20);
  check(logged('LEVEL START TRACKED'), 'a tap starts the level');
  check(log.some(line => line.includes('"event":"game_started"') && line.includes('"level":"3"')),
        'the level that starts is the saved one');

  const tilePoint = toDevice(tileAboveCore);
  const tileSide = Math.round(60 * box().s);  // the middle of a tile, whose side is about 150 design px
  const before = await page.screenshot({ path: path.join(outDir, 'web-build-empty.png') });
  await touchDrag(blockStack, tileAboveCore);
  await waitFrames(20);
  const placed = await page.screenshot({ path: path.join(outDir, 'web-build-placed.png') });
  const picture = await meanColor(fs.readFileSync(path.join(sourceDir, 'content/sprites/block_small.png')));
  const tileBefore = await meanColor(before, tilePoint, tileSide);
  const tileAfter = await meanColor(placed, tilePoint, tileSide);
  check(distance(tileAfter, picture) <= 30, 'the dragged part\'s picture is on its tile',
        `tile ${fmt(tileAfter)}, picture ${fmt(picture)}, empty tile was ${fmt(tileBefore)}`);
  check(distance(tileBefore, picture) > 30, 'the empty tile did not look like the part', fmt(tileBefore));

  const fight = toCss(fightButton);
  await page.mouse.click(fight.x, fight.y);
  check(await waitForLog(['Build Player'], 5000) !== null, 'a click on the fight button builds the vehicle');
  // The camera swings to the road in game time, which is the page's own time: a wait of the
  // clock (and a few frames at least), before the opponent comes near.
  await page.waitForTimeout(1500);
  await waitFrames(10);
  const road = await page.screenshot({ path: path.join(outDir, 'web-fight.png') });
  const vehicle = await findVehicle(road, [0, 500, 1080, 1500]);
  check(vehicle.core > 500 && vehicle.crate > 200 && vehicle.onRoad, 'the vehicle, crate on core, is on the road',
        JSON.stringify(vehicle));
  await touchDrag(driveFrom, driveTo, { release: false });

  // Fight frames: the game's own time per frame, and the page's frame interval.
  const intervals = await page.evaluate(() => new Promise(done => {
    const times = [];
    const step = t => { times.push(t); if (times.length < 121) requestAnimationFrame(step); else done(times); };
    requestAnimationFrame(step);
  }));
  const gaps = intervals.slice(1).map((t, i) => t - intervals[i]).sort((a, b) => a - b);
  console.log(`fight: game ${(await call('gb_median_frame_ms')).toFixed(2)} ms per frame (median of 120), ` +
              `page frame interval ${gaps[60].toFixed(1)} ms (median), ${gaps[108].toFixed(1)} ms (90th)`);

  const outcome = await waitForLog(['PLAYER LOST', 'PLAYER WON'], 90000);
  check(outcome !== null, 'the fight ends', outcome || 'no outcome in 90 s');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitFrames(10);
  await saved();
  const ended = await stored();
  console.log(`after the fight (${outcome}): level ${ended.level}, coins ${ended.coins}`);
  check(ended.coins > start.coins && ended.level === (outcome === 'PLAYER WON' ? 4 : 3),
        'the fight paid coins and kept or advanced the level', `${JSON.stringify(start)} -> ${JSON.stringify(ended)}`);
  await page.screenshot({ path: path.join(outDir, 'web-fight-over.png') });

  // What the fight wrote survives closing the page: a new page in the same profile reads it.
  await page.close();
  page = await context.newPage();
  watch(page);
  await load();
  const reloaded = await stored();
  check(reloaded.level === ended.level && reloaded.coins === ended.coins, 'the level number and coins survive closing the page',
        JSON.stringify(reloaded));
  await page.screenshot({ path: path.join(outDir, 'web-reopened.png') });

  const native = process.env.GRIDBRAWL_NATIVE;
  if (native) {
    // Floats through the store: shortest digits, fixed or scientific, ".0" on whole values,
    // float rounding, range and syntax errors.
    const values = ['0.1', '1e-07', '0.0001', '100000.0', '16777217.0', '3.4028235e38', '-2.5e-3', '123456.7', '.5',
                    '-0.0', '1e40', '1e-50', '0x1p3', '+1.5', '2.5e'];
    const commands = values.flatMap(v => [`store --data-dir /floats set Volume ${v}`, 'store --data-dir /floats get Volume']);
    const page = await commandsInPage(commands);
    const dir = fs.mkdtempSync(path.join(outDir, 'native-floats-'));
    const nativeLines = commands.flatMap(c => {
      const run = spawnSync(native, c.replace('/floats', dir).split(' '), { encoding: 'utf8' });
      return (run.stdout + run.stderr).split('\n').filter(Boolean);
    });
    const pageLines = page.lines.filter(line => !/GL Driver Message/.test(line));
    const differing = nativeLines.map((line, i) => [line, pageLines[i]]).filter(([a, b]) => a !== b);
    check(differing.length === 0 && pageLines.length === nativeLines.length, 'the page reads and writes floats as the native build',
          `${nativeLines.length} lines` + differing.slice(0, 4).map(([a, b]) => `; native "${a}", page "${b}"`).join(''));
  }

  const replay = process.env.GRIDBRAWL_REPLAY;
  if (replay) {
    const result = await replayInPage(fs.readFileSync(replay, 'utf8'));
    const recorded = [...result.text.matchAll(/^(\d+) hash ([0-9a-f]{16})$/gm)].map(m => `${m[1]} ${m[2]}`);
    const replayed = result.lines.map(line => line.match(/^(\d+) INFO state hash ([0-9a-f]{16})$/))
      .filter(Boolean).map(m => `${m[1]} ${m[2]}`);
    const same = recorded.filter((h, i) => replayed[i] === h).length;
    console.log(`replay in the page: ${same} of ${recorded.length} state hashes as recorded natively`);
    check(result.status === 0 && recorded.length > 0 && same === recorded.length && replayed.length === recorded.length,
          'the build phase replayed in the page gives the native state hashes',
          `exit ${result.status}` + (result.errors.length ? '; ' + result.errors.join(' | ') : ''));
  }
} catch (error) {
  check(false, 'the run', error.stack || String(error));
} finally {
  const problems = log.filter(line => /error|abort|exception/i.test(line) && !/GL Driver Message|favicon/.test(line));
  if (problems.length) console.log('page messages:\n  ' + problems.join('\n  '));
  fs.writeFileSync(path.join(outDir, 'web-console.log'), log.join('\n') + '\n');
  await browser.close();
}
process.exit(failures ? 1 : 0);
