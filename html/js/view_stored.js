// Stored trends: a time range drawn from as many TRD files as it spans, or one
// file picked from the TREND folders, as a chart with its pens, events and
// comments; comments are added to the file their block belongs to.
import { postComment, colorToInt } from './api.js';
import { t, timeToDate, formatDate } from './i18n.js';
import { TrendChart } from './trend_chart.js';
import { PenTable, penValueText } from './pen_table.js';
import { FolderBrowser } from './folder_browser.js';
import { renderEventRows } from './view_live.js';
import { mergeTrdFiles, readRangeFiles, pad } from './stored_trend.js';
import { PaletteSwitch } from './palette.js';
import { el, clear, askComment, toast } from './ui.js';

const HOUR_MS = 3600 * 1000;

// The value of a datetime-local input (to the second) for a date.
function inputTime(date) {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
}

function startOfDay(date, daysBack = 0) {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() - daysBack);
}

// The quick ranges, ending at `now` (the recorder's latest sample time).
const QUICK_RANGES = {
  hour: (now) => [new Date(now.getTime() - HOUR_MS), now],
  today: (now) => [startOfDay(now), now],
  yesterday: (now) => [startOfDay(now, 1), new Date(startOfDay(now).getTime() - 1)],
};

const TRD_NAME = /^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})(\d{3})?/;

export function describeTrd(name) {
  const m = TRD_NAME.exec(name);
  if (!m) return name;
  return formatDate(new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]));
}

export class StoredView {
  constructor(app) {
    this.app = app;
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
    this.palette = new PaletteSwitch(document.getElementById('st-palette'), () => this.render());
    for (const button of document.querySelectorAll('#st-quick [data-quick]')) {
      button.onclick = () => this.quickRange(button.dataset.quick);
    }
    document.getElementById('st-show').onclick = () => {
      const from = new Date(document.getElementById('st-from').value);
      const to = new Date(document.getElementById('st-to').value);
      if (Number.isNaN(from.getTime()) || Number.isNaN(to.getTime()) || to < from) {
        toast(t('st.badRange'), 'error');
        return;
      }
      this.openRange(from, new Date(to.getTime() + 999));
    };
  }

  quickRange(name) {
    const latest = this.app.latestTime;
    const now = latest ? timeToDate(latest) : new Date();
    const [from, to] = QUICK_RANGES[name](now);
    document.getElementById('st-from').value = inputTime(from);
    document.getElementById('st-to').value = inputTime(to);
    return this.openRange(from, to);
  }

  show() {
    this.browser.show();
    this.chart?.resize();
  }

  hide() {}

  onLanguage() {
    this.browser.refresh();
    if (this.shown) this.render();
  }

  async openFile(levels, name) {
    const trd = await this.browser.fetchFile('/trend_file.json', levels, name);
    if (!trd) {
      toast(t('st.failed'), 'error');
      return;
    }
    this.shown = { files: [{ levels, name, trd }], title: () => `${describeTrd(name)}  (${name})`, reload: () => this.openFile(levels, name) };
    this.render();
  }

  // Reads the files of the range one answer at a time (the recorder serves one
  // file per request) and draws them as one chart.
  async openRange(from, to) {
    const progress = document.getElementById('st-progress');
    let files;
    try {
      files = await readRangeFiles(from, to, (n, count) => {
        progress.textContent = count > 0 ? t('st.loading', { n, count }) : '';
      });
    } catch {
      toast(t('st.failed'), 'error');
      return;
    }
    progress.textContent = t('st.filesInRange', { count: files.length });
    this.shown = {
      files,
      from: from.getTime() / 1000,
      to: to.getTime() / 1000,
      title: () => `${formatDate(from)} – ${formatDate(to)}`,
      reload: () => this.openRange(from, to),
    };
    this.render();
  }

  render() {
    const { files, from, to, title } = this.shown;
    const doc = mergeTrdFiles(files, from, to);
    this.doc = doc;
    const { xs, ys, pens } = doc;
    document.getElementById('st-file').hidden = false;
    document.getElementById('st-file-name').textContent = title();
    this.xs = xs;
    this.pens = pens;
    this.ys = ys;
    const facts = clear(document.getElementById('st-facts'));
    facts.append(
      el('dt', {}, t('st.samples')),
      el('dd', {}, String(xs.length)),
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
    this.palette.apply(pens);
    this.chart.view = { mode: 'all' };
    this.chart.data = [xs, ...ys];
    this.chart.setPens(pens);
    this.table.render(pens, this.chart.selected);
    this.showCursor(null);
    const { events, comments } = doc;
    this.chart.setMarkers([...events, ...comments]);
    renderEventRows(
      document.getElementById('st-events'),
      [...events, ...comments].sort((a, b) => a.x - b.x),
    );
  }

  showCursor(idx) {
    if (!this.xs?.length) return;
    const at = idx ?? this.xs.length - 1;
    this.table.setTime(t(idx == null ? 'st.to' : 'live.cursor'), formatDate(new Date(this.xs[at] * 1000), true));
    this.pens?.forEach((pen, row) => {
      const v = idx == null ? this.ys[row][this.ys[row].length - 1] : this.ys[row][idx];
      this.table.setValue(row, penValueText(pen, v));
    });
  }

  pick(idx) {
    const { file, pos } = this.doc.sources[idx];
    const { levels, name } = this.doc.files[file];
    askComment(new Date(this.xs[idx] * 1000), async (text, color) => {
      const ok = await postComment({ file: name, levels, id: pos, color: colorToInt(color), text });
      if (ok) await this.shown.reload();
      return ok;
    });
  }
}
