// The dialogs' labels and choice names, Japanese and English, for the fields whose schema entry
// names none. Keys are the end of a field's path ("*" for any index); the longest match wins.
const both = (text) => [text, text];

export const LABELS = {
  'CFG_TYPE.COMM': ['種別', 'TYPE'],
  'CFG_COM.COM_PORT': ['COM番号', 'COM.'],
  MACHINE: ['I/Oユニット', 'I/O Unit'],
  'CFG_LAN.COUNT': ['台数', 'Number of units'],
  IPADR: ['IPアドレス', 'IP Address'],
  'TARGET.*.PORT': both('PORT'),
  TIMEOUT: ['タイムアウト[秒]', 'Timeout[s]'],
  NAME: ['名称', 'CH name'],
  COMMENT: ['コメント', 'CH comment'],
  'SCALE.SPAN': ['スケール 100%', 'Scaling 100%'],
  'SCALE.ZERO': ['スケール 0%', 'Scaling 0%'],
  PLACE: ['小数点以下表示桁数', 'Number of decimal places'],
  UNIT: ['工業単位', 'Engineering unit'],
  'AI.*.BAND.MODE': ['範囲制限', 'Range limit'],
  PRE_UPPER: ['制限前 100%', 'Pre 100%'],
  PRE_LOWER: ['制限前 0%', 'Pre 0%'],
  PST_UPPER: ['制限後 100%', 'Post 100%'],
  PST_LOWER: ['制限後 0%', 'Post 0%'],
  'ALARM.NUM': ['領域数', 'Partitions'],
  'ZONE.*.DELAY': ['領域タイマ (×0.1秒)', 'Delay time (× 0.1 s)'],
  'ZONE.*.NAME': ['名称', 'Name'],
  'LEVEL.U': ['上限', 'Upper limit'],
  'LEVEL.L': ['下限', 'Lower limit'],
  COLOR: ['表示色', 'Color'],
  INVERT: ['反転', 'Invert'],
  DISP: ['表示文字列', 'Display comment'],
  'DI.*.ALARM.ZONE.*.DELAY': ['ディレイ (×0.1秒)', 'Delay time (× 0.1 s)'],
  'DI.*.ALARM.ZONE.*.MESSAGE': ['メッセージ', 'Message'],
  TRIG: ['トリガ', 'Trigger'],
  'OI.*.TYPE': ['演算種別', 'Function'],
  ASTART: ['自動開始', 'Auto start'],
  SPEED: ['記録周期', 'Storing rate'],
  'NORMAL.MODE': ['データ分割', 'Storing mode'],
  SAMPLES: ['分割サンプル数', 'Samples'],
  TRANS: ['保存間隔', 'Interval'],
  HOUR: ['保存時刻選択', 'Hour'],
  WEEK: ['保存曜日選択', 'Day of week'],
  'TRIG.MODE': ['モード', 'Mode'],
  PRE: ['トリガ前サンプル数', 'Pre trigger samples'],
  PST: ['トリガ後サンプル数', 'Post trigger samples'],
  CH_TYPE: ['ソース', 'Type'],
  CH_NO: ['チャネル', 'CH'],
  'RANGE.UPPER': ['上限', 'Upper limit'],
  'RANGE.LOWER': ['下限', 'Lower limit'],
  TITLE: ['タイトル', 'Page title'],
  'YEAR.OFFSET': ['開始月', 'Start month'],
  'MON.OFFSET': ['開始日', 'Start date'],
  'DAY.OFFSET': ['開始時', 'Start time'],
  CH_MODE_MY: ['サンプリング方式 年報・月報', 'Sampling method: Yearly report / Monthly report'],
  CH_MODE_D: ['サンプリング方式 日報', 'Sampling method: Daily report'],
  'CH.*.BAND.MODE': ['データ範囲 有効', 'Data range: Enable'],
  'BAND.UPPER': ['上限', 'Upper limit'],
  'BAND.LOWER': ['下限', 'Lower limit'],
  'ERROR.MODE': ['エラーモード', 'Error mode'],
  FIXVALUE: ['固定値', 'Fixed value'],
  FIXCHAR: ['固定文字列', 'Fixed characters'],
  'CFG_WEB.PORT': both('Port'),
  LOGIN: both('Login'),
  PASSWORD: both('Password'),
};

const DISABLE_ENABLE = { ja: ['無効', '有効'], en: ['Disable', 'Enable'] };
const SOURCES = ['Const', 'AI', 'DI', 'OI'];

export const CHOICES = {
  'CFG_TYPE.COMM': ['Demo', 'USB', 'LAN'],
  'CFG_COM.MACHINE': ['-', 'TORVIK N16', 'SELDEN N16', 'SELDEN N4'],
  'TARGET.*.MACHINE': ['None', 'SELDEN N16', 'SELDEN N4'],
  INVERT: DISABLE_ENABLE,
  'BAND.MODE': DISABLE_ENABLE,
  ASTART: { ja: ['停止', '通常記録', 'トリガ記録'], en: ['Stop', 'Normal start', 'Trigger start'] },
  SPEED: ['100ms', '500ms', '1sec', '2sec', '5sec', '10sec', '1min', '2min', '5min', '10min', '30min', '1hour'],
  'NORMAL.MODE': { ja: ['サンプル数', '時刻'], en: ['Samples', 'Time'] },
  TRANS: ['3min', '5min', '10min', '30min', '1hour', '6hour', '12hour', '1day', '1week', '1month'],
  WEEK: ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'],
  'TRIG.MODE': { ja: ['レベル', 'エッジ'], en: ['Level', 'Edge'] },
  'PEN.*.CH_TYPE': ['None', 'AI', 'DI', 'OI', 'DO'],
  'CH.*.CH_TYPE': ['None', 'AI', 'OI'],
  'PARAM_X.*.CH_TYPE': SOURCES,
  'PARAM_K.*.CH_TYPE': SOURCES,
  'PARAM_A.*.CH_TYPE': SOURCES,
  CH_MODE_MY: { ja: ['合計', '平均', '最大', '最小'], en: ['Sum', 'Average', 'Maximum', 'Minimum'] },
  CH_MODE_D: { ja: ['瞬時値', '平均', '最大', '最小'], en: ['Momentary value', 'Average value', 'Peak value(max)', 'Peak value(min)'] },
  'ERROR.MODE': { ja: ['前回値', '固定値', '固定文字列'], en: ['Previous value', 'Fixed value', 'Fixed characters'] },
  'OI.*.TYPE': {
    ja: ['不使用', '加減算', '乗算', '除算', '開平', '移動平均', '一次遅れ', 'exp', '常用対数', '自然対数', 'ピークホールド（最大）', 'ピークホールド（最小）', 'アナログ積算', '累乗', 'F値演算', '逆対数', 'スケーリング', '時刻'],
    en: ['Disable', 'Addition/Subtraction', 'Multiplication', 'Division', 'Square root', 'Moving average', 'Delay buffer', 'exp', 'Common logarithm', 'Natural logarithm', 'Peak hold(max)', 'Valley hold(min)', 'Analog accumulation', 'Power', 'F value calculation', 'Antilog', 'Scaling', 'Time'],
  },
};

// The entry whose key is the longest end of the starred path.
export function byPathEnd(table, starredPath) {
  const keys = starredPath.split('.');
  for (let i = 0; i < keys.length; i += 1) {
    const entry = table[keys.slice(i).join('.')];
    if (entry) return entry;
  }
  return null;
}
