// Opens HTML report pages in headless Chromium, driven through the DevTools
// protocol over a pipe (no packages beyond Node's own), and checks each page
// against the JSON report of the same conversion:
//   - the page loads, its script runs to its end, and nothing is written to
//     the console as an error (exceptions, console.error, CSP violations);
//   - no request leaves the page: every request is the page's own file;
//   - the top view's screenshot is not blank (enough pixels that are not
//     the plot's background);
//   - the page has one data-error-place mark per error place (on the top
//     view), and every plot marks every place (data-place on the others), with the
//     places' numbers, and the page one data-inserted mark per inserted line;
//   - the advice at the top tells each setting's value of the JSON's advice
//     (or that it has none), and a page whose report has no advice has none;
//   - a place's link selects its marks, and the wheel zooms the feed plot;
//   - driven with the mouse and the keyboard as a user would: pointing at
//     the path names the line under the pointer (its number, feed, output
//     text and source text, the texts read from the converted program and
//     the source the JSON report names) and pointing at the feed plot the
//     line there; a line known by hand ("known=") is tapped with touch
//     pointer events and pointed at on the top view and the feed plot and
//     told with both texts; a click selects the line on
//     every plot; the list of places shows its entries (rendered from the
//     page's data, a page at a time), filters by text and by kind and pages
//     on; in an 800 px window nothing runs off the page and the axes'
//     numbers stay at least 10 px high.
//
// usage: node html_page_check.js --work DIR [--browser PATH]
//            [--same-plan A.html,B.html[,differ]]... PAGE_CASE...
//   PAGE_CASE is PAGE.html,REPORT.json[,WORD[,OPTION...]]: with WORD the page
//   must fail, with WORD in one of its failures (a check of the checks).
//   OPTIONs: "failed" (a failed conversion's page: it says what failed, and has
//   no plot and no places), "advice=TEXT" (an item of the advice says TEXT),
//   "known=OUT:SRC:OUTPUT TEXT:SOURCE TEXT" (output line OUT, from source
//   line SRC, with those texts: tapped and pointed at as above),
//   "hostile=TEXT" (place 1's entry shows TEXT as
//   text and the list holds no element TEXT would make).  The top view of
//   each page is saved as DIR/NAME.plan.png; --same-plan compares the saved
//   top views of two pages: they must look alike (or, with "differ", must
//   not).
// Exit status: 0 when every page came out as expected, 1 otherwise, 2 when
// the browser could not be driven.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { pathToFileURL } = require('url');

function usage(message) {
  console.error('html_page_check: ' + message);
  process.exit(2);
}

const args = process.argv.slice(2);
let work = null, browser = process.env.CHROMIUM || '/usr/bin/chromium';
const pageCases = [], samePlans = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--work') work = args[++i];
  else if (args[i] === '--browser') browser = args[++i];
  else if (args[i] === '--same-plan') samePlans.push(args[++i]);
  else pageCases.push(args[i]);
}
if (!work || pageCases.length === 0) usage('usage: node html_page_check.js --work DIR [--browser PATH] PAGE.html,REPORT.json[,WORD]...');

// ---- the browser --------------------------------------------------------

function startBrowser() {
  const profile = path.join(work, 'chromium-profile');
  fs.rmSync(profile, { recursive: true, force: true });
  fs.mkdirSync(profile, { recursive: true });
  // --no-sandbox only as root (CI containers), where Chromium's sandbox
  // cannot start; the pages are our own output.
  const sandbox = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const child = spawn(browser, ['--headless', ...sandbox, '--disable-gpu', '--disable-quic',
    '--remote-debugging-pipe', '--user-data-dir=' + profile, '--no-first-run',
    '--no-default-browser-check', '--disable-extensions', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-default-apps',
    '--hide-scrollbars', '--mute-audio', '--window-size=1400,1000', 'about:blank'],
  { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', d => { stderr = (stderr + d).slice(-4000); });
  const pending = new Map(), listeners = new Set();
  let buffer = Buffer.alloc(0), nextId = 0, closed = false;
  child.stdio[4].on('data', data => {
    buffer = Buffer.concat([buffer, data]);
    let end;
    while ((end = buffer.indexOf(0)) >= 0) {
      const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
      buffer = buffer.subarray(end + 1);
      if (message.id !== undefined && pending.has(message.id)) {
        const p = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) p.reject(new Error(p.method + ': ' + JSON.stringify(message.error)));
        else p.resolve(message.result);
      } else {
        for (const listener of listeners) listener(message);
      }
    }
  });
  child.on('exit', code => {
    closed = true;
    for (const p of pending.values())
      p.reject(new Error('the browser ended (' + code + '): ' + stderr.trim().split('\n').slice(-3).join(' | ')));
    pending.clear();
  });
  child.on('error', error => usage('cannot start ' + browser + ': ' + error.message));
  return {
    child,
    send(method, params, sessionId) {
      if (closed) return Promise.reject(new Error('the browser has ended'));
      const id = ++nextId;
      const message = { id, method, params: params || {} };
      if (sessionId) message.sessionId = sessionId;
      child.stdio[3].write(JSON.stringify(message) + '\0');
      return new Promise((resolve, reject) => pending.set(id, { resolve, reject, method }));
    },
    listen(listener) { listeners.add(listener); return () => listeners.delete(listener); },
  };
}

// ---- PNG -----------------------------------------------------------------

// The RGB(A) pixels of an 8-bit PNG of colour type 2 or 6, as Chromium
// writes its screenshots.
function decodePng(data) {
  let at = 8, width = 0, height = 0, channels = 0;
  const chunks = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at), type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0)
        throw new Error('unexpected PNG format');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') chunks.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels, pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels };
}

// Pixels that are neither white nor the light greys of the plot's frame
// and background: the drawn path, its marks, the axis texts.
function inkPixels(image) {
  let ink = 0;
  const n = image.width * image.height;
  for (let i = 0; i < n; i++) {
    const o = i * image.channels;
    const r = image.pixels[o], g = image.pixels[o + 1], b = image.pixels[o + 2];
    if (Math.min(r, g, b) < 190) ink++;
  }
  return ink;
}

// ---- one page ------------------------------------------------------------

function expectations(reportFile) {
  const report = JSON.parse(fs.readFileSync(reportFile, 'utf8'));
  const places = new Set();
  for (const error of report.errors || []) places.add(Number(error.place));
  const inserted = (report.lines || []).filter(line => line.src_line === null).length;
  // Each place with an output line of its own (for the text filter).
  const placeLines = (report.places || []).map(p => ({ place: p.number, line: p.out_lines[p.out_lines.length - 1] }));
  const first = (report.errors || []).filter(e => e.place === (report.places[0] || {}).number);
  const firstNeed = first.some(e => e.needs && e.needs.kind !== 'none');
  // The advice as the page must tell it: each setting's bound and value as
  // its grid prints it, or that it has none.
  const advice = [];
  if (report.advice) {
    for (const [key, decimals] of [['acceleration_mm_s2', 2], ['arc_dist_max_mm', 3], ['reverse_feed_limit_mm_min', 0]]) {
      const a = report.advice[key];
      advice.push(a.value === null ? '\u0437\u043d\u0430\u0447\u0435\u043d\u0438\u044f \u043d\u0435\u0442'
        : (a.bound === 'at_least' ? '\u043d\u0435 \u043d\u0438\u0436\u0435 ' : '\u043d\u0435 \u0431\u043e\u043b\u044c\u0448\u0435 ') + a.value.toFixed(decimals) + '\u00a0');
    }
  }
  const all = [...places].sort((a, b) => a - b);
  return { places: all, detailed: all.slice(0, detailedPlaces), gathered: all.slice(detailedPlaces),
    inserted, placeLines, firstNeed, advice,
    outLines: programLines(report.output), srcLines: programLines(report.source) };
}

// The places a page details (a mark each, an entry in its list): the first
// 5 000; the later ones are counted on every plot by cell of the screen.
const detailedPlaces = 5000;
// The bytes of program texts (places' source lines, lines' texts) a page
// holds at most.
const pageTextBytes = 1536 * 1024;
// A count as the page groups it (no-break spaces between thousands).
const grouped = n => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '\u00a0');

// The lines of a program file (the converted program or its source) as the
// page must tell them: Windows-1251, without the line end, cut after
// lineTextKept characters with an ellipsis; null when the file is not
// there (a failed run).
const lineTextKept = 80;
function programLines(file) {
  if (typeof file !== 'string' || !fs.existsSync(file)) return null;
  return new TextDecoder('windows-1251').decode(fs.readFileSync(file)).split('\n').map(line => {
    line = line.replace(/[\r\n]/g, '');
    return line.length > lineTextKept ? line.slice(0, lineTextKept) + '\u2026' : line;
  });
}

// The words the readout must hold of a line of the page's data (l: its
// entry): its output line's text in quotes, and its source line with its
// text, both read from the program files; and its number and feed.
function lineWords(expected, l) {
  // A text the page left out (its texts had reached their bound; checked
  // for the whole page) is told as not kept.
  const notKept = '\u0442\u0435\u043a\u0441\u0442 \u043d\u0435 \u0441\u043e\u0445\u0440\u0430\u043d\u0451\u043d';
  const outText = l[12] === null ? notKept : expected.outLines ? expected.outLines[l[0] - 1] : '?';
  const srcText = l[13] === null ? notKept : expected.srcLines ? expected.srcLines[l[1] - 1] : '?';
  const words = ['\u00ab' + outText + '\u00bb',
    '\u043f\u043e\u0434\u0430\u0447\u0430 ' + l[4] + ' \u043c\u043c/\u043c\u0438\u043d'];
  if (l[1] > 0)
    words.push('\u0438\u0441\u0445\u043e\u0434\u043d\u0430\u044f ' + l[1] + ' \u00ab' + srcText + '\u00bb');
  return words;
}
// The words of lineWords that `text` lacks.
function lacking(text, words) { return words.filter(word => !text.includes(word)); }
// The page's data entry of output line `line` (a string or number), as an
// expression evaluated in the page.
const lineEntryOf = line => `JSON.parse(document.getElementById('page-data').textContent).lines.find(l => String(l[0]) === String(${line})) || null`;

// What the page shows of itself once loaded, read inside the page.
const pageFacts = `(() => {
  const plots = [...document.querySelectorAll('svg.plot')].map(svg => ({
    id: svg.id,
    places: [...svg.querySelectorAll('[data-error-place],[data-place]')]
      .map(m => Number(m.getAttribute('data-error-place') || m.getAttribute('data-place'))),
    inserted: [...svg.querySelectorAll('[data-inserted]')].reduce((n, m) => n + Number(m.getAttribute('data-count')), 0),
    gathered: [...svg.querySelectorAll('[data-error-places]')].reduce((n, m) => n + Number(m.getAttribute('data-count')), 0),
    gatheredFirst: Math.min(...[...svg.querySelectorAll('[data-error-places]')].map(m => Number(m.getAttribute('data-error-places')))),
  }));
  return JSON.stringify({
    ready: document.documentElement.getAttribute('data-ready') === '1',
    plots,
    inserted: [...document.querySelectorAll('[data-inserted]')].reduce((n, m) => n + Number(m.getAttribute('data-count')), 0),
    errorPlaces: [...document.querySelectorAll('[data-error-place]')].map(m => Number(m.getAttribute('data-error-place'))),
    charset: document.characterSet,
    placesText: (document.getElementById('places') || {}).textContent || '',
    // The lines' texts: the bytes of those kept (as JSON strings) and how
    // many were left out.
    texts: (() => {
      let data;
      try { data = JSON.parse(document.getElementById('page-data').textContent); }
      catch (e) { return { bytes: 0, nulls: 0 }; } // a page without data says so among its failures
      const utf8 = new TextEncoder(), texts = [];
      for (const p of data.places) for (const q of p.src) texts.push(q[1]);
      for (const l of data.lines) texts.push(l[12], l[13]);
      let bytes = 0, nulls = 0;
      for (const t of texts)
        if (t === null) nulls++; else bytes += utf8.encode(JSON.stringify(t)).length;
      return { bytes, nulls };
    })(),
  });
})()`;

// Clicks the first place's link and turns the wheel over the feed plot;
// tells what changed.
const pageActions = `(() => {
  const result = { selected: -1, zoomed: null, told: '', line: null };
  const link = document.querySelector('a[data-goto]');
  if (link) {
    link.click();
    result.selected = document.querySelectorAll('svg.plot .selected:is([data-error-place],[data-place])').length;
    // The place's newest line is selected: the readout tells its text.
    const data = JSON.parse(document.getElementById('page-data').textContent);
    const place = data.places.find(p => String(p.n) === link.getAttribute('data-goto'));
    result.told = [...document.querySelectorAll('.readout .selected-line')].map(e => e.textContent).join(' | ');
    result.line = place && place.at !== null ? data.lines[place.at] : null;
  }
  const feed = document.getElementById('feed-plot');
  if (feed) {
    const content = feed.querySelector('.content'), before = content.getAttribute('transform');
    const r = feed.getBoundingClientRect();
    feed.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, clientX: r.left + r.width / 2,
      clientY: r.top + r.height / 2, bubbles: true, cancelable: true }));
    result.zoomed = content.getAttribute('transform') !== before;
  }
  return JSON.stringify(result);
})()`;


// ---- driving the page ------------------------------------------------------

async function evaluate(b, sessionId, expression) {
  const r = await b.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, sessionId);
  if (r.exceptionDetails) throw new Error('in the page: ' + (r.exceptionDetails.exception && r.exceptionDetails.exception.description || r.exceptionDetails.text));
  return r.result.value;
}
const twoFrames = 'new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(1))))';
async function mouse(b, sessionId, type, x, y) {
  await b.send('Input.dispatchMouseEvent', { type, x, y, button: type === 'mouseMoved' ? 'none' : 'left',
    buttons: type === 'mousePressed' ? 1 : 0, clickCount: type === 'mouseMoved' ? 0 : 1 }, sessionId);
}
async function settle(b, sessionId) { await evaluate(b, sessionId, twoFrames); }
// Clicks the middle of the element `selector` once `scrollTo` (the element
// itself unless given) stands in the middle of the window.
async function clickMiddle(b, sessionId, selector, scrollTo = selector) {
  await evaluate(b, sessionId, `document.querySelector('${scrollTo}').scrollIntoView({ block: 'center' })`);
  await settle(b, sessionId);
  const r = JSON.parse(await evaluate(b, sessionId, `JSON.stringify(document.querySelector('${selector}').getBoundingClientRect())`));
  await mouse(b, sessionId, 'mousePressed', r.left + r.width / 2, r.top + r.height / 2);
  await mouse(b, sessionId, 'mouseReleased', r.left + r.width / 2, r.top + r.height / 2);
  await settle(b, sessionId);
}

// The readout text of the plot `id`.
const readoutOf = id => `[...document.querySelectorAll('.readout')].find(r => r.getAttribute('data-for').split(' ').includes('${id}')).textContent`;

// Points at the middle of the top view's longest segment, then clicks it.
async function checkPointing(b, sessionId, expected, failures, options) {
  // Where marks cover the whole path (thousands of places), zoomed in with
  // the plot's "+" button until a segment is free of them.
  let target = null;
  for (let zoom = 0; zoom < 12 && !target; zoom++) {
    if (zoom > 0) {
      await clickMiddle(b, sessionId, '.tools[data-for~="plan"] button[data-zoom="1.5"]', '.tools[data-for~="plan"]');
    }
    target = await findFreeSegment(b, sessionId);
  }
  if (!target) { failures.push('pointing: no segment of the top view free of marks'); return; }
  await pointAndClick(b, sessionId, target, expected, failures);
  // The first place's "on the feed plot" link clicked: the feed plot shows
  // the place's stretch; pointing at its middle names a line about the
  // place, whose source text the readout gives when the place quotes it
  // (required of the page with markup in its source: shown as text).
  if (!(await evaluate(b, sessionId, `!!document.querySelector('a[data-goto][href="#feed"]')`))) return;
  await clickMiddle(b, sessionId, 'a[data-goto][href="#feed"]');
  // The middle of the line the place quotes last (its newest quoted source
  // line), at its written feed, else the middle of the plot.
  const centre = JSON.parse(await evaluate(b, sessionId, `(() => {
    const svg = document.getElementById('feed-plot');
    const data = JSON.parse(document.getElementById('page-data').textContent);
    const link = document.querySelector('a[data-goto][href="#feed"]');
    const place = data.places.find(p => String(p.n) === link.getAttribute('data-goto'));
    const quoted = new Set(place.src.map(q => q[0]));
    const r = svg.querySelector('.frame').getBoundingClientRect();
    const ctm = svg.querySelector('.content').getScreenCTM();
    for (let k = data.lines.length - 1; k >= 0; k--) {
      const l = data.lines[k];
      if (!quoted.has(l[1]) || !(l[8] > l[7])) continue;
      const p = new DOMPoint((l[7] + l[8]) / 2, l[4]).matrixTransform(ctm);
      const there = document.elementFromPoint(p.x, p.y);
      if (p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom && there &&
          !there.closest('[data-error-place],[data-place],[data-inserted],[data-error-places]'))
        return JSON.stringify({ x: p.x, y: p.y });
    }
    return JSON.stringify({ x: r.left + r.width / 2, y: r.top + r.height / 2 });
  })()`));
  await mouse(b, sessionId, 'mouseMoved', centre.x, centre.y);
  await settle(b, sessionId);
  const pointedLine = `document.getElementById('feed-plot').getAttribute('data-pointed-line')`;
  const told = JSON.parse(await evaluate(b, sessionId, `JSON.stringify({ text: ${readoutOf('feed-plot')},
    line: ${pointedLine}, entry: ${lineEntryOf(pointedLine)} })`));
  if (!told.line || !told.entry) { failures.push('pointing at the place on the feed plot named no line'); return; }
  for (const word of lacking(told.text, lineWords(expected, told.entry)))
    failures.push('pointing at line ' + told.line + ' about a place: the readout "' + told.text + '" lacks "' + word + '"');
  if (options.hostile !== undefined && !told.text.includes(options.hostile))
    failures.push('pointing at line ' + told.line + ' about a place: the readout "' + told.text + '" does not show "' + options.hostile + '" as text');
}

// In the page: a function giving the segments of a path view's trail, each
// with its length, its middle and its line (an index into the data's lines).
const trailSegments = `(svg => {
  const segments = [];
  for (const path of svg.querySelectorAll('.trail path')) {
    const refs = path.getAttribute('data-lines').split(' ').map(Number);
    const re = /([ML])([-0-9.e]+) ([-0-9.e]+)/g;
    let m, px = 0, py = 0, k = 0;
    while ((m = re.exec(path.getAttribute('d')))) {
      const x = Number(m[2]), y = Number(m[3]);
      if (m[1] === 'L') segments.push({ length: Math.hypot(x - px, y - py), x: (x + px) / 2, y: (y + py) / 2, ref: refs[k++] });
      px = x; py = y;
    }
  }
  return segments;
})`;

// The middle of the top view's longest segment that no mark covers, in
// the window's pixels, or null.
async function findFreeSegment(b, sessionId) {
  return JSON.parse(await evaluate(b, sessionId, `(() => {
    const svg = document.getElementById('plan');
    svg.scrollIntoView({ block: 'center' });
    const data = JSON.parse(document.getElementById('page-data').textContent);
    const segments = ${trailSegments}(svg);
    // The longest segment whose middle no mark covers.
    segments.sort((a, b) => b.length - a.length);
    const ctm = svg.querySelector('.content').getScreenCTM();
    for (const s of segments.slice(0, 500)) {
      const p = new DOMPoint(s.x, s.y).matrixTransform(ctm);
      const there = document.elementFromPoint(p.x, p.y);
      if (!there || there.closest('[data-error-place],[data-place],[data-inserted],[data-error-places]') || !there.closest('#plan')) continue;
      const line = data.lines[s.ref];
      return JSON.stringify({ x: p.x, y: p.y, out: line[0], feed: line[4] });
    }
    return 'null';
  })()`));
}

// Points at `target` on the top view and clicks there; then points at the
// feed plot.
async function pointAndClick(b, sessionId, target, expected, failures) {
  await mouse(b, sessionId, 'mouseMoved', target.x, target.y);
  await settle(b, sessionId);
  // The line named must be the one there: one of its segments within 8 px
  // of the pointer (many short lines may share a pixel), and the readout
  // must give its number and feed.
  const pointed = JSON.parse(await evaluate(b, sessionId, `(() => {
    const svg = document.getElementById('plan'), line = svg.getAttribute('data-pointed-line');
    const data = JSON.parse(document.getElementById('page-data').textContent);
    const ctm = svg.querySelector('.content').getScreenCTM();
    let nearest = Infinity, feed = null;
    for (const path of svg.querySelectorAll('.trail path')) {
      const refs = path.getAttribute('data-lines').split(' ').map(Number);
      const re = /([ML])([-0-9.e]+) ([-0-9.e]+)/g;
      let m, p = null, k = 0;
      while ((m = re.exec(path.getAttribute('d')))) {
        const q = new DOMPoint(Number(m[2]), Number(m[3])).matrixTransform(ctm);
        if (m[1] === 'L') {
          const l = data.lines[refs[k++]];
          if (String(l[0]) === line) {
            const dx = q.x - p.x, dy = q.y - p.y, n = dx * dx + dy * dy;
            let t = n > 0 ? ((${target.x} - p.x) * dx + (${target.y} - p.y) * dy) / n : 0;
            t = Math.max(0, Math.min(1, t));
            nearest = Math.min(nearest, Math.hypot(p.x + t * dx - ${target.x}, p.y + t * dy - ${target.y}));
            feed = l[4];
          }
        }
        p = q;
      }
    }
    return JSON.stringify({ line, nearest, feed, text: ${readoutOf('plan')}, entry: data.lines.find(l => String(l[0]) === line) || null });
  })()`));
  if (!pointed.line || !(pointed.nearest <= 8) || !pointed.entry)
    failures.push('pointing near line ' + target.out + ' named line ' + pointed.line + ', ' + pointed.nearest + ' px away');
  else
    for (const word of ['\u0441\u0442\u0440\u043e\u043a\u0430 ' + pointed.line + ' ', ...lineWords(expected, pointed.entry)])
      if (!pointed.text.includes(word)) failures.push('pointing: the readout "' + pointed.text + '" lacks "' + word + '"');
  await mouse(b, sessionId, 'mousePressed', target.x, target.y);
  await mouse(b, sessionId, 'mouseReleased', target.x, target.y);
  await settle(b, sessionId);
  const marked = JSON.parse(await evaluate(b, sessionId, `JSON.stringify([...document.querySelectorAll('svg.plot')]
    .map(svg => [svg.id, svg.querySelector('.cursor').childElementCount]))`));
  for (const [id, count] of marked)
    if (count === 0) failures.push('a click on line ' + pointed.line + ' did not mark it on ' + id);
  const chosen = await evaluate(b, sessionId, `[...document.querySelectorAll('.readout .selected-line')].map(e => e.textContent).join(' | ')`);
  if (!chosen.includes('\u0441\u0442\u0440\u043e\u043a\u0430 ' + pointed.line + ' '))
    failures.push('the selected line is not told: "' + chosen + '"');
  // The feed plot: the line at the middle of the path.
  const middle = JSON.parse(await evaluate(b, sessionId, `(() => {
    const svg = document.getElementById('feed-plot');
    svg.scrollIntoView({ block: 'center' });
    const r = svg.querySelector('.frame').getBoundingClientRect();
    return JSON.stringify({ x: r.left + r.width / 2, y: r.top + r.height / 2 });
  })()`));
  await mouse(b, sessionId, 'mouseMoved', middle.x, middle.y);
  await settle(b, sessionId);
  const feed = JSON.parse(await evaluate(b, sessionId, `JSON.stringify({
    line: document.getElementById('feed-plot').getAttribute('data-pointed-line'), text: ${readoutOf('feed-plot')},
    inBins: JSON.parse(document.getElementById('page-data').textContent).feed.exact === 0 })`));
  if (!feed.line || !feed.text.includes('\u0441\u0442\u0440\u043e\u043a'))
    failures.push('pointing at the feed plot named no line: "' + feed.text + '"');
  // A feed drawn in bins: the readout says that the line is the bin's of
  // lowest feed.
  const ofBin = '\u0443\u0447\u0430\u0441\u0442\u043e\u043a \u043f\u0443\u0442\u0438, \u0441\u0442\u0440\u043e\u043a\u0430 \u043d\u0430\u0438\u043c\u0435\u043d\u044c\u0448\u0435\u0439 \u043f\u043e\u0434\u0430\u0447\u0438:';
  if (feed.inBins !== feed.text.includes(ofBin))
    failures.push('pointing at the feed plot ' + (feed.inBins ? 'in bins' : 'of exact pieces') + ': the readout "' + feed.text + '"' + (feed.inBins ? ' lacks' : ' has') + ' "' + ofBin + '"');
}

// A line known by hand (options.known "OUT:SRC:OUTPUT TEXT:SOURCE TEXT"):
// tapped on the top view (touch pointer events, before any other line is
// selected) it is selected on every plot and told with both texts; pointed
// at with the mouse on the top view and on the feed plot, the readout tells
// its output line and text and its source line and text.
async function checkKnownLine(b, sessionId, known, failures) {
  const [out, src, outText, srcText] = known.split(':');
  const words = ['\u0441\u0442\u0440\u043e\u043a\u0430 ' + out + ' \u00ab' + outText + '\u00bb',
    '\u0438\u0441\u0445\u043e\u0434\u043d\u0430\u044f ' + src + ' \u00ab' + srcText + '\u00bb'];
  // The middle of the longest segment of line `out` on the top view, or of
  // its stretch on the feed plot (at its written feed), in the window's
  // pixels, when no mark covers it.
  const spot = id => evaluate(b, sessionId, `(() => {
    const svg = document.getElementById('${id}');
    svg.scrollIntoView({ block: 'center' });
    const data = JSON.parse(document.getElementById('page-data').textContent);
    const ctm = svg.querySelector('.content').getScreenCTM();
    let best = null;
    if ('${id}' === 'feed-plot') {
      const l = data.lines.find(l => String(l[0]) === '${out}');
      if (l) best = { x: (l[7] + l[8]) / 2, y: l[4] };
    } else {
      for (const segment of ${trailSegments}(svg))
        if (String(data.lines[segment.ref][0]) === '${out}' && (!best || segment.length > best.length))
          best = segment;
    }
    if (!best) return JSON.stringify({ missing: 'line ${out} is not drawn on ${id}' });
    const p = new DOMPoint(best.x, best.y).matrixTransform(ctm), there = document.elementFromPoint(p.x, p.y);
    if (!there || !there.closest('#${id}') || there.closest('[data-error-place],[data-place],[data-inserted],[data-error-places]'))
      return JSON.stringify({ missing: 'line ${out} is covered on ${id}' });
    return JSON.stringify({ x: p.x, y: p.y });
  })()`).then(JSON.parse);

  // The tap, seen by the page as a touch pointer.
  let at = await spot('plan');
  if (at.missing) { failures.push('known line: ' + at.missing); return; }
  await evaluate(b, sessionId, `(window.tapTypes = [], document.addEventListener('pointerup',
    e => window.tapTypes.push(e.pointerType), true), 1)`);
  await b.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y }] }, sessionId);
  await b.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }, sessionId);
  await settle(b, sessionId);
  const tapped = JSON.parse(await evaluate(b, sessionId, `JSON.stringify({ types: window.tapTypes,
    told: [...document.querySelectorAll('.readout[data-for~="plan"]')].map(e => e.textContent).join(' | '),
    marked: [...document.querySelectorAll('svg.plot')].map(svg => [svg.id, svg.querySelector('.cursor').childElementCount]) })`));
  if (!tapped.types.includes('touch')) failures.push('known line: the tap came as ' + JSON.stringify(tapped.types) + ', not as a touch');
  for (const word of lacking(tapped.told, words))
    failures.push('known line ' + out + ' tapped: the readout "' + tapped.told + '" lacks "' + word + '"');
  for (const [id, count] of tapped.marked)
    if (count === 0) failures.push('known line ' + out + ' tapped: not marked on ' + id);

  // Pointed at with the mouse, on each plot.
  for (const id of ['plan', 'feed-plot']) {
    at = await spot(id);
    if (at.missing) { failures.push('known line: ' + at.missing); continue; }
    await mouse(b, sessionId, 'mouseMoved', at.x, at.y);
    await settle(b, sessionId);
    const told = await evaluate(b, sessionId, `[...document.querySelectorAll('.readout')].find(r =>
      r.getAttribute('data-for').split(' ').includes('${id}')).querySelector('.pointing')?.textContent || ''`);
    for (const word of lacking(told, words))
      failures.push('known line ' + out + ' pointed at on ' + id + ': the readout "' + told + '" lacks "' + word + '"');
  }
}

// Pointing at a mark of the places past the detailed ones (the top view's
// first one the pointer can reach): the readout tells how many places it
// counts and the first of them.
async function checkGatheredMark(b, sessionId, failures) {
  const mark = JSON.parse(await evaluate(b, sessionId, `(() => {
    const svg = document.getElementById('plan');
    svg.scrollIntoView({ block: 'center' });
    for (const m of svg.querySelectorAll('[data-error-places]')) {
      const r = m.getBoundingClientRect(), x = r.left + r.width / 2, y = r.top + r.height / 2;
      if (document.elementFromPoint(x, y) === m)
        return JSON.stringify({ x, y, first: m.getAttribute('data-error-places'), count: m.getAttribute('data-count') });
    }
    return 'null';
  })()`));
  if (!mark) { failures.push('no mark of the counted places can be pointed at'); return; }
  await mouse(b, sessionId, 'mouseMoved', mark.x, mark.y);
  await settle(b, sessionId);
  const told = await evaluate(b, sessionId, readoutOf('plan'));
  const word = '\u043c\u0435\u0441\u0442 \u043e\u0448\u0438\u0431\u043e\u043a \u0437\u0434\u0435\u0441\u044c: ' +
    mark.count + ' (\u043f\u0435\u0440\u0432\u043e\u0435 \u2014 \u043c\u0435\u0441\u0442\u043e ' + mark.first;
  if (!told.includes(word)) failures.push('pointing at counted places: the readout "' + told + '" lacks "' + word + '"');
}

// The list of places: its first page, a text filter typed in, a kind
// chosen, the next page.
async function checkPlaceList(b, sessionId, expected, failures, options) {
  const state = () => evaluate(b, sessionId, `JSON.stringify({
    shown: [...document.querySelectorAll('#place-list > li')].map(li => Number(li.id.slice(6))),
    count: document.getElementById('place-count').textContent,
    more: !document.getElementById('place-more').hidden,
    first: (document.querySelector('#place-list > li') || {}).textContent || '' })`).then(JSON.parse);
  const total = expected.detailed.length;
  let s = await state();
  if (s.shown.length !== Math.min(total, 200))
    failures.push('the list shows ' + s.shown.length + ' places of ' + total + ' (want the first ' + Math.min(total, 200) + ')');
  if (!s.first.includes('\u041c\u0435\u0441\u0442\u043e ' + expected.places[0]))
    failures.push('the first entry does not name place ' + expected.places[0]);
  if (expected.firstNeed && !s.first.includes('\u0427\u0442\u043e \u0438\u0437\u043c\u0435\u043d\u0438\u0442\u044c'))
    failures.push('the first entry has a need but no advice: ' + s.first.slice(0, 200));
  if (options.hostile !== undefined) {
    const h = JSON.parse(await evaluate(b, sessionId, `JSON.stringify({
      text: document.getElementById('place-${expected.places[0]}').textContent,
      elements: document.querySelectorAll('#place-list img, #place-list script, #place-list iframe').length })`));
    if (!h.text.includes(options.hostile)) failures.push('place ' + expected.places[0] + ' does not show its source text as text');
    if (h.elements !== 0) failures.push('the source text made ' + h.elements + ' elements in the list');
  }
  if (total > 200) {
    await clickMiddle(b, sessionId, '#place-more');
    s = await state();
    if (s.shown.length !== Math.min(total, 400)) failures.push('"more" shows ' + s.shown.length + ' places');
  }
  // Typed into the text filter: the output line of a place in the middle.
  const wanted = expected.placeLines[Math.floor(total / 2)];
  await evaluate(b, sessionId, `document.getElementById('place-text').scrollIntoView({ block: 'center' })`);
  await settle(b, sessionId);
  const box = JSON.parse(await evaluate(b, sessionId, `JSON.stringify(document.getElementById('place-text').getBoundingClientRect())`));
  await mouse(b, sessionId, 'mousePressed', box.left + 5, box.top + box.height / 2);
  await mouse(b, sessionId, 'mouseReleased', box.left + 5, box.top + box.height / 2);
  await b.send('Input.insertText', { text: String(wanted.line) }, sessionId);
  await settle(b, sessionId);
  s = await state();
  if (!s.shown.includes(wanted.place) || s.shown.length > total / 2 + 1)
    failures.push('typing line ' + wanted.line + ' shows places ' + s.shown.slice(0, 10).join(' ') + (s.shown.length > 10 ? '...' : '') + ', not place ' + wanted.place);
  // A kind, then a reason, chosen from the lists: only the places of that
  // kind (field k of the data) or with a line of that reason (field r).
  for (const [id, field] of [['place-kind', 'k'], ['place-reason', 'r']]) {
    const chosen = JSON.parse(await evaluate(b, sessionId, `(() => {
      document.getElementById('place-text').value = '';
      for (const other of ['place-kind', 'place-reason']) document.getElementById(other).value = '0';
      const select = document.getElementById('${id}');
      select.value = select.options[1].value;
      select.dispatchEvent(new Event('change'));
      const data = JSON.parse(document.getElementById('page-data').textContent), bit = Number(select.value);
      const want = data.places.filter(p => p.${field} & bit).map(p => p.n);
      const shown = [...document.querySelectorAll('#place-list > li')].map(li => Number(li.id.slice(6)));
      return JSON.stringify({ want: want.slice(0, 200), shown, bit });
    })()`));
    if (JSON.stringify(chosen.want) !== JSON.stringify(chosen.shown))
      failures.push('the filter ' + id + '=' + chosen.bit + ' shows places ' + chosen.shown.slice(0, 10).join(' ') + ', want ' + chosen.want.slice(0, 10).join(' '));
  }
}

// In an 800 px window: no page wider than the window, axis numbers of at
// least 10 px.
async function checkNarrow(b, sessionId, failures) {
  await b.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 900, deviceScaleFactor: 1, mobile: false }, sessionId);
  // The window has taken the width and the resize handler has drawn.
  await evaluate(b, sessionId, `new Promise(r => { const check = () => innerWidth === 800 ?
    requestAnimationFrame(() => requestAnimationFrame(r)) : requestAnimationFrame(check); check(); })`);
  const narrow = JSON.parse(await evaluate(b, sessionId, `JSON.stringify({
    width: document.documentElement.scrollWidth,
    texts: [...document.querySelectorAll('svg.plot')].map(svg => {
      const t = svg.querySelector('.axes text');
      return [svg.id, t ? t.getBoundingClientRect().height : 0];
    }) })`));
  if (narrow.width > 800) failures.push('800 px window: the page is ' + narrow.width + ' px wide');
  for (const [id, height] of narrow.texts)
    if (height < 10) failures.push('800 px window: the axis numbers of ' + id + ' are ' + height.toFixed(1) + ' px high');
  await b.send('Emulation.clearDeviceMetricsOverride', {}, sessionId);
}

async function checkPage(b, pageFile, reportFile, options) {
  const failures = [];
  const url = pathToFileURL(path.resolve(pageFile)).href;
  const expected = expectations(reportFile);
  const target = await b.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await b.send('Target.attachToTarget', { targetId: target.targetId, flatten: true });
  const stop = b.listen(m => {
    if (m.sessionId !== sessionId) return;
    const p = m.params || {};
    if (m.method === 'Runtime.exceptionThrown')
      failures.push('exception: ' + (p.exceptionDetails.exception && p.exceptionDetails.exception.description || p.exceptionDetails.text));
    else if (m.method === 'Runtime.consoleAPICalled' && (p.type === 'error' || p.type === 'assert'))
      failures.push('console error: ' + p.args.map(a => a.value !== undefined ? a.value : a.description).join(' '));
    else if (m.method === 'Log.entryAdded' && p.entry.level === 'error')
      failures.push('console error: ' + p.entry.text + (p.entry.url ? ' (' + p.entry.url + ')' : ''));
    else if (m.method === 'Network.requestWillBeSent' && p.request.url !== url && !p.request.url.startsWith('data:'))
      failures.push('external request: ' + p.request.url);
  });
  for (const domain of ['Runtime', 'Log', 'Network', 'Page'])
    await b.send(domain + '.enable', {}, sessionId);
  const started = Date.now();
  await b.send('Page.navigate', { url }, sessionId);
  // Loaded: the page itself (not the blank page before it) is complete and
  // its script has marked it ready, then two frames (the axes drawn).
  // While the navigation replaces the document an evaluation may fail.
  // Bounded by the page's events, with a ceiling of pageCeilingMs.
  for (;;) {
    const state = await b.send('Runtime.evaluate', { expression:
      'document.readyState + " " + (document.documentElement.getAttribute("data-ready") || "") + " " + location.href',
    returnByValue: true }, sessionId).catch(() => null);
    if (state && state.result && (state.result.value === 'complete 1 ' + url)) break;
    if (state && state.result && state.result.value === 'complete  ' + url) {
      // Complete without the mark: the script stopped (its exception or
      // the blocked script is among the failures already) or is yet to
      // run its end.
      if (failures.length > 0 || Date.now() - started > pageCeilingMs) break;
    } else if (Date.now() - started > pageCeilingMs) {
      failures.push('the page did not load in ' + pageCeilingMs / 1000 + ' s');
      break;
    }
    await new Promise(r => setTimeout(r, 20));
  }
  await settle(b, sessionId);
  const loadMs = Date.now() - started;
  const facts = JSON.parse((await b.send('Runtime.evaluate', { expression: pageFacts, returnByValue: true }, sessionId)).result.value);

  if (!facts.ready) failures.push('the page script did not run to its end');
  if (facts.charset !== 'UTF-8') failures.push('charset ' + facts.charset);
  // The advice: at the top of the page, each setting as the JSON has it, in
  // order; none without it (no errors, a failed run).
  const advice = JSON.parse(await evaluate(b, sessionId, `JSON.stringify((() => {
    const a = document.getElementById('advice');
    return a ? { items: [...a.querySelectorAll('li')].map(li => li.textContent),
                 beforeTables: !!(a.compareDocumentPosition(document.querySelector('.tables')) & Node.DOCUMENT_POSITION_FOLLOWING) } : null; })())`));
  if (expected.advice.length === 0) {
    if (advice) failures.push('advice on a page whose report has none: ' + advice.items.join(' | '));
  } else if (!advice) {
    failures.push('no advice on the page, the report has: ' + expected.advice.join(' | '));
  } else {
    if (!advice.beforeTables) failures.push('the advice is not at the top of the page');
    if (options.advice !== undefined && !advice.items.some(item => item.includes(options.advice)))
      failures.push('the advice does not say "' + options.advice + '": ' + advice.items.join(' | '));
    expected.advice.forEach((word, k) => {
      if (!(advice.items[k] || '').includes(word))
        failures.push('advice item ' + (k + 1) + ' "' + (advice.items[k] || '') + '" lacks "' + word + '"');
    });
  }
  if (options.failed) {
    // A failed conversion: what failed, and nothing of plots or places.
    const shown = JSON.parse(await evaluate(b, sessionId, `JSON.stringify({
      text: document.querySelector('main').textContent,
      plots: document.querySelectorAll('svg.plot').length, places: !!document.getElementById('places') })`));
    if (!shown.text.includes(options.failed)) failures.push('the failed page does not say "' + options.failed + '"');
    if (shown.plots !== 0 || shown.places) failures.push('the failed page has plots or places');
    if (/\u043c\u0435\u0441\u0442/i.test(shown.text)) failures.push('the failed page speaks of places');
    stop();
    await b.send('Target.closeTarget', { targetId: target.targetId });
    return { failures, loadMs, ink: 0 };
  }
  const want = JSON.stringify(expected.detailed);
  if (facts.plots.length < 2) failures.push('plots: ' + facts.plots.map(p => p.id).join(' '));
  const counted = JSON.stringify([...facts.errorPlaces].sort((a, b) => a - b));
  if (counted !== want)
    failures.push('data-error-place marks ' + facts.errorPlaces.length + ' ' + counted.slice(0, 200) + ', detailed places ' + expected.detailed.length + ' ' + want.slice(0, 200));
  for (const plot of facts.plots) {
    const got = JSON.stringify([...plot.places].sort((a, b) => a - b));
    if (got !== want)
      failures.push(plot.id + ': place marks ' + plot.places.length + ' ' + got.slice(0, 200) + ', detailed places ' + expected.detailed.length + ' ' + want.slice(0, 200));
    // The later places, every one counted on every plot.
    if (plot.gathered !== expected.gathered.length)
      failures.push(plot.id + ': data-error-places marks count ' + plot.gathered + ' places, want ' + expected.gathered.length);
    if (expected.gathered.length > 0 && plot.gatheredFirst !== expected.gathered[0])
      failures.push(plot.id + ': the first counted place is ' + plot.gatheredFirst + ', want ' + expected.gathered[0]);
  }
  // Texts are left out only once the kept ones have (nearly) reached the
  // page's bound of 1.5 MB (escapes counted as written, which JSON.stringify
  // need not repeat: a tenth of slack).
  if (facts.texts.nulls > 0 && facts.texts.bytes < pageTextBytes * 0.9)
    failures.push(facts.texts.nulls + ' line texts left out with only ' + facts.texts.bytes + ' bytes of texts kept');
  if (expected.gathered.length > 0 && !facts.placesText.includes(grouped(expected.gathered.length)))
    failures.push('the list does not say that ' + grouped(expected.gathered.length) + ' places are only counted');
  if (facts.inserted !== expected.inserted)
    failures.push('data-inserted marks count ' + facts.inserted + ', inserted lines ' + expected.inserted);

  // The top view's plotting area (inside its axes), cut out of the page.
  const box = JSON.parse(await evaluate(b, sessionId,
    `(() => { const r = document.querySelector('#plan .frame').getBoundingClientRect();
              return JSON.stringify({ x: r.left + scrollX, y: r.top + scrollY, width: r.width, height: r.height }); })()`));
  const shot = await b.send('Page.captureScreenshot', { format: 'png', captureBeyondViewport: true,
    clip: { x: box.x, y: box.y, width: Math.max(1, box.width), height: Math.max(1, box.height), scale: 1 } }, sessionId);
  const png = Buffer.from(shot.data, 'base64');
  const shotFile = path.join(work, path.basename(pageFile, '.html') + '.plan.png');
  fs.writeFileSync(shotFile, png);
  // The shortest fixture's path and mark take some 500 pixels; a plot with
  // nothing drawn has none.
  const ink = inkPixels(decodePng(png));
  if (ink < 100) failures.push('blank top view: ' + ink + ' pixels of ink (' + shotFile + ')');

  if (failures.length === 0) {
    // Driven as a user would; only a page that is whole so far.
    const steps = [];
    if (options.known !== undefined) steps.push(() => checkKnownLine(b, sessionId, options.known, failures));
    if (expected.gathered.length > 0) steps.push(() => checkGatheredMark(b, sessionId, failures));
    if (expected.places.length > 0) steps.push(() => checkPlaceList(b, sessionId, expected, failures, options));
    steps.push(() => checkPointing(b, sessionId, expected, failures, options));
    steps.push(() => checkNarrow(b, sessionId, failures));
    for (const step of steps) {
      try { await step(); } catch (error) { failures.push('driving the page: ' + error.message); }
    }
  }

  const actions = JSON.parse(await evaluate(b, sessionId, pageActions));
  if (expected.places.length > 0 && actions.selected !== facts.plots.length)
    failures.push('a place link selected ' + actions.selected + ' marks, not one per plot (' + facts.plots.length + ')');
  if (actions.zoomed !== true) failures.push('the wheel did not zoom the feed plot');
  if (actions.line)
    for (const word of lacking(actions.told, lineWords(expected, actions.line)))
      failures.push('the place\'s selected line "' + actions.told + '" lacks "' + word + '"');

  // Late messages of the actions count too: two frames after them.
  await settle(b, sessionId);
  stop();
  await b.send('Target.closeTarget', { targetId: target.targetId });
  return { failures, loadMs, ink };
}

// Two saved top views alike: the same size, and the ink of each 8 by 8
// pixel block about the same (a line a pixel off, or drawn at a slightly
// coarser grid, still looks the same): at most 2 % of the blocks that hold
// ink in either differ by more than a quarter of their pixels.
function comparePlans(first, second) {
  const a = decodePng(fs.readFileSync(path.join(work, path.basename(first, '.html') + '.plan.png')));
  const b = decodePng(fs.readFileSync(path.join(work, path.basename(second, '.html') + '.plan.png')));
  if (a.width !== b.width || a.height !== b.height)
    return { alike: false, text: 'sizes ' + a.width + 'x' + a.height + ' and ' + b.width + 'x' + b.height };
  const block = 8, inked = (image, x, y) => {
    const o = (y * image.width + x) * image.channels;
    return Math.min(image.pixels[o], image.pixels[o + 1], image.pixels[o + 2]) < 190;
  };
  let blocks = 0, differing = 0;
  for (let by = 0; by + block <= a.height; by += block)
    for (let bx = 0; bx + block <= a.width; bx += block) {
      let inkA = 0, inkB = 0;
      for (let y = by; y < by + block; y++)
        for (let x = bx; x < bx + block; x++) {
          inkA += inked(a, x, y);
          inkB += inked(b, x, y);
        }
      if (inkA === 0 && inkB === 0) continue;
      blocks++;
      if (Math.abs(inkA - inkB) > block * block / 4) differing++;
    }
  const share = differing / Math.max(blocks, 1);
  return { alike: share <= 0.02, text: differing + ' of ' + blocks + ' blocks with ink differ (' + (100 * share).toFixed(2) + ' %)' };
}

// The ceilings: a page's load, and each page's whole check (the browser
// that does not answer at all).  Generous: a loaded machine slows the
// browser many times over, and the waits end at the page's events long
// before.
const pageCeilingMs = 120000;
const checkCeilingMs = 600000;

async function main() {
  const b = startBrowser();
  let watchdog = null;
  const arm = what => {
    clearTimeout(watchdog);
    watchdog = setTimeout(() => {
      console.error('html_page_check: no answer from the browser in ' + checkCeilingMs / 1000 + ' s (' + what + ')');
      b.child.kill('SIGKILL');
      process.exit(2);
    }, checkCeilingMs);
  };
  let bad = 0;
  for (const pageCase of pageCases) {
    arm(pageCase.split(',')[0]);
    const [page, report, word, ...rest] = pageCase.split(',');
    const failureWord = word ? word : undefined, options = {};
    for (const option of rest) {
      const at = option.indexOf('=');
      if (at < 0) options[option] = true;
      else options[option.slice(0, at)] = option.slice(at + 1);
    }
    const { failures, loadMs, ink } = await checkPage(b, page, report, options);
    const name = path.basename(page);
    if (failureWord === undefined) {
      if (failures.length === 0) console.log('ok ' + name + ': loaded in ' + loadMs + ' ms, ' + ink + ' pixels of ink');
      else { bad++; console.log('FAIL ' + name + ':\n  ' + failures.join('\n  ')); }
    } else if (failures.some(f => f.includes(failureWord))) {
      console.log('ok ' + name + ': fails as it must (' + failures.find(f => f.includes(failureWord)) + ')');
    } else {
      bad++;
      console.log('FAIL ' + name + ': no failure with "' + failureWord + '" among: ' + (failures.join('; ') || 'none'));
    }
  }
  for (const pair of samePlans) {
    const [first, second, differ] = pair.split(',');
    const result = comparePlans(first, second), want = differ !== 'differ';
    const what = path.basename(first) + ' and ' + path.basename(second);
    if (result.alike === want) console.log('ok top views of ' + what + (want ? ' alike: ' : ' differ: ') + result.text);
    else { bad++; console.log('FAIL top views of ' + what + (want ? ' differ: ' : ' alike: ') + result.text); }
  }
  clearTimeout(watchdog);
  await b.send('Browser.close').catch(() => {});
  process.exit(bad === 0 ? 0 : 1);
}

main().catch(error => {
  console.error('html_page_check: ' + error.message);
  process.exit(2);
});
