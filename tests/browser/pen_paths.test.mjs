// The pens' paths in device pixels: samples that share a column, gaps, and the
// property the live chart's partial drawing rests on: a path started just
// before a column draws from that column on exactly what the whole path draws.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PlotMap, linePath, stepPath } from '../../html/js/pen_paths.js';

// Records the commands the paths are built from.
globalThis.Path2D = class {
  constructor() {
    this.ops = [];
  }

  moveTo(x, y) {
    this.ops.push(`M${x},${y}`);
  }

  lineTo(x, y) {
    this.ops.push(`L${x},${y}`);
  }
};

// One column per second from time 0, left edge at 10; rows run 100 - value.
const MAP = new PlotMap({ left: 10, top: 0, width: 100, height: 100 }, 0, 100);
const RANGE = [0, 100];

test('samples in one column draw the span of their values, gaps break the line', () => {
  const cases = [
    { what: 'one sample a column', xs: [0, 1, 2], ys: [5, 6, 7], line: 'M10,95 L11,94 L12,93', step: 'M10,95 L11,95 L11,94 L12,94 L12,93 L12,93' },
    {
      what: 'three samples in column 0',
      xs: [0, 0.2, 0.4, 1],
      ys: [5, 1, 9, 4],
      line: 'M10,95 L10,99 L10,91 L10,91 L11,96',
      step: 'M10,95 L10,95 L10,99 L10,99 L10,91 L11,91 L11,96 L11,96',
    },
    { what: 'a missing value (null)', xs: [0, 1, 2, 3], ys: [5, null, 7, 8], line: 'M10,95 M12,93 L13,92', step: 'M10,95 L10,95 M12,93 L13,93 L13,92 L13,92' },
    { what: 'a missing value (NaN)', xs: [0, 1, 2], ys: [5, NaN, 7], line: 'M10,95 M12,93', step: 'M10,95 L10,95 M12,93 L12,93' },
    { what: 'a gap inside a column', xs: [0, 0.2, 0.4], ys: [5, null, 7], line: 'M10,95 M10,93', step: 'M10,95 L10,95 M10,93 L10,93' },
  ];
  for (const c of cases) {
    const last = c.xs.length - 1;
    assert.equal(linePath(c.xs, c.ys, 0, last, MAP, RANGE).ops.join(' '), c.line, `line: ${c.what}`);
    assert.equal(stepPath(c.xs, c.ys, 0, last, MAP, RANGE).ops.join(' '), c.step, `step: ${c.what}`);
  }
});

test('the first index of a column', () => {
  const xs = [-3, 0.2, 0.4, 0.6, 2.49, 2.51, 7];
  const cases = [
    { col: -10, index: 0 },
    { col: 0, index: 1 },
    { col: 1, index: 3 },
    { col: 2, index: 4 },
    { col: 3, index: 5 },
    { col: 4, index: 6 },
    { col: 8, index: 7 },
  ];
  for (const c of cases) assert.equal(MAP.firstIndexAt(xs, c.col), c.index, `column ${c.col}`);
});

// Several samples a column, runs of missing values and states that change.
function fixture() {
  const xs = [];
  const values = [];
  const states = [];
  for (let i = 0; i < 400; i++) {
    xs.push(i * 0.23 + (i % 7) * 0.01);
    const missing = (i >= 90 && i < 97) || i % 53 === 0;
    values.push(missing ? null : 50 + 40 * Math.sin(i / 9) + ((i * 37) % 11));
    states.push(missing ? null : (i >> 4) & 1);
  }
  return { xs, values, states };
}

// The commands of a path at and right of column col.
function from(path, col) {
  return path.ops.filter((op) => Number(op.slice(1).split(',')[0]) >= MAP.left + col);
}

test('a path started before a column draws that column on as the whole path does', () => {
  const { xs, values, states } = fixture();
  const last = xs.length - 1;
  for (const [what, build, ys] of [
    ['line', linePath, values],
    ['step', stepPath, states],
  ]) {
    const whole = build(xs, ys, 0, last, MAP, RANGE);
    for (const col of [1, 5, 20, 21, 22, 40, 60, 91]) {
      const start = Math.max(0, MAP.firstIndexAt(xs, col - 2) - 1);
      const part = build(xs, ys, start, last, MAP, RANGE);
      assert.deepEqual(from(part, col), from(whole, col), `${what} from column ${col}`);
    }
  }
});
