(function () {
  'use strict';
  var PAGE = 200;
  // What ricerca.js tells of the catalogue: its size, the places of a unit
  // a word can be found in, how typed text folds and how the index's
  // numbers are written. The index and the rows come in script files of
  // their own (a page opened from a folder cannot fetch files), loaded for
  // what is typed and shown.
  var catalogue = window.catalogoUnita;
  if (!catalogue) return; // without its data the index stays as it came
  var total = catalogue.unita, perFile = catalogue.righe, places = catalogue.luoghi;
  var PLACES = places.length, NONE = 255;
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
  var searched = '', searches = 0, pause = 0, announce = false, failed = false, pending = false;

  // ---- the files of the index ----
  // A thousand files to a folder: p12 in p000, p1234 in p001.
  function thousands(n) {
    var folder = String(Math.floor(n / 1000));
    while (folder.length < 3) folder = '0' + folder;
    return folder;
  }
  var parts = Object.create(null), loading = Object.create(null);
  window.catalogoParte = function (name) { parts[name] = Array.prototype.slice.call(arguments, 1); };
  function part(name) {
    if (!loading[name]) {
      loading[name] = new Promise(function (resolve, reject) {
        var script = document.createElement('script');
        script.src = 'ricerca/' + name[0] + thousands(+name.slice(1)) + '/' + name + '.js';
        script.onload = function () {
          script.remove();
          if (parts[name]) resolve(parts[name]); else reject(new Error(name));
        };
        script.onerror = function () { script.remove(); reject(new Error(name)); };
        document.head.appendChild(script);
      });
      // A file that could not be read is asked for again next time.
      loading[name].catch(function () { delete loading[name]; });
    }
    return loading[name];
  }

  // ---- typed words, folded as the program folds them ----
  var folds = new Map();
  for (var i = 0; i < catalogue.piega[0].length; i++) folds.set(catalogue.piega[0][i], catalogue.piega[1][i]);
  // Accents and letter case do not count; a character the catalogue's code
  // page lacks matches nothing; white space and control characters part
  // words.
  function wordsOf(typed) {
    var out = '';
    for (var c of typed.normalize('NFD').toLowerCase()) {
      if (/\s/.test(c)) out += ' ';
      else if (c < '\u0300' || c > '\u036f') out += folds.has(c) ? folds.get(c) : '\0';
    }
    return out.split(' ').filter(Boolean);
  }

  // ---- the units of a word ----
  var digit = new Uint8Array(128);
  for (i = 0; i < catalogue.cifre.length; i++) digit[catalogue.cifre.charCodeAt(i)] = i;
  var LAST = catalogue.ultime, CARRY = catalogue.cifre.length - LAST;
  // Marks the units of a list at their place in `at` (a place a unit, NONE
  // where the word is not), keeping the first place of a unit.
  function mark(units, at) {
    var unit = -1;
    for (var i = 0, n = units.length; i < n;) {
      var d = digit[units.charCodeAt(i++)], v = 0, scale = 1;
      while (d >= LAST) {
        v += (d - LAST) * scale;
        scale *= CARRY;
        d = digit[units.charCodeAt(i++)];
      }
      v += d * scale;
      unit += ((v / PLACES) | 0) + 1;
      var place = v % PLACES;
      if (place < at[unit]) at[unit] = place;
    }
  }
  // A file's texts given as one string of lines, split once.
  function lines(piece, at) {
    if (!piece.lines) piece.lines = piece[at].split('\n');
    return piece.lines;
  }
  // The index is a tree of pieces from p0: a word is in a unit when it
  // begins one of the suffixes of the unit's words. An inner piece lists
  // the characters each child adds and the units of all below it; a leaf its
  // suffixes, without the characters of the path to it, and their units.
  async function find(word) {
    var at = new Uint8Array(total).fill(NONE);
    var name = 'p0', used = 0;
    for (;;) {
      var piece = await part(name), rest = word.slice(used), texts = lines(piece, 1);
      if (piece[0] === 0) {
        var lo = 0, hi = texts.length;
        while (lo < hi) {
          var mid = (lo + hi) >> 1;
          if (texts[mid] < rest) lo = mid + 1; else hi = mid;
        }
        for (; lo < texts.length && texts[lo].startsWith(rest); lo++) mark(piece[2][lo], at);
        break;
      }
      if (!rest) { mark(piece[3], at); break; }
      var next = -1;
      for (var c = 0; c < texts.length && next < 0; c++) {
        if (texts[c].startsWith(rest)) { next = piece[2][c]; used = word.length; }
        else if (rest.startsWith(texts[c])) { next = piece[2][c]; used += texts[c].length; }
      }
      if (next < 0) break;
      name = 'p' + next;
    }
    // Words too long for the tree are looked through whole, and a word
    // typed longer than the tree's suffixes in all long words.
    var files = [], read = catalogue.lunghissime + (word.length > catalogue.parola ? catalogue.lunghe : 0);
    for (var f = 0; f < read; f++) files.push(part('l' + f));
    (await Promise.all(files)).forEach(function (piece) {
      piece[0].forEach(function (w) {
        if (w[1] < at[w[0]] && w[2].includes(word)) at[w[0]] = w[1];
      });
    });
    return at;
  }
  var known = new Map();
  function unitsOf(word) {
    if (!known.has(word)) {
      var found = find(word);
      known.set(word, found);
      found.catch(function () { known.delete(word); });
      if (known.size > 32) known.delete(known.keys().next().value);
    }
    return known.get(word);
  }

  // The units holding every word, in catalogue order, and the first place
  // of each where a word was found; all units when no word is asked.
  var matches = null, firsts = null;
  async function search(words) {
    if (!words.length) return { matches: null, firsts: null };
    var each = await Promise.all(words.map(unitsOf));
    var units = new Int32Array(total), first = new Uint8Array(total), n = 0, head = each[0];
    for (var u = 0; u < total; u++) {
      var best = head[u];
      for (var w = 1; w < each.length && best !== NONE; w++) {
        var place = each[w][u];
        best = place === NONE ? NONE : Math.min(best, place);
      }
      if (best !== NONE) {
        units[n] = u;
        first[n++] = best;
      }
    }
    return { matches: units.subarray(0, n), firsts: first.subarray(0, n) };
  }

  // ---- the rows ----
  function rowsOf(file) {
    return part('r' + file).then(function (piece) { return lines(piece, 0); });
  }
  function pathOf(u) {
    return 'unita/' + thousands(u) + '/unita-' + u + '.html';
  }
  // Rows are kept and filled again, which costs less than making new ones.
  function cell(tr, f) {
    var td = document.createElement('td');
    td.setAttribute('role', 'cell');
    if (f) td.setAttribute('data-etichetta', labels[f]);
    else td.appendChild(document.createElement('a'));
    if (f === 4) td.className = 'trovato';
    tr.appendChild(td);
  }
  function blankRow() {
    var tr = document.createElement('tr');
    tr.setAttribute('role', 'row');
    for (var f = 0; f < 5; f++) cell(tr, f);
    return tr;
  }
  function fill(tr, u, texts, place) {
    if (tr.cells.length < 5) cell(tr, 4); // a row that came with the file
    var where = place === undefined ? '' : places[place];
    if (tr.unita === u && tr.cells[4].textContent === where) return tr;
    tr.unita = u;
    var a = tr.cells[0].firstElementChild;
    a.href = pathOf(u);
    a.textContent = texts[0];
    for (var f = 1; f < 4; f++) tr.cells[f].textContent = texts[f];
    tr.cells[4].textContent = where;
    return tr;
  }
  function found() { return matches === null ? total : matches.length; }
  function number(n) { return n.toLocaleString('it-IT'); }
  function describe() {
    var n = found();
    if (n === 0) return 'Nessuna unità trovata';
    return number(n) + ' unità su ' + number(total) + (shown < n ? ', mostrate le prime ' + number(shown) : '');
  }
  function unitAt(i) { return matches === null ? i : matches[i]; }
  // Fills rows from `from` on with the units found there, their texts
  // being the rows files read for them.
  function put(from, files) {
    var rows = list.rows, added = document.createDocumentFragment();
    files.forEach(function (texts, k) {
      var i = from + k, u = unitAt(i), at = (u % perFile) * 4;
      var place = firsts === null ? undefined : firsts[i];
      var row = texts.slice(at, at + 4);
      if (i < rows.length) fill(rows[i], u, row, place); else added.appendChild(fill(blankRow(), u, row, place));
    });
    list.appendChild(added);
  }
  // Shows the next page of units found, or with `fresh` the first one again.
  // Rows appear in order as their files are read: the promise is kept once
  // the first screenful is shown, which for units spread through a large
  // catalogue comes long before the last of a page; the rest follow.
  var SCREEN = 12, filling = Promise.resolve();
  function addPage(fresh, search) {
    var from = fresh ? 0 : shown, end = Math.min(found(), from + PAGE);
    // Each script a page adds costs a moment, so the files of a screenful
    // are asked for only when it comes to it.
    var files = function (lo, hi) {
      var read = [];
      for (var i = lo; i < hi; i++) read.push(rowsOf(Math.floor(unitAt(i) / perFile)));
      return Promise.all(read);
    };
    var screen = Math.min(end, from + SCREEN);
    var first = files(from, screen).then(function (texts) {
      if (search !== searches) return false;
      put(from, texts);
      while (list.rows.length > screen) list.lastElementChild.remove();
      shown = end;
      return true;
    });
    filling = first.then(async function (current) {
      // The first screenful is drawn before the rest is filled in, a
      // screenful a turn, so that a key typed meanwhile waits for one at most.
      for (var at = screen; current && at < end; at += SCREEN) {
        await new Promise(function (next) { setTimeout(next, 0); });
        if (search !== searches) return;
        var texts = await files(at, Math.min(end, at + SCREEN));
        if (search !== searches) return;
        put(at, texts);
      }
    }).catch(function () {
      if (search !== searches) return;
      failed = true;
      showCount();
    });
    return first;
  }
  function showCount() {
    var n = found();
    more.hidden = shown >= n;
    more.textContent = 'Mostra altre ' + number(Math.min(PAGE, n - shown)) + ' unità';
    table.hidden = n === 0;
    table.classList.toggle('cercando', firsts !== null);
    count.textContent = failed ? 'La ricerca non è riuscita: un file del catalogo web non si è potuto leggere.' : describe();
    var asked = input.value.trim();
    filter.textContent = asked && !failed ? 'Unità trovate cercando «' + asked + '»: ' + describe() + '.' : '';
  }
  function busy(on) {
    if (on) table.setAttribute('aria-busy', 'true'); else table.removeAttribute('aria-busy');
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
    announce = pending;
    if (!announce) said.textContent = count.textContent;
  }
  // The table is busy, for screen readers, until its page is whole. The
  // event says that the rows for what the box holds are shown, a
  // screenful at least: once for each change typed, once it is searched.
  function shownNow(search) {
    showCount();
    table.dispatchEvent(new CustomEvent('righe-mostrate'));
    filling.then(function () { if (search === searches) busy(false); });
  }
  async function update() {
    var asked = wordsOf(input.value);
    if (asked.join(' ') === searched) {
      if (!pending) shownNow(searches);
      return;
    }
    searched = asked.join(' ');
    var mine = ++searches;
    busy(true);
    pending = true;
    try {
      var result = await search(asked);
      if (mine !== searches) return;
      matches = result.matches;
      firsts = result.firsts;
      if (!(await addPage(true, mine))) return;
      failed = false;
    } catch (error) {
      if (mine !== searches) return;
      failed = true;
      searched = null; // tried again at the next key
    }
    pending = false;
    shownNow(mine);
    if (announce) {
      announce = false;
      said.textContent = count.textContent;
    }
  }

  input.addEventListener('input', function () {
    update();
    clearTimeout(pause);
    pause = setTimeout(settle, 700);
  });
  form.addEventListener('submit', function (event) {
    event.preventDefault();
    update();
    settle();
  });
  more.addEventListener('click', async function () {
    var first = shown, mine = searches;
    busy(true);
    try {
      await filling;
      if (mine !== searches || !(await addPage(false, mine))) return;
    } catch (error) {
      failed = true;
    }
    shownNow(mine);
    var link = list.rows[first] && list.rows[first].querySelector('a');
    if (link) link.focus();
  });
  // A unit opened before the pause still leaves the search in the address.
  list.addEventListener('click', keepInAddress, true);
  window.addEventListener('pagehide', keepInAddress);

  var asked = new URLSearchParams(location.search).get('q');
  if (asked) input.value = asked;
  if (wordsOf(input.value).length) update(); else showCount();
  // The tree's first piece and the rows of the first pages are read while
  // nothing is typed: most searches of a large catalogue need them first.
  var early = function () {
    part('p0').catch(function () {});
    for (var file = 0; file * perFile < Math.min(total, 2 * PAGE); file++) rowsOf(file).catch(function () {});
  };
  if ('requestIdleCallback' in window) requestIdleCallback(early); else setTimeout(early, 50);
})();
