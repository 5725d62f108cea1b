#pragma once

#include "station/TF_PontoControleRastreabilidade1.h"

namespace pcr1::station {

// Marks the station busy for its lifetime (a confirmation, a print): the events that arrive
// meanwhile wait in the station's queue.
class Ocupacao {
public:
  explicit Ocupacao(TF_PontoControleRastreabilidade1& form) : form_(form) { ++form_.ocupado_; }
  ~Ocupacao() { --form_.ocupado_; }
  Ocupacao(const Ocupacao&) = delete;
  Ocupacao& operator=(const Ocupacao&) = delete;

private:
  TF_PontoControleRastreabilidade1& form_;
};

} // namespace pcr1::station
