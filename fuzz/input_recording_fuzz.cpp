// A time-lapse record as the album hands it back: whatever it is, the reader refuses it by name or reads
// a record that writes back to the same bytes. Each input is read twice: as it is (the checksum must
// match, so a damaged record is refused at once) and with its last four bytes made the checksum of the
// rest, so the fuzzer reaches the structure behind it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/input_recording.h"

namespace {

void Check(std::string_view bytes) {
  db::InputRecording::Fault fault;
  std::string why;
  auto r = db::InputRecording::Decode(bytes, fault, why);
  if (!r) {
    if (fault == db::InputRecording::Fault::None || why.empty()) std::abort();
    return;
  }
  if (r->FrameCount() > db::InputRecording::kMaxFrames || r->events.size() > db::InputRecording::kMaxEvents) std::abort();
  const std::vector<std::uint8_t> again = r->Encode();
  auto back = db::InputRecording::Decode(std::string_view(reinterpret_cast<const char*>(again.data()), again.size()),
                                         fault, why);
  if (!back || !(*back == *r)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  if (bytes.size() >= 9) {
    std::uint32_t h = 2166136261u;  // the record's checksum: 32-bit FNV-1a of all but its last four bytes
    for (std::size_t i = 0; i + 4 < bytes.size(); ++i) {
      h ^= static_cast<std::uint8_t>(bytes[i]);
      h *= 16777619u;
    }
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<char>(h >> (8 * i));
    Check(bytes);
  }
  return 0;
}
