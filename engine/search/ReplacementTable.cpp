/*
 * Converts the pairs on the first request for an encoding and keeps them, so the references handed
 * out stay valid as long as the table. One mutex covers the look-up and the conversion.
 */
#include "ReplacementTable.h"

#include "AnsiConversion.h"
#include "Utf16Text.h"

namespace quennow {
namespace {

ByteText InEncoding(const AnsiCodePage& page, TextEncoding encoding, const ByteText& text) {
  switch (encoding) {
    case TextEncoding::CodePage: return text;
    case TextEncoding::Utf8: return AnsiTextToUtf8(page, text);
    case TextEncoding::Utf16Le: return AnsiTextToUtf16Le(page, text);
  }
  return text;
}

}  // namespace

ReplacementTable::ReplacementTable(const AnsiCodePage& page, std::vector<ReplacementPair> pairs)
    : page_(page), pairs_(std::move(pairs)) {}

const PairsInEncoding& ReplacementTable::In(TextEncoding encoding) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  auto& form = forms_[static_cast<std::size_t>(encoding)];
  if (form) return *form;
  auto made = std::make_unique<PairsInEncoding>();
  for (const ReplacementPair& pair : pairs_) {
    made->searches.push_back(InEncoding(page_, encoding, pair.search));
    made->replacements.push_back(InEncoding(page_, encoding, pair.replacement));
  }
  // Searches keep the order of pairs_, so the automaton's index also picks the replacement.
  if (pairs_.size() > 1) made->automaton = std::make_unique<PairAutomaton>(made->searches);
  // Stored only when complete: a conversion that throws leaves the slot empty, and the next call
  // tries again.
  form = std::move(made);
  return *form;
}

}  // namespace quennow
