#pragma once
// Which instruction set the conversion loops use. The scalar form runs on any
// processor and is the reference the others are tested against; the vector
// forms convert the common characters a block at a time and leave every
// other byte to the scalar code, so their output and refusals are the same.

namespace quennow {

enum class VectorForm {
  Scalar,  // a character at a time, no vector instructions
  Sse2,    // 16-byte blocks; every x86-64 processor has SSE2
  Avx2,    // 32-byte blocks with table gathers, where the processor has AVX2
};

// Whether this processor (and this build) can run `form`.
bool VectorFormSupported(VectorForm form);

// The fastest supported form, asked of the processor once.
VectorForm FastestVectorForm();

}  // namespace quennow
