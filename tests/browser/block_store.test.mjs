// The page's copy of the trend buffer: order, capacity, compaction and trimming.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BlockStore, joinIndex } from '../../html/js/block_store.js';

function filled(capacity, count) {
  const store = new BlockStore(capacity, 2);
  for (let i = 0; i < count; i++) store.append(i, 1000 + i, [i, -i]);
  return store;
}

test('keeps the newest blocks in order across compactions', () => {
  const cases = [
    { capacity: 5, count: 3, first: 0 },
    { capacity: 5, count: 5, first: 0 },
    { capacity: 5, count: 11, first: 6 },
    { capacity: 5, count: 23, first: 18 },
  ];
  for (const c of cases) {
    const store = filled(c.capacity, c.count);
    const [xs, a, b] = store.view([0, 1]);
    const expected = Array.from({ length: c.count - c.first }, (_, i) => c.first + i);
    assert.deepEqual(Array.from(xs), expected, `count ${c.count}`);
    assert.deepEqual(Array.from(a), expected);
    assert.deepEqual(Array.from(b), expected.map((v) => -v));
    assert.equal(store.lastId(), 1000 + c.count - 1);
    assert.equal(store.idAt(0), 1000 + c.first);
  }
});

test('blocks pushed out by the capacity take their events with them', () => {
  const store = new BlockStore(4, 1);
  for (let i = 0; i < 4; i++) {
    store.append(i, i, [i]);
    store.appendEvent({ x: i });
  }
  store.append(4, 4, [4]);
  store.append(5, 5, [5]);
  assert.deepEqual(Array.from(store.view([])[0]), [2, 3, 4, 5]);
  assert.deepEqual(store.events.map((e) => e.x), [2, 3]);
  store.clear();
  assert.equal(store.length, 0);
  assert.equal(store.lastId(), null);
  assert.equal(store.lastX(), null);
});

test('a buffer that started again joins the held blocks after the newest of them', () => {
  const cases = [
    { what: 'nothing held', times: [5, 6], lastX: null, from: 0 },
    { what: 'a new file after the held blocks', times: [11, 12, 13], lastX: 10, from: 0 },
    { what: 'overlap with the held blocks', times: [8, 9, 10, 11], lastX: 10, from: 3 },
    { what: 'nothing new', times: [9, 10], lastX: 10, from: 2 },
    { what: 'an empty buffer', times: [], lastX: 10, from: 0 },
    { what: 'the clock went back', times: [3, 4], lastX: 10, from: -1 },
  ];
  for (const c of cases) assert.equal(joinIndex(c.times, c.lastX), c.from, c.what);
});

test('values the recorder could not compute come out as null, which the chart draws as a gap', () => {
  const store = new BlockStore(4, 2);
  const cases = [
    [1, 10],
    [NaN, 20],
    [NaN, 30],
    [4, 40],
    [5, 50],
  ];
  cases.forEach((values, i) => store.append(i, 100 + i, values));
  const [xs, a, b] = store.view([0, 1]);
  assert.deepEqual(Array.from(xs), [1, 2, 3, 4]);
  assert.deepEqual(Array.from(a), [null, null, 4, 5]);
  assert.ok(b instanceof Float64Array, 'a pen without gaps stays a view');
  assert.deepEqual(Array.from(b), [20, 30, 40, 50]);
  store.append(5, 105, [6, 60]);
  store.append(6, 106, [7, 70]);
  const [, later] = store.view([0]);
  assert.ok(later instanceof Float64Array, 'a pen whose gaps left the store is a view again');
  assert.deepEqual(Array.from(later), [4, 5, 6, 7]);
});
