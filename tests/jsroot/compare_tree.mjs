// Reads a tree written by Norrik with JSROOT and compares every entry of every branch with the
// values the C++ side wrote down.
//   node compare_tree.mjs <node_modules folder> <file.root> <expected.json>
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { captureConsole, failureList, finish } from './diagnostics.mjs';

const [modules, rootFile, expectedFile] = process.argv.slice(2);
const checks = failureList();
const { fail } = checks;
const output = captureConsole();

const { openFile } = await import(pathToFileURL(join(modules, 'jsroot', 'modules', 'io.mjs')).href);
const { TSelector, treeProcess } = await import(pathToFileURL(join(modules, 'jsroot', 'modules', 'tree.mjs')).href);
const expected = JSON.parse(readFileSync(expectedFile, 'utf8'));

// JSROOT 7.11.2 decodes a negative 64-bit integer wrongly when its low 32 bits are below 2^31
// (INT64_MIN and -2^32 among them): Norrik's own reader checks those values.
const misread = s => { const v = BigInt(s); return v < 0n && BigInt.asUintN(32, v) < 0x80000000n; };

function same(got, want, path) {
   if (typeof want === 'string') {
      if (misread(want)) return;
      if (Number(got) !== Number(BigInt(want))) fail(`${path}: got ${got}, want ${want}`);
      return;
   }
   // Floats are written with the 9 digits that single out a float: rounded to one, they are it.
   const g = Number(got);
   if (g !== want && Math.fround(want) !== g && !(Number.isNaN(want) && Number.isNaN(g))) fail(`${path}: got ${got}, want ${want}`);
}

let processed = 0;
try {
   const file = await openFile(rootFile);
   const tree = await file.readObject(expected.tree);
   if (tree?.fEntries !== expected.entries) fail(`tree has ${tree?.fEntries} entries, want ${expected.entries}`);
   const names = Object.keys(expected.columns);
   if (tree.fBranches.arr.length !== names.length) fail(`tree has ${tree.fBranches.arr.length} branches`);
   const selector = new TSelector();
   for (const name of names) selector.addBranch(name);
   selector.Process = function(entry) {
      processed++;
      for (const name of names) {
         const want = expected.columns[name][entry], got = this.tgtobj[name];
         if (Array.isArray(want)) {
            if (!got || got.length !== want.length) { fail(`${name}[entry ${entry}]: ${got?.length} elements, want ${want.length}`); continue; }
            want.forEach((w, i) => same(got[i], w, `${name}[entry ${entry}][${i}]`));
         } else {
            same(got, want, `${name}[entry ${entry}]`);
         }
      }
   };
   await treeProcess(tree, selector);
   if (expected.identity !== undefined) {
      const identity = await file.readObject('setup_identity');
      if (identity?._typename !== 'TNamed' || identity.fTitle !== expected.identity)
         fail(`setup_identity: got ${identity?._typename} "${identity?.fTitle}", want TNamed "${expected.identity}"`);
   }
} catch (err) {
   fail(`JSROOT failed: ${err?.stack ?? err}`);
}
if (processed !== expected.entries) fail(`JSROOT processed ${processed} entries, want ${expected.entries}`);

finish(checks, output, rootFile,
       `JSROOT read ${processed} entries of ${Object.keys(expected.columns).length} branches of ${rootFile}: every value as written`);
