// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// In-memory stand-ins for the byte sources, sinks and cursors the program's
// logic is written against. Each fake holds a pointer to state the test owns,
// because the logic keeps its own copy of the source or sink.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "byte_stream.hpp"
#include "input_channel.hpp"

namespace vendrel::testing {

// A cursor over a string, for the number syntax alone.
struct StringCursor {
  std::string_view text;

  constexpr int peek() const noexcept {
    return text.empty() ? kEndOfInput : static_cast<unsigned char>(text.front());
  }
  constexpr void advance() noexcept { text.remove_prefix(1); }
  template <class Set>
  constexpr void skip(Set /*set*/) noexcept {
    while (Set::contains(peek())) {
      advance();
    }
  }
};

// Delivers `input` in chunks of the given sizes (the last size repeating),
// never more than a request asks for, and records every request.
struct SourceScript {
  explicit SourceScript(std::string input_, std::vector<std::size_t> chunk_sizes_ = {SIZE_MAX},
                        std::ptrdiff_t after_input_ = 0)
      : input{std::move(input_)}, chunk_sizes{std::move(chunk_sizes_)}, after_input{after_input_} {}

  std::string input;
  std::vector<std::size_t> chunk_sizes;
  std::ptrdiff_t after_input;  // what read() gives once the input is used up
  std::size_t delivered = 0;
  std::vector<std::size_t> requests;

  std::ptrdiff_t read(char* buffer, std::size_t capacity) {
    requests.push_back(capacity);
    if (delivered == input.size()) {
      return after_input;
    }
    std::size_t const chunk = chunk_sizes[std::min(requests.size(), chunk_sizes.size()) - 1];
    std::size_t const count = std::min({chunk, capacity, input.size() - delivered});
    std::copy_n(input.data() + delivered, count, buffer);
    delivered += count;
    return static_cast<std::ptrdiff_t>(count);
  }
};

struct ScriptedSource {
  SourceScript* script;
  std::ptrdiff_t read(char* buffer, std::size_t capacity) const {
    return script->read(buffer, capacity);
  }
};

// Takes at most `largest_write` bytes a call and fails every call once
// `accepted` would pass `capacity`, until the test raises it again.
struct SinkScript {
  std::size_t largest_write = SIZE_MAX;
  std::size_t capacity = SIZE_MAX;
  std::string accepted;
  std::vector<std::string> offers;  // every call, with the bytes it offered

  std::ptrdiff_t write(char const* bytes, std::size_t count) {
    offers.emplace_back(bytes, count);
    std::size_t const room = capacity - std::min(capacity, accepted.size());
    std::size_t const taken = std::min({count, largest_write, room});
    if (taken == 0) {
      return -1;
    }
    accepted.append(bytes, taken);
    return static_cast<std::ptrdiff_t>(taken);
  }
};

struct ScriptedSink {
  SinkScript* script;
  std::ptrdiff_t write(char const* bytes, std::size_t count) const {
    return script->write(bytes, count);
  }
};

static_assert(ByteCursor<StringCursor>);
static_assert(ByteSource<ScriptedSource>);
static_assert(ByteSink<ScriptedSink>);
static_assert(ByteCursor<InputChannel<ScriptedSource>::Cursor>);

// Everything a channel has left, read to its end.
template <class Channel>
std::string drain(Channel& channel) {
  auto in = channel.cursor();
  std::string rest;
  for (int c = in.peek(); c != kEndOfInput; c = in.peek()) {
    rest.push_back(static_cast<char>(c));
    in.advance();
  }
  return rest;
}

}  // namespace vendrel::testing
