// Opens the histograms written by Norrik with JSROOT, compares what it decodes with what the C++
// side wrote down, and has JSROOT draw each as SVG. Any line JSROOT prints fails the check.
//   node compare_hist.mjs <node_modules folder> <file.root> <expected.json>
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { captureConsole } from './diagnostics.mjs';

const [modules, rootFile, expectedFile] = process.argv.slice(2);
const failures = [];
const fail = msg => { if (failures.length < 50) failures.push(msg); };
const { diagnostics, report } = captureConsole();

const jsroot = await import(pathToFileURL(join(modules, 'jsroot', 'modules', 'main.mjs')).href);
const expected = JSON.parse(readFileSync(expectedFile, 'utf8'));

function near(got, want, path) {
   const g = Number(got);
   if (typeof got !== 'number' || Math.abs(g - want) > 1e-9 * Math.max(1, Math.abs(want)))
      fail(`${path}: got ${got}, want ${want}`);
}
function nearArray(got, want, path) {
   if (!got || got.length !== want.length) return fail(`${path}: ${got?.length} elements, want ${want.length}`);
   want.forEach((w, i) => near(got[i], w, `${path}[${i}]`));
}

// The bin error as the framework defines it, from the decoded members alone.
function binError(h, bin) {
   if (h._typename === 'TProfile') {
      const w = h.fBinEntries[bin];
      if (w === 0) return 0;
      const mean = h.fArray[bin] / w, spread = Math.sqrt(Math.abs(h.fSumw2[bin] / w - mean * mean));
      const neff = h.fBinSumw2.length ? (h.fBinSumw2[bin] > 0 ? w * w / h.fBinSumw2[bin] : 0) : w;
      return neff > 0 ? spread / Math.sqrt(neff) : 0;
   }
   return h.fSumw2.length ? Math.sqrt(h.fSumw2[bin]) : Math.sqrt(Math.abs(h.fArray[bin]));
}

try {
   const file = await jsroot.openFile(rootFile);
   for (const want of expected.histograms) {
      const key = file.fKeys.find(k => k.fName === want.name);
      if (!key) { fail(`${want.name}: no key`); continue; }
      if (key.fClassName !== want.class) fail(`${want.name}: key class ${key.fClassName}, want ${want.class}`);
      const h = await file.readObject(`${want.name};1`);
      if (h._typename !== want.class) fail(`${want.name}: class ${h._typename}`);
      if (h.fName !== want.name || h.fTitle !== want.title) fail(`${want.name}: name/title ${h.fName}/${h.fTitle}`);
      for (const axis of ['fXaxis', 'fYaxis']) {
         for (const m of ['fNbins', 'fXmin', 'fXmax']) near(h[axis][m], want[axis][m], `${want.name}.${axis}.${m}`);
         if (h[axis].fTitle !== want[axis].fTitle) fail(`${want.name}.${axis}.fTitle: ${h[axis].fTitle}`);
         nearArray(h[axis].fXbins, want[axis].fXbins, `${want.name}.${axis}.fXbins`);
      }
      for (const m of ['fEntries', 'fTsumw', 'fTsumw2', 'fTsumwx', 'fTsumwx2', 'fTsumwy', 'fTsumwy2', 'fTsumwxy'])
         if (m in want) near(h[m], want[m], `${want.name}.${m}`);
      for (const m of ['fArray', 'fSumw2', 'fBinEntries', 'fBinSumw2'])
         if (m in want) nearArray(h[m], want[m], `${want.name}.${m}`);
      want.errors.forEach((e, bin) => near(binError(h, bin), e, `${want.name} error of bin ${bin}`));
      const option = want.class.startsWith('TH2') ? 'colz' : '';
      const svg = await jsroot.makeSVG({ object: h, option, width: 700, height: 500 });
      if (typeof svg !== 'string' || !svg.includes('<svg')) fail(`${want.name}: makeSVG gave no picture`);
      else if (svg.length < 2000) fail(`${want.name}: makeSVG picture of only ${svg.length} characters`);
   }
} catch (err) {
   fail(`JSROOT failed: ${err?.stack ?? err}`);
}

for (const line of diagnostics) fail(`JSROOT said ${line}`);
if (failures.length) {
   failures.forEach(f => report(f));
   report(`${failures.length} problem(s) in ${rootFile}`);
   process.exit(1);
}
report(`JSROOT read and drew ${expected.histograms.length} histograms of ${rootFile}: every value as written`);
