// The npm package against the native program, by turns in one run, medians (not a test):
// one conversion of each picture (a 1920 x 1080 photograph-like picture as JPEG, PNG, WebP and
// GIF, and ImageMagick's rose: at 320 x 240), the package's `convert` called in node on the
// bytes (the module started, as a program that converts more than one picture has it)
// against the native `tesseragrapher convert -o FILE` process, each timed from outside the work.
// node bench/npm/npm_bench.mjs [RUNS]   (after make build npm; figures in bench/README.md)
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const runs = Number(process.argv[2] ?? 9);
const build = path.join(root, 'build');
const {convert} = await import(path.join(build, 'web/npm/package/index.js'));
const work = path.join(build, 'bench-npm');
fs.mkdirSync(work, {recursive: true});

const median = values => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const pictures = [
  ['plasma.jpg', ['-seed', '1', '-size', '1920x1080', 'plasma:fractal', '-quality', '90']],
  ['plasma.png', ['-seed', '1', '-size', '1920x1080', 'plasma:fractal']],
  ['plasma.webp', ['-seed', '1', '-size', '1920x1080', 'plasma:fractal', '-quality', '80']],
  ['plasma.gif', ['-seed', '1', '-size', '1920x1080', 'plasma:fractal', '-colors', '256']],
  ['rose.jpg', ['rose:', '-resize', '320x240']],
];
for (const [name, args] of pictures) {
  const file = path.join(work, name);
  if (!fs.existsSync(file)) spawnSync('convert', [...args, file], {stdio: 'inherit'});
}

// The module started once, as any program that converts does before its first picture.
await convert(fs.readFileSync(path.join(work, 'rose.jpg')));
console.log('picture        native    node      node/native');
for (const [name] of pictures) {
  const file = path.join(work, name);
  const out = path.join(work, 'out.ANS');
  const native = [], node = [];
  let same = true;
  for (let i = 0; i < runs; ++i) {
    fs.rmSync(out, {force: true});
    let t = process.hrtime.bigint();
    spawnSync(path.join(build, 'tesseragrapher'), ['convert', '-o', out, file]);
    native.push(Number(process.hrtime.bigint() - t) / 1e6);
    t = process.hrtime.bigint();
    const {ans} = await convert(fs.readFileSync(file));
    node.push(Number(process.hrtime.bigint() - t) / 1e6);
    same &&= Buffer.from(ans).equals(fs.readFileSync(out));
  }
  const [a, b] = [median(native), median(node)];
  console.log(`${name.padEnd(14)} ${a.toFixed(1).padStart(6)} ms ${b.toFixed(1).padStart(6)} ms ` +
              `${(b / a).toFixed(2)}x${same ? '' : '  (the bytes differ!)'}`);
}
