// libFuzzer target: any bytes from the terminal through the key decoder and the held-key
// guess, in chunks and at times the input chooses. Whatever arrives, nothing may wait for
// ever: once time has moved well past the last byte, no deadline is left and no key is held.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "frontends/terminal/input_decoder.h"

using lvn::terminal::Clock;
using lvn::terminal::DecodedInput;
using lvn::terminal::HeldKeyTracker;
using lvn::terminal::InputDecoder;
using lvn::terminal::TimePoint;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputDecoder decoder;
  HeldKeyTracker held;
  std::vector<DecodedInput> decoded;
  std::vector<lvn::KeyEvent> keys;
  TimePoint now{};
  std::size_t fed = 0;
  std::size_t decodedCount = 0;
  // Each chunk: one control byte (its low 4 bits + 1 = chunk length, its high 4 bits = the
  // milliseconds that pass before it, times 4), then the chunk itself.
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>((control & 0x0F) + 1u, size - at);
    now += std::chrono::milliseconds((control >> 4) * 4);
    held.expire(now, keys);
    decoder.expire(now, decoded);
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + at), length), now, decoded);
    at += length;
    fed += length;
    for (; decodedCount < decoded.size(); ++decodedCount) {
      const DecodedInput& input = decoded[decodedCount];
      if (input.kind == DecodedInput::Kind::key && input.typedOnly)
        held.typed(input.key, now, keys);
    }
  }
  now += std::chrono::seconds(1);
  decoder.expire(now, decoded);
  held.expire(now, keys);
  if (decoder.pendingDeadline().has_value()) std::abort();
  if (held.releaseDeadline().has_value()) std::abort();
  // Every decoded item uses at least one byte.
  if (decoded.size() > fed) std::abort();
  return 0;
}
