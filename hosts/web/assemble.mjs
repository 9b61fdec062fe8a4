// Puts the page together: index.html that loads the modules' scripts (which fetch their .wasm)
// for a web server, and tesseragrapher.html with everything inside it, which works from
// file:// and from any static host.
// node assemble.mjs PAGE.html MODULE_FOLDER OUTPUT_FOLDER
import fs from 'node:fs';
import path from 'node:path';

const [template, moduleDir, outDir] = process.argv.slice(2);
// The page without its script's whole-line comments, which are for its readers here, not for
// every visitor's download.
const page = fs.readFileSync(template, 'utf8').replace(/^[ \t]*\/\/[^\n]*\n/gm, '');
const marker = '<!-- the modules -->';
if (!page.includes(marker)) throw new Error(`${template} has no "${marker}"`);
// The program's module, and the global through which the single file hands the page its wasm.
// Convert's worker (convert-worker.js, convert.wasm: the npm package's, put beside the page by
// hosts/npm/pack.mjs) is started by the page; the single file holds its text and its wasm.
const modules = [['tesseragrapher', 'tgProgramWasm']];

fs.mkdirSync(outDir, {recursive: true});
const tags = [], inline = [];
for (const [name, global] of modules) {
  for (const ending of ['.js', '.wasm']) {
    fs.copyFileSync(path.join(moduleDir, name + ending), path.join(outDir, name + ending));
  }
  const js = fs.readFileSync(path.join(moduleDir, `${name}.js`), 'utf8');
  const wasm = fs.readFileSync(path.join(moduleDir, `${name}.wasm`)).toString('base64');
  // A script that holds "</script" would end the element early: the modules' text never
  // does, which is checked rather than assumed.
  if (/<\/script/i.test(js)) throw new Error(`${name}.js holds "</script"`);
  tags.push(`<script src="${name}.js"></script>`);
  inline.push(`<script>window.${global} = "${wasm}";</script>\n<script>${js}</script>`);
}
const worker = fs.readFileSync(path.join(outDir, 'convert-worker.js'), 'utf8');
const workerWasm = fs.readFileSync(path.join(outDir, 'convert.wasm')).toString('base64');
inline.push(`<script>window.tgConvertWasm = "${workerWasm}";\n` +
            `window.tgConvertWorker = ${JSON.stringify(worker).replace(/<\//g, '<\\/')};</script>`);
fs.writeFileSync(path.join(outDir, 'index.html'), page.replace(marker, () => tags.join('\n')));
fs.writeFileSync(path.join(outDir, 'tesseragrapher.html'),
                 page.replace(marker, () => inline.join('\n')));
