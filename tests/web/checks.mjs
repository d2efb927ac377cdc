// The browser scripts' checks: a line each, "ok - NAME" or "not ok - NAME:
// DETAIL", then "N passed, N failed", and a status of 1 when any failed.
let failures = 0;
let checks = 0;

export function check(name, ok, detail = '') {
    checks++;
    console.log(`${ok ? 'ok' : 'not ok'} - ${name}${ok || !detail ? '' : `: ${detail}`}`);
    if (!ok) failures++;
}

export function finish() {
    console.log(`${checks - failures} passed, ${failures} failed`);
    process.exit(failures ? 1 : 0);
}
