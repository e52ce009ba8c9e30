// End-to-end checks of the browser application against a real vantreld on the
// demo unit. VANTRELD names the program (default: the release tree's build).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { fetchOnce, filesBelow, REPO, SEEDED_REPORT } from './recorder.mjs';
import { openOverview, openPage, screenshot, waitFor, go as goTo, closeAll, openStoredFile } from './browser.mjs';

const VANTRELD = process.env.VANTRELD || join(REPO, 'build', 'release', 'src', 'app', 'vantreld');

let recorder;
let browser;
let session;

const api = (path) => recorder.json(path);
const go = (view) => goTo(session.page, view);

// Clicks near the newest data of a chart's plotting area (the live chart keeps
// older blocks than the recorder's buffer holds) and adds a comment there.
async function commentOnChart(box, text) {
  const page = session.page;
  const over = page.locator(`${box} .u-over`);
  const area = await over.boundingBox();
  await page.mouse.move(area.x + area.width * 0.95, area.y + area.height * 0.5);
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForSelector('#comment-dialog[open]');
  await page.fill('#comment-text', text);
  await page.click('#comment-ok');
  await page.waitForSelector('#comment-dialog', { state: 'hidden' });
}

before(async () => {
  ({ recorder, browser, session } = await openOverview(VANTRELD));
});

after(() => closeAll(browser, recorder));

test('Basic authentication guards pages and data', async () => {
  const cases = [
    { auth: null, status: 401 },
    { auth: `Basic ${Buffer.from(`${recorder.login}:wrong`).toString('base64')}`, status: 401 },
    { auth: recorder.auth, status: 200 },
  ];
  for (const path of ['/', '/js/app.js', '/trend_status.json']) {
    for (const c of cases) {
      const r = await fetchOnce(`${recorder.url}${path}`, { headers: c.auth ? { Authorization: c.auth } : {} });
      assert.equal(r.status, c.status, `${path} with ${c.auth ? 'credentials' : 'none'}`);
      await r.arrayBuffer();
    }
  }
  const lib = await fetchOnce(`${recorder.url}/lib/uPlot.esm.js`, { headers: { Authorization: recorder.auth } });
  assert.equal(lib.status, 200, 'the chart library is served from the html folder');
});

test('overview shows every channel and its values change', async () => {
  const page = session.page;
  await go('overview');
  const counts = await page.evaluate(() => ['ov-ai', 'ov-oi', 'ov-di', 'ov-do'].map((id) => document.querySelectorAll(`#${id} .card`).length));
  assert.deepEqual(counts, [16, 16, 2, 2]);
  // The test settings give no OI a function: they are left out until the switch shows them.
  const shownOi = () => page.$$eval('#ov-oi .card', (cards) => cards.filter((c) => !c.hidden).length);
  await waitFor(async () => (await shownOi()) === 0, 'OI cards without a function left out');
  await page.check('#ov-unused');
  assert.equal(await shownOi(), 16);
  await page.uncheck('#ov-unused');
  assert.equal(await shownOi(), 0);
  const read = () => page.$$eval('#ov-ai .card .value', (nodes) => nodes.map((n) => n.textContent));
  const first = await read();
  assert.ok(first.every((v) => /^-?\d+(\.\d+)?$/.test(v)), `AI values are numbers: ${first}`);
  await waitFor(async () => (await read()).some((v, i) => v !== first[i]), 'changing AI values');
  // AI1 has alarm zones: its card names the zone in the zone's colour.
  const zone = await page.textContent('[data-ch="AI1"] .badge');
  assert.ok(['LOW', 'NORMAL', 'HIGH'].includes(zone), `AI1 zone: ${zone}`);
  assert.equal(await page.textContent('[data-ch="AI1"] .ch-name'), 'Boiler');
  assert.equal(await page.textContent('[data-ch="AI1"] .ch-comment'), 'Steam drum');
  assert.deepEqual(
    await page.$$eval('[data-ch="AI2"] .ch-name, [data-ch="AI2"] .ch-comment', (n) => n.map((x) => x.textContent)),
    ['', ''],
    'a default name that repeats the channel tag is shown once',
  );
  assert.equal(await page.textContent('[data-ch="AI1"] .unit'), 'kPa');
  const status = await page.textContent('#st-link-value');
  assert.ok(status.length > 0);
  assert.notEqual(await page.textContent('#st-time-value'), '--');
  await screenshot(page, 'overview');
});

// WCAG contrast of two computed colours "rgb(r, g, b)".
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, bl] = css.match(/\d+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

test('DI and DO states are in view at 1366x850 and their badges read at 4.5:1 or better', async () => {
  const page = session.page;
  await page.setViewportSize({ width: 1366, height: 850 });
  try {
    await go('overview');
    const badges = await page.$$eval('#ov-di .value, #ov-do .value', (nodes) =>
      nodes.map((n) => {
        const style = getComputedStyle(n);
        return { text: n.textContent, fg: style.color, bg: style.backgroundColor, bottom: n.getBoundingClientRect().bottom };
      }),
    );
    assert.equal(badges.length, 4);
    for (const b of badges) {
      assert.ok(b.bottom <= 850, `${b.text} is below the fold`);
      assert.ok(contrast(b.fg, b.bg) >= 4.5, `${b.text}: ${b.fg} on ${b.bg}`);
    }
  } finally {
    await page.setViewportSize({ width: 1280, height: 800 });
  }
});

test('the zone panel lists the channels in a named zone with the zone colour and since when', async () => {
  const page = session.page;
  await go('overview');
  await page.waitForSelector('#ov-alarms:not([hidden]) [data-alarm="AI1"]');
  const row = await page.$eval('[data-alarm="AI1"]', (tr) => ({
    cells: [...tr.cells].map((td) => td.textContent),
    zoneColor: getComputedStyle(tr.querySelector('.badge')).backgroundColor,
  }));
  assert.deepEqual(row.cells.slice(1, 3), ['AI1', 'Boiler']);
  assert.ok(['LOW', 'NORMAL', 'HIGH'].includes(row.cells[3]), row.cells[3]);
  const card = await page.$eval('[data-ch="AI1"] .badge', (b) => getComputedStyle(b).backgroundColor);
  assert.equal(row.zoneColor, card, 'the same colour as the card');
  assert.match(row.cells[5], /\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}:\d{2}/);
  // A zone change seen by the page is dated at the change.
  const first = row.cells[3];
  const changed = await waitFor(async () => {
    const cells = await page.$eval('[data-alarm="AI1"]', (tr) => [...tr.cells].map((td) => td.textContent));
    return cells[3] !== first && cells;
  }, 'a zone change of AI1');
  assert.match(changed[5], /^\d{4}/, 'a change seen by the page has its own time');
  assert.equal(await page.$('[data-alarm="AI2"]'), null, 'channels without zones are not listed');
  await screenshot(page, 'overview-zones');
});

test('a zone stays highlighted until acknowledged; the acknowledgement names who and from where', async () => {
  const { context, page, problems } = await openPage(browser, recorder);
  // A fixed overview in which AI1 stays in its HIGH zone.
  const overview = await api('/over_view.json');
  overview.AI[0] = { ...overview.AI[0], Zone: 'HIGH', Color: '#d0312d' };
  await context.route('**/over_view.json', (route) => route.fulfill({ json: overview }));
  await context.route('**/event.json', (route) => route.fulfill({ json: { Event: [] } }));
  try {
    await page.goto(`${recorder.url}/#overview`);
    await page.waitForSelector('[data-alarm="AI1"].unacked button.ack');
    await screenshot(page, 'overview-unacknowledged');
    const refused = await page.evaluate(async () => (await fetch('/alarm_ack.txt', { method: 'POST', body: 'AI1\tHIGH\t' })).status);
    assert.equal(refused, 400, 'a request without the page\'s header is refused');
    await page.click('[data-alarm="AI1"] button.ack');
    await page.waitForSelector('[data-alarm="AI1"].acked');
    assert.match(await page.textContent('[data-alarm="AI1"] td:last-child'), new RegExp(`^✓ ${recorder.login} \\d{4}/`));
    const acks = (await api('/alarm_ack.json')).Ack;
    assert.equal(acks.length, 1);
    assert.deepEqual([acks[0].User, acks[0].Address, acks[0].Channel, acks[0].Zone], [recorder.login, '127.0.0.1', 'AI1', 'HIGH']);
    assert.deepEqual(problems.filter((p) => !p.includes('400')), []);
  } finally {
    await context.close();
  }
});

test('recording started from the page is reported back', async () => {
  const page = session.page;
  await go('record');
  await page.click('[data-rec="trig"]');
  await waitFor(async () => (await api('/trend_status.json')).Rec === 'trig', 'trigger recording');
  await page.waitForSelector('#rc-state[data-state="trig"]');
  await page.waitForSelector('#st-trig:not([hidden])');
  assert.ok(['pre', 'trigger', 'post'].includes(await page.getAttribute('#rc-trig', 'data-state')));
  await page.click('[data-rec="start"]');
  await waitFor(async () => (await api('/trend_status.json')).Rec === 'start', 'recording');
  await page.waitForSelector('#rc-state[data-state="start"]');
  await page.waitForSelector('#st-rec[data-state="start"]');
  await screenshot(page, 'recording');
  // A change asked through GET (as an image of a cross-site page would) is refused.
  const viaGet = await recorder.get('/trend_status.json?rec=stop');
  assert.equal(viaGet.status, 405);
  assert.equal(viaGet.headers.allow, 'POST');
  assert.equal((await api('/trend_status.json')).Rec, 'start', 'a GET changes nothing');
});

test('live chart draws every active pen and keeps up with the recorder', async () => {
  const page = session.page;
  await go('live');
  await waitFor(() => page.evaluate(() => window.__vantrelApp.views.live.store.length >= 50), '50 blocks in the live chart');
  const drawn = await page.evaluate(() => {
    const live = window.__vantrelApp.views.live;
    const data = live.chart.u.data;
    return {
      series: data.length - 1,
      points: data.slice(1).map((ys) => ys.length),
      finite: data.slice(1).map((ys) => Array.from(ys).every(Number.isFinite)),
      shown: live.chart.u.series.slice(1).map((s) => s.show),
      polls: window.__vantrelPerf.polls.filter((p) => !p.whole).length,
    };
  });
  assert.equal(drawn.series, 16, 'one series per active pen');
  assert.ok(drawn.points.every((n) => n >= 50), `points per pen: ${drawn.points}`);
  assert.ok(drawn.finite.every(Boolean), 'every value is a number');
  assert.ok(drawn.shown.every(Boolean));
  assert.ok(drawn.polls > 0, 'incremental polls were used');
  // Incremental polling neither loses nor repeats a block: ids run on by one, times rise.
  const order = await page.evaluate(() => {
    const { store } = window.__vantrelApp.views.live;
    let gaps = 0;
    for (let i = 1; i < store.length; i++) {
      if (store.idAt(i) !== store.idAt(i - 1) + 1 || store.xAt(i) <= store.xAt(i - 1)) gaps++;
    }
    return gaps;
  });
  assert.equal(order, 0, 'blocks out of order or missing');
  // The page keeps up: it has the recorder's newest block within two of its polls, counted
  // from when the recorder named that block. The poll then under way may have been asked before
  // the block existed; the next one cannot have been.
  const newest = await page.evaluate(async () => {
    const r = await fetch('/trend.json');
    const all = await r.json();
    window.__lagMark = window.__vantrelPerf.polls.at(-1);
    return all.Trend[all.Trend.length - 1].Id;
  });
  await waitFor(() => page.evaluate((id) => window.__vantrelApp.views.live.store.lastId() >= id, newest), `block ${newest} in the live chart`);
  const polls = await page.evaluate(() => {
    const { polls: made } = window.__vantrelPerf;
    return made.length - 1 - made.indexOf(window.__lagMark);
  });
  assert.ok(polls <= 2, `polls until the recorder's newest block was in the page: ${polls}`);
  // DI and DO pens are drawn as steps within their own ranges.
  const steps = await page.evaluate(() => window.__vantrelApp.views.live.pens.slice(14).map((p) => [p.type, p.step]));
  assert.deepEqual(steps, [['DI', true], ['DO', true]]);
  // Events of the recorded blocks are listed beside the chart.
  await page.waitForSelector('#lv-events td:text("Boiler")');
  await screenshot(page, 'live');
});

test('the live chart pauses, zooms and returns to the latest data', async () => {
  const page = session.page;
  await go('live');
  const spanBefore = await page.evaluate(() => window.__vantrelApp.views.live.chart.view.span);
  await page.click('#lv-pause');
  const frozen = await page.evaluate(() => window.__vantrelApp.views.live.chart.u.data[0].length);
  await waitFor(() => page.evaluate((n) => window.__vantrelApp.views.live.store.length > n + 5, frozen), 'blocks while paused');
  assert.equal(await page.evaluate(() => window.__vantrelApp.views.live.chart.u.data[0].length), frozen, 'the paused chart keeps its data');
  await page.click('#lv-pause');
  await page.click('#lv-zoom-in');
  assert.equal(await page.evaluate(() => window.__vantrelApp.views.live.chart.view.mode), 'fixed');
  await page.click('#lv-left');
  await page.click('#lv-follow');
  const view = await page.evaluate(() => {
    const { chart, store } = window.__vantrelApp.views.live;
    return { mode: chart.view.mode, span: chart.view.span, drawn: chart.u.data[0].length, held: store.length };
  });
  assert.equal(view.mode, 'follow');
  assert.equal(view.span, spanBefore, 'back to the span chosen before the zoom');
  assert.ok(view.drawn > frozen);
});

test('a comment added on the live chart comes back', async () => {
  await go('live');
  await commentOnChart('#lv-chart', 'Valve check');
  const trend = await waitFor(async () => {
    const t = await api('/trend.json');
    return t.Comment.some((c) => c.message === 'Valve check') && t;
  }, 'the comment in trend.json');
  assert.ok(trend.Comment.length >= 1);
  await session.page.waitForSelector('#lv-events td:text("Valve check")');
  await screenshot(session.page, 'live-comment');
});

test('stop asks first, and recording goes on unless the stop is confirmed', async () => {
  const page = session.page;
  await go('record');
  await page.waitForSelector('#rc-mode[data-state="start"]');
  assert.equal(await page.textContent('#rc-mode-title'), '記録中 (通常)', 'the active mode is shown plainly');
  assert.ok(await page.isVisible('[data-rec="start"] .action-current'), 'the active button is marked');
  const stops = [];
  const onRequest = (request) => {
    if (request.method() === 'POST' && request.postData()?.includes('rec=stop')) stops.push(request.url());
  };
  page.on('request', onRequest);
  const dismissals = [
    { how: 'Keep recording', dismiss: () => page.click('#confirm-cancel') },
    { how: 'Escape', dismiss: () => page.keyboard.press('Escape') },
    { how: 'Enter on the focused safe choice', dismiss: () => page.keyboard.press('Enter') },
  ];
  try {
    for (const d of dismissals) {
      await page.click('[data-rec="stop"]');
      await page.waitForSelector('#confirm-dialog[open]');
      const text = await page.textContent('#confirm-text');
      assert.match(text, /ファイルを今書き出し/, 'the dialog names what stopping does');
      if (d.how === 'Keep recording') await screenshot(page, 'record-stop-confirm');
      await d.dismiss();
      await page.waitForSelector('#confirm-dialog', { state: 'hidden' });
      assert.deepEqual(stops, [], `${d.how} sent no stop`);
      assert.equal((await api('/trend_status.json')).Rec, 'start', `${d.how} keeps recording`);
    }
  } finally {
    page.off('request', onRequest);
  }
});

test('stopping writes a TRD file that the stored-trend view opens and draws', async () => {
  const page = session.page;
  const trdFiles = () => filesBelow(recorder.data, 'TREND').filter((f) => f.endsWith('.TRD')).sort();
  const before = trdFiles().length;
  await go('record');
  await page.click('[data-rec="stop"]');
  await page.waitForSelector('#confirm-dialog[open]');
  await page.click('#confirm-ok');
  await waitFor(async () => (await api('/trend_status.json')).Rec === 'stop', 'stopped');
  // The switch from trigger to normal recording may have written a short file; take the newest.
  const files = await waitFor(() => {
    const found = trdFiles();
    return found.length > before && found;
  }, 'the TRD file of the stopped recording');
  const { parts, name } = await openStoredFile(page, files[files.length - 1]);
  const drawn = await page.evaluate(() => {
    const chart = window.__vantrelApp.views.stored.chart;
    return { series: chart.u.data.length - 1, points: chart.u.data[0].length };
  });
  assert.equal(drawn.series, 16);
  assert.ok(drawn.points >= 50, `blocks drawn: ${drawn.points}`);
  // The recorded zone events of AI1 come with the file.
  await page.waitForSelector('#st-events td:text-is("AI1")');
  await commentOnChart('#st-chart', 'Stored note');
  await page.waitForSelector('#st-events td:text("Stored note")');
  const stored = await api(`/trend_file.json?${parts.map((p, i) => `s${i + 1}=${p}`).join('&')}&file=${name}`);
  assert.ok(stored.COMMENT_DATA.some((c) => c.comment === 'Stored note'));
  await screenshot(page, 'stored');
});

test('a seeded report shows its table, summary rows and chart', async () => {
  const page = session.page;
  await go('reports');
  for (const level of SEEDED_REPORT.levels) await page.click(`#rp-listing .tile:text-is("${level}")`);
  await page.click(`#rp-listing .file[data-file="${SEEDED_REPORT.file}"]`);
  await page.waitForSelector('#rp-table tbody tr');
  const table = await page.evaluate(() => ({
    rows: document.querySelectorAll('#rp-table tbody tr').length,
    summaries: document.querySelectorAll('#rp-table tfoot tr').length,
    columns: document.querySelectorAll('#rp-table thead th').length,
    sum: document.querySelector('#rp-table tfoot tr td').textContent,
    first: document.querySelector('#rp-table tbody th').textContent,
    last: [...document.querySelectorAll('#rp-table tbody th')].at(-1).textContent,
    missing: [...document.querySelectorAll('#rp-table td.nodata')].map((td) => td.textContent),
    dashes: [...document.querySelectorAll('#rp-table td')].filter((td) => td.textContent.includes('---')).length,
  }));
  assert.deepEqual(table, {
    ...{ rows: 24, summaries: 4, columns: 4, sum: '1234.50' },
    ...{ first: '00:00–01:00', last: '23:00–24:00', missing: ['', '', ''], dashes: 0 },
  });
  await screenshot(page, 'report-table');
  await page.click('#rp-file [data-mode="chart"]');
  await page.waitForSelector('#rp-chart .u-over');
  await screenshot(page, 'report-chart');
});

test('the language switch changes the texts and is remembered', async () => {
  const page = session.page;
  await go('overview');
  await page.click('[data-lang="en"]');
  assert.equal(await page.textContent('#tabs a[data-view="overview"]'), 'Overview');
  assert.equal(await page.textContent('#tabs a[data-view="reports"]'), 'Reports');
  await screenshot(page, 'overview-en');
  await page.reload();
  await page.waitForSelector('#ov-ai .card');
  assert.equal(await page.textContent('#tabs a[data-view="overview"]'), 'Overview');
  await page.click('[data-lang="ja"]');
  assert.equal(await page.textContent('#tabs a[data-view="overview"]'), '一覧');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');
});

test('events view lists the recorder events, newest first', async () => {
  const page = session.page;
  await go('events');
  await page.waitForSelector('#ev-table td:text("Boiler")');
  const events = (await api('/event.json')).Event;
  const rows = await page.$$eval('#ev-table tbody tr', (list) =>
    list.map((r) => ({ channel: r.cells[2].textContent, message: r.cells[4].textContent })),
  );
  assert.ok(rows.length >= 1 && rows.length <= events.length + 2, `rows ${rows.length} for ${events.length} events`);
  assert.equal(rows[0].channel, 'AI1');
  assert.ok(['Boiler low', 'Boiler normal', 'Boiler high'].includes(rows[0].message), rows[0].message);
  await screenshot(page, 'events');
  // Comments of the live trend are listed with the events.
  await recorder.record('start');
  const id = await waitFor(async () => (await api('/trend.json')).Trend?.at(-1)?.Id, 'a block to comment on');
  const posted = await fetchOnce(`${recorder.url}/comment.txt?file=Buffer&id=${id}&color=255`, {
    method: 'POST',
    headers: { Authorization: recorder.auth, 'X-Vantrel-Request': '1' },
    body: 'Valve check',
  });
  assert.equal(posted.status, 200);
  await page.waitForSelector('#ev-table td:text("Valve check")');
  const filters = [
    { kind: 'comment', text: '', check: (r) => r.channel === 'コメント' },
    { kind: 'event', text: '', check: (r) => r.channel === 'AI1' },
    { kind: 'all', text: 'boiler HIGH', check: (r) => r.message === 'Boiler high' },
  ];
  for (const f of filters) {
    await page.click(`#ev-kinds [data-kind="${f.kind}"]`);
    await page.fill('#ev-filter', f.text);
    const shown = await page.$$eval('#ev-table tbody tr', (list) =>
      list.map((r) => ({ channel: r.cells[2]?.textContent, message: r.cells[4]?.textContent })),
    );
    assert.ok(shown.length > 0 && shown.every(f.check), `${f.kind} "${f.text}": ${JSON.stringify(shown.slice(0, 3))}`);
  }
  await page.click('#ev-kinds [data-kind="all"]');
  await page.fill('#ev-filter', '');
});

test('every view fits a tablet screen without sideways scrolling', async () => {
  const page = session.page;
  const sizes = [
    { width: 1280, height: 800, name: 'desktop' },
    { width: 820, height: 1180, name: 'tablet' },
  ];
  for (const size of sizes) {
    await page.setViewportSize({ width: size.width, height: size.height });
    for (const view of ['overview', 'live', 'record', 'events', 'stored', 'reports']) {
      await go(view);
      // The view lays itself out once shown; it must come to fit within the usual patience.
      const overflow = () => page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      const fits = await waitFor(async () => (await overflow()) <= 0, `${view} to fit`).then(
        () => true,
        () => false,
      );
      assert.ok(fits, `${view} at ${size.name} is ${await overflow()}px too wide`);
      if (size.name === 'tablet' && (view === 'overview' || view === 'live')) await screenshot(page, `${view}-tablet`);
    }
  }
  await page.setViewportSize({ width: 1280, height: 800 });
});

test('pens that share a colour can be drawn in distinct colours, and the choice is remembered', async () => {
  const page = session.page;
  await go('live');
  const strokes = () => page.evaluate(() => window.__vantrelApp.views.live.chart.u.series.slice(1).map((s) => s._stroke ?? s.stroke()));
  const settings = await strokes();
  assert.ok(new Set(settings).size < settings.length, 'the test settings repeat pen colours');
  await page.click('#lv-palette');
  const distinct = await strokes();
  assert.equal(new Set(distinct).size, distinct.length, 'every pen has its own colour');
  await page.reload();
  await page.waitForSelector('#view-live:not([hidden]) #lv-chart .u-over');
  await waitFor(async () => new Set(await strokes()).size === settings.length, 'the remembered palette');
  await page.click('#lv-palette');
  assert.deepEqual(await strokes(), settings, 'back to the colours of the settings');
});

test('the dark theme and the kiosk mode are remembered, and the kiosk mode can be left', async () => {
  const page = session.page;
  await go('live');
  const axisColour = () => page.evaluate(() => window.__vantrelApp.views.live.chart.u.axes[0].stroke(window.__vantrelApp.views.live.chart.u, 0));
  const light = await axisColour();
  await page.click('#theme-toggle');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  assert.notEqual(await axisColour(), light, 'the chart is drawn again in the theme\'s colours');
  await page.click('#kiosk-toggle');
  assert.equal(await page.isVisible('#tabs'), false, 'no navigation in kiosk mode');
  assert.ok(await page.isVisible('#lv-chart'), 'the view stays');
  await page.reload();
  await page.waitForSelector('#view-live:not([hidden])');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  assert.equal(await page.isVisible('#tabs'), false, 'kiosk mode is remembered');
  await screenshot(page, 'live-kiosk-dark');
  await page.click('#kiosk-exit');
  await page.click('#theme-toggle');
  assert.ok(await page.isVisible('#tabs'));
  assert.equal(await page.getAttribute('html', 'data-theme'), 'light');
});

// Trend answers in which the recorder could not compute the OI pen for some blocks:
// the server writes such values as null.
const GAP_PEN = 1;
const GAP_VALUES = [20, 30, null, null, 40, 45];

function gapConfig() {
  const pen = (type, no, color) => ({
    ...{ Type: type, No: no, Name: '', Comment: '', Color: color, Unit: '' },
    ...{ Span: 100, Zero: 0, Upper: 100, Lower: 0, Place: 1, On: '', Off: '' },
  });
  const types = ['AI', 'OI'];
  const Pen = Array.from({ length: 16 }, (_, i) => pen(types[i] || '', i, i === GAP_PEN ? '#1f77b4' : '#d62728'));
  return { Code: 77, Speed: '1s', PreTrigger: 0, PstTrigger: 0, Pen };
}

function gapTrend() {
  const reals = (value) => Array.from({ length: 16 }, (_, p) => (p === GAP_PEN ? value : 2.5));
  const Trend = GAP_VALUES.map((value, i) => ({
    Id: 500 + i,
    Time: [2024, 5, 1, 0, 0, i, 0],
    Real: reals(value),
    Org: Array(16).fill(5000),
    Event: [],
  }));
  const Pen = reals(null).map((Real) => ({ BarColor: '#00ff00', Org: 5000, Real }));
  const n = Trend.length;
  return { Code: 77, TotalLength: n, Length: n, continueCode: -1, Monitor: { Time: [2024, 5, 1, 0, 0, n - 1, 0], Pen }, Trend, Comment: [] };
}

function gapFile() {
  const pen = (type, name, color) => ({
    ...{ pen_num: 1, type, ch_no: 0, data_type: 0, ch_name: name, ch_comment: '', on_name: '', off_name: '' },
    ...{ scale_100: 100, scale_0: 0, scale: 1, point: 1, disp_scale_100: 100, disp_scale_0: 0 },
    ...{ pen_color: color, thick: 1, unit: '' },
  });
  const values = [...GAP_VALUES.slice(0, 3), 40, 45, null];
  return {
    TRD_PEN_INF: [pen(1, 'AI1', '#d62728'), pen(5, 'OI1', '#1f77b4')],
    TREND_DATA: values.map((value, i) => ({ Time: [2024, 5, 1, 0, 0, i, 0], Data: [5000, value] })),
  };
}

test('values the recorder could not compute are gaps in the charts and dashes in the tables', async () => {
  const { context, page, problems } = await openPage(browser, recorder);
  await context.route('**/trendconfig.json', (route) => route.fulfill({ json: gapConfig() }));
  await context.route('**/trend.json*', (route) => route.fulfill({ json: gapTrend() }));
  await context.route('**/trend_file.json*', (route) => route.fulfill({ json: gapFile() }));
  try {
    await page.goto(`${recorder.url}/#live`);
    await page.waitForSelector('#view-live:not([hidden])');
    const drawnBlocks = () => page.evaluate(() => window.__vantrelApp.views.live.chart.u?.data[0].length);
    await waitFor(async () => (await drawnBlocks()) === GAP_VALUES.length, 'the stubbed blocks in the live chart');
    const live = await page.evaluate(() => {
      const { chart } = window.__vantrelApp.views.live;
      chart.setView({ mode: 'all' });
      return {
        drawn: chart.u.data.slice(1).map((ys) => Array.from(ys)),
        spanned: chart.u.series.slice(1).map((s) => s.spanGaps),
        values: [...document.querySelectorAll('#lv-pens td.value')].map((td) => td.textContent),
      };
    });
    assert.deepEqual(live.drawn[1], GAP_VALUES, 'the OI pen has a gap');
    assert.ok(live.drawn[0].every(Number.isFinite), 'the AI pen has none');
    assert.deepEqual(live.spanned, [false, false], 'gaps are not bridged');
    assert.equal(live.values[1], '--', 'the monitor value of the OI pen');
    assert.match(live.values[0], /^50[.,]0/);
    await screenshot(page, 'live-gaps');

    await page.evaluate(() => {
      location.hash = 'stored';
    });
    await page.waitForSelector('#view-stored:not([hidden])');
    await page.evaluate(() => window.__vantrelApp.views.stored.openFile([], '20240501000000000.TRD'));
    const stored = await page.evaluate(() => ({
      drawn: Array.from(window.__vantrelApp.views.stored.chart.u.data[2]),
      values: [...document.querySelectorAll('#st-pens td.value')].map((td) => td.textContent),
    }));
    assert.deepEqual(stored.drawn, gapFile().TREND_DATA.map((line) => line.Data[1]));
    assert.equal(stored.values[1], '--', 'the last value of the OI pen');
    await screenshot(page, 'stored-gaps');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('the page raised no console errors', () => {
  assert.deepEqual(session.problems, []);
});
