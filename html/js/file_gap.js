// The live trend's older samples are no longer in trend.json, only in the TRD
// file their buffer became, which is named after its first sample's time: the
// samples written between the page's last poll and the next buffer are taken
// from it, and comments on older samples go to it.
import { getJson, folderQuery, joinQuery } from './api.js';
import { timeToDate } from './i18n.js';
import { mergeTrdFiles, readRangeFiles, fileTime, pad } from './stored_trend.js';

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

// The file whose first sample was at fileStart: { levels, name, trd }, or null
// when it cannot be found or read.
async function fileStartingAt(fileStart, speed) {
  const { levels, prefix } = trdLocation(fileStart, speed);
  const dir = await getJson(`/trend_dir.json${joinQuery(folderQuery(levels))}`);
  const name = (dir?.file || []).find((f) => f.startsWith(prefix) && f.includes('.TRD'));
  if (!name) return null;
  const trd = await getJson(`/trend_file.json${joinQuery(folderQuery(levels), `file=${encodeURIComponent(name)}`)}`);
  return trd ? { levels, name, trd } : null;
}

// The blocks of the file that began at fileStart and lie strictly between
// after and before: [{ x, values (one per pen slot, NaN for pens not in the
// file) }], and the events and comments of that interval; null when the file
// cannot be found or read.
export async function fileBlocksBetween({ fileStart, speed, after, before, penCount }) {
  const file = await fileStartingAt(fileStart, speed);
  if (!file) return null;
  const doc = mergeTrdFiles([file], after + HALF_MS, before - HALF_MS);
  return { blocks: slotBlocks(doc, penCount), events: doc.events, comments: doc.comments };
}

// The merged samples as [{ x, values (one per pen slot, NaN for pens not in the files) }].
function slotBlocks(doc, penCount) {
  return doc.xs.map((x, k) => {
    const values = new Array(penCount).fill(NaN);
    doc.pens.forEach((pen, i) => {
      values[pen.slot] = doc.ys[i][k] ?? NaN;
    });
    return { x, values };
  });
}

// The stored samples of the `seconds` before `before`, as fileBlocksBetween
// answers them, with the pen keys of each slot ('AI0') and the span of each
// file read ({ start: its first sample, which names it; end: its last }).
export async function storedBefore({ before, seconds, penCount }) {
  const from = before - seconds;
  const files = await readRangeFiles(new Date(from * 1000), new Date((before - HALF_MS) * 1000));
  const doc = mergeTrdFiles(files, from, before - HALF_MS);
  const keys = new Map(doc.pens.map((pen) => [pen.slot, pen.key]));
  const spans = files
    .map(({ trd }) => trd.TREND_DATA || [])
    .filter((lines) => lines.length > 0)
    .map((lines) => ({ start: timeToDate(lines[0].Time).getTime() / 1000, end: timeToDate(lines[lines.length - 1].Time).getTime() / 1000 }));
  return { blocks: slotBlocks(doc, penCount), events: doc.events, comments: doc.comments, keys, files: spans };
}

// Where the sample at time x is in the file that began at fileStart:
// { levels, name, pos }, or null.
export async function fileSampleAt({ fileStart, speed, x }) {
  const file = await fileStartingAt(fileStart, speed);
  if (!file) return null;
  const { xs, sources } = mergeTrdFiles([file], x, x);
  return xs.length === 1 ? { levels: file.levels, name: file.name, pos: sources[0].pos } : null;
}
