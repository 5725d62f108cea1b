#pragma once

// What the soak's operators did and saw, animal by animal, kept for the checks after the run.

#include <map>
#include <mutex>
#include <string>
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
  Contagem contagem_;
};

} // namespace pcr1::soak
