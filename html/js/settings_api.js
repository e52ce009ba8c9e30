// Requests of the settings area. Every change goes through the recorder's own checks; the page
// sends the check value of the settings it was shown, so that an edit made elsewhere in between
// is refused instead of overwritten. The custom header marks a script of this page: a cross-site
// form cannot send it.
import { getJson } from './api.js';

const POST_HEADERS = { 'Content-Type': 'application/json; charset=utf-8', 'X-Vantrel-Request': '1' };

export function loadSettings() {
  return Promise.all([getJson('/settings.json'), getJson('/settings_schema.json')]);
}

// What the unit offers, with the adjustment of one AI channel (0-based) as the unit reads it.
export function loadDevice(channel) {
  return getJson(`/device.json?channel=${channel}`);
}

// Answers { status, answer }: the HTTP status (0 without an answer) and the parsed JSON body
// ({ ok, field, message, check } as the recorder wrote it, or {} when it wrote none).
export async function postJson(path, body) {
  let response;
  try {
    response = await fetch(path, { method: 'POST', headers: POST_HEADERS, body: JSON.stringify(body), cache: 'no-store' });
  } catch {
    return { status: 0, answer: {} };
  }
  let answer = {};
  try {
    answer = await response.json();
  } catch {
    answer = {};
  }
  return { status: response.status, answer };
}

export const checkSettings = (body) => postJson('/settings_check.json', body);
export const applySettings = (body) => postJson('/settings_apply.json', body);
