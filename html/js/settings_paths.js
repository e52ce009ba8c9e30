// Finds the field a recorder's answer names in the working copy. The answer names it by its
// path of keys and indexes ("CFG_AI.AI.0.NAME"); a shorter or element-style name ("AI0/NAME")
// is matched by its end.
function keys(text) {
  return String(text)
    .toLowerCase()
    .split(/[./]+/)
    .filter(Boolean)
    .flatMap((part) => {
      const numbered = /^(.*\D)(\d+)$/.exec(part);
      return numbered ? [numbered[1], numbered[2]] : [part];
    });
}

function leaves(node, path, out) {
  if (node !== null && typeof node === 'object') {
    for (const [key, value] of Object.entries(node)) leaves(value, [...path, Array.isArray(node) ? Number(key) : key], out);
  } else {
    out.push(path);
  }
  return out;
}

// The path of the field as an array of keys and indexes, or null when none matches.
export function findField(work, field) {
  const wanted = keys(field);
  if (wanted.length === 0) return null;
  const all = leaves(work, [], []);
  const exact = all.find((path) => path.join('.').toLowerCase() === wanted.join('.'));
  if (exact) return exact;
  return (
    all.find((path) => {
      const have = keys(path.join('.'));
      return have.length >= wanted.length && wanted.every((key, i) => have[have.length - wanted.length + i] === key);
    }) ?? null
  );
}
