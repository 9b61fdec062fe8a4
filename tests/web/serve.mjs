// A static server of one folder on 127.0.0.1, for `make serve` and the browser tests.
// node serve.mjs FOLDER [PORT]   (port 0: any free one)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
               '.wasm': 'application/wasm', '.png': 'image/png'};

// The path a request names, decoded; null for one that names no file: an escape that decodes
// to no character, or a NUL, which no file's name holds.
function fileNameOf(url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://x').pathname);
  } catch {
    return null;
  }
  return name.includes('\0') ? null : name;
}

export function serve(folder, port = 0) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = fileNameOf(request.url);
    if (name === null) {
      response.writeHead(400).end();
      return;
    }
    const file = path.join(root, name.endsWith('/') ? `${name}index.html` : name);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {'Content-Type': types[path.extname(file)] ??
                                                'application/octet-stream'});
      response.end(bytes);
    });
  });
  return new Promise(done => server.listen(port, '127.0.0.1', () => done(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, port] = process.argv.slice(2);
  const server = await serve(folder, Number(port ?? 8022));
  console.log(`The page is at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops it)`);
}
