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
//   - a place's link selects its marks, and the wheel zooms the feed plot.
//
// usage: node html_page_check.js --work DIR [--browser PATH] SPEC...
//   SPEC is PAGE.html,REPORT.json or PAGE.html,REPORT.json,WORD: with WORD
//   the page must fail, with WORD in one of its failures (a check of the
//   checks).  The top view of each page is saved as DIR/NAME.plan.png.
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
const specs = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--work') work = args[++i];
  else if (args[i] === '--browser') browser = args[++i];
  else specs.push(args[i]);
}
if (!work || specs.length === 0) usage('usage: node html_page_check.js --work DIR [--browser PATH] PAGE.html,REPORT.json[,WORD]...');

// ---- the browser --------------------------------------------------------

function startBrowser() {
  const profile = path.join(work, 'chromium-profile');
  fs.rmSync(profile, { recursive: true, force: true });
  fs.mkdirSync(profile, { recursive: true });
  // --no-sandbox: the tests run as root in CI containers, where Chromium's
  // sandbox cannot start; the pages are our own output.
  const child = spawn(browser, ['--headless', '--no-sandbox', '--disable-gpu',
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
  return { places: [...places].sort((a, b) => a - b), inserted };
}

// What the page shows of itself once loaded, read inside the page.
const pageFacts = `(() => {
  const plots = [...document.querySelectorAll('svg.plot')].map(svg => ({
    id: svg.id,
    places: [...svg.querySelectorAll('[data-error-place],[data-place]')]
      .map(m => Number(m.getAttribute('data-error-place') || m.getAttribute('data-place'))),
    inserted: [...svg.querySelectorAll('[data-inserted]')].reduce((n, m) => n + Number(m.getAttribute('data-count')), 0),
  }));
  return JSON.stringify({
    ready: document.documentElement.getAttribute('data-ready') === '1',
    plots,
    inserted: [...document.querySelectorAll('[data-inserted]')].reduce((n, m) => n + Number(m.getAttribute('data-count')), 0),
    errorPlaces: [...document.querySelectorAll('[data-error-place]')].map(m => Number(m.getAttribute('data-error-place'))),
    charset: document.characterSet,
  });
})()`;

// Clicks the first place's link and turns the wheel over the feed plot;
// tells what changed.
const pageActions = `(() => {
  const result = { selected: -1, zoomed: null };
  const link = document.querySelector('a[data-goto]');
  if (link) {
    link.click();
    result.selected = document.querySelectorAll('svg.plot .selected:is([data-error-place],[data-place])').length;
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

async function checkPage(b, pageFile, reportFile) {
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
  // Loaded: the page itself (not the blank page before it) is complete.
  // While the navigation replaces the document an evaluation may fail.
  for (;;) {
    const state = await b.send('Runtime.evaluate', { expression: 'document.readyState + " " + location.href',
      returnByValue: true }, sessionId).catch(() => null);
    if (state && state.result && state.result.value === 'complete ' + url) break;
    await new Promise(r => setTimeout(r, 10));
  }
  // Two frames after the load event: the script has drawn the axes (at
  // most a second, should a page out of sight get no frames).
  await b.send('Runtime.evaluate', { expression:
    'new Promise(r => { requestAnimationFrame(() => requestAnimationFrame(r)); setTimeout(r, 1000); })',
  awaitPromise: true }, sessionId);
  const loadMs = Date.now() - started;
  const facts = JSON.parse((await b.send('Runtime.evaluate', { expression: pageFacts, returnByValue: true }, sessionId)).result.value);

  if (!facts.ready) failures.push('the page script did not run to its end');
  if (facts.charset !== 'UTF-8') failures.push('charset ' + facts.charset);
  const want = JSON.stringify(expected.places);
  if (facts.plots.length < 2) failures.push('plots: ' + facts.plots.map(p => p.id).join(' '));
  const counted = JSON.stringify([...facts.errorPlaces].sort((a, b) => a - b));
  if (counted !== want)
    failures.push('data-error-place marks ' + facts.errorPlaces.length + ' ' + counted + ', places ' + expected.places.length + ' ' + want);
  for (const plot of facts.plots) {
    const got = JSON.stringify([...plot.places].sort((a, b) => a - b));
    if (got !== want)
      failures.push(plot.id + ': place marks ' + plot.places.length + ' ' + got + ', places ' + expected.places.length + ' ' + want);
  }
  if (facts.inserted !== expected.inserted)
    failures.push('data-inserted marks count ' + facts.inserted + ', inserted lines ' + expected.inserted);

  // The top view's plotting area (inside its axes), cut out of the page.
  const box = JSON.parse((await b.send('Runtime.evaluate', { expression:
    `(() => { const r = document.querySelector('#plan .frame').getBoundingClientRect();
              return JSON.stringify({ x: r.left + scrollX, y: r.top + scrollY, width: r.width, height: r.height }); })()`,
  returnByValue: true }, sessionId)).result.value);
  const shot = await b.send('Page.captureScreenshot', { format: 'png', captureBeyondViewport: true,
    clip: { x: box.x, y: box.y, width: Math.max(1, box.width), height: Math.max(1, box.height), scale: 1 } }, sessionId);
  const png = Buffer.from(shot.data, 'base64');
  const shotFile = path.join(work, path.basename(pageFile, '.html') + '.plan.png');
  fs.writeFileSync(shotFile, png);
  // The shortest fixture's path and mark take some 500 pixels; a plot with
  // nothing drawn has none.
  const ink = inkPixels(decodePng(png));
  if (ink < 100) failures.push('blank top view: ' + ink + ' pixels of ink (' + shotFile + ')');

  const actions = JSON.parse((await b.send('Runtime.evaluate', { expression: pageActions, returnByValue: true }, sessionId)).result.value);
  if (expected.places.length > 0 && actions.selected !== facts.plots.length)
    failures.push('a place link selected ' + actions.selected + ' marks, not one per plot (' + facts.plots.length + ')');
  if (actions.zoomed !== true) failures.push('the wheel did not zoom the feed plot');

  // Late messages of the actions count too.
  await new Promise(r => setTimeout(r, 50));
  stop();
  await b.send('Target.closeTarget', { targetId: target.targetId });
  return { failures, loadMs, ink };
}

async function main() {
  const b = startBrowser();
  const watchdog = setTimeout(() => {
    console.error('html_page_check: no answer from the browser in 120 s');
    b.child.kill('SIGKILL');
    process.exit(2);
  }, 120000);
  let bad = 0;
  for (const spec of specs) {
    const [page, report, failureWord] = spec.split(',');
    const { failures, loadMs, ink } = await checkPage(b, page, report);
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
  clearTimeout(watchdog);
  await b.send('Browser.close').catch(() => {});
  process.exit(bad === 0 ? 0 : 1);
}

main().catch(error => {
  console.error('html_page_check: ' + error.message);
  process.exit(2);
});
