#pragma once
// A UserDialogs that records every box and dialog and answers from a script,
// so that no test ever waits on a modal window. A box the script did not
// expect fails the test and gets the harmless answer (No, cancel).

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "UserDialogs.h"

namespace quennow::testing {

enum class DialogKind { Notice, Error, Question, ChooseFiles };

struct DialogCall {
  DialogKind kind;
  std::string text;     // ChooseFiles: the dialog's title
  std::string caption;  // Question: its caption; ChooseFiles: type name and pattern; else empty
  friend bool operator==(const DialogCall&, const DialogCall&) = default;
};

inline void PrintTo(const DialogCall& call, std::ostream* out) {
  static const char* const kNames[] = {"Notice", "Error", "Question", "ChooseFiles"};
  *out << kNames[static_cast<int>(call.kind)] << "(\"" << call.text << "\", \"" << call.caption << "\")";
}

inline DialogCall Notice(std::string_view text) { return {DialogKind::Notice, std::string(text), {}}; }
inline DialogCall Error(std::string_view text) { return {DialogKind::Error, std::string(text), {}}; }
inline DialogCall Question(std::string_view text, std::string_view caption) {
  return {DialogKind::Question, std::string(text), std::string(caption)};
}
// The import dialog: title "导入TXT文件", one type "*.*" of pattern "*.*".
inline const DialogCall kImportDialog{DialogKind::ChooseFiles, "导入TXT文件", "*.* *.*"};

class ScriptedDialogs final : public UserDialogs {
 public:
  std::vector<DialogCall> calls;
  std::deque<bool> answers;                                       // for Question, in order
  std::deque<std::optional<std::vector<std::string>>> choices;  // for ChooseFiles; nullopt = cancel

  void Notice(std::string_view text) override { calls.push_back({DialogKind::Notice, std::string(text), {}}); }
  void Error(std::string_view text) override { calls.push_back({DialogKind::Error, std::string(text), {}}); }

  bool Question(std::string_view text, std::string_view caption) override {
    calls.push_back({DialogKind::Question, std::string(text), std::string(caption)});
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::optional<std::vector<std::string>> ChooseFiles(const FileChoice& choice) override {
    calls.push_back({DialogKind::ChooseFiles, std::string(choice.title),
                     std::string(choice.typeName) + " " + std::string(choice.pattern)});
    if (choices.empty()) {
      ADD_FAILURE() << "unexpected file dialog";
      return std::nullopt;
    }
    auto chosen = choices.front();
    choices.pop_front();
    return chosen;
  }
};

}  // namespace quennow::testing
