// The npm package, installed from its tarball into an empty project (tests/npm/run), against
// the native program: every format the native readers take, several views, SAUCE, the PNG and
// render give the native bytes; a bad file and a bad option are refused in the native words.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {before, after, describe, test} from 'node:test';

import {convert, render, toGif} from 'tesseragrapher';

const build = process.env.TG_BUILD;
const source = process.env.TG_SOURCE;
const program = path.join(build, 'tesseragrapher');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tg-npm-pictures-'));
const at = name => path.join(work, name);

function native(args, what) {
  const run = spawnSync(program, args, {cwd: work});
  assert.equal(run.status, 0, `${what}: native ${args.join(' ')}: ${run.stderr}`);
  return run;
}

// What the native convert writes for the picture and options, as -o FILE (and FILE.png).
function nativeConvert(picture, args) {
  const out = at(`native-${Math.random().toString(36).slice(2)}.ANS`);
  native(['convert', ...args, '-o', out, at(picture)], picture);
  const png = fs.existsSync(`${out}.png`) ? fs.readFileSync(`${out}.png`) : undefined;
  return {ans: fs.readFileSync(out), png};
}

// The native refusal's words: what follows "tesseragrapher: FILE: ".
function nativeRefusal(picture) {
  const run = spawnSync(program, ['convert', '-o', '-', at(picture)]);
  assert.equal(run.status, 1, `${picture}: the native convert took it`);
  return run.stderr.toString().trim().replace(`tesseragrapher: ${at(picture)}: `, '');
}

before(() => {
  // ImageMagick's own photograph, three times its size, in each format; and Pillow's variants
  // of it (the reader tests' script): lossless, alpha and animated WebP, progressive, grey and
  // CMYK JPEG, palette BMP, LZW, palette, RGBA and 16-bit TIFF.
  for (const ending of ['png', 'gif', 'jpg', 'webp', 'bmp', 'tif']) {
    const run = spawnSync('convert', ['rose:', '-resize', '300%', at(`rose.${ending}`)]);
    assert.equal(run.status, 0, `ImageMagick made no rose.${ending}: ${run.stderr}`);
  }
  const made = spawnSync('/usr/bin/python3', [path.join(source, 'tests/pictures/make_pictures.py'),
                                              at('rose.png'), work]);
  assert.equal(made.status, 0, `make_pictures.py: ${made.stderr}`);
  fs.writeFileSync(at('notes.txt'), 'these are notes, not a picture\n');
  fs.copyFileSync(path.join(source, 'tests/pictures/bad/image-data-cut-short.gif'), at('cut.gif'));
  // A JPEG of 700 bytes whose frame header claims 16384 x 16384: refused before decoding.
  const jpeg = Buffer.from(fs.readFileSync(at('rose.jpg')));
  const frame = jpeg.indexOf(Buffer.from([0xff, 0xc0]));
  jpeg.writeUInt16BE(16384, frame + 5);
  jpeg.writeUInt16BE(16384, frame + 7);
  fs.writeFileSync(at('claims-huge.jpg'), jpeg.subarray(0, 700));
  // A whole progressive JPEG whose frame claims 16384 x 16384: its coefficients would take
  // 1.5 GB, past the reading budget of a file its size.
  assert.equal(spawnSync('convert', ['rose:', '-interlace', 'JPEG', at('progressive-rose.jpg')])
    .status, 0);
  const progressive = Buffer.from(fs.readFileSync(at('progressive-rose.jpg')));
  const start = progressive.indexOf(Buffer.from([0xff, 0xc2]));
  progressive.writeUInt16BE(16384, start + 5);
  progressive.writeUInt16BE(16384, start + 7);
  fs.writeFileSync(at('claims-huge-progressive.jpg'), progressive);
});

after(() => fs.rmSync(work, {recursive: true, force: true}));

describe('convert gives the native bytes', () => {
  // Each: the picture, the options as the module takes them and as convert does, and why.
  const cases = [
    {picture: 'rose.png', why: 'PNG through libspng, the default view'},
    {picture: 'rose.gif', why: 'GIF through giflib and the program\'s decoder'},
    {picture: 'rose.jpg', why: 'baseline JPEG through libjpeg-turbo'},
    {picture: 'progressive.jpg', why: 'progressive JPEG: the multi-scan path'},
    {picture: 'grey.jpg', why: 'grey JPEG: one component'},
    {picture: 'cmyk.jpg', why: 'CMYK JPEG: the inverted Adobe kind'},
    {picture: 'rose.webp', why: 'lossy WebP through libwebp'},
    {picture: 'lossless.webp', why: 'lossless WebP'},
    {picture: 'alpha.webp', why: 'WebP with alpha, laid on black as natively'},
    {picture: 'anim.webp', why: 'animated WebP: its first frame, through the demuxer'},
    {picture: 'rose.bmp', why: 'BMP through SDL\'s loader'},
    {picture: 'palette8.bmp', why: 'palette BMP'},
    {picture: 'rose.tif', why: 'TIFF through libtiff'},
    {picture: 'palette.tif', why: 'palette TIFF'},
    {picture: 'grey16.tif', why: '16-bit TIFF'},
    {picture: 'rose.jpg', options: {zoom: 1, centre: [40, 30], lines: 25},
     args: ['--zoom=1', '--centre=40,30', '--lines=25'], why: 'zoom 1 off centre, 25 lines'},
    {picture: 'rose.webp', options: {zoom: 2}, args: ['--zoom=2'], why: 'zoom 2, default centre'},
    {picture: 'rose.gif', options: {zoom: 3, centre: [300, 190]}, args: ['-z', '3', '-c', '300,190'],
     why: 'a centre near the corner, which the view moves inside the picture'},
    {picture: 'rose.png', options: {fit: true}, args: ['--fit'], why: 'a small picture fitted'},
    {picture: 'rose.bmp', options: {middle: true, lines: 25}, args: ['--middle', '--lines=25'],
     why: 'a narrow picture moved to the middle'},
    {picture: 'rose.tif', options: {sauce: {title: 'Rose', author: 'Me', group: 'Us'}},
     args: ['--sauce', '--title=Rose', '--author=Me', '--group=Us'], why: 'a SAUCE record'},
    {picture: 'rose.jpg', options: {sauce: true, lines: 25}, args: ['--sauce', '--title=', '--lines=25'],
     why: 'SAUCE of a 25-line picture, no title (bytes have no name)'},
    {picture: 'rose.png', options: {png: true, zoom: 2}, args: ['--png', '--zoom=2'],
     why: 'the PNG beside the .ANS'},
    {picture: 'rose.jpg', options: {png: true, lines: 25}, args: ['--png', '--lines=25'],
     why: 'the PNG of a 25-line picture (the 8 x 16 font)'},
  ];
  for (const c of cases) {
    test(`${c.picture} ${JSON.stringify(c.options ?? {})}: ${c.why}`, async () => {
      const want = nativeConvert(c.picture, c.args ?? []);
      const bytes = fs.readFileSync(at(c.picture));
      const got = await convert(bytes, c.options);
      assert.ok(got.ans instanceof Uint8Array);
      assert.deepEqual(Buffer.from(got.ans), want.ans);
      if (c.options?.png) assert.deepEqual(Buffer.from(got.png), want.png);
      else assert.equal(got.png, undefined, 'a PNG nobody asked for');
    });
  }

  test('takes an ArrayBuffer as well as a Uint8Array', async () => {
    const bytes = fs.readFileSync(at('rose.gif'));
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
    assert.deepEqual(Buffer.from((await convert(buffer)).ans), nativeConvert('rose.gif', []).ans);
  });
});

describe('render and the GIF', () => {
  const renders = [
    {ans: 'rose.png', args: [], why: 'a 50-line picture (the 8 x 8 font)'},
    {ans: 'rose.jpg', args: ['--lines=25'], why: 'a 25-line picture (the 8 x 16 font)'},
  ];
  for (const r of renders) {
    test(`render gives the native render's PNG: ${r.why}`, async () => {
      const {ans} = nativeConvert(r.ans, r.args);
      const file = at(`render-${renders.indexOf(r)}.ANS`);
      fs.writeFileSync(file, ans);
      native(['render', '-o', `${file}.png`, file], 'render');
      assert.deepEqual(Buffer.from(await render(ans)), fs.readFileSync(`${file}.png`));
    });
  }

  test('toGif gives the GIF of convert --to-gif', async () => {
    const out = at('gif-native.GIF');
    native(['convert', '--to-gif', '-o', out, at('rose.jpg')], 'to-gif');
    assert.deepEqual(Buffer.from(await toGif(fs.readFileSync(at('rose.jpg')))), fs.readFileSync(out));
  });
});

describe('refusals, in the native words', () => {
  const bad = [
    {picture: 'notes.txt', why: 'no picture at all'},
    {picture: 'cut.gif', why: 'a GIF whose image data ends too soon'},
    {picture: 'claims-huge.jpg', why: 'a cut JPEG claiming 16384 x 16384: read as far as it goes'},
    {picture: 'claims-huge-progressive.jpg',
     why: 'a progressive JPEG claiming 16384 x 16384: refused by the budget before decoding'},
  ];
  for (const b of bad) {
    test(`${b.picture}: ${b.why}`, async () => {
      const words = nativeRefusal(b.picture);
      await assert.rejects(convert(fs.readFileSync(at(b.picture))),
                           error => error instanceof Error && error.message === words);
    });
  }

  const options = [
    {options: {zoom: 5}, words: "invalid argument '5' for '--zoom': a zoom of 1, 2, 3 or 4"},
    {options: {lines: 40}, words: "invalid argument '40' for '--lines': 50 or 25"},
    {options: {centre: [320, 0]},
     words: "invalid argument '320,0' for '--centre': X,Y with X 0..319 and Y 0..199"},
  ];
  for (const o of options) {
    test(`a bad option is refused as convert refuses it: ${JSON.stringify(o.options)}`, async () => {
      await assert.rejects(convert(fs.readFileSync(at('rose.gif')), o.options), {message: o.words});
    });
  }

  test('a Zstandard TIFF, whose codec the wasm leaves out (the README says so), is refused in ' +
       'words', async () => {
    const made = spawnSync('/usr/bin/python3', ['-c',
      'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2], compression="zstd")',
      at('rose.png'), at('zstd.tif')]);
    assert.equal(made.status, 0, `Pillow: ${made.stderr}`);
    native(['convert', '-o', at('zstd-native.ANS'), at('zstd.tif')], 'the native reads it');
    await assert.rejects(convert(fs.readFileSync(at('zstd.tif'))),
                         {message: 'kind of picture not supported'});
  });

  test('a call after a refusal converts as before', async () => {
    await assert.rejects(convert(new Uint8Array([1, 2, 3])));
    assert.deepEqual(Buffer.from((await convert(fs.readFileSync(at('rose.gif')))).ans),
                     nativeConvert('rose.gif', []).ans);
  });
});

describe('the bin', () => {
  test('npx tesseragrapher convert writes PICTURE.ANS, then PICTURE.AN0, as natively', () => {
    const dir = fs.mkdtempSync(path.join(work, 'bin-'));
    fs.copyFileSync(at('rose.webp'), path.join(dir, 'photo.webp'));
    for (let i = 0; i < 2; ++i) {
      const run = spawnSync('npx', ['--offline', 'tesseragrapher', 'convert', '--zoom', '2',
                                    path.join(dir, 'photo.webp')], {cwd: process.cwd()});
      assert.equal(run.status, 0, `npx: ${run.stderr}`);
    }
    const want = nativeConvert('rose.webp', ['--zoom=2']).ans;
    assert.deepEqual(fs.readFileSync(path.join(dir, 'photo.ANS')), want);
    assert.deepEqual(fs.readFileSync(path.join(dir, 'photo.AN0')), want);
  });
});
