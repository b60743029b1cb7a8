#pragma once
// Every modal box and the file dialog the window shows, behind one interface
// so that each toolkit draws them its own way and tests answer them from a
// script instead of blocking on them. Texts are UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quennow {

// What the import dialog is asked for: its title and one file type, a
// description and a pattern in the "*.*" form, which also matches names
// without a dot.
struct FileChoice {
  std::string_view title;
  std::string_view typeName;
  std::string_view pattern;
};

inline constexpr FileChoice kImportChoice{"导入TXT文件", "*.*", "*.*"};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // A plain notice: no icon, one "OK" that Enter and Esc also close, caption
  // "Quennow", centred on the screen.
  virtual void Notice(std::string_view text) = 0;

  // The error box of a failed handler: stop icon, one "OK", caption "Quennow".
  virtual void Error(std::string_view text) = 0;

  // A Yes/No question owned by the main window, with the question-mark icon,
  // Yes being the default. True on Yes.
  virtual bool Question(std::string_view text, std::string_view caption) = 0;

  // Several files chosen in a modal dialog owned by the main window: their
  // full paths in the engine's form (the file system's bytes; WTF-8 on
  // Windows), in the dialog's order, or nullopt when the user cancels.
  virtual std::optional<std::vector<std::string>> ChooseFiles(const FileChoice& choice) = 0;
};

}  // namespace quennow
