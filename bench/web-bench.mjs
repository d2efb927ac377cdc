// Times the web catalogue's index in headless Chromium: how soon it is ready,
// how long each keystroke takes to show its results, clearing the box, and a
// search that finds nothing; on a desktop-sized window and, as the stand-in
// for a phone, a 390 px one with the CPU slowed down 4 times; opened from
// its folder and from a web server on this machine.
//   node bench/web-bench.mjs CHROMIUM FOLDER [WORDS]
// FOLDER is a catalogue written by `udtool html`; WORDS are typed key by key
// (by default words of bench/gencatalogue's catalogues).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { launchChromium } from '../tests/web/chromium.mjs';
import { serveFolder } from '../tests/web/serve.mjs';

const [chromium, folder, words = 'cartellone memoria'] = process.argv.slice(2);
if (!folder) {
    console.error('uso: node bench/web-bench.mjs CHROMIUM FOLDER [WORDS]');
    process.exit(2);
}
const server = await serveFolder(folder);
const fileOf = (address) => (address.startsWith('file:') ? fileURLToPath(address) : server.fileOf(address));

const { browser, close } = await launchChromium(chromium, 'orbelo-web-bench-');

// Each key's time runs from its keydown to the layout of the next frame,
// the one that shows the new results: the page's own input handler runs
// before the one added here. The count of a large search may come later.
async function measure(address, width, slowdown) {
    // Once to read the files from the disk, then timed.
    const page = await browser.newPage();
    await page.goto(address, { waitUntil: 'load', timeout: 0 });
    await page.goto('about:blank');
    await page.setViewport({ width, height: 800 });
    await page.emulateCPUThrottling(slowdown);
    await page.goto(address, { waitUntil: 'load', timeout: 0 });
    const ready = await page.evaluate(() => {
        const n = performance.getEntriesByType('navigation')[0];
        return { parsed: n.domContentLoadedEventEnd, loaded: n.loadEventEnd };
    });
    await page.evaluate(() => {
        window.benchTimes = [];
        window.benchFiles = [];
        const table = document.getElementById('unita');
        // The time runs from a key to the frame after the page says that the
        // rows for it are shown (a screenful at least, when a search must
        // read the rows of units spread through the catalogue).
        let start = null;
        document.addEventListener('keydown', () => { start = performance.now(); }, true);
        table.addEventListener('righe-mostrate', () => {
            if (start === null) return;
            const from = start;
            start = null;
            requestAnimationFrame(() => {
                void document.body.offsetHeight; // the frame's layout, done here rather than after the callback
                window.benchTimes.push(performance.now() - from);
            });
        });
        // The files a search reads come as scripts added to the head (a
        // page from a folder records no resource timings).
        new MutationObserver((changes) => {
            for (const change of changes) {
                for (const node of change.addedNodes) {
                    if (node.tagName === 'SCRIPT' && node.src) window.benchFiles.push(node.src);
                }
            }
        }).observe(document.head, { childList: true });
    });
    let done = 0;
    // Each key's time and the bytes of the files its search read.
    const bytes = [];
    async function key(press) {
        const before = await page.evaluate(() => window.benchFiles.length);
        await press();
        done++;
        await page.waitForFunction((n) => window.benchTimes.length >= n, { timeout: 0, polling: 'raf' }, done);
        const read = await page.evaluate((n) => window.benchFiles.slice(n), before);
        bytes.push(read.reduce((sum, name) => sum + fs.statSync(fileOf(name)).size, 0));
        return page.evaluate((n) => window.benchTimes[n - 1], done);
    }
    await page.focus('#cerca');
    const typed = [];
    for (const c of words)
        typed.push(await key(() => page.keyboard.type(c)));
    const found = await page.$eval('#conteggio', (p) => p.textContent);
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    const cleared = await key(() => page.keyboard.press('Backspace'));
    const none = [];
    for (const c of 'zzz')
        none.push(await key(() => page.keyboard.type(c)));
    await page.close();
    return { ready, typed, found, cleared, none, bytes };
}

const ms = (t) => `${Math.round(t)} ms`;
const range = (list) => `${ms(Math.min(...list))}–${ms(Math.max(...list))}` + (process.env.BENCH_EACH ? ` [${list.map(Math.round).join(" ")}]` : "");
const mb = (file) => (fs.statSync(path.resolve(folder, file)).size / 1e6).toFixed(2);
const kb = (n) => `${Math.round(n / 1000)} kB`;
console.log(`${folder}: index.html ${mb('index.html')} MB, ricerca.js ${mb('ricerca.js')} MB`);
try {
    const fromFolder = pathToFileURL(path.resolve(folder, 'index.html')).href;
    for (const [where, address] of [['folder', fromFolder], ['web server', server.index]]) {
        for (const [width, slowdown] of [[1280, 1], [390, 4]]) {
            const r = await measure(address, width, slowdown);
            const keys = [...r.typed, r.cleared, ...r.none];
            const worst = Math.max(...keys);
            const head = `  ${where}, ${width} px, CPU ${slowdown}x slower:`;
            console.log(`${head} goals ready <= 1000 ms (${ms(r.ready.loaded)}, ` +
                        `${r.ready.loaded <= 1000 ? 'met' : 'NOT MET'}), every key <= 100 ms ` +
                        `(worst ${ms(worst)}, ${worst <= 100 ? 'met' : 'NOT MET'})`);
            console.log(`${head} ready ${ms(r.ready.loaded)}; ` +
                        `first key ${ms(r.typed[0])}, each key of «${words}» ${range(r.typed)} (${r.found}); ` +
                        `clearing the box ${ms(r.cleared)}; no match ${range(r.none)}; ` +
                        `files read per key ${kb(Math.min(...r.bytes))}–${kb(Math.max(...r.bytes))}, ` +
                        `${kb(r.bytes.reduce((a, b) => a + b, 0))} in all` +
                        (process.env.BENCH_EACH ? ` [${r.bytes.map((b) => Math.round(b / 1000)).join(' ')}]` : ''));
        }
    }
} finally {
    await close();
    await server.close();
}
