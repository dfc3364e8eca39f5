/* The style sheet and the script of the HTML report, written inline into
 * every page so that it needs no other file and makes no request.
 *
 * The script reads only what the page itself holds: each plot is an <svg
 * class="plot"> whose data-bounds give its data range ("x0 y0 x1 y1", mm or
 * mm/min), data-area its plotting rectangle in viewBox units, data-kind
 * "plan" (equal scales, zoom and pan in both directions) or "feed" (zoom
 * and pan along the path only), and data-x-label/data-y-label the axis
 * titles.  The drawing is in data units inside <g class="content">, which
 * the script maps onto the rectangle; strokes do not scale, so marks keep
 * their size at every zoom.  Both texts are plain ASCII: every Russian text
 * of the page is in its HTML. */
#include "report_html_assets.h"

// The script switches several classes that only have an effect here: "selected" on marks and list
// items, "dragging" on a plot, "hide-inserted" on the body. Renaming one needs the same change in
// the script. touch-action:none keeps the browser from taking a touch drag as scrolling, so the
// script's panning receives it.
const char report_page_style[] = R"css(
:root{--fg:#1d2430;--muted:#5b6575;--line:#d9dee6;--bad:#c62828;--ok:#2e7d32;
--c0:#3b2a98;--c1:#2f62d6;--c2:#1d9bd8;--c3:#17a99a;--c4:#5cb544;--c5:#c2ad22;--c6:#ef8a1d;--c7:#d1361e}
*{box-sizing:border-box}
body{margin:0;font:14px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,Arial,sans-serif;color:var(--fg);background:#f1f3f7}
main{max-width:1500px;margin:0 auto;padding:14px 20px 40px}
h1{font-size:22px;margin:0 0 4px}
h2{font-size:17px;margin:0 0 10px}
h3{font-size:14px;margin:12px 0 4px}
section{background:#fff;border:1px solid var(--line);border-radius:8px;padding:14px 16px;margin:14px 0}
.files{color:var(--muted);margin:0;word-break:break-all}
code,pre{font-family:ui-monospace,Consolas,"DejaVu Sans Mono",monospace;font-size:13px}
pre{white-space:pre-wrap;margin:4px 0}
.cards{display:flex;flex-wrap:wrap;gap:10px;margin-bottom:12px}
.card{border:1px solid var(--line);border-radius:6px;padding:6px 12px;min-width:140px}
.card span{color:var(--muted);font-size:12.5px}
.card b{display:block;font-size:20px;font-variant-numeric:tabular-nums}
.card.bad{border-color:var(--bad);background:#fdecec}
.card.bad b{color:var(--bad)}
.card.ok b{color:var(--ok)}
.tables{display:flex;flex-wrap:wrap;gap:28px;align-items:flex-start}
table{border-collapse:collapse}
th,td{padding:2px 12px 2px 0;text-align:left;vertical-align:top}
td.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
th{color:var(--muted);font-weight:600}
caption{text-align:left;font-weight:600;padding-bottom:4px}
.views{display:grid;grid-template-columns:minmax(0,3fr) minmax(0,2fr);gap:14px}
.views.flat{grid-template-columns:minmax(0,1fr)}
.side{display:grid;gap:14px;align-content:start}
figure{margin:0}
figcaption{font-weight:600;margin-bottom:4px}
svg.plot{width:100%;height:auto;display:block;background:#fff;border:1px solid var(--line);border-radius:4px;touch-action:none;cursor:grab;user-select:none}
svg.plot.dragging{cursor:grabbing}
.plot .frame{fill:#fbfcfe;stroke:#c5ccd6}
.plot .grid{stroke:#e4e8ee;stroke-width:1}
.plot text{font-size:12px;fill:#4a5361}
.plot text.title{font-size:12.5px;fill:#1d2430;font-weight:600}
.plot path{fill:none;vector-effect:non-scaling-stroke;stroke-linejoin:round;stroke-linecap:round}
.plot .trail path{stroke-width:1.7}
.f0{stroke:var(--c0)}.f1{stroke:var(--c1)}.f2{stroke:var(--c2)}.f3{stroke:var(--c3)}
.f4{stroke:var(--c4)}.f5{stroke:var(--c5)}.f6{stroke:var(--c6)}.f7{stroke:var(--c7)}
.plot [data-inserted]{stroke:#111;stroke-width:4;opacity:.55}
.hide-inserted .plot [data-inserted]{display:none}
.plot [data-error-place],.plot [data-place]{cursor:pointer}
.plot :is([data-error-place],[data-place]) path:nth-last-child(2){stroke:#1d2430;stroke-width:15}
.plot :is([data-error-place],[data-place]) path:last-child{stroke:#ff2bd6;stroke-width:10}
.plot .selected:is([data-error-place],[data-place]) path:nth-last-child(2){stroke:#000;stroke-width:25}
.plot .selected:is([data-error-place],[data-place]) path:last-child{stroke:#ffe600;stroke-width:18}
.plot .programmed{stroke:#8d96a3;stroke-width:1.4;stroke-dasharray:6 4}
.plot .programmed.reduced,.plot .programmed.detail{stroke-dasharray:none}
.plot .written{stroke:#1f4e9c;stroke-width:1.7}
.plot path.written-band{fill:rgba(31,78,156,.3);stroke:none}
.plot path.programmed-band{fill:rgba(141,150,163,.3);stroke:none}
.plot .band{fill:rgba(255,43,214,.13);stroke:rgba(200,0,160,.55);stroke-width:1}
.plot .selected .band{fill:rgba(255,200,0,.3);stroke:#c89b00}
.tools{display:flex;gap:6px;align-items:center;flex-wrap:wrap;margin:0 0 8px}
button{font:inherit;padding:1px 10px;border:1px solid #b9c2cf;background:#f7f9fc;border-radius:4px;cursor:pointer}
button:hover{background:#e8eef7}
.hint{color:var(--muted);font-size:12.5px}
.readout{margin-left:auto;color:var(--muted);font-variant-numeric:tabular-nums;min-height:1.4em}
.legend{display:flex;align-items:center;gap:10px;flex-wrap:wrap;margin:10px 0 0}
.legend .scale{display:grid;grid-template-columns:repeat(8,56px)}
.legend .scale i{height:12px;display:block}
.legend .ticks{display:grid;grid-template-columns:repeat(9,56px);margin-left:-28px;font-size:12px;color:var(--muted);font-variant-numeric:tabular-nums}
.legend .ticks span{text-align:center}
.legend .keys{display:flex;gap:16px;align-items:center;color:var(--muted)}
.key{display:inline-block;width:12px;height:12px;border-radius:50%;vertical-align:-1px;margin-right:4px}
.key.ins{background:#111;opacity:.6;width:7px;height:7px;vertical-align:1px}
.key.err{background:#ff2bd6;border:2.5px solid #1d2430}
.key.prog{width:22px;height:0;border-radius:0;border-top:2px dashed #8d96a3;vertical-align:3px}
.key.writ{width:22px;height:0;border-radius:0;border-top:2px solid #1f4e9c;vertical-align:3px}
.bad-text{color:var(--bad)}
ol.places{padding-left:0;list-style:none;margin:0}
ol.places>li{border:1px solid var(--line);border-radius:6px;padding:8px 12px;margin:8px 0}
ol.places>li.short{padding:3px 12px;margin:3px 0;content-visibility:auto;contain-intrinsic-size:auto 24px}
ol.places>li.short b{margin-right:6px}
ol.places>li.short a{margin-right:6px}
ol.places>li.short-note{border:0;color:var(--muted);padding:4px 0}
ol.places>li.selected{border-color:#c89b00;box-shadow:0 0 0 2px #ffe600}
ol.places .head{display:flex;gap:14px;flex-wrap:wrap;align-items:baseline}
ol.places>li:not(.short){content-visibility:auto;contain-intrinsic-size:auto 260px}
ol.places .head b{font-size:15px}
.lines td{font-family:ui-monospace,Consolas,"DejaVu Sans Mono",monospace;font-size:13px}
.needed td{padding-right:18px}
)css";

const char report_page_script[] = R"js(
(function () {
  'use strict';
  var views = {};

  function niceStep(span, count) {
    var raw = span / Math.max(count, 1);
    var p = Math.pow(10, Math.floor(Math.log10(raw)));
    var m = raw / p;
    return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * p;
  }
  function label(v, step) {
    var d = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
    var t = v.toFixed(Math.min(d, 6));
    return /^-0(\.0*)?$/.test(t) ? t.slice(1) : t;
  }
  /* An SVG element in the namespace of its parent. */
  function make(tag, attrs, parent) {
    var e = document.createElementNS(parent.namespaceURI, tag);
    for (var k in attrs) e.setAttribute(k, attrs[k]);
    parent.appendChild(e);
    return e;
  }

  function View(svg) {
    var b = svg.getAttribute('data-bounds').split(' ').map(Number);
    var a = svg.getAttribute('data-area').split(' ').map(Number);
    this.svg = svg;
    this.feed = svg.getAttribute('data-kind') === 'feed';
    this.area = { l: a[0], t: a[1], w: a[2], h: a[3] };
    var dx = b[2] - b[0], dy = b[3] - b[1];
    /* A path along one axis gets as much room across it; a single point
     * 1 mm each way. */
    var pad = dx > 0 ? dx : dy > 0 ? dy : 2;
    if (!(dx > 0)) { b[0] -= pad / 2; b[2] += pad / 2; dx = pad; }
    if (!(dy > 0)) { b[1] -= pad / 2; b[3] += pad / 2; dy = pad; }
    var mx = this.feed ? 0 : dx * 0.03, my = this.feed ? dy * 0.04 : dy * 0.03;
    this.bounds = { x0: b[0] - mx, y0: b[1] - my, x1: b[2] + mx, y1: b[3] + my };
    this.content = svg.querySelector('.content');
    this.axes = svg.querySelector('.axes');
    this.xLabel = svg.getAttribute('data-x-label') || '';
    this.yLabel = svg.getAttribute('data-y-label') || '';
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
  View.prototype.drawAxes = function () {
    var g = this.axes, A = this.area;
    while (g.firstChild) g.removeChild(g.firstChild);
    var lo = this.toData(A.l, A.t + A.h), hi = this.toData(A.l + A.w, A.t);
    var xs = niceStep(hi.x - lo.x, A.w / 95), ys = niceStep(hi.y - lo.y, A.h / 55);
    var v, p;
    for (v = Math.ceil(lo.x / xs) * xs; v <= hi.x + xs * 1e-9; v += xs) {
      p = this.toPx(v, 0).x;
      make('line', { 'class': 'grid', x1: p, x2: p, y1: A.t, y2: A.t + A.h }, g);
      make('text', { x: p, y: A.t + A.h + 15, 'text-anchor': 'middle' }, g).textContent = label(v, xs);
    }
    for (v = Math.ceil(lo.y / ys) * ys; v <= hi.y + ys * 1e-9; v += ys) {
      p = this.toPx(0, v).y;
      make('line', { 'class': 'grid', x1: A.l, x2: A.l + A.w, y1: p, y2: p }, g);
      make('text', { x: A.l - 5, y: p + 4, 'text-anchor': 'end' }, g).textContent = label(v, ys);
    }
    make('text', { 'class': 'title', x: A.l + A.w / 2, y: A.t + A.h + 32, 'text-anchor': 'middle' }, g)
      .textContent = this.xLabel;
    var yt = make('text', { 'class': 'title', 'text-anchor': 'middle',
      transform: 'translate(' + (A.l - 48) + ' ' + (A.t + A.h / 2) + ') rotate(-90)' }, g);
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

  // A place's mark: data-error-place on the top view, data-place elsewhere.
  var placeMarks = '[data-error-place],[data-place]';
  function placeOf(m) { return m.getAttribute('data-error-place') || m.getAttribute('data-place'); }
  function markOf(svg, place) {
    var marks = svg.querySelectorAll(placeMarks);
    for (var i = 0; i < marks.length; i++) if (placeOf(marks[i]) === String(place)) return marks[i];
    return null;
  }
  function wire(view, readout) {
    var svg = view.svg, drag = null;
    svg.addEventListener('wheel', function (e) {
      e.preventDefault();
      var p = view.svgPoint(e);
      view.zoom(e.deltaY < 0 ? 1.25 : 0.8, p.x, p.y);
    }, { passive: false });
    svg.addEventListener('pointerdown', function (e) {
      if (e.target.closest && e.target.closest(placeMarks)) return;
      drag = { p: view.svgPoint(e), cx: view.cx, cy: view.cy };
      svg.setPointerCapture(e.pointerId);
      svg.classList.add('dragging');
    });
    svg.addEventListener('pointermove', function (e) {
      var p = view.svgPoint(e);
      if (drag) {
        view.cx = drag.cx - (p.x - drag.p.x) / view.sx;
        if (!view.feed) view.cy = drag.cy + (p.y - drag.p.y) / view.sy;
        view.apply();
      }
      if (readout) {
        var d = view.toData(p.x, p.y), s = niceStep((view.bounds.x1 - view.bounds.x0) * view.fit().sx / view.sx, 2000);
        var t = view.xLabel + ' ' + label(d.x, s) + ',  ' + view.yLabel + ' ' + label(d.y, view.feed ? 1 : s);
        var ins = e.target.getAttribute && e.target.getAttribute('data-inserted');
        if (ins) t = svg.getAttribute('data-inserted-label') + ' ' + ins + ';  ' + t;
        var mark = e.target.closest && e.target.closest(placeMarks);
        if (mark) t = svg.getAttribute('data-place-label') + ' ' + placeOf(mark) + ';  ' + t;
        readout.textContent = t;
      }
    });
    function end() { drag = null; svg.classList.remove('dragging'); }
    svg.addEventListener('pointerup', end);
    svg.addEventListener('pointercancel', end);
    svg.addEventListener('dblclick', function () { view.reset(); });
    svg.addEventListener('click', function (e) {
      var m = e.target.closest && e.target.closest(placeMarks);
      if (m) { select(placeOf(m), true); }
    });
  }

  function select(place, toList) {
    var marks = document.querySelectorAll(placeMarks);
    for (var i = 0; i < marks.length; i++)
      marks[i].classList.toggle('selected', placeOf(marks[i]) === String(place));
    var items = document.querySelectorAll('ol.places > li');
    for (i = 0; i < items.length; i++) items[i].classList.toggle('selected', items[i].id === 'place-' + place);
    if (toList) {
      var li = document.getElementById('place-' + place);
      if (li) { li.scrollIntoView({ block: 'center' }); history.replaceState(null, '', '#place-' + place); }
    }
  }
  function centre(place) {
    for (var id in views) {
      var v = views[id];
      var m = markOf(v.svg, place);
      if (!m) continue;
      // The dot is "Mx yh0", the band "Mx0 0Hx1V...".
      var dot = /^M(\S+) (\S+)h0$/.exec(m.lastElementChild.getAttribute('d'));
      var x = Number(dot[1]), y = Number(dot[2]);
      var band = m.querySelector('.band');
      var span = band ? /^M(\S+) \S+H([^V]+)V/.exec(band.getAttribute('d')) : null;
      if (span) v.showRange(Number(span[1]), Number(span[2]), y);
      else v.showRange(x, x, y);
      // Bring the (possibly thin) mark to the front of its plot.
      m.parentNode.appendChild(m);
    }
  }

  function start() {
    var svgs = document.querySelectorAll('svg.plot');
    for (var i = 0; i < svgs.length; i++) {
      var v = new View(svgs[i]);
      views[svgs[i].id] = v;
      var bar = document.querySelector('.tools[data-for="' + svgs[i].id + '"]');
      wire(v, bar ? bar.querySelector('.readout') : null);
    }
    var buttons = document.querySelectorAll('button[data-zoom]');
    for (i = 0; i < buttons.length; i++) {
      buttons[i].addEventListener('click', function () {
        var ids = this.parentNode.getAttribute('data-for').split(' ');
        var z = this.getAttribute('data-zoom');
        for (var j = 0; j < ids.length; j++) {
          var v = views[ids[j]];
          if (!v) continue;
          if (z === 'reset') v.reset(); else v.zoom(Number(z));
        }
      });
    }
    var toggle = document.getElementById('show-inserted');
    if (toggle) toggle.addEventListener('change', function () {
      document.body.classList.toggle('hide-inserted', !this.checked);
    });
    var links = document.querySelectorAll('a[data-goto]');
    for (i = 0; i < links.length; i++) {
      links[i].addEventListener('click', function (e) {
        var place = this.getAttribute('data-goto');
        select(place, false);
        centre(place);
      });
    }
    var m = /^#place-(\d+)$/.exec(location.hash);
    if (m) select(m[1], true);
    document.documentElement.setAttribute('data-ready', '1');
  }
  start();
})();
)js";
