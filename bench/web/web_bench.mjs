// The web page's benchmark, by turns in one run, medians (not a test):
// - the sizes of the page's parts, raw and gzipped (gzip -9), the program's part apart;
// - from navigation to the title screen drawn, against an empty emscripten program's page
//   started the same way (from navigation to its runtime ready);
// - the processor the page takes while the program waits;
// - a whole conversion of a 1920 x 1080 GIF in the page (the npm package's convert in the
//   page's worker, the bytes there and back) against the native `convert` writing the
//   same file, each run timed from the outside of the work: the page's call, the native process.
// node bench/web/web_bench.mjs [RUNS]   (after make build web web-packages; figures in
// bench/README.md)
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const {default: puppeteer} = await import(
  path.join(root, 'tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));
const {serve} = await import(path.join(root, 'tests/web/serve.mjs'));

const runs = Number(process.argv[2] ?? 9);
const build = path.join(root, 'build');
const page = path.join(build, 'web/page');
const work = path.join(build, 'bench-web');
fs.mkdirSync(work, {recursive: true});

const median = values => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const kb = bytes => `${(bytes / 1024).toFixed(1)} KB`;

// --- Sizes -------------------------------------------------------------------------------
const sizes = {};
for (const name of fs.readdirSync(page).sort()) {
  const bytes = fs.readFileSync(path.join(page, name));
  sizes[name] = {raw: bytes.length, gzip: zlib.gzipSync(bytes, {level: 9}).length};
  console.log(`${name.padEnd(22)} ${kb(sizes[name].raw).padStart(10)} ${kb(sizes[name].gzip).padStart(10)} gzipped`);
}
const programPart = ['tesseragrapher.wasm', 'tesseragrapher.js', 'index.html']
  .reduce((sum, n) => sum + sizes[n].gzip, 0);
console.log(`the program's part (index.html, tesseragrapher.js and .wasm): ${kb(programPart)} gzipped (goal: under 150 KB)`);

// --- An empty emscripten program's page, built here ----------------------------------------
const empty = path.join(work, 'empty');
fs.mkdirSync(empty, {recursive: true});
if (!fs.existsSync(path.join(empty, 'empty.js'))) {
  fs.writeFileSync(path.join(empty, 'empty.c'), 'int main(void) { return 0; }\n');
  const env = {...process.env, NODE_PATH: '/usr/share/nodejs'};
  delete env.EM_CACHE;
  const made = spawnSync('emcc', ['-O2', 'empty.c', '-o', 'empty.js'], {cwd: empty, env});
  if (made.status !== 0) throw new Error(`emcc: ${made.stderr}`);
}
fs.writeFileSync(path.join(empty, 'index.html'), `<!doctype html><meta charset="utf-8">
<script>var Module = {onRuntimeInitialized() { window.tgFirstShown = performance.now(); }};</script>
<script src="empty.js"></script>`);

// --- The picture -------------------------------------------------------------------------
const gif = path.join(work, 'photo-1920x1080.gif');
if (!fs.existsSync(gif)) {
  const png = path.join(work, 'photo-1920x1080.png');
  for (const args of [['rose:', '-resize', '1920x1080!', '-seed', '11', '-attenuate', '0.2', '+noise',
                       'Gaussian', png], [png, '-colors', '256', `gif87:${gif}`]]) {
    const made = spawnSync('convert', args);
    if (made.status !== 0) throw new Error(`ImageMagick: ${made.stderr}`);
  }
}

const pageServer = await serve(page);
const emptyServer = await serve(empty);
const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
                                        args: ['--no-sandbox', '--disable-gpu']});
const tab = await browser.newPage();
await tab.setCacheEnabled(false);

async function startTime(server) {
  await tab.goto(`http://127.0.0.1:${server.address().port}/`);
  await tab.waitForFunction(() => window.tgFirstShown !== undefined, {polling: 5});
  return tab.evaluate(() => window.tgFirstShown);
}

const starts = {page: [], empty: []};
for (let i = 0; i < runs; ++i) {
  starts.page.push(await startTime(pageServer));
  starts.empty.push(await startTime(emptyServer));
}
console.log(`navigation to the title screen drawn: ${median(starts.page).toFixed(1)} ms; ` +
            `an empty emscripten page to its runtime ready: ${median(starts.empty).toFixed(1)} ms; ` +
            `${(median(starts.page) / median(starts.empty)).toFixed(2)}x`);

// The processor the page takes while the program waits for a key (its main thread's tasks as
// a share of the time), at the title screen and at the prompt, 4 s each.
{
  const session = await tab.createCDPSession();
  await session.send('Performance.enable');
  const metrics = async () => Object.fromEntries(
    (await session.send('Performance.getMetrics')).metrics.map(m => [m.name, m.value]));
  await tab.goto(`http://127.0.0.1:${pageServer.address().port}/`);
  await tab.waitForFunction(() => window.tgFirstShown !== undefined, {polling: 5});
  const shares = [];
  for (const where of ['title', 'prompt']) {
    await tab.focus('#screen');
    const before = await metrics();
    await new Promise(done => setTimeout(done, 4000));
    const after = await metrics();
    shares.push(`${where} ${(100 * (after.TaskDuration - before.TaskDuration) /
                             (after.Timestamp - before.Timestamp)).toFixed(1)}%`);
    await tab.keyboard.press('Enter');
  }
  console.log(`processor while waiting (share of one core): ${shares.join(', ')}`);
}

// The conversion: the page's worker (the npm package's module) started once, each call timed
// from the page: the picture's bytes sent to the worker and the .ANS back.
await tab.goto(`http://127.0.0.1:${pageServer.address().port}/`);
const bytes = fs.readFileSync(gif).toString('base64');
await tab.evaluate(picture => {
  window.benchPicture = Uint8Array.from(atob(picture), c => c.charCodeAt(0));
}, bytes);
let lastAns = null;
const inPage = async () => {
  const {took, ans} = await tab.evaluate(async () => {
    const started = performance.now();
    const {ans} = await converter('convert', window.benchPicture);
    return {took: performance.now() - started, ans: Array.from(ans)};
  });
  lastAns = Buffer.from(ans);
  return took;
};
const native = () => {
  const out = path.join(work, 'photo.ANS');
  fs.rmSync(out, {force: true});
  const started = process.hrtime.bigint();
  const run = spawnSync(path.join(build, 'tesseragrapher'), ['convert', '-o', out, gif]);
  const took = Number(process.hrtime.bigint() - started) / 1e6;
  if (run.status !== 0) throw new Error(`convert: ${run.stderr}`);
  return took;
};
const firstInPage = await inPage();
const times = {page: [], native: []};
for (let i = 0; i < runs; ++i) {
  times.native.push(native());
  times.page.push(await inPage());
}
const same = lastAns.equals(fs.readFileSync(path.join(work, 'photo.ANS')));
console.log(`1920 x 1080 GIF: the page ${median(times.page).toFixed(1)} ms (its first ` +
            `${firstInPage.toFixed(1)} ms), native convert ${median(times.native).toFixed(1)} ms; ` +
            `${(median(times.page) / median(times.native)).toFixed(2)}x (goal: within 2.5x); ` +
            `the same bytes: ${same}`);

await browser.close();
pageServer.close();
emptyServer.close();
