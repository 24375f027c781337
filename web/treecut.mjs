// A tree's distribution with a cut applied element by element. JSROOT's tree drawing applies a
// cut once per entry, so a cut on an array branch ("value>10" on hits counted by nhits) does
// not select hits there; this reads the branches with JSROOT's selector and applies the cut to
// each element. Expressions are arithmetic and comparisons over branch names, numbers and a
// few functions of Math: anything else is refused, so a link cannot run script in the page.
import { TSelector, treeProcess, createHistogram } from './jsroot/modules/main.mjs';

const kFunctions = ['abs', 'sqrt', 'exp', 'log', 'sin', 'cos', 'tan', 'atan2', 'min', 'max', 'pow', 'floor', 'ceil'];
const kToken = /^\s*(?:([A-Za-z_]\w*)|(\d+\.?\d*(?:[eE][+-]?\d+)?|\.\d+(?:[eE][+-]?\d+)?)|(&&|\|\||[=!<>]=|[-+*/%<>!(),]))/;

// The branch names an expression uses; throws for anything outside the small language.
function parse(text, branches) {
   const used = new Set();
   let rest = text, js = '';
   while (rest.trim()) {
      const m = rest.match(kToken);
      if (!m) throw Error(`cannot read '${rest.trim()}' in '${text}'`);
      if (m[1]) {
         if (branches.includes(m[1])) used.add(m[1]);
         else if (!kFunctions.includes(m[1])) throw Error(`'${m[1]}' is not a branch of the tree`);
         js += ` ${m[1]}`;
      } else
         js += ` ${m[2] ?? (m[3] === '=' ? '==' : m[3])}`;
      rest = rest.slice(m[0].length);
   }
   return { used, js };
}

// Whether the cut reads an array branch: only then does it need this drawing.
export function needsElementwiseCut(tree, cut) {
   const arrays = tree.fBranches.arr.filter(b => b.fLeaves?.arr?.[0]?.fLeafCount).map(b => b.fName);
   return arrays.some(name => new RegExp(`\\b${name}\\b`).test(cut));
}

export async function drawWithCut(tree, exprText, cutText, nbins = 50) {
   const branches = tree.fBranches.arr.map(b => b.fName);
   const arrays = new Set(tree.fBranches.arr.filter(b => b.fLeaves?.arr?.[0]?.fLeafCount).map(b => b.fName));
   const expr = parse(exprText, branches), cut = parse(cutText, branches);
   const used = [...new Set([...expr.used, ...cut.used])];
   if (!expr.used.size) throw Error(`'${exprText}' uses no branch`);
   const math = `const { ${kFunctions.join(', ')} } = Math;`;
   const value = new Function(...used, `${math} return (${expr.js});`);
   const pass = new Function(...used, `${math} return (${cut.js || '1'});`);

   const values = [];
   const selector = new TSelector();
   for (const name of used) selector.addBranch(name);
   selector.Process = function () {
      const data = this.tgtobj;
      const lengths = used.filter(n => arrays.has(n)).map(n => data[n].length);
      const count = lengths.length ? Math.min(...lengths) : 1;
      for (let i = 0; i < count; i++) {
         const args = used.map(n => (arrays.has(n) ? data[n][i] : data[n]));
         if (pass(...args)) values.push(Number(value(...args)));
      }
   };
   await treeProcess(tree, selector);

   const finite = values.filter(Number.isFinite);
   let low = finite.length ? Math.min(...finite) : 0, high = finite.length ? Math.max(...finite) : 1;
   if (high <= low) { low -= 0.5; high += 0.5; }
   high += (high - low) * 1e-6; // the largest value inside the last bin
   const hist = createHistogram('TH1F', nbins);
   Object.assign(hist, { fName: 'htemp', fTitle: `${exprText} {${cutText}}` });
   Object.assign(hist.fXaxis, { fXmin: low, fXmax: high, fTitle: exprText });
   let sum = 0, sum2 = 0;
   for (const v of finite) {
      hist.fArray[1 + Math.floor((v - low) / (high - low) * nbins)] += 1;
      sum += v;
      sum2 += v * v;
   }
   Object.assign(hist, { fEntries: finite.length, fTsumw: finite.length, fTsumw2: finite.length, fTsumwx: sum, fTsumwx2: sum2 });
   return hist;
}
