// The CSV buttons of the live and stored-trend views download the recorder's exports.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fetchOnce, filesBelow, REPO } from './recorder.mjs';
import { openOverview, waitFor, go as goTo, openStoredFile, closeAll } from './browser.mjs';

const VANTRELD = process.env.VANTRELD || join(REPO, 'build', 'release', 'src', 'app', 'vantreld');
const TRD_TOOL = join(dirname(VANTRELD), 'vantrel-trd');
const BOM = Buffer.from([0xef, 0xbb, 0xbf]);

let recorder;
let browser;
let session;
const go = (view) => goTo(session.page, view);

async function api(path) {
  const r = await fetchOnce(`${recorder.url}${path}`, { headers: { Authorization: recorder.auth } });
  assert.equal(r.status, 200, path);
  return r.json();
}

// Clicks a download button; the file's suggested name and bytes.
async function download(selector) {
  const [file] = await Promise.all([session.page.waitForEvent('download'), session.page.click(selector)]);
  return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
}

function lines(bytes) {
  return bytes.subarray(BOM.length).toString('utf8').split('\r\n').filter((line) => line !== '');
}

before(async () => {
  ({ recorder, browser, session } = await openOverview(VANTRELD));
});

after(() => closeAll(browser, recorder));

test('the live view downloads the trend buffer as CSV', async () => {
  await recorder.record('start');
  await waitFor(async () => (await api('/trend.json')).TotalLength >= 20, 'twenty blocks');
  await go('live');
  const { name, bytes } = await download('#lv-csv');
  assert.match(name, /^\d{17}[SD]?\.csv$/);
  assert.deepEqual(bytes.subarray(0, 3), BOM);
  const rows = lines(bytes);
  assert.equal(rows[0].split(',').length, 1 + 16 + 2, rows[0]);
  assert.ok(rows.length >= 21, `lines: ${rows.length}`);
  assert.match(rows[1], /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3},/);
});

test('the stored-trend view downloads the open file as vantrel-trd exports it', async () => {
  const page = session.page;
  await recorder.record('stop');
  const files = await waitFor(() => {
    const found = filesBelow(recorder.data, 'TREND').filter((f) => f.endsWith('.TRD'));
    return found.length > 0 && found.sort();
  }, 'the TRD file of the stopped recording');
  const { parts, name } = await openStoredFile(page, files[files.length - 1]);
  const file = await download('#st-csv');
  assert.equal(file.name, name.replace('.TRD', '.csv'));
  const stored = await api(`/trend_file.json?${parts.map((p, i) => `s${i + 1}=${p}`).join('&')}&file=${name}`);
  assert.equal(lines(file.bytes).length, 1 + stored.TREND_DATA.length);
  if (existsSync(TRD_TOOL)) {
    const path = join(recorder.data, 'TREND', ...parts, name);
    assert.deepEqual(file.bytes, execFileSync(TRD_TOOL, ['csv', path]));
  }
});

test('the page raised no console errors', () => {
  assert.deepEqual(session.problems, []);
});
