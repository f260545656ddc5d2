// Country of every catalogue city and its ISO 3166-1 alpha-2 code, the key under which the
// holiday data knows it. The build turns this into the public holiday table; a country the data
// does not cover simply gets no holidays. The face keeps the one list (face/model/countries.js), as it
// names the countries in the user's language by the same codes.

export { COUNTRY_CODES as HOLIDAY_COUNTRIES } from '../face/model/countries.js';
