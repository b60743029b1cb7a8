/*
 * Tells which vector forms this build and processor can run, and picks the fastest by asking the
 * same test from widest to narrowest.
 */
#include "VectorForm.h"

namespace quennow {

bool VectorFormSupported(VectorForm form) {
  switch (form) {
    case VectorForm::Scalar:
      return true;
#if defined(__x86_64__) && defined(__SSE2__)
    case VectorForm::Sse2:
      return true;
    case VectorForm::Avx2: {
      // libgcc also checks that the system saves the 256-bit registers.
      static const bool avx2 = [] {
        // Fills in the processor data the next call reads, in case a static initialiser gets here
        // before libgcc's own constructor.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
      }();
      return avx2;
    }
#else
    case VectorForm::Sse2:
    case VectorForm::Avx2:
      return false;
#endif
  }
  return false;
}

VectorForm FastestVectorForm() {
  // AVX2 must come first: wherever it is supported Sse2 is too, and would win.
  static const VectorForm fastest = VectorFormSupported(VectorForm::Avx2)   ? VectorForm::Avx2
                                    : VectorFormSupported(VectorForm::Sse2) ? VectorForm::Sse2
                                                                            : VectorForm::Scalar;
  return fastest;
}

}  // namespace quennow
