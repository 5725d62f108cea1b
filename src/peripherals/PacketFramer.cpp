#include "peripherals/PacketFramer.h"

#include "labels/Ansi.h"
#include "peripherals/Windows1252.h"

#include <algorithm>

namespace pcr1::peripherals {

void PacketFramer::StartString(std::string_view inicio) {
  inicioUtf8_ = std::string(inicio);
  inicio_ = labels::utf8ParaAnsi(inicio);
  Limpa();
}

void PacketFramer::StopString(std::string_view fim) {
  fimUtf8_ = std::string(fim);
  fim_ = labels::utf8ParaAnsi(fim);
  Limpa();
}

void PacketFramer::Feed(std::string_view bytes, const Entrega& entrega) {
  buffer_.append(bytes);
  const std::string_view b = buffer_;
  // The buffer is scanned with a cursor and cut once at the end: a burst with many packets
  // costs one pass, not one copy of the rest per packet.
  std::size_t pos = 0;
  while (pos < b.size()) {
    // Outside a packet: the buffer must begin at a start string.
    if (procurado_ == 0 && !inicio_.empty()) {
      const auto inicio = b.find(inicio_, pos);
      if (inicio == std::string_view::npos) break;
      pos = inicio;
    }
    if (fim_.empty()) break;
    const std::size_t corpo = pos + inicio_.size();
    const std::size_t desde = std::max(corpo, pos + procurado_);
    const auto fim = b.find(fim_, desde);
    if (fim == std::string_view::npos) {
      // Inside a packet: next time the stop string is looked for where it could still begin.
      const std::size_t pronto = b.size() >= fim_.size() - 1 ? b.size() - (fim_.size() - 1) : 0;
      procurado_ = std::max(pronto, corpo) - pos;
      break;
    }
    procurado_ = 0;
    // The limit holds for a packet however the port cut it: one that arrived in a single read is
    // dropped just as the same bytes in several reads would have been.
    if (fim + fim_.size() - pos < kLimite) entrega(ansiParaUtf8(b.substr(corpo, fim - corpo)));
    pos = fim + fim_.size();
  }
  if (pos >= buffer_.size()) {
    buffer_.clear();
    procurado_ = 0;
  } else if (pos > 0) {
    buffer_.erase(0, pos);
  }
  if (buffer_.size() >= kLimite) Limpa();
}

} // namespace pcr1::peripherals
