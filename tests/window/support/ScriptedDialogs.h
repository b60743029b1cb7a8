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
  QString text;     // ChooseFiles: the dialog's title
  QString caption;  // Question: its caption; ChooseFiles: the name filter; else empty
  friend bool operator==(const DialogCall&, const DialogCall&) = default;
};

inline void PrintTo(const DialogCall& call, std::ostream* out) {
  static const char* const kNames[] = {"Notice", "Error", "Question", "ChooseFiles"};
  *out << kNames[static_cast<int>(call.kind)] << "(\"" << call.text.toStdString() << "\", \""
       << call.caption.toStdString() << "\")";
}

inline DialogCall Notice(const char* text) { return {DialogKind::Notice, QString::fromUtf8(text), {}}; }
inline DialogCall Error(const std::string& text) { return {DialogKind::Error, QString::fromStdString(text), {}}; }
inline DialogCall Question(const char* text, const char* caption) {
  return {DialogKind::Question, QString::fromUtf8(text), QString::fromUtf8(caption)};
}

class ScriptedDialogs final : public UserDialogs {
 public:
  std::vector<DialogCall> calls;
  std::deque<bool> answers;                                       // for Question, in order
  std::deque<std::optional<std::vector<std::string>>> choices;  // for ChooseFiles; nullopt = cancel

  void Notice(const QString& text) override { calls.push_back({DialogKind::Notice, text, {}}); }
  void Error(const QString& text) override { calls.push_back({DialogKind::Error, text, {}}); }

  bool Question(QWidget&, const QString& text, const QString& caption) override {
    calls.push_back({DialogKind::Question, text, caption});
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text.toStdString();
      return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::optional<std::vector<std::string>> ChooseFiles(QWidget&, const FileChoice& choice) override {
    calls.push_back({DialogKind::ChooseFiles, choice.title, choice.filter});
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
