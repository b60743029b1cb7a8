#pragma once
// An array of table entries that either owns its memory (built from the
// converter at run time) or reads entries that already sit in the program's
// read-only data (the built-in tables). Reading them where they are means a
// run pays only for the pages of the tables it touches: copying the 1.3 MB
// of built-in tables at every start was a sizeable part of a run over one
// small file.

#include <cstddef>
#include <memory>

namespace quennow {

template <typename Entry>
class LookupTable {
 public:
  LookupTable() = default;

  // `count` entries of its own, value-initialised, to be filled in.
  static LookupTable Owned(std::size_t count) {
    LookupTable table;
    table.owned_ = std::make_unique<Entry[]>(count);
    table.entries_ = table.owned_.get();
    return table;
  }
  // Entries kept elsewhere for as long as this table is used (the program's
  // read-only data): no copy.
  static LookupTable Viewing(const Entry* entries) {
    LookupTable table;
    table.entries_ = entries;
    return table;
  }

  const Entry& operator[](std::size_t i) const { return entries_[i]; }
  // Only for a table of its own, while it is built.
  Entry& Writable(std::size_t i) { return owned_[i]; }
  const Entry* get() const { return entries_; }
  explicit operator bool() const { return entries_ != nullptr; }

 private:
  std::unique_ptr<Entry[]> owned_;
  const Entry* entries_ = nullptr;
};

}  // namespace quennow
