// Previews on the quarter hours of the real time line, in Node: the nearest
// quarter hour, the three days' bounds from an odd minute, the keys' steps.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { previewOfShift, quarterNear, stepPreview, withinReach } from '../../face/model/preview.js';

const T = { timeout: 10000 };
const at = (iso) => Date.parse(iso);
const iso = (ms) => (ms === null ? null : new Date(ms).toISOString().slice(0, 16));
const NOW = at('2025-03-04T14:48:20Z');

test('a shift from an odd minute lands on the nearest quarter hour, within three days', T, () => {
  const cases = [
    [0, null], [7, null], [-7.4, null], [NaN, null],
    [8, '2025-03-04T15:00'], [-8, '2025-03-04T14:45'], [60, '2025-03-04T15:45'], [-60, '2025-03-04T13:45'],
    // Three days ahead is 14:48:20 on Friday; the last quarter hour within them is 14:45.
    [4320, '2025-03-07T14:45'], [99999, '2025-03-07T14:45'], [-4320, '2025-03-01T15:00'], [-99999, '2025-03-01T15:00'],
  ];
  for (const [minutes, want] of cases) assert.equal(iso(previewOfShift(minutes, NOW)), want, String(minutes));
  assert.equal(iso(quarterNear(at('2025-03-04T15:07:30Z'), NOW)), '2025-03-04T15:15', 'halves forward');
  assert.equal(withinReach(at('2025-03-07T14:45Z'), NOW), true);
  assert.equal(withinReach(at('2025-03-07T15:00Z'), NOW), false);
});

test('keys step from the preview, or from the quarter hour nearest now, and stop at the bounds', T, () => {
  assert.equal(iso(stepPreview(null, 15, NOW)), '2025-03-04T15:00');
  assert.equal(iso(stepPreview(null, -15, NOW)), '2025-03-04T14:30');
  assert.equal(iso(stepPreview(null, 60, at('2025-03-04T12:00:02Z'))), '2025-03-04T13:00');
  assert.equal(iso(stepPreview(at('2025-03-04T16:15Z'), -60, NOW)), '2025-03-04T15:15');
  assert.equal(iso(stepPreview(at('2025-03-07T14:45Z'), 15, NOW)), '2025-03-07T14:45');
});
