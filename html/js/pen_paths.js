// The line of one pen over a range of its samples, in whole device pixels of
// the plotting area. Every path depends only on the samples of the columns it
// passes, so a path started a few columns early draws a strip of the area
// exactly as the path of the whole window does.
import { firstIndexFrom } from './time_index.js';

// Near-whole numbers of pixels within this are whole: the ends of a following
// window lie on whole pixels up to rounding.
const WHOLE_PIXEL_SLACK = 1e-3;

// Columns count from the area's left edge, rows from its top. A sample's column
// is its time times the scale less the edge's, so that it stays the same when
// the window scrolls by whole pixels: the window's ends carry rounding errors,
// which would move a sample on a column boundary between the columns from one
// poll to the next.
export class PlotMap {
  constructor(box, min, max) {
    this.left = box.left;
    this.top = box.top;
    this.width = box.width;
    this.height = box.height;
    // The span to the microsecond, for the same reason.
    this.kx = box.width / (Math.round((max - min) * 1e6) / 1e6 || max - min);
    const edge = min * this.kx;
    this.offset = Math.abs(edge - Math.round(edge)) < WHOLE_PIXEL_SLACK ? Math.round(edge) : edge;
  }

  column(x) {
    return Math.round(x * this.kx - this.offset);
  }

  // The first index whose time falls in column col or later; xs.length when none does.
  firstIndexAt(xs, col) {
    let i = firstIndexFrom(xs, (col - 0.5 + this.offset) / this.kx);
    while (i > 0 && this.column(xs[i - 1]) >= col) i--;
    while (i < xs.length && this.column(xs[i]) < col) i++;
    return i;
  }

  rows([lower, upper]) {
    const ky = this.height / (upper - lower || 1);
    const bottom = this.top + this.height;
    return (v) => Math.round(bottom - (v - lower) * ky);
  }
}

function isGap(v) {
  return v == null || Number.isNaN(v);
}

// Samples that share a column draw one vertical line over their values, joined
// to the columns beside at the first and last of them, which is what a line
// through every sample shows, at the cost of one column.
export function linePath(xs, ys, from, to, map, range) {
  const path = new Path2D();
  const row = map.rows(range);
  let col = 0;
  let first = 0;
  let low = 0;
  let high = 0;
  let last = 0;
  let gathering = false;
  let joined = false;
  let afterGap = true;
  const flush = () => {
    const x = map.left + col;
    if (joined) path.lineTo(x, row(first));
    else path.moveTo(x, row(first));
    if (low !== high) {
      path.lineTo(x, row(low));
      path.lineTo(x, row(high));
      path.lineTo(x, row(last));
    }
  };
  for (let i = from; i <= to; i++) {
    const v = ys[i];
    if (isGap(v)) {
      if (gathering) flush();
      gathering = false;
      afterGap = true;
      continue;
    }
    const c = map.column(xs[i]);
    if (gathering && c === col) {
      if (v < low) low = v;
      else if (v > high) high = v;
      last = v;
      continue;
    }
    if (gathering) flush();
    gathering = true;
    joined = !afterGap;
    afterGap = false;
    col = c;
    first = low = high = last = v;
  }
  if (gathering) flush();
  return path;
}

// DI/DO states as steps, with a corner only where the drawn level changes, so
// that a long buffer of few state changes stays a short path.
export function stepPath(xs, ys, from, to, map, range) {
  const path = new Path2D();
  const row = map.rows(range);
  let prevY = null;
  let lastX = 0;
  for (let i = from; i <= to; i++) {
    const v = ys[i];
    if (isGap(v)) {
      // A gap: the level before it ends at its last point.
      if (prevY !== null) path.lineTo(lastX, prevY);
      prevY = null;
      continue;
    }
    const x = map.left + map.column(xs[i]);
    const y = row(v);
    if (prevY === null) {
      path.moveTo(x, y);
    } else if (y !== prevY) {
      path.lineTo(x, prevY);
      path.lineTo(x, y);
    }
    prevY = y;
    lastX = x;
  }
  if (prevY !== null) path.lineTo(lastX, prevY);
  return path;
}
