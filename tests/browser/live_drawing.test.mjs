// The live chart draws an incremental poll only where the chart changed. What
// it shows after many such polls must be what a chart drawn at once from the
// same data shows: across gaps in the values and in time, several blocks in
// one poll, a window change, a fixed window and the whole buffer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { startRecorder, REPO } from './recorder.mjs';
import { launch, openPage, screenshot, closeAll } from './browser.mjs';

const VANTRELD = process.env.VANTRELD || join(REPO, 'build', 'release', 'src', 'app', 'vantreld');
const CODE = 91;
// Pixels that may differ from the chart drawn at once (rounding of a sample
// that falls on a column boundary); a misplaced strip differs by hundreds.
const TOLERANCE_PX = 12;

// Line pens (AI from their input position, OI from their value, which can be
// missing) on ranges of their own, an unused pen and DI/DO steps.
function config() {
  const types = ['AI', 'OI', 'AI', 'OI', 'AI', '', 'AI', 'OI', 'AI', 'AI', 'OI', 'AI', 'AI', 'OI', 'DI', 'DO'];
  const colours = ['#d62728', '#1f77b4', '#2ca02c', '#9467bd', '#8c564b', '#000000', '#e377c2', '#7f7f7f'];
  const Pen = types.map((Type, i) => {
    const step = Type === 'DI' || Type === 'DO';
    return {
      ...{ Type, No: i, Name: `P${i}`, Comment: '', Color: colours[i % colours.length], Unit: '' },
      ...{ Span: 100, Zero: 0, Upper: step ? 2 + i - 14 : 100 - i, Lower: step ? -1 - i + 14 : i, Place: 1, On: '', Off: '' },
    };
  });
  return { Code: CODE, Speed: '100ms', PreTrigger: 0, PstTrigger: 0, Pen };
}

const EMPTY_ANSWER = {
  Code: CODE,
  TotalLength: 0,
  Length: 0,
  continueCode: -1,
  Monitor: { Time: [2026, 1, 1, 0, 0, 0, 0], Pen: Array.from({ length: 16 }, () => ({ BarColor: '#0000ff', Org: 0, Real: 0 })) },
  Comment: [],
};

let recorder;
let browser;
let session;

before(async () => {
  recorder = await startRecorder(VANTRELD);
  browser = await launch();
  session = await openPage(browser, recorder, { width: 1366, height: 850 });
  // The page's own polls get nothing: the test hands the live view its answers.
  await session.context.route('**/trendconfig.json', (route) => route.fulfill({ json: config() }));
  await session.context.route('**/trend.json*', (route) => route.fulfill({ json: EMPTY_ANSWER }));
  await session.page.goto(`${recorder.url}/#live`);
  await session.page.waitForFunction((code) => window.__vantrelApp?.views.live.code === code, CODE);
  await session.page.evaluate(async () => {
    const live = window.__vantrelApp.views.live;
    live.poller.stop();
    while (live.poller.inFlight) await new Promise((r) => setTimeout(r, 20));
  });
});

after(() => closeAll(browser, recorder));

// Runs the steps in the page and answers, after each step that asks to
// compare, how the live chart's pens differ from a chart drawn at once.
//   { history: n }             a whole answer of n blocks
//   { polls: [blocks, ...] }   incremental answers of that many blocks each
//   { skip: seconds }          the next block comes that much later (a time gap)
//   { missing: n }             the next n blocks have no OI, DI or DO values
//   { view: {...} }            the chart's view
//   { ahead: [back, forward] } a fixed window from back seconds before the
//                              newest block to forward seconds after it
//   { compare: name }
function drive(page, steps) {
  return page.evaluate(async (list) => {
    const live = window.__vantrelApp.views.live;
    const { TrendChart } = await import('/js/trend_chart.js');
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    const state = window.__drive ?? { block: 0, ms: Math.floor(Date.now() / 1000 - 3600) * 1000, missing: 0 };
    window.__drive = state;
    const parts = (ms) => {
      const d = new Date(ms);
      return [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds(), d.getMilliseconds()];
    };
    const wave = (p, b) => 50 + 35 * Math.sin(b / (40 + 9 * p) + p) + 6 * Math.sin(b * 1.9 + p);
    const nextBlock = () => {
      const b = state.block++;
      const missing = state.missing > 0;
      if (missing) state.missing--;
      const Real = live.pens.map((pen, p) => {
        if (pen.type === 'DI' || pen.type === 'DO') return missing ? null : (b >> (6 + p - 14)) & 1;
        return missing && pen.type === 'OI' ? null : wave(p, b);
      });
      const Org = live.pens.map((pen, p) => Math.round(wave(p, b) * 100));
      const block = { Id: 1000 + b, Time: parts(state.ms), Real, Org, Event: [] };
      state.ms += 100;
      return block;
    };
    const answer = (blocks, continueCode) => ({
      Code: live.code,
      // The recorder's buffer holds every block so far.
      TotalLength: live.store.length + blocks.length,
      Length: blocks.length,
      continueCode,
      Monitor: { Time: blocks[blocks.length - 1].Time, Pen: live.pens.map(() => ({ BarColor: '#0000ff', Org: 0, Real: 0 })) },
      Trend: blocks,
      Comment: [],
    });
    const pensOf = (chart) => chart.container.querySelector('canvas.chart-pens');
    const compare = async () => {
      const u = live.chart.u;
      const box = document.createElement('div');
      box.style.cssText = `position:fixed;left:0;top:0;width:${u.width}px;height:${u.height}px`;
      document.body.append(box);
      const whole = new TrendChart(box);
      whole.selected = live.chart.selected;
      whole.view = { ...live.chart.view };
      whole.setNow(live.chart.now);
      whole.setPens(live.chart.pens);
      // The plotting area takes its size at the chart's first drawing, and a
      // following window ends on a whole pixel of that size.
      await frame();
      whole.setData(live.chart.data);
      await frame();
      const a = pensOf(live.chart);
      const b = pensOf(whole);
      const { width, height } = a;
      const pa = a.getContext('2d').getImageData(0, 0, width, height).data;
      const pb = b.getContext('2d').getImageData(0, 0, b.width, b.height).data;
      let differ = 0;
      let inked = 0;
      for (let i = 0; i < pa.length; i += 4) {
        if (pa[i + 3] > 0) inked++;
        // Colours weighed by their cover: a faint edge pixel may take any hue.
        for (let c = 0; c < 4; c++) {
          const wa = c === 3 ? 255 : pa[i + 3];
          const wb = c === 3 ? 255 : pb[i + 3];
          if (Math.abs(pa[i + c] * wa - pb[i + c] * wb) > 24 * 255) {
            differ++;
            break;
          }
        }
      }
      const result = { size: `${width}x${height}`, wholeSize: `${b.width}x${b.height}`, range: [...live.chart.currentRange()], wholeRange: [...whole.currentRange()], differ, inked };
      whole.destroy();
      box.remove();
      return result;
    };
    const out = [];
    const fullDraws = () => window.__vantrelPerf.fullDraws.length;
    let drawsBefore = fullDraws();
    for (const step of list) {
      if (step.history) {
        const blocks = Array.from({ length: step.history }, nextBlock);
        await live.handle(answer(blocks, -1), false);
      } else if (step.polls) {
        for (const n of step.polls) await live.handle(answer(Array.from({ length: n }, nextBlock), live.code), true);
      } else if (step.skip) {
        state.block += step.skip * 10;
        state.ms += step.skip * 1000;
      } else if (step.missing) {
        state.missing = step.missing;
      } else if (step.view) {
        live.chart.setView(step.view);
      } else if (step.ahead) {
        const x = live.store.lastX();
        live.chart.setView({ mode: 'fixed', min: x - step.ahead[0], max: x + step.ahead[1] });
      } else if (step.compare) {
        await frame();
        out.push({ name: step.compare, fullDraws: fullDraws() - drawsBefore, ...(await compare()) });
        drawsBefore = fullDraws();
      }
    }
    return out;
  }, steps);
}

function ones(n) {
  return Array(n).fill(1);
}

test('a live chart drawn poll by poll shows what a chart drawn at once shows', async () => {
  const page = session.page;
  const results = await drive(page, [
    { view: { mode: 'follow', span: 600 } },
    { history: 7000 },
    { compare: 'a whole answer' },
    { polls: ones(20) },
    { missing: 25 },
    { polls: [...ones(15), 4, 7, 1, 3] },
    { skip: 40 },
    { polls: [...ones(10), 5, 1, 1, 9, 1] },
    { compare: '10 min window, polls across gaps' },
    { view: { mode: 'follow', span: 60 } },
    { polls: [...ones(30), 2, 2, 6] },
    { missing: 12 },
    { polls: ones(20) },
    { compare: '1 min window after a window change' },
    { ahead: [20, 10] },
    { polls: [...ones(8), 3] },
    { missing: 4 },
    { polls: [...ones(8), 3] },
    { compare: 'a fixed window that the polls fill' },
    { view: { mode: 'follow', span: 0 } },
    { polls: [1, 2] },
    { compare: 'the whole buffer' },
  ]);
  await screenshot(page, 'live-drawn-by-polls');
  for (const r of results) {
    const what = `${r.name}: ${JSON.stringify(r)}`;
    assert.equal(r.size, r.wholeSize, what);
    assert.deepEqual(r.range, r.wholeRange, what);
    assert.ok(r.inked > 5000, `the pens are drawn (${what})`);
    assert.ok(r.differ <= TOLERANCE_PX, what);
  }
  const drawn = Object.fromEntries(results.map((r) => [r.name, r.fullDraws]));
  // Polls in a following or fixed window draw no full picture; a new window does.
  assert.equal(drawn['10 min window, polls across gaps'], 0);
  assert.equal(drawn['1 min window after a window change'], 1);
  assert.equal(drawn['a fixed window that the polls fill'], 1);
  assert.ok(drawn['the whole buffer'] >= 2, 'a growing whole buffer is drawn again');
  assert.deepEqual(session.problems, []);
});
