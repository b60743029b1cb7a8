#pragma once
// The quick pass of Utf8RunCheck over blocks outside a run, one form for
// each instruction set. A "form" is a three-byte UTF-8 form led by E3..E9
// (what a run counts); a form "stands alone" where the byte right after it
// is beyond ASCII and no part of a well-formed character, so that it ends
// the run the form makes (C0..DF take one continuation byte, E0..FF two).

#include <cstddef>

namespace quennow {

constexpr std::size_t kRunBlock = 64;
constexpr std::size_t kRunAhead = 5;  // bytes looked at after a block

// How many of the `blocks` 64-byte blocks at `text` (with kRunAhead bytes
// readable after the last) come first that hold no form or only forms that
// stand alone; `forms` is set when any of those holds a form.
using QuietBlocksFn = std::size_t (*)(const unsigned char* text, std::size_t blocks, bool& forms);

std::size_t QuietBlocksScalar(const unsigned char* text, std::size_t blocks, bool& forms);
std::size_t QuietBlocksSse2(const unsigned char* text, std::size_t blocks, bool& forms);
std::size_t QuietBlocksAvx2(const unsigned char* text, std::size_t blocks, bool& forms);

// The fastest this processor runs.
QuietBlocksFn QuietBlocksHere();

}  // namespace quennow
