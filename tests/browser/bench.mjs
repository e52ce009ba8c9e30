// Browser figures, measured in the page with performance.now():
//   - a full buffer of 50,000 blocks x 16 pens drawn,
//   - one incremental poll carrying one new block, handled and drawn,
//   - the JS heap over a stretch of live polling (VANTREL_BENCH_MINUTES, default 30).
// Usage: node tests/browser/bench.mjs [path/to/vantreld]
import { join } from 'node:path';
import { startRecorder, REPO } from './recorder.mjs';
import { launch, openPage, screenshot } from './browser.mjs';

const VANTRELD = process.argv[2] || process.env.VANTRELD || join(REPO, 'build', 'release', 'src', 'app', 'vantreld');
const MINUTES = Number(process.env.VANTREL_BENCH_MINUTES || 30);
const SAMPLE_EVERY_MS = 30000;

function quantile(list, q) {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function summary(list) {
  if (list.length === 0) return 'no samples';
  return `median ${quantile(list, 0.5).toFixed(2)} ms, p95 ${quantile(list, 0.95).toFixed(2)} ms, max ${quantile(list, 1).toFixed(2)} ms (n=${list.length})`;
}

const recorder = await startRecorder(VANTRELD);
const browser = await launch();
try {
  const { page, problems } = await openPage(browser, recorder);
  await page.goto(`${recorder.url}/#live`);
  await page.waitForFunction(() => window.__vantrelApp?.views.live.code !== null);

  // Synthetic full buffer through the page's own store, chart and poll handler.
  const figures = await page.evaluate(async () => {
    const live = window.__vantrelApp.views.live;
    live.poller.stop();
    const store = live.store;
    const blocks = store.capacity;
    const start = Date.now() / 1000 - blocks / 10;
    const values = new Float64Array(16);
    store.clear();
    for (let b = 0; b < blocks; b++) {
      // Pens 14 and 15 are the DI and DO steps of the test configuration.
      for (let p = 0; p < 16; p++) values[p] = p >= 14 ? (b >> (7 + p - 14)) & 1 : 50 + 40 * Math.sin(b / (200 + 37 * p) + p);
      store.append(start + b / 10, b, values);
    }
    const tick = () => new Promise((r) => queueMicrotask(r));
    const full = [];
    live.chart.setView({ mode: 'follow', span: 0 });
    for (let i = 0; i < 12; i++) {
      const t0 = performance.now();
      live.chart.setData(store.view(live.active));
      await tick();
      full.push(performance.now() - t0);
      await new Promise((r) => setTimeout(r, 50));
    }
    const incremental = async (span, count) => {
      live.chart.setView({ mode: 'follow', span });
      const out = [];
      let id = blocks;
      for (let i = 0; i < count; i++) {
        const d = new Date((start + id / 10) * 1000);
        const time = [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds(), d.getMilliseconds()];
        const pen = Array.from({ length: 16 }, (_, p) => ({ BarColor: '#0000ff', Org: 5000 + p, Real: 50 + p }));
        const text = JSON.stringify({
          Code: live.code, TotalLength: blocks, Length: 1, continueCode: live.code,
          Monitor: { Time: time, Pen: pen },
          Trend: [{ Id: id, Time: time, Real: pen.map((x) => x.Real), Org: pen.map((x) => x.Org), Event: [] }],
          Comment: [],
        });
        id++;
        const t0 = performance.now();
        await live.handle(JSON.parse(text), true);
        out.push(performance.now() - t0);
        await new Promise((r) => setTimeout(r, 20));
      }
      return out;
    };
    const follow10min = await incremental(600, 100);
    const followAll = await incremental(0, 50);
    return { full, follow10min, followAll };
  });
  await screenshot(page, 'bench-full-buffer');
  console.log(`full buffer 50000 x 16 drawn: ${summary(figures.full)}`);
  console.log(`incremental poll, 1 block, 10 min window of a full buffer: ${summary(figures.follow10min)}`);
  console.log(`incremental poll, 1 block, whole full buffer shown: ${summary(figures.followAll)}`);
  // Figures without a peer, for the table of scripts/bench.sh.
  console.log(`RATIO browser_poll_median_ms ${quantile(figures.follow10min, 0.5).toFixed(3)}`);
  console.log(`RATIO browser_poll_p95_ms ${quantile(figures.follow10min, 0.95).toFixed(3)}`);

  // Live polling against the recorder while it records at 100 ms.
  await page.reload();
  await page.waitForFunction(() => window.__vantrelApp?.views.live.code !== null);
  await recorder.record('start');
  const heap = async () =>
    page.evaluate(() => {
      window.gc?.();
      return performance.memory.usedJSHeapSize / 1048576;
    });
  const samples = [];
  const end = Date.now() + MINUTES * 60000;
  while (Date.now() < end) {
    await new Promise((r) => setTimeout(r, SAMPLE_EVERY_MS));
    const blocks = await page.evaluate(() => window.__vantrelApp.views.live.store.length);
    samples.push({ minute: ((MINUTES * 60000 - (end - Date.now())) / 60000).toFixed(1), heapMiB: (await heap()).toFixed(2), blocks });
  }
  const polls = await page.evaluate(() => window.__vantrelPerf.polls.filter((p) => !p.whole).map((p) => p.ms));
  console.log(`live incremental polls (real recorder, last ${polls.length}): ${summary(polls)}`);
  console.log(`heap over ${MINUTES} min of live polling (after gc):`);
  for (const s of samples) console.log(`  ${s.minute} min: ${s.heapMiB} MiB, ${s.blocks} blocks`);
  if (problems.length) console.log(`console problems: ${problems.join('; ')}`);
} finally {
  await browser.close();
  await recorder.stop();
  recorder.cleanup();
}
