// One chart's worth of stored data from one or more TRD files (as trend_file.json
// answers them), oldest first, in the pen layout of the newest file. Each block
// keeps its file and position in it, so that a comment goes back to its file.
import { getJson, channelLabel, penLabel } from './api.js';
import { t, timeToDate } from './i18n.js';

// Pen types of TRD_PEN_INF and channel types of EVENT_DATA use different codes.
const PEN_KINDS = { 1: 'AI', 2: 'DI', 3: 'OI', 4: 'DO', 5: 'OI' };
const EVENT_KINDS = { 0: 'AI', 1: 'DI', 3: 'OI' };

function storedPens(file) {
  return (file.TRD_PEN_INF || []).map((p) => {
    const type = PEN_KINDS[p.type] || '';
    const step = type === 'DI' || type === 'DO';
    return {
      type,
      // Pens of different files are matched by their channel.
      key: `${type}${p.ch_no}`,
      slot: p.pen_num,
      label: penLabel(type, p.ch_no, p.ch_name),
      comment: p.ch_comment,
      color: p.pen_color,
      lower: p.disp_scale_0,
      upper: p.disp_scale_100,
      scale0: p.scale_0,
      scale100: p.scale_100,
      places: p.point,
      unit: p.unit,
      on: p.on_name,
      off: p.off_name,
      step,
      visible: true,
    };
  });
}

// An EVENT_DATA record as a row of the event lists.
function storedEvent(e) {
  return {
    x: timeToDate(e.time).getTime() / 1000,
    time: e.time,
    label: channelLabel(EVENT_KINDS[e.type] || '', e.ch_no),
    name: e.ch_name,
    message: e.message,
    color: e.color,
  };
}

// A value the recorder could not compute stays null: a gap in the chart.
function storedValue(pen, raw) {
  if (raw == null) return null;
  if (pen.type === 'AI') return pen.scale0 + (raw / 10000) * (pen.scale100 - pen.scale0);
  return raw;
}

const seconds = (parts) => timeToDate(parts).getTime() / 1000;

export const pad = (n, width = 2) => String(n).padStart(width, '0');

// Local time as the 17 digits that begin a TRD file name.
export function fileTime(date) {
  return `${date.getFullYear()}${pad(date.getMonth() + 1)}${pad(date.getDate())}${pad(date.getHours())}${pad(date.getMinutes())}${pad(date.getSeconds())}${pad(date.getMilliseconds(), 3)}`;
}

// files: [{ levels, name, trd }]; only blocks from `from` to `to` (seconds) are
// taken, and a block no later than the one before it (files that overlap) is
// left out so that times keep rising.
export function mergeTrdFiles(files, from = -Infinity, to = Infinity) {
  const newest = files[files.length - 1];
  const pens = newest ? storedPens(newest.trd) : [];
  const doc = { pens, xs: [], ys: pens.map(() => []), events: [], comments: [], files: [], sources: [] };
  files.forEach(({ levels, name, trd }, f) => {
    doc.files.push({ levels, name });
    const own = storedPens(trd);
    const column = pens.map((pen) => own.findIndex((p) => p.key === pen.key));
    const records = trd.TREND_DATA || [];
    const xs = records.map((r) => seconds(r.Time));
    const inRange = (x) => x >= from && x <= to;
    records.forEach((r, pos) => {
      const x = xs[pos];
      const last = doc.xs.length > 0 ? doc.xs[doc.xs.length - 1] : -Infinity;
      if (!inRange(x) || x <= last) return;
      doc.xs.push(x);
      doc.sources.push({ file: f, pos });
      column.forEach((c, i) => doc.ys[i].push(c < 0 ? null : storedValue(own[c], r.Data[c])));
    });
    for (const e of trd.EVENT_DATA || []) {
      const event = storedEvent(e);
      if (inRange(event.x)) doc.events.push({ ...event, kind: 'event' });
    }
    for (const c of trd.COMMENT_DATA || []) {
      const x = xs[c.pos];
      if (x === undefined || !inRange(x)) continue;
      doc.comments.push({ x, time: c.time, label: t('ev.comment'), name: '', message: c.comment, text: c.comment, color: c.color, kind: 'comment' });
    }
  });
  return doc;
}

// The stored files that hold samples from `from` to `to` (dates), oldest first,
// read one file per request as the recorder serves them: [{ levels, name, trd }].
// onPiece(n, count) reports each file read; a failed request throws.
export async function readRangeFiles(from, to, onPiece = () => {}) {
  const query = `from=${fileTime(from)}&to=${fileTime(to)}`;
  const files = [];
  let cursor = 0;
  do {
    const piece = await getJson(`/trend_range.json?${query}&cursor=${cursor}`);
    if (!piece) break;
    onPiece(cursor + 1, piece.Count);
    if (piece.Trd) files.push({ levels: piece.Levels, name: piece.File, trd: piece.Trd });
    cursor = piece.Next;
  } while (cursor >= 0);
  return files;
}
