// Opens the page of norrik web in headless Chromium, served by norrik web itself and, written
// out with --static, by a plain server that answers no range requests; checks from the page's
// own state that the histograms, a tree's distribution with a cut and an event's 3D drawing
// appear, that the browser's console shows no error, and that a screenshot is not blank.
//   node browser.mjs <norrik> <work folder> <hits tree as JSON> <file.root>...
// (the JSON, written by Norrik's own reader of the tree, gives the count the cut must keep).
import { spawn, spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, createReadStream } from 'node:fs';
import { join, normalize, extname } from 'node:path';
import { inflateSync } from 'node:zlib';

const kSkip = 77;
const kStepMs = 45000;
const [norrik, work, truthFile, ...files] = process.argv.slice(2);
mkdirSync(work, { recursive: true });
// Hits above the cut, counted from every entry's values as Norrik reads them: an exact count.
const kCut = 10;
const hitsAboveCut = JSON.parse(readFileSync(truthFile, 'utf8')).columns.value.flat().filter(v => v > kCut).length;
const failures = [];
const fail = text => failures.push(text);

function findOnPath(name) {
   for (const dir of (process.env.PATH ?? '').split(':'))
      try { if (statSync(join(dir, name)).isFile()) return join(dir, name); } catch { }
   return null;
}

const chromium = findOnPath('chromium') ?? findOnPath('chromium-browser');
if (!chromium) {
   console.log('SKIP: chromium is not installed (Debian package chromium)');
   process.exit(kSkip);
}

// Runs the browser once on url: the page's DOM (or a screenshot) and its log.
function browse(url, profile, extra) {
   const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                 '--window-size=1300,1000', '--virtual-time-budget=15000', '--enable-logging=stderr', '--v=0', ...extra, url];
   if (process.getuid?.() === 0) args.unshift('--no-sandbox');
   return new Promise(resolve => {
      const child = spawn(chromium, args, { stdio: ['ignore', 'pipe', 'pipe'] });
      let stdout = '', stderr = '';
      child.stdout.on('data', d => { stdout += d; });
      child.stderr.on('data', d => { stderr += d; });
      const timer = setTimeout(() => { stderr += '\n(timed out)'; child.kill('SIGKILL'); }, kStepMs);
      child.on('close', code => { clearTimeout(timer); resolve({ code, stdout, stderr }); });
   });
}

function pageStatus(dom) {
   const m = dom.match(/<pre id="norrik-status">([^<]*)<\/pre>/);
   if (!m) return null;
   const text = m[1].replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
   try { return JSON.parse(text); } catch { return null; }
}

// Console lines of the page at warning level or above, and uncaught errors.
function consoleFaults(log) {
   return log.split('\n').filter(l => /(WARNING|ERROR|FATAL):CONSOLE|Uncaught/.test(l));
}

// A PNG is not blank when its pixels take many colours (the decoded rows, filters aside).
function distinctColours(png) {
   const chunks = [];
   for (let pos = 8; pos + 8 <= png.length;) {
      const length = png.readUInt32BE(pos), type = png.toString('latin1', pos + 4, pos + 8);
      if (type === 'IDAT') chunks.push(png.subarray(pos + 8, pos + 8 + length));
      pos += 12 + length;
   }
   const pixels = inflateSync(Buffer.concat(chunks));
   const seen = new Set();
   for (let i = 0; i + 3 <= pixels.length && seen.size < 1000; i += 3) seen.add(pixels.readUIntBE(i, 3));
   return seen.size;
}

async function checkPage(label, url) {
   const profile = mkdtempSync(join(work, 'profile-'));
   const { stdout, stderr } = await browse(url, profile, ['--dump-dom']);
   const status = pageStatus(stdout);
   if (!status) return fail(`${label}: no page state in the DOM (${stderr.split('\n').slice(-3).join(' | ')})`);
   if (status.state !== 'done') fail(`${label}: page state ${status.state}`);
   for (const e of status.errors ?? []) fail(`${label}: page error: ${e}`);
   for (const line of consoleFaults(stderr)) fail(`${label}: console: ${line}`);
   const drawn = kind => (status.drawn ?? []).filter(d => d.kind === kind);
   if (drawn('hist').length < 2) fail(`${label}: ${drawn('hist').length} histograms drawn, want 2`);
   const trees = drawn('tree');
   if (trees.length !== 1 || trees[0].cut !== `value>${kCut}` || trees[0].entries !== hitsAboveCut)
      fail(`${label}: tree drawing ${JSON.stringify(trees)}, want ${hitsAboveCut} hits with value>${kCut}`);
   if (drawn('event').length !== 1) fail(`${label}: ${drawn('event').length} events drawn`);
   // The 3D drawing: an SVG with every pad and the hits filled.
   const pads = stdout.match(/data-pads="(\d+)" data-hits="(\d+)"/);
   if (!pads || !(+pads[1] > 100) || !(+pads[2] > 0) || !stdout.includes('data-norrik="event3d"'))
      fail(`${label}: no 3D event drawing with pads and hits (${pads?.[0]})`);
   // The tracks and clusters that norrik analyse found in the event, drawn on it.
   const reco = stdout.match(/data-tracks="(\d+)" data-clusters="(\d+)"/);
   const lines = (stdout.match(/class="track"/g) ?? []).length, rings = (stdout.match(/class="cluster"/g) ?? []).length;
   if (!reco || !(+reco[1] > 0) || !(+reco[2] > 0) || lines !== +reco[1] || rings !== +reco[2])
      fail(`${label}: tracks and clusters not drawn on the event (${reco?.[0]}, ${lines} lines, ${rings} markers)`);
   rmSync(profile, { recursive: true, force: true });
   return status;
}

async function checkScreenshot(label, url, png) {
   const profile = mkdtempSync(join(work, 'profile-'));
   const { stderr } = await browse(url, profile, [`--screenshot=${png}`]);
   rmSync(profile, { recursive: true, force: true });
   let colours = 0;
   try { colours = distinctColours(readFileSync(png)); } catch (err) { return fail(`${label}: no screenshot: ${err.message} ${stderr.slice(-300)}`); }
   if (colours < 50) fail(`${label}: screenshot has ${colours} colours: blank`);
}

// norrik web, started on a free loopback port; its URL from its first line.
function startServer(args) {
   const child = spawn(norrik, ['web', '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
   return new Promise((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => { child.kill('SIGKILL'); reject(Error('norrik web did not start')); }, 10000);
      child.stdout.on('data', d => {
         out += d;
         const m = out.match(/(http:\/\/127\.0\.0\.1:\d+\/)/);
         if (m) { clearTimeout(timer); resolve({ child, url: m[1] }); }
      });
      child.on('exit', code => { clearTimeout(timer); reject(Error(`norrik web ended with ${code}: ${out}`)); });
   });
}

function stopServer(child) {
   return new Promise(resolve => {
      const timer = setTimeout(() => { fail('norrik web did not stop on SIGINT'); child.kill('SIGKILL'); }, 5000);
      child.on('exit', (code, signal) => {
         clearTimeout(timer);
         if (code !== 0) fail(`norrik web ended with ${code ?? signal} on SIGINT`);
         resolve();
      });
      child.kill('SIGINT');
   });
}

// A plain server of a folder: whole files only, Range headers ignored.
function plainServer(root) {
   const types = { '.html': 'text/html', '.mjs': 'text/javascript', '.js': 'text/javascript', '.json': 'application/json' };
   const server = createServer((req, res) => {
      const path = normalize(join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname)));
      const file = path.endsWith('/') ? join(path, 'index.html') : path;
      if (!file.startsWith(root)) { res.writeHead(404).end(); return; }
      try {
         const size = statSync(file).size;
         res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream', 'Content-Length': size });
         createReadStream(file).pipe(res);
      } catch { res.writeHead(404).end(); }
   });
   return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const query = '?cut=' + encodeURIComponent(`value>${kCut}`);
try {
   const { child, url } = await startServer(files);
   await checkPage('norrik web', url + query);
   await checkScreenshot('norrik web', url + query, join(work, 'page.png'));
   await stopServer(child);

   const site = join(work, 'site');
   rmSync(site, { recursive: true, force: true });
   const written = spawnSync(norrik, ['web', '--static', site, ...files], { encoding: 'utf8', timeout: 30000 });
   if (written.status !== 0) fail(`norrik web --static: ${written.status} ${written.stderr}`);
   else {
      const server = await plainServer(site);
      await checkPage('static site', `http://127.0.0.1:${server.address().port}/${query}`);
      server.close();
   }
} catch (err) {
   fail(err.stack ?? String(err));
}

if (failures.length) {
   for (const f of failures) console.log('FAIL:', f);
   process.exit(1);
}
console.log(`the page drew histograms, a tree with a cut and an event in 3D, from norrik web and from a static site`);
