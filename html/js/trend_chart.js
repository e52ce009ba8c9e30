// One trend chart on uPlot: pens with their own display ranges, a time axis in
// local time, event and comment markers, follow/zoom/pan of the time range, a
// readout of the time under the cursor, and a click that picks a block. On a
// touch screen a tap only holds the readout there; its own button picks.
import uPlot from '../lib/uPlot.esm.js';
import { formatDate, lang, t } from './i18n.js';
import { el } from './ui.js';
import { themeColor } from './display.js';
import { PenLayer, Drawn, canvasAbove, fitCanvas } from './pen_layer.js';
import { indexOfX } from './time_index.js';

const FALLBACK_STATE_RANGE = [-0.25, 1.25];
const CLICK_SLOP_PX = 4;
const WHEEL_ZOOM_STEP = 1.25;
const MIN_SPAN_S = 1;
const READOUT_GAP_PX = 10;

export const SPANS_S = [60, 600, 1800, 3600, 0];

// pen: { label, color, lower, upper, step, places, unit, visible }
function penRange(pen) {
  if (pen.upper !== pen.lower) return [Math.min(pen.lower, pen.upper), Math.max(pen.lower, pen.upper)];
  return pen.step ? FALLBACK_STATE_RANGE : [pen.lower - 1, pen.upper + 1];
}

// uPlot draws no pens: they are on a layer of their own.
const noPath = () => null;

function penPlugin(chart) {
  let layer = null;
  return {
    hooks: {
      init: [
        (u) => {
          const pens = chart.pens.map((pen) => ({ color: pen.color, step: pen.step, range: penRange(pen) }));
          layer = new PenLayer(u, pens);
        },
      ],
      draw: [
        () => {
          const t0 = performance.now();
          if (layer.draw(chart.era) === Drawn.Full) chart.onFullDraw?.(performance.now() - t0);
        },
      ],
    },
  };
}

// Markers go above the pens, on a canvas that is cleared only when it shows any.
function markerPlugin(chart) {
  let canvas = null;
  let shown = false;
  return {
    hooks: {
      init: [
        (u) => {
          canvas = canvasAbove(u, 'chart-marks');
        },
      ],
      draw: [
        (u) => {
          fitCanvas(canvas, u);
          const ctx = canvas.getContext('2d');
          const { left, top, width, height } = u.bbox;
          if (shown) ctx.clearRect(0, 0, canvas.width, canvas.height);
          shown = false;
          const [min, max] = [u.scales.x.min, u.scales.x.max];
          const dpr = uPlot.pxRatio;
          const labelBackground = themeColor('--chart-label');
          ctx.save();
          ctx.beginPath();
          ctx.rect(left, top, width, height);
          ctx.clip();
          for (const m of chart.markers) {
            if (m.x < min || m.x > max) continue;
            shown = true;
            const x = Math.round(u.valToPos(m.x, 'x', true)) + 0.5;
            ctx.strokeStyle = m.color;
            ctx.fillStyle = m.color;
            ctx.lineWidth = dpr;
            if (m.kind === 'comment') {
              ctx.setLineDash([]);
              ctx.beginPath();
              ctx.moveTo(x, top);
              ctx.lineTo(x, top + height);
              ctx.stroke();
              ctx.beginPath();
              ctx.moveTo(x, top);
              ctx.lineTo(x + 12 * dpr, top + 5 * dpr);
              ctx.lineTo(x, top + 10 * dpr);
              ctx.fill();
              if (m.text) {
                ctx.font = `${12 * dpr}px system-ui, sans-serif`;
                ctx.textBaseline = 'top';
                ctx.textAlign = 'left';
                const w = ctx.measureText(m.text).width;
                ctx.fillStyle = labelBackground;
                ctx.fillRect(x + 14 * dpr, top + 1 * dpr, w + 6 * dpr, 15 * dpr);
                ctx.fillStyle = m.color;
                ctx.fillText(m.text, x + 17 * dpr, top + 2 * dpr);
              }
            } else {
              ctx.setLineDash([3 * dpr, 3 * dpr]);
              ctx.beginPath();
              ctx.moveTo(x, top);
              ctx.lineTo(x, top + height);
              ctx.stroke();
              ctx.setLineDash([]);
              ctx.beginPath();
              ctx.moveTo(x - 5 * dpr, top + height);
              ctx.lineTo(x + 5 * dpr, top + height);
              ctx.lineTo(x, top + height - 8 * dpr);
              ctx.fill();
            }
          }
          ctx.restore();
        },
      ],
    },
  };
}

export class TrendChart {
  constructor(container, { onPick, onCursor, onViewChange, onFullDraw } = {}) {
    this.container = container;
    this.onPick = onPick;
    this.onCursor = onCursor;
    this.onViewChange = onViewChange;
    this.onFullDraw = onFullDraw;
    this.pens = [];
    this.selected = 0;
    this.data = [new Float64Array(0)];
    // Stays the same while the data only grows at its end; see setData.
    this.era = null;
    this.markers = [];
    this.view = { mode: 'follow', span: SPANS_S[1] };
    // The span that "latest" returns to after a zoom or pan.
    this.followSpan = SPANS_S[1];
    this.paused = false;
    // The recorder's latest sample time, where a following view ends; null
    // for a chart of stored data, which ends at its last block.
    this.now = null;
    this.u = null;
    // Time of the block a tap holds the readout at, or null.
    this.pinnedX = null;
    this.readoutTime = el('span', { class: 'readout-time' });
    this.readoutPick = el('button', { type: 'button', class: 'btn primary readout-pick', hidden: true, onclick: () => this.pickPinned() });
    this.readout = el('div', { class: 'chart-readout', hidden: true, role: 'status' }, this.readoutTime, this.readoutPick);
    container.append(this.readout);
    this.resizeObserver = new ResizeObserver(() => this.resize());
    this.resizeObserver.observe(container);
  }

  destroy() {
    this.resizeObserver.disconnect();
    this.u?.destroy();
    this.u = null;
  }

  // Rebuilds the chart for a new pen layout; data is [xs, ys of each pen].
  setPens(pens) {
    this.pens = pens;
    if (this.selected >= pens.length || !pens[this.selected]?.visible) {
      const firstVisible = pens.findIndex((p) => p.visible);
      this.selected = firstVisible < 0 ? 0 : firstVisible;
    }
    this.build();
  }

  selectPen(index) {
    if (index === this.selected) return;
    this.selected = index;
    this.build();
  }

  setPenVisible(index, visible) {
    this.pens[index].visible = visible;
    this.u?.setSeries(index + 1, { show: visible });
  }

  build() {
    this.u?.destroy();
    const pens = this.pens;
    const sel = pens[this.selected];
    const scales = { x: { time: true } };
    const series = [{ value: (u, v) => (v == null ? '--' : formatDate(new Date(v * 1000), true)) }];
    pens.forEach((pen, i) => {
      const range = penRange(pen);
      scales[`p${i}`] = { auto: false, range: () => range };
      series.push({
        label: pen.label,
        scale: `p${i}`,
        stroke: pen.color,
        width: 1,
        show: pen.visible,
        points: { show: false },
        paths: noPath,
      });
    });
    if (pens.length === 0) scales.p = { auto: false, range: () => [0, 100] };
    const axisScale = pens.length === 0 ? 'p' : `p${this.selected}`;
    const places = sel ? sel.places : 0;
    const axisStroke = themeColor('--chart-axis');
    const grid = { stroke: themeColor('--chart-grid'), width: 1 };
    const opts = {
      width: Math.max(this.container.clientWidth, 200),
      height: Math.max(this.container.clientHeight, 160),
      scales,
      series,
      legend: { show: false },
      cursor: {
        drag: { x: true, y: false, setScale: false },
        points: { size: 7 },
        focus: { prox: 16 },
      },
      axes: [
        {
          stroke: axisStroke,
          grid,
          ticks: grid,
          font: '12px system-ui, sans-serif',
          values: timeAxisValues,
          space: 70,
        },
        {
          scale: axisScale,
          stroke: sel ? sel.color : axisStroke,
          grid,
          ticks: grid,
          font: '12px system-ui, sans-serif',
          size: 64,
          values: (u, splits) => splits.map((v) => v.toFixed(Math.min(places, 3))),
        },
      ],
      plugins: [penPlugin(this), markerPlugin(this)],
      hooks: {
        setSelect: [(u) => this.onSelect(u)],
        setCursor: [(u) => this.cursorMoved(u.cursor.idx)],
      },
    };
    this.u = new uPlot(opts, this.plotData(), this.container);
    this.attachPointer();
    this.applyView();
  }

  attachPointer() {
    const over = this.u.over;
    let down = null;
    let pointer = 'mouse';
    over.addEventListener('pointerdown', (e) => {
      pointer = e.pointerType;
    });
    over.addEventListener('pointermove', (e) => {
      if (e.pointerType === 'mouse' && this.pinnedX !== null) this.unpin();
    });
    over.addEventListener('mousedown', (e) => {
      down = { x: e.clientX, y: e.clientY };
    });
    over.addEventListener('click', (e) => {
      if (!down) return;
      const moved = Math.hypot(e.clientX - down.x, e.clientY - down.y);
      down = null;
      const idx = this.u.cursor.idx;
      if (moved > CLICK_SLOP_PX || idx == null) return;
      if (pointer === 'mouse') this.onPick?.(idx);
      else this.pin(idx);
    });
    over.addEventListener(
      'wheel',
      (e) => {
        e.preventDefault();
        const x = this.u.posToVal(e.offsetX, 'x');
        this.zoom(e.deltaY < 0 ? 1 / WHEEL_ZOOM_STEP : WHEEL_ZOOM_STEP, x);
      },
      { passive: false },
    );
  }

  cursorMoved(idx) {
    if (this.pinnedX !== null) return;
    this.showReadout(idx);
    this.onCursor?.(idx);
  }

  pin(idx) {
    this.pinnedX = this.data[0][idx];
    this.showPinned();
  }

  unpin() {
    this.pinnedX = null;
    this.cursorMoved(this.u?.cursor.idx ?? null);
  }

  // The held block's index moves when old blocks leave the data.
  pinnedIndex() {
    const idx = indexOfX(this.data[0], this.pinnedX);
    return idx < 0 ? null : idx;
  }

  showPinned() {
    const idx = this.pinnedIndex();
    if (idx === null) this.pinnedX = null;
    this.showReadout(idx);
    this.onCursor?.(idx);
  }

  pickPinned() {
    const idx = this.pinnedIndex();
    if (idx !== null) this.onPick?.(idx);
  }

  // Time of the block under the cursor (to the millisecond) beside the cursor.
  showReadout(idx) {
    const x = idx == null ? undefined : this.data[0][idx];
    if (!this.u || x === undefined) {
      this.readout.hidden = true;
      return;
    }
    this.readoutTime.textContent = formatDate(new Date(x * 1000), true);
    this.readoutPick.hidden = this.pinnedX === null || !this.onPick;
    this.readoutPick.textContent = t('comment.title');
    this.readout.hidden = false;
    const box = this.container.getBoundingClientRect();
    const over = this.u.over.getBoundingClientRect();
    const at = over.left - box.left + this.u.valToPos(x, 'x');
    const width = this.readout.offsetWidth;
    const left = at + READOUT_GAP_PX + width <= box.width ? at + READOUT_GAP_PX : at - READOUT_GAP_PX - width;
    this.readout.style.left = `${Math.max(0, left)}px`;
    this.readout.style.top = `${over.top - box.top}px`;
  }

  onSelect(u) {
    if (u.select.width < CLICK_SLOP_PX) return;
    const min = u.posToVal(u.select.left, 'x');
    const max = u.posToVal(u.select.left + u.select.width, 'x');
    u.setSelect({ left: 0, width: 0, top: 0, height: 0 }, false);
    this.setView({ mode: 'fixed', min, max });
  }

  // data: [xs, y0, y1, ...] typed arrays or arrays of equal length. era: a
  // token that stays the same while the data only grows at its end, so that
  // the pens are drawn only where it grew; null when it may differ anywhere.
  setData(data, era = null) {
    this.data = data;
    this.era = era;
    if (!this.u || this.paused) return;
    this.u.batch(() => {
      this.u.setData(this.plotData(), false);
      this.applyView();
    });
    if (this.pinnedX !== null) this.showPinned();
  }

  // Without pens the chart still shows its time axis over the x values.
  plotData() {
    return this.pens.length === 0 ? [this.data[0]] : this.data;
  }

  setMarkers(markers) {
    this.markers = markers;
    if (!this.paused) this.u?.redraw(false, false);
  }

  setNow(x) {
    this.now = x;
  }

  setPaused(paused) {
    this.paused = paused;
    if (!paused) this.setData(this.data, this.era);
  }

  setView(view) {
    this.view = view;
    if (view.mode === 'follow') this.followSpan = view.span;
    this.applyView();
    this.onViewChange?.(view);
  }

  dataRange() {
    const xs = this.data[0];
    if (xs.length === 0) {
      const now = this.now ?? Date.now() / 1000;
      return [now - 60, now];
    }
    const first = xs[0];
    const last = xs[xs.length - 1];
    return first === last ? [first - 1, last + 1] : [first, last];
  }

  currentRange() {
    const [first, last] = this.dataRange();
    const v = this.view;
    if (v.mode === 'fixed') return [v.min, v.max];
    if (v.mode === 'follow' && v.span > 0) {
      const end = this.wholePixelEnd(this.now === null ? last : Math.max(last, this.now), v.span);
      return [end - v.span, end];
    }
    return [first, last];
  }

  // A following window ends on a whole pixel after `end`, so that it scrolls by
  // whole pixels and the pens already drawn can be moved instead of drawn again.
  wholePixelEnd(end, span) {
    const width = this.u?.bbox.width;
    if (!(width > 0)) return end;
    const pixel = span / width;
    return Math.ceil(end / pixel) * pixel;
  }

  applyView() {
    if (!this.u) return;
    const [min, max] = this.currentRange();
    this.u.setScale('x', { min, max });
  }

  zoom(factor, centre) {
    const [min, max] = this.currentRange();
    const c = centre ?? (min + max) / 2;
    const span = Math.max((max - min) * factor, MIN_SPAN_S);
    const ratio = (c - min) / (max - min || 1);
    this.setView({ mode: 'fixed', min: c - span * ratio, max: c - span * ratio + span });
  }

  pan(fraction) {
    const [min, max] = this.currentRange();
    const shift = (max - min) * fraction;
    this.setView({ mode: 'fixed', min: min + shift, max: max + shift });
  }

  resize() {
    if (!this.u) return;
    const width = Math.max(this.container.clientWidth, 200);
    const height = Math.max(this.container.clientHeight, 160);
    if (width !== this.u.width || height !== this.u.height) this.u.setSize({ width, height });
  }
}

const axisFormats = new Map();

// Formatters are costly to create, so each language and precision gets one.
function axisFormat(withSeconds) {
  const locale = lang() === 'ja' ? 'ja-JP' : 'en-GB';
  const key = `${locale}:${withSeconds}`;
  if (!axisFormats.has(key)) {
    axisFormats.set(key, {
      time: new Intl.DateTimeFormat(locale, {
        hour: '2-digit',
        minute: '2-digit',
        ...(withSeconds ? { second: '2-digit' } : {}),
        hour12: false,
      }),
      date: new Intl.DateTimeFormat(locale, { month: '2-digit', day: '2-digit' }),
    });
  }
  return axisFormats.get(key);
}

// Time labels in the page language: time of day, with the date where it changes.
function timeAxisValues(u, splits) {
  const span = (u.scales.x.max ?? 0) - (u.scales.x.min ?? 0);
  const { time, date } = axisFormat(span < 3 * 3600);
  let lastDay = -1;
  return splits.map((v) => {
    const d = new Date(v * 1000);
    const day = d.getDate();
    const text = time.format(d);
    if (day !== lastDay) {
      lastDay = day;
      return `${text}\n${date.format(d)}`;
    }
    return text;
  });
}
