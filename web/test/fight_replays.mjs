// How far the browser's fights follow the native ones: records N autoplay attempts of the shipped
// level with the native gridbrawl (`sim --autoplay --seed S --record`), plays each recording in
// the page (`?command`, `sim --replay`), and prints per seed the second from which the state
// hashes part and both outcomes; then the tally. Not part of the suite (a minute or more per
// dozen fights); run by hand after tools/web:
//
//   node web/test/fight_replays.mjs GRIDBRAWL [FIGHTS] [OUT_DIR]
import { execFileSync, spawn } from 'child_process';
import fs from 'fs';
import path from 'path';
import { fileURLToPath } from 'url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const [native, fightsArg = '24', outArg = 'fight-replays'] = process.argv.slice(2);
const fights = Number(fightsArg);
const out = path.resolve(outArg);
fs.mkdirSync(out, { recursive: true });
const level = path.join(root, 'content/levels/arena.json');

const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory',
                                 path.join(root, 'build/web/site')]);
const port = await new Promise(done => server.stdout.on('data', d => {
  const m = String(d).match(/port (\d+)/);
  if (m) done(m[1]);
}));
const browser = await chromium.launch({ executablePath: process.env.GRIDBRAWL_CHROMIUM || '/usr/bin/chromium' });
const outcomeOf = text => (text.match(/PLAYER (WON|LOST)/) || ['none'])[0];

const rows = [];
for (let seed = 1; seed <= fights; seed++) {
  const file = path.join(out, `fight-${seed}.replay`);
  const nativeLog = execFileSync(native, ['sim', '--level', level, '--autoplay', '--seed', String(seed), '--record', file,
                                          '--data-dir', path.join(out, 'native-data')], { encoding: 'utf8' });
  const page = await browser.newPage();
  const lines = [];
  page.on('console', message => lines.push(message.text()));
  await page.goto(`http://127.0.0.1:${port}/index.html?command`);
  await page.waitForFunction(() => globalThis.Module && Module.commandReady, null, { timeout: 60000 });
  const started = Date.now();
  const status = await page.evaluate(t => {
    FS.writeFile('/run.replay', t);
    return Module.ccall('gb_run_command', 'number', ['string'], ['sim --replay /run.replay --level /content/levels/arena.json']);
  }, fs.readFileSync(file, 'utf8'));
  const seconds = (Date.now() - started) / 1000;
  await page.close();
  const text = lines.join('\n');
  const parted = text.match(/differs from the recording from second (\d+)/);
  const row = { seed, status, parts: parted ? Number(parted[1]) : null, native: outcomeOf(nativeLog), web: outcomeOf(text),
                nativeFrame: (nativeLog.match(/^(\d+) INFO PLAYER/m) || [])[1], webFrame: (text.match(/^(\d+) INFO PLAYER/m) || [])[1],
                seconds };
  rows.push(row);
  console.log(`seed ${seed}: hashes ${row.parts === null ? 'all equal' : 'part from second ' + row.parts}, ` +
              `native ${row.native} (frame ${row.nativeFrame}), page ${row.web} (frame ${row.webFrame}), ${seconds.toFixed(1)} s in the page`);
}
const same = rows.filter(r => r.native === r.web).length;
const parts = rows.filter(r => r.parts !== null).map(r => r.parts).sort((a, b) => a - b);
console.log(`${fights} fights: same outcome in ${same}; hashes equal throughout in ${fights - parts.length}; ` +
            (parts.length ? `parting second min ${parts[0]}, median ${parts[Math.floor(parts.length / 2)]}, max ${parts[parts.length - 1]}` : ''));
await browser.close();
server.kill();
