/*
 * Writes a code page's tables as one run of bytes and reads them back. Writer and loader go
 * through the same fields in the same order, so a change to one needs the same change to the
 * other. The loader copies the small tables and leaves the pair, four-byte and encode tables as
 * views into the image. FindTableImage picks one page's image out of several laid end to end.
 */
#include "TableImage.h"

#include <cstdint>
#include <cstring>

namespace quennow {
namespace {

constexpr char kMagic[8] = {'Q', 'N', 'T', 'A', 'B', 'L', 'E', '1'};

void Put(std::string& out, const void* data, std::size_t size) { out.append(static_cast<const char*>(data), size); }

// Numbers go out in the byte order of the machine that writes them, and Take copies them back
// unchanged.
void PutNumber(std::string& out, std::uint32_t n) { Put(out, &n, sizeof n); }

// Reads from an image, refusing to read past its end.
class Reader {
 public:
  explicit Reader(std::string_view image) : image_(image) {}
  bool Take(void* data, std::size_t size) {
    // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + size could. With 100
    // bytes and at_ at 96, 4 are left, and a Take of 8 is refused without moving.
    if (image_.size() - at_ < size) return false;
    std::memcpy(data, image_.data() + at_, size);
    at_ += size;
    return true;
  }
  bool TakeNumber(std::uint32_t& n) { return Take(&n, sizeof n); }
  // `count` entries read where they are, or null past the end.
  template <typename Entry>
  const Entry* View(std::size_t count) {
    const std::size_t size = count * sizeof(Entry);
    if (image_.size() - at_ < size) return nullptr;
    const auto* entries = reinterpret_cast<const Entry*>(image_.data() + at_);
    at_ += size;
    return entries;
  }
  bool Done() const { return at_ == image_.size(); }

 private:
  std::string_view image_;
  std::size_t at_ = 0;
};

constexpr std::uint32_t kEncodeUnits = 0x10000;

}  // namespace

std::string TableImageOf(const CodePageTables& t) {
  std::string out(kMagic, sizeof kMagic);
  PutNumber(out, static_cast<std::uint32_t>(t.number));
  PutNumber(out, static_cast<std::uint32_t>(t.converterName.size()));
  out += t.converterName;
  std::uint8_t leads[256];
  std::uint32_t leadCount = 0;
  for (int b = 0; b < 256; ++b) {
    leads[b] = t.leadBytes.Contains(static_cast<unsigned char>(b)) ? 1 : 0;
    leadCount += leads[b];
  }
  Put(out, leads, sizeof leads);
  const std::uint8_t flags[5] = {static_cast<std::uint8_t>(t.leadBytes.FourByteForms()),
                                 static_cast<std::uint8_t>(t.asciiIsIdentity),
                                 static_cast<std::uint8_t>(t.leadsInOneRange), t.firstLead, t.lastLead};
  Put(out, flags, sizeof flags);
  Put(out, t.single.data(), sizeof t.single);
  Put(out, t.leadAtEnd.data(), sizeof t.leadAtEnd);
  Put(out, t.leadIndex.data(), sizeof t.leadIndex);
  // One row of 256 steps for each lead byte, indexed by the trail byte; leadIndex gives the row.
  // 126 lead bytes make 32,256 steps.
  Put(out, t.pairs.get(), leadCount * 256u * sizeof(DecodeStep));
  PutNumber(out, t.fourBytes ? kFourByteBmpCount : 0);
  if (t.fourBytes) Put(out, t.fourBytes.get(), kFourByteBmpCount * sizeof(DecodeStep));
  Put(out, t.encode.get(), kEncodeUnits * sizeof(EncodeStep));
  return out;
}

bool LoadTableImage(std::string_view image, CodePageTables& t) {
  if (image.empty()) return false;
  Reader in(image);
  char magic[sizeof kMagic];
  std::uint32_t number = 0;
  std::uint32_t nameLength = 0;
  if (!in.Take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) return false;
  // The length is checked before the name is resized, so a damaged one cannot ask for a huge
  // string.
  if (!in.TakeNumber(number) || !in.TakeNumber(nameLength) || nameLength > 256) return false;
  // Filled apart from t, so that each return of false leaves t as it was.
  CodePageTables loaded;
  loaded.number = static_cast<int>(number);
  loaded.converterName.resize(nameLength);
  std::uint8_t leads[256];
  std::uint8_t flags[5];
  if (!in.Take(loaded.converterName.data(), nameLength) || !in.Take(leads, sizeof leads) ||
      !in.Take(flags, sizeof flags)) {
    return false;
  }
  // Counted from the lead flags, as the image does not store it: it fixes the size of the pair
  // table, and so where everything behind that starts.
  std::uint32_t leadCount = 0;
  for (int b = 0; b < 256; ++b) {
    if (leads[b] == 0) continue;
    loaded.leadBytes.Add(static_cast<unsigned char>(b));
    ++leadCount;
  }
  if (flags[0] != 0) loaded.leadBytes.SetFourByteForms();
  loaded.asciiIsIdentity = flags[1] != 0;
  loaded.leadsInOneRange = flags[2] != 0;
  loaded.firstLead = flags[3];
  loaded.lastLead = flags[4];
  std::uint32_t fourBytes = 0;
  if (!in.Take(loaded.single.data(), sizeof loaded.single) || !in.Take(loaded.leadAtEnd.data(), sizeof loaded.leadAtEnd) ||
      !in.Take(loaded.leadIndex.data(), sizeof loaded.leadIndex)) {
    return false;
  }
  loaded.pairs = LookupTable<DecodeStep>::Viewing(in.View<DecodeStep>(leadCount * 256u));
  if (!loaded.pairs || !in.TakeNumber(fourBytes)) return false;
  if (fourBytes != 0) {
    if (fourBytes != kFourByteBmpCount) return false;
    loaded.fourBytes = LookupTable<DecodeStep>::Viewing(in.View<DecodeStep>(kFourByteBmpCount));
    if (!loaded.fourBytes) return false;
  }
  loaded.encode = LookupTable<EncodeStep>::Viewing(in.View<EncodeStep>(kEncodeUnits));
  // An image with bytes left over is refused like one that is too short.
  if (!loaded.encode || !in.Done()) return false;
  t = std::move(loaded);
  return true;
}

std::string_view FindTableImage(std::string_view images, int number) {
  while (images.size() >= 8) {
    std::uint32_t at = 0;
    std::uint32_t length = 0;
    std::memcpy(&at, images.data(), 4);
    std::memcpy(&length, images.data() + 4, 4);
    images.remove_prefix(8);
    // A length beyond what is left ends the search, since remove_prefix below needs it within the
    // view. An image of 100 bytes takes up 108, its number and length included.
    if (length > images.size()) return {};
    if (static_cast<int>(at) == number) return images.substr(0, length);
    images.remove_prefix(length);
  }
  return {};
}

}  // namespace quennow
