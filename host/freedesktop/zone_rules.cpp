/*
 * Turns the bytes of a TZif file into ZoneRules and works out which local time holds over a span
 * of instants. parse_zone_file walks the bytes through a Bytes cursor: a header and its data
 * block, then from version 2 on a second header and block with 64-bit times and a footer, which
 * parse_recurring_rule reads through RuleReader. periods_between takes the listed transitions
 * first and expands the footer's rule year by year after the last of them. Both readers hold a
 * position that only moves forward, so reads must follow the order of the format. A failed check
 * yields an empty optional, not a partial result.
 */
#include "freedesktop/zone_rules.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace zwc {
namespace {

constexpr int64_t kDay = 86400;

// ---- calendar arithmetic on the proleptic Gregorian calendar ----

int64_t days_from_civil(int64_t y, int m, int d) {
  // Years are counted from March, so that a leap day is the last day of its year and shifts no
  // month after it. January and February belong to the year before: 1 January 1970 becomes year
  // 1969, day 306, and the result is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int64_t year_of_day(int64_t z) {
  // Undoes days_from_civil: the same shift, then 400-year eras of 146097 days. Months count from
  // March here too, so January and February add one to the year at the end.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t m = mp + (mp < 10 ? 3 : -9);
  return yoe + era * 400 + (m <= 2);
}

// Plain division rounds towards zero and would put the second before the epoch on day 0;
// floor_div(-1, 86400) gives -1, which is 31 December 1969.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool is_leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int month_length(int64_t y, int m) {
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kLengths[m - 1];
}

// 0 = Sunday; 1 January 1970 was a Thursday.
int weekday(int64_t day) { return static_cast<int>(((day + 4) % 7 + 7) % 7); }

// The day (since the epoch) a rule's date falls on in year y.
int64_t rule_day(const RecurringRule::When& when, int64_t y) {
  const int64_t jan1 = days_from_civil(y, 1, 1);
  switch (when.kind) {
    case RecurringRule::When::kJulianNoLeap:
      // 1-365, 29 February never counted.
      return jan1 + when.day - 1 + (is_leap(y) && when.day >= 60 ? 1 : 0);
    // Counted from 0 with 29 February included: day 59 is 29 February in a leap year and 1 March
    // in others.
    case RecurringRule::When::kDayOfYear:
      return jan1 + when.day;
    case RecurringRule::When::kMonthWeekDay: {
      const int64_t first = days_from_civil(y, when.month, 1);
      // First the wanted weekday in the month's first seven days, then whole weeks on. Week 5 may
      // run past the month and is taken back by a week: for M10.5.0 in 2025, 1 October is a
      // Wednesday, so the first Sunday is the 5th, four weeks on is 2 November, and the result is
      // 26 October.
      int64_t day = first + (when.day - weekday(first) + 7) % 7 + int64_t{when.week - 1} * 7;
      while (day - first >= month_length(y, when.month)) day -= 7;
      return day;
    }
  }
  return jan1;
}

// ---- POSIX TZ strings ----

class RuleReader {
 public:
  explicit RuleReader(std::string_view text) : text_(text) {}

  bool done() const { return at_ == text_.size(); }
  bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool take(char c) {
    if (!peek(c)) return false;
    ++at_;
    return true;
  }

  // "CET" or "<+0530>".
  std::optional<std::string> name() {
    const size_t start = at_;
    if (take('<')) {
      while (at_ < text_.size() && text_[at_] != '>') {
        const char c = text_[at_];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-') return {};
        ++at_;
      }
      // Five counts both brackets, so the quoted name has at least three characters, as the
      // unquoted one must.
      if (!take('>') || at_ - start < 5) return {};
      return std::string(text_.substr(start + 1, at_ - start - 2));
    }
    while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) ++at_;
    if (at_ - start < 3) return {};
    return std::string(text_.substr(start, at_ - start));
  }

  // [+-]hh[:mm[:ss]] in seconds, hours up to `max_hours`.
  std::optional<int32_t> duration(int max_hours) {
    int sign = 1;
    if (take('-')) {
      sign = -1;
    } else {
      take('+');
    }
    // The hour limit covers the hours alone: with a limit of 24, "24:59:59" still passes as 89999
    // seconds. The sign holds for the whole value, so "-3:30" gives -12600.
    auto hours = number(3);
    if (!hours || *hours > max_hours) return {};
    int32_t seconds = *hours * 3600;
    for (int part = 0; part < 2 && take(':'); ++part) {
      auto n = number(2);
      if (!n || *n > 59) return {};
      seconds += *n * (part == 0 ? 60 : 1);
    }
    return sign * seconds;
  }

  std::optional<RecurringRule::When> when() {
    RecurringRule::When w;
    if (take('J')) {
      auto n = number(3);
      if (!n || *n < 1 || *n > 365) return {};
      w.kind = RecurringRule::When::kJulianNoLeap;
      w.day = *n;
    } else if (take('M')) {
      auto m = number(2);
      if (!m || *m < 1 || *m > 12 || !take('.')) return {};
      auto wk = number(1);
      if (!wk || *wk < 1 || *wk > 5 || !take('.')) return {};
      auto d = number(1);
      if (!d || *d > 6) return {};
      w.kind = RecurringRule::When::kMonthWeekDay;
      w.month = *m;
      w.week = *wk;
      w.day = *d;
    } else {
      auto n = number(3);
      if (!n || *n > 365) return {};
      w.kind = RecurringRule::When::kDayOfYear;
      w.day = *n;
    }
    // Without a "/time" part the default of When stays, 02:00.
    if (take('/')) {
      // RFC 8536 allows times from -167 to 167 hours.
      auto t = duration(167);
      if (!t) return {};
      w.time = *t;
    }
    return w;
  }

 private:
  std::optional<int32_t> number(int max_digits) {
    const size_t start = at_;
    int32_t value = 0;
    // At most three digits are taken, so the value cannot overflow. Surplus digits stay unread for
    // the caller's next check: "M103.5.0" gives month 10 and then fails for want of a dot.
    while (at_ < text_.size() && at_ - start < static_cast<size_t>(max_digits) &&
           std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      value = value * 10 + (text_[at_] - '0');
      ++at_;
    }
    if (at_ == start) return {};
    return value;
  }

  std::string_view text_;
  size_t at_ = 0;
};

// ---- TZif ----

class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  // The subtraction relies on at_ never passing the end, or it would wrap to a huge size. The
  // other methods check no bounds, so callers ask has() before they read or skip.
  bool has(size_t n) const { return data_.size() - at_ >= n; }
  size_t at() const { return at_; }
  void skip(size_t n) { at_ += n; }
  std::string_view view(size_t n) const { return data_.substr(at_, n); }
  uint8_t u8() { return static_cast<uint8_t>(data_[at_++]); }
  int64_t be(size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v = (v << 8) | u8();
    // Four-byte values are sign-extended: FF FF F1 F0 is -3600, not a large positive number.
    // Counts are cast back to unsigned by read_header.
    if (width == 4) return static_cast<int32_t>(static_cast<uint32_t>(v));
    return static_cast<int64_t>(v);
  }

 private:
  std::string_view data_;
  size_t at_ = 0;
};

struct Header {
  char version = 0;
  uint32_t isutcnt = 0, isstdcnt = 0, leapcnt = 0, timecnt = 0, typecnt = 0, charcnt = 0;
};

std::optional<Header> read_header(Bytes& in) {
  if (!in.has(44) || in.view(4) != "TZif") return {};
  in.skip(4);
  Header h;
  h.version = static_cast<char>(in.u8());
  in.skip(15);
  // The order is that of the file's fields, not of use. The limits checked next keep the later
  // size sums and the reserve small.
  uint32_t* counts[] = {&h.isutcnt, &h.isstdcnt, &h.leapcnt, &h.timecnt, &h.typecnt, &h.charcnt};
  for (uint32_t* c : counts) *c = static_cast<uint32_t>(in.be(4));
  // A zone has at most a few thousand transitions; larger counts are damage.
  if (h.typecnt == 0 || h.typecnt > 256 || h.timecnt > 100000 || h.charcnt > 4096 ||
      h.leapcnt > 1000 || (h.isutcnt != 0 && h.isutcnt != h.typecnt) ||
      (h.isstdcnt != 0 && h.isstdcnt != h.typecnt)) {
    return {};
  }
  return h;
}

size_t block_size(const Header& h, size_t time_width) {
  // A type record takes 6 bytes: offset 4, summer flag 1, abbreviation index 1. A leap second
  // record is a time and a 4-byte correction.
  return h.timecnt * time_width + h.timecnt + h.typecnt * 6 + h.charcnt +
         h.leapcnt * (time_width + 4) + h.isstdcnt + h.isutcnt;
}

std::optional<ZoneRules> read_block(Bytes& in, const Header& h, size_t time_width) {
  // This one check covers all reads in the block; it must stay in step with block_size.
  if (!in.has(block_size(h, time_width))) return {};
  ZoneRules rules;
  rules.transitions.reserve(h.timecnt);
  for (uint32_t i = 0; i < h.timecnt; ++i) {
    const int64_t t = in.be(time_width);
    // Lookups search this list by halves, so it must be strictly ascending.
    if (!rules.transitions.empty() && t <= rules.transitions.back()) return {};
    rules.transitions.push_back(t);
  }
  for (uint32_t i = 0; i < h.timecnt; ++i) {
    const uint8_t type = in.u8();
    if (type >= h.typecnt) return {};
    rules.transition_types.push_back(type);
  }
  // The abbreviations' text comes after the types in the file, so the indexes are kept until it is
  // read.
  std::vector<uint8_t> abbr_index;
  for (uint32_t i = 0; i < h.typecnt; ++i) {
    LocalTimeType type;
    type.offset = static_cast<int32_t>(in.be(4));
    type.dst = in.u8() != 0;
    abbr_index.push_back(in.u8());
    // Offsets beyond a day are damage (RFC 8536 rules out -2^31).
    if (type.offset < -89999 || type.offset > 93599) return {};
    rules.types.push_back(type);
  }
  const std::string_view chars = in.view(h.charcnt);
  in.skip(h.charcnt);
  for (uint32_t i = 0; i < h.typecnt; ++i) {
    if (abbr_index[i] >= chars.size()) return {};
    const std::string_view rest = chars.substr(abbr_index[i]);
    // An index may point into the middle of the text, so types can share it; the name runs to the
    // next zero byte, or to the end if there is none.
    rules.types[i].abbr = std::string(rest.substr(0, rest.find('\0')));
  }
  // Leap seconds and the indicator bytes are not used, but must be passed over to leave the reader
  // at the next header or the footer.
  in.skip(h.leapcnt * (time_width + 4) + h.isstdcnt + h.isutcnt);
  return rules;
}

// ---- the rule after the last transition ----

struct Change {
  int64_t at;
  LocalTimeType type;
};

// The recurring rule's changes in the years around [from, to], ascending.
std::vector<Change> rule_changes(const RecurringRule& rule, int64_t from, int64_t to) {
  std::vector<Change> out;
  if (!rule.summer) return out;
  // A year more on each side, as a change's time and offset can move it over a year's end, and as
  // January needs the changes of the year before: with summer time from October to April, the one
  // in force began last October.
  const int64_t first = year_of_day(floor_div(from, kDay)) - 1;
  const int64_t last = year_of_day(floor_div(to, kDay)) + 1;
  for (int64_t y = first; y <= last; ++y) {
    // The start is given in standard time, the end in summer time.
    out.push_back(
        {rule_day(rule.starts, y) * kDay + rule.starts.time - rule.standard.offset, *rule.summer});
    out.push_back(
        {rule_day(rule.ends, y) * kDay + rule.ends.time - rule.summer->offset, rule.standard});
  }
  // Where summer time spans the new year, a year's end comes before its start, hence the sort. It
  // is stable so that for EST5EDT,0/0,J365/25, where one year's end and the next year's start are
  // the same second, the start stays last and rule_type_at finds summer time.
  std::stable_sort(out.begin(), out.end(),
                   [](const Change& a, const Change& b) { return a.at < b.at; });
  return out;
}

LocalTimeType listed_type_at(const ZoneRules& rules, int64_t t) {
  // The first transition after t, so one exactly at t already counts. The types must not be empty.
  const auto it = std::upper_bound(rules.transitions.begin(), rules.transitions.end(), t);
  if (it == rules.transitions.begin()) return rules.types[rules.initial_type];
  return rules.types[rules.transition_types[it - rules.transitions.begin() - 1]];
}

// Whether the footer's rule, not the list, decides the time at t.
bool rule_applies(const ZoneRules& rules, int64_t t) {
  return rules.after_last && (rules.transitions.empty() || t >= rules.transitions.back());
}

LocalTimeType rule_type_at(const RecurringRule& rule, int64_t t) {
  if (!rule.summer) return rule.standard;
  LocalTimeType type = rule.standard;
  for (const Change& c : rule_changes(rule, t, t)) {
    if (c.at > t) break;
    type = c.type;
  }
  return type;
}

}  // namespace

std::optional<RecurringRule> parse_recurring_rule(std::string_view text) {
  RuleReader in(text);
  RecurringRule rule;
  auto std_name = in.name();
  if (!std_name) return {};
  auto std_offset = in.duration(24);
  if (!std_offset) return {};
  // POSIX counts offsets westwards.
  rule.standard = {-*std_offset, false, *std_name};
  if (in.done()) return rule;
  auto dst_name = in.name();
  if (!dst_name) return {};
  // Summer time is one hour ahead of standard time unless an offset of its own follows the name:
  // "CET-1CEST" gives 3600 and 7200.
  LocalTimeType summer{rule.standard.offset + 3600, true, *dst_name};
  if (!in.peek(',') && !in.done()) {
    auto dst_offset = in.duration(24);
    if (!dst_offset) return {};
    summer.offset = -*dst_offset;
  }
  rule.summer = summer;
  if (in.done()) {
    // POSIX leaves the dates to the system; the C library takes the US rule.
    rule.starts = {RecurringRule::When::kMonthWeekDay, 0, 3, 2, 7200};
    rule.ends = {RecurringRule::When::kMonthWeekDay, 0, 11, 1, 7200};
    return rule;
  }
  if (!in.take(',')) return {};
  auto starts = in.when();
  if (!starts || !in.take(',')) return {};
  auto ends = in.when();
  if (!ends || !in.done()) return {};
  rule.starts = *starts;
  rule.ends = *ends;
  return rule;
}

std::optional<ZoneRules> parse_zone_file(std::string_view bytes) {
  Bytes in(bytes);
  auto header = read_header(in);
  if (!header) return {};
  if (header->version == 0) {
    auto rules = read_block(in, *header, 4);
    if (!rules || !in.has(0)) return {};
    return rules;
  }
  // Version 2 and later repeat the data with 64-bit times, then the footer.
  if (!in.has(block_size(*header, 4))) return {};
  // The 32-bit block is skipped unread, but its header's counts must be right, as they tell where
  // the second header starts.
  in.skip(block_size(*header, 4));
  auto header64 = read_header(in);
  if (!header64) return {};
  auto rules = read_block(in, *header64, 8);
  if (!rules || !in.has(1) || in.u8() != '\n') return {};
  const size_t start = in.at();
  const std::string_view rest = bytes.substr(start);
  const size_t end = rest.find('\n');
  if (end == std::string_view::npos) return {};
  const std::string_view footer = rest.substr(0, end);
  // An empty footer is valid: there is no rule, and the last listed type goes on. One that cannot
  // be read rejects the whole file.
  if (!footer.empty()) {
    rules->after_last = parse_recurring_rule(footer);
    if (!rules->after_last) return {};
  }
  return rules;
}

std::vector<ZonePeriod> periods_between(const ZoneRules& rules, int64_t from, int64_t to) {
  std::vector<ZonePeriod> out;
  if (rules.types.empty() || to < from) return out;
  // Calls must come in ascending time, as only the last period is compared. The summer flag is
  // left out of the comparison on purpose.
  auto add = [&out](int64_t at, const LocalTimeType& type) {
    if (!out.empty() && out.back().type.offset == type.offset &&
        out.back().type.abbr == type.abbr) {
      return;
    }
    out.push_back({at, type});
  };
  add(from, rule_applies(rules, from) ? rule_type_at(*rules.after_last, from)
                                      : listed_type_at(rules, from));
  // A transition exactly at `from` is passed over, since the first period already has its type.
  const auto first = std::upper_bound(rules.transitions.begin(), rules.transitions.end(), from);
  for (auto it = first; it != rules.transitions.end() && *it <= to; ++it) {
    add(*it, rules.types[rules.transition_types[it - rules.transitions.begin()]]);
  }
  if (rules.after_last && rule_applies(rules, to)) {
    // The rule's changes count only after the last listed transition, whose own type comes from
    // the list, and after `from`, which the first period covers.
    const int64_t after =
        std::max(from, rules.transitions.empty() ? from : rules.transitions.back());
    for (const Change& c : rule_changes(*rules.after_last, after, to)) {
      if (c.at > after && c.at <= to) add(c.at, c.type);
    }
  }
  return out;
}

}  // namespace zwc
