#pragma once
// Which reading of a short text to believe when it is well-formed UTF-8 and
// code-page text alike: a few characters beyond ASCII, each a two-byte UTF-8
// form and so also one double-byte character of GBK. GBK words come out of
// UTF-8 as a mixture of rare letters (未知 is δ and a Hebrew accent; 目录
// is Ŀ¼), while real UTF-8 text of that kind is Latin-1 symbols and letters
// (© , ç, NBSP), the common letters of Latin alphabets (pinyin's ā ǎ), or a
// word in one script (Greek, Cyrillic, Hebrew, Arabic). The table is
// measured on real text by quennow-real-text.
//
// Where the characters stand says more. Latin letters of UTF-8 text sit in
// words, beside ASCII letters ("Perú", "naïve"), and its signs beside digits
// or words ("30°C", "© 2020"). A GBK word of one or two characters, alone in
// a file or in a comment of ASCII source ("# 露", "// 隆隆"), stands apart
// from all of them and ends its line; as UTF-8 it is a sign or a letter
// alone there (¶, Ů), which text seldom holds.

#include <cstddef>

namespace quennow {

// Whether the code points, all of U+0080..U+07FF, read as plausible UTF-8
// text.
bool PlausibleTwoByteReading(const char32_t* characters, std::size_t count);

// Watches the runs of characters beyond ASCII of a text, byte by byte in
// order, for a word alone at the end of a line: every run apart from ASCII
// letters and digits, and one of them of one or two Latin characters, with a
// space, a tab or a line start in front and a line end behind, and not a
// sign or a one-letter word that stands so in real text (« », ©, NBSP, à).
class LoneWordWatch {
 public:
  // `before`: the byte in front of the run; kEdge at the start of the text.
  void Start(int before);
  void Add(char32_t character);
  // `after`: the byte behind the run; kEdge at the end of the text.
  void End(int after);
  bool InRun() const { return inRun_; }
  // Whether the text so far, a run still open taken to end with it, is
  // such a word and nothing beside.
  bool Found() const;

  static constexpr int kEdge = -1;

 private:
  bool inRun_ = false;
  bool attached_ = false;   // a run touched an ASCII letter or digit
  bool loneAtEnd_ = false;  // a run was such a word
  int before_ = kEdge;
  std::size_t length_ = 0;
  bool allStandAlone_ = true;  // the run's characters all stand alone in real text
  bool latin_ = true;          // and are all Latin letters or signs
};

}  // namespace quennow
