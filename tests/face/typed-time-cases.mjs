// The typed-time table shared by the Node test (typed-time.test.mjs) and the page's own engines
// (time-field.test.mjs): typed phrases and the UTC instants they mean, for home bases in several
// zones, over a clock change, across midnight and the date line, in four languages.

const city = (name, tz, code, extra = {}) => ({ id: name + '|' + tz, name, country: 'Somewhere', tz, code, ...extra });
export const LDN = city('London', 'Europe/London', 'LDN');
const NYC = city('New York', 'America/New_York', 'NYC');
const AKL = city('Auckland', 'Pacific/Auckland', 'AKL');
export const BLR = city('Bengaluru', 'Asia/Kolkata', 'BLR', { label: 'Priya' });
export const team = (home, ...others) => ({ cities: [home, ...others], homeId: home.id, workStart: 9, workEnd: 18, hour12: false });

// Tuesday 4 March 2025, 12:07 UTC: London on GMT, New York on EST, Auckland already Wednesday.
export const TUE = '2025-03-04T12:07:00Z';
// Sunday 9 March 2025, 00:30 in New York: its clocks go forward at 02:00 today.
const SPRING = '2025-03-09T05:30:00Z';

// [language, home and clocks, now, typed, the instant (minutes of UTC) or the kind]
export const CASES = [
  ['en', team(LDN, BLR), TUE, [
    ['15:00', '2025-03-04T15:00'], ['3pm', '2025-03-04T15:00'], ['3:30 pm Tokyo', '2025-03-04T06:30'],
    ['9 am in New York', '2025-03-04T14:00'], ['tomorrow 10:00 London', '2025-03-05T10:00'],
    ['Thu 16:00 Berlin', '2025-03-06T15:00'], ['noon Sydney', '2025-03-04T01:00'], ['14:00 CET', '2025-03-04T13:00'],
    ['14:00 UTC+2', '2025-03-04T12:00'], ['2pm GMT-5:30', '2025-03-04T19:30'], ['10am Priya', '2025-03-04T04:30'],
    ['10am priya', '2025-03-04T04:30'], ['in 2 hours', '2025-03-04T14:00'], ['in 90 minutes', '2025-03-04T13:30'],
    ['15:10', '2025-03-04T15:15'], ['15:00 Europe/Berlin', '2025-03-04T14:00'], ['12am', '2025-03-04T00:00'],
    ['NOW', 'live'], ['Fri 16:00 Berlin', 'beyond'], ['Berlin', 'unread'], ['', 'empty'], ['25:00', 'unread'],
    ['3pm Narnia', 'place'], ['9:61', 'unread'],
  ]],
  ['en', team(NYC, LDN), SPRING, [
    // The offset of the moment, not of now: 9:00 is on summer time already.
    ['9:00', '2025-03-09T13:00'], ['1:30', '2025-03-09T06:30'],
    // 2:30 does not happen today in New York: it is read as 3:30, summer time.
    ['2:30', '2025-03-09T07:30'],
    ['tomorrow 9am London', '2025-03-10T09:00'], ['in 3 hours', '2025-03-09T08:30'],
  ]],
  ['en', team(AKL), TUE, [
    // Auckland's Wednesday began at 11:00 UTC; Honolulu is still on Tuesday.
    ['9am', '2025-03-04T20:00'], ['Wed 9:00', '2025-03-04T20:00'], ['23:00 Honolulu', '2025-03-05T09:00'],
    ['Tue 17:00 Los Angeles', '2025-03-05T01:00'], ['midnight', '2025-03-04T11:00'],
  ]],
  ['de', team(LDN), TUE, [
    ['morgen 15 Uhr Berlin', '2025-03-05T14:00'], ['Do 9:00 Tokyo', '2025-03-06T00:00'], ['Donnerstag 9:00 Tokyo', '2025-03-06T00:00'],
    ['in 2 Stunden', '2025-03-04T14:00'], ['15 Uhr am Mittwoch', '2025-03-05T15:00'], ['10 Uhr 30', '2025-03-04T10:30'],
    ['Mittag', '2025-03-04T12:00'], ['jetzt', 'live'], ['tomorrow 9:00', '2025-03-05T09:00'],
  ]],
  ['ja', team(LDN), TUE, [
    ['明日午後3時', '2025-03-05T15:00'], ['木曜日 9:00 Tokyo', '2025-03-06T00:00'], ['木曜 9時', '2025-03-06T09:00'],
    ['2時間後', '2025-03-04T14:00'], ['正午', '2025-03-04T12:00'], ['１５時３０分', '2025-03-04T15:30'], ['今', 'live'],
  ]],
  ['fr', team(LDN), TUE, [
    ['demain 10h30', '2025-03-05T10:30'], ['jeudi 9h Tokyo', '2025-03-06T00:00'], ['dans 90 minutes', '2025-03-04T13:30'],
    ['midi', '2025-03-04T12:00'], ["aujourd’hui à 15h", '2025-03-04T15:00'],
  ]],
  ['ar', team(LDN), TUE, [
    ['غدًا 3 م', '2025-03-05T15:00'], ['غدا ٣ م', '2025-03-05T15:00'], ['١٠:٠٠', '2025-03-04T10:00'], ['بعد 2 ساعة', '2025-03-04T14:00'],
  ]],
];
