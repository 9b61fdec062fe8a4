// The page's static server: what no file can be named is answered 400 and the server goes on,
// what lies outside its folder 403, what is missing 404.
// node --test tests/web/serve_test.mjs   (ctest runs it where node is installed)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {serve} from './serve.mjs';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tg-serve-'));
const folder = path.join(work, 'page');
let server;

before(async () => {
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, 'index.html'), '<p>page</p>');
  fs.writeFileSync(path.join(work, 'secret'), 'not served');
  server = await serve(folder);
});

after(() => {
  server.close();
  fs.rmSync(work, {recursive: true, force: true});
});

// The status of a request for `target` as written, with no client's tidying of it.
function statusOf(target) {
  return new Promise((done, failed) => {
    const request = http.request({host: '127.0.0.1', port: server.address().port, path: target},
                                 response => {
                                   response.resume();
                                   done(response.statusCode);
                                 });
    request.on('error', failed);
    // A request left unanswered fails rather than hangs the test.
    request.setTimeout(10000, () => request.destroy(new Error(`no answer to ${target}`)));
    request.end();
  });
}

test('each request has its answer, and the server answers the next', async () => {
  const cases = [
    ['/', 200, 'the page'],
    ['/%E0%A4%A', 400, 'an escape cut short, which decodes to nothing'],
    ['/%E0%A4', 400, 'a character cut short'],
    ['/%00', 400, 'a NUL, which no file name holds'],
    ['/index.html%00.png', 400, 'a NUL inside a name'],
    ['/%2e%2e/secret', 404, 'escaped dots, which the URL resolves inside the folder'],
    ['/..%2fsecret', 403, 'an escaped slash that climbs out'],
    ['/missing.js', 404, 'a file that is not there'],
  ];
  for (const [target, status, why] of cases) {
    assert.equal(await statusOf(target), status, `${target}: ${why}`);
    assert.equal(await statusOf('/'), 200, `the server goes on after ${target}`);
  }
});
