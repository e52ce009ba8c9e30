// The blocks that the recorder wrote to a file between the page's last poll and
// the start of its next buffer: they are no longer in trend.json, only in the
// TRD file just written, which is named after its first block's time.
import { getJson, folderQuery, joinQuery } from './api.js';
import { storedPens, storedValue, storedEvent } from './view_stored.js';
import { timeToDate } from './i18n.js';

// Storing rates up to 5 s keep a day level below TREND/year/month.
const DAY_FOLDER_SPEEDS = new Set(['100ms', '500ms', '1s', '2s', '5s']);

const pad = (n, width = 2) => String(n).padStart(width, '0');

export function trdLocation(fileStart, speed) {
  const d = new Date(fileStart * 1000);
  const levels = [String(d.getFullYear()), pad(d.getMonth() + 1)];
  if (DAY_FOLDER_SPEEDS.has(speed)) levels.push(pad(d.getDate()));
  const prefix = `${levels[0]}${levels[1]}${pad(d.getDate())}${pad(d.getHours())}${pad(d.getMinutes())}${pad(d.getSeconds())}${pad(d.getMilliseconds(), 3)}`;
  return { levels, prefix };
}

const seconds = (parts) => timeToDate(parts).getTime() / 1000;

// The blocks of the file that began at fileStart and lie strictly between
// after and before: [{ x, values (one per pen, NaN for pens not in the file),
// events (as `storedEvent` gives them) }], and the file's comments in that
// interval; null when the file cannot be found or read.
export async function fileBlocksBetween({ fileStart, speed, after, before, penCount }) {
  const { levels, prefix } = trdLocation(fileStart, speed);
  const folder = joinQuery(folderQuery(levels));
  const dir = await getJson(`/trend_dir.json${folder}`);
  const name = (dir?.file || []).find((f) => f.startsWith(prefix) && f.includes('.TRD'));
  if (!name) return null;
  const file = await getJson(`/trend_file.json${joinQuery(folderQuery(levels), `file=${encodeURIComponent(name)}`)}`);
  if (!file) return null;
  const pens = storedPens(file);
  const slots = (file.TRD_PEN_INF || []).map((p) => p.pen_num);
  const records = file.TREND_DATA || [];
  const xs = records.map((r) => seconds(r.Time));
  const inGap = (x) => x > after && x < before;
  const blocks = [];
  const byPos = new Map();
  records.forEach((r, pos) => {
    if (!inGap(xs[pos])) return;
    const values = new Array(penCount).fill(NaN);
    pens.forEach((pen, i) => {
      values[slots[i]] = storedValue(pen, r.Data[i]) ?? NaN;
    });
    const block = { x: xs[pos], values, events: [] };
    byPos.set(pos, block);
    blocks.push(block);
  });
  for (const e of file.EVENT_DATA || []) byPos.get(e.pos)?.events.push(storedEvent(e));
  const comments = (file.COMMENT_DATA || []).filter((c) => byPos.has(c.pos)).map((c) => ({ x: xs[c.pos], color: c.color, message: c.comment }));
  return { blocks, comments };
}
