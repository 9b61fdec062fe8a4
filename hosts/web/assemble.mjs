// Puts the page together: index.html that loads the module's tesseragrapher.js (which fetches
// tesseragrapher.wasm) for a web server, and tesseragrapher.html with both inside it, which
// works from file:// and from any static host.
// node assemble.mjs PAGE.html MODULE_FOLDER OUTPUT_FOLDER
import fs from 'node:fs';
import path from 'node:path';

const [template, moduleDir, outDir] = process.argv.slice(2);
const page = fs.readFileSync(template, 'utf8');
const js = fs.readFileSync(path.join(moduleDir, 'tesseragrapher.js'), 'utf8');
const wasm = fs.readFileSync(path.join(moduleDir, 'tesseragrapher.wasm'));
const marker = '<!-- the module -->';
if (!page.includes(marker)) throw new Error(`${template} has no "${marker}"`);

fs.mkdirSync(outDir, {recursive: true});
fs.copyFileSync(path.join(moduleDir, 'tesseragrapher.js'), path.join(outDir, 'tesseragrapher.js'));
fs.copyFileSync(path.join(moduleDir, 'tesseragrapher.wasm'),
                path.join(outDir, 'tesseragrapher.wasm'));
fs.writeFileSync(path.join(outDir, 'index.html'),
                 page.replace(marker, '<script src="tesseragrapher.js"></script>'));
// A script that holds "</script" would end the element early: the module's text never does,
// which is checked rather than assumed.
if (/<\/script/i.test(js)) throw new Error('the module\'s script holds "</script"');
const inline = `<script>window.tgWasmBinary = Uint8Array.from(atob("${wasm.toString('base64')}"),
    c => c.charCodeAt(0));</script>\n<script>${js}</script>`;
fs.writeFileSync(path.join(outDir, 'tesseragrapher.html'), page.replace(marker, () => inline));
