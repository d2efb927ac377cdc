// The web catalogue in a real browser: searches, paging, the search kept in
// the address, narrow screens, print, and an axe-core audit at 1280 and 320 px.
//   node catalogue-test.mjs CHROMIUM SAMPLE_FOLDER LARGE_FOLDER
// SAMPLE_FOLDER is `udtool html` of examples/invio.dat; LARGE_FOLDER of 450
// units titled "Unità 0".."Unità 449", one whose title and narrative are
// single long words (the last of over 5,000 letters, ending "zanzibar"),
// and one whose title is MARKUP below.
// Prints one line a check and exits 1 if any failed.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

import { check, finish } from './checks.mjs';
import { launchChromium } from './chromium.mjs';

const require = createRequire(import.meta.url);
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const [chromium, sampleFolder, largeFolder] = process.argv.slice(2);
if (!largeFolder) {
    console.error('uso: node catalogue-test.mjs CHROMIUM SAMPLE_FOLDER LARGE_FOLDER');
    process.exit(2);
}
const url = (folder, file = 'index.html') => pathToFileURL(path.resolve(folder, file)).href;
const sample = (query = '') => url(sampleFolder) + query;
const large = (query = '') => url(largeFolder) + query;

const SAMPLE = [
    'Contiamo insieme le monete', 'Leggo le parole della spesa', 'Dove sono le cose nella mia aula',
    "Le stagioni dell'albero del giardino", 'Prima, adesso, dopo: la mia giornata', 'Semaforo rosso, semaforo verde',
    'La cartina del mio quartiere', 'Il Medioevo raccontato a fumetti', 'Forme e figure con la plastilina',
];
const MARKUP = 'Virgolette "doppie", \\ e </script><b>grassetto</b>';
const titled = (...numbers) => numbers.map((n) => `Unità ${n}`);
const LONG = 'precipitevolissimevolmente'.repeat(8); // too long a word for the index's tree

// What is typed into the box, in which catalogue, and the titles found.
const searches = [
    ['accents do not count', sample, 'abilità', [SAMPLE[0]]],
    ['capitals and accents do not count', sample, 'ABILITÀ', [SAMPLE[0]]],
    ['a plain word finds accented text', large, 'unita 449', titled(449)],
    ['an accented word finds accented text', large, 'UNITÀ 44', titled(44, 144, 244, 344, 440, 441, 442, 443, 444, 445, 446, 447, 448, 449)],
    ['the typed apostrophe', sample, "dell'albero", [SAMPLE[3]]],
    ['the typographic apostrophe phones type', sample, 'dell’albero', [SAMPLE[3]]],
    ['a typographic apostrophe after an accentless vowel', sample, 'abilita’', [SAMPLE[0]]],
    ['words from the title and the area', sample, 'stagioni scienze', [SAMPLE[3]]],
    ['words from the title and the class', sample, 'figure 3a', [SAMPLE[8]]],
    ['words from the title and the ability', sample, 'spesa parola', [SAMPLE[1]]],
    ['words in any order, spaces around', sample, '  QUARTIERE   cartina ', [SAMPLE[6]]],
    ['markup, quotes and backslashes stay text', large, 'grassetto', [MARKUP]],
    ['a part of a very long word', large, 'VOLMENTEPRECIPITEVOL', [`Parola ${LONG}`]],
    ['a very long word whole, with a short one', large, `${LONG} parola`, [`Parola ${LONG}`]],
    ['a word of the narrative', sample, 'semaforo', [SAMPLE[5]]],
    ['the end of a word too long for the tree', large, 'zanzibar', [`Parola ${LONG}`]],
    ['a word no unit holds', sample, 'zzz', []],
    ['one word found and one not', sample, 'quartiere zzz', []],
    ['only spaces show everything', sample, '   ', SAMPLE],
];

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

const { browser, close } = await launchChromium(chromium, 'orbelo-web-');

try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });

    // A search reads the files of the index it needs; the table is busy
    // until its rows are shown.
    const counted = () => page.waitForFunction(() => !document.getElementById('unita').hasAttribute('aria-busy'));
    const results = async () => (await counted(), page.$$eval('#unita tbody tr td:first-child a', (links) => links.map((a) => a.textContent)));
    const state = async () => (await counted(), page.evaluate(() => ({
        count: document.getElementById('conteggio').textContent,
        said: document.getElementById('annuncio').textContent,
        tableShown: !document.getElementById('unita').hidden,
        more: document.getElementById('altre').hidden ? null : document.getElementById('altre').textContent,
        query: new URLSearchParams(location.search).get('q'),
        box: document.getElementById('cerca').value,
    })));
    async function type(text) {
        await page.click('#cerca', { clickCount: 3 });
        await page.keyboard.press('Backspace');
        await page.type('#cerca', text);
    }
    const pause = () => new Promise((done) => setTimeout(done, 1000));
    // Back to the index from a unit. The page may come from the back/forward
    // cache, which fires no load event: what is waited for is the index with
    // its search box restored, whichever way the page came back.
    async function back(box) {
        const restored = page.waitForFunction(
            (b) => document.getElementById('cerca') !== null && document.getElementById('cerca').value === b &&
                   document.readyState === 'complete',
            {}, box);
        await page.goBack({ waitUntil: 'domcontentloaded' });
        await restored;
    }

    // ---- a table of searches ----
    let open = null;
    for (const [name, catalogue, text, expected] of searches) {
        if (open !== catalogue) {
            await page.goto(catalogue());
            open = catalogue;
        }
        await type(text);
        const found = await results();
        const now = await state();
        const total = catalogue === sample ? 9 : 452;
        const count = expected.length ? `${expected.length} unità su ${total}` : 'Nessuna unità trovata';
        check(`search: ${name} («${text}»)`, same(found, expected) && now.count === count &&
              now.tableShown === (expected.length > 0), JSON.stringify({ found, now }));
    }

    // ---- where the words were found ----
    await page.goto(sample());
    const column = () => page.evaluate(() => ({
        header: getComputedStyle(document.querySelector('#unita th.trovato')).display !== 'none',
        cells: [...document.querySelectorAll('#unita tbody td.trovato')].filter((td) => getComputedStyle(td).display !== 'none').map((td) => td.textContent),
    }));
    let where = await column();
    check('without a search there is no column of where words were found', !where.header && where.cells.length === 0,
          JSON.stringify(where));
    await type('stagioni scienze');
    await results();
    where = await column();
    check('a search shows where the first word was found', where.header && same(where.cells, ['Titolo unità']),
          JSON.stringify(where));
    await type('');
    await results();
    where = await column();
    check('the column goes with the search', !where.header && where.cells.length === 0, JSON.stringify(where));

    // ---- a page at a time ----
    await page.goto(large());
    let rows = await results();
    let now = await state();
    check('the index opens with its first 200 units and a way to show more',
          rows.length === 200 && rows[199] === 'Unità 199' && now.count === '452 unità su 452, mostrate le prime 200' &&
          now.more === 'Mostra altre 200 unità', JSON.stringify({ rows: rows.length, now }));
    await page.click('#altre');
    rows = await results();
    const focused = await page.evaluate(() => document.activeElement.textContent);
    check('"Mostra altre" adds the next 200 and moves to the first of them',
          rows.length === 400 && focused === 'Unità 200', JSON.stringify({ rows: rows.length, focused }));
    await page.click('#altre');
    rows = await results();
    now = await state();
    check('the last page ends the list and the button goes',
          rows.length === 452 && now.more === null && now.count === '452 unità su 452', JSON.stringify({ rows: rows.length, now }));
    await type('unità');
    rows = await results();
    now = await state();
    check('a search shows its first 200 matches', rows.length === 200 && now.count ===
          '450 unità su 452, mostrate le prime 200' && now.more === 'Mostra altre 200 unità', JSON.stringify(now));

    // ---- the search in the address, the count announced at a pause ----
    await page.goto(sample());
    await type('quartiere');
    now = await state();
    check('the count is not announced while typing', now.said === '' && now.count === '1 unità su 9', JSON.stringify(now));
    await pause();
    now = await state();
    check('a pause announces the count and puts the search in the address',
          now.said === '1 unità su 9' && now.query === 'quartiere', JSON.stringify(now));
    await Promise.all([page.waitForNavigation(), page.click('#unita tbody a')]);
    const heading = await page.$eval('h1', (h) => h.textContent);
    await back('quartiere');
    now = await state();
    check('Back from a unit brings the search back', heading === SAMPLE[6] && now.box === 'quartiere' &&
          same(await results(), [SAMPLE[6]]), JSON.stringify({ heading, now }));

    await type('medioevo');
    await Promise.all([page.waitForNavigation(), page.click('#unita tbody a')]);
    await back('medioevo');
    now = await state();
    check('a unit opened before the pause keeps the search too', now.box === 'medioevo' && now.query === 'medioevo' &&
          same(await results(), [SAMPLE[7]]), JSON.stringify(now));

    await type('storia');
    await page.click('form button[type=submit]');
    now = await state();
    check('the Cerca button searches at once', now.query === 'storia' && now.said === '1 unità su 9' &&
          same(await results(), [SAMPLE[7]]), JSON.stringify(now));
    await type('');
    await pause();
    now = await state();
    check('an emptied box takes the search out of the address', now.query === null && now.count === '9 unità su 9',
          JSON.stringify(now));

    // ---- a catalogue that lost a file of its index ----
    const broken = fs.mkdtempSync(path.join(path.dirname(path.resolve(sampleFolder)), 'rotto-'));
    fs.cpSync(sampleFolder, broken, { recursive: true });
    fs.rmSync(path.join(broken, 'ricerca', 'p000', 'p0.js'));
    await page.goto(url(broken));
    await type('quartiere');
    now = await state();
    check('a file of the index missing is said, and the list stays',
          now.count === 'La ricerca non è riuscita: un file del catalogo web non si è potuto leggere.' &&
          (await results()).length === 9, JSON.stringify(now));
    fs.rmSync(broken, { recursive: true });

    await page.goto(sample('?q=dell%E2%80%99albero'));
    check('a shared link opens the search', same(await results(), [SAMPLE[3]]) && (await state()).box === 'dell’albero');

    // ---- print ----
    await page.emulateMediaType('print');
    const printed = await page.evaluate(() => {
        const filter = document.getElementById('filtro');
        return { filter: getComputedStyle(filter).display !== 'none' ? filter.textContent : null,
                 form: getComputedStyle(document.querySelector('form')).display };
    });
    check('a printed search says what it was filtered by',
          printed.filter === 'Unità trovate cercando «dell’albero»: 1 unità su 9.' && printed.form === 'none',
          JSON.stringify(printed));
    await page.goto(sample());
    const plain = await page.evaluate(() => getComputedStyle(document.getElementById('filtro')).display === 'none' ||
                                            document.getElementById('filtro').textContent === '');
    check('the whole index prints without a filter line', plain);
    await page.emulateMediaType(null);

    // ---- narrow screens and desktop line length ----
    const pages = [sample(), large(), large('?q=zzz')];
    for (let k = 0; k < 9; k++)
        pages.push(url(sampleFolder, `unita/000/unita-${k}.html`));
    const longWords = url(largeFolder, 'unita/000/unita-450.html');
    pages.push(longWords, large('?q=parola'));
    await page.setViewport({ width: 320, height: 640 });
    for (const address of pages) {
        await page.goto(address);
        const wide = await page.evaluate(() => document.documentElement.scrollWidth);
        check(`fits 320 px: ${path.relative(path.dirname(sampleFolder), new URL(address).pathname)}${new URL(address).search}`,
              wide <= 320, `${wide} px wide`);
    }
    await page.goto(sample());
    const stacked = await page.evaluate(() => {
        const cells = [...document.querySelectorAll('#unita tbody tr:first-child td')].map((td) => td.getBoundingClientRect());
        const label = getComputedStyle(document.querySelector('#unita tbody td[data-etichetta]'), '::before').content;
        return { stacked: cells.every((c, i) => i === 0 || c.top >= cells[i - 1].bottom - 1), label };
    });
    check('on a phone a row is a block of its cells, each under its label',
          stacked.stacked && stacked.label === '"Area di intervento"', JSON.stringify(stacked));

    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(url(sampleFolder, 'unita/000/unita-6.html'));
    const measure = await page.evaluate(() => {
        const em = parseFloat(getComputedStyle(document.body).fontSize);
        return Math.max(...[...document.querySelectorAll('main p, main dd')].map((e) => e.getBoundingClientRect().width)) / em;
    });
    check('on a desktop the text lines stay short enough to read', measure <= 40, `${measure.toFixed(1)} em`);

    // ---- axe-core ----
    const audited = [
        ['the index', sample()], ['a search that finds nothing', sample('?q=zzz')],
        ['a search with more to show', large('?q=unit%C3%A0')], ['a unit page', url(sampleFolder, 'unita/000/unita-6.html')],
        ['a unit page of long words', longWords],
    ];
    for (const width of [1280, 320]) {
        await page.setViewport({ width, height: width === 320 ? 640 : 800 });
        for (const [name, address] of audited) {
            await page.goto(address);
            await page.evaluate(axeSource);
            const violations = await page.evaluate(async () => {
                const result = await window.axe.run(document);
                return result.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
            });
            check(`axe-core at ${width} px: ${name}`, violations.length === 0, violations.join('; '));
        }
    }
} finally {
    await close();
}
finish();
