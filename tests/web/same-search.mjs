// The web catalogue's search beside the program's: each query of a list is
// typed into the index's box, with the catalogue opened from its folder and
// from a web server on this machine, and the units listed, with where a word
// was found, must be those the program's "Cerca unità" listed.
//   node same-search.mjs CHROMIUM FOLDER EXPECTED.json
// EXPECTED.json: [{"typed": "...", "found": [["title", "Trovato in"], ...]}],
// "found" holding at most the first page (200 units); an entry may also
// give "units", how many units the program found in all.
// Prints one line a check and exits 1 if any failed.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { check, finish } from './checks.mjs';
import { launchChromium } from './chromium.mjs';
import { serveFolder } from './serve.mjs';

const [chromium, folder, expectedFile] = process.argv.slice(2);
if (!expectedFile) {
    console.error('uso: node same-search.mjs CHROMIUM FOLDER EXPECTED.json');
    process.exit(2);
}
const root = path.resolve(folder);
const expected = JSON.parse(fs.readFileSync(expectedFile, 'utf8'));

const server = await serveFolder(root);


const { browser, close } = await launchChromium(chromium, 'orbelo-same-search-');
try {
    const page = await browser.newPage();
    for (const [where, address] of [['from a folder', pathToFileURL(path.join(root, 'index.html')).href],
                                    ['from a web server', server.index]]) {
        await page.goto(address);
        for (const { typed, found, units } of expected) {
            await page.click('#cerca', { clickCount: 3 });
            await page.keyboard.press('Backspace');
            await page.type('#cerca', typed);
            await page.waitForFunction(() => !document.getElementById('unita').hasAttribute('aria-busy'));
            const listed = await page.evaluate(() => {
                if (document.getElementById('unita').hidden) return [];
                return [...document.querySelectorAll('#unita tbody tr')].map((tr) => [
                    tr.cells[0].textContent, tr.querySelector('.trovato').textContent]);
            });
            // "1.234 unità su …" or "Nessuna unità trovata".
            const counted = await page.$eval('#conteggio', (p) => p.textContent);
            const number = /^[\d.]+ unità/.test(counted) ? Number(counted.split(' ')[0].replace(/\./g, '')) : 0;
            check(`${where}: «${typed}»`, JSON.stringify(listed) === JSON.stringify(found) &&
                  (units === undefined || number === units),
                  `listed ${JSON.stringify(listed)} (${counted}), the program ${JSON.stringify(found)} (${units})`);
        }
    }
} finally {
    await close();
    await server.close();
}
finish();
