// Pictures of every view in both languages, light and dark, at desktop and tablet size, for
// review. Not a test: it asserts nothing, so it runs after the tests, apart from their count, and
// ends with the number of pictures the browser run left in the artefacts folder (the tests' own
// and these): node tests/browser/pictures.mjs [vantreld].
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { REPO, SHORT_FILES } from './recorder.mjs';
import { ARTEFACTS, openOverview, screenshot, waitFor, go, closeAll, inEveryLook } from './browser.mjs';

const VANTRELD = process.argv[2] || process.env.VANTRELD || join(REPO, 'build', 'release', 'src', 'app', 'vantreld');
const VIEWS = ['overview', 'live', 'record', 'events', 'stored', 'reports'];

function picturesBelow(folder) {
  return readdirSync(folder, { withFileTypes: true }).reduce(
    (count, entry) => count + (entry.isDirectory() ? picturesBelow(join(folder, entry.name)) : entry.name.endsWith('.png') ? 1 : 0),
    0,
  );
}

// Recording from the start, so that the charts have lines to show.
const { recorder, browser, session } = await openOverview(VANTRELD, { record: SHORT_FILES });
try {
  const page = session.page;
  await go(page, 'live');
  await waitFor(() => page.evaluate(() => window.__vantrelApp.views.live.store.length >= 50), '50 blocks in the live chart');
  await inEveryLook(page, async (look) => {
    for (const view of VIEWS) {
      await go(page, view);
      await screenshot(page, `all/${view}-${look}`);
    }
  });
} finally {
  await closeAll(browser, recorder);
}
console.log(`Pictures: ${picturesBelow(ARTEFACTS)} taken`);
