// Headless Chromium with a profile of its own, thrown away on close: the
// web catalogue's browser test and its benchmark start it alike.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

export async function launchChromium(executablePath, profilePrefix) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), profilePrefix));
    const browser = await puppeteer.launch({
        executablePath,
        headless: true,
        userDataDir: profile,
        args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'],
    });
    const close = async () => {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return { browser, close };
}
