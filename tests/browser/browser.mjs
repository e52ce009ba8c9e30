// Headless Debian Chromium through playwright-core (no browser download).
import { createRequire } from 'node:module';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { REPO, startRecorder } from './recorder.mjs';

// The npm packages are installed in web-ui/ (its package.json and lock file).
const { chromium } = createRequire(join(REPO, 'web-ui', 'package.json'))('playwright-core');

export const CHROMIUM = process.env.VANTREL_CHROMIUM || '/usr/bin/chromium';
export const ARTEFACTS = process.env.VANTREL_BROWSER_ARTEFACTS || join(REPO, 'build', 'browser-artefacts');

const FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--enable-precise-memory-info',
  '--js-flags=--expose-gc',
];

export async function launch(extraFlags = []) {
  mkdirSync(ARTEFACTS, { recursive: true });
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: [...FLAGS, ...extraFlags] });
}

// A page with the recorder's credentials that records console errors and page exceptions.
export async function openPage(browser, recorder, { locale = 'ja-JP', width = 1280, height = 800, touch = false } = {}) {
  const context = await browser.newContext({
    httpCredentials: { username: recorder.login, password: recorder.password },
    viewport: { width, height },
    locale,
    hasTouch: touch,
  });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (msg) => {
    if (msg.type() === 'error') problems.push(`console: ${msg.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`exception: ${error.message}`));
  return { context, page, problems };
}

export function screenshot(page, name) {
  return page.screenshot({ path: join(ARTEFACTS, `${name}.png`), fullPage: true });
}

const WAIT_MS = 20000;

// Polls check until it answers something truthy, which it returns.
export async function waitFor(check, what, timeout = WAIT_MS) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

export async function go(page, view) {
  await page.evaluate((v) => {
    location.hash = v;
  }, view);
  await page.waitForSelector(`#view-${view}:not([hidden])`);
}

// Opens a stored file in the stored-trend view through its folders, as a user would; file is
// its path below the data folder ("TREND/2024/05/01/x.TRD"). Its folder levels and name.
export async function openStoredFile(page, file) {
  const parts = file.split('/').slice(1);
  const name = parts.pop();
  await go(page, 'stored');
  for (const level of parts) await page.click(`#st-listing .tile:text-is("${level}")`);
  await page.click(`#st-listing .file[data-file="${name}"]`);
  await page.waitForSelector('#st-file:not([hidden]) #st-chart .u-over');
  return { parts, name };
}

// A recorder on the demo unit, a browser and a page that shows the recorder's overview; options
// as startRecorder's.
export async function openOverview(vantreld, options = {}) {
  const recorder = await startRecorder(vantreld, options);
  const browser = await launch();
  const session = await openPage(browser, recorder);
  await session.page.goto(`${recorder.url}/`);
  await session.page.waitForSelector('#ov-ai .card');
  return { recorder, browser, session };
}

const LOOK_SIZES = [
  { name: 'desktop', width: 1366, height: 850 },
  { name: 'tablet', width: 820, height: 1180 },
];

// Calls look(name) in both languages, light and dark, at desktop and tablet size; name is
// "<lang>-<theme>-<size>" for the pictures. The page ends in Japanese, light, at 1280x800.
export async function inEveryLook(page, look) {
  try {
    for (const lang of ['ja', 'en']) {
      await page.click(`[data-lang="${lang}"]`);
      for (const theme of ['light', 'dark']) {
        if ((await page.getAttribute('html', 'data-theme')) !== theme) await page.click('#theme-toggle');
        for (const size of LOOK_SIZES) {
          await page.setViewportSize({ width: size.width, height: size.height });
          await look(`${lang}-${theme}-${size.name}`);
        }
      }
    }
  } finally {
    await page.setViewportSize({ width: 1280, height: 800 });
    if ((await page.getAttribute('html', 'data-theme')) !== 'light') await page.click('#theme-toggle');
    await page.click('[data-lang="ja"]');
  }
}

// Closes the browser and stops the recorder, which must end cleanly (exit code 0).
export async function closeAll(browser, recorder) {
  await browser?.close();
  if (!recorder) return;
  const result = await recorder.stop();
  recorder.cleanup();
  if (result.code !== 0) throw new Error(`vantreld stopped with ${JSON.stringify(result)}: ${recorder.stderr()}`);
}
