// The web page in Debian's chromium, against the native build: the program's screens and saves
// against the headless host's dumps and files, Convert's files against the native `convert`'s.
// node --test tests/web/   (after `make build web`; the Makefile's test-web does both)
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

import {serve} from './serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = process.env.TG_BUILD ?? path.join(root, 'build');
const pageDir = process.env.TG_WEB_PAGE ?? path.join(build, 'web/page');
// The pictures the page's tests name are the tree's own (tests/data).
const testdata = path.join(root, 'tests/data');
const picture = name => path.join(testdata, name);

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tg-web-'));
const downloads = path.join(work, 'downloads');
let server, browser, page, address;

const sleep = ms => new Promise(done => setTimeout(done, ms));

// Waits for the page to make `check` true, as the program gets its turns; fails after a while
// with what was waited for (no timing is measured: the limit only stops a hung run).
async function until(what, check, ...args) {
  for (let i = 0; i < 600; ++i) {
    // A page still loading has not defined what the check reads yet.
    if (await page.evaluate(check, ...args).catch(() => false)) return;
    await sleep(25);
  }
  throw new Error(`the page never came to: ${what}`);
}

// The page opens on Convert; the program runs behind its tab, which this shows.
async function openPage() {
  await page.goto(address);
  await until('the program polling the keyboard', () => window.tgProgram._tgEmptyPolls?.() > 0);
  await page.click('#tab-program');
}

const polls = () => page.evaluate(() => window.tgProgram._tgEmptyPolls());

// The program has taken what it was given and polls again: where the headless host carries
// out the lines that follow an input line.
async function settled(after, more = 1, what = 'its input') {
  await until(`the program taking ${what}`, (n, more) =>
    window.tgProgram._tgKeysWaiting() === 0 && window.tgProgram._tgEmptyPolls() >= n + more,
  after, more);
}

async function dumpOfPage() {
  const bytes = await page.evaluate(() => {
    const path = '/tmp/dump';
    const size = window.tgProgram.lengthBytesUTF8(path) + 1;
    const at = window.tgProgram._malloc(size);
    window.tgProgram.stringToUTF8(path, at, size);
    window.tgProgram._tgDump(at);
    window.tgProgram._free(at);
    return Array.from(window.tgProgram.FS.readFile(path));
  });
  return Buffer.from(bytes);
}

// The canvas's point that shows the mouse driver's position (x 0..639, y 0..199).
async function canvasPoint(x, y) {
  const box = await page.$eval('#screen', c => {
    const b = c.getBoundingClientRect();
    return {left: b.left, top: b.top, width: b.width, height: b.height};
  });
  return {x: box.left + (x + 0.5) * box.width / 640, y: box.top + (2 * y + 1) * box.height / 400};
}

// How many pixels of the canvas differ from the PNG's (-2: the sizes differ).
function pixelsDifferingFrom(png) {
  return page.evaluate(async png => {
    const bytes = Uint8Array.from(atob(png), c => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                           {colorSpaceConversion: 'none'});
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const want = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const screen = document.getElementById('screen');
    if (screen.width !== bitmap.width || screen.height !== bitmap.height) return -2;
    const got = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    let n = 0;
    for (let p = 0; p < want.length; p += 4) {
      if (want[p] !== got[p] || want[p + 1] !== got[p + 1] || want[p + 2] !== got[p + 2]) ++n;
    }
    return n;
  }, fs.readFileSync(png).toString('base64'));
}

// Fails unless two dumps are equal, naming where they part (a dump is 64,769 bytes).
function sameDump(actual, expected, what) {
  if (actual.equals(expected)) return;
  let first = 0;
  while (first < Math.min(actual.length, expected.length) && actual[first] === expected[first]) {
    ++first;
  }
  let count = 0;
  for (let i = 0; i < Math.min(actual.length, expected.length); ++i) {
    if (actual[i] !== expected[i]) ++count;
  }
  assert.fail(`${what}: the page's dump (${actual.length} bytes, mode ${actual[0]}) differs ` +
              `from the headless one (${expected.length} bytes, mode ${expected[0]}) in ` +
              `${count} bytes, the first at ${first}`);
}

function runHeadless(dir, lines, options = []) {
  fs.writeFileSync(path.join(dir, 'script'), lines.join('\n') + '\n');
  const run = spawnSync(path.join(build, 'tesseragrapher-headless'), [...options, 'script'],
                        {cwd: dir});
  assert.ok(run.status === 0 || run.status === 255, `headless: ${run.stderr}`);
}

async function downloaded(name) {
  const file = path.join(downloads, name);
  for (let i = 0; i < 400 && !fs.existsSync(file); ++i) await sleep(25);
  assert.ok(fs.existsSync(file), `no download named ${name} (${fs.readdirSync(downloads)})`);
  return fs.readFileSync(file);
}

before(async () => {
  fs.mkdirSync(downloads);
  server = await serve(pageDir);
  address = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
                                    args: ['--no-sandbox', '--disable-gpu']});
  page = await browser.newPage();
  await page.setViewport({width: 800, height: 900});
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  page.on('pageerror', error => console.error(`page: ${error.message}`));
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(work, {recursive: true, force: true});
});

describe('the program in the page', () => {
  test('draws the title screen as the headless host shows it, pixel for pixel', async () => {
    const dir = fs.mkdtempSync(path.join(work, 'title-'));
    runHeadless(dir, ['shot title.png']);
    await openPage();
    // The cursor blinks on the canvas: the shot shows it on, which the canvas does every other
    // blink, so the comparison is taken while it is.
    let differing = -1;
    for (let i = 0; i < 40 && differing !== 0; ++i) {
      differing = await pixelsDifferingFrom(path.join(dir, 'title.png'));
      if (differing !== 0) await sleep(30);
    }
    assert.equal(differing, 0, 'pixels of the canvas differ from the headless shot');
  });

  test('opens from file:// as the single file, with the same title screen', async () => {
    const dir = fs.mkdtempSync(path.join(work, 'file-'));
    runHeadless(dir, ['shot title.png']);
    await page.goto(`file://${path.join(pageDir, 'tesseragrapher.html')}`);
    await until('the program polling the keyboard', () => window.tgProgram._tgEmptyPolls?.() > 0);
    let differing = -1;
    for (let i = 0; i < 40 && differing !== 0; ++i) {
      differing = await pixelsDifferingFrom(path.join(dir, 'title.png'));
      if (differing !== 0) await sleep(30);
    }
    assert.equal(differing, 0, 'pixels of the canvas differ from the headless shot');
  });

  test('takes pictures dropped on the page into the program\'s folder', async () => {
    await openPage();
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new TextEncoder().encode('GIF87a dropped')], 'Dropped.gif'));
      document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
    });
    await until('the dropped file listed', () =>
      [...document.querySelectorAll('#files .name')].some(e => e.textContent === 'Dropped.gif'));
    const kept = await page.evaluate(() =>
      new TextDecoder().decode(window.tgProgram.FS.readFile('/dos/Dropped.gif')));
    assert.equal(kept, 'GIF87a dropped');
  });

  test('lists the folder at ? as natively, and a file deleted in the page stays deleted',
       async () => {
    const dir = fs.mkdtempSync(path.join(work, 'list-'));
    for (const [name, from] of [['CAR.GIF', 'gif/car.gif'], ['Oregon.gif', 'gif/oregon.gif'],
                                ['notes.txt', null]]) {
      if (from) fs.copyFileSync(picture(from), path.join(dir, name));
      else fs.writeFileSync(path.join(dir, name), 'not a picture\n');
    }
    runHeadless(dir, ['key Enter', 'text ?', 'key Enter', 'dump listed']);
    await openPage();
    // The folder as the headless run has it: what earlier cases left is deleted first.
    for (const name of await page.$$eval('#files .name', names => names.map(n => n.textContent))) {
      await page.click(`button[aria-label="Delete ${name}"]`);
    }
    await page.$('#program-pick').then(i => i.uploadFile(...['CAR.GIF', 'Oregon.gif', 'notes.txt']
      .map(n => path.join(dir, n))));
    await until('three files listed', () => document.querySelectorAll('#files .name').length === 3);
    await page.focus('#screen');
    for (const key of ['Enter', '?', 'Enter']) {
      const n = await polls();
      await page.keyboard.press(key);
      await settled(n, 1, key);
    }
    sameDump(await dumpOfPage(), fs.readFileSync(path.join(dir, 'listed')), 'the list');

    await page.click('button[aria-label="Delete notes.txt"]');
    await until('the files kept', () => window.tgSaving === 0);
    await openPage();
    assert.deepEqual(await page.$$eval('#files .name', names => names.map(n => n.textContent)),
                     ['CAR.GIF', 'Oregon.gif']);
  });

  // Each step is one input and the screen after it, as the headless host dumps it.
  const sessions = [
    {picture: 'gif/porsche.gif', name: 'PORSCHE', save: 'porsche.ANS',
     why: 'a picture that fills the screen: zoom 2 at a point the mouse chose, the colours F5 set',
     steps: [['key', 'Enter'], ['text', 'porsche'], ['key', 'Enter'], ['mouse', 420, 60],
             ['key', 'F1'], ['key', 'F1'], ['key', 'F5'], ['mouse', 200, 150], ['key', 'F4'],
             ['key', 'Esc']]},
    {picture: 'gif/colors.gif', name: 'COLORS', save: 'COLORS.ANS',
     why: 'a picture larger than the screen, brought down; the 80 x 25 layout by keys',
     steps: [['key', 'Enter'], ['text', 'COLORS'], ['key', 'Enter'], ['key', 'Right'],
             ['key', 'F1'], ['key', 'F2'], ['key', 'F4'], ['key', 'Esc']]},
  ];
  for (const session of sessions) {
    test(`a session on ${session.name} gives the headless dumps and its save (${session.why})`,
         async () => {
      const dir = fs.mkdtempSync(path.join(work, 'session-'));
      fs.copyFileSync(picture(session.picture), path.join(dir, `${session.name}.GIF`));
      const script = ['dump 0'];
      session.steps.forEach((step, i) => {
        if (step[0] === 'mouse') script.push(`mouse ${step[1]} ${step[2]}`, 'idle 1');
        else script.push(`${step[0]} ${step[1]}`);
        script.push(`dump ${i + 1}`);
      });
      runHeadless(dir, script);

      await openPage();
      await page.$('#program-pick').then(input =>
        input.uploadFile(path.join(dir, `${session.name}.GIF`)));
      await until('the picture listed', name =>
        [...document.querySelectorAll('#files .name')].some(e => e.textContent === name),
      `${session.name}.GIF`);
      await page.focus('#screen');
      sameDump(await dumpOfPage(), fs.readFileSync(path.join(dir, '0')), 'at the start');
      for (const [i, [kind, a, b]] of session.steps.entries()) {
        const before = await polls();
        if (kind === 'key') await page.keyboard.press(a === 'Esc' ? 'Escape' :
                                                     a === 'Right' ? 'ArrowRight' : a);
        if (kind === 'text') await page.keyboard.type(a);
        if (kind === 'mouse') {
          const at = await canvasPoint(a, b);
          await page.mouse.move(at.x, at.y);
        }
        if (kind === 'mouse') {
          // Idle polls go on meanwhile: the count starts when the poll took the motion.
          await until('the motion taken', () => window.tgPointerWaiting() === 0);
          await settled(await polls(), 1, 'the motion');
        } else {
          await settled(before, 1, `${kind} ${a}`);
        }
        sameDump(await dumpOfPage(), fs.readFileSync(path.join(dir, String(i + 1))),
                 `step ${i + 1}, ${kind} ${a}${b === undefined ? '' : ` ${b}`}`);
      }
      assert.deepEqual(await downloaded(session.save), fs.readFileSync(path.join(dir, session.save)),
                       'the download is the native save');
    });
  }

  test('a picture the program refuses keeps its last screen as natively, and changes nothing',
       async () => {
    const dir = fs.mkdtempSync(path.join(work, 'refused-'));
    // A GIF89a whose first block is an extension: the program stops on it.
    fs.copyFileSync(picture('gif/congrats.gif'), path.join(dir, 'CONGRATS.GIF'));
    runHeadless(dir, ['key Enter', 'text CONGRATS', 'key Enter'], ['--end-shot', 'end.png']);
    await openPage();
    await page.$('#program-pick').then(i => i.uploadFile(path.join(dir, 'CONGRATS.GIF')));
    await until('the picture listed', () =>
      [...document.querySelectorAll('#files .name')].some(e => e.textContent === 'CONGRATS.GIF'));
    const files = () => page.evaluate(() => window.tgProgram.FS.readdir('/dos').sort().join(' '));
    const before = await files();
    await page.focus('#screen');
    await page.keyboard.press('Enter');
    await page.keyboard.type('CONGRATS');
    await page.keyboard.press('Enter');
    await until('the program ended', () => !document.getElementById('ended').hidden);
    assert.equal(await pixelsDifferingFrom(path.join(dir, 'end.png')), 0,
                 'the canvas is not the native last screen');
    // Keys after the end change nothing.
    await page.keyboard.press('Enter');
    assert.equal(await pixelsDifferingFrom(path.join(dir, 'end.png')), 0);
    assert.equal(await files(), before, 'the folder is as it was');
  });

  test('a saved file is still in the folder after a reload', async () => {
    // The sessions above saved porsche.ANS; the page kept it in IndexedDB.
    await until('the files kept', () => window.tgSaving === 0);
    await openPage();
    const kept = await page.evaluate(() => Array.from(window.tgProgram.FS.readFile('/dos/porsche.ANS')));
    assert.deepEqual(Buffer.from(kept), await downloaded('porsche.ANS'));
    const listed = await page.$$eval('#files .name', names => names.map(n => n.textContent));
    assert.ok(listed.includes('porsche.ANS'), `listed: ${listed}`);
  });

  test('refuses a file too large for the page with a message, and adds nothing', async () => {
    const file = path.join(work, 'HUGE.GIF');
    fs.writeFileSync(file, 'GIF87a');
    fs.truncateSync(file, 65 << 20);
    await openPage();
    const before = await page.evaluate(() => window.tgProgram.FS.readdir('/dos').join(' '));
    await page.$('#program-pick').then(i => i.uploadFile(file));
    await until('a message', () =>
      document.getElementById('program-message').textContent.includes('HUGE.GIF'));
    assert.match(await page.$eval('#program-message', e => e.textContent),
                 /HUGE\.GIF is too large \(65\.0 MB; the page takes files up to 64 MB\)/);
    assert.equal(await page.evaluate(() => window.tgProgram.FS.readdir('/dos').join(' ')), before);
    fs.rmSync(file);
  });
});

describe('Convert in the page', () => {
  // Each case: the picture, the view chosen in the page, and why it is here. The centre is
  // chosen by a click on the picture.
  const cases = [
    {file: 'gif/porsche.gif', zoom: 2, lines: 25, sauce: true, centre: [100, 60],
     why: 'a GIF through giflib and the decoder, with a SAUCE record'},
    {file: 'gif/codeshot.gif', zoom: 4, lines: 50, sauce: false,
     why: 'a GIF larger than the screen, brought down by the decoder'},
    {file: 'png/basn2c08.png', zoom: 1, lines: 50, sauce: false, centre: [16, 16],
     why: 'a truecolour PNG through the native reader'},
    {file: 'png/basn3p08.png', zoom: 4, lines: 25, sauce: false,
     why: 'a palette PNG: its own table and indices'},
    {file: 'gif/porsche.gif', zoom: 2, lines: 50, sauce: false, zoomAfter: true,
     why: 'zoom 2 chosen after the picture, at convert\'s own default centre (not 159,99)'},
    {file: 'gif/codeshot.gif', zoom: 3, lines: 25, sauce: false, zoomAfter: true,
     why: 'zoom 3 chosen after the picture, at the default centre'},
  ];
  for (const c of cases) {
    test(`gives the native convert's .ANS and PNG for ${c.file} (${c.why})`, async () => {
      const dir = fs.mkdtempSync(path.join(work, 'convert-'));
      const name = `P${cases.indexOf(c)}${path.extname(c.file)}`;
      fs.copyFileSync(picture(c.file), path.join(dir, name));
      await openPage();
      await page.click('#tab-convert');
      if (!c.zoomAfter) await page.select('#zoom', String(c.zoom));
      await page.click(`input[name="lines"][value="${c.lines}"]`);
      if (c.sauce) await page.click('#sauce');
      await page.$('#convert-pick').then(i => i.uploadFile(path.join(dir, name)));
      await until('the picture converted', () => !document.getElementById('convert-view').hidden);
      if (c.zoomAfter) {
        const before = await page.$eval('#convert-result', img => img.src);
        await page.select('#zoom', String(c.zoom));
        await until('the view converted again', old =>
          document.getElementById('convert-result').src !== old, before);
      }
      let centre = null;
      if (c.centre) {
        const box = await page.$eval('#convert-screen', e => {
          const b = e.getBoundingClientRect();
          return [b.left, b.top, b.width, b.height];
        });
        const before = await page.$eval('#convert-result', img => img.src);
        await page.mouse.click(box[0] + (c.centre[0] + 0.5) * box[2] / 320,
                               box[1] + (c.centre[1] + 0.5) * box[3] / 200);
        await until('the view centred again', old =>
          document.getElementById('convert-result').src !== old, before);
        centre = c.centre;
      }
      const stem = path.basename(name, path.extname(name));
      fs.rmSync(path.join(downloads, `${stem}.ANS`), {force: true});
      fs.rmSync(path.join(downloads, `${stem}.ANS.png`), {force: true});
      const buttons = await page.$$('#pictures li button');
      await buttons[1].click();
      await buttons[2].click();
      const args = ['convert', '--zoom', String(c.zoom), '--lines', String(c.lines), '--png',
                    '-o', path.join(dir, `${stem}.ANS`)];
      if (centre) args.push('--centre', centre.join(','));
      if (c.sauce) args.push('--sauce');
      const run = spawnSync(path.join(build, 'tesseragrapher'), [...args, path.join(dir, name)]);
      assert.equal(run.status, 0, `convert: ${run.stderr}`);
      assert.deepEqual(await downloaded(`${stem}.ANS`), fs.readFileSync(path.join(dir, `${stem}.ANS`)));
      assert.deepEqual(await downloaded(`${stem}.ANS.png`),
                       fs.readFileSync(path.join(dir, `${stem}.ANS.png`)));
    });
  }

  test('converts with the network gone once the page is loaded', async () => {
    await openPage();
    await until('the converter loaded', () => window.tgConverterReady === true);
    await page.setOfflineMode(true);
    try {
      await page.click('#tab-convert');
      await page.$('#convert-pick').then(i => i.uploadFile(picture('gif/porsche.gif')));
      await until('the picture converted', () => !document.getElementById('convert-view').hidden);
      assert.match(await page.$eval('#pictures li', e => e.textContent), /porsche\.ANS/);
    } finally {
      await page.setOfflineMode(false);
    }
  });

  // Every format goes through the readers the native convert has, in the page's worker.
  const formats = ['jpg', 'webp', 'bmp', 'tif'];
  test(`converts ${formats.join(', ')} through the native readers to the native bytes`, async () => {
    await openPage();
    await page.click('#tab-convert');
    const dir = fs.mkdtempSync(path.join(work, 'formats-'));
    const files = formats.map(ending => {
      // ImageMagick's own photograph.
      const file = path.join(dir, `photo-${ending}.${ending}`);
      assert.equal(spawnSync('convert', ['rose:', file]).status, 0, `ImageMagick made no ${file}`);
      fs.rmSync(path.join(downloads, `photo-${ending}.ANS`), {force: true});
      return file;
    });
    await page.$('#convert-pick').then(i => i.uploadFile(...files));
    await until('all converted', n => document.querySelectorAll('#pictures li').length === n,
                files.length);
    const buttons = await page.$$('#pictures li');
    for (const [i, file] of files.entries()) {
      await buttons[i].$$('button').then(b => b[1].click());
      const run = spawnSync(path.join(build, 'tesseragrapher'), ['convert', '-o', '-', file]);
      assert.equal(run.status, 0, `convert: ${run.stderr}`);
      assert.deepEqual(await downloaded(`${path.parse(file).name}.ANS`), run.stdout, file);
    }
  });

  test('downloads every .ANS at once, one file a picture dropped together', async () => {
    await openPage();
    await page.click('#tab-convert');
    const dir = fs.mkdtempSync(path.join(work, 'all-'));
    const files = [['ALL1.GIF', 'gif/car.gif'], ['ALL2.PNG', 'png/basn2c08.png']]
      .map(([name, from]) => {
        fs.copyFileSync(picture(from), path.join(dir, name));
        fs.rmSync(path.join(downloads, `${path.parse(name).name}.ANS`), {force: true});
        return path.join(dir, name);
      });
    await page.$('#convert-pick').then(i => i.uploadFile(...files));
    await until('both converted', () => document.querySelectorAll('#pictures li').length === 2);
    await page.click('#download-all');
    for (const file of files) {
      const run = spawnSync(path.join(build, 'tesseragrapher'), ['convert', '-o', '-', file]);
      assert.deepEqual(await downloaded(`${path.parse(file).name}.ANS`), run.stdout, file);
    }
  });

  // Each bad file: why it is here; the page gives the native convert's own reason.
  const refusals = [
    {name: 'notes.txt', bytes: 'these are notes, not a picture\n', why: 'no picture at all'},
    {name: 'congrats.gif', from: 'gif/congrats.gif', why: 'its image reaches outside the screen'},
    {name: 'trunc.gif', from: 'gif/trunc.gif', why: 'its image data ends too soon'},
    {name: 'claims.jpg', claims: true,
     why: 'a progressive JPEG whose header claims 16384 x 16384: the readers\' budget refuses it ' +
          'in the page before it is decoded'},
  ];
  test('says clearly why a file is refused, as convert says it, and converts nothing', async () => {
    await openPage();
    await page.click('#tab-convert');
    for (const r of refusals) {
      const file = path.join(work, r.name);
      if (r.from) fs.copyFileSync(picture(r.from), file);
      else if (r.claims) {
        assert.equal(spawnSync('convert', ['rose:', '-interlace', 'JPEG', file]).status, 0,
                     'ImageMagick made no JPEG');
        const jpeg = fs.readFileSync(file);
        const frame = jpeg.indexOf(Buffer.from([0xff, 0xc2]));
        jpeg.writeUInt16BE(16384, frame + 5);
        jpeg.writeUInt16BE(16384, frame + 7);
        fs.writeFileSync(file, jpeg);
      } else fs.writeFileSync(file, r.bytes);
      const run = spawnSync(path.join(build, 'tesseragrapher'), ['convert', '-o', '-', file]);
      assert.equal(run.status, 1, `${r.name}: convert took it`);
      const reason = run.stderr.toString().trim().replace(`tesseragrapher: ${file}: `, '');
      await page.$eval('#convert-message', e => { e.textContent = ''; });
      await page.$('#convert-pick').then(i => i.uploadFile(file));
      await until('a message', () => document.getElementById('convert-message').textContent !== '');
      assert.equal(await page.$eval('#convert-message', e => e.textContent),
                   `Not converted: ${r.name}: ${reason}.`, r.why);
    }
    assert.equal(await page.$$eval('#pictures li', items => items.length), 0);
  });
});

describe('what a user meets on the page', () => {
  test('the whole transfer of a first visit that converts a picture is under 600 KB gzipped',
       async () => {
    const served = new Set();
    const record = request => served.add(new URL(request.url, 'http://x').pathname);
    server.on('request', record);
    // A context of its own: nothing of the earlier visits is in its cache.
    const context = await browser.createBrowserContext();
    try {
      const visit = await context.newPage();
      await visit.goto(address);
      await visit.$('#convert-pick').then(i => i.uploadFile(picture('gif/porsche.gif')));
      await visit.waitForFunction(() => document.querySelectorAll('#pictures li').length === 1,
                                  {timeout: 15000});
    } finally {
      await context.close();
      server.off('request', record);
    }
    const files = [...served].map(p => p.endsWith('/') ? `${p}index.html` : p);
    assert.ok(files.includes('/convert.wasm') && files.includes('/tesseragrapher.wasm'),
              `served: ${files}`);
    const gzipped = files.reduce((sum, f) =>
      sum + zlib.gzipSync(fs.readFileSync(path.join(pageDir, f)), {level: 9}).length, 0);
    assert.ok(gzipped <= 600 * 1024, `${(gzipped / 1024).toFixed(1)} KB gzipped: ${files}`);
  });

  async function convertTab() {
    await openPage();
    await page.click('#tab-convert');
  }

  test('two pictures called photo give photo.ANS and photo.AN0, as convert names them', async () => {
    await convertTab();
    const dir = fs.mkdtempSync(path.join(work, 'photo-'));
    const files = [['photo.png', 'png/basn2c08.png'], ['photo.gif', 'gif/car.gif']].map(([n, f]) => {
      fs.copyFileSync(picture(f), path.join(dir, n));
      return path.join(dir, n);
    });
    for (const n of ['photo.ANS', 'photo.AN0']) fs.rmSync(path.join(downloads, n), {force: true});
    await page.$('#convert-pick').then(i => i.uploadFile(...files));
    await until('both converted', () => document.querySelectorAll('#pictures li').length === 2);
    await page.click('#download-all');
    const native = fs.mkdtempSync(path.join(work, 'photo-native-'));
    for (const f of files) fs.copyFileSync(f, path.join(native, path.basename(f)));
    const run = spawnSync(path.join(build, 'tesseragrapher'),
                          ['convert', '-j', '1', ...files.map(f => path.join(native, path.basename(f)))]);
    assert.equal(run.status, 0, `convert: ${run.stderr}`);
    for (const n of ['photo.ANS', 'photo.AN0']) {
      assert.deepEqual(await downloaded(n), fs.readFileSync(path.join(native, n)), n);
    }
  });

  test('Download all gives one zip for more than a few pictures, and says so', async () => {
    await convertTab();
    const dir = fs.mkdtempSync(path.join(work, 'zip-'));
    const files = ['car', 'porsche', 'colors', 'oregon', 'codeshot', 'congrats', 'trunc']
      .filter(n => n !== 'congrats' && n !== 'trunc').concat(['basn2c08', 'basn3p08'])
      .map(n => {
        const from = n.startsWith('basn') ? `png/${n}.png` : `gif/${n}.gif`;
        const file = path.join(dir, path.basename(from));
        fs.copyFileSync(picture(from), file);
        return file;
      });
    fs.rmSync(path.join(downloads, 'tesseragrapher.zip'), {force: true});
    await page.$('#convert-pick').then(i => i.uploadFile(...files));
    await until('all converted', n => document.querySelectorAll('#pictures li').length === n,
                files.length);
    await page.click('#download-all');
    const zip = await downloaded('tesseragrapher.zip');
    assert.match(await page.$eval('#convert-message', e => e.textContent),
                 new RegExp(`tesseragrapher\\.zip, the ${files.length} \\.ANS files in one archive`));
    // Python's zipfile reads the archive: every entry the native convert's file.
    const out = fs.mkdtempSync(path.join(work, 'unzipped-'));
    fs.writeFileSync(path.join(out, 'all.zip'), zip);
    const unzip = spawnSync('/usr/bin/python3', ['-c',
      'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; ' +
      'z.extractall(sys.argv[2])', path.join(out, 'all.zip'), out]);
    assert.equal(unzip.status, 0, `zipfile: ${unzip.stderr}`);
    for (const file of files) {
      const run = spawnSync(path.join(build, 'tesseragrapher'), ['convert', '-o', '-', file]);
      assert.deepEqual(fs.readFileSync(path.join(out, `${path.parse(file).name}.ANS`)), run.stdout,
                       file);
    }
  });

  test('Convert makes the GIF the program reads, as convert --to-gif, into its folder', async () => {
    await convertTab();
    const file = path.join(work, 'Modern.jpg');
    assert.equal(spawnSync('convert', ['rose:', file]).status, 0, 'ImageMagick made no JPEG');
    await page.evaluate(() => {
      for (const n of window.tgProgram.FS.readdir('/dos')) {
        if (n.toLowerCase().startsWith('modern')) window.tgProgram.FS.unlink(`/dos/${n}`);
      }
    });
    await page.$('#convert-pick').then(i => i.uploadFile(file));
    await until('the picture converted', () => document.querySelectorAll('#pictures li').length === 1);
    await page.$$('#pictures li button').then(b => b[3].click());
    await until('the GIF made', () =>
      document.getElementById('convert-message').textContent.startsWith('Made Modern.GIF'));
    const made = await page.evaluate(() => Array.from(window.tgProgram.FS.readFile('/dos/Modern.GIF')));
    const out = path.join(work, 'Modern-native.GIF');
    fs.rmSync(out, {force: true});
    const run = spawnSync(path.join(build, 'tesseragrapher'), ['convert', '--to-gif', '-o', out, file]);
    assert.equal(run.status, 0, `convert: ${run.stderr}`);
    assert.deepEqual(Buffer.from(made), fs.readFileSync(out));
    // The program opens it.
    const dir = fs.mkdtempSync(path.join(work, 'modern-'));
    fs.copyFileSync(out, path.join(dir, 'MODERN.GIF'));
    runHeadless(dir, ['key Enter', 'text MODERN', 'key Enter', 'dump opened']);
    await page.click('#tab-program');
    await page.focus('#screen');
    for (const key of ['Enter', 'MODERN', 'Enter']) {
      const n = await polls();
      if (key === 'MODERN') await page.keyboard.type(key); else await page.keyboard.press(key);
      await settled(n, 1, key);
    }
    sameDump(await dumpOfPage(), fs.readFileSync(path.join(dir, 'opened')), 'the GIF opened');
  });

  test('a picture in the program\'s folder it cannot read gets the GIF it reads beside it, ' +
       'named as convert --to-gif names it', async () => {
    await openPage();
    const dir = fs.mkdtempSync(path.join(work, 'beside-'));
    // Two pictures called Shot: the second GIF is Shot-1.GIF, in the folder as beside them.
    fs.copyFileSync(picture('png/basn2c08.png'), path.join(dir, 'Shot.png'));
    fs.copyFileSync(picture('png/basn3p08.png'), path.join(dir, 'Shot.PNG8'));
    await page.$('#program-pick').then(i => i.uploadFile(path.join(dir, 'Shot.png'),
                                                         path.join(dir, 'Shot.PNG8')));
    await until('the pictures listed', () =>
      [...document.querySelectorAll('#files .name')].filter(e => e.textContent.startsWith('Shot'))
        .length === 2);
    for (const [name, gif] of [['Shot.png', 'Shot.GIF'], ['Shot.PNG8', 'Shot-1.GIF']]) {
      await page.click(`button[aria-label="Make a GIF the program reads of ${name}"]`);
      await until('the GIF made', made =>
        document.getElementById('program-message').textContent.startsWith(`Made ${made}`), gif);
      const run = spawnSync(path.join(build, 'tesseragrapher'), ['convert', '--to-gif',
                                                                 path.join(dir, name)]);
      assert.equal(run.status, 0, `convert: ${run.stderr}`);
      const made = await page.evaluate(n => Array.from(window.tgProgram.FS.readFile(`/dos/${n}`)), gif);
      assert.deepEqual(Buffer.from(made), fs.readFileSync(path.join(dir, gif)), gif);
    }
    for (const n of ['Shot.png', 'Shot.PNG8', 'Shot.GIF', 'Shot-1.GIF']) {
      await page.click(`button[aria-label="Delete ${n}"]`);
    }
  });

  test('names that would turn or break the list are shown escaped', async () => {
    await openPage();
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      for (const name of ['evil\u202Egpj.gif', 'two\nlines.gif']) {
        transfer.items.add(new File([new TextEncoder().encode('GIF87a')], name));
      }
      document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
    });
    await until('both listed', () => [...document.querySelectorAll('#files .name')]
      .filter(n => n.textContent.startsWith('evil') || n.textContent.startsWith('two')).length === 2);
    const shown = await page.$$eval('#files .name', names => names.map(n => n.textContent));
    assert.ok(shown.includes('evil\\u202Egpj.gif'), `listed: ${JSON.stringify(shown)}`);
    assert.ok(shown.includes('two\\nlines.gif'), `listed: ${JSON.stringify(shown)}`);
    assert.ok(!shown.some(n => /[\u202e\n]/.test(n)), 'a name shown raw');
    for (const name of ['evil\u202Egpj.gif', 'two\nlines.gif']) {
      await page.evaluate(n => window.tgProgram.FS.unlink(`/dos/${n}`), name);
    }
  });

  test('the folder has a limit and says so; a file too large among others is named', async () => {
    await openPage();
    const big = path.join(work, 'BIG.GIF');
    fs.writeFileSync(big, 'GIF87a');
    fs.truncateSync(big, 65 << 20);
    const small = path.join(work, 'SMALL.GIF');
    fs.writeFileSync(small, 'GIF87a small');
    await page.$('#program-pick').then(i => i.uploadFile(big, small));
    await until('a message', () =>
      document.getElementById('program-message').textContent.includes('BIG.GIF'));
    const words = await page.$eval('#program-message', e => e.textContent);
    assert.match(words, /Added SMALL\.GIF\./);
    assert.match(words, /Not added: BIG\.GIF is too large \(65\.0 MB; the page takes files up to 64 MB\)/);
    // A limit of a few bytes more than the folder holds: the next file is refused, by name.
    await page.evaluate(() => {
      let size = 0;
      for (const n of window.tgProgram.FS.readdir('/dos')) {
        const st = window.tgProgram.FS.stat(`/dos/${n}`);
        if (window.tgProgram.FS.isFile(st.mode)) size += st.size;
      }
      window.tgFolderLimit = size + 8;
    });
    const more = path.join(work, 'MORE.GIF');
    fs.writeFileSync(more, 'GIF87a and more than eight bytes');
    await page.$('#program-pick').then(i => i.uploadFile(more));
    await until('a message', () =>
      document.getElementById('program-message').textContent.includes('MORE.GIF'));
    assert.match(await page.$eval('#program-message', e => e.textContent),
                 /MORE\.GIF would fill the program's folder past its .* delete files to make room/);
    assert.match(await page.$eval('#folder-note', e => e.textContent), /of the .* it may hold/);
    await page.evaluate(() => {
      delete window.tgFolderLimit;
      window.tgProgram.FS.unlink('/dos/SMALL.GIF');
    });
  });

  test('the on-screen keys get past the title screen, with no keyboard, as a key does',
       async () => {
    const dir = fs.mkdtempSync(path.join(work, 'keys-'));
    runHeadless(dir, ['key Enter', 'dump after']);
    await openPage();
    const n = await polls();
    // A click moves the focus off the screen, and the page must not move under the pointer.
    await page.click('.keys button[data-key="Enter"]');
    await settled(n, 1, 'the Enter button');
    sameDump(await dumpOfPage(), fs.readFileSync(path.join(dir, 'after')), 'after the Enter button');
  });

  test('on a 1366 x 768 laptop the page opens at its top, the parts a user needs in view',
       async () => {
    await page.setViewport({width: 1366, height: 768});
    try {
      await page.goto(address);
      await until('the program polling the keyboard', () => window.tgProgram._tgEmptyPolls?.() > 0);
      const seen = sel => page.$eval(sel, e => {
        const b = e.getBoundingClientRect();
        return b.top >= 0 && b.bottom <= window.innerHeight && b.width > 0;
      });
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page opened scrolled');
      assert.equal(await page.$eval('[role="tab"][aria-selected="true"]', e => e.id), 'tab-convert');
      for (const sel of ['h1', '#tab-convert', '#tab-program', 'label[for="convert-pick"]']) {
        assert.ok(await seen(sel), `${sel} is out of view`);
      }
      await page.click('#tab-program');
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the program scrolled the page');
      for (const sel of ['h1', '#screen', 'label[for="program-pick"]']) {
        assert.ok(await seen(sel), `${sel} is out of view`);
      }
      // Fifty pictures, one of a 200-character name: the page keeps its width, the chosen one is
      // marked, and Download all and the view stay near.
      await page.click('#tab-convert');
      const dir = fs.mkdtempSync(path.join(work, 'fifty-'));
      const files = Array.from({length: 50}, (_, i) => {
        const file = path.join(dir, i === 0 ? `${'n'.repeat(196)}.gif` : `p${i}.gif`);
        fs.copyFileSync(picture('gif/car.gif'), file);
        return file;
      });
      await page.$('#convert-pick').then(i => i.uploadFile(...files));
      await until('fifty converted', () => document.querySelectorAll('#pictures li').length === 50);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
                'a long name widened the page');
      assert.equal(await page.$$eval('#pictures li.chosen', l => l.length), 1, 'no row marked');
      assert.ok(await seen('#download-all'), 'Download all is out of view');
      assert.ok(await page.$eval('#convert-view', e => e.getBoundingClientRect().top <
                                 window.innerHeight), 'the view is out of view');
      assert.equal(await page.$$eval('#convert-view figcaption', l => l.length), 2);
      assert.match(await page.$eval('#zoom option[value="4"]', e => e.textContent), /whole picture/);
    } finally {
      await page.setViewport({width: 800, height: 900});
    }
  });
});

describe('the npm package in the browser', () => {
  test('a plain <script type="module"> imports it and converts to the native bytes', async () => {
    // The package as npm unpacks it, beside a page of one script.
    const dir = fs.mkdtempSync(path.join(work, 'module-'));
    const unpacked = path.join(build, 'web/npm/package');
    for (const name of ['index.js', 'tesseragrapher.wasm']) {
      fs.copyFileSync(path.join(unpacked, name), path.join(dir, name));
    }
    fs.writeFileSync(path.join(dir, 'index.html'), `<!doctype html><title>module</title>
<script type="module">
import {convert, render} from './index.js';
window.tgTry = async (base64, options) => {
  const bytes = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
  try {
    const {ans, png} = await convert(bytes, options);
    const again = await render(ans);
    return {ans: Array.from(ans), png: Array.from(png ?? []), again: Array.from(again)};
  } catch (error) {
    return {error: error instanceof Error ? error.message : String(error)};
  }
};
</script>`);
    const own = await serve(dir);
    const visit = await browser.newPage();
    try {
      await visit.goto(`http://127.0.0.1:${own.address().port}/`);
      await visit.waitForFunction(() => typeof window.tgTry === 'function');
      const file = path.join(dir, 'rose.webp');
      assert.equal(spawnSync('convert', ['rose:', file]).status, 0, 'ImageMagick made no WebP');
      const got = await visit.evaluate((b, o) => window.tgTry(b, o),
                                       fs.readFileSync(file).toString('base64'),
                                       {zoom: 2, lines: 25, png: true});
      assert.equal(got.error, undefined, got.error);
      const out = path.join(dir, 'rose.ANS');
      const run = spawnSync(path.join(build, 'tesseragrapher'),
                            ['convert', '-z', '2', '-l', '25', '--png', '-o', out, file]);
      assert.equal(run.status, 0, `convert: ${run.stderr}`);
      assert.deepEqual(Buffer.from(got.ans), fs.readFileSync(out));
      assert.deepEqual(Buffer.from(got.png), fs.readFileSync(`${out}.png`));
      assert.deepEqual(Buffer.from(got.again), fs.readFileSync(`${out}.png`), 'render');
      const bad = await visit.evaluate(() => window.tgTry(btoa('no picture'), {}));
      assert.equal(bad.error, 'not a picture file');
    } finally {
      await visit.close();
      own.close();
    }
  });

  test('a bundler (esbuild, for browsers) bundles it, and the bundle converts', async () => {
    const {build: bundle} = await import('esbuild');
    const dir = fs.mkdtempSync(path.join(work, 'bundle-'));
    fs.cpSync(path.join(build, 'web/npm/package'), path.join(dir, 'node_modules/tesseragrapher'),
              {recursive: true});
    fs.writeFileSync(path.join(dir, 'entry.js'),
                     "import {convert} from 'tesseragrapher';\nwindow.tgConvert = convert;\n");
    const out = path.join(dir, 'out');
    const result = await bundle({entryPoints: [path.join(dir, 'entry.js')], bundle: true,
                                 format: 'esm', platform: 'browser', outdir: out, logLevel: 'silent'});
    assert.deepEqual([result.errors, result.warnings], [[], []]);
    // The wasm goes beside the bundle, where new URL(..., import.meta.url) finds it.
    fs.copyFileSync(path.join(dir, 'node_modules/tesseragrapher/tesseragrapher.wasm'),
                    path.join(out, 'tesseragrapher.wasm'));
    fs.writeFileSync(path.join(out, 'index.html'),
                     '<!doctype html><title>bundle</title><script type="module" src="entry.js"></script>');
    const own = await serve(out);
    const visit = await browser.newPage();
    try {
      await visit.goto(`http://127.0.0.1:${own.address().port}/`);
      await visit.waitForFunction(() => typeof window.tgConvert === 'function');
      const file = picture('gif/porsche.gif');
      const ans = await visit.evaluate(async base64 => {
        const bytes = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
        return Array.from((await window.tgConvert(bytes, {zoom: 3})).ans);
      }, fs.readFileSync(file).toString('base64'));
      const run = spawnSync(path.join(build, 'tesseragrapher'), ['convert', '-z', '3', '-o', '-', file]);
      assert.deepEqual(Buffer.from(ans), run.stdout);
    } finally {
      await visit.close();
      own.close();
    }
  });

  test('the single-file page converts from file:// through its worker', async () => {
    await page.goto(`file://${path.join(pageDir, 'tesseragrapher.html')}`);
    await until('the program polling the keyboard', () => window.tgProgram._tgEmptyPolls?.() > 0);
    const file = path.join(work, 'single.jpg');
    assert.equal(spawnSync('convert', ['rose:', file]).status, 0, 'ImageMagick made no JPEG');
    await page.$('#convert-pick').then(i => i.uploadFile(file));
    await until('the picture converted', () => document.querySelectorAll('#pictures li').length === 1);
    fs.rmSync(path.join(downloads, 'single.ANS'), {force: true});
    await page.$$('#pictures li button').then(b => b[1].click());
    const run = spawnSync(path.join(build, 'tesseragrapher'), ['convert', '-o', '-', file]);
    assert.deepEqual(await downloaded('single.ANS'), run.stdout);
  });
});
