(function () {
  'use strict';
  var PAGE = 200;
  // Four texts a unit (title, area, ability, class), each ended by a line
  // break, which no search word holds.
  var catalogue = window.catalogoUnita;
  if (!catalogue) return; // without its data the index stays as it came
  var total = catalogue.unita, raw = catalogue.testi;
  var input = document.getElementById('cerca');
  var form = input.form;
  var table = document.getElementById('unita');
  var list = table.tBodies[0];
  var labels = Array.prototype.map.call(table.tHead.rows[0].cells, function (th) { return th.textContent; });
  var count = document.getElementById('conteggio');
  var said = document.getElementById('annuncio');
  var filter = document.getElementById('filtro');
  var more = document.getElementById('altre');
  var shown = list.rows.length; // the first page comes with the file
  var searched = '';
  var pause = 0, counting = 0, searches = 0, announce = false;

  // Accents and letter case do not count, and a typographic apostrophe (what
  // phones type) is the plain one.
  function fold(s) {
    return s.normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[\u2018\u2019\u02bc]/g, "'").toLowerCase();
  }

  // Where each unit's texts begin, in the texts as they are and folded.
  function startsIn(texts) {
    var at = new Int32Array(total + 1);
    for (var u = 0, p = 0; u < total; u++) {
      at[u] = p;
      for (var f = 0; f < 4; f++) p = texts.indexOf('\n', p) + 1;
    }
    at[total] = texts.length;
    return at;
  }
  var rawStarts = null, text = null, starts = null;
  function unitTexts(u) {
    if (rawStarts === null) rawStarts = startsIn(raw);
    return raw.slice(rawStarts[u], rawStarts[u + 1] - 1).split('\n');
  }
  function prepare() {
    if (text !== null) return;
    text = fold(raw);
    starts = startsIn(text);
  }

  // The search under way: the units found so far, in catalogue order (null
  // when no word is asked: every unit), the next unit to look at, and each
  // word's next place at or after it.
  var words = [], matches = null, done = true, at = 0, next = [];
  function begin(asked) {
    words = asked;
    matches = words.length ? [] : null;
    done = !words.length;
    at = 0;
    next = words.map(function () { return -1; });
    if (!done) prepare();
  }
  // Goes on until `want` units are found, the catalogue ends or the clock
  // passes `until`. A unit can only match where every word comes next, so the
  // search leaps to the unit of the furthest of those places.
  function scan(want, until) {
    for (var steps = 0; !done && matches.length < want; steps++) {
      if ((steps & 255) === 255 && performance.now() > until) return;
      var from = starts[at], furthest = -1;
      for (var w = 0; w < words.length; w++) {
        if (next[w] < from) next[w] = text.indexOf(words[w], from);
        if (next[w] < 0) { done = true; return; }
        if (next[w] > furthest) furthest = next[w];
      }
      var u = at;
      while (starts[u + 1] <= furthest) u++;
      var all = true;
      for (w = 0; w < words.length; w++) {
        if (next[w] < starts[u]) all = false;
      }
      if (all) matches.push(u);
      at = all ? u + 1 : u;
      if (at >= total) done = true;
    }
  }
  // The count comes in slices between keystrokes, after the first page.
  function countOn() {
    scan(Infinity, performance.now() + 12);
    if (!done) { counting = setTimeout(countOn, 0); return; }
    showCount();
    if (announce) settle();
  }

  function pathOf(u) {
    var folder = String(Math.floor(u / 1000));
    while (folder.length < 3) folder = '0' + folder;
    return 'unita/' + folder + '/unita-' + u + '.html';
  }
  // Rows are kept and filled again, which costs less than making new ones.
  function blankRow() {
    var tr = document.createElement('tr');
    tr.setAttribute('role', 'row');
    for (var f = 0; f < 4; f++) {
      var td = document.createElement('td');
      td.setAttribute('role', 'cell');
      if (f) td.setAttribute('data-etichetta', labels[f]);
      else td.appendChild(document.createElement('a'));
      tr.appendChild(td);
    }
    return tr;
  }
  function fill(tr, u) {
    if (tr.unita === u) return tr;
    tr.unita = u;
    var texts = unitTexts(u);
    var a = tr.cells[0].firstElementChild;
    a.href = pathOf(u);
    a.textContent = texts[0];
    for (var f = 1; f < 4; f++) tr.cells[f].textContent = texts[f];
    return tr;
  }
  function found() { return matches === null ? total : matches.length; }
  function number(n) { return n.toLocaleString('it-IT'); }
  function describe() {
    var n = found();
    if (done && n === 0) return 'Nessuna unità trovata';
    return (done ? '' : 'Almeno ') + number(n) + ' unità su ' + number(total) +
           (shown < n || !done ? ', mostrate le prime ' + number(shown) : '');
  }
  // Shows the next page of units found, or with `fresh` the first one again.
  function addPage(fresh) {
    var from = fresh ? 0 : shown, end = from + PAGE;
    if (!done) scan(end, Infinity);
    end = Math.min(found(), end);
    var rows = list.rows, added = document.createDocumentFragment();
    for (var i = from; i < end; i++) {
      var u = matches === null ? i : matches[i];
      if (i < rows.length) fill(rows[i], u); else added.appendChild(fill(blankRow(), u));
    }
    list.appendChild(added);
    while (rows.length > end) list.lastElementChild.remove();
    shown = end;
  }
  function showCount() {
    var n = found();
    more.hidden = done && shown >= n;
    more.textContent = done ? 'Mostra altre ' + number(Math.min(PAGE, n - shown)) + ' unità' : 'Mostra altre unità';
    table.hidden = done && n === 0;
    count.textContent = describe();
    var asked = input.value.trim();
    filter.textContent = asked ? 'Unità trovate cercando «' + asked + '»: ' + describe() + '.' : '';
  }

  // The search is kept in the address, so that Back and a shared link bring
  // it back; the count is announced once typing pauses, not at every key.
  function keepInAddress() {
    var url = new URL(location.href);
    var asked = input.value.trim();
    if (asked) url.searchParams.set('q', asked); else url.searchParams.delete('q');
    if (url.href !== location.href) history.replaceState(history.state, '', url.href);
  }
  function settle() {
    clearTimeout(pause);
    keepInAddress();
    announce = !done;
    if (done) said.textContent = describe();
  }
  function update() {
    var asked = fold(input.value).split(/\s+/).filter(Boolean);
    if (asked.join(' ') !== searched) {
      searched = asked.join(' ');
      clearTimeout(counting);
      announce = false;
      begin(asked);
      addPage(true);
      // Counting starts once the frame with the first page is drawn.
      var search = ++searches;
      if (!done) requestAnimationFrame(function () { if (search === searches) counting = setTimeout(countOn, 0); });
    }
    showCount();
  }

  input.addEventListener('input', function () {
    update();
    clearTimeout(pause);
    pause = setTimeout(settle, 700);
  });
  form.addEventListener('submit', function (event) {
    event.preventDefault();
    update();
    clearTimeout(counting);
    searches++;
    scan(Infinity, Infinity);
    showCount();
    settle();
  });
  more.addEventListener('click', function () {
    var first = shown;
    addPage();
    showCount();
    var link = list.rows[first] && list.rows[first].querySelector('a');
    if (link) link.focus();
  });
  // A unit opened before the pause still leaves the search in the address.
  list.addEventListener('click', keepInAddress, true);
  window.addEventListener('pagehide', keepInAddress);

  var asked = new URLSearchParams(location.search).get('q');
  if (asked) input.value = asked;
  update();
  if ('requestIdleCallback' in window) requestIdleCallback(prepare); else setTimeout(prepare, 50);
})();
