// Starts a real vantreld on the demo unit with a temporary data folder and a
// free loopback port, and stops it again.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readdirSync, readFileSync, statSync, rmSync } from 'node:fs';
import { request } from 'node:https';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const LOGIN = 'operator';
export const PASSWORD = 'trendcheck7';
const START_TIMEOUT_MS = 30000;
const STOP_TIMEOUT_MS = 30000;

// The recorder closes a persistent connection after a second without a request, so a request
// sent on it at that moment finds it closing. Browsers send such a request again and fetch does
// not: the tests' own requests each take a connection of their own.
export function fetchOnce(url, init = {}) {
  return fetch(url, { ...init, headers: { ...init.headers, Connection: 'close' } });
}

export function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

// AI1 sweeps through three alarm zones, which raises events; pens 0..13 stay on
// AI 1..14; pen 14 shows DI1 and pen 15 DO1 as steps.
const ZONES = [
  ['LOW', 0xffaa00, -1000, 30, '', 'Boiler low'],
  ['NORMAL', 0x20a355, 30, 70, 'Boiler normal', 'Boiler normal'],
  ['HIGH', 0xd0312d, 70, 1000, 'Boiler high', ''],
];

function zoneXml([name, color, lower, upper, up, down], z) {
  return `<ZONE${z}><NAME>${name}</NAME><COLOR>${color}</COLOR><LEVEL><L>${lower.toFixed(1)}</L><U>${upper.toFixed(1)}</U></LEVEL><MESSAGE><UPPER>${up}</UPPER><LOWER>${down}</LOWER></MESSAGE></ZONE${z}>`;
}

// Recording settings of the default recorder: stopped, 100 ms.
export const STOPPED = '<ASTART>Stop</ASTART><SPEED>100ms</SPEED>';
// Recording from the start into the shortest files allowed: 1000 blocks of 100 ms.
export const SHORT_FILES = '<ASTART>Start</ASTART><SPEED>100ms</SPEED><NORMAL><MODE>Samples</MODE><SAMPLES>1000</SAMPLES></NORMAL>';

function configXml(port, record) {
  return `<?xml version="1.0" encoding="UTF-8"?>
<VTR1>
 <CFG_TYPE><COMM>Demo</COMM></CFG_TYPE>
 <CFG_WEB><PORT>${port}</PORT><LOGIN>${LOGIN}</LOGIN><PASSWORD>${PASSWORD}</PASSWORD></CFG_WEB>
 <CFG_AI><AI0><NAME>Boiler</NAME><COMMENT>Steam drum</COMMENT><UNIT>kPa</UNIT>
  <ALARM><NUM>${ZONES.length}</NUM>${ZONES.map(zoneXml).join('')}</ALARM></AI0></CFG_AI>
 <CFG_REC>${record}</CFG_REC>
 <CFG_PEN>
  <PEN14><CH_TYPE>Di</CH_TYPE><CH_NO>0</CH_NO><COLOR>3355443</COLOR><RANGE><UPPER>4.0</UPPER><LOWER>-1.0</LOWER></RANGE></PEN14>
  <PEN15><CH_TYPE>Do</CH_TYPE><CH_NO>0</CH_NO><COLOR>10040064</COLOR><RANGE><UPPER>2.0</UPPER><LOWER>-3.0</LOWER></RANGE></PEN15>
 </CFG_PEN>
</VTR1>
`;
}

// A daily report of 1 May 2024 as the report worker writes it.
export const SEEDED_REPORT = { levels: ['2024', '05'], file: 'RPT20240501.json' };

function seededReport() {
  const hours = Array.from({ length: 24 }, (_, i) => i + 1);
  const channel = (i) => {
    const active = i < 3;
    const data = hours.map((h) => (active ? (10 * (i + 1) + h / 4).toFixed(2) : ''));
    if (active) data[5] = '--------';
    return {
      Name: active ? `Line ${i + 1}` : `AI${i + 1}`,
      Comment: active ? 'seeded' : '',
      Unit: active ? 'kPa' : '',
      Data: data,
      Sum: active ? '1234.50' : '',
      Average: active ? (10 * (i + 1) + 3).toFixed(2) : '',
      Max: active ? (10 * (i + 1) + 6).toFixed(2) : '',
      Min: active ? (10 * (i + 1) + 0.25).toFixed(2) : '',
    };
  };
  return JSON.stringify({
    Title: 'Daily pressure report',
    TimeTitle: '2024/05/01',
    Chs: 16,
    Count: 24,
    Type: 'Day',
    TimeIndex: hours,
    Channel: Array.from({ length: 16 }, (_, i) => channel(i)),
  });
}

// The status and body of a GET over HTTPS that trusts only the certificate ca.
function httpsGet(url, headers, ca) {
  return new Promise((done, fail) => {
    const req = request(url, { headers, ca, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => done({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString() }));
    });
    req.on('error', fail);
    req.end();
  });
}

// With https set, the recorder serves HTTPS with its own certificate (https.conf), which the
// recorder's helpers trust; its PEM text is the recorder's certificate().
export async function startRecorder(vantreld, { record = STOPPED, https = false } = {}) {
  const data = mkdtempSync(join(tmpdir(), 'vantrel-browser-'));
  const port = await freePort();
  writeFileSync(join(data, 'config.xml'), configXml(port, record));
  if (https) writeFileSync(join(data, 'https.conf'), 'enabled = on\n');
  const certificate = () => readFileSync(join(data, 'https_cert.pem'), 'utf8');
  const get = async (target, headers) => {
    if (!https) {
      const r = await fetchOnce(target, { headers });
      return { status: r.status, headers: Object.fromEntries(r.headers), body: await r.text() };
    }
    return httpsGet(target, headers, certificate());
  };
  const reportFolder = join(data, 'RPT_JSON', ...SEEDED_REPORT.levels);
  mkdirSync(reportFolder, { recursive: true });
  writeFileSync(join(reportFolder, SEEDED_REPORT.file), seededReport());
  // The recorder keeps its language in the user's profile: a scratch one keeps the user's own
  // out of reach.
  const env = { ...process.env, XDG_CONFIG_HOME: join(data, 'profile') };
  const child = spawn(vantreld, ['--data', data, '--html', join(REPO, 'html')], { stdio: ['ignore', 'ignore', 'pipe'], env });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const exited = new Promise((done) => child.on('exit', (code, signal) => done({ code, signal })));
  const url = `${https ? 'https' : 'http'}://127.0.0.1:${port}`;
  const auth = `Basic ${Buffer.from(`${LOGIN}:${PASSWORD}`).toString('base64')}`;
  const deadline = Date.now() + START_TIMEOUT_MS;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`vantreld ended at start: ${stderr}`);
    try {
      const r = await get(`${url}/trendconfig.json`, { Authorization: auth });
      if (r.status === 200 && r.body.length > 0) break;
    } catch {
      // Not listening yet.
    }
    if (Date.now() > deadline) throw new Error(`vantreld did not answer on ${url}: ${stderr}`);
    await new Promise((r) => setTimeout(r, 200));
  }
  return {
    url,
    login: LOGIN,
    password: PASSWORD,
    data,
    auth,
    port,
    stderr: () => stderr,
    certificate,
    get: (path, headers = {}) => get(`${url}${path}`, { Authorization: auth, ...headers }),
    async json(path) {
      const r = await get(`${url}${path}`, { Authorization: auth });
      if (r.status !== 200) throw new Error(`${path}: ${r.status}`);
      return JSON.parse(r.body);
    },
    // Sets the recording mode (stop, start, trig) as the record view does; the status answered.
    async record(mode) {
      const r = await fetchOnce(`${url}/trend_status.json`, {
        method: 'POST',
        headers: { Authorization: auth, 'X-Vantrel-Request': '1', 'Content-Type': 'application/x-www-form-urlencoded' },
        body: `rec=${mode}`,
      });
      if (r.status !== 200) throw new Error(`rec=${mode}: ${r.status}`);
      return r.json();
    },
    async stop() {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), STOP_TIMEOUT_MS);
      const result = await exited;
      clearTimeout(timer);
      return result;
    },
    cleanup() {
      rmSync(data, { recursive: true, force: true });
    },
  };
}

// Every file below a folder of the data folder, as paths relative to it.
export function filesBelow(root, sub) {
  const out = [];
  const walk = (rel) => {
    let names = [];
    try {
      names = readdirSync(join(root, rel));
    } catch {
      return;
    }
    for (const name of names) {
      const path = join(rel, name);
      if (statSync(join(root, path)).isDirectory()) walk(path);
      else out.push(path);
    }
  };
  walk(sub);
  return out;
}
