// Puts the npm package together from the glue and wasm emscripten made (core.js, core.wasm)
// and the files beside this one, into OUTPUT (its package/ folder, ready for `npm pack`), and
// the page's worker (convert-worker.js, convert.wasm) into PAGE.
// node pack.mjs MODULE_FOLDER VERSION OUTPUT PAGE
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [moduleDir, version, outDir, pageDir] = process.argv.slice(2);
const read = name => fs.readFileSync(path.join(here, name), 'utf8');

// The glue as a plain script that defines createTesseragrapherCore, without the lines after it
// that hand it to CommonJS or AMD: in an ES module, `module` and `define` are not the glue's.
let glue = fs.readFileSync(path.join(moduleDir, 'core.js'), 'utf8');
const trailer = glue.lastIndexOf("if (typeof exports === 'object' && typeof module === 'object')");
if (trailer < 0) throw new Error('core.js: no CommonJS trailer where one was expected');
glue = glue.slice(0, trailer);
if (/\brequire\(/.test(glue)) throw new Error('core.js calls require: built for node?');

const pkg = path.join(outDir, 'package');
fs.rmSync(pkg, {recursive: true, force: true});
fs.mkdirSync(path.join(pkg, 'bin'), {recursive: true});
fs.writeFileSync(path.join(pkg, 'index.js'), `${glue}\n${read('api.js')}\n${read('index_tail.js')}`);
fs.copyFileSync(path.join(moduleDir, 'core.wasm'), path.join(pkg, 'tesseragrapher.wasm'));
for (const name of ['index.d.ts', 'README.md']) fs.copyFileSync(path.join(here, name), path.join(pkg, name));
fs.copyFileSync(path.join(here, 'bin.js'), path.join(pkg, 'bin', 'tesseragrapher.js'));
fs.chmodSync(path.join(pkg, 'bin', 'tesseragrapher.js'), 0o755);
const manifest = JSON.parse(read('package.json'));
manifest.version = version;
fs.writeFileSync(path.join(pkg, 'package.json'), JSON.stringify(manifest, null, 2) + '\n');

if (pageDir) {
  fs.mkdirSync(pageDir, {recursive: true});
  // The worker is part of the page's download: its whole-line comments stay here.
  const bare = text => text.replace(/^[ \t]*\/\/[^\n]*\n/gm, '');
  fs.writeFileSync(path.join(pageDir, 'convert-worker.js'),
                   `'use strict';\n${glue}\n${bare(read('api.js'))}\n${bare(read('worker_tail.js'))}`);
  fs.copyFileSync(path.join(moduleDir, 'core.wasm'), path.join(pageDir, 'convert.wasm'));
}
