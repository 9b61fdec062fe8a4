// The module's face in JavaScript, over the native half (module.cpp) that emscripten's glue
// starts: each call writes its picture into the module's memory file system, runs the command
// there and reads back what it wrote. The same text serves the npm package (index.js) and the
// page's worker; `createCore` is the glue's factory, `wasmBytes` a function that gives the
// wasm's bytes (a Promise of an ArrayBuffer or a Uint8Array).
function makeTesseragrapher(createCore, wasmBytes) {
  let core = null;

  function start() {
    core ??= Promise.resolve(wasmBytes()).then(wasmBinary => createCore({
      wasmBinary, print() {}, printErr() {},
      // A failure inside the wasm (memory that cannot grow any further) leaves the instance
      // unusable: the next call starts another.
      onAbort() { core = null; },
    })).then(module => {
      module.FS.mkdir('/work');
      return module;
    }, error => {
      core = null;
      throw error;
    });
    return core;
  }

  function asBytes(bytes, what) {
    if (bytes instanceof Uint8Array) return bytes;
    if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
    if (ArrayBuffer.isView(bytes)) return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    throw new TypeError(`${what} must be a Uint8Array or an ArrayBuffer`);
  }

  function withStrings(module, strings, call) {
    const held = strings.map(text => {
      const size = module.lengthBytesUTF8(text) + 1;
      const at = module._malloc(size);
      module.stringToUTF8(text, at, size);
      return at;
    });
    const list = module._malloc(4 * held.length);
    held.forEach((at, i) => { module.HEAPU32[(list >> 2) + i] = at; });
    try {
      return call(list, held.length);
    } finally {
      for (const at of held) module._free(at);
      module._free(list);
    }
  }

  function emptyWork(module) {
    for (const name of module.FS.readdir('/work')) {
      if (name !== '.' && name !== '..') module.FS.unlink(`/work/${name}`);
    }
  }

  function failure(module) {
    return new Error(module.UTF8ToString(module._tgReason()));
  }

  // The command line of `convert` for the options, each checked by convert itself.
  function argumentsOf(options) {
    const args = ['convert'];
    const known = new Set(['zoom', 'lines', 'centre', 'center', 'fit', 'middle', 'sauce', 'png',
                           'gif']);
    for (const key of Object.keys(options)) {
      if (!known.has(key)) throw new TypeError(`unknown option '${key}'`);
    }
    if (options.zoom !== undefined) args.push(`--zoom=${options.zoom}`);
    if (options.lines !== undefined) args.push(`--lines=${options.lines}`);
    const centre = options.centre ?? options.center;
    if (centre !== undefined) {
      if (!Array.isArray(centre) || centre.length !== 2) {
        throw new TypeError("option 'centre' must be [x, y]");
      }
      args.push(`--centre=${centre[0]},${centre[1]}`);
    }
    if (options.fit) args.push('--fit');
    if (options.middle) args.push('--middle');
    if (options.sauce) {
      args.push('--sauce');
      const fields = typeof options.sauce === 'object' ? options.sauce : {};
      for (const key of Object.keys(fields)) {
        if (!['title', 'author', 'group'].includes(key)) {
          throw new TypeError(`unknown SAUCE field '${key}'`);
        }
        if (fields[key] !== undefined) args.push(`--${key}=${fields[key]}`);
      }
      // Bytes have no file name to be the title, as standard input has none.
      if (fields.title === undefined) args.push('--title=');
    }
    if (options.png) args.push('--png');
    if (options.gif) args.push('--to-gif');
    return args;
  }

  async function convert(bytes, options = {}) {
    const picture = asBytes(bytes, 'the picture');
    const args = argumentsOf(options ?? {});
    const module = await start();
    emptyWork(module);
    const output = options?.gif ? '/work/picture.GIF' : '/work/picture.ANS';
    module.FS.writeFile('/work/picture', picture);
    try {
      const ok = withStrings(module, [...args, '-o', output, '/work/picture'],
                             (argv, argc) => module._tgConvert(argc, argv));
      if (!ok) throw failure(module);
      if (options?.gif) return {gif: module.FS.readFile(output)};
      const result = {ans: module.FS.readFile(output)};
      if (options?.png) result.png = module.FS.readFile(`${output}.png`);
      return result;
    } finally {
      emptyWork(module);
    }
  }

  async function render(ans, options = {}) {
    const bytes = asBytes(ans, 'the ANSI picture');
    const module = await start();
    emptyWork(module);
    const at = module._malloc(Math.max(1, bytes.length));
    module.HEAPU8.set(bytes, at);
    try {
      const ok = withStrings(module, ['/work/picture.png'], list =>
        module._tgRender(at, bytes.length, module.HEAPU32[list >> 2], options?.aspect ? 1 : 0));
      if (!ok) throw failure(module);
      return module.FS.readFile('/work/picture.png');
    } finally {
      module._free(at);
      emptyWork(module);
    }
  }

  async function toGif(bytes) {
    return (await convert(bytes, {gif: true})).gif;
  }

  // The part of the 320 x 200 screen a view shows, as convert places it.
  async function viewOf(options = {}) {
    const module = await start();
    const centre = options.centre ?? options.center ?? [160, 100];
    const bound = i => module._tgViewBound(options.zoom ?? 4, centre[0], centre[1],
                                           options.lines ?? 50, i);
    return {centre: [bound(0), bound(1)], left: bound(2), right: bound(3), top: bound(4),
            bottom: bound(5)};
  }

  return {convert, render, toGif, viewOf, start};
}
