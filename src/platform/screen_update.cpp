#include "platform/screen_update.h"

#include <algorithm>
#include <climits>
#include <cstring>

// term.h names its capabilities by macros; none of them is used here, and
// the names below keep clear of them.
#include <term.h>

namespace {

std::string* sink = nullptr;

int put_sink(int c) {
  sink->push_back(static_cast<char>(c));
  return c;
}

// A capability with its parameters, padding worked out by tputs.
void append_capability(std::string& out, const char* text) {
  if (text == nullptr) return;
  if (std::strstr(text, "$<") == nullptr) {
    out += text;
    return;
  }
  sink = &out;
  tputs(text, 1, put_sink);
  sink = nullptr;
}

std::string expanded(const char* capability, int a, int b = 0) {
  std::string out;
  if (capability != nullptr) append_capability(out, tiparm(capability, a, b));
  return out;
}

constexpr int IMPOSSIBLE = INT_MAX / 4;

int length_of(const char* capability) {
  if (capability == nullptr) return IMPOSSIBLE;
  std::string out;
  append_capability(out, capability);
  return static_cast<int>(out.size());
}

int digits(int n) {
  int d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}

// Parameters whose expansions take the same number of bytes, for every
// string of the terminal database in use: those with the same number of
// digits, with and without the one added by %i.
int length_class(int n) { return digits(n) * 2 + (digits(n + 1) != digits(n) ? 1 : 0); }

}  // namespace

const char* terminal_string(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

TerminalStrings terminal_strings(int colors) {
  TerminalStrings t;
  t.cup = terminal_string("cup");
  t.hpa = terminal_string("hpa");
  t.vpa = terminal_string("vpa");
  t.cuf = terminal_string("cuf");
  t.cuf1 = terminal_string("cuf1");
  t.cub = terminal_string("cub");
  t.cub1 = terminal_string("cub1");
  t.cud = terminal_string("cud");
  t.cud1 = terminal_string("cud1");
  t.cuu = terminal_string("cuu");
  t.cuu1 = terminal_string("cuu1");
  t.cr = terminal_string("cr");
  t.el = terminal_string("el");
  t.clear = terminal_string("clear");
  t.csr = terminal_string("csr");
  t.sgr0 = terminal_string("sgr0");
  t.setaf = terminal_string("setaf");
  t.setab = terminal_string("setab");
  t.setf = terminal_string("setf");
  t.setb = terminal_string("setb");
  t.bold = terminal_string("bold");
  t.blink = terminal_string("blink");
  t.rev = terminal_string("rev");
  t.am = tigetflag("am") > 0;
  t.xenl = tigetflag("xenl") > 0;
  t.bce = tigetflag("bce") > 0;
  t.colors = colors;
  return t;
}

std::string terminal_text(const char* capability) {
  std::string out;
  append_capability(out, capability);
  return out;
}

bool ScreenUpdate::Cell::same_as(const Cell& other) const {
  if (kind == UNKNOWN || other.kind == UNKNOWN) return false;
  if (kind != other.kind || length != other.length) return false;
  if (std::memcmp(text, other.text, length) != 0) return false;
  // All blanks look alike: every rendition has the same background.
  return blank() || rendition == other.rendition;
}

ScreenUpdate::ScreenUpdate(const TerminalStrings& strings) : s_(strings) {}

void ScreenUpdate::resize(int rows, int cols) {
  rows_ = std::max(rows, 0);
  cols_ = std::max(cols, 0);
  wanted_.assign(static_cast<size_t>(rows_ * cols_), Cell{});
  shown_.assign(wanted_.size(), Cell{});
  dirty_.assign(static_cast<size_t>(rows_), 1);
  forget();
}

void ScreenUpdate::clear() {
  std::fill(wanted_.begin(), wanted_.end(), Cell{});
  clear_pending_ = true;
  std::fill(dirty_.begin(), dirty_.end(), 1);
}

void ScreenUpdate::forget() {
  clear_pending_ = true;
  region_unknown_ = true;
  std::fill(dirty_.begin(), dirty_.end(), 1);
  cursor_row_ = -1;
  rendition_known_ = false;
}

void ScreenUpdate::blank_other_half(int row, int col) {
  Cell& c = wanted(row, col);
  if (c.kind == WIDE && col + 1 < cols_) {
    wanted(row, col + 1) = Cell{};
  } else if (c.kind == WIDE_TAIL && col > 0) {
    wanted(row, col - 1) = Cell{};
  }
}

void ScreenUpdate::put(int row, int col, const char* text, int length, int cells, Rendition r) {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
  if (length < 1 || length > 4) return;
  if (cells == 2 && col + 1 >= cols_) {
    text = "?";
    length = 1;
    cells = 1;
  }
  dirty_[static_cast<size_t>(row)] = 1;
  blank_other_half(row, col);
  if (cells == 2) blank_other_half(row, col + 1);
  Cell& c = wanted(row, col);
  std::memcpy(c.text, text, static_cast<size_t>(length));
  c.length = static_cast<uint8_t>(length);
  c.kind = cells == 2 ? WIDE : NARROW;
  c.rendition = r;
  if (cells == 2) {
    Cell& tail = wanted(row, col + 1);
    tail.length = 0;
    tail.kind = WIDE_TAIL;
    tail.rendition = r;
  }
}

void ScreenUpdate::put_blank(int row, int col) {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
  dirty_[static_cast<size_t>(row)] = 1;
  blank_other_half(row, col);
  wanted(row, col) = Cell{};
}

void ScreenUpdate::emit(const char* capability) { append_capability(out_, capability); }

std::string ScreenUpdate::reset_rendition() {
  std::string text;
  append_capability(text, s_.sgr0);
  rendition_known_ = false;
  return text;
}

// --- Renditions. Turning bold or blink off takes a reset, which also
// resets the colours; anything else is added to what is set.
void ScreenUpdate::ensure_background() {
  // Blanks and erases in reverse video would show the foreground's colour.
  if (rendition_known_ && rendition_.reverse) rendition_known_ = false;
  if (!rendition_known_) {
    emit(s_.sgr0);
    rendition_ = Rendition{};
    rendition_known_ = true;
    background_set_ = false;
  }
  if (s_.colors != 0 && !background_set_) {
    if (s_.setab != nullptr) {
      out_ += expanded(s_.setab, 0);
    } else if (s_.setb != nullptr) {
      out_ += expanded(s_.setb, 0);
    }
    background_set_ = true;
  }
}

void ScreenUpdate::set_rendition(const Rendition& r) {
  if (rendition_known_ && (rendition_.bold && !r.bold)) rendition_known_ = false;
  if (rendition_known_ && (rendition_.blink && !r.blink)) rendition_known_ = false;
  if (rendition_known_ && (rendition_.reverse && !r.reverse)) rendition_known_ = false;
  if (rendition_known_ && r.fg < 0 && rendition_.fg >= 0) rendition_known_ = false;
  ensure_background();
  if (r.fg >= 0 && r.fg != rendition_.fg) {
    if (s_.setaf != nullptr) {
      out_ += expanded(s_.setaf, r.fg);
    } else if (s_.setf != nullptr) {
      // The older order has red and blue swapped.
      int c = (r.fg & ~5) | ((r.fg & 1) << 2) | ((r.fg & 4) >> 2);
      out_ += expanded(s_.setf, c);
    }
  }
  if (r.bold && !rendition_.bold) emit(s_.bold);
  if (r.blink && !rendition_.blink) emit(s_.blink);
  if (r.reverse && !rendition_.reverse) emit(s_.rev);
  rendition_ = r;
}

// --- Cursor movement: the shortest of an address and the relative moves
// the terminal has, by the lengths of its own strings.
// A way's string, and whether it is sent once a column or row (repeated)
// rather than taking the count as its parameter.
const char* ScreenUpdate::way_string(Way way, bool* repeated) const {
  *repeated = way >= CUF1;
  switch (way) {
    case HPA:
      return s_.hpa;
    case VPA:
      return s_.vpa;
    case CUF:
      return s_.cuf;
    case CUB:
      return s_.cub;
    case CUD:
      return s_.cud;
    case CUU:
      return s_.cuu;
    case CUF1:
      return s_.cuf1;
    case CUB1:
      return s_.cub1;
    case CUD1:
      return s_.cud1;
    case CUU1:
      return s_.cuu1;
    case CR:
      return s_.cr;
    default:
      return nullptr;
  }
}

int ScreenUpdate::cost(Way way, int n) {
  if (n < 0) return IMPOSSIBLE;
  bool repeated = false;
  const char* text = way_string(way, &repeated);
  if (way == CR) n = 1;
  if (text == nullptr) return IMPOSSIBLE;
  const int slot = repeated ? way * COST_CLASSES : way * COST_CLASSES + length_class(n);
  if (slot >= static_cast<int>(costs_.size())) return IMPOSSIBLE;
  int16_t& cached = costs_[static_cast<size_t>(slot)];
  if (cached == 0) {
    const int c = repeated ? length_of(text) : static_cast<int>(expanded(text, n).size());
    cached = static_cast<int16_t>(c + 1);
  }
  return repeated ? (cached - 1) * n : cached - 1;
}

void ScreenUpdate::append_way(Way way, int n) {
  bool repeated = false;
  const char* text = way_string(way, &repeated);
  if (way == CR) n = 1;
  if (!repeated) {
    out_ += expanded(text, n);
    return;
  }
  for (int i = 0; i < n; ++i) emit(text);
}

ScreenUpdate::Plan ScreenUpdate::horizontal(int from, int to) {
  Plan best;
  if (from == to) {
    best.cost = 0;
    return best;
  }
  auto consider = [&best](int c, Way w, int n) {
    if (c < best.cost) best = Plan{c, w, n, NONE, 0, false};
  };
  consider(cost(HPA, to), HPA, to);
  if (to > from) {
    consider(cost(CUF1, to - from), CUF1, to - from);
    consider(cost(CUF, to - from), CUF, to - from);
  } else {
    consider(cost(CUB1, from - to), CUB1, from - to);
    consider(cost(CUB, from - to), CUB, from - to);
    if (to == 0) consider(cost(CR, 0), CR, 0);
  }
  return best;
}

ScreenUpdate::Plan ScreenUpdate::plan_move(int from_row, int from_col, int row, int col) {
  Plan best;
  best.cost = s_.cup != nullptr ? cup_cost(row, col) : IMPOSSIBLE;
  best.address = true;
  if (from_row < 0) return best;
  auto consider = [&best](Plan p) {
    if (p.cost < best.cost) best = p;
  };
  if (from_row == row) {
    consider(horizontal(from_col, col));
    if (s_.cr != nullptr && col > 0) {
      Plan p = horizontal(0, col);
      p.cost += cost(CR, 0);
      p.return_first = true;
      consider(p);
    }
    return best;
  }
  Way ways[3];
  int count = 0;
  int dy = row - from_row;
  if (dy > 0) {
    ways[count++] = CUD1;
    ways[count++] = CUD;
  } else {
    dy = -dy;
    ways[count++] = CUU1;
    ways[count++] = CUU;
  }
  ways[count++] = VPA;
  for (int i = 0; i < count; ++i) {
    const int n = ways[i] == VPA ? row : dy;
    const int vertical = cost(ways[i], n);
    if (vertical >= IMPOSSIBLE) continue;
    Plan p = horizontal(from_col, col);
    p.vertical = ways[i];
    p.vertical_n = n;
    p.cost += vertical;
    consider(p);
    if (s_.cr != nullptr && col < from_col) {
      Plan q = horizontal(0, col);
      q.vertical = ways[i];
      q.vertical_n = n;
      q.return_first = true;
      q.cost += vertical + cost(CR, 0);
      consider(q);
    }
  }
  return best;
}

int ScreenUpdate::cup_cost(int row, int col) {
  const int slot = length_class(row) * COST_CLASSES + length_class(col);
  if (slot >= static_cast<int>(cup_costs_.size())) return IMPOSSIBLE;
  int16_t& cached = cup_costs_[static_cast<size_t>(slot)];
  if (cached == 0) cached = static_cast<int16_t>(expanded(s_.cup, row, col).size() + 1);
  return cached - 1;
}

void ScreenUpdate::move_to(int row, int col) {
  if (cursor_row_ == row && cursor_col_ == col) return;
  const Plan p = plan_move(cursor_row_, cursor_col_, row, col);
  if (p.address) {
    out_ += expanded(s_.cup, row, col);
  } else {
    if (p.return_first) emit(s_.cr);
    if (p.vertical != NONE) append_way(p.vertical, p.vertical_n);
    if (p.horizontal != NONE) append_way(p.horizontal, p.horizontal_n);
  }
  cursor_row_ = row;
  cursor_col_ = col;
}

// --- Writing.
bool ScreenUpdate::skipped_corner(int row, int col) const {
  // Writing the bottom-right cell would scroll a terminal that wraps at once.
  return s_.am && !s_.xenl && row == rows_ - 1 && col >= cols_ - 1;
}

void ScreenUpdate::write_cell(int row, int col) {
  Cell& w = wanted(row, col);
  if (w.kind == WIDE_TAIL) return;  // written with its first half
  const int cells = w.kind == WIDE ? 2 : 1;
  if (skipped_corner(row, col + cells - 1)) return;
  move_to(row, col);
  if (w.blank()) {
    ensure_background();
  } else {
    set_rendition(w.rendition);
  }
  out_.append(w.text, w.length);
  shown(row, col) = w;
  if (cells == 2) shown(row, col + 1) = wanted(row, col + 1);
  cursor_col_ += cells;
  // At the right edge the cursor waits to wrap, differently on each terminal.
  if (cursor_col_ >= cols_) cursor_row_ = -1;
}

void ScreenUpdate::update_row(int row) {
  changed_.assign(static_cast<size_t>(cols_), 0);
  // Both halves of a wide character change together, since writing over
  // one half blanks the other in what is wanted.
  bool any = false;
  for (int x = 0; x < cols_; ++x) {
    const bool differs = !wanted(row, x).same_as(shown(row, x));
    changed_[static_cast<size_t>(x)] = differs;
    any = any || differs;
  }
  if (!any) return;
  // The blanks that end the row may be erased rather than written.
  int end = cols_;
  bool erase = false;
  int blanks_from = cols_;
  if (s_.el != nullptr && (s_.bce || s_.colors == 0)) {
    while (blanks_from > 0 && wanted(row, blanks_from - 1).blank()) --blanks_from;
    int first = -1;
    int last = -1;
    for (int x = blanks_from; x < cols_; ++x) {
      if (changed_[static_cast<size_t>(x)]) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first >= 0 && (length_of(s_.el) < last - first + 1 || skipped_corner(row, last))) {
      erase = true;
      end = first;
    }
  }

  int x = 0;
  while (x < end) {
    while (x < end && !changed_[static_cast<size_t>(x)]) ++x;
    if (x >= end) break;
    // A run of changes, joined with the next one over the unchanged cells
    // between while writing those costs no more bytes than moving over them.
    Rendition drawn = rendition_known_ ? rendition_ : wanted(row, x).rendition;
    int e = x;
    for (;;) {
      for (; e < end && changed_[static_cast<size_t>(e)]; ++e) {
        const Cell& c = wanted(row, e);
        if (!c.blank() && c.kind != WIDE_TAIL) drawn = c.rendition;
      }
      int next = e;
      while (next < end && !changed_[static_cast<size_t>(next)]) ++next;
      if (next >= end) break;
      int rewrite = 0;
      Rendition r = drawn;
      for (int g = e; g < next; ++g) {
        const Cell& c = wanted(row, g);
        rewrite += c.length;
        if (c.blank() || c.kind == WIDE_TAIL || c.rendition == r) continue;
        rewrite += 5;  // about what a change of colour takes
        r = c.rendition;
      }
      if (rewrite > horizontal(e, next).cost) break;
      drawn = r;
      e = next;
    }
    for (int c = x; c < e; ++c) write_cell(row, c);
    x = e;
  }
  if (erase) {
    // From where the cursor is, when only blanks lie between.
    if (cursor_row_ == row && cursor_col_ >= blanks_from && cursor_col_ < end) end = cursor_col_;
    move_to(row, end);
    ensure_background();
    emit(s_.el);
    for (int c = end; c < cols_; ++c) shown(row, c) = Cell{};
  }
}

const std::string& ScreenUpdate::update(int cursor_row, int cursor_col) {
  out_.clear();
  if (rows_ == 0 || cols_ == 0) return out_;
  if (clear_pending_) {
    // A scroll region left behind would make line feeds scroll inside it.
    if (region_unknown_ && s_.csr != nullptr) out_ += expanded(s_.csr, 0, rows_ - 1);
    region_unknown_ = false;
    // The clear fills with the current background, on a terminal that
    // erases in it; on one that does not, every cell is written.
    ensure_background();
    // Some terminals clear by a full reset, which also resets the rendition
    // and clears in the default background.
    const bool resets = s_.clear != nullptr && std::strstr(s_.clear, "\033c") != nullptr;
    const bool fills = (s_.bce && !resets) || s_.colors == 0;
    if (s_.clear != nullptr) {
      emit(s_.clear);
      cursor_row_ = 0;
      cursor_col_ = 0;
      if (resets) rendition_known_ = false;
    } else {
      cursor_row_ = -1;
    }
    const Cell after = s_.clear != nullptr && fills ? Cell{} : Cell{{' ', 0, 0, 0}, 1, UNKNOWN, {}};
    std::fill(shown_.begin(), shown_.end(), after);
    clear_pending_ = false;
  }
  for (int row = 0; row < rows_; ++row) {
    if (!dirty_[static_cast<size_t>(row)]) continue;
    dirty_[static_cast<size_t>(row)] = 0;
    update_row(row);
  }
  if (cursor_row >= 0 && cursor_row < rows_ && cursor_col >= 0 && cursor_col < cols_) {
    move_to(cursor_row, cursor_col);
  }
  return out_;
}
