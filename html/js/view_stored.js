// Stored trends: browse TREND, open a TRD file as a chart with its pens,
// events and comments, and add comments to the file.
import { postComment, colorToInt, channelLabel, penLabel, folderQuery, joinQuery } from './api.js';
import { t, timeToDate, formatDate } from './i18n.js';
import { TrendChart } from './trend_chart.js';
import { PenTable, penValueText } from './pen_table.js';
import { FolderBrowser } from './folder_browser.js';
import { renderEventRows } from './view_live.js';
import { el, clear, askComment, toast } from './ui.js';

// Pen types of TRD_PEN_INF and channel types of EVENT_DATA use different codes.
const PEN_KINDS = { 1: 'AI', 2: 'DI', 3: 'OI', 4: 'DO', 5: 'OI' };
const EVENT_KINDS = { 0: 'AI', 1: 'DI', 3: 'OI' };
const TRD_NAME = /^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})(\d{3})?/;

export function describeTrd(name) {
  const m = TRD_NAME.exec(name);
  if (!m) return name;
  return formatDate(new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]));
}

export function storedPens(file) {
  return (file.TRD_PEN_INF || []).map((p) => {
    const type = PEN_KINDS[p.type] || '';
    const step = type === 'DI' || type === 'DO';
    return {
      type,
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

// A value the recorder could not compute stays null: a gap in the chart.
function storedValue(pen, raw) {
  if (raw == null) return null;
  if (pen.type === 'AI') return pen.scale0 + (raw / 10000) * (pen.scale100 - pen.scale0);
  return raw;
}

export class StoredView {
  constructor() {
    this.browser = new FolderBrowser(document.getElementById('st-crumbs'), document.getElementById('st-listing'), {
      endpoint: '/trend_dir.json',
      rootKey: 'st.root',
      // The recorder answers only names with ".TRD"; other files are not offered.
      accept: (name) => name.includes('.TRD'),
      describe: describeTrd,
      onOpen: (levels, name) => this.openFile(levels, name),
    });
    this.chart = null;
    this.file = null;
    this.table = new PenTable(document.getElementById('st-pens'), {
      onToggle: (row, on) => this.chart.setPenVisible(row, on),
      onSelect: (row) => {
        this.chart.selectPen(row);
        this.table.select(row);
      },
    });
    document.getElementById('st-left').onclick = () => this.chart?.pan(-0.5);
    document.getElementById('st-right').onclick = () => this.chart?.pan(0.5);
    document.getElementById('st-zoom-in').onclick = () => this.chart?.zoom(0.5);
    document.getElementById('st-zoom-out').onclick = () => this.chart?.zoom(2);
    document.getElementById('st-all').onclick = () => this.chart?.setView({ mode: 'all' });
  }

  show() {
    this.browser.show();
    this.chart?.resize();
  }

  hide() {}

  onLanguage() {
    this.browser.refresh();
    if (this.data) this.render();
  }

  async openFile(levels, name) {
    const data = await this.browser.fetchFile('/trend_file.json', levels, name);
    if (!data) {
      toast(t('st.failed'), 'error');
      return;
    }
    this.file = { levels, name };
    this.data = data;
    this.render();
  }

  render() {
    const data = this.data;
    const { levels, name } = this.file;
    document.getElementById('st-file').hidden = false;
    document.getElementById('st-csv').href = `/trend_file.csv${joinQuery(folderQuery(levels), `file=${encodeURIComponent(name)}`)}`;
    document.getElementById('st-file-name').textContent = `${describeTrd(name)}  (${name})`;
    const pens = storedPens(data);
    const records = data.TREND_DATA || [];
    const xs = records.map((r) => timeToDate(r.Time).getTime() / 1000);
    const ys = pens.map((pen, p) => records.map((r) => storedValue(pen, r.Data[p])));
    this.xs = xs;
    this.pens = pens;
    this.ys = ys;
    const facts = clear(document.getElementById('st-facts'));
    facts.append(
      el('dt', {}, t('st.samples')),
      el('dd', {}, String(records.length)),
      el('dt', {}, t('st.from')),
      el('dd', {}, xs.length ? formatDate(new Date(xs[0] * 1000), true) : '--'),
      el('dt', {}, t('st.to')),
      el('dd', {}, xs.length ? formatDate(new Date(xs[xs.length - 1] * 1000), true) : '--'),
    );
    if (!this.chart) {
      this.chart = new TrendChart(document.getElementById('st-chart'), {
        onPick: (idx) => this.pick(idx),
        onCursor: (idx) => this.showCursor(idx),
      });
    }
    this.chart.view = { mode: 'all' };
    this.chart.data = [xs, ...ys];
    this.chart.setPens(pens);
    this.table.render(pens, this.chart.selected);
    this.showCursor(null);
    const at = (pos) => xs[Math.min(Math.max(pos, 0), xs.length - 1)];
    const events = (data.EVENT_DATA || []).map((e) => ({
      x: timeToDate(e.time).getTime() / 1000,
      time: e.time,
      label: channelLabel(EVENT_KINDS[e.type] || '', e.ch_no),
      name: e.ch_name,
      message: e.message,
      color: e.color,
      kind: 'event',
    }));
    const comments = (data.COMMENT_DATA || []).map((c) => ({
      x: at(c.pos),
      time: c.time,
      label: t('ev.comment'),
      name: '',
      message: c.comment,
      text: c.comment,
      color: c.color,
      kind: 'comment',
    }));
    this.chart.setMarkers([...events, ...comments]);
    renderEventRows(
      document.getElementById('st-events'),
      [...events, ...comments].sort((a, b) => a.x - b.x),
    );
  }

  showCursor(idx) {
    this.pens?.forEach((pen, row) => {
      const v = idx == null ? this.ys[row][this.ys[row].length - 1] : this.ys[row][idx];
      this.table.setValue(row, penValueText(pen, v));
    });
  }

  pick(idx) {
    const { levels, name } = this.file;
    askComment(new Date(this.xs[idx] * 1000), async (text, color) => {
      const ok = await postComment({ file: name, levels, id: idx, color: colorToInt(color), text });
      if (ok) await this.openFile(levels, name);
      return ok;
    });
  }
}
