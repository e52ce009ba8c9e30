// Texts of the page in Japanese and English; the choice is kept in the browser.
const STORAGE_KEY = 'vantrel.lang';

const TEXTS = {
  en: {
    'app.title': 'Vantrel Recorder',
    'nav.overview': 'Overview',
    'nav.live': 'Live trend',
    'nav.record': 'Recording',
    'nav.events': 'Events',
    'nav.stored': 'Stored trends',
    'nav.reports': 'Reports',
    'nav.settings': 'Settings',
    'status.link': 'Unit link',
    'status.linkOk': 'OK',
    'status.linkError': 'ERROR',
    'status.offline': 'No connection to the recorder',
    'status.rec': 'Recording',
    'status.trig': 'Trigger',
    'status.time': 'Latest sample',
    'rec.stop': 'Stopped',
    'rec.start': 'Recording (normal)',
    'rec.trig': 'Trigger recording',
    'trig.pre': 'Pre-trigger',
    'trig.trigger': 'Triggered',
    'trig.post': 'Post-trigger',
    'ov.ai': 'Analog inputs (AI)',
    'ov.oi': 'Computed inputs (OI)',
    'ov.di': 'Digital inputs (DI)',
    'ov.do': 'Digital outputs (DO)',
    'ov.waiting': 'Waiting for the first sample…',
    'live.pens': 'Pens',
    'live.pause': 'Pause',
    'live.resume': 'Resume',
    'live.follow': 'Latest',
    'live.window': 'Span',
    'live.all': 'All',
    'live.panLeft': 'Earlier',
    'live.panRight': 'Later',
    'live.zoomIn': 'Zoom in',
    'live.zoomOut': 'Zoom out',
    'live.blocks': 'Samples in buffer',
    'live.speed': 'Storing rate',
    'live.empty': 'The trend buffer is empty. Start recording to collect data.',
    'live.hint': 'Drag to zoom, click a point to add a comment. On a touch screen, tap to read the values there, then use "Add comment".',
    'live.cursor': 'Cursor',
    'live.historyComment': 'This sample is not in a stored file (it was before a trigger), so it cannot take a comment.',
    'live.latest': 'Latest',
    'live.paused': 'PAUSED',
    'live.events': 'Events and comments in the buffer',
    'pen.show': 'Show',
    'pen.range': 'Range',
    'pen.value': 'Value',
    'pen.distinct': 'Distinct colours',
    'pen.distinctHelp': 'Several pens share a colour: draw each pen in its own colour',
    'comment.title': 'Add comment',
    'comment.at': 'At',
    'comment.text': 'Comment',
    'comment.color': 'Colour',
    'comment.ok': 'Add',
    'comment.cancel': 'Cancel',
    'comment.tooLong': 'The comment is too long (at most 96 bytes).',
    'comment.failed': 'The comment could not be added.',
    'comment.added': 'Comment added.',
    'record.title': 'Recording control',
    'record.state': 'Recording state',
    'record.trigState': 'Trigger state',
    'record.stop': 'Stop',
    'record.start': 'Start',
    'record.trig': 'Trigger start',
    'record.stopHelp': 'Writes the file being recorded and stops.',
    'record.startHelp': 'Records continuously at the storing rate.',
    'record.trigHelp': 'Records around each trigger with pre- and post-trigger samples.',
    'record.current': 'Active',
    'record.stopTitle': 'Stop recording?',
    'record.stopConfirm': 'The file being recorded is written now and recording ends. Nothing is recorded until recording is started again.',
    'record.stopOk': 'Stop recording',
    'record.stopCancel': 'Keep recording',
    'mode.stop': 'Nothing is being recorded. Live values and events are still shown.',
    'mode.start': 'A sample is recorded at every storing instant; each file is written when it is complete.',
    'mode.trig': 'Files are written around each trigger, with pre- and post-trigger samples. Now: {state}.',
    'record.settings': 'Recording settings',
    'record.preTrigger': 'Pre-trigger samples',
    'record.postTrigger': 'Post-trigger samples',
    'record.sent': 'Request sent.',
    'record.failed': 'The request failed.',
    'ev.title': 'Events',
    'ev.time': 'Time',
    'ev.channel': 'Channel',
    'ev.name': 'Name',
    'ev.message': 'Message',
    'ev.none': 'No events.',
    'ev.count': '{n} entries',
    'ev.comment': 'Comment',
    'ev.all': 'All',
    'ev.events': 'Events',
    'ev.comments': 'Comments',
    'ev.filter': 'Filter by channel, name or text',
    'ov.alarms': 'Zones and alarms',
    'ov.zone': 'Zone',
    'ov.since': 'Since',
    'ov.sinceSeen': 'seen since',
    'ov.showUnused': 'Show computed inputs without a function',
    'ov.ack': 'Acknowledged',
    'ov.acknowledge': 'Acknowledge',
    'ov.ackFailed': 'The acknowledgement was not accepted.',
    'st.title': 'Stored trends',
    'st.root': 'Stored trends',
    'st.folders': 'Folders',
    'st.files': 'Files',
    'st.empty': 'This folder is empty.',
    'st.open': 'Open',
    'st.failed': 'The file could not be read.',
    'st.samples': 'Samples',
    'st.from': 'From',
    'st.to': 'To',
    'st.range': 'Time range',
    'st.lastHour': 'Last hour',
    'st.today': 'Today',
    'st.yesterday': 'Yesterday',
    'st.show': 'Show',
    'st.badRange': 'Enter a start and an end, the end after the start.',
    'st.loading': 'Reading file {n} of {count}…',
    'st.filesInRange': '{count} files in the range',
    'st.events': 'Events and comments',
    'st.fileList': 'Files by date',
    'rp.title': 'Reports',
    'rp.root': 'Reports',
    'rp.failed': 'The report could not be read.',
    'rp.table': 'Table',
    'rp.chart': 'Chart',
    'rp.Day': 'Daily report',
    'rp.Month': 'Monthly report',
    'rp.Year': 'Yearly report',
    'rp.Sum': 'Sum',
    'rp.Average': 'Average',
    'rp.Max': 'Maximum',
    'rp.Min': 'Minimum',
    'rp.hour': 'Hour',
    'rp.day': 'Day',
    'rp.month': 'Month',
    'rp.noData': 'No samples in this period',
    'lang.label': 'Language',
    'view.label': 'Display',
    'view.dark': 'Dark',
    'view.kiosk': 'Kiosk',
    'view.kioskHelp': 'Show the current view over the whole screen, without the menus (for a wall display)',
    'view.kioskExit': 'Leave kiosk mode',
    'live.chartLabel': 'Live trend chart',
    'st.chartLabel': 'Stored trend chart',
    'rp.chartLabel': 'Report chart',
    'error.load': 'Could not load {what}.',
  },
  ja: {
    'app.title': 'Vantrel レコーダ',
    'nav.overview': '一覧',
    'nav.live': 'リアルタイムトレンド',
    'nav.record': '記録操作',
    'nav.events': 'イベント',
    'nav.stored': '保存トレンド',
    'nav.reports': '帳票',
    'nav.settings': '設定',
    'status.link': 'ユニット通信',
    'status.linkOk': '正常',
    'status.linkError': '異常',
    'status.offline': 'レコーダに接続できません',
    'status.rec': '記録',
    'status.trig': 'トリガ',
    'status.time': '最新サンプル',
    'rec.stop': '停止中',
    'rec.start': '記録中 (通常)',
    'rec.trig': 'トリガ記録中',
    'trig.pre': 'プリトリガ',
    'trig.trigger': 'トリガ中',
    'trig.post': 'ポストトリガ',
    'ov.ai': 'アナログ入力 (AI)',
    'ov.oi': '演算入力 (OI)',
    'ov.di': 'デジタル入力 (DI)',
    'ov.do': 'デジタル出力 (DO)',
    'ov.waiting': '最初のサンプルを待っています…',
    'live.pens': 'ペン',
    'live.pause': '一時停止',
    'live.resume': '再開',
    'live.follow': '最新',
    'live.window': '表示幅',
    'live.all': '全体',
    'live.panLeft': '前へ',
    'live.panRight': '後へ',
    'live.zoomIn': '拡大',
    'live.zoomOut': '縮小',
    'live.blocks': 'バッファ内サンプル数',
    'live.speed': '記録周期',
    'live.empty': 'トレンドバッファは空です。記録を開始するとデータが集まります。',
    'live.hint': 'ドラッグで拡大、点をクリックでコメントを追加します。タッチ画面ではタップでその時点の値を表示し、「コメント追加」で追加します。',
    'live.cursor': 'カーソル',
    'live.historyComment': 'このサンプルは保存ファイルにありません (トリガ前のデータ) 。コメントは追加できません。',
    'live.latest': '最新',
    'live.paused': '一時停止中',
    'live.events': 'バッファ内のイベントとコメント',
    'pen.show': '表示',
    'pen.range': 'レンジ',
    'pen.value': '現在値',
    'pen.distinct': '色分け表示',
    'pen.distinctHelp': '同じ色のペンがあります。ペンごとに別の色で表示します',
    'comment.title': 'コメント追加',
    'comment.at': '時刻',
    'comment.text': 'コメント',
    'comment.color': '色',
    'comment.ok': '追加',
    'comment.cancel': 'キャンセル',
    'comment.tooLong': 'コメントが長すぎます (96バイトまで)。',
    'comment.failed': 'コメントを追加できませんでした。',
    'comment.added': 'コメントを追加しました。',
    'record.title': '記録操作',
    'record.state': '記録状態',
    'record.trigState': 'トリガ状態',
    'record.stop': '停止',
    'record.start': '記録開始',
    'record.trig': 'トリガ記録開始',
    'record.stopHelp': '記録中のファイルを書き出して停止します。',
    'record.startHelp': '記録周期で連続して記録します。',
    'record.trigHelp': 'トリガごとにプリ/ポストトリガ分を含めて記録します。',
    'record.current': '実行中',
    'record.stopTitle': '記録を停止しますか?',
    'record.stopConfirm': '記録中のファイルを今書き出し、記録を終了します。再び記録を開始するまで何も記録されません。',
    'record.stopOk': '記録を停止',
    'record.stopCancel': '記録を続ける',
    'mode.stop': '記録していません。現在値とイベントは表示されます。',
    'mode.start': '記録周期ごとにサンプルを記録し、ファイルが完成するたびに書き出します。',
    'mode.trig': 'トリガの前後 (プリ/ポストトリガ) のサンプルをファイルに記録します。現在: {state}。',
    'record.settings': '記録設定',
    'record.preTrigger': 'プリトリガ サンプル数',
    'record.postTrigger': 'ポストトリガ サンプル数',
    'record.sent': '要求を送信しました。',
    'record.failed': '要求に失敗しました。',
    'ev.title': 'イベント',
    'ev.time': '時刻',
    'ev.channel': 'チャンネル',
    'ev.name': '名称',
    'ev.message': 'メッセージ',
    'ev.none': 'イベントはありません。',
    'ev.count': '{n} 件',
    'ev.comment': 'コメント',
    'ev.all': 'すべて',
    'ev.events': 'イベント',
    'ev.comments': 'コメント',
    'ev.filter': 'チャンネル・名称・メッセージで絞り込み',
    'ov.alarms': 'ゾーンと警報',
    'ov.zone': 'ゾーン',
    'ov.since': '開始時刻',
    'ov.sinceSeen': '表示開始',
    'ov.showUnused': '演算なしの演算入力も表示',
    'ov.ack': '確認',
    'ov.acknowledge': '確認する',
    'ov.ackFailed': '確認を登録できませんでした。',
    'st.title': '保存トレンド',
    'st.root': '保存トレンド',
    'st.folders': 'フォルダ',
    'st.files': 'ファイル',
    'st.empty': 'このフォルダは空です。',
    'st.open': '開く',
    'st.failed': 'ファイルを読み込めませんでした。',
    'st.samples': 'サンプル数',
    'st.from': '開始',
    'st.to': '終了',
    'st.range': '期間',
    'st.lastHour': '直近1時間',
    'st.today': '今日',
    'st.yesterday': '昨日',
    'st.show': '表示',
    'st.badRange': '開始と終了を入力してください (終了は開始より後)。',
    'st.loading': 'ファイル {n} / {count} を読み込み中…',
    'st.filesInRange': '期間内のファイル: {count}',
    'st.events': 'イベントとコメント',
    'st.fileList': '日付別のファイル',
    'rp.title': '帳票',
    'rp.root': '帳票',
    'rp.failed': '帳票を読み込めませんでした。',
    'rp.table': '表',
    'rp.chart': 'グラフ',
    'rp.Day': '日報',
    'rp.Month': '月報',
    'rp.Year': '年報',
    'rp.Sum': '合計',
    'rp.Average': '平均',
    'rp.Max': '最大',
    'rp.Min': '最小',
    'rp.hour': '時',
    'rp.day': '日',
    'rp.month': '月',
    'rp.noData': 'この期間のサンプルはありません',
    'lang.label': '言語',
    'view.label': '表示',
    'view.dark': 'ダーク',
    'view.kiosk': 'キオスク',
    'view.kioskHelp': '現在の画面をメニューなしで全面に表示します (壁面ディスプレイ用)',
    'view.kioskExit': 'キオスク表示を終了',
    'live.chartLabel': 'リアルタイムトレンドのグラフ',
    'st.chartLabel': '保存トレンドのグラフ',
    'rp.chartLabel': '帳票のグラフ',
    'error.load': '{what} を読み込めませんでした。',
  },
};

const listeners = new Set();
let current = initialLanguage();

function initialLanguage() {
  let saved = null;
  try {
    saved = localStorage.getItem(STORAGE_KEY);
  } catch {
    saved = null;
  }
  if (saved && TEXTS[saved]) return saved;
  const browser = (navigator.languages && navigator.languages[0]) || navigator.language || 'ja';
  return browser.toLowerCase().startsWith('ja') ? 'ja' : 'en';
}

export function lang() {
  return current;
}

export function t(key, values) {
  const text = TEXTS[current][key] ?? TEXTS.en[key] ?? key;
  if (!values) return text;
  return text.replace(/\{(\w+)\}/g, (_, name) => String(values[name] ?? ''));
}

export function setLanguage(code) {
  if (!TEXTS[code] || code === current) return;
  current = code;
  try {
    localStorage.setItem(STORAGE_KEY, code);
  } catch {
    // Private browsing may refuse storage; the switch still applies to this page.
  }
  applyStatic(document);
  for (const listener of listeners) listener(code);
}

// Adds the texts of a further part of the application (keys of its own prefix).
export function addTexts(texts) {
  for (const code of Object.keys(TEXTS)) Object.assign(TEXTS[code], texts[code]);
}

export function onLanguageChange(listener) {
  listeners.add(listener);
}

// Fills every element marked with data-i18n (text), data-i18n-title (tooltip),
// data-i18n-placeholder or data-i18n-label (accessible name).
export function applyStatic(root) {
  document.documentElement.lang = current;
  for (const el of root.querySelectorAll('[data-i18n]')) el.textContent = t(el.dataset.i18n);
  for (const el of root.querySelectorAll('[data-i18n-title]')) el.title = t(el.dataset.i18nTitle);
  for (const el of root.querySelectorAll('[data-i18n-placeholder]')) el.placeholder = t(el.dataset.i18nPlaceholder);
  for (const el of root.querySelectorAll('[data-i18n-label]')) el.setAttribute('aria-label', t(el.dataset.i18nLabel));
}

const dateTimeFormats = new Map();

function formatter(withMs) {
  const key = `${current}:${withMs}`;
  if (!dateTimeFormats.has(key)) {
    dateTimeFormats.set(
      key,
      new Intl.DateTimeFormat(current === 'ja' ? 'ja-JP' : 'en-GB', {
        year: 'numeric',
        month: '2-digit',
        day: '2-digit',
        hour: '2-digit',
        minute: '2-digit',
        second: '2-digit',
        hour12: false,
        ...(withMs ? { fractionalSecondDigits: 3 } : {}),
      }),
    );
  }
  return dateTimeFormats.get(key);
}

// Formats a recorder time array [year, month, day, hour, minute, second, ms].
export function formatTime(parts, withMs = true) {
  if (!Array.isArray(parts) || parts.length < 7 || parts[0] === 0) return '--';
  return formatter(withMs).format(timeToDate(parts));
}

export function formatDate(date, withMs = false) {
  return formatter(withMs).format(date);
}

export function timeToDate(parts) {
  return new Date(parts[0], parts[1] - 1, parts[2], parts[3], parts[4], parts[5], parts[6]);
}

export function formatNumber(value, places) {
  if (!Number.isFinite(value)) return '--';
  return value.toLocaleString(current === 'ja' ? 'ja-JP' : 'en-GB', {
    minimumFractionDigits: places,
    maximumFractionDigits: places,
    useGrouping: false,
  });
}
