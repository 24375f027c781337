// JSROOT drawing of Norrik's events and set-ups: every pad of every detector in 3D (drag to
// turn the view), the hits' pads filled with a colour for their value and a colour scale,
// and reconstructed tracks and clusters when the event carries them.
import { addDrawFunc, ObjectPainter } from './jsroot/modules/main.mjs';

const kSvg = 'http://www.w3.org/2000/svg';

function svg(tag, attributes = {}, parent = null) {
   const e = document.createElementNS(kSvg, tag);
   for (const [name, value] of Object.entries(attributes)) e.setAttribute(name, value);
   if (parent) parent.append(e);
   return e;
}

const items = array => (array?.arr ?? []).filter(x => x);

// Colours of the scale, low to high (a perceptually even blue-green-yellow ramp).
const kRamp = [[68, 1, 84], [59, 82, 139], [33, 145, 140], [94, 201, 98], [253, 231, 37]];
function rampColor(t) {
   const x = Math.min(1, Math.max(0, t)) * (kRamp.length - 1);
   const i = Math.min(kRamp.length - 2, Math.floor(x)), f = x - i;
   const c = kRamp[i].map((v, k) => Math.round(v + f * (kRamp[i + 1][k] - v)));
   return `rgb(${c.join(',')})`;
}

// The event's tracks and clusters: those the page found for it (event.$reco, from the trees
// of norrik analyse) and any member of the event named after them.
function reconstructed(event) {
   const found = { tracks: [...(event.$reco?.tracks ?? [])], clusters: [...(event.$reco?.clusters ?? [])] };
   for (const [name, value] of Object.entries(event)) {
      if (name === 'fFamilyList' || name.startsWith('$') || !value || typeof value !== 'object') continue;
      const list = Array.isArray(value.arr) ? items(value) : [value];
      const kind = /track/i.test(name) ? 'tracks' : /cluster/i.test(name) ? 'clusters' : null;
      if (kind) found[kind].push(...list);
   }
   return found;
}

// The points of a track: a polyline (fP, fN), arrays fX/fY/fZ, or a point and a direction.
function trackPoints(track, zmin, zmax) {
   if (track.fP && track.fN) {
      const p = [];
      for (let i = 0; i < track.fN; i++) p.push([track.fP[3 * i], track.fP[3 * i + 1], track.fP[3 * i + 2]]);
      return p;
   }
   if (track.fX?.length && track.fY?.length && track.fZ?.length)
      return Array.from(track.fX, (x, i) => [x, track.fY[i], track.fZ[i]]);
   const par = track.fPar?.length === 4 ? track.fPar : null; // TKaTrack: x0, tx, y0, ty
   const x0 = par ? par[0] : track.fX0 ?? track.fX, y0 = par ? par[2] : track.fY0 ?? track.fY, z0 = track.fZ0 ?? 0;
   const tx = par ? par[1] : track.fTx ?? track.fSlopeX ?? track.fDx, ty = par ? par[3] : track.fTy ?? track.fSlopeY ?? track.fDy;
   if ([x0, y0, tx, ty].every(Number.isFinite))
      return [zmin, zmax].map(z => [x0 + tx * (z - z0), y0 + ty * (z - z0), z]);
   return [];
}

function clusterPoint(cluster) {
   const x = cluster.fX ?? cluster.fXcent, y = cluster.fY ?? cluster.fYcent, z = cluster.fZ ?? cluster.fZcent;
   return [x, y, z].every(Number.isFinite) ? [x, y, z] : null;
}

// Pads with their hit values, from the event's families, detectors, pads and hits.
function collectPads(event) {
   const pads = [], values = new Map();
   for (const family of items(event.fFamilyList))
      for (const detector of items(family.fDetectorList)) {
         for (const pad of items(detector.fPadList))
            if (pad.fX && pad.fActive !== false) pads.push(pad);
         for (const hit of items(detector.fDetHitList))
            if (hit.fPad) values.set(hit.fPad, (values.get(hit.fPad) ?? 0) + hit.fValue);
      }
   return { pads, values };
}

class NorrikEventPainter extends ObjectPainter {
   constructor(dom, event, opt) {
      super(dom, event, opt);
      this.theta = 25;
      this.phi = -35;
   }

   render() {
      const event = this.getObject();
      const dom = this.selectDom().node();
      dom.replaceChildren();
      const width = dom.clientWidth || 480, height = dom.clientHeight || 360;
      const { pads, values } = collectPads(event);
      const reco = reconstructed(event);
      const corners = pads.flatMap(p => [0, 1, 2, 3].map(i => [p.fX[i], p.fY[i], p.fZ[i]]));
      const bounds = [0, 1, 2].map(k => [Math.min(...corners.map(c => c[k])), Math.max(...corners.map(c => c[k]))]);
      const centre = bounds.map(([a, b]) => (a + b) / 2);
      const extent = Math.max(1e-9, ...bounds.map(([a, b]) => b - a));

      const th = this.theta * Math.PI / 180, ph = this.phi * Math.PI / 180;
      // The beam (z) runs to the right; turned by phi about y, then tilted by theta about x.
      const turn = ([x, y, z]) => {
         const dx = x - centre[0], dy = y - centre[1], dz = z - centre[2];
         const u = dz * Math.cos(ph) - dx * Math.sin(ph), w = dz * Math.sin(ph) + dx * Math.cos(ph);
         return [u, dy * Math.cos(th) - w * Math.sin(th), dy * Math.sin(th) + w * Math.cos(th)];
      };
      // The set-up fills the area left of the colour scale, below the title.
      const turned = corners.map(turn);
      const us = turned.map(t => t[0]), vs = turned.map(t => t[1]);
      const [umin, umax, vlow, vhigh] = [Math.min(...us), Math.max(...us), Math.min(...vs), Math.max(...vs)];
      const area = { left: 12, top: 28, width: width - 100, height: height - 40 };
      const scale = Math.min(area.width / Math.max(umax - umin, extent * 1e-3), area.height / Math.max(vhigh - vlow, extent * 1e-3));
      const du = area.left + (area.width - (umax - umin) * scale) / 2, dv = area.top + (area.height - (vhigh - vlow) * scale) / 2;
      const project = p => {
         const [u, v, depth] = turn(p);
         return [du + (u - umin) * scale, dv + (vhigh - v) * scale, depth];
      };

      const root = svg('svg', { width, height, viewBox: `0 0 ${width} ${height}`, 'data-norrik': 'event3d' }, dom);
      svg('rect', { width, height, fill: 'white' }, root);
      const scene = svg('g', {}, root);
      const hitValues = [...values.values()];
      const vmin = hitValues.length ? Math.min(...hitValues) : 0, vmax = hitValues.length ? Math.max(...hitValues) : 1;
      const norm = v => vmax > vmin ? (v - vmin) / (vmax - vmin) : 1;

      const drawn = pads.map(pad => {
         const points = [0, 1, 2, 3].map(i => project([pad.fX[i], pad.fY[i], pad.fZ[i]]));
         return { pad, points, depth: points.reduce((s, p) => s + p[2], 0) / 4 };
      });
      // Far pads first; hit pads over empty ones at the same place.
      drawn.sort((a, b) => (values.has(a.pad) - values.has(b.pad)) || (b.depth - a.depth));
      for (const { pad, points } of drawn) {
         const hit = values.has(pad);
         svg('polygon', {
            points: points.map(p => `${p[0].toFixed(1)},${p[1].toFixed(1)}`).join(' '),
            fill: hit ? rampColor(norm(values.get(pad))) : 'none',
            stroke: hit ? '#333' : '#b8bec8', 'stroke-width': hit ? 0.6 : 0.4,
            class: hit ? 'hit' : 'pad'
         }, scene).append(Object.assign(svg('title'), { textContent: hit ? `pad ${pad.fID}: ${values.get(pad).toFixed(1)}` : `pad ${pad.fID}` }));
      }
      const zRange = bounds[2];
      for (const track of reco.tracks) {
         const p = trackPoints(track, zRange[0], zRange[1]).map(project);
         if (p.length > 1)
            svg('polyline', { points: p.map(q => `${q[0]},${q[1]}`).join(' '), fill: 'none', stroke: '#d62728', 'stroke-width': 1.5, class: 'track' }, scene);
      }
      for (const cluster of reco.clusters) {
         const c = clusterPoint(cluster);
         if (c) {
            const [x, y] = project(c);
            svg('circle', { cx: x, cy: y, r: 3, fill: 'none', stroke: '#ff7f0e', 'stroke-width': 1.5, class: 'cluster' }, scene);
         }
      }
      this.drawAxes(root, project, bounds, extent);
      this.drawScale(root, width, height, vmin, vmax, hitValues.length);
      const title = `${event.fName || 'event'}: run ${event.fRun}, event ${event.fEvent}, ${pads.length} pads, ${hitValues.length} hits` +
                    (reco.tracks.length ? `, ${reco.tracks.length} tracks` : '') + (reco.clusters.length ? `, ${reco.clusters.length} clusters` : '');
      svg('text', { x: 6, y: 14, 'font-size': 12, 'font-family': 'sans-serif' }, root).textContent = title;
      dom.dataset.pads = pads.length;
      dom.dataset.hits = hitValues.length;
      dom.dataset.tracks = reco.tracks.length;
      dom.dataset.clusters = reco.clusters.length;
      this.enableTurning(root);
   }

   drawAxes(root, project, bounds, extent) {
      const origin = bounds.map(b => b[0]);
      const length = 0.15 * extent;
      const g = svg('g', { 'font-size': 11, 'font-family': 'sans-serif' }, root);
      ['x', 'y', 'z'].forEach((label, k) => {
         const end = origin.slice();
         end[k] += length;
         const [a, b] = [project(origin), project(end)];
         svg('line', { x1: a[0], y1: a[1], x2: b[0], y2: b[1], stroke: '#555' }, g);
         svg('text', { x: b[0] + 3, y: b[1] + 3 }, g).textContent = label;
      });
   }

   drawScale(root, width, height, vmin, vmax, count) {
      const x = width - 60, top = 30, bottom = height - 30, steps = 40;
      const g = svg('g', { class: 'scale', 'font-size': 10, 'font-family': 'sans-serif' }, root);
      for (let i = 0; i < steps; i++)
         svg('rect', { x, y: bottom - (i + 1) * (bottom - top) / steps, width: 14, height: (bottom - top) / steps + 0.5, fill: rampColor(i / (steps - 1)) }, g);
      svg('rect', { x, y: top, width: 14, height: bottom - top, fill: 'none', stroke: '#333', 'stroke-width': 0.5 }, g);
      for (let i = 0; i <= 4; i++) {
         const v = vmin + (vmax - vmin) * i / 4, y = bottom - (bottom - top) * i / 4;
         svg('text', { x: x + 17, y: y + 3 }, g).textContent = count ? v.toPrecision(3) : '';
      }
      svg('text', { x: x - 4, y: top - 8 }, g).textContent = count ? 'hit value' : 'no hits';
   }

   enableTurning(root) {
      root.style.cursor = 'grab';
      root.onpointerdown = e => {
         const start = [e.clientX, e.clientY, this.phi, this.theta];
         root.setPointerCapture(e.pointerId);
         root.onpointermove = m => {
            this.phi = start[2] + (m.clientX - start[0]) * 0.5;
            this.theta = Math.max(-89, Math.min(89, start[3] + (m.clientY - start[1]) * 0.5));
            this.render();
         };
         root.onpointerup = () => { root.onpointermove = null; };
      };
   }

   redraw() {
      this.render();
      return this;
   }
}

async function drawEvent(dom, event, opt) {
   const painter = new NorrikEventPainter(dom, event, opt);
   painter.render();
   painter.setTopPainter?.();
   return painter;
}

// A detector or family drawn alone: the event it belongs to.
function drawOwner(member) {
   return (dom, obj, opt) => obj[member] ? drawEvent(dom, obj[member], opt) : drawNote(dom, obj);
}

function drawNote(dom, obj) {
   const painter = new ObjectPainter(dom, obj);
   const node = painter.selectDom().node();
   node.replaceChildren();
   node.append(Object.assign(document.createElement('p'), { textContent: `${obj._typename}: a set-up marker, with no geometry of its own` }));
   return painter;
}

addDrawFunc({ name: 'TKaEvent', func: drawEvent });
for (const name of ['TKaDetector', 'TKaSarnDetector', 'TKaTeleDetector'])
   addDrawFunc({ name, func: drawOwner('fEventPointer') });
for (const name of ['TKaDetFamily', 'TKaSarnFamily', 'TKaTeleFamily', 'TKaRK53Family'])
   addDrawFunc({ name, func: drawOwner('fEvent') });
addDrawFunc({ name: 'TKaSetup', func: drawNote });
