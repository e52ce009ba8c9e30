// The browser's copy of the recorder's trend: times, ids and pen values in
// preallocated typed arrays, so that polling for hours allocates nothing that
// grows. It outlives the recorder's buffer, which starts again with every file,
// so the newest blocks here are the recorder's buffer and older ones are the
// history the page has already shown. Room is twice the capacity; the live part
// is moved to the front when the end is reached, which costs one copy per
// `capacity` blocks.
export const BUFFER_BLOCKS = 50000;
export const PEN_COUNT = 16;

export class BlockStore {
  constructor(capacity = BUFFER_BLOCKS, penCount = PEN_COUNT) {
    this.capacity = capacity;
    this.room = capacity * 2;
    this.xs = new Float64Array(this.room);
    this.ids = new Float64Array(this.room);
    this.ys = Array.from({ length: penCount }, () => new Float64Array(this.room));
    // NaN values held per pen, so that a view finds the pens with gaps without a search.
    this.gaps = new Int32Array(penCount);
    this.start = 0;
    this.end = 0;
    this.events = [];
    // Counts the clears: while it stays, blocks are only added at the end
    // (and dropped at the start).
    this.era = 0;
  }

  get length() {
    return this.end - this.start;
  }

  clear() {
    this.era++;
    this.start = 0;
    this.end = 0;
    this.events = [];
    this.gaps.fill(0);
  }

  // values: one number per pen, NaN where the recorder had none.
  append(x, id, values) {
    if (this.end === this.room) this.compact();
    const i = this.end;
    this.xs[i] = x;
    this.ids[i] = id;
    for (let p = 0; p < this.ys.length; p++) {
      const y = this.ys[p];
      y[i] = values[p];
      if (Number.isNaN(y[i])) this.gaps[p]++;
    }
    this.end++;
    if (this.length > this.capacity) {
      for (let p = 0; p < this.ys.length; p++) {
        if (Number.isNaN(this.ys[p][this.start])) this.gaps[p]--;
      }
      this.start++;
      this.dropOldEvents();
    }
  }

  // event: { x, ... } of a block already appended.
  appendEvent(event) {
    this.events.push(event);
  }

  compact() {
    const n = this.length;
    this.xs.copyWithin(0, this.start, this.end);
    this.ids.copyWithin(0, this.start, this.end);
    for (const y of this.ys) y.copyWithin(0, this.start, this.end);
    this.start = 0;
    this.end = n;
  }

  dropOldEvents() {
    const first = this.length > 0 ? this.xs[this.start] : Infinity;
    if (this.events.length > 0 && this.events[0].x < first) {
      this.events = this.events.filter((e) => e.x >= first);
    }
  }

  xAt(pos) {
    return this.xs[this.start + pos];
  }

  idAt(pos) {
    return this.ids[this.start + pos];
  }

  lastId() {
    return this.length > 0 ? this.ids[this.end - 1] : null;
  }

  lastX() {
    return this.length > 0 ? this.xs[this.end - 1] : null;
  }

  // [xs, ys of the given pens] as views without copying, except that a pen
  // with NaN values comes as a copy with null there, as uPlot takes a missing value.
  view(penIndexes) {
    const out = [this.xs.subarray(this.start, this.end)];
    for (const p of penIndexes) {
      const values = this.ys[p].subarray(this.start, this.end);
      out.push(this.gaps[p] > 0 ? withGaps(values) : values);
    }
    return out;
  }
}

function withGaps(values) {
  return Array.from(values, (v) => (Number.isNaN(v) ? null : v));
}

// Where a whole answer of the recorder (its buffer from the first block) joins
// the blocks held: the index of its first block newer than lastX, the newest
// held. The recorder's buffer starts again with each file, so the older held
// blocks stay as history. An answer that ends before lastX (the recorder's
// clock went back) gives -1: the held blocks do not lead up to it.
export function joinIndex(times, lastX) {
  if (lastX === null || times.length === 0) return 0;
  if (times[times.length - 1] < lastX) return -1;
  let i = 0;
  while (i < times.length && times[i] <= lastX) i++;
  return i;
}
