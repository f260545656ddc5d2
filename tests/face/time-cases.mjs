// The time module's cases that hold in every engine the card runs in: offsets, abbreviations and
// offset texts of zones next January and July, and the English texts built from them. Run in
// Debian's Chromium by zones.test.mjs and in the widget's own engine by the end-to-end zone test,
// so that a difference between the two engines fails a test. `base` is the face's address.
import assert from 'node:assert/strict';

const M = '\u2212';

// [zone, month (0 = January), offset, abbreviation (null: not checked), offset text]; the 15th at
// 12:00 UTC of next year.
export const ZONE_CASES = [
  ['UTC', 0, 0, '', 'UTC'],
  ['Asia/Kolkata', 0, 330, '', 'UTC +5:30'],
  ['Asia/Kathmandu', 0, 345, '', 'UTC +5:45'],
  ['America/New_York', 0, -300, 'EST', `UTC ${M}5`],
  ['America/New_York', 6, -240, 'EDT', `UTC ${M}4`],
  ['America/St_Johns', 0, -210, null, `UTC ${M}3:30`],
  ['Europe/London', 0, 0, 'GMT', 'UTC'],
  ['Europe/London', 6, 60, '', 'UTC +1'],
  ['Asia/Tokyo', 6, 540, '', 'UTC +9'],
  ['Pacific/Auckland', 0, 780, '', 'UTC +13'],
  // Zones whose rules changed after 2022: no summer time in Mexico, Kazakhstan on one zone,
  // summer time again in Egypt, none in Fiji.
  ['America/Mexico_City', 6, -360, 'CST', `UTC ${M}6`],
  ['Asia/Almaty', 0, 300, '', 'UTC +5'],
  // Cairo's summer abbreviation is the engine's or the database's (EEST): engines' name data differ.
  ['Africa/Cairo', 6, 180, null, 'UTC +3'],
  ['Pacific/Fiji', 0, 720, '', 'UTC +12'],
];

export const TEXT_CASES = {
  fmtDelta: [[0, 'same time'], [570, '+9h 30m'], [-300, `${M}5h`], [-45, `${M}45m`], [60, '+1h'], [-330, `${M}5h 30m`]],
  roughDelta: [[90, '2h ahead'], [-30, '1h back'], [-15, '0h back'], [1440, '1d ahead'], [1500, '1d 1h ahead'],
    [-4320, '3d back'], [1425, '24h ahead'], [15, '0h ahead'], [-1530, '1d 2h back']],
  fmtDur: [[45, '45m'], [60, '1h'], [90, '1h 30m'], [0, '0m'], [480, '8h'], [119.99999999999, '2h'], [58.999999999, '59m']],
};

// An expression that evaluates every case in the page and resolves with the results.
export function timeCasesExpression(base) {
  return `(async () => {
    const time = await import('${base}/model/time.js');
    const sync = await import('${base}/app/zone-sync.js');
    const zones = ${JSON.stringify(ZONE_CASES)};
    const texts = ${JSON.stringify(TEXT_CASES)};
    await sync.ensureZones([...new Set(zones.map((c) => c[0]))]);
    const year = new Date().getUTCFullYear() + 1;
    return {
      zones: zones.map(([tz, month]) => {
        const at = new Date(Date.UTC(year, month, 15, 12));
        const off = time.offsetMin(tz, at);
        return [off, time.abbr(tz, at), time.fmtOff(off)];
      }),
      texts: Object.fromEntries(Object.entries(texts).map(([name, list]) => [name, list.map(([x]) => time[name](x))])),
    };
  })()`;
}

export function checkTimeCases(got) {
  ZONE_CASES.forEach(([tz, month, off, ab, text], i) => {
    const [gotOff, gotAbbr, gotText] = got.zones[i];
    assert.equal(gotOff, off, `offset of ${tz} in month ${month + 1}`);
    if (ab !== null) assert.equal(gotAbbr, ab, `abbreviation of ${tz} in month ${month + 1}`);
    assert.match(gotAbbr, /^([A-Z]{2,5})?$/, `abbreviation of ${tz} is capitals or empty`);
    assert.notEqual(gotAbbr, 'UTC');
    assert.equal(gotText, text, `offset text of ${tz} in month ${month + 1}`);
  });
  for (const [name, list] of Object.entries(TEXT_CASES)) {
    assert.deepEqual(got.texts[name], list.map((c) => c[1]), name);
  }
}
