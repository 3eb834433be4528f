// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The input stream of the dialogue: reads one integer field at a time from
// its channel, passing the tied output on first so that a prompt is seen
// before the program waits. Its failed state is sticky: once a field could not
// be read, every later read does nothing at all and leaves its field as it was.
#pragma once

#include <cstdint>
#include <optional>

#include "byte_stream.hpp"
#include "input_channel.hpp"
#include "number_syntax.hpp"

namespace vendrel {

template <ByteSource Source, Tie Tied>
class FieldReader {
 public:
  constexpr FieldReader(Source source, Tied& tied) noexcept : channel_{source}, tied_{&tied} {}

  FieldReader& operator>>(std::int32_t& field) noexcept {
    if (failed_) {
      return *this;
    }
    tied_->flush();
    auto in = channel_.cursor();
    consume_whitespace(in);
    if (std::optional<std::int32_t> const value = consume_integer(in)) {
      field = *value;
    } else {
      failed_ = true;
    }
    return *this;
  }

  [[nodiscard]] constexpr bool failed() const noexcept { return failed_; }

  // True once reading the input failed (not merely ended): the fields hold
  // what came before the fault.
  [[nodiscard]] constexpr bool read_failed() const noexcept { return channel_.read_failed(); }

  // Where the next read would begin: what has been left unread.
  InputChannel<Source>& channel() noexcept { return channel_; }

 private:
  InputChannel<Source> channel_;
  Tied* tied_;
  bool failed_ = false;
};

}  // namespace vendrel
