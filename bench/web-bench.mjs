// Times the web catalogue's index in headless Chromium: how soon it is ready,
// how long each keystroke takes to show its results, clearing the box, and a
// search that finds nothing; on a desktop-sized window and, as the stand-in
// for a phone, a 390 px one with the CPU slowed down 4 times.
//   node bench/web-bench.mjs CHROMIUM FOLDER [WORDS]
// FOLDER is a catalogue written by `udtool html`; WORDS are typed key by key
// (by default words of bench/gencatalogue's catalogues).
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchChromium } from '../tests/web/chromium.mjs';

const [chromium, folder, words = 'cartellone memoria'] = process.argv.slice(2);
if (!folder) {
    console.error('uso: node bench/web-bench.mjs CHROMIUM FOLDER [WORDS]');
    process.exit(2);
}
const index = path.resolve(folder, 'index.html');
const address = pathToFileURL(index).href;

const { browser, close } = await launchChromium(chromium, 'orbelo-web-bench-');

// Each key's time runs from its keydown to the layout of the next frame,
// the one that shows the new results: the page's own input handler runs
// before the one added here. The count of a large search may come later.
async function measure(width, slowdown) {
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
        document.addEventListener('keydown', () => { window.benchStart = performance.now(); }, true);
        document.getElementById('cerca').addEventListener('input', () => {
            const start = window.benchStart;
            requestAnimationFrame(() => {
                void document.body.offsetHeight; // the frame's layout, done here rather than after the callback
                window.benchTimes.push(performance.now() - start);
            });
        });
    });
    let done = 0;
    async function key(press) {
        await press();
        done++;
        await page.waitForFunction((n) => window.benchTimes.length >= n, { timeout: 0, polling: 'raf' }, done);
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
    return { ready, typed, found, cleared, none };
}

const ms = (t) => `${Math.round(t)} ms`;
const range = (list) => `${ms(Math.min(...list))}–${ms(Math.max(...list))}` + (process.env.BENCH_EACH ? ` [${list.map(Math.round).join(" ")}]` : "");
const mb = (file) => (fs.statSync(path.resolve(folder, file)).size / 1e6).toFixed(2);
console.log(`${folder}: index.html ${mb('index.html')} MB, ricerca.js ${mb('ricerca.js')} MB`);
try {
    for (const [width, slowdown] of [[1280, 1], [390, 4]]) {
        const r = await measure(width, slowdown);
        console.log(`  ${width} px, CPU ${slowdown}x slower: ready ${ms(r.ready.loaded)}; ` +
                    `first key ${ms(r.typed[0])}, each key of «${words}» ${range(r.typed)} (${r.found}); ` +
                    `clearing the box ${ms(r.cleared)}; no match ${range(r.none)}`);
    }
} finally {
    await close();
}
