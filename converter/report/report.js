// The script of the HTML report (report_html.cpp writes it into every page;
// the page's Content-Security-Policy admits it by its hash).  Plain ASCII:
// every Russian text comes from the page's data.
//
// It reads only what the page itself holds: each plot is an <svg
// class="plot"> whose data-bounds give its data range ("x0 y0 x1 y1", mm or
// mm/min), data-area its plotting rectangle in viewBox units, data-kind
// "plan" (equal scales, zoom and pan in both directions) or "feed" (zoom and
// pan along the path only), data-view the view ("top", "xz", "yz", "feed")
// and data-x-label/data-y-label the axis titles.  The drawing is in data
// units inside <g class="content">, which the script maps onto the
// rectangle; strokes do not scale, so marks keep their size at every zoom.
// The path's <path> elements list the line of each of their segments in
// data-lines (indices into the data's "lines"); the page's data
// (script#page-data) holds those lines, the feed plot's pieces or bins, the
// error places and the texts.
(function () {
  'use strict';
  var views = {};
  var data = JSON.parse(document.getElementById('page-data').textContent);
  var T = data.texts;
  // How near (px) the pointer must be to a line to point at it.
  var reach = 8;

  function fmt(template) {
    var args = arguments;
    return template.replace(/\{(\d)\}/g, function (m, k) { return String(args[Number(k) + 1]); });
  }
  function fixed(v, d) {
    var t = Number(v).toFixed(d);
    return /^-0(\.0*)?$/.test(t) ? t.slice(1) : t;
  }
  function seconds(v) {
    var t = fmt(T.sec, fixed(v, v < 10 ? 3 : 1));
    if (v >= 60) {
      var w = Math.round(v), h = Math.floor(w / 3600), m = Math.floor(w / 60) % 60, s = w % 60;
      t += ' (' + h + ':' + (m < 10 ? '0' : '') + m + ':' + (s < 10 ? '0' : '') + s + ')';
    }
    return t;
  }
  function niceStep(span, count) {
    var raw = span / Math.max(count, 1);
    var p = Math.pow(10, Math.floor(Math.log10(raw)));
    var m = raw / p;
    return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * p;
  }
  function label(v, step) {
    var d = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
    return fixed(v, Math.min(d, 6));
  }
  // An element in the namespace of its parent.
  function make(tag, attrs, parent) {
    var e = document.createElementNS(parent.namespaceURI, tag);
    for (var k in attrs) e.setAttribute(k, attrs[k]);
    parent.appendChild(e);
    return e;
  }
  function html(tag, className, text, parent) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined && text !== null) e.textContent = text;
    if (parent) parent.appendChild(e);
    return e;
  }

  // ---- a line of the data ---------------------------------------------
  // [out, src, kind, programmed, feed, reasons, time, start s, end s, x, y, z,
  //  output text, source text]
  function reasonNames(bits) {
    var names = [];
    for (var b = 0; b < data.reasons.length; b++)
      if (bits & (1 << b)) names.push(data.reasons[b][1]);
    return names;
  }
  // A line told: its output line and text as written (for a stretch of
  // lines of equal feeds, the first one's), its source line and text, the
  // feeds, the reasons, its time; a feed bin's line is the one of its
  // lowest written feed, and is said to be.
  function describeLine(ref, lastOut, ofBin) {
    var l = data.lines[ref];
    if (!l) return '';
    var parts = [];
    // A text is null where the page's texts had reached their bound.
    var out = l[12] === null ? T.textNotKept : l[12], src = l[13] === null ? T.textNotKept : l[13];
    parts.push(lastOut && lastOut !== l[0] ? fmt(T.stretch, l[0], lastOut, out)
      : fmt(T.quoted, fmt(T.line, l[0]), out));
    parts.push(l[1] > 0 ? fmt(T.quoted, fmt(T.source, l[1]), src) : l[2] === 0 ? T.header : T.inserted);
    parts.push(fmt(T.feed, l[4]) + (l[3] !== l[4] ? ' (' + fmt(T.programmed, l[3]) + ')' : ''));
    var r = reasonNames(l[5]);
    parts.push(r.length ? r.join('; ') : T.noReason);
    if (l[6] !== null) parts.push(fmt(T.time, seconds(l[6])));
    return (ofBin ? T.lowestOfBin + ' ' : '') + parts.join(' \u00b7 ');
  }

  // ---- plots ------------------------------------------------------------
  function View(svg) {
    var b = svg.getAttribute('data-bounds').split(' ').map(Number);
    var a = svg.getAttribute('data-area').split(' ').map(Number);
    this.svg = svg;
    this.name = svg.getAttribute('data-view');
    this.feed = svg.getAttribute('data-kind') === 'feed';
    this.area = { l: a[0], t: a[1], w: a[2], h: a[3] };
    var dx = b[2] - b[0], dy = b[3] - b[1];
    // A path along one axis gets as much room across it; a single point
    // 1 mm each way.
    var pad = dx > 0 ? dx : dy > 0 ? dy : 2;
    if (!(dx > 0)) { b[0] -= pad / 2; b[2] += pad / 2; dx = pad; }
    if (!(dy > 0)) { b[1] -= pad / 2; b[3] += pad / 2; dy = pad; }
    var mx = this.feed ? 0 : dx * 0.03, my = this.feed ? dy * 0.04 : dy * 0.03;
    this.bounds = { x0: b[0] - mx, y0: b[1] - my, x1: b[2] + mx, y1: b[3] + my };
    this.content = svg.querySelector('.content');
    this.axes = svg.querySelector('.axes');
    this.cursor = svg.querySelector('.cursor');
    this.xLabel = svg.getAttribute('data-x-label') || '';
    this.yLabel = svg.getAttribute('data-y-label') || '';
    this.segments = null;
    this.reset();
  }
  View.prototype.fit = function () {
    var bw = this.bounds.x1 - this.bounds.x0, bh = this.bounds.y1 - this.bounds.y0;
    var sx = this.area.w / bw, sy = this.area.h / bh;
    if (!this.feed) sx = sy = Math.min(sx, sy);
    return { sx: sx, sy: sy };
  };
  View.prototype.reset = function () {
    var f = this.fit();
    this.sx = f.sx; this.sy = f.sy;
    this.cx = (this.bounds.x0 + this.bounds.x1) / 2;
    this.cy = (this.bounds.y0 + this.bounds.y1) / 2;
    this.apply();
  };
  View.prototype.clamp = function () {
    var f = this.fit();
    if (this.sx < f.sx) this.sx = f.sx;
    if (!this.feed && this.sy < f.sy) this.sy = f.sy;
    if (this.sx > f.sx * 1e6) this.sx = f.sx * 1e6;
    if (!this.feed) this.sy = this.sx;
    var hw = this.area.w / 2 / this.sx, hh = this.area.h / 2 / this.sy;
    var b = this.bounds;
    this.cx = Math.min(Math.max(this.cx, b.x0 + hw), b.x1 - hw);
    if (b.x1 - b.x0 < 2 * hw) this.cx = (b.x0 + b.x1) / 2;
    if (this.feed) this.cy = (b.y0 + b.y1) / 2;
    else {
      this.cy = Math.min(Math.max(this.cy, b.y0 + hh), b.y1 - hh);
      if (b.y1 - b.y0 < 2 * hh) this.cy = (b.y0 + b.y1) / 2;
    }
  };
  View.prototype.apply = function () {
    this.clamp();
    var A = this.area;
    var tx = A.l + A.w / 2 - this.cx * this.sx, ty = A.t + A.h / 2 + this.cy * this.sy;
    this.content.setAttribute('transform',
      'matrix(' + this.sx + ' 0 0 ' + (-this.sy) + ' ' + tx + ' ' + ty + ')');
    this.drawAxes();
  };
  View.prototype.toData = function (px, py) {
    var A = this.area;
    return { x: this.cx + (px - A.l - A.w / 2) / this.sx, y: this.cy - (py - A.t - A.h / 2) / this.sy };
  };
  View.prototype.toPx = function (x, y) {
    var A = this.area;
    return { x: A.l + A.w / 2 + (x - this.cx) * this.sx, y: A.t + A.h / 2 - (y - this.cy) * this.sy };
  };
  // viewBox units per screen pixel: above 1 when the plot is drawn smaller
  // than its viewBox, so that its texts keep a readable size.
  View.prototype.unit = function () {
    var w = this.svg.getBoundingClientRect().width;
    return w > 0 ? Math.max(1, this.svg.viewBox.baseVal.width / w) : 1;
  };
  View.prototype.drawAxes = function () {
    var g = this.axes, A = this.area, u = this.unit();
    while (g.firstChild) g.removeChild(g.firstChild);
    g.setAttribute('font-size', String(11 * u));
    var vb = this.svg.viewBox.baseVal;
    var lo = this.toData(A.l, A.t + A.h), hi = this.toData(A.l + A.w, A.t);
    var xs = niceStep(hi.x - lo.x, A.w / (95 * u)), ys = niceStep(hi.y - lo.y, A.h / (45 * u));
    var v, p;
    for (v = Math.ceil(lo.x / xs) * xs; v <= hi.x + xs * 1e-9; v += xs) {
      p = this.toPx(v, 0).x;
      make('line', { 'class': 'grid', x1: p, x2: p, y1: A.t, y2: A.t + A.h }, g);
      make('text', { x: p, y: A.t + A.h + 14 * u, 'text-anchor': 'middle' }, g).textContent = label(v, xs);
    }
    // The feed plot's ticks start at 0: below it is the strip of places.
    for (v = Math.ceil((this.feed ? Math.max(lo.y, 0) : lo.y) / ys) * ys; v <= hi.y + ys * 1e-9; v += ys) {
      p = this.toPx(0, v).y;
      make('line', { 'class': 'grid', x1: A.l, x2: A.l + A.w, y1: p, y2: p }, g);
      make('text', { x: A.l - 5, y: p + 4 * u, 'text-anchor': 'end' }, g).textContent = label(v, ys);
    }
    // The titles inside the picture however large the texts: the x title
    // at the bottom edge, the y title at the left edge.
    make('text', { 'class': 'title', x: A.l + A.w / 2, y: Math.min(A.t + A.h + 30 * u, vb.height - 3),
      'text-anchor': 'middle' }, g).textContent = this.xLabel;
    var yt = make('text', { 'class': 'title', 'text-anchor': 'middle',
      transform: 'translate(' + Math.max(A.l - 52, 9 * u) + ' ' + (A.t + A.h / 2) + ') rotate(-90)' }, g);
    yt.textContent = this.yLabel;
  };
  View.prototype.zoom = function (factor, px, py) {
    var A = this.area;
    if (px === undefined) { px = A.l + A.w / 2; py = A.t + A.h / 2; }
    var before = this.toData(px, py);
    this.sx *= factor;
    if (!this.feed) this.sy *= factor;
    this.clamp();
    var after = this.toData(px, py);
    this.cx += before.x - after.x;
    if (!this.feed) this.cy += before.y - after.y;
    this.apply();
  };
  View.prototype.showRange = function (x0, x1, y) {
    var span = Math.max(x1 - x0, (this.bounds.x1 - this.bounds.x0) / 400);
    var f = this.fit();
    if (this.feed) {
      this.sx = Math.max(f.sx, this.area.w / (span * 5));
    } else {
      this.sx = this.sy = Math.max(this.sx, f.sx * 6);
      this.cy = y;
    }
    this.cx = (x0 + x1) / 2;
    this.apply();
  };
  View.prototype.svgPoint = function (event) {
    var r = this.svg.getBoundingClientRect(), vb = this.svg.viewBox.baseVal;
    return { x: (event.clientX - r.left) * vb.width / r.width, y: (event.clientY - r.top) * vb.height / r.height };
  };
  // The path's segments, read once from the path elements: x0 y0 x1 y1 and
  // the line of each.
  View.prototype.readSegments = function () {
    var xs = [], refs = [];
    var paths = this.svg.querySelectorAll('.trail path');
    for (var i = 0; i < paths.length; i++) {
      var d = paths[i].getAttribute('d') || '', lines = (paths[i].getAttribute('data-lines') || '').split(' ');
      var re = /([ML])([-0-9.e]+) ([-0-9.e]+)/g, m, px = 0, py = 0, k = 0;
      while ((m = re.exec(d)) !== null) {
        var x = Number(m[2]), y = Number(m[3]);
        if (m[1] === 'L') { xs.push(px, py, x, y); refs.push(Number(lines[k++])); }
        px = x; py = y;
      }
    }
    this.segments = { xy: xs, refs: refs };
  };
  // The line nearest to the data point (x, y) within `limit` (data units):
  // its index in the data's lines, or -1.
  View.prototype.nearestLine = function (x, y, limit) {
    if (!this.segments) this.readSegments();
    var s = this.segments.xy, best = limit * limit, found = -1;
    for (var i = 0, n = s.length; i < n; i += 4) {
      var ax = s[i], ay = s[i + 1], dx = s[i + 2] - ax, dy = s[i + 3] - ay;
      var len = dx * dx + dy * dy, t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / len : 0;
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      var ex = ax + t * dx - x, ey = ay + t * dy - y, dd = ex * ex + ey * ey;
      if (dd <= best) { best = dd; found = this.segments.refs[i / 4]; }
    }
    return found;
  };
  // The feed plot's line at path length s: [line index, last out line, from
  // a bin].
  View.prototype.lineAtLength = function (s) {
    var f = data.feed;
    if (f.exact) {
      var p = f.pieces, lo = 0, hi = p.length - 1;
      if (hi < 0) return null;
      while (lo < hi) {
        var mid = (lo + hi) >> 1;
        if (p[mid][1] < s) lo = mid + 1; else hi = mid;
      }
      return [p[lo][2], p[lo][3]];
    }
    var k = Math.min(f.bins.length - 1, Math.max(0, Math.floor(s / f.width)));
    for (var j = k; j >= 0; j--) if (f.bins[j] >= 0) return [f.bins[j], 0, true];
    return null;
  };
  // The line under the pointer at svg point p: [line index, last out line].
  View.prototype.lineAt = function (p) {
    var d = this.toData(p.x, p.y);
    // On the feed plot the line at the pointer's path length.
    if (this.feed) return d.x >= this.bounds.x0 && d.x <= this.bounds.x1 ? this.lineAtLength(d.x) : null;
    var ref = this.nearestLine(d.x, d.y, reach * this.unit() / this.sx);
    return ref >= 0 ? [ref, 0] : null;
  };
  // Marks the selected line: a ring at its end on the path views, its
  // stretch on the feed plot.
  View.prototype.markLine = function (ref) {
    var g = this.cursor;
    while (g.firstChild) g.removeChild(g.firstChild);
    if (ref < 0) return;
    var l = data.lines[ref];
    if (this.feed) {
      var top = this.bounds.y1, bottom = this.bounds.y0;
      make('path', { 'class': 'span', d: 'M' + l[7] + ' ' + bottom + 'V' + top + 'H' + l[8] + 'V' + bottom + 'Z' }, g);
      make('path', { 'class': 'at', d: 'M' + l[8] + ' ' + Math.min(l[4], top) + 'h0' }, g);
    } else {
      var axes = { top: [9, 10], xz: [9, 11], yz: [10, 11] }[this.name];
      make('path', { 'class': 'at', d: 'M' + l[axes[0]] + ' ' + l[axes[1]] + 'h0' }, g);
    }
  };

  // ---- marks of places and inserted blocks ------------------------------
  var placeMarks = '[data-error-place],[data-place]';
  function placeOf(m) { return m.getAttribute('data-error-place') || m.getAttribute('data-place'); }
  function markOf(svg, place) {
    var marks = svg.querySelectorAll(placeMarks);
    for (var i = 0; i < marks.length; i++) if (placeOf(marks[i]) === String(place)) return marks[i];
    return null;
  }

  var selectedLine = -1;
  function selectLine(ref) {
    selectedLine = ref;
    for (var id in views) views[id].markLine(ref);
    var boxes = document.querySelectorAll('.readout');
    for (var i = 0; i < boxes.length; i++) showReadout(boxes[i], '');
  }
  function showReadout(box, pointing) {
    box.textContent = '';
    if (pointing) html('div', 'pointing', pointing, box);
    if (selectedLine >= 0) html('div', 'selected-line', '\u25b6 ' + describeLine(selectedLine), box);
  }

  function wire(view, readout) {
    var svg = view.svg, drag = null, frame = 0, last = null;
    svg.addEventListener('wheel', function (e) {
      e.preventDefault();
      var p = view.svgPoint(e);
      view.zoom(e.deltaY < 0 ? 1.25 : 0.8, p.x, p.y);
    }, { passive: false });
    svg.addEventListener('pointerdown', function (e) {
      if (e.target.closest && e.target.closest(placeMarks)) return;
      drag = { p: view.svgPoint(e), cx: view.cx, cy: view.cy, moved: false };
      svg.setPointerCapture(e.pointerId);
      svg.classList.add('dragging');
    });
    function point(e) {
      var p = view.svgPoint(e);
      var d = view.toData(p.x, p.y), s = niceStep((view.bounds.x1 - view.bounds.x0) * view.fit().sx / view.sx, 2000);
      var t = view.xLabel + ' ' + label(d.x, s) + ',  ' + view.yLabel + ' ' + label(d.y, view.feed ? 1 : s);
      var mark = e.target.closest && e.target.closest(placeMarks);
      var ins = e.target.getAttribute && e.target.getAttribute('data-inserted');
      var many = e.target.getAttribute && e.target.getAttribute('data-error-places');
      var hit = view.lineAt(p);
      if (mark) t = fmt(T.placeHere, placeOf(mark)) + ';  ' + t;
      else if (ins) t = fmt(T.insertedHere, e.target.getAttribute('data-count'), ins) + ';  ' + t;
      else if (many) t = fmt(T.placesHere, e.target.getAttribute('data-count'), many) + ';  ' + t;
      else if (hit) t = describeLine(hit[0], hit[1], hit[2]) + ';  ' + t;
      svg.setAttribute('data-pointed-line', hit ? String(data.lines[hit[0]][0]) : '');
      if (readout) showReadout(readout, t);
    }
    svg.addEventListener('pointermove', function (e) {
      if (drag) {
        var p = view.svgPoint(e);
        if (Math.abs(p.x - drag.p.x) + Math.abs(p.y - drag.p.y) > 4 * view.unit()) drag.moved = true;
        if (drag.moved) {
          view.cx = drag.cx - (p.x - drag.p.x) / view.sx;
          if (!view.feed) view.cy = drag.cy + (p.y - drag.p.y) / view.sy;
          view.apply();
        }
      }
      last = e;
      if (!frame) frame = requestAnimationFrame(function () { frame = 0; point(last); });
    });
    function end(e) {
      var clicked = drag && !drag.moved;
      drag = null;
      svg.classList.remove('dragging');
      if (clicked && e.type === 'pointerup') {
        var hit = view.lineAt(view.svgPoint(e));
        if (hit) selectLine(hit[0]);
        // A tap is not pointed before: the readout tells what it hit.
        if (e.pointerType !== 'mouse') point(e);
      }
    }
    svg.addEventListener('pointerup', end);
    svg.addEventListener('pointercancel', end);
    // A finger lifted leaves the plot too: what it tapped stays told.
    svg.addEventListener('pointerleave', function (e) {
      if (readout && e.pointerType === 'mouse') showReadout(readout, '');
    });
    svg.addEventListener('dblclick', function () { view.reset(); });
    svg.addEventListener('click', function (e) {
      var m = e.target.closest && e.target.closest(placeMarks);
      if (m) select(placeOf(m), true);
    });
  }

  // ---- the list of error places ------------------------------------------
  var list = document.getElementById('place-list');
  var pageSize = 200, shown = 0, matching = [];
  var byNumber = {};
  for (var pi = 0; pi < data.places.length; pi++) byNumber[data.places[pi].n] = data.places[pi];

  function cell(row, tag, text) { return html(tag, null, text, row); }
  // An error's message: its lines are indices into the data's strings.
  function messageOf(e) {
    return e[2].map(function (k) { return data.strings[k]; }).join('\n');
  }
  function needOf(entry, e) {
    var kind = e[3];
    if (kind === 1) {
      var t = html('table', 'needed', null, entry), r;
      r = html('tr', null, null, t); cell(r, 'th', T.wNeed); cell(r, 'td', fmt(T.wFromTo, e[5], e[4]));
      r = html('tr', null, null, t); cell(r, 'th', T.wWindow); cell(r, 'td', fmt(T.mm, fixed(e[6], 3)));
      r = html('tr', null, null, t); cell(r, 'th', T.wNeeded); cell(r, 'td', fmt(T.mm, fixed(e[7], 3)));
      r = html('tr', null, null, t); cell(r, 'th', T.wEnough);
      cell(r, 'td', e[8] === null ? T.accNone : fmt(T.acc, fixed(e[8], 1)));
      var acc = data.settings.acceleration;
      html('p', null, e[8] === null ? fmt(T.wNone, fixed(data.settings.arcDistance, 2))
        : e[8] > acc ? fmt(T.wMore, fixed(e[8], 1), fixed(acc, 0)) : fmt(T.wSteps, fixed(acc, 0)), entry);
    } else if (kind === 2) {
      var a = html('table', 'needed', null, entry), q;
      q = html('tr', null, null, a); cell(q, 'th', T.arcChord); cell(q, 'td', fmt(T.mm, fixed(e[9], 3)));
      q = html('tr', null, null, a); cell(q, 'th', T.arcDistance); cell(q, 'td', fmt(T.mm, fixed(e[11], 3)));
      html('p', null, fmt(T.arcText, fixed(e[10], 3)), entry);
    }
  }
  function renderPlace(place) {
    var li = html('li');
    li.id = 'place-' + place.n;
    var head = html('div', 'head', null, li);
    html('b', null, fmt(T.place, place.n), head);
    var a = html('a', null, T.onPath, head); a.href = '#path'; a.setAttribute('data-goto', place.n);
    a = html('a', null, T.onFeed, head); a.href = '#feed'; a.setAttribute('data-goto', place.n);
    if (place.lines.length) html('span', null, T.outLines + ' ' + place.lines.join(' '), head);
    for (var k = 0; k < place.err.length; k++) {
      var e = place.err[k];
      html('h3', null, fmt(T.error, e[0], e[1]), li);
      html('pre', null, messageOf(e), li);
      needOf(li, e);
    }
    if (place.src.length) {
      var t = html('table', 'lines', null, li), r = html('tr', null, null, t);
      cell(r, 'th', T.srcLine); cell(r, 'th', T.srcText);
      for (k = 0; k < place.src.length; k++) {
        r = html('tr', null, null, t);
        html('td', 'n', place.src[k][0], r); cell(r, 'td', place.src[k][1] === null ? T.textNotKept : place.src[k][1]);
      }
    }
    var names = reasonNames(place.r);
    if (names.length) html('p', 'reasons', T.reasons + ' ' + names.join('; '), li);
    return li;
  }
  function matches(place, kind, reason, text) {
    if (kind && !(place.k & kind)) return false;
    if (reason && !(place.r & reason)) return false;
    if (!text) return true;
    if (place.lines.indexOf(Number(text)) >= 0 || String(place.n) === text) return true;
    for (var k = 0; k < place.src.length; k++)
      if (String(place.src[k][0]) === text || (place.src[k][1] || '').toLowerCase().indexOf(text) >= 0) return true;
    for (k = 0; k < place.err.length; k++) if (messageOf(place.err[k]).toLowerCase().indexOf(text) >= 0) return true;
    return false;
  }
  function showMore() {
    var end = Math.min(matching.length, shown + pageSize), frag = document.createDocumentFragment();
    for (; shown < end; shown++) frag.appendChild(renderPlace(matching[shown]));
    list.appendChild(frag);
    var count = document.getElementById('place-count');
    count.textContent = matching.length ? fmt(T.shown, shown, matching.length) : T.none;
    document.getElementById('place-more').hidden = shown >= matching.length;
  }
  function filterPlaces() {
    var kind = Number(document.getElementById('place-kind').value);
    var reason = Number(document.getElementById('place-reason').value);
    var text = document.getElementById('place-text').value.trim().toLowerCase();
    matching = data.places.filter(function (p) { return matches(p, kind, reason, text); });
    list.textContent = '';
    shown = 0;
    showMore();
  }
  // Renders the list down to place n, clearing the filters when they hide it.
  function showPlace(n) {
    var li = document.getElementById('place-' + n);
    if (li || !list || !byNumber[n]) return li;
    if (matching.indexOf(byNumber[n]) < 0) {
      document.getElementById('place-kind').value = '0';
      document.getElementById('place-reason').value = '0';
      document.getElementById('place-text').value = '';
      filterPlaces();
    }
    var at = matching.indexOf(byNumber[n]);
    while (shown <= at) showMore();
    return document.getElementById('place-' + n);
  }

  // A mark's point, from its dot "Mx yh0".
  function pointOf(mark) {
    var dot = /^M(\S+) (\S+)h0$/.exec(mark.getAttribute('d'));
    return { x: Number(dot[1]), y: Number(dot[2]) };
  }
  function select(place, toList) {
    var marks = document.querySelectorAll(placeMarks);
    for (var i = 0; i < marks.length; i++)
      marks[i].classList.toggle('selected', placeOf(marks[i]) === String(place));
    var p = byNumber[place];
    for (var id in views) {
      var v = views[id], g = v.svg.querySelector('.chosen'), m = markOf(v.svg, place);
      while (g.firstChild) g.removeChild(g.firstChild);
      if (!m) continue;
      var at = pointOf(m);
      if (v.feed && p) {
        var b = v.bounds.y0, t = (v.bounds.y0 + 0) / 2;
        make('path', { 'class': 'strip', d: 'M' + p.from + ' ' + b + 'H' + p.to + 'V' + t + 'H' + p.from + 'Z' }, g);
      }
      make('path', { 'class': 'dot', d: 'M' + at.x + ' ' + at.y + 'h0' }, g);
    }
    var li = toList ? showPlace(place) : document.getElementById('place-' + place);
    var items = document.querySelectorAll('ol.places > li.selected');
    for (i = 0; i < items.length; i++) items[i].classList.remove('selected');
    if (li) li.classList.add('selected');
    if (toList && li) { li.scrollIntoView({ block: 'center' }); history.replaceState(null, '', '#place-' + place); }
    if (p && p.at !== null) selectLine(p.at);
  }
  function centre(place) {
    var p = byNumber[place];
    for (var id in views) {
      var v = views[id];
      var m = markOf(v.svg, place);
      if (!m) continue;
      var at = pointOf(m);
      if (v.feed && p) v.showRange(p.from, p.to, at.y);
      else v.showRange(at.x, at.x, at.y);
    }
  }

  function start() {
    var svgs = document.querySelectorAll('svg.plot');
    for (var i = 0; i < svgs.length; i++) {
      var v = new View(svgs[i]);
      views[svgs[i].id] = v;
      var boxes = document.querySelectorAll('.readout'), readout = null;
      for (var j = 0; j < boxes.length; j++)
        if (boxes[j].getAttribute('data-for').split(' ').indexOf(svgs[i].id) >= 0) readout = boxes[j];
      wire(v, readout);
    }
    var buttons = document.querySelectorAll('button[data-zoom]');
    for (i = 0; i < buttons.length; i++) {
      buttons[i].addEventListener('click', function () {
        var ids = this.parentNode.getAttribute('data-for').split(' ');
        var z = this.getAttribute('data-zoom');
        for (var j = 0; j < ids.length; j++) {
          var w = views[ids[j]];
          if (!w) continue;
          if (z === 'reset') w.reset(); else w.zoom(Number(z));
        }
      });
    }
    var toggle = document.getElementById('show-inserted');
    if (toggle) toggle.addEventListener('change', function () {
      document.body.classList.toggle('hide-inserted', !this.checked);
    });
    document.addEventListener('click', function (e) {
      var link = e.target.closest && e.target.closest('a[data-goto]');
      if (!link) return;
      var place = link.getAttribute('data-goto');
      select(place, false);
      centre(place);
    });
    if (list) {
      ['place-kind', 'place-reason'].forEach(function (id) {
        document.getElementById(id).addEventListener('change', filterPlaces);
      });
      document.getElementById('place-text').addEventListener('input', filterPlaces);
      document.getElementById('place-more').addEventListener('click', showMore);
      filterPlaces();
    }
    // Axis texts keep their size on the screen when the window changes.
    window.addEventListener('resize', function () { for (var id in views) views[id].drawAxes(); });
    var m = /^#place-(\d+)$/.exec(location.hash);
    if (m) select(m[1], true);
    document.documentElement.setAttribute('data-ready', '1');
  }
  start();
})();
