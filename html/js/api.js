// Requests to the recorder's JSON files. The browser sends the Basic
// credentials it was given for the page with every request of this origin.
const folderKeys = ['s1', 's2', 's3', 's4', 's5'];

// Marks a request that changes something as sent by a script of the recorder's own pages: the
// recorder refuses such requests without it, as a cross-site form cannot send a custom header.
const OWN_PAGE = { 'X-Vantrel-Request': '1' };

export class ApiError extends Error {
  constructor(path, status) {
    super(`${path}: ${status}`);
    this.path = path;
    this.status = status;
  }
}

// Answers the parsed JSON, or null for an empty answer (no data yet).
export async function getJson(path) {
  const text = await getText(path);
  return text.length === 0 ? null : JSON.parse(text);
}

export async function getText(path) {
  let response;
  try {
    response = await fetch(path, { cache: 'no-store' });
  } catch {
    throw new ApiError(path, 'network');
  }
  if (!response.ok) throw new ApiError(path, response.status);
  return response.text();
}

// Query text for a folder chain below TREND or RPT_JSON: s1=…&s2=… in order.
export function folderQuery(levels) {
  return levels
    .slice(0, folderKeys.length)
    .map((level, i) => `${folderKeys[i]}=${encodeURIComponent(level)}`)
    .join('&');
}

export function joinQuery(...parts) {
  const text = parts.filter((part) => part && part.length > 0).join('&');
  return text ? `?${text}` : '';
}

// Adds a comment; file "Buffer" is the live buffer (id = block Id), any other
// file is a stored TRD file below TREND (id = block index in the file).
export async function postComment({ file, levels = [], id, color, text }) {
  const query = joinQuery(
    `file=${encodeURIComponent(file)}`,
    `color=${color}`,
    `id=${id}`,
    folderQuery(levels),
  );
  let response;
  try {
    response = await fetch(`/comment.txt${query}`, {
      method: 'POST',
      headers: { 'Content-Type': 'text/plain; charset=utf-8', ...OWN_PAGE },
      body: text,
    });
  } catch {
    return false;
  }
  return response.ok;
}

// Asks for a recording mode: stop, start or trig. Answers the state the recorder
// reports back.
export async function postRecording(mode) {
  const path = '/trend_status.json';
  let response;
  try {
    response = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded', ...OWN_PAGE },
      body: `rec=${encodeURIComponent(mode)}`,
      cache: 'no-store',
    });
  } catch {
    throw new ApiError(path, 'network');
  }
  if (!response.ok) throw new ApiError(path, response.status);
  return response.json();
}

// Acknowledges a channel's zone; since is its start as 17 digits, or empty when
// the page does not know it. The custom header marks a script of this page: the
// recorder refuses the request without it, as a cross-site form cannot send one.
export async function postAlarmAck({ channel, zone, since }) {
  try {
    const response = await fetch('/alarm_ack.txt', {
      method: 'POST',
      headers: { 'Content-Type': 'text/plain; charset=utf-8', 'X-Requested-With': 'XMLHttpRequest' },
      body: `${channel}\t${zone}\t${since}`,
    });
    return response.ok;
  } catch {
    return false;
  }
}

export function colorToInt(hex) {
  return Number.parseInt(hex.replace('#', ''), 16) || 0;
}

export function utf8Length(text) {
  return new TextEncoder().encode(text).length;
}

// The server prints channel numbers 0-based; people read them 1-based.
export function channelLabel(type, no) {
  return type ? `${type}${no + 1}` : '';
}

// "AI3 Boiler", or just "AI3" when the name says no more than the channel.
export function penLabel(type, no, name) {
  const tag = channelLabel(type, no);
  return name && name !== tag ? `${tag} ${name}`.trim() : tag;
}
