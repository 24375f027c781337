// The page: lists the keys of every file of files.json and draws an overview of each (its
// first histograms, its first tree, its first event); a click on a key draws that key.
// Its state, for people and for tests, is the JSON in #norrik-status.
import { status, publish, report } from './status.mjs';
import { openFile, draw, settings, treeDraw, TSelector, treeProcess } from './jsroot/modules/main.mjs';
import { drawWithCut, needsElementwiseCut } from './treecut.mjs';
import './norrik.mjs';

const kHistograms = /^(TH1|TH2|TH3|TProfile)/;
const kEvents = /^TKa/;
const params = new URLSearchParams(location.search);
// The trees of tracks and clusters per record (norrik analyse) among the files opened.
const recoTrees = [];
const kRecoBranches = { tracks: ['x0', 'tx', 'y0', 'ty'], clusters: ['x', 'y', 'z'] };

// The tracks and clusters of one event, from every such tree, by its event number.
async function reconstructionOf(event) {
   const found = { tracks: [], clusters: [] };
   for (const { kind, file, name } of recoTrees) {
      const tree = await file.readObject(name);
      const branches = tree.fBranches.arr.map(b => b.fName);
      const columns = kRecoBranches[kind];
      if (!['event', ...columns].every(b => branches.includes(b))) continue;
      const selector = new TSelector();
      for (const b of ['event', ...columns]) selector.addBranch(b);
      selector.Process = function () {
         const d = this.tgtobj;
         if (d.event !== event.fEvent) return;
         for (let i = 0; i < d[columns[0]].length; i++)
            found[kind].push(kind === 'tracks' ? { fX0: d.x0[i], fTx: d.tx[i], fY0: d.y0[i], fTy: d.ty[i] }
                                               : { fX: d.x[i], fY: d.y[i], fZ: d.z[i] });
      };
      await treeProcess(tree, selector);
   }
   return found;
}

function element(tag, attributes = {}, text = '') {
   const e = document.createElement(tag);
   for (const [name, value] of Object.entries(attributes)) e.setAttribute(name, value);
   if (text) e.textContent = text;
   return e;
}

function card(title) {
   const box = element('div', { class: 'card' });
   const heading = element('h3', {}, title);
   const close = element('button', { title: 'close' }, '✕');
   close.onclick = () => box.remove();
   heading.append(close);
   const drawing = element('div', { class: 'drawing' });
   box.append(heading, drawing);
   document.getElementById('views').append(box);
   return { box, drawing };
}

function record(kind, file, key, extra = {}) {
   status.drawn.push({ kind, file, key, ...extra });
   publish();
}

async function drawKey(entry, file, key) {
   const name = `${key.fName};${key.fCycle}`;
   const { box, drawing } = card(`${entry.name}: ${name} (${key.fClassName})`);
   try {
      const obj = await file.readObject(name);
      if (key.fClassName === 'TTree') return drawTree(entry, name, obj, box, drawing);
      if (key.fClassName === 'TKaEvent' && recoTrees.length) obj.$reco = await reconstructionOf(obj);
      await draw(drawing, obj, key.fClassName.startsWith('TH2') ? 'colz' : '');
      record(kHistograms.test(key.fClassName) ? 'hist' : kEvents.test(key.fClassName) ? 'event' : 'other',
             entry.name, name, { class: key.fClassName });
   } catch (err) {
      drawing.append(element('div', { class: 'failure' }, `cannot draw ${name}: ${err?.message ?? err}`));
      report(`${entry.name}: ${name}: ${err?.message ?? err}`);
   }
}

// A tree: one branch's distribution, with a cut, both editable.
function drawTree(entry, name, tree, box, drawing) {
   const branches = tree.fBranches.arr.map(b => b.fName);
   const form = element('form');
   const expr = element('input', { name: 'expr', title: 'expression to draw' });
   const cut = element('input', { name: 'cut', title: 'cut, e.g. value>10', placeholder: 'cut' });
   expr.value = params.get('expr') ?? (branches.includes('value') ? 'value' : branches[0]);
   cut.value = params.get('cut') ?? '';
   form.append(expr, cut, element('button', { type: 'submit' }, 'draw'));
   box.insertBefore(form, drawing);
   const run = async () => {
      drawing.replaceChildren();
      const option = cut.value.trim() ? `${expr.value}::${cut.value}` : expr.value;
      try {
         const elementwise = needsElementwiseCut(tree, cut.value);
         const hist = elementwise ? await drawWithCut(tree, expr.value, cut.value) : await treeDraw(tree, option);
         // The tree's histogram comes without its count of entries: the sum of its bins.
         const entries = Array.from(hist.fArray).reduce((a, b) => a + b, 0);
         hist.fEntries = entries;
         hist.fTitle = cut.value.trim() ? `${expr.value} {${cut.value}}` : expr.value;
         await draw(drawing, hist, '');
         record('tree', entry.name, name, { expr: expr.value, cut: cut.value, entries, elementwise });
      } catch (err) {
         drawing.append(element('div', { class: 'failure' }, `cannot draw ${option}: ${err?.message ?? err}`));
         report(`${entry.name}: ${name}: ${option}: ${err?.message ?? err}`);
      }
   };
   form.onsubmit = e => { e.preventDefault(); run(); };
   return run();
}

// The keys worth a first look: two histograms, a tree, an event (not the set-up before them).
function overview(keys) {
   const hists = keys.filter(k => kHistograms.test(k.fClassName)).slice(0, 2);
   // Trees of tracks and clusters are drawn on their events.
   const tree = keys.filter(k => k.fClassName === 'TTree' && !(k.fName in kRecoBranches)).slice(0, 1);
   const events = keys.filter(k => kEvents.test(k.fClassName));
   const event = (events.find(k => k.fName !== 'setup') ?? events[0]);
   return [...hists, ...tree, ...(event ? [event] : [])];
}

async function main() {
   settings.Palette = 57;
   const list = await (await fetch('files.json')).json();
   const nav = document.getElementById('files');
   const opened = [];
   for (const entry of list.files) {
      const heading = element('h2', {}, entry.name);
      const keysList = element('ul');
      nav.append(heading, keysList);
      try {
         // A whole file needs no range requests, which a plain server may not answer.
         const file = await openFile(list.whole ? entry.url + '+' : entry.url);
         const keys = file.fKeys.filter(k => k.fClassName !== 'TStreamerInfo' && k.fClassName !== 'TList');
         status.files++;
         status.keys += keys.length;
         for (const key of keys) {
            const item = element('li', { title: key.fTitle || key.fClassName });
            item.append(`${key.fName};${key.fCycle} `, element('small', {}, key.fClassName));
            item.onclick = () => drawKey(entry, file, key);
            keysList.append(item);
         }
         opened.push({ entry, file, keys });
         for (const key of keys)
            if (key.fClassName === 'TTree' && key.fName in kRecoBranches)
               recoTrees.push({ kind: key.fName, file, name: `${key.fName};${key.fCycle}` });
      } catch (err) {
         keysList.append(element('li', { class: 'failure' }, `cannot open: ${err?.message ?? err}`));
         report(`${entry.name}: ${err?.message ?? err}`);
      }
   }
   document.getElementById('summary').textContent =
      `${status.files} file${status.files === 1 ? '' : 's'}, ${status.keys} keys`;
   for (const { entry, file, keys } of opened)
      for (const key of overview(keys)) await drawKey(entry, file, key);
   status.state = 'done';
   publish();
}

main().catch(err => { report(err?.stack ?? err); status.state = 'done'; publish(); });
