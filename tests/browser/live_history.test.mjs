// The live trend of a recorder that writes short files: the time readout under
// the cursor (mouse and touch), the history the page keeps when the recorder's
// buffer starts again with the next file, and a time range drawn across files.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join, basename } from 'node:path';
import { startRecorder, filesBelow, REPO, SHORT_FILES } from './recorder.mjs';
import { launch, openPage, screenshot, waitFor, go, closeAll } from './browser.mjs';

const VANTRELD = process.env.VANTRELD || join(REPO, 'build', 'release', 'src', 'app', 'vantreld');
// A file of 1000 blocks at 100 ms takes 100 s; a slow sanitizer build may lag.
const FILE_WAIT_MS = 240000;
const TEN_MINUTES_S = 600;
// The readout in the page's language (ja-JP): 2026/12/14 00:45:12.345.
const READOUT = /(\d{4})\/(\d{2})\/(\d{2}) (\d{2}):(\d{2}):(\d{2})\.(\d{3})/;

let recorder;
let browser;
let session;

function readoutSeconds(text) {
  const m = READOUT.exec(text);
  assert.ok(m, `a time to the millisecond: ${text}`);
  const [y, mo, d, h, mi, s, ms] = m.slice(1).map(Number);
  return new Date(y, mo - 1, d, h, mi, s, ms).getTime() / 1000;
}

// Start time of a TRD file from its name (yyyymmddhhmmssmmm.TRD).
function fileStartSeconds(path) {
  const m = /^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})(\d{3})/.exec(basename(path));
  const [y, mo, d, h, mi, s, ms] = m.slice(1).map(Number);
  return new Date(y, mo - 1, d, h, mi, s, ms).getTime() / 1000;
}

function timeSeconds(parts) {
  const [y, mo, d, h, mi, s, ms] = parts;
  return new Date(y, mo - 1, d, h, mi, s, ms).getTime() / 1000;
}

// Client coordinates of the live chart at time x, halfway down.
async function chartPoint(page, x) {
  return page.evaluate((at) => {
    const { u } = window.__vantrelApp.views.live.chart;
    const box = u.over.getBoundingClientRect();
    return { x: box.left + u.valToPos(at, 'x'), y: box.top + box.height / 2 };
  }, x);
}

// Moves the mouse over the newest block that is not later than x and reads
// what the readout and the pen list say, and the block the cursor is on (a
// pixel may span several blocks). The chart is paused meanwhile, so that it
// does not move on under the mouse.
async function hover(page, x) {
  const at = await page.evaluate((want) => {
    const { store, chart } = window.__vantrelApp.views.live;
    chart.setPaused(true);
    let i = store.length - 1;
    while (i > 0 && store.xAt(i) > want) i--;
    return store.xAt(i);
  }, x);
  const point = await chartPoint(page, at);
  await page.mouse.move(point.x, point.y);
  await page.waitForSelector('#lv-chart .chart-readout:not([hidden])');
  const seen = {
    at,
    block: await page.evaluate(() => {
      const { u } = window.__vantrelApp.views.live.chart;
      return u.data[0][u.cursor.idx];
    }),
    readout: await page.textContent('#lv-chart .readout-time'),
    pens: await page.textContent('#lv-pens caption'),
  };
  await page.evaluate(() => window.__vantrelApp.views.live.chart.setPaused(false));
  return seen;
}

before(async () => {
  recorder = await startRecorder(VANTRELD, { record: SHORT_FILES });
  browser = await launch();
  session = await openPage(browser, recorder, { width: 1366, height: 850 });
  await session.page.goto(`${recorder.url}/#live`);
  await waitFor(() => session.page.evaluate(() => window.__vantrelApp.views.live.store.length >= 30), 'blocks in the live chart');
});

after(() => closeAll(browser, recorder));

test('the cursor reads out the time of the block under it, to the millisecond', async () => {
  const page = session.page;
  const first = await page.evaluate(() => window.__vantrelApp.views.live.store.xAt(5));
  const seen = await hover(page, first);
  assert.ok(Math.abs(seen.block - seen.at) < 0.5, `the cursor is on the hovered block: ${seen.block} for ${seen.at}`);
  assert.equal(readoutSeconds(seen.readout), seen.block, 'the readout beside the cursor');
  assert.equal(readoutSeconds(seen.pens), seen.block, 'the time above the pen values');
  assert.equal(await page.isVisible('#comment-dialog[open]'), false, 'hovering adds nothing');
  await screenshot(page, 'live-readout');
  await page.mouse.move(1, 1);
  await page.waitForSelector('#lv-chart .chart-readout', { state: 'hidden' });
  assert.match(await page.textContent('#lv-pens caption'), /最新/, 'away from the chart the pen list shows the latest values');
});

test('on a touch screen a tap shows the readout and a separate button adds the comment', async () => {
  const { context, page, problems } = await openPage(browser, recorder, { width: 820, height: 1180, touch: true });
  try {
    await page.goto(`${recorder.url}/#live`);
    await waitFor(() => page.evaluate(() => window.__vantrelApp.views.live.store.length >= 30), 'blocks on the tablet');
    await page.evaluate(() => window.__vantrelApp.views.live.chart.setPaused(true));
    const x = await page.evaluate(() => window.__vantrelApp.views.live.store.xAt(10));
    const point = await chartPoint(page, x);
    await page.touchscreen.tap(point.x, point.y);
    await page.waitForSelector('#lv-chart .readout-pick:not([hidden])');
    assert.equal(await page.isVisible('#comment-dialog[open]'), false, 'a tap does not open "Add comment"');
    const shown = readoutSeconds(await page.textContent('#lv-chart .readout-time'));
    assert.ok(Math.abs(shown - x) < 1, `the readout is at the tapped time: ${shown} for ${x}`);
    await screenshot(page, 'live-touch-readout');
    await page.tap('#lv-chart .readout-pick');
    await page.waitForSelector('#comment-dialog[open]');
    assert.equal(readoutSeconds(await page.textContent('#comment-at')), shown, 'the comment goes to the tapped block');
    await page.tap('#comment-cancel');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('the live trend keeps its history across a file change and joins the new buffer without a seam', async () => {
  const page = session.page;
  await page.click('#lv-spans [data-span="600"]');
  const files = await waitFor(
    () => {
      const found = filesBelow(recorder.data, 'TREND').filter((f) => f.endsWith('.TRD'));
      return found.length > 0 && found;
    },
    'the first TRD file',
    FILE_WAIT_MS,
  );
  const fileStart = fileStartSeconds(files[0]);
  // The page has joined the new buffer once it holds blocks of it beyond the file.
  const buffer = await waitFor(async () => {
    const trend = await recorder.json('/trend.json');
    if (!trend.Trend || trend.Trend.length < 20) return null;
    const firstOfBuffer = timeSeconds(trend.Trend[0].Time);
    const held = await page.evaluate((x) => window.__vantrelApp.views.live.store.lastX() > x + 1, firstOfBuffer);
    return held && { firstOfBuffer, firstId: trend.Trend[0].Id };
  }, 'blocks of the new file in the page');
  const kept = await page.evaluate(() => {
    const { store, chart } = window.__vantrelApp.views.live;
    let seams = 0;
    for (let i = 1; i < store.length; i++) {
      if (store.idAt(i) !== store.idAt(i - 1) + 1 || store.xAt(i) <= store.xAt(i - 1)) seams++;
    }
    return {
      first: store.xAt(0),
      length: store.length,
      seams,
      drawnFirst: chart.u.data[0][0],
      min: chart.u.scales.x.min,
      max: chart.u.scales.x.max,
      now: chart.now,
      pixels: chart.u.bbox.width,
    };
  });
  assert.ok(kept.first < buffer.firstOfBuffer - 60, 'blocks of the written file are still held');
  assert.ok(kept.first <= fileStart + 1, 'from the start of the written file');
  assert.equal(kept.seams, 0, 'no block lost or repeated where the new buffer joins');
  assert.equal(kept.drawnFirst, kept.first, 'the history is drawn');
  // It ends on the first whole pixel from there, so that it scrolls by whole pixels.
  const pixel = TEN_MINUTES_S / kept.pixels;
  assert.ok(kept.max - kept.now > -0.001 && kept.max - kept.now < pixel + 0.001, 'the span ends at the latest sample');
  assert.ok(Math.abs(kept.max - kept.min - TEN_MINUTES_S) < 0.001, 'over the chosen 10 minutes');

  // Hovering over data older than the file change reads its time.
  const seen = await hover(page, (kept.first + buffer.firstOfBuffer) / 2);
  const shown = readoutSeconds(seen.readout);
  assert.equal(shown, seen.block);
  assert.ok(Math.abs(seen.block - seen.at) < 2, `the cursor is on the hovered block: ${seen.block} for ${seen.at}`);
  assert.ok(shown >= fileStart && shown < buffer.firstOfBuffer, 'a time of the written file');
  await screenshot(page, 'live-history');

  // A comment there goes to the written file.
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForSelector('#comment-dialog[open]');
  await page.fill('#comment-text', 'Old note');
  await page.click('#comment-ok');
  await page.waitForSelector('#comment-dialog', { state: 'hidden' });
  const parts = files[0].split('/').slice(1);
  const name = parts.pop();
  const stored = await recorder.json(`/trend_file.json?${parts.map((p, i) => `s${i + 1}=${p}`).join('&')}&file=${name}`);
  const note = stored.COMMENT_DATA.find((c) => c.comment === 'Old note');
  assert.ok(note, 'the comment is in the file');
  assert.ok(timeSeconds(stored.TREND_DATA[note.pos].Time) < buffer.firstOfBuffer);
  await page.waitForSelector('#lv-events td:text("Old note")');

  // A page opened after the file change starts with the stored history too.
  const late = await openPage(browser, recorder);
  try {
    await late.page.goto(`${recorder.url}/#live`);
    await waitFor(() => late.page.evaluate(() => window.__vantrelApp.views.live.store.length > 0), 'the late page\'s first answer');
    const fresh = await late.page.evaluate(() => {
      const { store, comments } = window.__vantrelApp.views.live;
      let seams = 0;
      for (let i = 1; i < store.length; i++) {
        if (store.idAt(i) !== store.idAt(i - 1) + 1 || store.xAt(i) <= store.xAt(i - 1)) seams++;
      }
      return { first: store.xAt(0), seams, notes: comments.map((c) => c.message) };
    });
    assert.ok(Math.abs(fresh.first - fileStart) < 0.001, 'from the first sample of the stored file');
    assert.equal(fresh.seams, 0, 'the stored samples lead up to the buffer');
    assert.ok(fresh.notes.includes('Old note'), 'with the comments of the stored file');
    assert.deepEqual(late.problems, []);
  } finally {
    await late.context.close();
  }
});

test('a time range across files is drawn as one chart with the events of every file', async () => {
  const page = session.page;
  await go(page, 'record');
  await page.click('[data-rec="stop"]');
  await page.click('#confirm-ok');
  const files = await waitFor(() => {
    const found = filesBelow(recorder.data, 'TREND').filter((f) => f.endsWith('.TRD')).sort();
    return found.length >= 2 && found;
  }, 'the file written at the stop');
  const stored = [];
  for (const file of files) {
    const parts = file.split('/').slice(1);
    const name = parts.pop();
    stored.push(await recorder.json(`/trend_file.json?${parts.map((p, i) => `s${i + 1}=${p}`).join('&')}&file=${name}`));
  }
  const blocks = stored.reduce((n, f) => n + f.TREND_DATA.length, 0);
  // The range runs from the first file's start, to the second, up to a minute ahead; the events
  // of the files within it are the ones drawn.
  const from = Math.floor(fileStartSeconds(files[0]));
  const to = Math.floor(Date.now() / 1000 + 60);
  const events = stored
    .flatMap((f) => (f.EVENT_DATA || []).map((e) => timeSeconds(e.time)))
    .filter((x) => x >= from && x <= to)
    .sort((a, b) => a - b);
  const pieces = [];
  const onRequest = (request) => {
    if (request.url().includes('/trend_range.json')) pieces.push(new URL(request.url()).searchParams.get('cursor'));
  };
  page.on('request', onRequest);
  try {
    await go(page, 'stored');
    const local = (seconds) => {
      const d = new Date(seconds * 1000);
      const two = (n) => String(n).padStart(2, '0');
      return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
    };
    await page.fill('#st-from', local(from));
    await page.fill('#st-to', local(to));
    await page.click('#st-show');
    await page.waitForSelector('#st-file:not([hidden]) #st-chart .u-over');
    await waitFor(async () => (await page.textContent('#st-progress')).includes('2'), 'both files read');
  } finally {
    page.off('request', onRequest);
  }
  assert.deepEqual(pieces, ['0', '1'], 'one request per file');
  const drawn = await page.evaluate(() => {
    const { chart } = window.__vantrelApp.views.stored;
    const xs = Array.from(chart.u.data[0]);
    return {
      points: xs.length,
      rising: xs.every((x, i) => i === 0 || x > xs[i - 1]),
      series: chart.u.data.length - 1,
      events: chart.markers
        .filter((m) => m.kind === 'event')
        .map((m) => m.x)
        .sort((a, b) => a - b),
    };
  });
  assert.ok(stored.every((f) => f.TREND_DATA.length > 0));
  assert.equal(drawn.points, blocks, 'every block of both files');
  assert.ok(drawn.rising);
  assert.equal(drawn.series, 16);
  assert.ok(events.length > 0);
  assert.deepEqual(drawn.events, events, 'the events of both files, by time');
  await screenshot(page, 'stored-range');
});

test('the page raised no console errors', () => {
  assert.deepEqual(session.problems, []);
});
