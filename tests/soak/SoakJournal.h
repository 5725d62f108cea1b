#pragma once

// What the soak's operators did and saw, animal by animal, kept for the checks after the run.

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pcr1::soak {

enum class Desfecho {
  Confirmado,         // "CONFIRMADO!"
  FalhaEtiqueta,      // committed, its label failed: the station names the sequence
  RegistradoSemAviso, // the station died or lost its session during the confirmation; the plant holds it
  Recusado,           // the station refused the animal (a document read twice)
  Abandonado,         // the operator gave up on it
};

struct Animal {
  int estacao = 0;
  long long lote = 0;
  std::string brinco, cracha;
  long long recebimento = 0;        // the reception that brought its document; 0: none
  bool repetido = false;            // a document some station had taken already
  std::vector<std::string> motivos; // ticked reasons the lot's destination records
  Desfecho desfecho = Desfecho::Abandonado;
  std::string mensagem;            // what the station said at the end
  bool impressoraQuebrada = false; // the label port had been broken on purpose for this animal
  bool cortada = false;            // its confirmation lost its server session at least once
};

struct Contagem {
  std::map<std::string, long long> n;
  void soma(const std::string& what, long long k = 1) { n[what] += k; }
};

class SoakJournal {
public:
  void registra(Animal a) {
    std::lock_guard lock(mutex_);
    animais_.push_back(std::move(a));
    fins_.push_back(std::chrono::steady_clock::now());
  }
  // Milliseconds per animal (all stations together) over the first and the last tenth of the
  // animals: whether the day slows down as it fills. Zero when too few animals were worked.
  std::pair<double, double> ritmo() const {
    std::lock_guard lock(mutex_);
    const std::size_t decimo = fins_.size() / 10;
    if (decimo < 2) return {0, 0};
    const auto ms = [&](std::size_t de, std::size_t ate) {
      return std::chrono::duration<double, std::milli>(fins_[ate] - fins_[de]).count() / static_cast<double>(ate - de);
    };
    return {ms(0, decimo), ms(fins_.size() - 1 - decimo, fins_.size() - 1)};
  }
  void conta(const std::string& what, long long k = 1) {
    std::lock_guard lock(mutex_);
    contagem_.soma(what, k);
  }
  std::vector<Animal> animais() const {
    std::lock_guard lock(mutex_);
    return animais_;
  }
  std::map<std::string, long long> contagem() const {
    std::lock_guard lock(mutex_);
    return contagem_.n;
  }

private:
  mutable std::mutex mutex_;
  std::vector<Animal> animais_;
  std::vector<std::chrono::steady_clock::time_point> fins_; // when each animal was done with
  Contagem contagem_;
};

} // namespace pcr1::soak
