#pragma once
// Splits a fuzzer's bytes into the pieces a target needs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quennow::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return size_ == 0; }
  std::uint8_t Byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  std::string Bytes(std::size_t n) {
    n = n < size_ ? n : size_;
    std::string s(reinterpret_cast<const char*>(data_), n);
    data_ += n;
    size_ -= n;
    return s;
  }
  std::string Rest() { return Bytes(size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// Stops the fuzzer with a crash the run reports, in any build type.
[[noreturn]] inline void Mismatch() { __builtin_trap(); }

}  // namespace quennow::fuzz
