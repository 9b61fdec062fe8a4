#!/usr/bin/env node
// npx tesseragrapher convert [OPTION]... PICTURE...: the module's convert from the command line,
// each picture's ANSI picture written beside it as the native command names it (PICTURE.ANS,
// else .AN0 to .A99), or to -o.
import fs from 'node:fs';
import path from 'node:path';
import {parseArgs} from 'node:util';

import {convert, render} from '../index.js';

const usage = `Usage: tesseragrapher convert [OPTION]... PICTURE...
       tesseragrapher render FILE.ANS [-o FILE.PNG]
Convert pictures (GIF, PNG, JPEG, WebP, BMP, TIFF) to ANSI pictures, written beside each as
NAME.ANS (or NAME.AN0 to NAME.A99 when it is taken), or draw an ANSI picture as a PNG.

  -z, --zoom=N        picture pixels a cell side, 1 to 4 (default 4, the whole picture)
  -c, --centre=X,Y    the centre of the view on the 320 x 200 screen (default 160,100)
  -l, --lines=50|25   the 80 x 50 or the 80 x 25 layout (default 50)
      --fit           enlarge a picture smaller than the screen to fill it
      --middle        move a narrow picture to the middle of the screen
      --sauce         add a SAUCE record (--title, --author, --group: its fields)
      --png           also write OUTPUT.png, the picture as a VGA text screen shows it
  -o, --output=FILE   the file to write (one picture only; - is standard output)
  -h, --help          display this help and exit
`;

function fail(message, status = 1) {
  process.stderr.write(`tesseragrapher: ${message}\n`);
  process.exit(status);
}

// The first free name of the picture's stem, as convert chooses one: .ANS, .AN0..AN9, .A10..A99.
function besideName(picture) {
  const stem = picture.replace(/\.[^./]*$/, '');
  const taken = new Set(fs.readdirSync(path.dirname(picture) || '.').map(n => n.toLowerCase()));
  for (let n = 0; n <= 100; ++n) {
    const ending = n === 0 ? '.ANS' : n <= 10 ? `.AN${n - 1}` : `.A${n - 1}`;
    if (!taken.has(path.basename(stem + ending).toLowerCase())) return stem + ending;
  }
  return null;
}

const [command, ...rest] = process.argv.slice(2);
if (command === undefined || command === '-h' || command === '--help') {
  process.stdout.write(usage);
  process.exit(command === undefined ? 2 : 0);
}
let parsed;
try {
  parsed = parseArgs({args: rest, allowPositionals: true, options: {
    zoom: {type: 'string', short: 'z'}, centre: {type: 'string', short: 'c'},
    lines: {type: 'string', short: 'l'}, fit: {type: 'boolean'}, middle: {type: 'boolean'},
    sauce: {type: 'boolean'}, title: {type: 'string'}, author: {type: 'string'},
    group: {type: 'string'}, png: {type: 'boolean'}, output: {type: 'string', short: 'o'},
    help: {type: 'boolean', short: 'h'}}});
} catch (error) {
  fail(`${command}: ${error.message}`, 2);
}
const {values, positionals} = parsed;
if (values.help) {
  process.stdout.write(usage);
  process.exit(0);
}
if (positionals.length === 0) fail(`${command}: no picture given`, 2);
if (values.output !== undefined && positionals.length > 1) {
  fail(`${command}: '--output' names one file, and ${positionals.length} pictures are given`, 2);
}

function write(name, bytes) {
  if (name === '-') process.stdout.write(bytes);
  else fs.writeFileSync(name, bytes, {flag: 'wx'});
}

let status = 0;
if (command === 'render') {
  for (const file of positionals) {
    try {
      write(values.output ?? `${file}.png`, await render(fs.readFileSync(file)));
    } catch (error) {
      process.stderr.write(`tesseragrapher: ${file}: ${error.message}\n`);
      status = 1;
    }
  }
} else if (command === 'convert') {
  const options = {png: values.png, fit: values.fit, middle: values.middle};
  if (values.zoom !== undefined) options.zoom = values.zoom;
  if (values.lines !== undefined) options.lines = values.lines;
  if (values.centre !== undefined) options.centre = values.centre.split(',');
  if (values.sauce) {
    options.sauce = {title: values.title, author: values.author, group: values.group};
  }
  for (const picture of positionals) {
    try {
      const bytes = fs.readFileSync(picture === '-' ? 0 : picture);
      const these = {...options};
      // The title is the picture's name unless one is given, as natively.
      if (these.sauce && these.sauce.title === undefined && picture !== '-') {
        these.sauce = {...these.sauce, title: path.basename(picture).replace(/\.[^.]*$/, '')};
      }
      const {ans, png} = await convert(bytes, these);
      const name = values.output ?? (picture === '-' ? '-' : besideName(picture));
      if (!name) throw new Error('all 101 names for this picture (.ANS, .AN0 to .A99) are taken');
      write(name, ans);
      if (png) write(`${name}.png`, png);
    } catch (error) {
      process.stderr.write(`tesseragrapher: ${picture}: ${error.message}\n`);
      status = 1;
    }
  }
} else {
  fail(`'${command}' is no command: convert or render`, 2);
}
process.exit(status);
