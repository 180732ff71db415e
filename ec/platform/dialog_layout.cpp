#include "platform/dialog_layout.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

using K = ControlKind;

bool IsInput(K k) { return k == K::Edit || k == K::Combo || k == K::ComboEdit; }
bool IsWide(K k) { return k == K::List || k == K::MultiEdit || k == K::Progress; }

int Utf8Length(const std::string& s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string DigitsOut(const std::string& s) {
  std::string out;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) out.push_back(c);
  return out;
}

// One row as the template gives it, before it is put into a block.
struct Row {
  LayoutRowKind kind = LayoutRowKind::Field;
  std::vector<LayoutCell> cells;
  int lead = -1;       // template index of the row's first control
  int radioRun = -1;   // radio rows: index of the first button of their group
  bool staticLabel = false;  // field rows labelled by a static text
  bool withPrevious = false;  // the short label and edit that go on from a long text
};

// A group box start or a row, in template order.
struct Item {
  int group = -1;  // >= 0: a group box starts here (template index)
  Row row;
};

class Planner {
 public:
  Planner(const DialogTemplate& t, const LayoutMetrics& m) : c_(t.controls), m_(m) {}

  DialogLayout Plan() {
    MarkClosing();
    BuildItems();
    MergeColumns();
    std::vector<LayoutBlock> blocks = Blocks();
    for (auto& b : blocks) Finish(b);
    Columns(blocks);
    Names();
    Width();
    return std::move(out_);
  }

 private:
  const std::vector<ControlTemplate>& c_;
  LayoutMetrics m_;
  std::vector<bool> closing_;
  std::vector<Item> items_;
  DialogLayout out_;

  int N() const { return static_cast<int>(c_.size()); }
  bool Body(int i) const { return i >= 0 && i < N() && !closing_[static_cast<size_t>(i)]; }
  K KindAt(int i) const { return c_[static_cast<size_t>(i)].kind; }
  bool Captioned(int i) const { return !PlainCaption(c_[static_cast<size_t>(i)].caption).empty(); }
  bool Swatch(int i) const { return Body(i) && KindAt(i) == K::Static && c_[static_cast<size_t>(i)].swatch; }
  // A control that can stand after a label in a field row.
  bool Labelled(int i) const { return Body(i) && (IsInput(KindAt(i)) || Swatch(i)); }

  void MarkClosing() {
    closing_.assign(c_.size(), false);
    for (int i = 0; i < N(); ++i) {
      const int id = c_[static_cast<size_t>(i)].id;
      if (KindAt(i) == K::Button && (id == kIdcOk || id == kIdcCancel || id == kIdcHelp || id == kIdHelpCommand))
        closing_[static_cast<size_t>(i)] = true;
    }
    // The buttons at the end of the template stand with OK and Cancel.
    for (int i = N() - 1; i >= 0 && KindAt(i) == K::Button; --i) closing_[static_cast<size_t>(i)] = true;
    for (int i = 0; i < N(); ++i)
      if (closing_[static_cast<size_t>(i)]) out_.buttons.push_back(i);
  }

  // An edit for a text of its own (a header, a note, a title) takes a row to itself.
  bool LongText(int i) const { return Body(i) && KindAt(i) == K::Edit && c_[static_cast<size_t>(i)].maxChars > 32; }
  // A short label ("Unit:", "To:") of an edit.
  bool ShortLabel(int k) const {
    return Body(k) && KindAt(k) == K::Static && Captioned(k) && Utf8Length(PlainCaption(c_[static_cast<size_t>(k)].caption)) <= 5;
  }

  // The rest of a field row after its label: edits, swatches (with the button that changes
  // them), buttons and short labels of a further edit.
  int FieldRest(int k, Row& r) {
    while (Body(k)) {
      const K kind = KindAt(k);
      if (Swatch(k)) {
        LayoutCell cell{{k}};
        if (Body(k + 1) && KindAt(k + 1) == K::Button) cell.controls.push_back(++k);
        r.cells.push_back(cell);
        ++k;
      } else if (IsInput(kind) || kind == K::Button) {
        r.cells.push_back({{k}});
        ++k;
      } else if (ShortLabel(k) && Body(k + 1) && IsInput(KindAt(k + 1)) && !LongText(k - 1) && !LongText(k + 1)) {
        r.cells.push_back({{k}});
        ++k;
      } else if (kind == K::Static && !Captioned(k) && !Labelled(k + 1)) {
        r.cells.push_back({{k}});  // a display field of the row (a value or a unit the program writes)
        ++k;
      } else {
        break;
      }
    }
    return k;
  }

  void Push(Row r) { items_.push_back(Item{-1, std::move(r)}); }

  bool EmptyLabel(const Row& r) const {
    if (r.kind != LayoutRowKind::Field || r.cells.size() != 2) return false;
    const auto& lead = r.cells.front().controls;
    return lead.empty() || (KindAt(lead.front()) == K::Static && !Captioned(lead.front()));
  }
  bool LabelledRow(const Row& r) const {
    if (r.kind == LayoutRowKind::Radio) return r.cells.size() == 1;
    return r.kind == LayoutRowKind::Field && !EmptyLabel(r);
  }

  // A run of fields without labels right after as many labelled rows is their next column
  // (the points per decade beside the cycles of each band; the stop levels beside their
  // radio buttons).
  void MergeColumns() {
    for (size_t k = 0; k < items_.size(); ++k) {
      if (items_[k].group >= 0 || !EmptyLabel(items_[k].row)) continue;
      size_t end = k;
      while (end < items_.size() && items_[end].group < 0 && EmptyLabel(items_[end].row)) ++end;
      const size_t n = end - k;
      size_t first = k;
      while (first > 0 && k - first < n && items_[first - 1].group < 0 && LabelledRow(items_[first - 1].row)) --first;
      if (k - first != n) {
        k = end - 1;
        continue;
      }
      for (size_t j = 0; j < n; ++j) {
        const Row& from = items_[k + j].row;
        LayoutCell cell;
        for (const auto& c : from.cells)
          cell.controls.insert(cell.controls.end(), c.controls.begin(), c.controls.end());
        Row& to = items_[first + j].row;
        if (to.kind == LayoutRowKind::Radio) to.kind = LayoutRowKind::Field;
        to.cells.push_back(cell);
      }
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(k), items_.begin() + static_cast<std::ptrdiff_t>(end));
      --k;
    }
  }

  void BuildItems() {
    int i = 0;
    while (i < N()) {
      if (!Body(i)) {
        ++i;
        continue;
      }
      const K kind = KindAt(i);
      if (kind == K::Group) {
        items_.push_back(Item{i, {}});
        ++i;
      } else if ((kind == K::Check || kind == K::Radio || kind == K::Static) && Labelled(i + 1)) {
        Row r;
        r.lead = i;
        r.staticLabel = kind == K::Static;
        // The unit of a title goes on from the title's row.
        r.withPrevious = ShortLabel(i) && LongText(i - 1) && !items_.empty() && items_.back().group < 0 &&
                         !items_.back().row.cells.empty() && !items_.back().row.cells.back().controls.empty() &&
                         items_.back().row.cells.back().controls.back() == i - 1;
        r.cells.push_back({{i}});
        i = FieldRest(i + 1, r);
        Push(std::move(r));
      } else if (kind == K::Radio) {
        i = RadioRows(i);
      } else if (kind == K::Check) {
        i = CheckRows(i);
      } else if (kind == K::Static) {
        i = StaticRows(i);
      } else if (IsInput(kind) || Swatch(i)) {
        Row r;
        r.lead = i;
        r.staticLabel = true;
        r.cells.push_back({{}});  // no label
        i = FieldRest(i, r);
        Push(std::move(r));
      } else if (IsWide(kind)) {
        Row r;
        r.kind = LayoutRowKind::Wide;
        r.lead = i;
        r.cells.push_back({{i}});
        Push(std::move(r));
        ++i;
      } else {  // buttons of the body, side by side
        Row r;
        r.kind = LayoutRowKind::Button;
        r.lead = i;
        LayoutCell cell;
        while (Body(i) && KindAt(i) == K::Button) cell.controls.push_back(i++);
        r.cells.push_back(cell);
        Push(std::move(r));
      }
    }
  }

  // Several short captions to a line, long ones one to a line.
  static int PerLine(const std::vector<int>& run, const std::vector<ControlTemplate>& c, int shortLen, int most) {
    int longest = 0;
    for (int k : run) {
      // A caption with a dotted leader labels what follows it: one to a line.
      if (c[static_cast<size_t>(k)].caption.find("..") != std::string::npos) return 1;
      longest = std::max(longest, Utf8Length(PlainCaption(c[static_cast<size_t>(k)].caption)));
    }
    if (longest > shortLen) return 1;
    return std::min(most, static_cast<int>(run.size()));
  }

  void Lines(const std::vector<int>& run, int perLine, LayoutRowKind kind, int radioRun) {
    for (size_t k = 0; k < run.size(); k += static_cast<size_t>(perLine)) {
      Row r;
      r.kind = kind;
      r.lead = run[k];
      r.radioRun = radioRun;
      for (size_t j = k; j < run.size() && j < k + static_cast<size_t>(perLine); ++j)
        r.cells.push_back({{run[j]}, static_cast<int>(j - k)});
      Push(std::move(r));
    }
  }

  int RadioRows(int i) {
    std::vector<int> run;
    const int first = i;
    while (Body(i) && KindAt(i) == K::Radio && (i == first || !c_[static_cast<size_t>(i)].groupStart) &&
           !Labelled(i + 1))
      run.push_back(i++);
    if (run.empty()) return i + 1;  // cannot happen: the caller saw a radio button
    Lines(run, run.size() <= 12 ? PerLine(run, c_, 14, 4) : 4, LayoutRowKind::Radio, first);
    return i;
  }

  int CheckRows(int i) {
    std::vector<int> run;
    while (Body(i) && KindAt(i) == K::Check && !Labelled(i + 1)) run.push_back(i++);
    const int perLine = run.size() >= 4 ? PerLine(run, c_, 24, 2) : 1;
    Lines(run, perLine, LayoutRowKind::Check, -1);
    return i;
  }

  int StaticRows(int i) {
    // Captions in a row: column captions of the row that follows, when there are two or more.
    std::vector<int> run;
    while (Body(i) && KindAt(i) == K::Static && !Swatch(i) && !Labelled(i + 1)) run.push_back(i++);
    if (run.size() >= 2 && Body(i)) {
      bool allCaptioned = std::all_of(run.begin(), run.end(), [&](int k) { return Captioned(k); });
      if (allCaptioned) {
        Row r;
        r.kind = LayoutRowKind::Heading;
        r.lead = run.front();
        for (int k : run) r.cells.push_back({{k}});
        Push(std::move(r));
        return i;
      }
    }
    for (int k : run) {
      Row r;
      r.kind = LayoutRowKind::Text;
      r.lead = k;
      r.cells.push_back({{k}});
      Push(std::move(r));
    }
    return i;
  }

  int RowHeight(const Row& r) const {
    switch (r.kind) {
      case LayoutRowKind::Field: return m_.fieldRow;
      case LayoutRowKind::Check:
      case LayoutRowKind::Radio: return m_.checkRow;
      case LayoutRowKind::Heading: return m_.textRow;
      case LayoutRowKind::Button: return m_.buttonRow;
      case LayoutRowKind::Text: {
        const int len = Utf8Length(c_[static_cast<size_t>(r.lead)].caption);
        return m_.textRow * std::max(1, (len + 69) / 70);
      }
      case LayoutRowKind::Wide: {
        const ControlTemplate& w = c_[static_cast<size_t>(r.lead)];
        if (w.kind == K::MultiEdit) return m_.multiEdit;
        if (w.kind == K::Progress) return m_.fieldRow;
        const int rows = w.items.empty() ? 10 : std::clamp(static_cast<int>(w.items.size()), 4, m_.maxListRows);
        return rows * m_.listRow + 8;
      }
    }
    return m_.fieldRow;
  }

  // The rows of each group box, and the loose rows between them.
  std::vector<LayoutBlock> Blocks() {
    std::vector<LayoutBlock> blocks;
    // Explicit members: the controls that name their group box.
    std::map<int, int> groupOfId;  // group box id -> template index
    std::map<int, bool> explicitMembers;
    for (int i = 0; i < N(); ++i)
      if (KindAt(i) == K::Group && c_[static_cast<size_t>(i)].id != 0) groupOfId[c_[static_cast<size_t>(i)].id] = i;
    for (const auto& c : c_)
      if (c.group != 0 && groupOfId.count(c.group)) explicitMembers[groupOfId[c.group]] = true;
    auto memberOf = [&](const Row& r) -> int {
      const int g = c_[static_cast<size_t>(r.lead)].group;
      return g != 0 && groupOfId.count(g) ? groupOfId[g] : -1;
    };

    // Row counts of the earlier group boxes of fields, by caption without digits.
    std::map<std::string, int> countByCaption;
    std::vector<int> fieldGroupCounts;
    auto loose = [&]() -> LayoutBlock& {
      if (blocks.empty() || blocks.back().group >= 0) blocks.push_back(LayoutBlock{});
      return blocks.back();
    };
    auto toRow = [&](const Row& r) {
      LayoutRow lr;
      lr.kind = r.kind;
      lr.cells = r.cells;
      lr.height = RowHeight(r);
      lr.withPrevious = r.withPrevious;
      return lr;
    };

    size_t k = 0;
    while (k < items_.size()) {
      const Item& it = items_[k];
      if (it.group < 0) {
        const int owner = memberOf(it.row);
        if (owner >= 0) {
          // A member of a group box that stands elsewhere: into that box's block.
          auto at = std::find_if(blocks.begin(), blocks.end(), [&](const LayoutBlock& b) { return b.group == owner; });
          if (at != blocks.end()) {
            at->rows.push_back(toRow(it.row));
            ++k;
            continue;
          }
        }
        loose().rows.push_back(toRow(it.row));
        ++k;
        continue;
      }
      LayoutBlock box;
      box.group = it.group;
      const std::string pattern = DigitsOut(PlainCaption(c_[static_cast<size_t>(it.group)].caption));
      ++k;
      if (explicitMembers.count(it.group)) {
        while (k < items_.size() && items_[k].group < 0 && memberOf(items_[k].row) == it.group)
          box.rows.push_back(toRow(items_[k++].row));
        blocks.push_back(std::move(box));
        continue;
      }
      // The rows after the box: of its radio group, its check boxes or its fields.
      size_t end = k;
      while (end < items_.size() && items_[end].group < 0 && memberOf(items_[end].row) < 0) ++end;
      size_t take = k;
      if (k < end) {
        const Row& first = items_[k].row;
        take = k + 1;
        if (first.kind == LayoutRowKind::Radio) {
          while (take < end && items_[take].row.kind == LayoutRowKind::Radio && items_[take].row.radioRun == first.radioRun)
            ++take;
        } else if (first.kind == LayoutRowKind::Check) {
          while (take < end && items_[take].row.kind == LayoutRowKind::Check) ++take;
        } else {
          take = end;
          const bool last = end >= items_.size() || items_[end].group < 0;
          if (last) {
            // The last box of a series holds as many rows as its like before it.
            int count = -1;
            if (auto c = countByCaption.find(pattern); c != countByCaption.end()) count = c->second;
            else if (!fieldGroupCounts.empty() &&
                     std::all_of(fieldGroupCounts.begin(), fieldGroupCounts.end(),
                                 [&](int n) { return n == fieldGroupCounts.front(); }))
              count = fieldGroupCounts.front();
            if (count > 0) take = std::min(end, k + static_cast<size_t>(count));
          }
          countByCaption[pattern] = static_cast<int>(take - k);
          fieldGroupCounts.push_back(static_cast<int>(take - k));
        }
      }
      for (; k < take; ++k) box.rows.push_back(toRow(items_[k].row));
      blocks.push_back(std::move(box));
    }
    return blocks;
  }

  // Grid columns of a block: heading rows over the last columns of the row after them;
  // check boxes and radio buttons under the fields of a form.
  void Finish(LayoutBlock& b) {
    int columns = 1;
    for (const auto& r : b.rows) columns = std::max(columns, static_cast<int>(r.cells.size()));
    bool form = false;
    bool labelled = true;
    for (const auto& r : b.rows) {
      if (r.kind != LayoutRowKind::Field) continue;
      form = true;
      const int lead = r.cells.front().controls.empty() ? -1 : r.cells.front().controls.front();
      if (lead >= 0 && KindAt(lead) != K::Static) labelled = false;
    }
    const int firstColumn = form && labelled && columns > 1 ? 1 : 0;
    for (size_t k = 0; k < b.rows.size(); ++k) {
      LayoutRow& r = b.rows[k];
      switch (r.kind) {
        case LayoutRowKind::Field:
          for (size_t j = 0; j < r.cells.size(); ++j) r.cells[j].column = static_cast<int>(j);
          r.cells.back().span = columns - r.cells.back().column;
          break;
        case LayoutRowKind::Heading: {
          int next = columns;
          if (k + 1 < b.rows.size()) next = static_cast<int>(b.rows[k + 1].cells.size());
          const int start = std::max(0, next - static_cast<int>(r.cells.size()));
          for (size_t j = 0; j < r.cells.size(); ++j) r.cells[j].column = start + static_cast<int>(j);
          break;
        }
        case LayoutRowKind::Check:
        case LayoutRowKind::Radio: {
          const bool single = r.cells.size() == 1;
          for (size_t j = 0; j < r.cells.size(); ++j) r.cells[j].column = firstColumn + static_cast<int>(j);
          if (single) r.cells.front().span = columns - firstColumn;
          break;
        }
        default:
          r.cells.front().column = 0;
          r.cells.front().span = columns;
          break;
      }
    }
    b.columns = columns;
    b.height = 0;
    for (const auto& r : b.rows) b.height += r.height;
    if (b.group >= 0) b.height += m_.groupFrame;
  }

  // The blocks in the fewest columns that keep every column within the height; loose rows
  // may go on in the next column, a group box only when it is taller than a column.
  void Columns(const std::vector<LayoutBlock>& blocks) {
    struct Unit {
      size_t block;
      size_t from, to;  // rows
      int height;
    };
    std::vector<Unit> units;
    int total = 0, tallest = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
      const LayoutBlock& blk = blocks[b];
      if (blk.rows.empty() && blk.group < 0) continue;
      const bool splittable = blk.group < 0 || blk.height > m_.maxHeight;
      if (!splittable) {
        units.push_back({b, 0, blk.rows.size(), blk.height});
      } else {
        for (size_t r = 0; r < blk.rows.size(); ++r) {
          // Column captions stay with the row under them, a title with its unit.
          size_t to = r + 1;
          if (blk.rows[r].kind == LayoutRowKind::Heading && to < blk.rows.size()) ++to;
          while (to < blk.rows.size() && blk.rows[to].withPrevious) ++to;
          int h = 0;
          for (size_t j = r; j < to; ++j) h += blk.rows[j].height;
          if (blk.group >= 0) h += r == 0 ? m_.groupFrame : m_.groupFrame / 2;
          units.push_back({b, r, to, h});
          r = to - 1;
        }
        if (blk.rows.empty()) units.push_back({b, 0, 0, blk.height});
      }
    }
    for (const auto& u : units) tallest = std::max(tallest, u.height);
    for (const auto& u : units) total += u.height;

    std::vector<std::vector<Unit>> cols;
    const int limit = std::max(m_.maxHeight, tallest);
    for (int k = 1; k <= 8; ++k) {
      int capacity = std::max(tallest, (total + k - 1) / k);
      if (capacity > limit && k < 8) continue;
      for (;;) {
        cols.assign(1, {});
        int h = 0;
        for (const auto& u : units) {
          if (h > 0 && h + u.height > capacity) {
            cols.emplace_back();
            h = 0;
          }
          cols.back().push_back(u);
          h += u.height;
        }
        if (static_cast<int>(cols.size()) <= k || capacity >= limit) break;
        capacity = std::min(limit, capacity + std::max(1, capacity / 20));
      }
      if (static_cast<int>(cols.size()) <= k) break;
    }

    for (const auto& col : cols) {
      LayoutColumn column;
      for (const auto& u : col) {
        const LayoutBlock& src = blocks[u.block];
        // Rows of one block that stay in one column go on in the same grid.
        if (!column.blocks.empty() && lastBlock_ == u.block) {
          LayoutBlock& b = column.blocks.back();
          for (size_t r = u.from; r < u.to; ++r) b.rows.push_back(src.rows[r]);
          b.height += u.height;
        } else {
          LayoutBlock piece;
          piece.group = src.group;
          piece.continued = src.group >= 0 && u.from > 0;
          piece.columns = src.columns;
          for (size_t r = u.from; r < u.to; ++r) piece.rows.push_back(src.rows[r]);
          piece.height = u.height;
          column.blocks.push_back(std::move(piece));
        }
        lastBlock_ = u.block;
        column.height += u.height;
      }
      lastBlock_ = static_cast<size_t>(-1);
      out_.height = std::max(out_.height, column.height);
      out_.columns.push_back(std::move(column));
    }
  }
  size_t lastBlock_ = static_cast<size_t>(-1);

  // A rough width in pixels: how wide the columns grow side by side.
  int CellWidth(const LayoutCell& cell) const {
    int w = 0;
    for (int k : cell.controls) {
      const ControlTemplate& c = c_[static_cast<size_t>(k)];
      const int text = Utf8Length(PlainCaption(c.caption)) * 7;
      switch (c.kind) {
        case K::Edit: w += c.maxChars > 32 ? 200 : 90; break;
        case K::Combo: case K::ComboEdit: w += 110; break;
        case K::Check: case K::Radio: w += text + 28; break;
        case K::Button: w += text + 30; break;
        case K::List: case K::MultiEdit: case K::Progress: w += 260; break;
        case K::Static: w += c.swatch ? 44 : text; break;
        default: break;
      }
    }
    return w + 8;
  }
  void Width() {
    int total = 22 + 110;  // margins and the button column
    for (const auto& col : out_.columns) {
      int widest = 0;
      for (const auto& b : col.blocks) {
        std::vector<int> columns(static_cast<size_t>(std::max(1, b.columns)), 0);
        int spanning = 0;
        for (const auto& r : b.rows)
          for (const auto& cell : r.cells) {
            const int w = CellWidth(cell);
            if (cell.span == 1 && cell.column < static_cast<int>(columns.size()))
              columns[static_cast<size_t>(cell.column)] = std::max(columns[static_cast<size_t>(cell.column)], w);
            else spanning = std::max(spanning, w);
          }
        int sum = 0;
        for (int w : columns) sum += w;
        widest = std::max(widest, std::max(sum, spanning) + (b.group >= 0 ? 24 : 0));
      }
      total += widest + 14;
    }
    out_.width = total;
  }

  // Buttons and inputs named by the row they stand in.
  void Names() {
    for (const auto& col : out_.columns)
      for (const auto& b : col.blocks)
        for (const auto& r : b.rows) {
          if (r.kind != LayoutRowKind::Field || r.cells.front().controls.empty()) continue;
          const std::string label = PlainCaption(c_[static_cast<size_t>(r.cells.front().controls.front())].caption);
          if (label.empty()) continue;
          for (size_t j = 1; j < r.cells.size(); ++j)
            for (int k : r.cells[j].controls) {
              const std::string own = PlainCaption(c_[static_cast<size_t>(k)].caption);
              out_.names[k] = own.empty() ? label : label + ": " + own;
            }
        }
  }
};

}  // namespace

std::string PlainCaption(const std::string& caption) {
  std::string s;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') s.push_back(caption[i]);
    else if (i + 1 < caption.size() && caption[i + 1] == '&') s.push_back('&'), ++i;
  }
  auto trailing = [](char c) { return c == ' ' || c == '.' || c == ':' || c == '\t'; };
  while (!s.empty() && trailing(s.back())) s.pop_back();
  size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  return s.substr(start);
}

DialogLayout LayOutDialog(const DialogTemplate& t, const LayoutMetrics& metrics) {
  LayoutMetrics m = metrics;
  if (t.screenHeight > 768) m.maxHeight += t.screenHeight - 768;
  DialogLayout plan = Planner(t, m).Plan();
  // Wider than the screen: taller columns, as far as the metrics allow.
  for (int extra = 40; extra <= m.maxTaller && plan.width > m.maxWidth && plan.columns.size() > 1; extra += 40) {
    LayoutMetrics taller = m;
    taller.maxHeight = m.maxHeight + extra;
    plan = Planner(t, taller).Plan();
  }
  return plan;
}

}  // namespace platform
