// The npm package's ES module: the glue and api.js come before this (pack.mjs puts them
// together). The wasm is the package's tesseragrapher.wasm, read from the file system in node
// and fetched elsewhere; a bundler that knows `new URL(..., import.meta.url)` carries it along.
const wasmUrl = new URL('./tesseragrapher.wasm', import.meta.url);
let wasmSource = null;
// Node's file reading, named so that no bundler for browsers tries to bundle it.
const nodeFiles = 'node:fs/promises';

async function wasmBytes() {
  if (wasmSource) return wasmSource;
  if (wasmUrl.protocol === 'file:' && typeof process === 'object' && process.versions?.node) {
    const {readFile} = await import(/* webpackIgnore: true */ /* @vite-ignore */ nodeFiles);
    return readFile(wasmUrl);
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) {
    throw new Error(`cannot fetch ${wasmUrl}: ${response.status} ${response.statusText}`);
  }
  return response.arrayBuffer();
}

const face = makeTesseragrapher(createTesseragrapherCore, wasmBytes);

// Where the wasm comes from when it is not beside this file: its bytes (or a Promise of them).
// Before the first call only.
export function init(wasm) {
  wasmSource = wasm;
  return face.start().then(() => undefined);
}
export const {convert, render, toGif, viewOf} = face;
export default {convert, render, toGif, viewOf, init};
