// Opens a file written by Norrik with JSROOT and compares every value it decodes with the
// values the C++ side wrote down.
//   node compare.mjs <node_modules folder> <file.root> <expected.json>
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { captureConsole, failureList, finish } from './diagnostics.mjs';

const [modules, rootFile, expectedFile] = process.argv.slice(2);
const checks = failureList();
const { fail } = checks;
const output = captureConsole();

const { openFile } = await import(pathToFileURL(join(modules, 'jsroot', 'modules', 'io.mjs')).href);
const expected = JSON.parse(readFileSync(expectedFile, 'utf8'));

const kInternal = new Set(['_typename', '$kind']);
const decodedById = new Map();

function sameNumber(got, want, path) {
   if (typeof got !== 'number' && typeof got !== 'boolean') return fail(`${path}: ${JSON.stringify(got)} is not a number (want ${want})`);
   const g = Number(got);
   if (Number.isNaN(want) ? !Number.isNaN(g) : Math.abs(g - want) > 1e-6 * Math.max(1, Math.abs(want)))
      fail(`${path}: got ${g}, want ${want}`);
}

function compareValue(got, want, path) {
   if (want === null || typeof want === 'number') {
      if (want === null) { if (got !== null && got !== undefined) fail(`${path}: got ${typeof got}, want null`); return; }
      return sameNumber(got, want, path);
   }
   if (typeof want === 'string') {
      if (got !== want) fail(`${path}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
      return;
   }
   if (Array.isArray(want)) {
      if (!got || typeof got.length !== 'number') return fail(`${path}: not an array`);
      if (got.length !== want.length) return fail(`${path}: ${got.length} elements, want ${want.length}`);
      want.forEach((w, i) => compareValue(got[i], w, `${path}[${i}]`));
      return;
   }
   if ('ref' in want) return compareObject(got, want.ref, path);
   fail(`${path}: unknown expectation ${JSON.stringify(want)}`);
}

function compareObject(got, id, path) {
   if (id === null) {
      if (got !== null && got !== undefined) fail(`${path}: got an object, want null`);
      return;
   }
   if (!got || typeof got !== 'object') return fail(`${path}: got ${got}, want object #${id}`);
   if (decodedById.has(id)) {
      if (decodedById.get(id) !== got) fail(`${path}: not the same object as #${id} read before`);
      return;
   }
   decodedById.set(id, got);
   const want = expected.objects[id];
   if (got._typename !== want.class) fail(`${path}: class ${got._typename}, want ${want.class}`);
   for (const [name, value] of Object.entries(want.members)) {
      if (!(name in got)) { fail(`${path}.${name}: not decoded`); continue; }
      compareValue(got[name], value, `${path}.${name}`);
   }
   if (want.exact)
      for (const name of Object.keys(got))
         if (!kInternal.has(name) && typeof got[name] !== 'function' && !(name in want.members)) fail(`${path}.${name}: decoded, but not a member of ${want.class}`);
}

try {
   const file = await openFile(rootFile);
   const infos = new Set((file.fStreamerInfos?.arr ?? []).map(info => info.fName));
   for (const cls of expected.streamers)
      if (!infos.has(cls)) fail(`no StreamerInfo for ${cls}`);
   for (const key of expected.keys) {
      const listed = file.fKeys.find(k => k.fName === key.name && k.fCycle === key.cycle);
      if (!listed) { fail(`key ${key.name};${key.cycle} not listed`); continue; }
      if (listed.fClassName !== key.class) fail(`key ${key.name}: class ${listed.fClassName}, want ${key.class}`);
      const obj = await file.readObject(`${key.name};${key.cycle}`);
      decodedById.clear();
      compareObject(obj, key.object, key.name);
   }
} catch (err) {
   fail(`JSROOT failed: ${err?.stack ?? err}`);
}

finish(checks, output, rootFile,
       `JSROOT read ${expected.keys.length} keys of ${rootFile}: every value as written`);
