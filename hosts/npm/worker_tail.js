// The page's worker: the glue and api.js come before this (pack.mjs puts them together). The
// page sends the wasm's bytes, or none to have it fetched from beside the worker, then one
// request at a time: {id, call, args}; each answer is {id, result} or {id, error}.
let wasm = null;
const face = makeTesseragrapher(createTesseragrapherCore, () => wasm ?? fetch('convert.wasm')
  .then(response => {
    if (!response.ok) throw new Error(`cannot fetch convert.wasm: ${response.status}`);
    return response.arrayBuffer();
  }));

self.onmessage = async event => {
  const {id, call, args, wasmBinary} = event.data;
  if (wasmBinary) {
    wasm = wasmBinary;
    return;
  }
  try {
    // 'start' loads the wasm ahead of the first picture, so that Convert works offline later.
    const result = call === 'start' ? (await face.start(), null) : await face[call](...args);
    const parts = result instanceof Uint8Array ? [result] : Object.values(result ?? {});
    const transfer = parts.filter(v => v instanceof Uint8Array).map(v => v.buffer);
    self.postMessage({id, result}, transfer);
  } catch (error) {
    self.postMessage({id, error: error.message});
  }
};
