// Reports: browse RPT_JSON, open a daily, monthly or yearly report as a table
// with its summary rows, or as a chart of its columns.
import uPlot from '../lib/uPlot.esm.js';
import { t, lang } from './i18n.js';
import { FolderBrowser } from './folder_browser.js';
import { el, clear, toast } from './ui.js';
import { themeColor } from './display.js';

const SUMMARIES = ['Sum', 'Average', 'Max', 'Min'];
const REPORT_NAME = /^RPT(\d{4})(\d{2})?(\d{2})?(_X)?\.json$/;
const PALETTE = [
  '#1f77b4', '#d62728', '#2ca02c', '#ff7f0e', '#9467bd', '#8c564b', '#e377c2', '#17becf',
  '#bcbd22', '#393b79', '#ad494a', '#637939', '#7b4173', '#3182bd', '#e6550d', '#31a354',
];
const INDEX_KEYS = { Day: 'rp.hour', Month: 'rp.day', Year: 'rp.month' };
// What the report files hold in a cell of a row that had no samples.
const MISSING = '--------';
const pad = (n) => String(n).padStart(2, '0');

export function describeReport(name) {
  const m = REPORT_NAME.exec(name);
  if (!m) return name;
  const [, y, mo, d, split] = m;
  const kind = d ? 'rp.Day' : mo ? 'rp.Month' : 'rp.Year';
  const period = [y, mo, d].filter(Boolean).join('/');
  return `${t(kind)} ${period}${split ? ' (X)' : ''}`;
}

// A cell's number, or null for missing, empty and fixed-text cells.
function cellNumber(text) {
  if (typeof text !== 'string' || !/^-?\d+(\.\d+)?$/.test(text)) return null;
  return Number(text);
}

function hasSource(ch) {
  return ch.Sum !== '' || ch.Data.some((d) => d !== '');
}

export class ReportsView {
  constructor() {
    this.browser = new FolderBrowser(document.getElementById('rp-crumbs'), document.getElementById('rp-listing'), {
      endpoint: '/report_dir.json',
      rootKey: 'rp.root',
      accept: (name) => name.endsWith('.json'),
      describe: describeReport,
      onOpen: (levels, name) => this.openFile(levels, name),
    });
    this.mode = 'table';
    this.report = null;
    this.plot = null;
    for (const b of document.querySelectorAll('#rp-file [data-mode]')) {
      b.addEventListener('click', () => {
        this.mode = b.dataset.mode;
        this.render();
      });
    }
    new ResizeObserver(() => this.resizeChart()).observe(document.getElementById('rp-chart'));
  }

  show() {
    this.browser.show();
  }

  hide() {}

  onLanguage() {
    this.browser.refresh();
    this.render();
  }

  async openFile(levels, name) {
    const report = await this.browser.fetchFile('/report_file.json', levels, name);
    if (!report || !Array.isArray(report.Channel)) {
      toast(t('rp.failed'), 'error');
      return;
    }
    this.report = report;
    this.render();
  }

  render() {
    const report = this.report;
    if (!report) return;
    document.getElementById('rp-file').hidden = false;
    const kind = t(`rp.${report.Type}`);
    document.getElementById('rp-title').textContent = [report.Title, kind, report.TimeTitle].filter(Boolean).join('  ·  ');
    for (const b of document.querySelectorAll('#rp-file [data-mode]')) b.classList.toggle('on', b.dataset.mode === this.mode);
    document.getElementById('rp-table-wrap').hidden = this.mode !== 'table';
    document.getElementById('rp-chart').hidden = this.mode !== 'chart';
    if (this.mode === 'table') this.renderTable();
    else this.renderChart();
  }

  columns() {
    return this.report.Channel.map((ch, i) => ({ ch, i })).filter(({ ch }) => hasSource(ch));
  }

  indexLabel(value) {
    const type = this.report.Type;
    if (lang() !== 'ja') return String(value);
    return `${value}${type === 'Day' ? '時' : type === 'Month' ? '日' : '月'}`;
  }

  // A daily row is titled with the hour it ends (24 for midnight): it shows
  // the hour it covers, "20:00–21:00".
  rowLabel(value) {
    return this.report.Type === 'Day' ? `${pad(value - 1)}:00–${pad(value)}:00` : this.indexLabel(value);
  }

  // A missing value is an hour (day, month) without samples, not an alarm: an
  // empty cell that says so when pointed at.
  cell(text) {
    if (text === MISSING) return el('td', { class: 'num nodata', title: t('rp.noData') }, '');
    return el('td', { class: cellNumber(text) === null && text !== '' ? 'num special' : 'num' }, text);
  }

  renderTable() {
    const report = this.report;
    const cols = this.columns();
    const table = clear(document.getElementById('rp-table'));
    table.append(
      el(
        'thead',
        {},
        el(
          'tr',
          {},
          el('th', { class: 'sticky' }, t(INDEX_KEYS[report.Type] || 'rp.hour')),
          cols.map(({ ch, i }) => el('th', { title: ch.Comment }, el('div', {}, ch.Name || `CH${i + 1}`), el('div', { class: 'unit' }, ch.Unit))),
        ),
      ),
    );
    const body = el('tbody');
    (report.TimeIndex || []).forEach((index, row) => {
      body.append(
        el(
          'tr',
          {},
          el('th', { class: 'sticky' }, this.rowLabel(index)),
          cols.map(({ ch }) => this.cell(ch.Data[row] ?? '')),
        ),
      );
    });
    table.append(body);
    const foot = el('tfoot');
    for (const key of SUMMARIES) {
      foot.append(el('tr', {}, el('th', { class: 'sticky' }, t(`rp.${key}`)), cols.map(({ ch }) => this.cell(ch[key]))));
    }
    table.append(foot);
  }

  renderChart() {
    const report = this.report;
    const cols = this.columns();
    const box = document.getElementById('rp-chart');
    this.plot?.destroy();
    const xs = (report.TimeIndex || []).map((_, row) => row);
    const data = [xs, ...cols.map(({ ch }) => ch.Data.map(cellNumber))];
    const grid = { stroke: themeColor('--chart-grid'), width: 1 };
    const axis = themeColor('--chart-axis');
    this.plot = new uPlot(
      {
        width: Math.max(box.clientWidth, 300),
        height: Math.max(box.clientHeight, 240),
        scales: { x: { time: false } },
        series: [
          { label: t(INDEX_KEYS[report.Type] || 'rp.hour'), value: (u, v) => (v == null ? '--' : this.indexLabel(report.TimeIndex[v])) },
          ...cols.map(({ ch, i }) => ({
            label: `${ch.Name || `CH${i + 1}`}${ch.Unit ? ` [${ch.Unit}]` : ''}`,
            stroke: PALETTE[i % PALETTE.length],
            width: 2,
            points: { show: true, size: 5 },
          })),
        ],
        axes: [
          {
            stroke: axis,
            grid,
            ticks: grid,
            font: '12px system-ui, sans-serif',
            values: (u, splits) => splits.map((v) => (Number.isInteger(v) && report.TimeIndex[v] != null ? this.indexLabel(report.TimeIndex[v]) : '')),
          },
          { stroke: axis, grid, ticks: grid, font: '12px system-ui, sans-serif', size: 70 },
        ],
      },
      data,
      box,
    );
  }

  resizeChart() {
    if (!this.plot || this.mode !== 'chart') return;
    const box = document.getElementById('rp-chart');
    this.plot.setSize({ width: Math.max(box.clientWidth, 300), height: Math.max(box.clientHeight - 60, 240) });
  }
}
