#pragma once
// One file run or restored on its own, its failure as the user reads it.

#include <filesystem>
#include <set>
#include <string>

#include "BackupRestore.h"
#include "CodePages.h"
#include "ConvertAll.h"
#include "Failure.h"
#include "TempDir.h"

namespace quennow::testing {

inline const RunSettings kAToB{"a", "b", ExportFormat::ExportKeep};

// Runs one file; returns the failure's text, or "" when it was done.
inline std::string RunFile(const std::string& path, const RunSettings& settings = kAToB,
                           SystemCalls& sys = SystemCalls::Real()) {
  RunBuffers buffers;
  try {
    ConvertFile(Gbk(), path, settings, buffers, sys);
  } catch (const Failure& e) {
    return e.what();
  }
  return "";
}

// Restores one file; returns the failure's text, or "" when it was done.
inline std::string Restore(const std::string& path, SystemCalls& sys = SystemCalls::Real()) {
  try {
    RestoreBackup(path, sys);
  } catch (const Failure& e) {
    return e.what();
  }
  return "";
}

// The names in the folder, sorted.
inline std::set<std::string> NamesInFolder(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.insert(Utf8Of(entry.path().filename()));
  return names;
}

}  // namespace quennow::testing
