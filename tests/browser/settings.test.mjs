// The settings area of the browser application against a real vantreld on the demo unit: edits
// reach config.xml and the running recorder, the recorder's checks speak beside the field, a
// conflicting or cross-site change is refused, and every page has its pictures.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fetchOnce, freePort, REPO } from './recorder.mjs';
import { openOverview, openPage, screenshot, waitFor, go, closeAll, inEveryLook } from './browser.mjs';

const VANTRELD = process.env.VANTRELD || join(REPO, 'build', 'release', 'src', 'app', 'vantreld');

let recorder;
let browser;
let session;

const configXml = () => readFileSync(join(recorder.data, 'config.xml'), 'utf8');
const logText = () => readFileSync(join(recorder.data, 'Log.txt'), 'utf8');
const field = (path) => `[data-path="${path}"]`;
const input = (path) => `${field(path)} input, ${field(path)} select`;

function post(path, body, headers = {}) {
  return fetchOnce(`${recorder.url}${path}`, {
    method: 'POST',
    headers: { Authorization: recorder.auth, 'Content-Type': 'application/json', ...headers },
    body: JSON.stringify(body),
  });
}

// Opens a section (and a channel) of the settings area as a user would.
async function openSettings(page, section, channel) {
  await go(page, 'settings');
  await page.click(`#se-sections [data-section="${section}"]`);
  if (channel) {
    await page.click(`.se-kinds [data-kind="${channel.replace(/\d+$/, '')}"]`);
    await page.click(`.se-list [data-ch="${channel}"]`);
    await page.waitForSelector(`.se-page[data-entry="${channel}"]`);
  }
}

async function apply(page) {
  await page.click('#se-apply');
  await page.waitForSelector('#se-message.ok, #se-message.error');
  return page.textContent('#se-message');
}

before(async () => {
  ({ recorder, browser, session } = await openOverview(VANTRELD));
});

after(() => closeAll(browser, recorder));

test('AI1 renamed and a zone limit moved from the navigation reach config.xml, the log and the overview', async () => {
  const page = session.page;
  await page.click('#tabs a[data-view="settings"]');
  await page.waitForSelector('#view-settings:not([hidden]) #se-sections button');
  await openSettings(page, 'channels', 'AI1');
  assert.equal(await page.inputValue(input('CFG_AI.AI.0.NAME')), 'Boiler');
  await page.fill(input('CFG_AI.AI.0.NAME'), 'Feedwater');
  await page.fill(input('CFG_AI.AI.0.ALARM.ZONE.0.LEVEL.U'), '25');
  assert.match(await page.textContent('#se-state'), /./, 'the page says that something is not applied yet');
  await apply(page);
  assert.equal(await page.getAttribute('#se-message', 'class'), 'message se-message ok');
  const xml = configXml();
  assert.match(xml, /<AI0>\s*<NAME>Feedwater<\/NAME>/);
  assert.match(xml, /<ZONE0>[\s\S]*?<U>25\.000<\/U>/);
  assert.match(logText(), /127\.0\.0\.1: CFG_AI\.AI\.0\.NAME = "Feedwater"/);
  await waitFor(async () => (await recorder.json('/over_view.json')).AI[0].Name === 'Feedwater', 'the new name in over_view.json');
  await go(page, 'overview');
  await waitFor(async () => (await page.textContent('[data-ch="AI1"] .ch-name')) === 'Feedwater', 'the new name on the overview');
  await openSettings(page, 'channels', 'AI1');
  assert.equal(await page.inputValue(input('CFG_AI.AI.0.ALARM.ZONE.0.LEVEL.U')), '25', 'the page shows what it applied');
});

test('a refused value shows the dialog message beside its field and changes nothing', async () => {
  const page = session.page;
  const cases = [
    { what: 'a number out of range', section: 'trend', path: 'CFG_REC.TRIG.PRE', value: '9999', message: '範囲外：トリガ前サンプル数' },
    { what: 'zones that overlap', section: 'channels', channel: 'AI1', path: 'CFG_AI.AI.0.ALARM.ZONE.0.LEVEL.U', value: '40', message: '範囲外：領域1上限 > 領域2下限' },
  ];
  for (const c of cases) {
    const before = configXml();
    const check = (await recorder.json('/settings.json')).check;
    await openSettings(page, c.section, c.channel);
    await page.fill(input(c.path), c.value);
    // The page moves elsewhere before applying: the answer brings the field back into view.
    await page.click('#se-sections [data-section="http"]');
    assert.equal(await apply(page), c.message, c.what);
    assert.equal(await page.textContent(`${field(c.path)}.se-invalid .se-fault`), c.message, c.what);
    assert.ok(await page.$eval(field(c.path), (node) => node.contains(document.activeElement)), `${c.what}: the field has the focus`);
    await screenshot(page, `settings-refused-${c.section}`);
    assert.equal(configXml(), before, c.what);
    assert.equal((await recorder.json('/settings.json')).check, check, c.what);
    await page.click('#se-revert');
    assert.notEqual(await page.inputValue(input(c.path)), c.value, `${c.what}: Revert brings the settings back`);
  }
});

test('leaving a channel that the recorder refuses keeps it open with the message', async () => {
  const page = session.page;
  await openSettings(page, 'channels', 'AI1');
  const path = 'CFG_AI.AI.0.ALARM.ZONE.0.LEVEL.U';
  await page.fill(input(path), '40');
  await page.click('.se-list [data-ch="AI2"]');
  await page.waitForSelector(`${field(path)}.se-invalid`);
  assert.equal(await page.getAttribute('.se-page', 'data-entry'), 'AI1');
  assert.equal(await page.textContent('#se-message'), '範囲外：領域1上限 > 領域2下限');
  await page.fill(input(path), '25');
  await page.click('.se-list [data-ch="AI2"]');
  await page.waitForSelector('.se-page[data-entry="AI2"]');
  await page.click('#se-revert');
});

test('an apply over settings changed elsewhere is refused and keeps the edits', async () => {
  const page = session.page;
  await openSettings(page, 'channels', 'AI1');
  await page.fill(input('CFG_AI.AI.0.COMMENT'), 'edited in the page');
  const current = await recorder.json('/settings.json');
  current.settings.CFG_AI.AI[0].COMMENT = 'changed elsewhere';
  const elsewhere = await post('/settings_apply.json', { check: current.check, settings: current.settings }, { 'X-Vantrel-Request': '1' });
  assert.equal(elsewhere.status, 200, await elsewhere.text());
  const message = await apply(page);
  assert.match(message, /他の場所で変更/);
  assert.ok(await page.isVisible('#se-reload'));
  assert.equal(await page.inputValue(input('CFG_AI.AI.0.COMMENT')), 'edited in the page', 'the edit stays');
  assert.match(configXml(), /<COMMENT>changed elsewhere<\/COMMENT>/);
  await screenshot(page, 'settings-conflict');
  await page.click('#se-reload');
  await waitFor(async () => (await page.inputValue(input('CFG_AI.AI.0.COMMENT'))) === 'changed elsewhere', 'the settings of the recorder after Reload');
});

test('a channel copied onto another takes its whole settings, zones included', async () => {
  const page = session.page;
  await openSettings(page, 'channels', 'AI1');
  assert.equal(await page.isDisabled('#se-paste-AI'), true, 'Paste waits for a Copy');
  await page.click('#se-copy-AI');
  await page.click('.se-list [data-ch="AI2"]');
  await page.waitForSelector('.se-page[data-entry="AI2"]');
  await page.click('#se-paste-AI');
  assert.equal(await page.inputValue(input('CFG_AI.AI.1.NAME')), 'Feedwater');
  assert.equal(await page.inputValue(input('CFG_AI.AI.1.ALARM.NUM')), '3');
  assert.equal(await page.inputValue(input('CFG_AI.AI.1.ALARM.ZONE.1.NAME')), 'NORMAL');
  await page.click('#se-revert');
  assert.equal(await page.inputValue(input('CFG_AI.AI.1.NAME')), 'AI2');
});

// The channel's slot path of a schema field ("K2" is PARAM_K entry 2).
const slotField = (channel, slot, part) => `CFG_OI.OI.${channel}.PARAM_${slot[0]}.${slot.slice(1)}.${part}`;

test("an OI function page shows the schema's fields for its function, and a function chosen again starts from its defaults", async () => {
  const page = session.page;
  const { oiFunctions } = await recorder.json('/settings_schema.json');
  const lang = await page.evaluate(() => document.documentElement.lang);
  await openSettings(page, 'channels', 'OI1');
  const type = input('CFG_OI.OI.0.TYPE');
  const cases = [
    { type: 5, what: 'Movave: a list of window lengths with its unit' },
    { type: 12, what: 'Anasum: an AI or OI input, a list of time units and two constants' },
    { type: 14, what: 'F: operands and the note' },
    { type: 16, what: 'Sca: five operands' },
    { type: 17, what: 'Time: a list of time fields' },
  ];
  for (const c of cases) {
    const layout = oiFunctions[c.type];
    await page.selectOption(type, String(c.type));
    const rows = await page.$$eval('.se-function [data-slot]', (all) => all.map((r) => ({ slot: r.dataset.slot, text: r.textContent })));
    assert.deepEqual(
      rows.map((r) => r.slot),
      layout.fields.map((f) => f.slot),
      c.what,
    );
    assert.equal(await page.textContent('.se-formula code'), layout.formula[lang], c.what);
    assert.equal(await page.locator('.se-note').count(), layout.note ? 1 : 0, c.what);
    if (layout.note) assert.equal(await page.textContent('.se-note'), layout.note[lang], c.what);
    for (const [i, f] of layout.fields.entries()) {
      const what = `${c.what}, ${f.slot}`;
      assert.ok(rows[i].text.includes(f.label[lang]), what);
      if (f.unit) assert.ok(rows[i].text.includes(f.unit[lang]), what);
      if (f.kind === 'operand' || f.kind === 'aiOiOperand') {
        assert.equal(await page.inputValue(input(slotField(0, f.slot, 'CH_TYPE'))), String(f.initial.CH_TYPE), what);
        continue;
      }
      const constant = input(slotField(0, f.slot, 'CONST'));
      assert.equal(await page.inputValue(constant), String(f.initial.CONST), what);
      if (f.kind === 'choice') {
        const options = await page.$$eval(`${field(slotField(0, f.slot, 'CONST'))} option`, (all) => all.map((o) => [o.value, o.textContent]));
        assert.deepEqual(
          options,
          f.items.map((item, n) => [String(f.values[n]), item[lang]]),
          what,
        );
      } else {
        assert.deepEqual([await page.getAttribute(constant, 'min'), await page.getAttribute(constant, 'max')], [String(f.min), String(f.max)], what);
      }
    }
  }
  // Concrete defaults of the counter rate and the time unit, and a choice made again.
  const rate = input(slotField(0, 'K1', 'CONST'));
  await page.selectOption(type, '12');
  assert.equal(await page.inputValue(rate), '10000');
  assert.equal(await page.inputValue(input(slotField(0, 'K2', 'CONST'))), '0');
  await page.fill(rate, '5');
  await screenshot(page, 'settings-oi-function');
  await page.selectOption(type, '1');
  await page.selectOption(type, '12');
  assert.equal(await page.inputValue(rate), '10000', 'the page default, not the value typed before');
  await page.click('#se-revert');
  assert.equal(await page.inputValue(type), '0');
});

test('the interval list holds what the storing rate allows, and hour and day of week follow the interval', async () => {
  const page = session.page;
  const trans = input('CFG_REC.NORMAL.TRANS');
  const offered = () => page.$$eval(`${field('CFG_REC.NORMAL.TRANS')} option`, (all) => all.map((o) => Number(o.value)));
  const enabled = async (path) => !(await page.isDisabled(input(path)));
  await openSettings(page, 'trend');
  await page.selectOption(input('CFG_REC.NORMAL.MODE'), '1');
  // Interval indexes: 2 10min, 4 1hour, 5 6hour, 6 12hour, 7 1day, 8 1week, 9 1month.
  const cases = [
    { speed: '2', offered: [4, 5, 6], shown: '4', what: '1sec: 10min is not offered, the list shows 1hour' },
    { speed: '6', offered: [7, 8], shown: '7', what: '1min: 1hour is not offered, the list shows 1day' },
    { speed: '6', choose: '8', offered: [7, 8], shown: '8', what: '1min, 1week chosen' },
    { speed: '11', offered: [8, 9], shown: '8', what: '1hour keeps 1week' },
    { speed: '11', choose: '9', offered: [8, 9], shown: '9', what: '1hour, 1month chosen' },
  ];
  for (const c of cases) {
    await page.selectOption(input('CFG_REC.SPEED'), c.speed);
    if (c.choose) await page.selectOption(trans, c.choose);
    assert.deepEqual(await offered(), c.offered, c.what);
    assert.equal(await page.inputValue(trans), c.shown, c.what);
    const span = Number(c.shown);
    assert.equal(await enabled('CFG_REC.NORMAL.HOUR'), span >= 7, `${c.what}: hour`);
    assert.equal(await enabled('CFG_REC.NORMAL.WEEK'), span === 8, `${c.what}: day of week`);
  }
  await screenshot(page, 'settings-trend-intervals');
  await page.selectOption(input('CFG_REC.NORMAL.MODE'), '0');
  for (const path of ['CFG_REC.NORMAL.TRANS', 'CFG_REC.NORMAL.HOUR', 'CFG_REC.NORMAL.WEEK']) assert.equal(await enabled(path), false, `${path} with division by samples`);
  assert.equal(await enabled('CFG_REC.NORMAL.SAMPLES'), true);
  await page.click('#se-revert');
  assert.equal(await page.inputValue(input('CFG_REC.SPEED')), '0');
});

// A page of another origin that tries to change the recorder's settings with the browser's
// credentials: a plain form (no custom header) and a script that adds the header.
function hostilePage(target) {
  const json = '{"check":"0","settings":{"CFG_AI":{"AI":[{"NAME":"Hijacked","x":"';
  return `<!DOCTYPE html><html><body>
<form id="form" method="post" enctype="text/plain" action="${target}/settings_apply.json"><input name='${json}' value='"}]}}}'></form>
<script>
window.tryFetch = () => fetch('${target}/settings_apply.json', { method: 'POST', credentials: 'include',
  headers: { 'X-Vantrel-Request': '1', 'Content-Type': 'application/json' }, body: '{}' })
  .then((r) => r.status, (e) => 'blocked');
</script></body></html>`;
}

test('a change from another origin is refused', async () => {
  const port = await freePort();
  const requests = [];
  const server = createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(hostilePage(recorder.url));
  });
  await new Promise((ready) => server.listen(port, '127.0.0.1', ready));
  const { context, page } = await openPage(browser, recorder);
  try {
    const before = configXml();
    page.on('response', (r) => r.request().method() === 'POST' && r.url().includes('/settings_apply.json') && requests.push(r.status()));
    await page.goto(`http://127.0.0.1:${port}/`);
    assert.equal(await page.evaluate(() => window.tryFetch()), 'blocked', 'the script cannot read an answer across origins');
    await Promise.all([page.waitForNavigation(), page.evaluate(() => document.getElementById('form').submit())]);
    assert.deepEqual(requests, [403], 'the form post is refused');
    assert.equal(configXml(), before);
    // Requests made outside a browser show the rule itself.
    const current = await recorder.json('/settings.json');
    const body = { check: current.check, settings: current.settings };
    const foreign = `http://127.0.0.1:${port}`;
    const cases = [
      { headers: {}, status: 403, what: 'without the header' },
      { headers: { 'X-Vantrel-Request': '1', Origin: foreign }, status: 403, what: 'from a foreign Origin' },
      { headers: { 'X-Vantrel-Request': '1', Referer: `${foreign}/` }, status: 403, what: 'from a foreign Referer' },
      { headers: { 'X-Vantrel-Request': '1', Origin: recorder.url }, status: 200, what: 'from the same origin' },
    ];
    for (const c of cases) {
      const r = await post('/settings_check.json', body, c.headers);
      assert.equal(r.status, c.status, c.what);
      if (c.status === 403) assert.equal((await r.json()).ok, false, c.what);
      else await r.arrayBuffer();
    }
  } finally {
    await context.close();
    server.close();
  }
});

test("both languages: the page texts and the dialogs' labels and choices follow the language switch, the device section follows the unit", async () => {
  const page = session.page;
  const cases = [
    { lang: 'en', section: 'Channels', name: 'CH name', autoStart: ['Stop', 'Normal start', 'Trigger start'], device: /no settings of its own/ },
    { lang: 'ja', section: 'チャネル', name: '名称', autoStart: ['停止', '通常記録', 'トリガ記録'], device: /機器設定はありません/ },
  ];
  for (const c of cases) {
    await page.click(`[data-lang="${c.lang}"]`);
    await openSettings(page, 'channels', 'AI1');
    assert.equal(await page.textContent('#se-sections [data-section="channels"]'), c.section);
    assert.equal(await page.textContent(`${field('CFG_AI.AI.0.NAME')} .se-label`), c.name);
    await page.click('#se-sections [data-section="trend"]');
    await page.waitForSelector(field('CFG_REC.ASTART'));
    assert.deepEqual(await page.$$eval(`${field('CFG_REC.ASTART')} option`, (o) => o.map((x) => x.textContent)), c.autoStart);
    await page.click('#se-sections [data-section="device"]');
    assert.match(await page.textContent('#se-device-none', { timeout: 10000 }), c.device, 'the demo unit has no device setup');
  }
});

test("the language section switches the recorder's language at once and keeps it in its profile", async () => {
  const page = session.page;
  const recorderChoice = (code) => `input[name="se-recorder-language"][value="${code}"]`;
  const profile = () => readFileSync(join(recorder.data, 'profile', 'QUILLON', 'VANTREL.conf'), 'utf8');
  const checkMessage = async () => {
    const current = await recorder.json('/settings.json');
    current.settings.CFG_REC.TRIG.PRE = 9999;
    const r = await post('/settings_check.json', { check: current.check, settings: current.settings }, { 'X-Vantrel-Request': '1' });
    return (await r.json()).message;
  };
  await openSettings(page, 'language');
  assert.ok(await page.isChecked(recorderChoice('ja')));
  assert.equal(await checkMessage(), '範囲外：トリガ前サンプル数');
  try {
    await page.check(recorderChoice('en'));
    await page.waitForSelector('#se-message.ok');
    assert.equal((await recorder.json('/settings.json')).language, 'en');
    assert.match(await checkMessage(), /^Setting error: /, "the recorder's checks answer in the new language");
    assert.match(profile(), /^\[Settings\]\nLang=en\n/m);
    assert.match(logText(), /Web settings from 127\.0\.0\.1: language = "en"/);
    assert.ok(await page.isChecked(recorderChoice('en')), 'the page shows the language in force');
  } finally {
    await page.check(recorderChoice('ja'));
    await waitFor(async () => (await recorder.json('/settings.json')).language === 'ja', 'Japanese again');
  }
  assert.match(profile(), /^Lang=ja$/m);
});

test("device setup sends the unit's forms and shows the unit's answer beside them", async () => {
  // The demo unit has no device setup: the page is shown a unit that has both blocks, and the
  // recorder, still on its demo unit, answers the writes with the dialogs' "ERROR".
  const { context, page, problems } = await openPage(browser, recorder);
  const block = { ADDRESS: '192.168.0.10', MASK: '255.255.255.0', GATEWAY: '192.168.0.1', PORT: 502, MODE: 0, CHANNEL: 36 };
  // The key is write-only: the recorder sends it empty, with whether the unit has one.
  Object.assign(block, { DHCP_SERVER: 0, DHCP_START: '192.168.0.100', SSID: 'unit', KEY: '' });
  const present = Array.from({ length: 16 }, (_, n) => (n < 2 ? 1 : 0));
  const read = [];
  await context.route('**/device.json?*', (route) => {
    const channel = Number(new URL(route.request().url()).searchParams.get('channel'));
    read.push(channel);
    const ADJUSTMENT = { offered: true, present, CHANNEL: channel, read: true, OFFSET: channel + 5, GAIN: -channel };
    route.fulfill({ json: { swapping: false, ADJUSTMENT, WIRELESS_LAN: { offered: true, read: true, key_set: true, ...block } } });
  });
  const sent = [];
  page.on('request', (r) => r.method() === 'POST' && sent.push([new URL(r.url()).pathname, r.postDataJSON()]));
  const adjust = (key) => `.se-adjust [data-field="ADJUSTMENT.${key}"]`;
  try {
    await page.goto(`${recorder.url}/#settings`);
    await page.click('#se-sections [data-section="device"]');
    await page.waitForSelector(adjust('CHANNEL'));
    assert.deepEqual(await page.$$eval(`${adjust('CHANNEL')} option`, (o) => o.map((x) => x.textContent)), ['AI1', 'AI2'], 'only the AI a unit serves');
    await page.selectOption(`${adjust('CHANNEL')} select`, '1');
    await waitFor(async () => (await page.inputValue(`${adjust('OFFSET')} input`)) === '6', 'AI2 read from the unit');
    assert.deepEqual(read, [0, 1]);
    assert.equal(await page.inputValue('.se-wlan [data-field="WIRELESS_LAN.CHANNEL"] select'), '36');
    const key = '.se-wlan [data-field="WIRELESS_LAN.KEY"]';
    assert.equal(await page.inputValue(`${key} input`), '');
    assert.ok(await page.getAttribute(`${key} input`, 'placeholder'), 'an empty key field says the unit keeps its key');
    assert.ok((await page.textContent(`${key} .se-range`)).length > 0);
    await page.fill(`${adjust('OFFSET')} input`, '12');
    await page.click('.se-adjust button');
    await page.waitForSelector('.se-adjust .se-device-result.error');
    assert.equal(await page.textContent('.se-adjust .se-device-result'), 'ERROR');
    await page.click('.se-wlan button[type="submit"]');
    await page.waitForSelector('.se-wlan .se-device-result.error');
    await screenshot(page, 'settings-device');
    assert.deepEqual(sent, [
      ['/device_adjust.json', { ADJUSTMENT: { CHANNEL: 1, OFFSET: 12, GAIN: -1 } }],
      ['/device_wlan.json', { WIRELESS_LAN: block }],
    ]);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

const PAGES = [
  { section: 'connection' },
  { section: 'channels', channel: 'AI1' },
  { section: 'channels', channel: 'DI1' },
  { section: 'channels', channel: 'OI1' },
  { section: 'channels', channel: 'DO1' },
  { section: 'trend' },
  { section: 'report' },
  { section: 'http' },
  { section: 'language' },
  { section: 'device' },
];

test('pictures of every settings page in both languages, light and dark, desktop and tablet', async () => {
  const page = session.page;
  await inEveryLook(page, async (look) => {
    for (const p of PAGES) {
      await openSettings(page, p.section, p.channel);
      if (p.section === 'device') await page.waitForSelector('.se-device > :not(.muted), #se-device-none');
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      assert.ok(overflow <= 0, `${p.channel ?? p.section} at ${look} is ${overflow}px too wide`);
      await screenshot(page, `all/settings-${p.channel ?? p.section}-${look}`);
    }
  });
});

test('the pages raised no console errors', () => {
  // The browser logs the refused requests of the tests above (400 and 409); nothing else may.
  assert.deepEqual(
    session.problems.filter((p) => !/status of (400|409)/.test(p)),
    [],
  );
});

// Last: the recorder answers on another port afterwards, and the main page loses it.
test('a new web port is applied, and the page names the new address', async () => {
  const { context, page } = await openPage(browser, recorder);
  try {
    const port = await freePort();
    await page.goto(`${recorder.url}/#settings`);
    await page.click('#se-sections [data-section="http"]');
    await page.fill(input('CFG_WEB.PORT'), String(port));
    await apply(page);
    const url = `http://127.0.0.1:${port}`;
    assert.equal(await page.getAttribute('#se-new-address', 'href'), `${url}/#settings`);
    assert.match(configXml(), new RegExp(`<PORT>${port}</PORT>`));
    const answer = () => fetch(`${url}/settings.json`, { headers: { Authorization: recorder.auth } }).then((r) => r.json(), () => null);
    await waitFor(async () => (await answer())?.settings.CFG_WEB.PORT === port, 'the recorder on its new port');
  } finally {
    await context.close();
  }
});
