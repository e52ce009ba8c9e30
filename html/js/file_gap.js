// The blocks that the recorder wrote to a file between the page's last poll and
// the start of its next buffer: they are no longer in trend.json, only in the
// TRD file just written, which is named after its first block's time.
import { getJson, folderQuery, joinQuery } from './api.js';
import { mergeTrdFiles, fileTime, pad } from './stored_trend.js';

// Storing rates up to 5 s keep a day level below TREND/year/month.
const DAY_FOLDER_SPEEDS = new Set(['100ms', '500ms', '1s', '2s', '5s']);

function trdLocation(fileStart, speed) {
  const d = new Date(fileStart * 1000);
  const levels = [String(d.getFullYear()), pad(d.getMonth() + 1)];
  if (DAY_FOLDER_SPEEDS.has(speed)) levels.push(pad(d.getDate()));
  return { levels, prefix: fileTime(d) };
}

// Times are whole milliseconds: half of one keeps the bounds themselves out.
const HALF_MS = 0.0005;

// The blocks of the file that began at fileStart and lie strictly between
// after and before: [{ x, values (one per pen slot, NaN for pens not in the
// file) }], and the events and comments of that interval; null when the file
// cannot be found or read.
export async function fileBlocksBetween({ fileStart, speed, after, before, penCount }) {
  const { levels, prefix } = trdLocation(fileStart, speed);
  const dir = await getJson(`/trend_dir.json${joinQuery(folderQuery(levels))}`);
  const name = (dir?.file || []).find((f) => f.startsWith(prefix) && f.includes('.TRD'));
  if (!name) return null;
  const trd = await getJson(`/trend_file.json${joinQuery(folderQuery(levels), `file=${encodeURIComponent(name)}`)}`);
  if (!trd) return null;
  const doc = mergeTrdFiles([{ levels, name, trd }], after + HALF_MS, before - HALF_MS);
  const blocks = doc.xs.map((x, k) => {
    const values = new Array(penCount).fill(NaN);
    doc.pens.forEach((pen, i) => {
      values[pen.slot] = doc.ys[i][k] ?? NaN;
    });
    return { x, values };
  });
  return { blocks, events: doc.events, comments: doc.comments };
}
