// norrik web as an HTTP server: it answers only with the files named on its command line (or
// below a folder named there) and the page, never with a file outside them whatever the path
// (dot segments, encoded dots, links leading out); it speaks HTTP/1.1 within bounds; it stops
// cleanly on SIGINT, SIGTERM and SIGHUP and when its parent process ends.
//   node server.mjs <norrik> <work folder>
import { spawn, spawnSync } from 'node:child_process';
import { connect } from 'node:net';
import { mkdirSync, readFileSync, rmSync, symlinkSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';

const [norrik, work] = process.argv.slice(2);
const failures = [];
const fail = text => failures.push(text);
const sleep = ms => new Promise(r => setTimeout(r, ms));

// The folder served: a named file, a named folder with a file below it, and around them
// files that are not named, one of them reachable through a link from inside the folder.
rmSync(work, { recursive: true, force: true });
const served = join(work, 'served'), folder = join(served, 'runs');
mkdirSync(join(folder, 'sub'), { recursive: true });
writeFileSync(join(served, 'named.root'), 'root-named-0123456789');
writeFileSync(join(served, 'other.root'), 'not named');
writeFileSync(join(folder, 'sub', 'run.root'), 'root-in-folder');
writeFileSync(join(work, 'secret.txt'), 'secret');
symlinkSync(join(work, 'secret.txt'), join(folder, 'escape.root'));
symlinkSync(work, join(folder, 'up'));

function start(args, options = {}) {
   const child = spawn(norrik, ['web', '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'pipe'], ...options });
   let out = '', err = '';
   child.stderr.on('data', d => { err += d; });
   return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { child.kill('SIGKILL'); reject(Error('norrik web did not start')); }, 10000);
      child.stdout.on('data', d => {
         out += d;
         const m = out.match(/http:\/\/[^:]+:(\d+)\//);
         if (m) { clearTimeout(timer); resolve({ child, port: +m[1], stderr: () => err, stdout: () => out }); }
      });
      child.on('exit', code => { clearTimeout(timer); reject(Error(`norrik web ended with ${code}: ${err}`)); });
   });
}

// One raw exchange: what the server sends back until it closes or a response is complete.
function exchange(port, request, { wait = 3000, untilClose = false } = {}) {
   return new Promise(resolve => {
      const socket = connect(port, '127.0.0.1');
      let data = Buffer.alloc(0);
      const done = () => { clearTimeout(timer); socket.destroy(); resolve(data.toString('latin1')); };
      const timer = setTimeout(done, wait);
      socket.on('connect', () => socket.write(request));
      socket.on('data', d => {
         data = Buffer.concat([data, d]);
         const text = data.toString('latin1'), head = text.indexOf('\r\n\r\n');
         const length = text.match(/Content-Length: (\d+)/i);
         if (!untilClose && head >= 0 && length && data.length >= head + 4 + +length[1] && !/^HEAD/.test(request)) done();
         if (head >= 0 && /^HEAD/.test(request)) done();
      });
      socket.on('error', done);
      socket.on('close', done);
   });
}

const get = (port, path, headers = '') => exchange(port, `GET ${path} HTTP/1.1\r\nHost: x\r\n${headers}\r\n`);
const status = response => +(response.match(/^HTTP\/1\.1 (\d+)/)?.[1] ?? 0);
const body = response => response.slice(response.indexOf('\r\n\r\n') + 4);

function stopped(child, signal, how) {
   return new Promise(resolve => {
      const timer = setTimeout(() => { fail(`${how}: still running after 5 s`); child.kill('SIGKILL'); resolve(); }, 5000);
      child.on('exit', (code, sig) => {
         clearTimeout(timer);
         if (code !== 0) fail(`${how}: ended with ${code ?? sig}, want 0`);
         resolve();
      });
      if (signal) child.kill(signal);
   });
}

try {
   const server = await start([join(served, 'named.root'), folder]);
   const { port } = server;
   // Path, status, and the body wanted for a 200.
   const cases = [
      ['/data/0/named.root', 200, 'root-named-0123456789'],
      ['/data/1/sub/run.root', 200, 'root-in-folder'],
      ['/data/1/sub/run.root?stamp=1', 200, 'root-in-folder'],
      ['/data/0/other.root', 404],
      ['/data/0/../0/other.root', 404],
      ['/data/1/../../secret.txt', 404],
      ['/data/1/%2e%2e/%2e%2e/secret.txt', 404],
      ['/data/1/sub/..%2f..%2f..%2fsecret.txt', 404],
      ['/data/1/escape.root', 404],
      ['/data/1/up/secret.txt', 404],
      ['/data/1//sub/run.root', 404],
      ['/data/1/sub/run.root%00.html', 404],
      ['/jsroot/modules/../../../../../../etc/passwd', 404],
      ['/../../../../etc/passwd', 404],
      ['/etc/passwd', 404],
      ['/data/2/named.root', 404],
      ['//etc/passwd', 404],
      ['http://x/etc/passwd', 404],
   ];
   for (const [path, want, content] of cases) {
      const r = await get(port, path);
      if (status(r) !== want) fail(`GET ${path}: status ${status(r)}, want ${want}`);
      else if (content && body(r) !== content) fail(`GET ${path}: body ${JSON.stringify(body(r))}`);
   }
   const list = JSON.parse(body(await get(port, '/files.json')));
   const names = list.files.map(f => f.url).join(' ');
   if (list.whole !== false || names !== 'data/0/named.root data/1/sub/run.root')
      fail(`files.json lists ${names} (whole ${list.whole}): want the named file and the .root file below the folder`);
   if (!/<html/.test(body(await get(port, '/')))) fail('GET / is not the page');
   if (status(await get(port, '/jsroot/modules/main.mjs')) !== 200) fail('JSROOT modules not served');

   // Ranges: one, several (as one multipart body), and one past the end.
   let r = await get(port, '/data/0/named.root', 'Range: bytes=5-9\r\n');
   if (status(r) !== 206 || body(r) !== 'named' || !/Content-Range: bytes 5-9\/21/.test(r)) fail(`single range: ${r}`);
   r = await get(port, '/data/0/named.root', 'Range: bytes=0-3,-4\r\n');
   if (status(r) !== 206 || !/multipart\/byteranges/.test(r) || !body(r).includes('\r\n\r\nroot\r\n') || !body(r).includes('\r\n\r\n6789\r\n'))
      fail(`two ranges: ${r}`);
   r = await get(port, '/data/0/named.root', 'Range: bytes=100-200\r\n');
   if (status(r) !== 416) fail(`range past the end: status ${status(r)}`);
   r = await exchange(port, 'HEAD /data/0/named.root HTTP/1.1\r\nHost: x\r\n\r\n');
   if (status(r) !== 200 || !/Content-Length: 21/.test(r) || body(r) !== '') fail(`HEAD: ${r}`);
   // Two requests on one connection.
   r = await exchange(port, 'GET /data/0/named.root HTTP/1.1\r\nHost: x\r\n\r\nGET /data/1/sub/run.root HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', { untilClose: true });
   if ((r.match(/HTTP\/1\.1 200/g) ?? []).length !== 2 || !r.endsWith('root-in-folder')) fail(`keep-alive: ${r}`);
   // Bounds: methods, bodies, heads too long, garbage.
   for (const [request, want] of [
      ['POST /files.json HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n', 405],
      ['GET /files.json HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello', 413],
      [`GET /files.json HTTP/1.1\r\nHost: x\r\nX: ${'a'.repeat(20000)}\r\n\r\n`, 431],
      ['hello\r\n\r\n', 400],
      ['GET /files.json HTTP/2.0\r\n\r\n', 400]]) {
      r = await exchange(port, request);
      if (status(r) !== want) fail(`${JSON.stringify(request.slice(0, 40))}: status ${status(r)}, want ${want}`);
   }
   // A client that sends nothing does not hold up the others.
   const idle = connect(port, '127.0.0.1');
   if (status(await get(port, '/files.json')) !== 200) fail('an idle connection blocks the server');
   idle.destroy();
   await stopped(server.child, 'SIGINT', 'SIGINT');
   if (!/web: stopped/.test(server.stdout())) fail(`SIGINT: no 'stopped' line: ${server.stdout()}`);
   if (server.stderr()) fail(`loopback server wrote on stderr: ${server.stderr()}`);

   for (const signal of ['SIGTERM', 'SIGHUP']) {
      const s = await start([join(served, 'named.root')]);
      await get(s.port, '/files.json');
      await stopped(s.child, signal, signal);
   }

   // The end of the parent: a shell starts the server in the background and ends.
   const pidFile = join(work, 'pid');
   const shell = spawnSync('sh', ['-c', `'${norrik}' web --port 0 '${join(served, 'named.root')}' >/dev/null 2>&1 & echo $! > '${pidFile}'; sleep 1`],
                           { timeout: 10000 });
   if (shell.status !== 0) fail(`parent shell: ${shell.status}`);
   const pid = +readFileSync(pidFile, 'utf8');
   let alive = true;
   for (let i = 0; i < 50 && alive; i++) {
      await sleep(100);
      try { process.kill(pid, 0); } catch { alive = false; }
   }
   if (alive) { fail('still serving after its parent ended'); process.kill(pid, 'SIGKILL'); }

   // Another address only when asked, and then said on stderr.
   const open = await start(['--address', '0.0.0.0', join(served, 'named.root')]);
   await stopped(open.child, 'SIGINT', 'open address');
   if (open.stderr() !== 'norrik web: listening on 0.0.0.0, open to other machines\n') fail(`open address: stderr ${JSON.stringify(open.stderr())}`);

   // The static site: the page, JSROOT's modules and the files, read whole; never over an old folder.
   const site = join(work, 'site');
   let w = spawnSync(norrik, ['web', '--static', site, join(served, 'named.root'), folder], { encoding: 'utf8', timeout: 30000 });
   if (w.status !== 0) fail(`--static: ${w.status} ${w.stderr}`);
   else {
      for (const file of ['index.html', 'page.mjs', 'norrik.mjs', 'jsroot/modules/main.mjs', 'data/0/named.root', 'data/1/sub/run.root'])
         if (!existsSync(join(site, file))) fail(`--static: ${file} missing`);
      if (existsSync(join(site, 'data/1/escape.root'))) fail('--static copied a file from outside the folder');
      if (JSON.parse(readFileSync(join(site, 'files.json'), 'utf8')).whole !== true) fail('--static: files not read whole');
   }
   w = spawnSync(norrik, ['web', '--static', site, join(served, 'named.root')], { encoding: 'utf8', timeout: 30000 });
   if (w.status !== 1 || w.stderr !== `norrik web: ${site} exists already\n`) fail(`--static over a folder: ${w.status} ${w.stderr}`);
   w = spawnSync(norrik, ['web', join(served, 'missing.root')], { encoding: 'utf8', timeout: 10000 });
   if (w.status !== 1 || !w.stderr.includes('missing.root: not a readable file')) fail(`missing file: ${w.status} ${w.stderr}`);
} catch (err) {
   fail(err.stack ?? String(err));
}

if (failures.length) {
   for (const f of failures) console.log('FAIL:', f);
   process.exit(1);
}
console.log('norrik web served the named files only, within HTTP bounds, and stopped on every signal and with its parent');
