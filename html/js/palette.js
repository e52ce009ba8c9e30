// Pen colours come from the settings; where several pens share one, the user
// may switch to a palette of distinct colours instead (kept in the browser).
const STORAGE_KEY = 'vantrel.palette';
const DISTINCT = [
  '#1f77b4', '#d62728', '#2ca02c', '#ff7f0e', '#9467bd', '#8c564b', '#e377c2', '#17becf',
  '#bcbd22', '#393b79', '#ad494a', '#637939', '#7b4173', '#3182bd', '#e6550d', '#31a354',
];

function distinctWanted() {
  try {
    return localStorage.getItem(STORAGE_KEY) === 'distinct';
  } catch {
    return false;
  }
}

function setDistinctWanted(on) {
  try {
    localStorage.setItem(STORAGE_KEY, on ? 'distinct' : 'settings');
  } catch {
    // Private browsing may refuse storage; the switch still applies to this page.
  }
}

function sharesColours(pens) {
  return new Set(pens.map((p) => p.settingsColor ?? p.color)).size < pens.length;
}

// Sets each pen's colour from the settings or from the distinct palette, in pen order.
function applyPalette(pens, distinct) {
  pens.forEach((pen, i) => {
    pen.settingsColor ??= pen.color;
    pen.color = distinct ? DISTINCT[i % DISTINCT.length] : pen.settingsColor;
  });
}

// A toggle button that is shown only when pens share a colour.
export class PaletteSwitch {
  constructor(button, onChange) {
    this.button = button;
    button.addEventListener('click', () => {
      setDistinctWanted(!distinctWanted());
      onChange();
    });
  }

  // Colours the pens as wanted and shows the switch where it matters.
  apply(pens) {
    const shared = sharesColours(pens);
    const distinct = shared && distinctWanted();
    applyPalette(pens, distinct);
    this.button.hidden = !shared;
    this.button.classList.toggle('on', distinct);
    this.button.setAttribute('aria-pressed', String(distinct));
  }
}
