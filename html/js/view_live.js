// Live trend: the recorder's trend buffer, polled incrementally (code=, id=),
// drawn with the 16 pens of trendconfig.json. The page keeps what it has shown
// when the recorder's buffer starts again with a new file.
import { getJson, postComment, colorToInt, channelLabel, penLabel } from './api.js';
import { t, formatTime, timeToDate, formatDate } from './i18n.js';
import { TrendChart, SPANS_S } from './trend_chart.js';
import { PenTable, penValueText } from './pen_table.js';
import { BlockStore, PEN_COUNT, joinIndex } from './block_store.js';
import { fileBlocksBetween, fileSampleAt, storedBefore } from './file_gap.js';
import { PaletteSwitch } from './palette.js';
import { el, clear, askComment, toast } from './ui.js';
import { Poller } from './poller.js';

const POLL_MS = 500;
// A fresh page starts with this much stored history, the longest span but All.
const HISTORY_S = 3600;
const EVENT_ROWS = 500;
const PERF_KEEP = 200;

function toSeconds(parts) {
  return timeToDate(parts).getTime() / 1000;
}

// A first span that shows some hundreds of blocks at the storing rate.
const SPEED_SECONDS = { '100ms': 0.1, '500ms': 0.5, '1s': 1, '2s': 2, '5s': 5, '10s': 10 };
const SPAN_BLOCKS = 600;

function defaultSpan(speed) {
  const seconds = SPEED_SECONDS[speed] ?? 60;
  return SPANS_S.find((span) => span >= seconds * SPAN_BLOCKS) ?? 0;
}

export function livePens(config) {
  return (config?.Pen || []).map((p, index) => {
    const step = p.Type === 'DI' || p.Type === 'DO';
    return {
      index,
      active: p.Type !== '',
      type: p.Type,
      key: `${p.Type}${p.No}`,
      label: penLabel(p.Type, p.No, p.Name),
      comment: p.Comment,
      color: p.Color,
      lower: p.Lower,
      upper: p.Upper,
      span: p.Span,
      zero: p.Zero,
      places: p.Place,
      unit: p.Unit,
      on: p.On,
      off: p.Off,
      step,
      visible: true,
    };
  });
}

// AI pens are drawn from the input position ("Org", hundredths of a percent)
// through the pen's span and zero; the others from their engineering value.
// A value the recorder could not compute comes as null and is kept as NaN, as
// the typed arrays of the block store cannot hold null.
export function penValue(pen, org, real) {
  const value = pen.type === 'AI' ? pen.zero + (org / 10000) * (pen.span - pen.zero) : real;
  return value ?? NaN;
}

export class LiveView {
  constructor(app) {
    this.app = app;
    this.store = new BlockStore();
    this.code = null;
    this.config = null;
    this.pens = [];
    this.active = [];
    this.comments = [];
    // Time of the first block of the recorder's buffer, which is also the
    // name of the file it becomes; Infinity while the buffer is empty.
    this.bufferStart = Infinity;
    // The held buffers that became files: [{ start, end }] (seconds), the start
    // naming the file.
    this.files = [];
    this.commentKey = '';
    this.eventKey = '';
    this.values = new Float64Array(PEN_COUNT);
    this.poller = new Poller(() => this.poll(), POLL_MS);
    this.visible = false;
    this.perf = { polls: [], fullDraws: [] };
    window.__vantrelPerf = this.perf;
    this.chart = new TrendChart(document.getElementById('lv-chart'), {
      onPick: (idx) => this.pick(idx),
      onCursor: (idx) => this.showCursor(idx),
      onViewChange: () => {
        this.viewChosen = true;
        this.renderToolbar();
      },
      onFullDraw: (ms) => {
        this.perf.fullDraws.push(ms);
        if (this.perf.fullDraws.length > PERF_KEEP) this.perf.fullDraws.shift();
      },
    });
    this.table = new PenTable(document.getElementById('lv-pens'), {
      onToggle: (row, on) => this.chart.setPenVisible(row, on),
      onSelect: (row) => {
        this.chart.selectPen(row);
        this.table.select(row);
      },
    });
    this.palette = new PaletteSwitch(document.getElementById('lv-palette'), () => this.colourPens());
    this.bindToolbar();
  }

  colourPens() {
    const shown = this.active.map((i) => this.pens[i]);
    this.palette.apply(shown);
    this.chart.setPens(shown);
    this.renderPens();
    this.showMonitor();
  }

  bindToolbar() {
    const spans = document.getElementById('lv-spans');
    for (const span of SPANS_S) {
      spans.append(
        el('button', { type: 'button', 'data-span': span, onclick: () => this.chart.setView({ mode: 'follow', span }) }),
      );
    }
    document.getElementById('lv-pause').onclick = () => {
      this.chart.setPaused(!this.chart.paused);
      this.renderToolbar();
    };
    document.getElementById('lv-left').onclick = () => this.chart.pan(-0.5);
    document.getElementById('lv-right').onclick = () => this.chart.pan(0.5);
    document.getElementById('lv-zoom-in').onclick = () => this.chart.zoom(0.5);
    document.getElementById('lv-zoom-out').onclick = () => this.chart.zoom(2);
    document.getElementById('lv-follow').onclick = () => this.chart.setView({ mode: 'follow', span: this.chart.followSpan });
    this.renderToolbar();
  }

  renderToolbar() {
    const view = this.chart.view;
    for (const b of document.querySelectorAll('#lv-spans button')) {
      const span = Number(b.dataset.span);
      b.textContent = span === 0 ? t('live.all') : span < 3600 ? `${span / 60} min` : `${span / 3600} h`;
      if (span !== 0 && this.app.lang() === 'ja') b.textContent = span < 3600 ? `${span / 60}分` : `${span / 3600}時間`;
      b.classList.toggle('on', view.mode === 'follow' && view.span === span);
    }
    document.getElementById('lv-follow').classList.toggle('on', view.mode === 'follow');
    document.getElementById('lv-pause').textContent = this.chart.paused ? t('live.resume') : t('live.pause');
    document.getElementById('lv-pause').classList.toggle('on', this.chart.paused);
    document.getElementById('lv-paused').hidden = !this.chart.paused;
  }

  start() {
    this.poller.start();
  }

  show() {
    this.visible = true;
    this.chart.resize();
    this.chart.setData(this.chart.data);
  }

  hide() {
    this.visible = false;
  }

  onLanguage() {
    this.renderToolbar();
    this.renderPens();
    this.eventKey = '';
    this.renderEvents();
    this.chart.build();
  }

  async loadConfig() {
    const config = await getJson('/trendconfig.json');
    this.config = config;
    this.code = config ? config.Code : null;
    this.pens = livePens(config);
    this.active = this.pens.filter((p) => p.active).map((p) => p.index);
    this.store.clear();
    this.app.setTrendConfig(config);
    if (!this.viewChosen) {
      const span = defaultSpan(config?.Speed);
      this.chart.view = { mode: 'follow', span };
      this.chart.followSpan = span;
    }
    this.renderToolbar();
    document.getElementById('lv-speed').textContent = config?.Speed || '--';
    this.chart.data = this.store.view(this.active);
    this.colourPens();
  }

  renderPens() {
    this.table.render(
      this.active.map((i) => this.pens[i]),
      this.chart.selected,
    );
  }

  async poll() {
    if (this.code === null) await this.loadConfig();
    const held = this.store.lastId();
    const query = this.code !== null && held !== null ? `?code=${this.code}&id=${held}` : '';
    const data = await getJson(`/trend.json${query}`);
    if (data) await this.handle(data, query !== '');
  }

  async handle(data, incremental) {
    if (data.Code !== this.code) {
      await this.loadConfig();
      return;
    }
    const t0 = performance.now();
    const whole = !incremental || data.continueCode === -1;
    let blocks = data.Trend || [];
    if (whole) {
      if (this.store.length === 0 && blocks.length > 0) await this.loadStored(blocks[0]);
      const from = joinIndex(
        blocks.map((b) => toSeconds(b.Time)),
        this.store.lastX(),
      );
      if (from < 0) {
        this.store.clear();
        this.files = [];
      } else {
        blocks = blocks.slice(from);
        await this.fillFromFile(blocks[0]);
        if (Number.isFinite(this.bufferStart)) this.files.push({ start: this.bufferStart, end: this.store.lastX() });
      }
    }
    this.append(blocks);
    this.updateComments(data.Comment || [], data.TotalLength);
    this.updateMonitor(data.Monitor);
    // A hidden chart only takes the data; it is drawn when its view is shown.
    const view = this.store.view(this.active);
    if (this.visible) this.chart.setData(view, this.store.era);
    else this.chart.data = view;
    await Promise.resolve();
    const ms = performance.now() - t0;
    const record = { ms, blocks: (data.Trend || []).length, total: this.store.length, whole };
    this.perf.polls.push(record);
    if (this.perf.polls.length > PERF_KEEP) this.perf.polls.shift();
    document.getElementById('lv-blocks').textContent = String(this.store.length);
    document.getElementById('lv-empty').hidden = this.store.length > 0;
    this.renderEvents();
  }

  append(blocks) {
    const pens = this.pens;
    const values = this.values;
    for (const block of blocks) {
      const x = toSeconds(block.Time);
      for (let p = 0; p < pens.length; p++) values[p] = penValue(pens[p], block.Org[p], block.Real[p]);
      this.store.append(x, block.Id, values);
      for (const e of block.Event) {
        this.store.appendEvent({ x, time: block.Time, label: channelLabel(e.type, e.ch_no), name: e.ch_name, message: e.message, color: e.color });
      }
    }
  }

  // A fresh page starts with the last hour before the recorder's buffer, from
  // the stored files, so that every span is full from the start. Files of
  // another pen layout are left out; ids run on across files, so the stored
  // samples get the ids that lead up to the buffer's first.
  async loadStored(first) {
    let stored;
    try {
      stored = await storedBefore({ before: toSeconds(first.Time), seconds: HISTORY_S, penCount: PEN_COUNT });
    } catch {
      return;
    }
    const sameLayout = this.pens.every((pen) => !pen.active || stored.keys.get(pen.index) === pen.key);
    if (stored.blocks.length === 0 || !sameLayout) return;
    const firstId = first.Id - stored.blocks.length;
    stored.blocks.forEach((block, k) => this.store.append(block.x, firstId + k, block.values));
    for (const e of stored.events) this.store.appendEvent(e);
    this.comments.push(...stored.comments);
    this.files.push(...stored.files);
  }

  // Ids run on across files, so a new buffer whose first block is not the one
  // after the newest held means that the blocks between went into the file
  // written meanwhile: they are taken from it, so the trend has no seam.
  async fillFromFile(next) {
    const store = this.store;
    const lastId = store.lastId();
    if (!next || lastId === null || next.Id === lastId + 1 || !Number.isFinite(this.bufferStart)) return;
    let gap = null;
    try {
      gap = await fileBlocksBetween({
        fileStart: this.bufferStart,
        speed: this.config?.Speed,
        after: store.lastX(),
        before: toSeconds(next.Time),
        penCount: PEN_COUNT,
      });
    } catch {
      return;
    }
    if (!gap || gap.blocks.length !== next.Id - lastId - 1) return;
    gap.blocks.forEach((block, k) => store.append(block.x, lastId + 1 + k, block.values));
    for (const e of gap.events) store.appendEvent(e);
    this.comments.push(...gap.comments);
  }

  // list: the comments of the recorder's buffer, by block position in it; the
  // buffer is the newest `total` blocks held. Comments of older held blocks
  // were shown before the buffer started again and stay.
  updateComments(list, total) {
    const store = this.store;
    const offset = store.length - total;
    const bufferStart = total > 0 && offset >= 0 ? store.xAt(offset) : Infinity;
    const first = store.length > 0 ? store.xAt(0) : Infinity;
    const key = `${first}|${bufferStart}\n${list.map((c) => `${c.pos}|${c.color}|${c.message}`).join('\n')}`;
    if (key === this.commentKey) return;
    this.commentKey = key;
    this.bufferStart = bufferStart;
    const history = this.comments.filter((c) => c.x >= first && c.x < bufferStart);
    const held = list
      .filter((c) => c.pos + offset >= 0 && c.pos + offset < store.length)
      .map((c) => ({ x: store.xAt(c.pos + offset), color: c.color, message: c.message }));
    this.comments = [...history, ...held];
    this.eventKey = '';
  }

  updateMonitor(monitor) {
    if (!monitor) return;
    this.monitor = monitor;
    this.app.setLatestTime(monitor.Time);
    this.chart.setNow(toSeconds(monitor.Time));
    if (this.cursorIdx == null) this.showMonitor();
  }

  showMonitor() {
    const m = this.monitor;
    if (!m) return;
    this.table.setTime(t('live.latest'), formatTime(m.Time));
    this.active.forEach((i, row) => {
      const pen = this.pens[i];
      const v = penValue(pen, m.Pen[i].Org, m.Pen[i].Real);
      this.table.setValue(row, penValueText(pen, v), m.Pen[i].BarColor);
    });
  }

  showCursor(idx) {
    this.cursorIdx = idx;
    if (idx == null) {
      this.showMonitor();
      return;
    }
    const data = this.chart.data;
    this.table.setTime(t('live.cursor'), formatDate(new Date(data[0][idx] * 1000), true));
    this.active.forEach((i, row) => this.table.setValue(row, penValueText(this.pens[i], data[row + 1][idx])));
  }

  markers() {
    return [
      ...this.store.events.map((e) => ({ x: e.x, color: e.color, kind: 'event' })),
      ...this.comments.map((c) => ({ x: c.x, color: c.color, kind: 'comment', text: c.message })),
    ];
  }

  renderEvents() {
    const events = this.store.events;
    const key = `${events.length}:${events[0]?.x}:${this.commentKey}:${this.store.length > 0}`;
    if (key === this.eventKey) return;
    this.eventKey = key;
    this.chart.setMarkers(this.markers());
    const rows = [
      ...events.map((e) => ({ x: e.x, label: e.label, name: e.name, message: e.message, color: e.color })),
      ...this.comments.map((c) => ({ x: c.x, label: t('ev.comment'), name: '', message: c.message, color: c.color })),
    ]
      .sort((a, b) => b.x - a.x)
      .slice(0, EVENT_ROWS);
    renderEventRows(document.getElementById('lv-events'), rows);
  }

  pick(idx) {
    const x = this.store.xAt(idx);
    if (x >= this.bufferStart) {
      const id = this.store.idAt(idx);
      askComment(new Date(x * 1000), async (text, color) => {
        const ok = await postComment({ file: 'Buffer', id, color: colorToInt(color), text });
        if (ok) this.poller.now();
        return ok;
      });
      return;
    }
    // An older sample is in the file its buffer became, if it was written.
    const file = this.files.find((f) => x >= f.start && x <= f.end);
    if (!file) {
      toast(t('live.historyComment'), 'error');
      return;
    }
    askComment(new Date(x * 1000), async (text, color) => {
      const at = await fileSampleAt({ fileStart: file.start, speed: this.config?.Speed, x }).catch(() => null);
      if (!at) return false;
      const ok = await postComment({ file: at.name, levels: at.levels, id: at.pos, color: colorToInt(color), text });
      if (ok) {
        this.comments.push({ x, color, message: text });
        this.eventKey = '';
        this.renderEvents();
      }
      return ok;
    });
  }
}

// rows: [{ x (seconds), label, name, message, color }]
export function renderEventRows(table, rows) {
  clear(table);
  table.append(
    el('thead', {}, el('tr', {}, el('th', {}, ''), el('th', {}, t('ev.time')), el('th', {}, t('ev.channel')), el('th', {}, t('ev.name')), el('th', {}, t('ev.message')))),
  );
  const body = el('tbody');
  if (rows.length === 0) body.append(el('tr', {}, el('td', { colspan: 5, class: 'muted' }, t('ev.none'))));
  for (const r of rows) {
    body.append(
      el(
        'tr',
        {},
        el('td', {}, el('span', { class: 'swatch', style: `background:${r.color}` })),
        el('td', { class: 'time' }, r.time ? formatTime(r.time) : formatDate(new Date(r.x * 1000), true)),
        el('td', {}, r.label),
        el('td', {}, r.name),
        el('td', {}, r.message),
      ),
    );
  }
  table.append(body);
}
