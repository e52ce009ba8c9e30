// A chart's pens on a canvas of their own above uPlot's, which keeps the axes,
// the grid and the cursor. When the window scrolled by whole pixels over data
// that only grew at its end, the picture is moved and only the columns from the
// newest sample drawn before are drawn again; anything else draws the window.
import uPlot from '../lib/uPlot.esm.js';
import { PlotMap, linePath, stepPath } from './pen_paths.js';
import { indexOfX } from './time_index.js';

// A sample's line reaches into the columns beside its own and no further, so
// paths that start this many columns before a strip draw its pixels in full.
const LEAD_COLUMNS = 2;

// A canvas over the whole chart, below the cursor and the selection.
export function canvasAbove(u, className) {
  const canvas = document.createElement('canvas');
  canvas.className = className;
  canvas.style.cssText = 'position:absolute;left:0;top:0;width:100%;height:100%;pointer-events:none';
  u.over.before(canvas);
  return canvas;
}

// Gives canvas the pixel size of uPlot's own, which clears it when it changes.
export function fitCanvas(canvas, u) {
  const { width, height } = u.ctx.canvas;
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
}

// The plotting area from column `from` on, widened to whole pixels (its edges
// fall on half pixels at some device pixel ratios), so that moved and cleared
// pixels are never blended.
function pixelArea(box, from) {
  const left = Math.floor(box.left + from);
  const top = Math.floor(box.top);
  return { left, top, width: Math.ceil(box.left + box.width) - left, height: Math.ceil(box.top + box.height) - top };
}

export const Drawn = Object.freeze({ None: 'none', Strip: 'strip', Full: 'full' });

export class PenLayer {
  // pens: { color, step, range: [lower, upper] } of uPlot's series 1, 2, ...
  constructor(u, pens) {
    this.u = u;
    this.pens = pens;
    this.canvas = canvasAbove(u, 'chart-pens');
    this.ctx = this.canvas.getContext('2d');
    // What the picture shows: layout, era, scale, left edge and the data's ends.
    this.drawn = null;
  }

  // era: a token that stays the same while the data only grows at its end, or
  // null for data that may have changed anywhere. Answers what was drawn.
  draw(era) {
    const u = this.u;
    fitCanvas(this.canvas, u);
    const xs = u.data[0];
    const { min, max } = u.scales.x;
    const box = u.bbox;
    if (xs.length === 0 || !(box.width > 0) || !(max > min)) {
      if (this.drawn === null) return Drawn.None;
      this.ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
      this.drawn = null;
      return Drawn.Full;
    }
    const map = new PlotMap(box, min, max);
    const key = `${this.canvas.width}x${this.canvas.height}:${box.left},${box.top},${box.width},${box.height}:${u.series.map((s) => s.show)}`;
    const strip = this.strip(map, key, era, xs);
    this.drawn = { key, era, kx: map.kx, offset: map.offset, firstX: xs[0], lastX: xs[xs.length - 1] };
    if (strip === null) {
      this.ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
      this.paint(map, 0);
      return Drawn.Full;
    }
    if (strip.shift > 0) this.scroll(box, strip.shift);
    if (strip.from >= box.width) return Drawn.None;
    const area = pixelArea(box, strip.from);
    this.ctx.clearRect(area.left, area.top, area.width, area.height);
    this.paint(map, strip.from);
    return Drawn.Strip;
  }

  // The whole pixels the picture moves left and the first column to draw
  // again, or null when the picture cannot be kept.
  strip(map, key, era, xs) {
    const prev = this.drawn;
    if (prev === null || era === null || prev.era !== era || prev.key !== key) return null;
    const shift = map.offset - prev.offset;
    if (map.kx !== prev.kx || !Number.isInteger(shift) || shift < 0 || shift >= map.width) return null;
    const held = indexOfX(xs, prev.lastX);
    if (held < 0) return null;
    // Samples that left the data at its start may have been on view.
    if (xs[0] !== prev.firstX && map.column(xs[0]) >= -LEAD_COLUMNS) return null;
    if (held === xs.length - 1 && shift === 0) return { shift, from: map.width };
    return { shift, from: Math.max(0, Math.min(map.column(prev.lastX) - 1, map.width - shift)) };
  }

  scroll(box, shift) {
    const ctx = this.ctx;
    const { left, top, width, height } = pixelArea(box, 0);
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, width, height);
    ctx.clip();
    ctx.globalCompositeOperation = 'copy';
    ctx.drawImage(this.canvas, left + shift, top, width - shift, height, left, top, width - shift, height);
    ctx.restore();
  }

  // Draws the cleared columns from column `from` to the right edge of the plotting area.
  paint(map, from) {
    const u = this.u;
    const ctx = this.ctx;
    const xs = u.data[0];
    const area = pixelArea(map, from);
    ctx.save();
    ctx.beginPath();
    ctx.rect(area.left, area.top, area.width, area.height);
    ctx.clip();
    // As uPlot draws a line of odd width: on pixel centres.
    const lineWidth = Math.round(uPlot.pxRatio * 1000) / 1000;
    const offset = (lineWidth % 2) / 2;
    ctx.translate(offset, offset);
    ctx.lineWidth = lineWidth;
    ctx.lineJoin = 'round';
    ctx.lineCap = 'butt';
    const first = Math.max(0, map.firstIndexAt(xs, from - LEAD_COLUMNS) - 1);
    const last = Math.min(xs.length - 1, map.firstIndexAt(xs, map.width + LEAD_COLUMNS));
    this.pens.forEach((pen, i) => {
      if (!u.series[i + 1].show) return;
      const build = pen.step ? stepPath : linePath;
      ctx.strokeStyle = pen.color;
      ctx.stroke(build(xs, u.data[i + 1], first, last, map, pen.range));
    });
    ctx.restore();
  }
}
