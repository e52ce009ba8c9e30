// The browser application over HTTPS, with the recorder's own certificate trusted by its public
// key hash (as a user who checked the fingerprint would trust it), not by ignoring errors.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, X509Certificate } from 'node:crypto';
import { join } from 'node:path';
import { startRecorder, REPO } from './recorder.mjs';
import { launch, openPage, screenshot, closeAll } from './browser.mjs';

const VANTRELD = process.env.VANTRELD || join(REPO, 'build', 'release', 'src', 'app', 'vantreld');

let recorder;
let browser;

// base64 SHA-256 of the certificate's SubjectPublicKeyInfo: what Chromium's SPKI list takes.
function spkiHash(pem) {
  const spki = new X509Certificate(pem).publicKey.export({ type: 'spki', format: 'der' });
  return createHash('sha256').update(spki).digest('base64');
}

before(async () => {
  recorder = await startRecorder(VANTRELD, { https: true });
  browser = await launch([`--ignore-certificate-errors-spki-list=${spkiHash(recorder.certificate())}`]);
});

after(() => closeAll(browser, recorder));

test('the application loads and polls over HTTPS', async () => {
  const { context, page, problems } = await openPage(browser, recorder, { locale: 'en-US' });
  const response = await page.goto(`${recorder.url}/`);
  assert.equal(response.status(), 200);
  const security = await response.securityDetails();
  assert.match(security.protocol, /^TLS 1\.[23]$/);
  assert.ok(response.headers()['strict-transport-security'], 'Strict-Transport-Security');
  await page.waitForSelector('#ov-ai .card');
  await screenshot(page, 'https-overview');
  assert.deepEqual(problems, []);
  await context.close();
});

test('a plain address of the HTTPS port leads to the same page over HTTPS', async () => {
  const { context, page } = await openPage(browser, recorder, { locale: 'en-US' });
  await page.goto(`http://127.0.0.1:${recorder.port}/index.html`);
  assert.equal(page.url(), `${recorder.url}/index.html`);
  await page.waitForSelector('#ov-ai .card');
  await context.close();
});
