#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pcr1::peripherals {

// Cuts a reader's byte stream into packets framed by a start and a stop string.
//
// The bytes are the reader's, in the workstation's ANSI code page (Windows-1252): matching is
// done on them, byte for byte and case-sensitively, and each packet is handed over as UTF-8.
// The framing strings are given in UTF-8 like every text inside the program.
//
// - Outside a packet, an empty start string begins one at once; otherwise whatever comes
//   before the first start string is dropped.
// - A packet is the text between the start string and the next stop string after it, both
//   left out. An empty stop string never ends a packet, so such a reader delivers nothing.
// - A buffer that reaches kLimite characters without a complete packet is dropped whole, so
//   a reader sending noise never makes it grow; a packet whose start string, text and stop
//   string together reach kLimite is dropped, also when it arrived in one read.
class PacketFramer {
public:
  static constexpr std::size_t kLimite = 1024;
  using Entrega = std::function<void(std::string&& pacote)>;

  PacketFramer() = default;
  PacketFramer(std::string_view inicio, std::string_view fim) { defineMarcas(inicio, fim); }

  // UTF-8; characters outside the code page cannot come from the reader and become "?".
  void StartString(std::string_view inicio);
  void StopString(std::string_view fim);
  const std::string& StartString() const { return inicioUtf8_; }
  const std::string& StopString() const { return fimUtf8_; }

  // Appends what the port received and hands every complete packet over, in order.
  void Feed(std::string_view bytes, const Entrega& entrega);
  // Forgets what was received (the port was closed or reopened).
  void Limpa() {
    buffer_.clear();
    procurado_ = 0;
  }
  // What is held waiting for the rest of a packet (always under kLimite after Feed).
  std::size_t Pendente() const { return buffer_.size(); }

private:
  void defineMarcas(std::string_view inicio, std::string_view fim) {
    StartString(inicio);
    StopString(fim);
  }

  std::string inicioUtf8_, fimUtf8_;
  std::string inicio_, fim_; // in the code page, as they arrive
  std::string buffer_;
  // How far into the buffer the stop string has already been looked for, so a packet that
  // arrives a few bytes at a time is not scanned again from its start at every read.
  std::size_t procurado_ = 0;
};

} // namespace pcr1::peripherals
